// The tactical battle as the battle phase of turn processing drives it. Until the tactical
// battle is built a begun battle ends at once with no winner: status 6, no damage, no battle
// turns.
#pragma once
#include <cstdint>

// Loads the battle record of the index (-1: the meeting room's record). Returns 0.
int32_t BeginBattle(int32_t index);
// 1 when no battle is loaded or it has ended; else 0 while undecided.
int32_t AdvanceBattle();
// Writes the outcome back into the record and unloads the battle.
void EndBattle();
