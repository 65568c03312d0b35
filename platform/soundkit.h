// Stand-in for the sound-card driver kit's timer services. A registered event is called at
// its rate; on this machine interrupt-time work runs on the main thread, so the calls that
// fell due are made whenever the program pumps the timer (SosTimerPump), which it does at
// every time-base reading, input poll and checkpoint.
#pragma once
#include <cstdint>

using SosTimerRoutine = void (*)();

// Starts and stops the timer system. Both return 0 for success.
int sosTIMERInitSystem(uint16_t rate, uint16_t flags);
int sosTIMERUnInitSystem(uint16_t flags);

// Registers `routine` to be called `rate` times a second; stores the event handle.
int sosTIMERRegisterEvent(uint16_t rate, SosTimerRoutine routine, int32_t* handle);
int sosTIMERRemoveEvent(int32_t handle);

// Runs every timer call that has fallen due on the platform clock.
void SosTimerPump();

// Test control: make the next registrations fail.
void SosTimerSetRegisterFails(bool fail);
