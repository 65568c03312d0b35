#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/startup.h"
#include "engine/timebase.h"
#include "flow/frame.h"
#include "platform/backend.h"
#include "tests/support/harness.h"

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
  gTurnLoading = 1;
  EXPECT_EXIT(GameFrame(), ::testing::ExitedWithCode(56), "");
}

TEST(Frame, QuitSignalsSetTheQuitFlag) {
  for (int sig : {SIGINT, SIGTERM}) {
    gQuitFlag = 0;
    PlatformInstallQuitSignals(&gQuitFlag);
    std::raise(sig);
    EXPECT_EQ(gQuitFlag.load(), 1) << sig;
  }
}
