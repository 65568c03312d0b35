// The output device under the sound kit's driver: the SDL2 audio device, opened at the
// driver's rate, signed 16-bit stereo. Its audio callback is the only code that runs on
// another thread: under SDL's audio lock it copies frames out of the kit's output ring and
// plays silence when the ring is empty. Everything else of the kit runs on the main thread
// and takes the same lock around the ring's counters.
#pragma once
#include <cstdint>

// The output ring: `capacity` stereo frames; `mixed` and `consumed` count frames since the
// driver started, so the ring holds mixed - consumed frames starting at consumed % capacity.
struct KitRing {
  int16_t* frames;
  uint32_t capacity;
  uint64_t mixed;
  uint64_t consumed;
};

// Starts SDL's audio subsystem and opens the device over `ring`; false when either fails
// (the subsystem is then stopped again).
bool KitDeviceOpen(KitRing* ring);
// Closes the device and stops the audio subsystem.
void KitDeviceClose();
// SDL's audio lock around the ring's counters and frames.
void KitDeviceLock();
void KitDeviceUnlock();
// False once the device has stopped pulling frames on its own (a lost device).
bool KitDevicePlaying();
