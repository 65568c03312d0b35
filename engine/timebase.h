// The BIOS clock and the time base. BiosTicks reads the BIOS tick counter (about 18.2 a
// second); the time base follows it until the sound layer's 100-per-second timer event runs,
// then follows that event's counter, without jumping when the source changes.
#pragma once
#include <cstdint>

// The fast source: the sound layer's timer event counts SndTicks and sets SndTickRate once it
// runs.
extern volatile uint32_t SndTicks;    // incremented by SndTick; never reset
extern volatile int32_t SndTickRate;  // 0 while the time base counts BIOS ticks, then 100

uint32_t BiosTicks();
uint32_t BiosTicksPerSecond();  // 18
uint32_t Now();
uint32_t TicksPerSecond();      // the fast source's rate when it runs, else 18
uint32_t SetTime(uint32_t t);

// Forgets the last source reading, so that the next Now() only takes the current reading as
// its starting point. The sound layer calls it when it switches the source.
void ClearNowLastSource();
