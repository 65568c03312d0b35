#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/startup_table.h"
#include "engine/frame_step.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "platform/dpmi.h"
#include "tests/support/harness.h"

namespace {
// A fake start-up table whose rows record their calls and return what the test asks.
std::vector<std::string> gCalls;
int gResult[kSubsystemCount];

template <int I>
int FakeInit() {
  gCalls.push_back(std::string("init ") + kSubsystemTable[I].name);
  return gResult[I];
}
template <int I>
int FakeShutdown() {
  gCalls.push_back(std::string("shutdown ") + kSubsystemTable[I].name);
  return 0;
}

template <int... I>
std::vector<SubsystemEntry> MakeTable(std::integer_sequence<int, I...>) {
  return {SubsystemEntry{kSubsystemTable[I].name, kSubsystemTable[I].required, FakeInit<I>,
                         FakeShutdown<I>, kSubsystemTable[I].message}...};
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    for (int& r : gResult) r = 0;
    table_ = MakeTable(std::make_integer_sequence<int, kSubsystemCount>());
    SetSubsystemTable(table_.data(), int(table_.size()));
    SetConsoleSink(&out_);
  }
  // The rows here stand in for the screen's, so no screen shutdown puts the console back in text
  // mode: the test does, as a program's end leaves it.
  void TearDown() override {
    gTextMode = 1;
    gQuitFlag = 0;
    SetConsoleSink(nullptr);
    SetSubsystemTable(nullptr, 0);
  }
  int Row(const char* name) {
    for (int i = 0; i < kSubsystemCount; ++i)
      if (std::string(kSubsystemTable[i].name) == name) return i;
    return -1;
  }
  int RunMain() {
    char prog[] = "/games/tarvelon";
    char* argv[] = {prog, nullptr};
    return GameMain(1, argv);
  }
  std::vector<SubsystemEntry> table_;
  std::string out_;
};

const char* const kRowLines =
    "Debug Init ... OK\n"
    "Memory Init ... OK\n"
    "Options Init ... OK\n"
    "Data Library Init ... OK\n"
    "Network Init ... OK\n"
    "Mouse Init ... OK\n"
    "Sound Init ... OK\n"
    "Strings Init ... OK\n"
    "Players Init ... OK\n"
    "Sprites Init ... OK\n"
    "VM Test Init ... OK\n"
    "Objects Init ... OK\n"
    "Font Init ... OK\n";

std::string Banner() { return std::string(gBanner); }
}  // namespace

TEST_F(StartupTest, TableOrder) {
  const char* names[] = {"Debug",   "Memory",  "Options", "Data Library", "Network",
                         "Mouse",   "Sound",   "Strings", "Players",      "Sprites",
                         "VM Test", "Objects", "Font",    "Screen",       "Game"};
  for (int i = 0; i < kSubsystemCount; ++i) {
    EXPECT_STREQ(kSubsystemTable[i].name, names[i]);
    bool optional = i == Row("Options") || i == Row("Sound");
    EXPECT_EQ(kSubsystemTable[i].required != 0, !optional) << names[i];
  }
}

TEST_F(StartupTest, Transcripts) {
  struct Case {
    const char* failing;
    bool stops;
    const char* tail;  // what follows the failing row's announcement
  };
  const Case cases[] = {
      {"Data Library", true, "Data Library Init ... Failed\n\n\nData files not found\n\n\n"},
      {"Options", false, "Options Init ... Failed\nData Library Init ... OK\n"},
      {"Mouse", true, "Mouse Init ... Failed\n\n\nYou need a Mouse\n\n\n"},
      {"Screen", true, "Font Init ... OK\nFailed\n\n\nYou need a VESA compatable SVGA display\n\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    out_.clear();
    gCalls.clear();
    for (int& r : gResult) r = 0;
    gResult[Row(c.failing)] = 3;
    gTextMode = 1;
    int r = Init(0, nullptr);
    EXPECT_EQ(r, c.stops ? 3 : 0);
    EXPECT_NE(out_.find(c.tail), std::string::npos) << out_;
    bool laterStarted = false;
    for (const auto& call : gCalls)
      if (call == "init Game") laterStarted = true;
    EXPECT_EQ(laterStarted, !c.stops);
  }
}

TEST_F(StartupTest, AllRowsSucceedAndScreenEndsTheTextMode) {
  table_[Row("Screen")].init = [] {
    gTextMode = 0;
    return 0;
  };
  gTextMode = 1;
  EXPECT_EQ(Init(0, nullptr), 0);
  EXPECT_EQ(out_, Banner() + kRowLines);
  EXPECT_EQ(Banner().rfind("Marvendal PC version ", 0), 0u);
  EXPECT_EQ(gCalls.size(), size_t(kSubsystemCount - 1));  // the Screen row is replaced here
}

TEST_F(StartupTest, StoppedStartUpRunsEveryShutdownInReverse) {
  gResult[Row("Data Library")] = 1;
  gTextMode = 1;
  EXPECT_EQ(RunMain(), 1);
  std::vector<std::string> expected = {"init Debug", "init Memory", "init Options",
                                       "init Data Library"};
  for (int i = kSubsystemCount - 1; i >= 0; --i)
    expected.push_back(std::string("shutdown ") + kSubsystemTable[i].name);
  EXPECT_EQ(gCalls, expected);
}

TEST_F(StartupTest, MainLoopEndsOnTheQuitFlagWithStatusZero) {
  table_[Row("Game")].init = [] {  // a quit asked for while the program starts
    gQuitFlag = 1;
    return 0;
  };
  gTextMode = 1;
  EXPECT_EQ(RunMain(), 0);
  EXPECT_EQ(gCalls.back(), "shutdown Debug");
}

TEST_F(StartupTest, ArgumentsAndProgramPath) {
  char prog[] = "/games/tarvelon";
  char arg[] = "/nogov";
  char* argv[] = {prog, arg, nullptr};
  gTextMode = 1;
  EXPECT_EQ(Init(2, argv), 0);
  EXPECT_EQ(gProgramPath, "/games/tarvelon");
  EXPECT_EQ(gLowMemBase, DpmiFirstMegabyte());
}

// The quit that ended the program before (its own, or a signal's) does not end one started
// again in the same process before its first frame.
TEST_F(StartupTest, AProgramStartedAgainAfterAQuitDoesNotQuitAtOnce) {
  gQuitFlag = 1;
  gTextMode = 1;
  ASSERT_EQ(Init(0, nullptr), 0);
  EXPECT_EQ(gQuitFlag.load(), 0);
}

// A program started again in the same process paces its frames as a fresh process does, whatever
// the program before it left: its governor turned off by "/nogov", or its last frame ended late
// on a time base that the new start (the debug row) sets back to zero.
TEST_F(StartupTest, AProgramStartedAgainWaitsItsFirstFrameAsAFreshOneDoes) {
  struct Case {
    const char* before;
    const char* argument;
    uint64_t runMs;
  };
  const Case cases[] = {{"a program started with /nogov", "/nogov", 0},
                        {"a program that ran a minute", "", 60000}};
  char prog[] = "/games/tarvelon";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    UseTestClock();
    gGameMode = GameModeCallbacks{};
    std::string argument = c.argument;
    char* before[] = {prog, argument.data(), nullptr};
    ASSERT_EQ(Init(argument.empty() ? 1 : 2, before), 0);
    SetTime(0);  // as the debug row does
    AdvanceClockMs(c.runMs);
    FrameGov();
    Shutdown();

    char* again[] = {prog, nullptr};
    ASSERT_EQ(Init(1, again), 0);
    SetTime(0);
    const uint32_t start = Now();
    FrameGov();
    // A twentieth of a second is one tick at 18 ticks a second.
    EXPECT_EQ(Now() - start, 1u);
    EXPECT_EQ(gGovernorOff, 0);
    Shutdown();
  }
}

namespace {
int gFatalShutdowns = 0;
int ShutdownRaisingFatal() {
  ++gFatalShutdowns;
  ConsolePrintf("shutdown ran\n");
  FatalError(7, "second");
}

int ShutdownPrinting() {
  ConsolePrintf("down A\n");
  return 0;
}
int InitOk() { return 0; }

void FatalWithOneRow(int (*shutdown)(), int code, const char* text) {
  static SubsystemEntry rows[1];
  rows[0] = SubsystemEntry{"A", 1, InitOk, shutdown, nullptr};
  SetSubsystemTable(rows, 1);
  FatalError(code, text);
}
}  // namespace

TEST(StartupDeathTest, FatalErrorRunsShutdownAndPrints) {
  EXPECT_EXIT(FatalWithOneRow(ShutdownPrinting, 300, "Cannot open file"),
              ::testing::ExitedWithCode(300 & 0xFF), "");
}

TEST(StartupDeathTest, FatalErrorMessageFollowsShutdown) {
  // The child's console goes to stderr, where the death test reads it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        FatalWithOneRow(ShutdownPrinting, 12, "Broken");
      },
      ::testing::ExitedWithCode(12), "down A\nERROR 12:Broken\n");
}

TEST(StartupDeathTest, NestedFatalErrorPrintsNoSecondMessage) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        FatalWithOneRow(ShutdownRaisingFatal, 9, "first");
      },
      ::testing::ExitedWithCode(7), "^shutdown ran\n$");
}

TEST(StartupDeathTest, FatalErrorInsideShutdownEndsAtOnce) {
  // The first fatal error runs shutdown; the row's shutdown raises a second one, which ends
  // the program at once with its own code and without a second message.
  EXPECT_EXIT(FatalWithOneRow(ShutdownRaisingFatal, 9, "first"), ::testing::ExitedWithCode(7), "");
}

TEST(StartupDeathTest, LockFailureEndsTheProgram) {
  EXPECT_EXIT(
      {
        DpmiSetLockResult(5);
        LockProgram();
      },
      ::testing::ExitedWithCode(255), "");
}
