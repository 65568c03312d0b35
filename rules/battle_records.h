// The table of the turn's battles: 20 records of 813 bytes, each a byte image laid out
// little-endian (the stream form is written field by field, model/save_stream.h). The battle
// rules that fill and fight them come later; the table, its ordering at the end of the turn
// and the raid flags' clearing live here.
//   +0 u32 state (0 free, 1 pending) | +4 u32 | +8 u16 | +10 u8
//   first side: +11 60 bytes | +71 30 bytes | +101..107 seven u8 | +108 i32 | +112 u32 thing id
//     army: 40 entries of 7 bytes at +116 (u32 unit id, u8 class, i8, i8)
//     tail: +396 u8 | +397 u8 | +398 u32 | +402 10 bytes
//   second side: the same at +412 (thing id +513, army +517, tail +797)
#pragma once
#include <cstdint>

constexpr int32_t kBattleSlots = 20;
constexpr int32_t kBattleRecordSize = 813;
constexpr int32_t kBattleArmyEntries = 40;
constexpr int32_t kBattleStateOffset = 0;
constexpr int32_t kBattleAttackerOffset = 112;
constexpr int32_t kBattleDefenderOffset = 513;
constexpr uint32_t kBattleFree = 0;
constexpr uint32_t kBattlePending = 1;

// The record of slot 0..19, or null.
uint8_t* GetBattleRecord(int32_t slot);
// Zero-fills every record (state 0, free).
void ClearBattleRecords();
uint32_t GetBattleState(int32_t slot);
void SetBattleState(int32_t slot, uint32_t state);

// Rebuilds the slots so that the pending battles whose defending thing is not a colony come
// first, then the pending battles against a colony, each group in slot order; every other
// slot becomes free and zeroed.
void OrderPendingBattles();

// Clears the raided flags of the seat's colonies, telling the seat with message 5022 (no
// effect until the raid rules are built).
void ClearColonyRaidFlags(int32_t seat);
