// Timer events keep the clock reading at which they were registered and the number of calls
// made so far; a pump makes up the calls that the elapsed time owes each of them.
#include "platform/soundkit.h"

#include "platform/clock.h"

namespace {
constexpr int kMaxEvents = 16;
// Calls made up in one pump at the most; a longer gap (a stopped debugger) is skipped.
constexpr uint64_t kMaxCatchUp = 1000000;

struct TimerEvent {
  bool used;
  uint16_t rate;
  SosTimerRoutine routine;
  uint64_t startNs;
  uint64_t calls;
};
TimerEvent gEvents[kMaxEvents];
bool gSystemUp = false;
bool gRegisterFails = false;
bool gPumping = false;
}  // namespace

int sosTIMERInitSystem(uint16_t, uint16_t) {
  gSystemUp = true;
  return 0;
}

int sosTIMERUnInitSystem(uint16_t) {
  for (auto& e : gEvents) e.used = false;
  gSystemUp = false;
  return 0;
}

int sosTIMERRegisterEvent(uint16_t rate, SosTimerRoutine routine, int32_t* handle) {
  if (gRegisterFails || rate == 0 || !routine) return 1;
  for (int i = 0; i < kMaxEvents; ++i) {
    if (!gEvents[i].used) {
      gEvents[i] = {true, rate, routine, ClockNowNs(), 0};
      *handle = i;
      return 0;
    }
  }
  return 1;
}

int sosTIMERRemoveEvent(int32_t handle) {
  if (handle < 0 || handle >= kMaxEvents || !gEvents[handle].used) return 1;
  gEvents[handle].used = false;
  return 0;
}

void SosTimerPump() {
  if (gPumping) return;
  gPumping = true;
  uint64_t now = ClockNowNs();
  for (auto& e : gEvents) {
    if (!e.used) continue;
    unsigned __int128 due = (unsigned __int128)(now - e.startNs) * e.rate / 1000000000u;
    uint64_t owed = uint64_t(due) - e.calls;
    if (owed > kMaxCatchUp) {
      e.calls += owed - kMaxCatchUp;
      owed = kMaxCatchUp;
    }
    for (uint64_t i = 0; i < owed && e.used; ++i) {
      ++e.calls;
      e.routine();
    }
  }
  gPumping = false;
}

void SosTimerSetRegisterFails(bool fail) { gRegisterFails = fail; }
