// Monotonic clock of the platform layer. The real backend reads the system's monotonic clock;
// tests (and the headless backend when asked) switch to a virtual clock that only moves when
// it is advanced, so timing-dependent code runs the same way every time.
#pragma once
#include <cstdint>

// Nanoseconds since the clock was first read (or since the virtual clock was set up).
uint64_t ClockNowNs();

// A cheap reading that may lag by a few milliseconds (the system's coarse clock, or the virtual
// clock); for deciding whether a precise reading is due.
uint64_t ClockCoarseNs();

// Switches to the virtual clock, starting at `startNs`, with both reading modes below off. It
// stays virtual until ClockUseReal.
void ClockUseVirtual(uint64_t startNs = 0);
// Back to the real clock, as a process starts: the speed-up factor (U5CLOCKRATE on the
// headless backend) is read again and the virtual clock's reading modes go off too.
void ClockUseReal();
bool ClockIsVirtual();

// The virtual clock's BIOS-tick mode: while on, every reading of the BIOS tick count
// (BiosTickCounterNow) first moves the virtual clock one BIOS tick further; while off (the
// default) only ClockAdvanceNs moves it. Does nothing on the real clock.
void ClockSetTickOnRead(bool on);
bool ClockTickOnRead();

// The virtual clock's step on reading: while nonzero, every precise reading (ClockNowNs) first
// moves the virtual clock that many nanoseconds further, as if each reading took that long,
// so that time passes between any two calls that read it. Does nothing on the real clock.
void ClockSetStepOnRead(uint64_t ns);

// Moves the virtual clock forward; does nothing on the real clock.
void ClockAdvanceNs(uint64_t ns);
inline void ClockAdvanceMs(uint64_t ms) { ClockAdvanceNs(ms * 1000000ull); }

// Waits: on the real clock the thread sleeps, on the virtual clock time simply moves on.
void ClockSleepNs(uint64_t ns);
