/*
 * Records which battle index was begun; advancing reports the battle over at once, and ending
 * marks that record undecided with zero battle turns, then forgets the index.
 */
#include "mapview/battle_screen_placeholder.h"

#include "engine/byte_order.h"
#include "rules/battle_records.h"

namespace {
int32_t gIndex = -1;
}  // namespace

int32_t BeginBattle(int32_t index) {
  gIndex = index;
  return 0;
}

int32_t AdvanceBattle() { return 1; }

void EndBattle() {
  if (uint8_t* record = GetBattleRecord(gIndex)) {
    BattleRecord battle{};
    if (UnpackBattle(record, &battle)) {
      battle.status = int32_t(kBattleUndecided);
      battle.battleTurns = 0;
      PackBattle(battle, record);
    }
  }
  gIndex = -1;
}
