// The BIOS data area: the tick counter at 0x46C (about 18.2 ticks a second) and
// the keyboard shift flags at 0x417 live in the emulated first megabyte, where the engine
// reads them through its low-memory base.
#pragma once
#include <cstdint>

constexpr uint32_t kBiosTickCounterAddr = 0x46C;
constexpr uint32_t kBiosShiftFlagsAddr = 0x417;
constexpr uint32_t kBiosTextPageSizeAddr = 0x44C;
// The video fields: the mode (byte), the columns (word), the cursor of page 0 (column byte,
// row byte) and the rows less one (byte). They describe the 80 x 25 colour text mode 3.
constexpr uint32_t kBiosVideoModeAddr = 0x449;
constexpr uint32_t kBiosColumnsAddr = 0x44A;
constexpr uint32_t kBiosCursorAddr = 0x450;
constexpr uint32_t kBiosRowsAddr = 0x484;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

// The counter starts this high so that "long ago" tests against a remembered tick of 0 never
// misfire; it is monotonic (no midnight wrap) and never 0.
constexpr uint32_t kBiosTickStart = 0x00100000;

// The tick count now: the PIT's 1,193,182 Hz divided by 65,536, from the platform clock.
uint32_t BiosTickCounterNow();

// Writes the current tick count into the data area (the timer interrupt's work).
void BiosUpdateDataArea();
