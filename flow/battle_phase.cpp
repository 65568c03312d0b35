// Placeholder until the network battle phase is built: nothing to check or resolve yet.
#include "flow/battle_phase.h"

void OnBattleCheckMsg(int32_t, const uint8_t*, int32_t) {}
void OnUnusedMsg(int32_t, const uint8_t*, int32_t) {}
void ResolveBattleChoices() {}
