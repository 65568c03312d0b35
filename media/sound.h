// The sound layer's start and stop (the "Sound" row) and its 100-per-second tick, the fast
// source of the time base.
#pragma once
#include <cstdint>

extern volatile uint32_t SndTicks;    // incremented by SndTick; never reset
extern volatile int32_t SndTickRate;  // 0 while the time base counts BIOS ticks, then 100
extern int32_t SndTickEvent;          // the kit's event handle of SndTick; -1 when none

void SndTick();
int SndInit();
int SndShutdown();
int SndUpdate();
// Fades every channel out when the option "Sound" does not allow sound in the current screen
// mode; called after the option changes.
void SndCheckAllowed();
