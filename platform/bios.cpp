// The BIOS tick rate is the PIT input clock (1,193,182 Hz) divided by 65,536.
#include "platform/bios.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/dpmi.h"

uint32_t BiosTickCounterNow() {
  // One BIOS tick is 65536 periods of the 1,193,182 Hz timer; rounded up so a reading moves.
  constexpr uint64_t kBiosTickNs = 65536ull * 1000000000ull / 1193182u + 1;
  if (ClockTickOnRead()) ClockAdvanceNs(kBiosTickNs);
  unsigned __int128 ns = ClockNowNs();
  uint64_t ticks = uint64_t(ns * 1193182u / (65536ull * 1000000000ull));
  return kBiosTickStart + uint32_t(ticks);
}

void BiosUpdateDataArea() {
  uint32_t t = BiosTickCounterNow();
  std::memcpy(DpmiFirstMegabyte() + kBiosTickCounterAddr, &t, 4);
}
