// One step of a word: shift right by one; when the bit shifted out was 1, exclusive-or the
// result with 0x48000000. A draw steps w0 twice and w1 three times, interleaved.
#include "engine/random.h"

RandomState gMainRandom{1, 1};
RandomState gSecondRandom{1, 1};

namespace {
constexpr uint32_t kFeedback = 0x48000000u;

uint32_t Step(uint32_t w) { return (w & 1) ? (w >> 1) ^ kFeedback : w >> 1; }

uint64_t gMainDraws = 0;
}  // namespace

uint64_t MainRandomDraws() { return gMainDraws; }

uint32_t NextRandom(RandomState* s) {
  if (s == &gMainRandom) ++gMainDraws;
  s->w0 = Step(s->w0);
  s->w1 = Step(s->w1);
  s->w1 = Step(s->w1);
  s->w0 = Step(s->w0);
  s->w1 = Step(s->w1);
  return (s->w0 << 1) ^ s->w1;
}

uint32_t RandomRange(RandomState* s, uint32_t n) {
  uint32_t r = NextRandom(s);
  return ((n & 0xFFFFu) * (r & 0xFFFFu)) >> 16;
}

uint32_t GameRandom(const char*, int) { return NextRandom(&gMainRandom); }

void SeedRandom(RandomState* s, uint32_t seed) {
  s->w0 = seed;
  s->w1 = seed;
}
