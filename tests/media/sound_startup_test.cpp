// The "Sound" start-up row with the generated game directory, through the program's Init.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/datalib.h"
#include "engine/options.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "media/sound.h"
#include "platform/backend.h"
#include "tests/media/sound_fixture.h"

namespace {
// The Sound row comes after the Options and Data Library rows. The tests expect Init to return 0
// even when Sound reports Failed, so a failing Sound row does not stop start-up.
const SubsystemEntry kRows[] = {
    {"Options", 0, OptionsInit, OptionsShutdown, nullptr},
    {"Data Library", 1, DataLibraryInit, DataLibraryShutdown, "Data files not found\n"},
    {"Sound", 0, SndInit, SndShutdown, nullptr},
};

// Runs the rows in the scratch directory with `dataDir` as the data directory; returns the
// console transcript and the time base's rate while they run.
std::string StartUp(const std::string& dataDir, uint32_t* rate) {
  ::setenv("U5DATA", dataDir.c_str(), 1);
  // The count must match the three entries of kRows.
  SetSubsystemTable(kRows, 3);
  std::string console;
  // The sink collects everything Init prints, so the tests can search for the "Sound Init ..."
  // line. It is reset at the end of this function because `console` is a local that goes away on
  // return.
  SetConsoleSink(&console);
  // Init takes non-const char pointers, so the program name is copied into a writable array. argv
  // ends with nullptr after its single entry.
  char program[] = "tarvelon";
  char* argv[] = {program, nullptr};
  // If Init fails, the transcript is printed with the failure.
  EXPECT_EQ(Init(1, argv), 0) << console;
  *rate = TicksPerSecond();
  // The rate is read here, before Shutdown, while every row is still running.
  Shutdown();
  SetConsoleSink(nullptr);
  // Clearing the table keeps later tests in the binary from running these rows.
  SetSubsystemTable(nullptr, 0);
  return console;
}
}  // namespace

class SoundStartUp : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // TearDown switches back to the real clock.
    UseTestClock();
  }
  void TearDown() override {
    ::unsetenv("U5DATA");
    // TearDown undoes SetUp in reverse order: U5DATA and the clock are restored before the scratch
    // directory's own teardown.
    UseRealClock();
    ScratchDirTest::TearDown();
  }
};

TEST_F(SoundStartUp, WithACardTheRowSucceeds) {
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\nDigiPort=0x220\r\n");
  uint32_t rate = 0;
  std::string console = StartUp(GameDir(), &rate);
  EXPECT_NE(console.find("Sound Init ... OK\n"), std::string::npos) << console;
  EXPECT_EQ(rate, 100u);
}

// No tarvelon.cfg is written here, so the Sound row fails, yet the rate is still 100.
TEST_F(SoundStartUp, WithoutConfigurationTheRowFailsButTheTickRuns) {
  uint32_t rate = 0;
  std::string console = StartUp(GameDir(), &rate);
  EXPECT_NE(console.find("Sound Init ... Failed\n"), std::string::npos) << console;
  EXPECT_EQ(rate, 100u);
}

TEST_F(SoundStartUp, WithoutTheDriverFileTheTimeBaseStaysOnTheBios) {
  // A data directory with the libraries but not the driver file.
  std::filesystem::create_directory("data");
  // Only the .wad files are copied into "data", so the driver file from GameDir() is left out.
  for (const auto& e : std::filesystem::directory_iterator(GameDir()))
    if (e.path().extension() == ".wad")
      std::filesystem::copy_file(e.path(), "data" / e.path().filename());
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n");
  uint32_t rate = 0;
  // "data" was created relative to the working directory, and the same folder is passed as dir_ +
  // "/data".
  std::string console = StartUp(dir_ + "/data", &rate);
  EXPECT_NE(console.find("Sound Init ... No Sound Drivers Found ... Failed\n"), std::string::npos)
      << console;
  // The rate is 18 here, unlike the 100 in the other cases, including those where Sound fails for
  // other reasons.
  EXPECT_EQ(rate, 18u);
}

TEST_F(SoundStartUp, SdlWithoutAnAudioDeviceStartsSilent) {
  // The SDL back end is given an audio driver name that does not exist. Sound fails, but the rate
  // stays at 100.
  PlatformSetBackend(Backend::Sdl);
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n");
  uint32_t rate = 0;
  std::string console = StartUp(GameDir(), &rate);
  EXPECT_NE(console.find("Sound Init ... Failed\n"), std::string::npos) << console;
  EXPECT_EQ(rate, 100u);
}
