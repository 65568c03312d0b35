// The real clock is CLOCK_MONOTONIC measured from the first reading; the virtual clock is a
// counter that tests and the headless backend advance explicitly. On the headless backend
// U5CLOCKRATE (a whole number) makes the real clock run that many times faster, and its
// sleeps that much shorter, so multi-process tests need not wait out real timeouts.
#include "platform/clock.h"

#include <time.h>

#include <cstdlib>

#include "platform/backend.h"

namespace {
bool gVirtual = false;
uint64_t gVirtualNs = 0;
bool gHaveOrigin = false;
bool gTickOnRead = false;
uint64_t gStepOnRead = 0;
uint64_t gOriginNs = 0;

constexpr uint64_t kMaxClockRate = 1000;

// The speed-up factor, read when the real clock starts (its first reading, or ClockUseReal):
// 1 unless U5CLOCKRATE names a whole number on the headless backend.
uint64_t gRate = 0;        // 0 until read
uint64_t gRealBaseNs = 0;  // the reading at gOriginNs

uint64_t ReadClockRate() {
  const char* text = std::getenv("U5CLOCKRATE");
  if (!text || !*text || PlatformBackend() != Backend::Headless) return 1;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (*end != '\0' || v < 1) return 1;
  return v > kMaxClockRate ? kMaxClockRate : v;
}

uint64_t ClockRate() {
  if (gRate == 0) gRate = ReadClockRate();
  return gRate;
}

uint64_t RawMonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t RealNowNs() {
  uint64_t raw = RawMonotonicNs();
  if (!gHaveOrigin) {
    gOriginNs = raw;
    gHaveOrigin = true;
  }
  return gRealBaseNs + (raw - gOriginNs) * ClockRate();
}
}  // namespace

uint64_t ClockCoarseNs() {
  if (gVirtual) return gVirtualNs;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t ClockNowNs() {
  if (gVirtual) return gVirtualNs += gStepOnRead;
  return RealNowNs();
}

void ClockUseVirtual(uint64_t startNs) {
  gVirtual = true;
  gVirtualNs = startNs;
  gTickOnRead = false;
  gStepOnRead = 0;
}

void ClockUseReal() {
  // The rate is read afresh, as a program start reads it; the reading goes on from where the
  // real clock stood, at the new rate.
  if (gHaveOrigin) {
    gRealBaseNs = RealNowNs();
    gOriginNs = RawMonotonicNs();
  }
  gRate = ReadClockRate();
  gVirtual = false;
  gVirtualNs = 0;
  gTickOnRead = false;
  gStepOnRead = 0;
}

bool ClockIsVirtual() { return gVirtual; }

void ClockSetTickOnRead(bool on) { gTickOnRead = on; }
void ClockSetStepOnRead(uint64_t ns) { gStepOnRead = ns; }
bool ClockTickOnRead() { return gVirtual && gTickOnRead; }

void ClockAdvanceNs(uint64_t ns) {
  if (gVirtual) gVirtualNs += ns;
}

void ClockSleepNs(uint64_t ns) {
  if (gVirtual) {
    gVirtualNs += ns;
    return;
  }
  ns /= ClockRate();
  timespec ts{time_t(ns / 1000000000ull), long(ns % 1000000000ull)};
  while (nanosleep(&ts, &ts) != 0) {
  }
}
