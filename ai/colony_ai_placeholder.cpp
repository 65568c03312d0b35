/*
 * Counts colony planning passes and empties each pass's report text when one is given.
 */
#include "ai/colony_ai_placeholder.h"

namespace {
int32_t gPasses = 0;
}

void RunColonyAiSteps(ThingId /*colonyId*/, char* text) {
  ++gPasses;
  if (text) text[0] = '\0';
}
int32_t ColonyAiPasses() { return gPasses; }
