// The time base keeps its running total and the source reading of the previous query. A
// separate flag says whether there is a previous reading, so that a genuine raw 0 counts.
#include "engine/timebase.h"

#include <cstring>

#include "engine/startup.h"
#include "platform/bios.h"
#include "platform/dpmi.h"
#include "platform/soundkit.h"

volatile uint32_t SndTicks = 0;
volatile int32_t SndTickRate = 0;

namespace {
constexpr uint32_t kBiosTicksPerSecond = 18;
uint32_t gNow = 0;
uint32_t gNowLastSource = 0;
bool gHaveLastSource = false;
}  // namespace

uint32_t BiosTicks() {
  BiosUpdateDataArea();
  const uint8_t* base = gLowMemBase ? gLowMemBase : DpmiFirstMegabyte();
  uint32_t t;
  std::memcpy(&t, base + kBiosTickCounterAddr, 4);
  return t;
}

uint32_t BiosTicksPerSecond() { return kBiosTicksPerSecond; }

uint32_t Now() {
  uint32_t raw;
  if (SndTickRate != 0) {
    SosTimerPump();
    raw = SndTicks;
  } else {
    raw = BiosTicks();
  }
  if (gHaveLastSource) gNow += raw - gNowLastSource;
  gNowLastSource = raw;
  gHaveLastSource = true;
  return gNow;
}

uint32_t TicksPerSecond() {
  return SndTickRate != 0 ? uint32_t(SndTickRate) : BiosTicksPerSecond();
}

uint32_t SetTime(uint32_t t) {
  gNow = t;
  ClearNowLastSource();
  return Now();
}

void ClearNowLastSource() {
  gNowLastSource = 0;
  gHaveLastSource = false;
}
