// Two seats (nations 0 and 2), a fresh diplomacy model, an empty battle table and builders of
// units, villages and battle records, for the tests of battle results, raids and attitudes.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "model/unit.h"
#include "rules/battle_records.h"
#include "rules/battle_results.h"
#include "rules/shipments.h"
#include "rules/text_refs.h"
#include "tests/rules/diplomacy_fixture.h"

// Adds seat 0 with nation 0 and seat 1 with nation 2. Battle records and shipments start empty,
// and records are cleared again at teardown so no slot outlives a test.
class BattleResultsTest : public DiplomacyTest {
 protected:
  void SetUp() override {
    DiplomacyTest::SetUp();
    AddSeat(0, 0);
    AddSeat(1, 2);
    ClearBattleRecords();
    ClearShipments();
  }
  void TearDown() override {
    ClearBattleRecords();
    DiplomacyTest::TearDown();
  }

  // Cell coordinates are scaled by kWorldUnitsPerCell. The default cell is 10, 10, the same cell
  // MakeShip uses.
  Unit* Troop(ThingId id, int32_t owner, int32_t cls, int32_t level, ThingId container = kNoThing,
              int32_t cellX = 10, int32_t cellY = 10) {
    Unit* u = Add<Unit>(kKindUnit, id, owner, cellX * kWorldUnitsPerCell, cellY * kWorldUnitsPerCell,
                        container);
    u->unitClass = uint8_t(cls);
    u->level = uint8_t(level);
    return u;
  }
  Ship* MakeShip(ThingId id, int32_t owner, ThingId container = kNoThing) {
    Ship* s = Add<Ship>(kKindUnit, id, owner, 10 * kWorldUnitsPerCell, 10 * kWorldUnitsPerCell, container);
    s->unitClass = uint8_t(kClassShip);
    s->level = 1;
    return s;
  }
  Village* MakeVillage(ThingId id, int32_t cellX, int32_t cellY, int32_t warriorsA = 3,
                       int32_t warriorsB = 2) {
    Village* v = Add<Village>(kKindColony, id, kNativeOwner, cellX * kWorldUnitsPerCell,
                              cellY * kWorldUnitsPerCell);
    v->warriorsA = uint8_t(warriorsA);
    v->warriorsB = uint8_t(warriorsB);
    // Full warriors is the sum of the two bands, and every attitude starts at 100.
    v->fullWarriors = uint8_t(warriorsA + warriorsB);
    for (uint8_t& a : v->attitude) a = 100;
    return v;
  }

  static ArmyEntry Entry(ThingId unit, int32_t cls, int32_t strength, int32_t damage) {
    return {unit, uint8_t(cls), int8_t(strength), int8_t(damage)};
  }
  static void SetArmy(BattleSide& side, std::initializer_list<ArmyEntry> entries) {
    // Replaces the side's army with the given entries in order.
    side.armyCount = 0;
    for (const ArmyEntry& e : entries) side.army[side.armyCount++] = e;
  }
  // A fought record: side A's thing and player attack side B's with the kind.
  static BattleRecord Record(uint32_t status, int32_t kind, Thing* a, int32_t pA, Thing* b, int32_t pB) {
    BattleRecord r{};
    r.status = int32_t(status);
    r.a.attackKind = uint8_t(kind);
    r.a.player = uint8_t(pA);
    r.b.player = uint8_t(pB);
    r.a.thingId = a ? a->GetId() : kNoThing;
    r.b.thingId = b ? b->GetId() : kNoThing;
    return r;
  }
  // Puts the record into slot 0, with initial strengths as the battle began, and applies it.
  static void Apply(BattleRecord r, bool setStrengths = true) {
    // With setStrengths false, the record keeps its own initial strengths, so a test can start a
    // side from a total other than its army's sum.
    if (setStrengths) {
      r.a.initialStrength = InitialOf(r.a);
      r.b.initialStrength = InitialOf(r.b);
    }
    PackBattle(r, GetBattleRecord(0));
    // The record is always packed into slot 0 and applied from slot 0.
    ApplyBattle(nullptr, 0);
  }
  static int32_t InitialOf(const BattleSide& s) {
    int32_t sum = 0;
    for (int32_t i = 0; i < s.armyCount; ++i) sum += s.army[i].strength;
    return sum;
  }
  // Looks up the text reference whose id lies nation steps past the "Scnq" id.
  static std::string NationSide(int32_t nation) { return TextRefOf(MakeStringId("Scnq") + uint32_t(nation)); }
  static bool Exists(ThingId id) { return FindThing(id) != nullptr; }
};
