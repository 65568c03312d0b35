/*
 * Sums a side's remaining army strength, strength minus damage per entry; ApplyBattle changes
 * nothing and returns 0.
 */
#include "rules/battle_results_placeholder.h"

int32_t CountArmy(int32_t sideFlag, const BattleRecord& battle) {
  const BattleSide& s = sideFlag ? battle.a : battle.b;
  int32_t sum = 0;
  for (int32_t i = 0; i < s.armyCount && i < kBattleArmyEntries; ++i) sum += s.army[i].strength - s.army[i].damage;
  return sum;
}

int32_t ApplyBattle(Model* /*model*/, int32_t /*index*/) { return 0; }
