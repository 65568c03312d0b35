// Playing movie files from the game: finding the file, the keys, the game's screen afterwards,
// and whole movies with sound through the game's driver on the test clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame.h"
#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/startup.h"
#include "media/movie_file.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/vga.h"
#include "tests/media/movie_fixture.h"
#include "tests/media/sound_fixture.h"

namespace {

void Save(const std::vector<uint8_t>& bytes, const std::string& name) {
  WriteBytes(name, bytes);
}

std::vector<uint8_t> Frames(int n, uint16_t cols = 40, uint16_t rows = 25) {
  MovieWriter w;
  BeginTestMovie(w, cols, rows);
  for (int i = 0; i < n; ++i) {
    w.BeginChunk();
    w.AudioStep();
    w.KeepBlockFrame(0, 0, cols, rows, true);
    std::vector<uint8_t> rgb = {uint8_t(10 * i % 64), uint8_t(20 + i), uint8_t(63 - i)};
    w.Palette(0, rgb);
    w.ShowFrame(0, 1);
    w.EndOfChunk();
  }
  EndTestMovie(w);
  return w.Bytes();
}

int gShows = 0;
int gEscAt = 0;  // Esc at that show; negative: the quit flag at minus that show
void CountingShowHook(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t left,
                      uint32_t top, uint32_t width, uint32_t n, uint32_t x, uint32_t y) {
  ShowMovieFrameDefault(buf, rowBytes, lines, left, top, width, n, x, y);
  if (++gShows == gEscAt) KbdPushKey(27, 1);
  if (gEscAt < 0 && gShows == -gEscAt) gQuitFlag = 1;
}

class MovieFileTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    gShows = 0;
    gEscAt = 0;
    gQuitFlag = 0;
    SetMovieShowHook(CountingShowHook);
  }
  void TearDown() override {
    SetMovieShowHook(nullptr);
    SetDisplayPresentObserver(nullptr);
    gQuitFlag = 0;
    SoundTest::TearDown();
  }
};

TEST_F(MovieFileTest, MissingFileLeavesTheScreenAlone) {
  EXPECT_EQ(PlayMovieFile("nothere.mve"), -1);
  EXPECT_EQ(VgaCurrentMode(), 3);
  EXPECT_FALSE(DisplayIsOpen());
}

TEST_F(MovieFileTest, PlaysAndGivesTheGameItsScreenBack) {
  Save(Frames(3), "movie.mve");
  EXPECT_EQ(PlayMovieFile("movie.mve"), 0);
  EXPECT_EQ(gShows, 3);
  EXPECT_EQ(VgaCurrentMode(), 0x101);
  EXPECT_TRUE(DisplayIsOpen());
}

TEST_F(MovieFileTest, FoundInTheDataDirectory) {
  std::filesystem::create_directory("data");
  Save(Frames(1), "data/only.mve");
  DataPath = "data/";
  EXPECT_EQ(PlayMovieFile("only.mve"), 0);
  EXPECT_EQ(gShows, 1);
}

TEST_F(MovieFileTest, KeysAndQuit) {
  Save(Frames(5), "movie.mve");
  struct Case {
    const char* what;
    int escAt;
    bool keyBefore;
    int expected, shows;
  } cases[] = {
      {"Esc at frame 2", 2, false, 1, 2},
      {"a key before the movie", 0, true, 0, 5},
      {"quit flag at frame 3", -3, false, 1, 3},
  };
  for (const Case& c : cases) {
    gShows = 0;
    gEscAt = c.escAt;
    gQuitFlag = 0;
    if (c.keyBefore) KbdPushKey('a', 30);
    EXPECT_EQ(PlayMovieFile("movie.mve"), c.expected) << c.what;
    EXPECT_EQ(gShows, c.shows) << c.what;
  }
  gQuitFlag = 0;
  // Keys other than Esc are swallowed during the movie.
  gShows = 0;
  gEscAt = 0;
  KbdFlush();
  for (int i = 0; i < 3; ++i) KbdPushKey('x', 45);
  EXPECT_EQ(PlayMovieFile("movie.mve"), 0);
}

TEST_F(MovieFileTest, MovieThatDoesNotFitLeavesTheGameMode) {
  Save(Frames(1, 82, 60), "wide.mve");
  EXPECT_EQ(PlayMovieFile("wide.mve"), -6);
  EXPECT_EQ(VgaCurrentMode(), 0x101);
  EXPECT_TRUE(DisplayIsOpen());
}

std::vector<uint32_t> gFrameCrcs;
void RecordFrameCrc() {
  std::vector<uint8_t> rgb = DisplayFrameRgb();
  gFrameCrcs.push_back(Crc32Update(0, rgb.data(), int32_t(rgb.size())));
}

// A movie with compressed stereo sound through the game's (silent) driver: the frames and the
// sound are fixed, and what the driver played is exactly the queued pieces.
TEST_F(MovieFileTest, FramesAndSoundAreFixed) {
  StartWithCard();
  ASSERT_NE(MovieSoundDriver(), -1);
  MovieWriter w;
  w.BeginChunk();
  w.ScreenMode(0x101);
  w.Timer(8380, 8);  // 80000 ticks: 1478 stereo frames at 22050 a second... rounded below
  w.AudioBuffers(true, true, true, 22050, 4 * 1478 * 4);
  w.VideoBuffers(40, 25);
  w.Palette(0, TestPalette());
  w.EndOfChunk();
  std::vector<int16_t> all;
  const int kFrames = 12;
  const int kLead = 4;  // pieces queued before the first frame
  const size_t kPairs = 1478;
  auto piece = [&](int f) {
    std::vector<int16_t> p;
    for (size_t i = 0; i < kPairs; ++i) {
      p.push_back(int16_t(((f * kPairs + i) * 37 % 2000) - 1000));
      p.push_back(int16_t(500 - ((f * kPairs + i) * 11 % 1000)));
    }
    std::vector<uint8_t> packed = MovieAudioCompressed(p, true);
    std::vector<int16_t> decoded = MovieAudioDecode(packed, uint32_t(p.size() * 2), true);
    all.insert(all.end(), decoded.begin(), decoded.end());
    w.AudioData(uint16_t(f), 1, uint16_t(p.size() * 2), packed);
    w.AudioData(uint16_t(f), 2, 8, {1, 2, 3, 4, 5, 6, 7, 8});  // another track: not queued
  };
  w.BeginChunk();
  for (int f = 0; f < kLead; ++f) piece(f);
  w.EndOfChunk();
  for (int f = 0; f < kFrames; ++f) {
    w.BeginChunk();
    if (f + kLead < kFrames) piece(f + kLead);
    w.AudioStep();
    w.KeepBlockFrame(0, 0, 40, 25, true);
    std::vector<uint8_t> rgb = {uint8_t(5 * f), uint8_t(60 - 4 * f), uint8_t(3 * f)};
    w.Palette(0, rgb);
    w.ShowFrame(0, 1);
    w.EndOfChunk();
  }
  EndTestMovie(w);
  Save(w.Bytes(), "sound.mve");
  gFrameCrcs.clear();
  SetDisplayPresentObserver(RecordFrameCrc);
  EXPECT_EQ(PlayMovieFile("sound.mve"), 0);
  SetDisplayPresentObserver(nullptr);
  uint32_t shown = 0, dropped = 9;
  GetMovieFrameCounts(&shown, &dropped);
  EXPECT_EQ(shown, uint32_t(kFrames));
  EXPECT_EQ(dropped, 0u);
  // Let the driver play out what it holds.
  Run(500);
  std::vector<int16_t> played = SosTakeCapturedOutput();
  size_t start = 0;
  while (start + 1 < played.size() && played[start] == 0 && played[start + 1] == 0) start += 2;
  played.erase(played.begin(), played.begin() + long(start));
  EXPECT_TRUE(PlayedExactly(played, all));
  // The presents after each frame (then one more as the game's mode comes back).
  const std::vector<uint32_t> expected = {0xdb29a9b3u, 0x391b3e86u, 0xc43d8198u, 0x7ed984bdu,
                                          0x005a37b9u, 0x85158fc6u, 0xad981cadu, 0x2febf94du,
                                          0xb5c4b4f9u, 0x57f623ccu, 0x0c7a7ac8u, 0x0b3858cdu};
  ASSERT_GE(gFrameCrcs.size(), expected.size());
  gFrameCrcs.resize(expected.size());
  EXPECT_EQ(gFrameCrcs, expected);
}

}  // namespace
