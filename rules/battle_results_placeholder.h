// The battle results as the battle setup reaches them. The battle-results rules build
// ApplyBattle; CountArmy already has its final form.
#pragma once
#include <cstdint>

#include "rules/battle_records.h"

struct Model;

// Sum over the side's entries of strength - damage; side flag 1 side A, 0 side B.
int32_t CountArmy(int32_t sideFlag, const BattleRecord& battle);
// Applies a fought or cancelled record (no effect until built).
int32_t ApplyBattle(Model* model, int32_t index);
