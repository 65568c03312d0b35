// SDL2 audio for the sound kit's driver. The device pulls frames from the kit's output ring
// on SDL's audio thread; the kit's main-thread code writes the ring under the same lock.
#include "platform/soundkit_device.h"

#include <cstring>

#if TARVELON_HAVE_SDL
#include <SDL.h>

namespace {
SDL_AudioDeviceID gDevice = 0;

// Runs on SDL's audio thread with the device locked.
void PullFrames(void* user, Uint8* stream, int len) {
  KitRing* ring = static_cast<KitRing*>(user);
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  uint64_t want = uint64_t(len) / 4;
  uint64_t avail = ring->mixed - ring->consumed;
  uint64_t n = want < avail ? want : avail;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t at = (ring->consumed + i) % ring->capacity;
    out[2 * i] = ring->frames[2 * at];
    out[2 * i + 1] = ring->frames[2 * at + 1];
  }
  ring->consumed += n;
  if (n < want) std::memset(out + 2 * n, 0, size_t(want - n) * 4);
}
}  // namespace

bool KitDeviceOpen(KitRing* ring) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  want.callback = PullFrames;
  want.userdata = ring;
  SDL_AudioSpec have{};
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (gDevice == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(gDevice, 0);
  return true;
}

void KitDeviceClose() {
  if (gDevice == 0) return;
  SDL_CloseAudioDevice(gDevice);
  gDevice = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void KitDeviceLock() {
  if (gDevice != 0) SDL_LockAudioDevice(gDevice);
}

void KitDeviceUnlock() {
  if (gDevice != 0) SDL_UnlockAudioDevice(gDevice);
}

bool KitDevicePlaying() {
  return gDevice != 0 && SDL_GetAudioDeviceStatus(gDevice) == SDL_AUDIO_PLAYING;
}

#else

bool KitDeviceOpen(KitRing*) { return false; }
void KitDeviceClose() {}
void KitDeviceLock() {}
void KitDeviceUnlock() {}
bool KitDevicePlaying() { return false; }

#endif
