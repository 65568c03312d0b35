// One static table; the ordering copies records whole, so each keeps every byte.
#include "rules/battle_records.h"

#include <cstring>
#include <initializer_list>

#include "engine/byte_order.h"
#include "model/thing.h"
#include "model/thing_store.h"

namespace {
uint8_t gBattles[kBattleSlots][kBattleRecordSize] = {};

bool DefenderIsColony(const uint8_t* battle) {
  Thing* t = FindThing(GetLeS32(battle + kBattleDefenderOffset));
  return t && t->kind == kKindColony;
}
}  // namespace

uint8_t* GetBattleRecord(int32_t slot) {
  return slot >= 0 && slot < kBattleSlots ? gBattles[slot] : nullptr;
}

void ClearBattleRecords() { std::memset(gBattles, 0, sizeof(gBattles)); }

uint32_t GetBattleState(int32_t slot) {
  const uint8_t* b = GetBattleRecord(slot);
  return b ? GetLe32(b + kBattleStateOffset) : kBattleFree;
}

void SetBattleState(int32_t slot, uint32_t state) {
  if (uint8_t* b = GetBattleRecord(slot)) PutLe32(b + kBattleStateOffset, state);
}

void OrderPendingBattles() {
  static uint8_t ordered[kBattleSlots][kBattleRecordSize];
  std::memset(ordered, 0, sizeof(ordered));
  int32_t next = 0;
  for (bool colonies : {false, true})
    for (int32_t i = 0; i < kBattleSlots; ++i)
      if (GetLe32(gBattles[i] + kBattleStateOffset) == kBattlePending &&
          DefenderIsColony(gBattles[i]) == colonies)
        std::memcpy(ordered[next++], gBattles[i], kBattleRecordSize);
  std::memcpy(gBattles, ordered, sizeof(gBattles));
}

void ClearColonyRaidFlags(int32_t /*seat*/) {}
