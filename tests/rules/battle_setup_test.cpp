// Battle setup: validation, the armies of each kind of side, allies, eras and the army slots.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/random.h"
#include "model/model_state.h"
#include "rules/battle_results.h"
#include "rules/battle_setup.h"
#include "rules/native_attacks.h"
#include "tests/model/unit_fixture.h"
#include "tests/support/posted_messages.h"

namespace {
// Multiplies the seed by a fixed constant, wrapping at 32 bits, so the small seeds the tests pass
// do not start the generator with small numbers.
uint32_t Spread(uint32_t seed) { return seed * 0x9E3779B9u; }

class BattleSetupTest : public UnitModelTest {
 protected:
  // Seat 2 is a human seat of nation 5, the seat the federated-village case takes its skills from.
  // The fixed seed lets tests copy the generator and predict its draws. Turn 10 lies in era 0,
  // below the first step at 20.
  void SetUp() override {
    UnitModelTest::SetUp();
    AddSeat(2, 5, kPlayerHuman);
    ClearBattleRecords();
    SeedRandom(&gMainRandom, Spread(3));
    SetTurnCounter(10);
  }
  // Builds a pending record of a against b. A missing thing gets kNoThing as its id. A player of 0
  // or more replaces the thing's owner as that side's player, which is how cases build records
  // that no longer match the world.
  static BattleRecord Record(Thing* a, Thing* b, int32_t aPlayer = -1, int32_t bPlayer = -1) {
    BattleRecord r{};
    r.status = int32_t(kBattlePending);
    r.a.thingId = a ? a->GetId() : kNoThing;
    r.b.thingId = b ? b->GetId() : kNoThing;
    r.a.player = uint8_t(aPlayer >= 0 ? aPlayer : a->owner);
    r.b.player = uint8_t(bPlayer >= 0 ? bPlayer : b->owner);
    // Only side A is given attack kind 2.
    r.a.attackKind = 2;
    return r;
  }
  // Makes a unit of the given class and level at world (1000, 1000), optionally inside a
  // container; every thing in these tests stands on that one spot.
  Unit* Troop(ThingId id, int32_t owner, int32_t level, ThingId container = kNoThing,
              int32_t cls = kClassInfantry) {
    return AddUnitOf(id, cls, level, 1000, 1000, container, owner);
  }
  // Makes a native village whose full warrior count is the sum of its two parts, each stored as a
  // byte.
  Village* AddVillage(ThingId id, int32_t a, int32_t b, int32_t x = 1000, int32_t y = 1000) {
    Village* v = Add<Village>(kKindColony, id, kNativeOwner, x, y);
    v->warriorsA = uint8_t(a);
    v->warriorsB = uint8_t(b);
    v->fullWarriors = uint8_t(a + b);
    return v;
  }
};

// Each case breaks one condition of an otherwise valid record between a (seat 0) and b (seat 1): a
// wrong id, a recorded player that no longer owns the thing, an occupation that does not match the
// recorded side, or both sides with one owner. A crown raid with no attacker thing on a colony
// already occupied is also cancelled. An attack recorded for seat 1 against the crown holding seat
// 1's occupied colony stays pending.
TEST_F(BattleSetupTest, RecordsThatNoLongerHoldAreCancelled) {
  Unit* a = Troop(10, 0, 1);
  Unit* b = Troop(11, 1, 1);
  Unit* own = Troop(12, 0, 1);
  Colony* raided = AddColony(20, 1, 1000, 1000);
  raided->colonyFlags = kColonyRaided;
  struct Case {
    const char* what;
    BattleRecord record;
    uint32_t status;
  };
  BattleRecord missingA = Record(a, b);
  missingA.a.thingId = 99;
  BattleRecord crownMissingA = Record(nullptr, raided, kSideMotherCountry, 1);
  BattleRecord missingB = Record(a, b);
  missingB.b.thingId = 99;
  const Case cases[] = {
      {"attacker gone", missingA, kBattleCancelled},
      {"defender gone", missingB, kBattleCancelled},
      {"defender changed hands", Record(a, b, 0, 2), kBattleCancelled},
      {"occupation ended or began", Record(a, raided, 0, 1), kBattleCancelled},
      {"one owner", Record(a, own), kBattleCancelled},
      {"attacking one's own occupied colony", Record(own, raided, 1, kSideMotherCountry), kBattlePending},
      {"a raid on a colony already occupied", crownMissingA, kBattleCancelled},
      {"valid", Record(a, b), kBattlePending},
  };
  for (const Case& c : cases) {
    BattleRecord r = c.record;
    SetupBattle(r);
    EXPECT_EQ(r.status, int32_t(c.status)) << c.what;
  }
  // An attacker that already lost a battle this turn fights no more.
  for (uint32_t status : {kBattleAWon, kBattleBWon}) {
    ClearBattleRecords();
    // In both arrangements unit 10 is the loser: as defender when side A won, and as attacker when
    // side B won. Either way, its next attack is cancelled.
    BattleRecord lost = status == kBattleAWon ? Record(b, a) : Record(a, b);
    lost.status = int32_t(status);
    AddBattle(lost);
    BattleRecord r = Record(a, b);
    SetupBattle(r);
    EXPECT_EQ(r.status, int32_t(kBattleCancelled)) << status;
  }
}

// The colony has no defenders, yet the battle stays pending with an empty side B of strength 0.
// One level-1 infantry gives side A a strength of 2.
TEST_F(BattleSetupTest, AnEmptyColonyIsNoImmediateLoss) {
  Unit* a = Troop(10, 0, 1);
  Colony* c = AddColony(20, 1, 1000, 1000);
  BattleRecord r = Record(a, c);
  SetupBattle(r);
  EXPECT_EQ(r.status, int32_t(kBattlePending));
  EXPECT_EQ(r.b.armyCount, 0);
  EXPECT_EQ(r.b.initialStrength, 0);
  EXPECT_EQ(r.a.initialStrength, 2);
}

// A lone settler and an empty ship lose without a fight, so side A is recorded as the winner. A
// ship carrying a settler still goes to battle.
TEST_F(BattleSetupTest, AnEmptyUnitOrShipDefenderLosesAtOnce) {
  Unit* a = Troop(10, 0, 1);
  Unit* settler = Troop(11, 1, 1, kNoThing, kClassSettler);
  Ship* empty = AddShip(12, 1, 1000, 1000, 1);
  Ship* carrying = AddShip(13, 1, 1000, 1000, 1);
  Troop(14, 1, 1, 13, kClassSettler);
  struct Case {
    Thing* defender;
    uint32_t status;
  };
  const Case cases[] = {{settler, kBattleAWon}, {empty, kBattleAWon}, {carrying, kBattlePending}};
  for (const Case& c : cases) {
    BattleRecord r = Record(a, c.defender);
    SetupBattle(r);
    EXPECT_EQ(r.status, int32_t(c.status)) << c.defender->GetId();
  }
}

TEST_F(BattleSetupTest, AWarPartyAgainstASmallColonyIsCut) {
  Village* v = AddVillage(30, 20, 11);
  Colony* c = AddColony(20, 0, 1000, 1000);
  BattleRecord r = Record(v, c);
  // A copy of the generator replays the draws SetupBattle makes, in the same order. First come the
  // cuts, infantry then cavalry each round, with each kind cut by 0 to 2 only while above 2, until
  // at most 5 remain. Then comes one draw per entry, whose low bit picks strength 1 or 2.
  RandomState copy = gMainRandom;
  int32_t infantry = 8, cavalry = 4;  // 40% of the warriors
  while (infantry + cavalry > 5) {
    if (infantry > 2) infantry -= int32_t(NextRandom(&copy) % 3);
    if (cavalry > 2) cavalry -= int32_t(NextRandom(&copy) % 3);
  }
  std::vector<ArmyEntry> expected;
  for (int32_t i = 0; i < infantry + cavalry; ++i)
    expected.push_back({-1, uint8_t(i < infantry ? kClassInfantry : kClassCavalry),
                        int8_t(1 + (NextRandom(&copy) & 1)), 0});
  SetupBattle(r);
  ASSERT_EQ(r.a.armyCount, expected.size());
  EXPECT_LE(r.a.armyCount, 5);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.a.army[i].unitId, -1);
    EXPECT_EQ(r.a.army[i].unitClass, expected[i].unitClass) << i;
    EXPECT_EQ(r.a.army[i].strength, expected[i].strength) << i;
  }
  // The cut war party gets one extra action.
  EXPECT_EQ(r.a.extraActions, 1);
}

// Twelve infantry are stored back as 9, and only 9 infantry entries are built. With the 2
// artillery of defence[3] that makes 11 entries. The strength 9 + 4 counts each infantry as 1 and
// each artillery as 2.
TEST_F(BattleSetupTest, DefenceCountsAboveNineAreStoredBackAsNine) {
  Unit* a = Troop(10, 0, 1);
  Colony* c = AddColony(20, 1, 1000, 1000);
  c->defence[0] = 12;
  c->defence[3] = 2;
  BattleRecord r = Record(a, c);
  SetupBattle(r);
  EXPECT_EQ(c->defence[0], 9);
  ASSERT_EQ(r.b.armyCount, 11);
  EXPECT_EQ(r.b.army[8].unitClass, kClassInfantry);
  EXPECT_EQ(r.b.army[8].strength, 1);
  EXPECT_EQ(r.b.army[9].unitClass, kClassArtillery);
  EXPECT_EQ(r.b.army[9].strength, 2);
  EXPECT_EQ(r.b.initialStrength, 9 + 4);
}

// Seven level-2 troops, 30 to 36 with 33 damaged, fill the seven entries. The level-3 troop takes
// entry 0, which held 30, while 31 to 36 stay in place, damaged 33 included.
TEST_F(BattleSetupTest, SoldiersFillSevenEntriesThenReplaceWeakerOnes) {
  Unit* a = Troop(10, 0, 1);
  Colony* c = AddColony(20, 1, 1000, 1000);
  for (ThingId id = 30; id < 37; ++id) Troop(id, 1, 2, 20)->damage = uint8_t(id == 33 ? 1 : 0);
  Troop(40, 1, 3, 20);                           // stronger: replaces the least damaged weaker one
  Troop(41, 1, 1, 20)->damage = 1;               // weaker than all: left out
  Troop(42, 1, 4, 20, kClassCavalry);            // no cavalry entry to replace
  BattleRecord r = Record(a, c);
  SetupBattle(r);
  ASSERT_EQ(r.b.armyCount, 7);
  EXPECT_EQ(r.b.army[0].unitId, 40);
  for (int32_t i = 1; i < 7; ++i) EXPECT_EQ(r.b.army[i].unitId, 30 + i) << i;
  // PickArmySlot answers an append below the limit.
  BattleSide side{};
  // With six entries and a limit of seven, the answer is slot 6, the next free one.
  side.armyCount = 6;
  EXPECT_EQ(PickArmySlot(side, 7, FindThing(41)), 6);
}

// The ship carries 45 troops, ids 100 to 144. Troops 100 to 138 fill entries 0 to 38. Each later
// troop is written to entry 39 without raising the count, so the count stays 39 and entry 39 ends
// up holding the last one, 144.
TEST_F(BattleSetupTest, AppendsBeyondThirtyNineOverwriteTheFortieth) {
  Ship* ship = AddShip(10, 1, 1000, 1000, 0);
  for (ThingId id = 100; id < 145; ++id) Troop(id, 0, 1, 10);
  Unit* b = Troop(11, 1, 1);
  BattleRecord r = Record(ship, b);
  SetupBattle(r);
  EXPECT_EQ(r.a.armyCount, 39);
  EXPECT_EQ(r.a.army[38].unitId, 138);
  EXPECT_EQ(r.a.army[39].unitId, 144);
}

// The village stands in cell (7, 7), since 1000 / 128 rounds down to 7, and seat 1 has seen that
// cell. In each case attitude[1] takes the own value and attitude[0] the other.
TEST_F(BattleSetupTest, VillagesSendAlliesByTheirAttitudes) {
  Unit* a = Troop(10, 0, 1);
  Unit* b = Troop(11, 1, 1);
  SetCellSeen(1, 1000 / 128, 1000 / 128);
  Village* v = AddVillage(30, 9, 7);
  struct Case {
    int32_t own, other;
    uint8_t flags;
    int32_t allies;
  };
  const Case cases[] = {
      {150, 150, 0, 0},                   // likes both sides: nobody
      {150, 50, 0, 4},                    // strong and weak: 7 / 1, capped at 4
      {150, 100, 0, 2},                   // strong only: 7 / 3
      {110, 50, 0, 3},                    // weak only: 7 / 2
      {100, 50, 0, 0},
  };
  for (const Case& c : cases) {
    v->attitude[1] = uint8_t(c.own);
    v->attitude[0] = uint8_t(c.other);
    v->villageFlags = c.flags;
    EXPECT_EQ(CountNativeAllies(0, Record(a, b)), c.allies) << c.own << "/" << c.other;
  }
  // A village the side's seat has not seen sends nobody.
  v->attitude[0] = 150;
  v->attitude[1] = 50;
  EXPECT_EQ(CountNativeAllies(1, Record(a, b)), 0);
  // Side 1's allies appear only once seat 0 has seen the cell: 0 before, 4 after.
  SetCellSeen(0, 1000 / 128, 1000 / 128);
  EXPECT_EQ(CountNativeAllies(1, Record(a, b)), 4);
}

// With the federation feature on seat 0 the cap rises to 6. Side A then holds the attacker at
// entry 0 and six allies. Each ally draws its strength first (even gives 3, odd gives 2) and then
// its class (one value when the draw is a multiple of 3, the other otherwise). The generator copy
// predicts these draws in that order.
TEST_F(BattleSetupTest, AlliesOfAFederationDrawTheirStrengthThenTheirClass) {
  Unit* a = Troop(10, 0, 1);
  Unit* b = Troop(11, 1, 1);
  SetCellSeen(0, 1000 / 128, 1000 / 128);
  Village* v = AddVillage(30, 12, 12);
  v->attitude[0] = 150;
  v->attitude[1] = 50;
  AddPlayerFeature(0, kFeatureNativeFederation, 0);
  BattleRecord r = Record(a, b);
  ASSERT_EQ(CountNativeAllies(1, r), 6);  // the federation's cap
  RandomState copy = gMainRandom;
  SetupBattle(r);
  ASSERT_EQ(r.a.armyCount, 7);  // the attacker and six allies
  EXPECT_EQ(r.a.army[0].unitId, 10);
  for (int32_t i = 1; i < 7; ++i) {
    const int32_t strength = (NextRandom(&copy) & 1) == 0 ? 3 : 2;
    const uint8_t cls = NextRandom(&copy) % 3 == 0 ? 0x85 : 0x83;
    EXPECT_EQ(r.a.army[i].unitId, -1);
    EXPECT_EQ(r.a.army[i].strength, strength) << i;
    EXPECT_EQ(r.a.army[i].unitClass, cls) << i;
  }
}

// Each case sets the turn counter and checks the era written to levels 0 to 6, with level 7 at
// half the era. The era is 0 below turn 20, 1 from 20, 2 from 40, 3 at 70, 4 from 100 and 5 from
// 150, so turn 150 gives levels of 5 and 2.
TEST_F(BattleSetupTest, ErasFollowTheTurnCounter) {
  struct Case {
    int32_t turn, era;
  };
  const Case cases[] = {{19, 0}, {20, 1}, {39, 1}, {40, 2}, {70, 3}, {100, 4}, {149, 4}, {150, 5}, {400, 5}};
  Village* v = AddVillage(30, 5, 5);
  for (const Case& c : cases) {
    SetTurnCounter(c.turn);
    BattleSide side{};
    SetEraLevels(side, v);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(side.levels[i], c.era) << c.turn;
    EXPECT_EQ(side.levels[7], c.era / 2);
  }
  // A federated village fights with the skills of the last nation-5 seat.
  v->villageFlags = kVillageFederated;
  // Seat 2's first seven skills become 20 to 26, but only the first six, 20 to 25, reach the
  // levels. Level 6 stays at the era, which is 5 at turn 400, and level 7 is 5 / 2 = 2.
  for (int32_t i = 0; i < 7; ++i) GetPlayerEconomy(2)->skillLevel[i] = uint8_t(20 + i);
  BattleSide side{};
  SetEraLevels(side, v);
  const uint8_t expected[8] = {20, 21, 22, 23, 24, 25, 5, 2};
  EXPECT_EQ(std::memcmp(side.levels, expected, 8), 0);
}

// The crown has no attacker thing. SetupBattle fills the twelve entries asked for, each from one
// draw out of 100: below 20 gives artillery, below 50 cavalry, otherwise infantry, all of strength
// 4. The colony's one troop makes side B's single entry.
TEST_F(BattleSetupTest, TheCrownsTroopsAreDrawnByTheOdds) {
  Colony* c = AddColony(20, 1, 1000, 1000);
  Troop(22, 1, 2, 20);
  BattleRecord r = Record(nullptr, c, kSideMotherCountry, 1);
  r.a.armyCount = 12;
  RandomState copy = gMainRandom;
  SetupBattle(r);
  ASSERT_EQ(r.a.armyCount, 12);
  for (int32_t i = 0; i < 12; ++i) {
    const uint32_t d = NextRandom(&copy) % 100;
    EXPECT_EQ(r.a.army[i].unitClass, d < 20 ? kClassArtillery : d < 50 ? kClassCavalry : kClassInfantry);
    EXPECT_EQ(r.a.army[i].strength, 4);
  }
  EXPECT_EQ(r.b.armyCount, 1);
  // An occupied colony is held by the crown: half the raid strength, levels of 2.
  Unit* liberator = Troop(10, 1, 1);
  c->colonyFlags = kColonyRaided;
  BattleRecord l = Record(liberator, c, 1, kSideMotherCountry);
  SetupBattle(l);
  EXPECT_EQ(l.status, int32_t(kBattlePending));
  // Half the raid strength, rounded down, gives both the entry count and, at 4 each, the initial
  // strength. Requiring more than 3 keeps the case from passing on an empty army.
  const int32_t half = RaidStrength(c) / 2;
  EXPECT_GT(half, 3);
  EXPECT_EQ(l.b.armyCount, half);
  EXPECT_EQ(l.b.levels[7], 2);
  EXPECT_EQ(l.b.initialStrength, 4 * half);
}
}  // namespace
