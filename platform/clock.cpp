// The real clock is CLOCK_MONOTONIC measured from the first reading; the virtual clock is a
// counter that tests and the headless backend advance explicitly.
#include "platform/clock.h"

#include <time.h>

namespace {
bool gVirtual = false;
uint64_t gVirtualNs = 0;
bool gHaveOrigin = false;
uint64_t gOriginNs = 0;

uint64_t RawMonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}
}  // namespace

uint64_t ClockCoarseNs() {
  if (gVirtual) return gVirtualNs;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t ClockNowNs() {
  if (gVirtual) return gVirtualNs;
  uint64_t raw = RawMonotonicNs();
  if (!gHaveOrigin) {
    gOriginNs = raw;
    gHaveOrigin = true;
  }
  return raw - gOriginNs;
}

void ClockUseVirtual(uint64_t startNs) {
  gVirtual = true;
  gVirtualNs = startNs;
}

bool ClockIsVirtual() { return gVirtual; }

void ClockAdvanceNs(uint64_t ns) {
  if (gVirtual) gVirtualNs += ns;
}

void ClockSleepNs(uint64_t ns) {
  if (gVirtual) {
    gVirtualNs += ns;
    return;
  }
  timespec ts{time_t(ns / 1000000000ull), long(ns % 1000000000ull)};
  while (nanosleep(&ts, &ts) != 0) {
  }
}
