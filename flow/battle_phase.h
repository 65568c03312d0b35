// The network battle phase's messages and choices. Until the phase is built, its handlers
// take nothing and there are no choices to resolve.
#pragma once
#include <cstdint>

void OnBattleCheckMsg(int32_t node, const uint8_t* data, int32_t length);
void OnUnusedMsg(int32_t node, const uint8_t* data, int32_t length);
// Re-evaluates the battle choices after another node's status changed.
void ResolveBattleChoices();
