#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/intro.h"
#include "app/startup_screen.h"
#include "app/startup_table.h"
#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/input.h"
#include "engine/options.h"
#include "engine/startup.h"
#include "engine/stream.h"
#include "engine/timebase.h"
#include "flow/node_status.h"
#include "mapview/battle_screen.h"
#include "mapview/map_screen.h"
#include "mapview/map_tiles.h"
#include "platform/backend.h"
#include "platform/dpmi.h"
#include "platform/keyboard.h"
#include "rules/battle_search.h"
#include "tests/support/harness.h"
#include "tests/support/window_fixture.h"

TEST(Frame, NoGovOption) {
  struct Case {
    const char* arg;
    bool off;
  };
  const Case cases[] = {{"NOGOV", true},   {"nogov", true},  {"/NoGov", true},
                        {"//NOGOV", false}, {"-NOGOV", false}, {"NOGOVX", false},
                        {"", false},        {"/", false}};
  for (const Case& c : cases) {
    gGovernorOff = 0;
    EXPECT_EQ(CheckNoGovOption(c.arg), 0);
    EXPECT_EQ(gGovernorOff != 0, c.off) << c.arg;
  }
}

namespace {
std::vector<int> gIdlePasses;
int IdleTwice(int32_t pass) {
  gIdlePasses.push_back(pass);
  return pass < 1;
}

class GovernorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock();
    SetTime(0);
    gIdlePasses.clear();
    gGameMode = GameModeCallbacks{};
    gGameMode.idle = IdleTwice;
    gGovernorOff = 0;
    FrameGov();  // sets the end of the previous frame
    gIdlePasses.clear();
  }
};
}  // namespace

TEST_F(GovernorTest, WaitsATwentiethOfASecondOnTheClock) {
  uint32_t start = Now();
  FrameGov();
  // 1/20 s at 18 ticks per second is one tick (1 x 20 >= 18).
  EXPECT_GE(Now() - start, 1u);
  EXPECT_EQ(gIdlePasses, (std::vector<int>{0, 1}));
}

TEST_F(GovernorTest, GovernorOffStillIdlesOnce) {
  gGovernorOff = 1;
  uint32_t start = Now();
  FrameGov();
  EXPECT_EQ(Now(), start);
  EXPECT_EQ(gIdlePasses, (std::vector<int>{0}));
}

TEST_F(GovernorTest, SlowFrameDoesNotWait) {
  AdvanceClockMs(100);
  uint32_t start = Now();
  FrameGov();
  EXPECT_EQ(Now(), start);
  EXPECT_EQ(gIdlePasses, (std::vector<int>{0}));
}

TEST_F(GovernorTest, SkipFlagIsOneShot) {
  gSkipFrameWait = 1;
  uint32_t start = Now();
  FrameGov();
  EXPECT_EQ(Now(), start);
  EXPECT_EQ(gSkipFrameWait, 0);
}

TEST(FrameDeathTest, FrameWhileATurnIsLoadingIsFatal) {
  // The flag is raised only in the child that dies, so the tests after this one find it clear.
  EXPECT_EXIT(
      {
        gTurnLoading = 1;
        GameFrame();
      },
      ::testing::ExitedWithCode(56), "");
}

TEST(Frame, QuitSignalsSetTheQuitFlag) {
  for (int sig : {SIGINT, SIGTERM}) {
    gQuitFlag = 0;
    PlatformInstallQuitSignals(&gQuitFlag);
    std::raise(sig);
    EXPECT_EQ(gQuitFlag.load(), 1) << sig;
  }
}

namespace {
struct SeenKey {
  int32_t ascii, scan, shift;
  bool operator==(const SeenKey&) const = default;
};
std::vector<SeenKey> gSeenKeys;
void RecordKey(int32_t ascii, int32_t scan, int32_t shift) { gSeenKeys.push_back({ascii, scan, shift}); }
void NoFrame() {}

// Esc with the shift flags, through the key buffer and the input poll, on the map screen.
void PressEscOnTheMapScreen(uint8_t shift) {
  gGameMode = GameModeCallbacks{4, NoFrame, nullptr, nullptr, RecordKey};
  gSeenKeys.clear();
  KbdSetShiftFlags(shift);
  KbdPushKey(27, 0x01);
  PollKeyboard();
}

class KeyRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock(1000000000ull);
    gLowMemBase = DpmiFirstMegabyte();
    gGameMode = GameModeCallbacks{4, NoFrame, nullptr, nullptr, RecordKey};
    gSeenKeys.clear();
  }
  void TearDown() override { KbdSetShiftFlags(0); }
};
}  // namespace

// Keys go through the BIOS keyboard and the input poll, as a player's would.
TEST_F(KeyRoutingTest, LeftShiftEscGoesToTheExitScreenAndNowhereElse) {
  struct Case {
    uint8_t shift;
    bool exits;
  };
  const Case cases[] = {{kShiftLeft, true}, {kShiftLeft | kShiftRight, true},
                        {kShiftRight, false}, {0, false}, {kShiftCtrl, false}};
  for (const Case& c : cases) {
    PressEscOnTheMapScreen(c.shift);
    if (c.exits) {
      EXPECT_EQ(GetGameMode(), 3) << int(c.shift);
      EXPECT_EQ(gGameMode.frame, ExitFrame) << int(c.shift);
      EXPECT_TRUE(gSeenKeys.empty()) << int(c.shift);
      EXPECT_EQ(gGameMode.key, IntroSkipKey) << "the exit screen's own key";
      EXPECT_EQ(gGameMode.mouse, nullptr) << "the map screen's slots are emptied";
    } else {
      EXPECT_EQ(GetGameMode(), 4) << int(c.shift);
      EXPECT_EQ(gGameMode.frame, NoFrame) << int(c.shift);
      EXPECT_EQ(gSeenKeys, (std::vector<SeenKey>{{27, 0, c.shift & 7}})) << int(c.shift);
    }
  }
  // Other keys with the left Shift go on.
  gGameMode = GameModeCallbacks{4, NoFrame, nullptr, nullptr, RecordKey};
  KbdSetShiftFlags(kShiftLeft);
  KbdPushKey('A', 0x1E);
  PollKeyboard();
  EXPECT_EQ(GetGameMode(), 4);
  EXPECT_EQ(gSeenKeys.back(), (SeenKey{'A', 0, kShiftLeft}));
}

TEST_F(KeyRoutingTest, ModeSwitchLeavesEmptiesStoresAndEnters) {
  gGameMode = GameModeCallbacks{0, NoFrame, nullptr, nullptr, RecordKey};
  SetGameMode(1, 0);
  EXPECT_EQ(GetGameMode(), 1);
  EXPECT_EQ(gGameMode.frame, IntroFrame) << "the slots hold the new mode's callbacks";
  EXPECT_EQ(gGameMode.key, IntroSkipKey);
  EXPECT_EQ(gGameMode.mouse, nullptr);
  // The current mode again: its slots are emptied and its enter fills them once more.
  SetGameMode(1, 0);
  EXPECT_EQ(gGameMode.frame, IntroFrame);
  EXPECT_EQ(gGameMode.key, IntroSkipKey);
  struct Step {
    int32_t mode, argument;
    void (*frame)();
  };
  for (const Step& step : {Step{4, 0, MapScreenFrame}, Step{5, 0, CombatScreenFrame}, Step{2, 7, StartupFrame}}) {
    SetGameMode(step.mode, step.argument);
    EXPECT_EQ(GetGameMode(), step.mode);
    EXPECT_EQ(gGameMode.frame, step.frame) << step.mode;
  }
  SetGameMode(9, 0);  // no such mode: the slots stay empty, but the number is stored
  EXPECT_EQ(GetGameMode(), 9);
  EXPECT_EQ(gGameMode.frame, nullptr);
  EXPECT_EQ(gGameMode.key, nullptr);
  EXPECT_EQ(gGameMode.mouse, nullptr);
  EXPECT_EQ(gGameMode.idle, nullptr);
}

namespace {
// Runs the program's start-up table up to the "Game" row against the generated data, without
// the rows that need devices, with the Shift keys as given; returns the console.
class GameStartup : public ScratchDirTest {
 protected:
  void Start(uint8_t shift) {
    UseTestClock();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    const std::set<std::string> skipped = {"Network", "Mouse", "Sound", "Players"};
    rows_.clear();
    for (const SubsystemEntry& row : kSubsystemTable)
      if (!skipped.count(row.name)) rows_.push_back(row);
    SetSubsystemTable(rows_.data(), int(rows_.size()));
    SetConsoleSink(&console_);
    KbdSetShiftFlags(shift);
    char program[] = "tarvelon";
    char* argv[] = {program, nullptr};
    ASSERT_EQ(Init(1, argv), 0) << console_;
    KbdSetShiftFlags(0);
  }
  void TearDown() override {
    Shutdown();
    SetConsoleSink(nullptr);
    SetSubsystemTable(nullptr, 0);
    ::unsetenv("U5DATA");
    ScratchDirTest::TearDown();
  }
  std::vector<SubsystemEntry> rows_;
  std::string console_;
};
}  // namespace

TEST_F(GameStartup, EntersTheIntroductionAndComputesTheVersionWord) {
  Start(0);
  EXPECT_EQ(GetGameMode(), 1);
  EXPECT_EQ(gGameMode.frame, IntroFrame);
  EXPECT_EQ(GetMyNodeState(), 0);
  EXPECT_EQ(MapHighDetail(), GetOption(kOptFinalZoom) != 0);
  // The data's stamp, then the build strings.
  Stream* s = StreamOpen("WADSTAMP", "rb", 0, 1);
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> bytes(size_t(s->size));
  StreamRead(s, bytes.data(), s->size, NoDebugName);
  StreamClose(s);
  EXPECT_EQ(GetVersionWord(), Crc32Update(Crc32Update(0, bytes.data(), int32_t(bytes.size())),
                                           "16:40:08Oct 21 1996", 19));
}

TEST_F(GameStartup, EitherShiftKeySkipsTheIntroduction) {
  Start(kShiftRight);
  EXPECT_EQ(GetGameMode(), 2);
  EXPECT_EQ(gGameMode.frame, StartupFrame) << "the start-up screen, without the introduction";
}

// Where a window was closed is kept for the program's run only: a program started afresh
// opens the network status window at its first place.
TEST_F(GameStartup, ANewProgramOpensTheNetworkStatusWindowAtItsFirstPlace) {
  Start(kShiftRight);
  OpenNetStatusWindow();
  ASSERT_NE(FindNetStatusWindow(), nullptr);
  WinMoveWindow(FindNetStatusWindow(), Point{40, 25});
  FindNetStatusWindow()->Close();
  WinProcessCloseRequests();
  Shutdown();
  Start(kShiftRight);
  OpenNetStatusWindow();
  ASSERT_NE(FindNetStatusWindow(), nullptr);
  EXPECT_EQ(FindNetStatusWindow()->rect.x1, 10);
  EXPECT_EQ(FindNetStatusWindow()->rect.y1, 10);
}

namespace {
using KeyRoutingWithWindows = WindowFixture;

// A modal window takes every key; left Shift + Esc still goes to the exit screen first.
TEST_F(KeyRoutingWithWindows, LeftShiftEscPassesAnOpenWindow) {
  gLowMemBase = DpmiFirstMegabyte();
  Window* modal = WinNewWindow(100, 100, 200, 100, 215, 0, nullptr);
  WinMakeModal(modal);
  struct Case {
    uint8_t shift;
    int32_t mode;
  };
  for (const Case& c : {Case{kShiftRight, 4}, Case{0, 4}, Case{kShiftLeft, 3}}) {
    PressEscOnTheMapScreen(c.shift);
    EXPECT_EQ(GetGameMode(), c.mode) << int(c.shift);
    EXPECT_EQ(gGameMode.frame, c.mode == 3 ? ExitFrame : NoFrame) << int(c.shift);
    EXPECT_TRUE(gSeenKeys.empty()) << int(c.shift);
  }
  KbdSetShiftFlags(0);
}
}  // namespace
