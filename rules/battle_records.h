// The table of the turn's battles: 20 records of 813 bytes, each kept as its little-endian
// byte image (the same bytes command 16 carries; the "BATL" stream form is written field by
// field, model/save_stream.h). The rules work on the unpacked BattleRecord and pack it back.
//
// Image of a record:
//   +0 i32 status | +4 i32 battlefield 0..2 | +8 u16 battle turns | +10 u8 battle kind
//   +11 side A (the attacker), +412 side B (the defender), 401 bytes each:
//     +0 title[60] | +60 name[30] | +90 u8 attack kind | +91 nation | +92 colour | +93 player
//     +94 extra actions | +95 outcome flags | +96 army count 0..40 | +97 i32 initial strength
//     +101 i32 thing id | +105 40 army entries of 7 bytes (i32 unit id, u8 class, i8
//     strength, i8 damage) | +385 u8 reserved | +386 u8 control | +387 u32 node
//     +391 levels[10]
#pragma once
#include <cstdint>

constexpr int32_t kBattleSlots = 20;
constexpr int32_t kBattleRecordSize = 813;
constexpr int32_t kBattleSideSize = 401;
constexpr int32_t kArmyEntrySize = 7;
constexpr int32_t kBattleArmyEntries = 40;
constexpr int32_t kBattleStateOffset = 0;
constexpr int32_t kBattleSideAOffset = 11;
constexpr int32_t kBattleSideBOffset = 412;
constexpr int32_t kSideArmyCountOffset = 96;
constexpr int32_t kSideThingOffset = 101;
constexpr int32_t kSideArmyOffset = 105;
constexpr int32_t kBattleAttackerOffset = kBattleSideAOffset + kSideThingOffset;
constexpr int32_t kBattleDefenderOffset = kBattleSideBOffset + kSideThingOffset;
constexpr int32_t kBattleTitleSize = 60;
constexpr int32_t kBattleNameSize = 30;
constexpr int32_t kBattleLevels = 10;

// Record status.
constexpr uint32_t kBattleFree = 0;
constexpr uint32_t kBattlePending = 1;
constexpr uint32_t kBattleAWon = 4;
constexpr uint32_t kBattleBWon = 5;
constexpr uint32_t kBattleUndecided = 6;
constexpr uint32_t kBattleCancelled = 7;

// Players of a side besides the seats.
constexpr uint8_t kSideNatives = 10;
constexpr uint8_t kSideMotherCountry = 11;
constexpr uint8_t kNativeSideNation = 7;
constexpr uint8_t kNativeSideColour = 10;
// Bit 7 of an entry's class: a warrior sent by an allied village.
constexpr uint8_t kArmyAllyBit = 0x80;

struct ArmyEntry {
  int32_t unitId;    // -1 for a fighter that is no unit of the game
  uint8_t unitClass; // bits 0..6 the class, bit 7 an ally
  int8_t strength;
  int8_t damage;     // alive while below strength
};

struct BattleSide {
  char title[kBattleTitleSize];
  char name[kBattleNameSize];
  uint8_t attackKind;  // side A: 1 capture, 2 assault; side B: 0
  uint8_t nation;
  uint8_t colour;
  uint8_t player;      // 0..6, 10 the natives, 11 the mother country
  uint8_t extraActions;
  uint8_t outcomeFlags;
  uint8_t armyCount;
  int32_t initialStrength;
  int32_t thingId;     // -1 for the mother country's raiders
  ArmyEntry army[kBattleArmyEntries];
  uint8_t reserved;
  uint8_t control;
  uint32_t node;
  uint8_t levels[kBattleLevels];
};

struct BattleRecord {
  int32_t status;
  int32_t battlefield;
  uint16_t battleTurns;
  uint8_t battleKind;  // 1 for an assault on a colony
  BattleSide a;        // the attacker
  BattleSide b;        // the defender
};

// The little-endian images. Unpacking refuses (false, *out untouched) a side whose army count
// is above 40.
void PackBattleSide(const BattleSide& side, uint8_t* out);
bool UnpackBattleSide(const uint8_t* in, BattleSide* out);
void PackBattle(const BattleRecord& battle, uint8_t* out);
bool UnpackBattle(const uint8_t* in, BattleRecord* out);
// Whether both army counts of an image are 40 or less.
bool BattleArmyCountsValid(const uint8_t* battle);

// The record of slot 0..19, or null.
uint8_t* GetBattleRecord(int32_t slot);
// The record of the battle loaded into the battle model (on the combat screen or fought without
// one); null while none.
BattleRecord* CurrentBattleRecord();
void SetCurrentBattleRecord(BattleRecord* record);
// Zero-fills every record (state 0, free); the model's start and shutdown.
void ClearBattleRecords();
void BattleRecordsInit();
void BattleRecordsShutdown();
uint32_t GetBattleState(int32_t slot);
void SetBattleState(int32_t slot, uint32_t state);
// Copies the record into the first free slot; with none free the battle is dropped (its
// units are freed by the end of the turn, which clears every engaged flag).
void AddBattle(const BattleRecord& battle);

// Rebuilds the slots so that the pending battles whose defending thing is not a colony come
// first, then the pending battles against a colony, each group in slot order; every other
// slot becomes free and zeroed.
void OrderPendingBattles();

// Clears the occupied flag of every colony of the seat and returns how many had it; when any
// had it and the id is 5022 or 5042, that message goes to the seat (rules/battle_results.cpp).
int32_t ClearColonyRaidFlags(int32_t seat, int32_t messageId = 5022);
