// The "Sound" row. Sound output arrives with the sound layer; the row already starts the
// kit's timer and the 100-per-second tick, and switches the time base over to it.
#include "media/sound.h"

#include "engine/timebase.h"
#include "platform/soundkit.h"

volatile uint32_t SndTicks = 0;
volatile int32_t SndTickRate = 0;
int32_t SndTickEvent = -1;

namespace {
constexpr uint16_t kSndTickRate = 100;
bool gTimerUp = false;
}  // namespace

void SndTick() { SndTicks = SndTicks + 1; }

int SndInit() {
  if (sosTIMERInitSystem(0, 0) != 0) return 2;
  gTimerUp = true;
  if (sosTIMERRegisterEvent(kSndTickRate, SndTick, &SndTickEvent) != 0) {
    SndTickEvent = -1;
    return 5;
  }
  // Switch the time base to the tick without a jump.
  Now();
  SndTickRate = kSndTickRate;
  ClearNowLastSource();
  Now();
  return 0;
}

int SndShutdown() {
  if (SndTickEvent != -1) {
    sosTIMERRemoveEvent(SndTickEvent);
    SndTickEvent = -1;
  }
  if (SndTickRate != 0) {
    Now();
    SndTickRate = 0;
    ClearNowLastSource();
  }
  if (gTimerUp) {
    sosTIMERUnInitSystem(0);
    gTimerUp = false;
  }
  return 0;
}

int SndUpdate() { return 0; }

// No channel plays yet, so there is nothing to fade.
void SndCheckAllowed() {}
