#include "flow/turn_pipeline_placeholder.h"

#include "flow/random.h"

uint32_t NewGameId() {
  // Non-zero and distinct enough for a list of 30 games.
  return (NextRandom(&gSecondRandom) << 16 | NextRandom(&gSecondRandom)) | 1u;
}

int32_t ReadGameInfo(const char*, GameInfo*) { return 0; }
