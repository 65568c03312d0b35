// The setup program as a user sees it: run in a private tmux server in a copy of the game
// directory, driven by keys, read back from the pane.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/setup/setup_harness.h"
#include "tests/support/harness.h"
#include "tests/support/tmux.h"

namespace fs = std::filesystem;

namespace {

class SetupInTmux : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    // A copy of the game directory, without any "tarvelon.cfg" a run of the game left.
    for (const fs::directory_entry& e : fs::directory_iterator(GameDir()))
      if (e.is_regular_file() && e.path().filename() != "tarvelon.cfg")
        fs::copy_file(e.path(), fs::path(dir_) / e.path().filename());
    ASSERT_TRUE(fs::exists(fs::path(dir_) / "setup")) << "no setup program in " << GameDir();
  }
  bool Start(int rows = 25) { return tmux.Start(dir_, "./setup", 80, rows); }
  TmuxSession tmux;
};

TEST_F(SetupInTmux, StartScreen) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(tmux.WaitFor("Attempts to automatically determine")) << tmux.Capture();
  setup_test::ExpectGolden("tmux_start.txt", tmux.Capture());
  // Colours (tmux writes only the changes): the bar bright white on blue, the pattern bright
  // blue on blue, the highlighted entry white on light grey, the shadow dark grey on black.
  std::string colours = tmux.Capture(true);
  EXPECT_EQ(colours.rfind("\x1b[97m\x1b[44m                               Marvendal Setup v1.0\n"
                          "\x1b[94m░░░",
                          0),
            0u)
      << colours;
  EXPECT_NE(colours.find("│   \x1b[47mAuto Detect Sound Hardware\x1b[44m   │"),
            std::string::npos);
  EXPECT_NE(colours.find("│\x1b[90m\x1b[40m░░\x1b[94m\x1b[44m░"), std::string::npos);
  tmux.Send("Escape");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastStatus() << tmux.Capture(false, true);
}

TEST_F(SetupInTmux, MovingAndHotKeys) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(tmux.WaitFor("Attempts to automatically determine"));
  tmux.Send("Down");
  EXPECT_TRUE(tmux.WaitFor("Select the type of sound card to use")) << tmux.Capture();
  tmux.Send("e", true);
  EXPECT_TRUE(tmux.WaitFor("Exit the installation program.")) << tmux.Capture();
  tmux.Send("Up");
  EXPECT_TRUE(tmux.WaitFor("View important info on Marvendal.")) << tmux.Capture();
  tmux.Send("t", true);
  EXPECT_TRUE(tmux.WaitFor("Test the current digital sound card")) << tmux.Capture();
  tmux.Send("Escape");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastStatus() << tmux.Capture(false, true);
}

TEST_F(SetupInTmux, EscEndsWithTheClosingScreen) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(tmux.WaitFor("Attempts to automatically determine"));
  tmux.Send("Escape");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastStatus() << tmux.Capture(false, true);
  // tmux's note about the ended program may scroll the first line into the history.
  std::string pane = tmux.Capture(false, true);
  EXPECT_EQ(pane.rfind("Marvendal Setup\nSound card setup for Marvendal.\n\nMarvendal PC Version\n",
                       0),
            0u)
      << pane;
  EXPECT_NE(pane.find("Type ./tarvelon to run Marvendal."), std::string::npos);
  EXPECT_EQ(pane.find("░"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "tarvelon.cfg"));
}

TEST_F(SetupInTmux, TerminationGivesTheTerminalBack) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(tmux.WaitFor("Attempts to automatically determine"));
  // The program is the child of the pane's shell.
  int shell = tmux.PanePid();
  ASSERT_GT(shell, 0);
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                         "/children");
  int program = 0;
  ASSERT_TRUE(children >> program);
  ASSERT_EQ(kill(program, SIGTERM), 0);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGTERM) << tmux.LastStatus();
  std::string pane = tmux.Capture(false, true);
  EXPECT_EQ(pane.find("░"), std::string::npos) << pane;  // back on the main screen
  EXPECT_EQ(pane.find("Marvendal"), std::string::npos);
}

TEST_F(SetupInTmux, MissingDriverFileEndsWithItsMessage) {
  fs::remove(fs::path(dir_) / "HMIDET.386");
  fs::remove(fs::path(dir_) / "TARVELON.HOG");  // it holds a copy, which the check accepts
  ASSERT_TRUE(Start());
  EXPECT_EQ(tmux.WaitForExit(), 1) << tmux.LastStatus() << tmux.Capture(false, true);
  // tmux's note about the ended program may scroll the text into the history.
  std::string pane = tmux.Capture(false, true);
  EXPECT_NE(pane.find("Error: HMIDET.386 and/or HMIDRV.386 drivers are not present in current\n"
                      "       directory."),
            std::string::npos)
      << pane;
}

TEST_F(SetupInTmux, SmallWindowIsRefused) {
  ASSERT_TRUE(Start(24));
  EXPECT_EQ(tmux.WaitForExit(), 1) << tmux.LastStatus() << tmux.Capture(false, true);
  std::string pane = tmux.Capture(false, true);
  EXPECT_NE(pane.find("at least 80 x 25; this one is 80 x 24."), std::string::npos) << pane;
}

}  // namespace

namespace {

TEST_F(SetupInTmux, DetectTestAndSave) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(tmux.WaitFor("Attempts to automatically determine"));
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Continue with Auto Detection")) << tmux.Capture();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Sound Blaster 16/AWE32 (Port: 220, IRQ: 5, DMA: 5)")) << tmux.Capture();
  tmux.Send("Enter");  // Select this sound card
  ASSERT_TRUE(tmux.WaitFor("Test the current digital sound card")) << tmux.Capture();
  tmux.Send("Enter");  // the highlight stands on the test
  ASSERT_TRUE(tmux.WaitFor("Done testing sound samples.")) << tmux.Capture();
  std::string pane = tmux.Capture();
  EXPECT_NE(pane.find("Accept values and return to main menu"), std::string::npos);
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("View README file")) << tmux.Capture();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Save changes?")) << tmux.Capture();
  tmux.Send("Enter");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastStatus() << tmux.Capture(false, true);
  EXPECT_EQ(setup_test::ReadFile(dir_ + "/tarvelon.cfg"),
            "EnhanceVideo=317\r\nDigiDeviceID=0xe018\r\nDigiPort=0x220\r\nDigiIrq=5\r\n"
            "DigiDma=5\r\nStereoReverse=0\r\nLanguage=0\r\n");
}

// The audio library complains on the error output about a device it cannot open (here a card
// that is not there: eight lines, enough to scroll a terminal's screen). Those lines go to the
// debug log: after the sound test the main menu looks exactly as it did before it, and the log
// holds what the library said.
TEST_F(SetupInTmux, SoundTestLeavesNoStrayLinesOnTheScreen) {
  setup_test::WriteFile(dir_ + "/tarvelon.cfg",
                        "DigiDeviceID=0xe018\r\nDigiPort=0x220\r\nDigiIrq=5\r\nDigiDma=5\r\n");
  const std::string audio = "U5BACKEND=sdl SDL_AUDIODRIVER=alsa AUDIODEV=sysdefault:9";
  ASSERT_TRUE(tmux.Start(dir_, audio + " ./setup", 80, 25));
  ASSERT_TRUE(tmux.WaitFor("Attempts to automatically determine"));
  tmux.Send("t", true);
  ASSERT_TRUE(tmux.WaitFor("Test the current digital sound card")) << tmux.Capture();
  std::string before = tmux.Capture();
  tmux.Send("Enter");
  // The device does not open: the driver's box, which Enter closes.
  ASSERT_TRUE(tmux.WaitFor("HMI Sound Driver: Device Not Responding")) << tmux.Capture();
  tmux.Send("Enter");
  std::string after;
  for (int i = 0; i < 300 && (after = tmux.Capture()) != before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(after, before);
  tmux.Send("Escape");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastStatus() << tmux.Capture(false, true);
  EXPECT_NE(setup_test::ReadFile(dir_ + "/u5.dbg").find("Unknown PCM sysdefault:9"),
            std::string::npos);
}

TEST_F(SetupInTmux, ReadmePagesAndSearch) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(tmux.WaitFor("Attempts to automatically determine"));
  tmux.Send("Down");
  tmux.Send("Down");
  tmux.Send("Down");
  ASSERT_TRUE(tmux.WaitFor("View important info"));
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Cursor keys to move, / to search, ESC to quit")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("MARVENDAL - READ ME"), std::string::npos);
  tmux.Send("NPage");
  ASSERT_TRUE(tmux.WaitFor("2. INSTALLING AND STARTING")) << tmux.Capture();
  std::string paged = tmux.Capture();
  EXPECT_EQ(paged.find("MARVENDAL - READ ME"), std::string::npos);
  EXPECT_NE(paged.find("% ═"), std::string::npos) << paged;  // the share on the bottom border
  tmux.Send("/", true);
  ASSERT_TRUE(tmux.WaitFor("Enter the text to search for")) << tmux.Capture();
  tmux.Send("E-MAIL GAMES", true);
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("6. NETWORK, MODEM AND E-MAIL GAMES")) << tmux.Capture();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Main Menu")) << tmux.Capture();
  tmux.Send("Escape");
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastStatus() << tmux.Capture(false, true);
}

}  // namespace
