// The BIOS clock and the time base. BiosTicks reads the BIOS tick counter (about 18.2 a
// second); the time base follows it until the sound layer's 100-per-second timer event runs,
// then follows that event's counter, without jumping when the source changes.
#pragma once
#include <cstdint>

uint32_t BiosTicks();
uint32_t BiosTicksPerSecond();  // 18
uint32_t Now();
uint32_t TicksPerSecond();      // the fast source's rate when it runs, else 18
uint32_t SetTime(uint32_t t);

// Forgets the last source reading, so that the next Now() only takes the current reading as
// its starting point. The sound layer calls it when it switches the source.
void ClearNowLastSource();
