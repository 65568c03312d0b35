// U5CLOCKRATE speeds the real clock up on the headless backend (network tests across
// processes use it so that timeouts pass quickly). The rate is read when the real clock
// starts, so a clock that had already run at another rate takes the new one from there on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/clock.h"

TEST(ClockRate, TheHeadlessClockRunsFasterByTheGivenFactor) {
  ClockUseReal();
  ClockNowNs();  // the clock has run before, at its own rate
  ::setenv("U5CLOCKRATE", "50", 1);
  PlatformSetBackend(Backend::Headless);
  ClockUseReal();
  uint64_t start = ClockNowNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(ClockNowNs() - start, 50ull * 20000000ull);
  uint64_t before = ClockNowNs();
  ClockSleepNs(500000000ull);  // half a second of game time
  EXPECT_GE(ClockNowNs() - before, 500000000ull);
  ::unsetenv("U5CLOCKRATE");
  ClockUseReal();
  uint64_t end = ClockNowNs();
  EXPECT_GE(end, before + 500000000ull) << "the reading goes on without a step back";
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_LT(ClockNowNs() - end, 50ull * 20000000ull) << "back at the real rate";
}
