// The game's random generators: two 32-bit Galois shift registers per state. The main
// generator serves only what changes the shared game, so that every machine draws the same
// numbers; the second serves everything local.
#pragma once
#include <cstdint>

struct RandomState {
  uint32_t w0;
  uint32_t w1;
};

extern RandomState gMainRandom;
extern RandomState gSecondRandom;

uint32_t NextRandom(RandomState* state);
uint32_t RandomRange(RandomState* state, uint32_t n);
uint32_t GameRandom(const char* sourceFile, int line);
void SeedRandom(RandomState* state, uint32_t seed);

// How many numbers the main generator has given since the start of the run.
uint64_t MainRandomDraws();

