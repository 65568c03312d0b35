/*
 * Starts and steps are only counted, in two globals that ResetAiTurnCounts zeroes.
 */
#include "ai/ai_turn_placeholder.h"

namespace {
int32_t gStarts = 0;
int32_t gSteps = 0;
}  // namespace

void StartAiTurn(int32_t) { ++gStarts; }
void StepAiTurn(int32_t) { ++gSteps; }
int32_t AiTurnStarts() { return gStarts; }
int32_t AiTurnSteps() { return gSteps; }
void ResetAiTurnCounts() { gStarts = gSteps = 0; }
