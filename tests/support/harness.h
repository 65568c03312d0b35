// Test support: a scratch directory per test, the virtual clock, and the console captured
// into a string.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

// Runs the test inside a fresh empty directory, removed afterwards. The program's settings in
// the environment (the U5 variables: ports, phone line, network directory, data path) are
// put back as they were before the test, so that what a test pointed into its directory does
// not reach the tests after it.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;
  std::string oldDir_;

 private:
  std::map<std::string, std::string> oldSettings_;
};

// The same for fixtures that already derive from another test class: while it lives, the
// current directory is a fresh empty one, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

 private:
  std::string dir_;
  std::string oldDir_;
};

// Switches the platform to the virtual clock and the headless backend.
void UseTestClock(uint64_t startNs = 0);
// Puts the platform back on the real clock, as a fresh process has it: for the TearDown of a
// fixture that used the test clock, so that the next test in the same process finds no
// leftover time or reading mode.
void UseRealClock();
// Advances the virtual clock by whole milliseconds.
void AdvanceClockMs(uint64_t ms);

// Path of the generated game directory (the data the tests read).
std::string GameDir();
// Points the data directory (DataPath) at the generated game directory, which holds the
// sound driver's file, so the sound layer's tick starts without a card.
void UseGameDataPath();
// A directory "no-movies" in the current directory that shows every file of the game directory
// but its movies (*.mve), as a game installed without them; its absolute path.
std::string GameDirWithoutMovies();
// Path of the source tree.
std::string SourceDir();
