// Stand-in for the BIOS data area: the tick counter at 0x46C (about 18.2 ticks a second) and
// the keyboard shift flags at 0x417 live in the emulated first megabyte, where the engine
// reads them through its low-memory base.
#pragma once
#include <cstdint>

constexpr uint32_t kBiosTickCounterAddr = 0x46C;
constexpr uint32_t kBiosShiftFlagsAddr = 0x417;
constexpr uint32_t kBiosTextPageSizeAddr = 0x44C;

// The counter starts this high so that "long ago" tests against a remembered tick of 0 never
// misfire; it is monotonic (no midnight wrap) and never 0.
constexpr uint32_t kBiosTickStart = 0x00100000;

// The tick count now: the PIT's 1,193,182 Hz divided by 65,536, from the platform clock.
uint32_t BiosTickCounterNow();

// Writes the current tick count into the data area (the timer interrupt's work).
void BiosUpdateDataArea();
