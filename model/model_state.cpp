// The turn counter is a 16-bit field; writers store any value and readers see it sign-extended.
#include "model/model_state.h"

namespace {
uint16_t gTurnCounter = 0;
}  // namespace

void SetTurnCounter(int32_t value) { gTurnCounter = uint16_t(value); }
int32_t GetTurnCounter() { return int16_t(gTurnCounter); }
