// One static table; the ordering copies records whole, so each keeps every byte.
#include "rules/battle_records.h"

#include <cstring>
#include <initializer_list>

#include "engine/byte_order.h"
#include "model/thing.h"
#include "model/thing_store.h"

namespace {
// Each slot holds a record as its 813-byte little-endian image. Zero-initialised bytes give status
// 0, kBattleFree, so every slot starts free.
uint8_t gBattles[kBattleSlots][kBattleRecordSize] = {};

// Reads side B's thing id at byte 412 + 101 = 513 of the image. A defender that no longer exists
// counts as not a colony, so OrderPendingBattles sorts such a battle into the first group.
bool DefenderIsColony(const uint8_t* battle) {
  Thing* t = FindThing(GetLeS32(battle + kBattleDefenderOffset));
  return t && t->kind == kKindColony;
}

// Side fields as listed in the header, one by one.
constexpr int32_t kTitle = 0, kName = 60, kAttackKind = 90, kNation = 91, kColour = 92,
                  kPlayer = 93, kExtra = 94, kOutcome = 95, kInitial = 97, kArmy = kSideArmyOffset,
                  kReserved = 385, kControl = 386, kNode = 387, kLevels = 391;
}  // namespace

// Writes each field at its fixed offset inside the 401-byte side. Multi-byte fields go through
// PutLe32, so the image is little-endian whatever the host is. All 40 army entries are written
// whatever armyCount says: entry i starts at 105 + 7*i, and the last one ends at 385, where the
// reserved byte begins.
void PackBattleSide(const BattleSide& s, uint8_t* out) {
  std::memcpy(out + kTitle, s.title, kBattleTitleSize);
  std::memcpy(out + kName, s.name, kBattleNameSize);
  out[kAttackKind] = s.attackKind;
  out[kNation] = s.nation;
  out[kColour] = s.colour;
  out[kPlayer] = s.player;
  out[kExtra] = s.extraActions;
  out[kOutcome] = s.outcomeFlags;
  out[kSideArmyCountOffset] = s.armyCount;
  PutLe32(out + kInitial, uint32_t(s.initialStrength));
  PutLe32(out + kSideThingOffset, uint32_t(s.thingId));
  for (int32_t i = 0; i < kBattleArmyEntries; ++i) {
    uint8_t* e = out + kArmy + kArmyEntrySize * i;
    PutLe32(e, uint32_t(s.army[i].unitId));
    e[4] = s.army[i].unitClass;
    // Strength and damage are signed in the entry. They are stored as their raw byte, so a
    // negative value survives a pack and an unpack.
    e[5] = uint8_t(s.army[i].strength);
    e[6] = uint8_t(s.army[i].damage);
  }
  out[kReserved] = s.reserved;
  out[kControl] = s.control;
  PutLe32(out + kNode, s.node);
  std::memcpy(out + kLevels, s.levels, kBattleLevels);
}

// The army count is checked before anything is written, so a count of 41 returns false and leaves
// *out as it was.
bool UnpackBattleSide(const uint8_t* in, BattleSide* out) {
  if (in[kSideArmyCountOffset] > kBattleArmyEntries) return false;
  BattleSide s{};
  std::memcpy(s.title, in + kTitle, kBattleTitleSize);
  std::memcpy(s.name, in + kName, kBattleNameSize);
  // Forces a terminator into the last byte. A 60-byte title with no terminator in the image then
  // reads as a string of at most 59 characters.
  s.title[kBattleTitleSize - 1] = 0;
  s.name[kBattleNameSize - 1] = 0;
  s.attackKind = in[kAttackKind];
  s.nation = in[kNation];
  s.colour = in[kColour];
  s.player = in[kPlayer];
  s.extraActions = in[kExtra];
  s.outcomeFlags = in[kOutcome];
  s.armyCount = in[kSideArmyCountOffset];
  s.initialStrength = GetLeS32(in + kInitial);
  s.thingId = GetLeS32(in + kSideThingOffset);
  for (int32_t i = 0; i < kBattleArmyEntries; ++i) {
    const uint8_t* e = in + kArmy + kArmyEntrySize * i;
    s.army[i] = {GetLeS32(e), e[4], int8_t(e[5]), int8_t(e[6])};
  }
  s.reserved = in[kReserved];
  s.control = in[kControl];
  s.node = GetLe32(in + kNode);
  std::memcpy(s.levels, in + kLevels, kBattleLevels);
  *out = s;
  return true;
}

// Lays out the 11-byte header, then side A at 11 and side B at 412. 412 + 401 = 813, the full
// record size.
void PackBattle(const BattleRecord& b, uint8_t* out) {
  PutLe32(out + 0, uint32_t(b.status));
  PutLe32(out + 4, uint32_t(b.battlefield));
  PutLe16(out + 8, b.battleTurns);
  out[10] = b.battleKind;
  PackBattleSide(b.a, out + kBattleSideAOffset);
  PackBattleSide(b.b, out + kBattleSideBOffset);
}

// Unpacks into a local record, so a refused side on either half leaves *out untouched.
bool UnpackBattle(const uint8_t* in, BattleRecord* out) {
  BattleRecord b{};
  b.status = GetLeS32(in + 0);
  b.battlefield = GetLeS32(in + 4);
  b.battleTurns = GetLe16(in + 8);
  b.battleKind = in[10];
  if (!UnpackBattleSide(in + kBattleSideAOffset, &b.a) ||
      !UnpackBattleSide(in + kBattleSideBOffset, &b.b))
    return false;
  *out = b;
  return true;
}

// Checks only the two count bytes, without unpacking anything else.
bool BattleArmyCountsValid(const uint8_t* battle) {
  return battle[kBattleSideAOffset + kSideArmyCountOffset] <= kBattleArmyEntries &&
         battle[kBattleSideBOffset + kSideArmyCountOffset] <= kBattleArmyEntries;
}

namespace {
// The pointer is only stored here; whoever sets it keeps the record alive while it is current.
BattleRecord* gCurrentRecord = nullptr;
}  // namespace

BattleRecord* CurrentBattleRecord() { return gCurrentRecord; }
void SetCurrentBattleRecord(BattleRecord* record) { gCurrentRecord = record; }

// A slot outside 0..19 gives null, and GetBattleState then reports it as kBattleFree.
uint8_t* GetBattleRecord(int32_t slot) {
  return slot >= 0 && slot < kBattleSlots ? gBattles[slot] : nullptr;
}

void ClearBattleRecords() { std::memset(gBattles, 0, sizeof(gBattles)); }
void BattleRecordsInit() { ClearBattleRecords(); }
void BattleRecordsShutdown() { ClearBattleRecords(); }

uint32_t GetBattleState(int32_t slot) {
  const uint8_t* b = GetBattleRecord(slot);
  return b ? GetLe32(b + kBattleStateOffset) : kBattleFree;
}

void SetBattleState(int32_t slot, uint32_t state) {
  if (uint8_t* b = GetBattleRecord(slot)) PutLe32(b + kBattleStateOffset, state);
}

// Scans from slot 0 and takes the lowest free slot. With all 20 in use the record is not stored
// anywhere.
void AddBattle(const BattleRecord& battle) {
  for (int32_t i = 0; i < kBattleSlots; ++i)
    if (GetBattleState(i) == kBattleFree) {
      PackBattle(battle, gBattles[i]);
      return;
    }
}

// Makes two passes: non-colony defenders first, then colonies, each in slot order. For example,
// slot 0 pending against a colony, slot 1 already decided and slot 2 pending against a unit become
// [old 2, old 0, zeros]. The decided battle in slot 1 is not carried over. The static buffer is
// cleared first so nothing is left from the previous call.
void OrderPendingBattles() {
  static uint8_t ordered[kBattleSlots][kBattleRecordSize];
  std::memset(ordered, 0, sizeof(ordered));
  int32_t next = 0;
  for (bool colonies : {false, true})
    for (int32_t i = 0; i < kBattleSlots; ++i)
      if (GetLe32(gBattles[i] + kBattleStateOffset) == kBattlePending &&
          DefenderIsColony(gBattles[i]) == colonies)
        std::memcpy(ordered[next++], gBattles[i], kBattleRecordSize);
  // Replaces the whole table at once, so slots past the last pending battle end zeroed and free.
  std::memcpy(gBattles, ordered, sizeof(gBattles));
}

