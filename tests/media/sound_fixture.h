// Shared set-up of the sound tests: a scratch directory, the test clock and the headless
// (silent) driver, the generated game directory as the data directory (it holds the driver
// file), and helpers to write configuration and sound files and to read back what the
// silent driver played.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "engine/options.h"
#include "media/sound.h"
#include "platform/soundkit.h"
#include "tests/media/movie_reset.h"
#include "tests/support/harness.h"

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::string& name, const std::string& text) {
  WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The left side of the played frames, from the first frame that is not silent.
inline std::vector<int16_t> PlayedLeft(const std::vector<int16_t>& frames) {
  std::vector<int16_t> left;
  size_t i = 0;
  while (i + 1 < frames.size() && frames[i] == 0 && frames[i + 1] == 0) i += 2;
  for (; i + 1 < frames.size(); i += 2) left.push_back(frames[i]);
  return left;
}

// True when `played` starts with `expected` and holds only silence after it.
inline ::testing::AssertionResult PlayedExactly(const std::vector<int16_t>& played,
                                                const std::vector<int16_t>& expected) {
  if (played.size() < expected.size())
    return ::testing::AssertionFailure() << "played " << played.size() << " samples, expected "
                                         << expected.size();
  for (size_t i = 0; i < expected.size(); ++i)
    if (played[i] != expected[i])
      return ::testing::AssertionFailure() << "sample " << i << " is " << played[i]
                                           << ", expected " << expected[i];
  for (size_t i = expected.size(); i < played.size(); ++i)
    if (played[i] != 0)
      return ::testing::AssertionFailure() << "extra sound at " << i << ": " << played[i];
  return ::testing::AssertionSuccess();
}

class SoundTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    UseGameDataPath();
    SosTestReset();
    SetOption(kOptSound, 4);
    gGameMode.mode = 4;
    gSlowFrameCount = 0;
  }
  // The movie player goes back too: the fixtures of movies with sound build on this one.
  void TearDown() override {
    ResetMoviePlayer();
    gGameMode = GameModeCallbacks{};  // the next test finds no mode, as a fresh process has it
    SndShutdown();
    UseRealClock();
    ScratchDirTest::TearDown();
  }

  // Starts the layer with a Sound Blaster 16 configured (plus extra configuration lines).
  void StartWithCard(const std::string& extra = "") {
    WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n" + extra);
    ASSERT_EQ(SndInit(), 0);
    ASSERT_TRUE(SndIsOn());
    SosCaptureOutput(true);
  }

  // Moves the clock on in steps of `stepMs`, updating the channels after each.
  void Run(uint64_t ms, uint64_t stepMs = 10) {
    for (uint64_t t = 0; t < ms; t += stepMs) {
      AdvanceClockMs(stepMs);
      SndUpdate();
    }
  }

  // A new channel playing `name` (already written as a loose file).
  SoundChannel* Play(const char* name, int32_t mode, int32_t loops) {
    SoundChannel* c = SndNewChannel();
    if (!c) return nullptr;
    SndSetMode(c, mode);
    SndSetLoops(c, loops);
    if (SndOpen(c, name) != 0 || SndStart(c) != 0) return nullptr;
    return c;
  }
};
