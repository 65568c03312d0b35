#include <gtest/gtest.h>

#include "engine/timebase.h"
#include "media/sound.h"
#include "platform/bios.h"
#include "tests/support/harness.h"

namespace {
class TimeBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock();
    UseGameDataPath();  // the driver file starts the tick; no card is configured
  }
  void TearDown() override { SndShutdown(); }
};
}  // namespace

TEST_F(TimeBaseTest, BiosClockStartsHighAndRunsAtEighteenPointTwo) {
  uint32_t t0 = BiosTicks();
  EXPECT_EQ(t0, kBiosTickStart);
  AdvanceClockMs(10000);
  EXPECT_EQ(BiosTicks() - t0, 182u);  // 10 s at 1,193,182 / 65,536 Hz
  EXPECT_EQ(BiosTicksPerSecond(), 18u);
}

TEST_F(TimeBaseTest, SetTimeHoldsUntilTheSourceMoves) {
  EXPECT_EQ(SetTime(500), 500u);
  EXPECT_EQ(Now(), 500u);
  EXPECT_EQ(Now(), 500u);
  AdvanceClockMs(1000);
  EXPECT_EQ(Now(), 518u);
}

TEST_F(TimeBaseTest, SourceChangeDoesNotJump) {
  SetTime(0);
  AdvanceClockMs(2000);  // 36 BIOS ticks
  EXPECT_EQ(TicksPerSecond(), 18u);
  uint32_t before = Now();
  EXPECT_EQ(SndInit(), 1);  // no card, yet the tick runs
  EXPECT_EQ(TicksPerSecond(), 100u);
  EXPECT_EQ(Now(), before);
  AdvanceClockMs(500);
  EXPECT_EQ(Now(), before + 50);
  SndShutdown();
  EXPECT_EQ(TicksPerSecond(), 18u);
  uint32_t after = Now();
  EXPECT_EQ(after, before + 50);
}

TEST_F(TimeBaseTest, MonotonicAcrossSourceSequence) {
  // Alternating sources and gaps; the time base never runs backwards and only moves with time.
  struct Step {
    bool fast;
    uint64_t ms;
  };
  const Step steps[] = {{false, 0}, {false, 300}, {true, 0}, {true, 10}, {true, 990},
                        {false, 55}, {false, 0},   {true, 1}, {true, 60000}};
  SetTime(0);
  uint32_t last = Now();
  for (const Step& s : steps) {
    if (s.fast && SndTickRate == 0) SndInit();
    if (!s.fast && SndTickRate != 0) SndShutdown();
    AdvanceClockMs(s.ms);
    uint32_t now = Now();
    EXPECT_GE(now, last);
    if (s.ms == 0) {
      EXPECT_EQ(now, last);
    }
    last = now;
  }
}

TEST_F(TimeBaseTest, RawZeroReadingIsNotLost) {
  // The fast counter reads 0 right after the switch; ticks from there on still count.
  SndTicks = 0;
  SetTime(10);
  SndInit();
  EXPECT_EQ(SndTicks, 0u);
  AdvanceClockMs(30);
  EXPECT_EQ(Now(), 13u);
}
