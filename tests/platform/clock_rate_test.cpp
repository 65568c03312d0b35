// U5CLOCKRATE speeds the real clock up on the headless backend (network tests across
// processes use it so that timeouts pass quickly). Each test runs in a fresh process, so the
// rate is read here for the first time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/backend.h"
#include "platform/clock.h"

TEST(ClockRate, TheHeadlessClockRunsFasterByTheGivenFactor) {
  ::setenv("U5CLOCKRATE", "50", 1);
  PlatformSetBackend(Backend::Headless);
  uint64_t start = ClockNowNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(ClockNowNs() - start, 50ull * 20000000ull);
  uint64_t before = ClockNowNs();
  ClockSleepNs(500000000ull);  // half a second of game time
  EXPECT_GE(ClockNowNs() - before, 500000000ull);
}
