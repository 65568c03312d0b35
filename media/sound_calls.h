// The channel operations of the sound layer as one table of calls, so that the game's sound
// directors (the map's ambience, the combat screen) can be run against a recording double in
// tests. The table in force is the real layer's unless a double is installed.
#pragma once
#include <cstdint>

#include "media/sound.h"

struct SoundCalls {
  SoundChannel* (*newChannel)();
  int (*setMode)(SoundChannel* c, int32_t mode);
  int (*open)(SoundChannel* c, const char* name);
  int (*start)(SoundChannel* c);
  int (*setVolume)(SoundChannel* c, int32_t volume);
  int (*setLoops)(SoundChannel* c, int32_t loops);
  int32_t (*setTag)(SoundChannel* c, int32_t tag);
  int32_t (*getTag)(const SoundChannel* c);
  int (*fade)(SoundChannel* c, int32_t target, int32_t ms);
  int32_t (*fadeRate)(const SoundChannel* c);
  int (*setPan)(SoundChannel* c, uint32_t pan);
  int (*setRate)(SoundChannel* c, uint32_t step);
  SoundChannel* (*findTag)(int32_t tag);
  // The live channels, newest first; walk them with `next`.
  SoundChannel* (*firstChannel)();
  bool (*isAllowed)();
  int (*fadeAll)();
};

// The calls in force.
const SoundCalls& Snd();
// Puts a table in force; null puts the real sound layer back.
void UseSoundCalls(const SoundCalls* calls);
