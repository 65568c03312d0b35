// Timer channel 2 of the emulated ports: a latched count is read whole even when the count-read
// hook (the driver kit's timer events) reads the channel itself between the two bytes.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/ports.h"
#include "tests/support/harness.h"

namespace {

uint16_t ReadLatched() {
  PortOut(kPortTimerCommand, 0x80);
  uint8_t lo = PortIn(kPortTimerChannel2);
  uint8_t hi = PortIn(kPortTimerChannel2);
  return uint16_t(lo | hi << 8);
}

uint16_t gInner = 0;
int gHookRuns = 0;
void ReadingHook() {
  ++gHookRuns;
  gInner = ReadLatched();
}

TEST(TimerChannel, AHookReadingTheChannelLeavesAHalfReadCountWhole) {
  UseTestClock();
  PortOut(kPortTimerCommand, 0xB4);
  PortOut(kPortTimerChannel2, 0);
  PortOut(kPortTimerChannel2, 0);
  PortSetCountReadHook(ReadingHook);
  for (int i = 0; i < 200; ++i) {
    ClockAdvanceNs(1000003);  // some time between reads, never a whole byte's worth
    int runs = gHookRuns;
    uint16_t outer = ReadLatched();
    // The hook ran before the low byte only: the reader's count is the one it latched after.
    EXPECT_EQ(gHookRuns, runs + 1);
    EXPECT_EQ(outer, gInner) << i;
  }
  PortSetCountReadHook(nullptr);
}

}  // namespace
