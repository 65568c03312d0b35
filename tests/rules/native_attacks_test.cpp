// The natives' attacks, the mother country's raids and the attitudes of the villages.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/byte_order.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "rules/combat.h"
#include "rules/diplomacy_proposal.h"
#include "rules/native_attacks.h"
#include "rules/seat_turns.h"
#include "tests/rules/battle_results_fixture.h"

namespace {

// Fixture for the native and raid tests. Seat 0 is the playing seat, and the queue starts empty,
// so Queued sees only the records a test causes.
class NativeAttacksTest : public BattleResultsTest {
 protected:
  void SetUp() override {
    BattleResultsTest::SetUp();
    host_.currentPlayer = 0;
    ClearCommandQueue();
  }
  // Collects the queued records in order by following NextCommand until it returns null. An empty
  // buffer is answered without walking it.
  static std::vector<uint8_t*> Queued() {
    std::vector<uint8_t*> out;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    if (*used == 0) return out;
    for (uint8_t* r = buffer; r; r = NextCommand(r)) out.push_back(r);
    return out;
  }
  // A colony of the seat with a city centre of the level and buildings of the given levels.
  Colony* ColonyWith(ThingId id, int32_t owner, int32_t cellX, int32_t level,
                     std::initializer_list<int32_t> buildingLevels = {}) {
    Colony* c = MakeColony(id, owner, cellX, 20, level);
    int32_t n = 10;
    for (int32_t l : buildingLevels) AddBuilding(c, id + n++, kCropsType, l, cellX, 21);
    return c;
  }
};

TEST_F(NativeAttacksTest, RaidStrengthFollowsLevelShareRelationsAndDifficulty) {
  struct Case {
    const char* what;
    int32_t centre;           // city centre level of the raided colony
    int32_t otherBuildings;   // levels held by a second colony of the owner
    int32_t difficulty;       // the game's, 0..4
    int32_t relation[2];      // the owner's relation levels toward seats 0 and 2
    int32_t want;
  };
  // The labels count difficulty one above the stored value, so a value of 3 is "diff 4" and a
  // value of 1 is "diff 2".
  const Case cases[] = {
      {"level 4 holding every building, diff 4, no relations", 4, 0, 3, {5, -1}, 38},
      {"the least raid", 1, 40, 0, {0, 0}, 6},
      {"one relation at level 0", 4, 0, 3, {0, -1}, 27},   // m = 2.9: a = 21.31
      {"one relation at level 1", 4, 0, 3, {1, -1}, 29},   // m = 3.1: a = 22.71
      {"one relation at level 2", 4, 0, 3, {2, -1}, 32},   // m = 3.5: a = 25.75
      {"two relations", 4, 0, 3, {2, 1}, 24},              // m = 2.6: a = 19.36
      {"half the owner's buildings, diff 2", 2, 2, 1, {5, -1}, 9},  // (2 x 4.5 + 15) x 0.4 = 9.6
      {"difficulty out of range counts as 3", 4, 0, 9, {5, -1}, 28},
  };
  // Seat 2 must exist for the owner's second relation to be read.
  AddSeat(2, 3);
  for (const Case& c : cases) {
    // Each case starts from an empty world, so only its own colonies count toward the owner's
    // buildings.
    DeleteAllThings();
    LiveSettings().difficulty = int16_t(c.difficulty);
    DipRelation(1, 0)->level = int8_t(c.relation[0]);
    DipRelation(1, 2)->level = int8_t(c.relation[1]);
    Colony* raided = ColonyWith(IdOf(1, 100), 1, 20, c.centre);
    if (c.otherBuildings) ColonyWith(IdOf(1, 200), 1, 40, c.otherBuildings);
    EXPECT_EQ(RaidStrength(raided), c.want) << c.what;
  }
}

TEST_F(NativeAttacksTest, RaidLotteryWeighsColoniesByLevel) {
  // No colony above level 0: never a raid, and the one draw is still made.
  DipMotherRelation(0)->level = 0;
  MakeColony(IdOf(0, 100), 0, 20, 20, 0);
  SeedRandom(&gMainRandom, 5);
  const uint64_t before = MainRandomDraws();
  DecideMotherRaid(0);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(MainRandomDraws(), before + 1);
  // Levels summing to 30 or more: a raid every time.
  DeleteAllThings();
  // Eight colonies at level 4 give 32, which is at least 30. Each colony holds four slots of the
  // lottery: a draw r picks colony r / 4, so r = 13 picks IdOf(0, 130).
  for (int32_t k = 0; k < 8; ++k) MakeColony(IdOf(0, 100 + 10 * k), 0, 10 + 5 * k, 20, 4);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    ClearCommandQueue();
    SeedRandom(&gMainRandom, seed);
    // A copy of the generator predicts the draw without advancing the real one.
    RandomState copy = gMainRandom;
    const int32_t r = int32_t(NextRandom(&copy) % kRaidSlots);
    DecideMotherRaid(0);
    const auto q = Queued();
    ASSERT_EQ(q.size(), 1u) << seed;
    EXPECT_EQ(CommandKindOf(q[0]), kCmdMotherRaid);
    EXPECT_EQ(CommandPlayerOf(q[0]), 0);
    EXPECT_EQ(GetLeS32(q[0] + 4), IdOf(0, 100 + 10 * (r / 4)));
  }
}

TEST_F(NativeAttacksTest, NoRaidOnSeatsTheCrownLeavesAlone) {
  for (int32_t k = 0; k < 8; ++k) MakeColony(IdOf(0, 100 + 10 * k), 0, 10 + 5 * k, 20, 4);
  struct Case {
    const char* what;
    int32_t state, level;
    bool proposal, occupied;
  };
  const Case cases[] = {
      {"independent", 1, 0, false, false},
      {"own proposal queued", 0, 0, true, false},
      {"relation level 3", 0, 3, false, false},
      {"target occupied", 0, 0, false, true},
      {"raided", 0, 2, false, false},
  };
  // Only the "raided" case, with state 0 and relation level 2, queues a raid. Independence, an own
  // proposal, relation level 3 and occupied colonies each prevent it.
  for (const Case& c : cases) {
    ClearCommandQueue();
    DipMotherRelation(0)->state = uint8_t(c.state);
    DipMotherRelation(0)->level = int8_t(c.level);
    for (int32_t k = 0; k < 8; ++k)
      static_cast<Colony*>(FindThing(IdOf(0, 100 + 10 * k)))->colonyFlags = c.occupied ? kColonyRaided : 0;
    if (c.proposal) {
      Treaty t = DipTreatyInitFrom(0);
      t.to = uint8_t(GetPlayerCount());
      IssueTreatyProposal(0, 0, t);
      ASSERT_EQ(DipFindOwnProposal(0), 1);
    }
    // The proposal itself may add a queued record, so only the growth in the queue is counted.
    const size_t queued = Queued().size();
    DecideMotherRaid(0);
    EXPECT_EQ(Queued().size() - queued, std::strcmp(c.what, "raided") == 0 ? 1u : 0u) << c.what;
  }
}

// The record is for seat 0. A colony of seat 1, an id with no thing, and the apply phase each
// return 0 and leave battle slot 0 free.
TEST_F(NativeAttacksTest, MotherRaidRecordBuildsABattleOnlyForTheColonyOwner) {
  Colony* own = MakeColony(IdOf(0, 100), 0, 20, 20, 2);
  Colony* other = MakeColony(IdOf(1, 200), 1, 40, 20, 2);
  uint8_t record[kMotherRaidCommandSize] = {};
  SetCommandHeader(record, kCmdMotherRaid, 0);
  PutLe32(record + 4, uint32_t(other->GetId()));
  EXPECT_EQ(OnMotherRaid(kPhaseTurnUpdate, record), 0);
  PutLe32(record + 4, uint32_t(IdOf(0, 999)));
  EXPECT_EQ(OnMotherRaid(kPhaseTurnUpdate, record), 0);
  PutLe32(record + 4, uint32_t(own->GetId()));
  EXPECT_EQ(OnMotherRaid(kPhaseApply, record), 0);
  EXPECT_EQ(GetBattleState(0), kBattleFree);
  // Only the turn-update phase for seat 0's own colony builds a pending battle. In it, the mother
  // country attacks with the raid's strength against the colony.
  EXPECT_EQ(OnMotherRaid(kPhaseTurnUpdate, record), 1);
  BattleRecord b{};
  ASSERT_TRUE(UnpackBattle(GetBattleRecord(0), &b));
  EXPECT_EQ(b.status, int32_t(kBattlePending));
  EXPECT_EQ(b.a.player, kSideMotherCountry);
  EXPECT_EQ(b.a.thingId, kNoThing);
  EXPECT_EQ(b.a.armyCount, RaidStrength(own));
  EXPECT_EQ(b.a.extraActions, 4);
  EXPECT_EQ(b.a.levels[7], 2);
  EXPECT_EQ(std::string(b.a.name), TextRef("MCNM"));
  EXPECT_EQ(std::string(b.a.title), TextRef("ATD7"));
  EXPECT_EQ(b.b.player, 0);
  EXPECT_EQ(b.b.thingId, own->GetId());
  EXPECT_EQ(b.b.extraActions, 2);
  EXPECT_EQ(b.a.nation, b.b.nation);
}

// The draws of a native attack, replayed on a copy of the generator: the colony k, the need
// (none with the federation feature), then r and, for a village close enough, a and b.
TEST_F(NativeAttacksTest, NativeAttackDrawsInOrder) {
  // The occupied colony and the weak village are outside the prediction. The test passes only if
  // neither makes any draw.
  Colony* far = MakeColony(IdOf(0, 100), 0, 20, 20, 2);
  Colony* near = MakeColony(IdOf(0, 200), 0, 60, 20, 1);
  Colony* occupied = MakeColony(IdOf(0, 300), 0, 90, 20, 4);
  occupied->colonyFlags = kColonyRaided;
  Village* weak = MakeVillage(IdOf(6, 10), 25, 22, 1, 1);
  weak->fullWarriors = 5;  // not at full strength: no draws
  Village* a = MakeVillage(IdOf(6, 11), 22, 20);
  Village* b = MakeVillage(IdOf(6, 12), 58, 20);
  a->attitude[0] = 30;
  b->attitude[0] = 10;
  Colony* colonies[] = {far, near};
  int32_t attacks = 0;
  for (bool federation : {false, true}) {
    if (federation) AddPlayerFeature(0, kFeatureNativeFederation, 0);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      ClearCommandQueue();
      SeedRandom(&gMainRandom, seed);
      RandomState copy = gMainRandom;
      Colony* target = colonies[NextRandom(&copy) % 2];
      // need is 1 to 4. With the federation feature it is 0 and takes no draw, so any target
      // qualifies.
      const int32_t need = federation ? 0 : 1 + int32_t(NextRandom(&copy) & 3);
      ThingId attacker = kNoThing;
      if (target->GetLevel() >= need)
        for (Village* v : {a, b}) {
          // A village draws its attack rolls only when its distance in cells is below r, which is
          // drawn from 0 to reach − 1. Two rolls follow, each from 0 to 139, and the village
          // attacks when its attitude is below both. Village b, at 10, attacks more often than
          // village a, at 30.
          const uint32_t reach = uint32_t(target->MaxBuildingDist() * 6);
          const int64_t r = NextRandom(&copy) % reach;
          if (v->DistanceTo(target) / kWorldUnitsPerCell >= r) continue;
          const uint32_t x = NextRandom(&copy) % 140, y = NextRandom(&copy) % 140;
          if (v->attitude[0] < x && v->attitude[0] < y) {
            attacker = v->GetId();
            break;
          }
        }
      DecideNativeAttack(0);
      // Equal generator states show that the real pass made exactly the predicted number of draws.
      EXPECT_EQ(gMainRandom.w0, copy.w0) << seed;
      EXPECT_EQ(gMainRandom.w1, copy.w1) << seed;
      const auto q = Queued();
      ASSERT_EQ(q.size(), attacker == kNoThing ? 0u : 1u) << seed;
      if (q.empty()) continue;
      ++attacks;
      EXPECT_EQ(CommandKindOf(q[0]), kCmdAttack);
      EXPECT_EQ(GetLeS32(q[0] + 4), attacker);
      EXPECT_EQ(GetLeS32(q[0] + 8), target->GetId());
      EXPECT_EQ(GetLeS32(q[0] + 16), kAttackAssault);
    }
  }
  // At least one seed must attack, so that the record checks are actually exercised.
  EXPECT_GT(attacks, 0);
}

TEST_F(NativeAttacksTest, AttitudeChangeFallsOffWithDistance) {
  struct Case {
    int32_t distance, change, start, want;
  };
  // The rows fit change − change × distance / 40 with truncation. At 39 cells, −50 × 39 / 40
  // truncates to −48, and −50 + 48 = −2, so 100 becomes 98. Results are kept within 0 to 200.
  const Case cases[] = {
      {0, -50, 100, 50}, {20, -50, 100, 75}, {39, -50, 100, 98}, {40, -50, 100, 100},
      {41, -50, 100, 100}, {0, 120, 150, 200}, {0, -120, 50, 0},
  };
  for (const Case& c : cases) {
    DeleteAllThings();
    Village* v = MakeVillage(IdOf(6, 11), 50 + c.distance, 50);
    v->attitude[0] = uint8_t(c.start);
    ChangeNativeAttitude(50, 50, 0, c.change, 40, nullptr);
    EXPECT_EQ(v->attitude[0], c.want) << c.distance << " " << c.change;
  }
}

TEST_F(NativeAttacksTest, EachBandChangeSendsItsMessage) {
  struct Case {
    int32_t from, to, id;
  };
  const Case cases[] = {{95, 125, 5028}, {110, 125, 5027}, {95, 105, 5025},
                        {125, 95, 5023}, {125, 110, 5026}, {110, 95, 5024}, {101, 119, 0}};
  // The bands are below 100, 100 to 119, and 120 or more. Each pair of bands has its own message.
  // A change within one band, such as 101 → 119, posts none.
  for (const Case& c : cases) {
    ClearPostedMessages();
    DeleteAllThings();
    Village* v = MakeVillage(IdOf(6, 11), 50, 50);
    v->attitude[0] = uint8_t(c.from);
    ChangeNativeAttitude(50, 50, 0, c.to - c.from, 40, nullptr);
    auto band = [](int32_t a) { return a < 100 ? 0 : a < 120 ? 1 : 2; };
    if (c.id == 0) {
      EXPECT_TRUE(PostedMessages().empty());
      continue;
    }
    ASSERT_EQ(PostedMessages().size(), 1u) << c.from << "->" << c.to;
    EXPECT_EQ(PostedMessages()[0].seat, 0);
    EXPECT_EQ(PostedMessages()[0].id, c.id);
    EXPECT_EQ(PostedMessages()[0].ints, (std::vector<int32_t>{band(c.from), band(c.to), v->GetId()}));
  }
}

// For a federation seat, a fall from 80 to 50 doubles warriorsA and warriorsB: 100 → 200 and 30 →
// 60. fullWarriors stops at 255 instead of 400. A second fall does not double again.
TEST_F(NativeAttacksTest, HostileVillagesOfAFederationSeatDoubleTheirWarriorsOnce) {
  AddPlayerFeature(0, kFeatureNativeFederation, 0);
  Village* v = MakeVillage(IdOf(6, 11), 50, 50, 100, 30);
  v->fullWarriors = 200;
  v->attitude[0] = 80;
  ChangeNativeAttitude(50, 50, 0, -30, 40, nullptr);
  EXPECT_EQ(v->attitude[0], 50);
  EXPECT_EQ(v->warriorsA, 200);
  EXPECT_EQ(v->warriorsB, 60);
  EXPECT_EQ(v->fullWarriors, 255);  // saturates
  EXPECT_NE(v->villageFlags & kVillageRegrowTwo, 0);
  ChangeNativeAttitude(50, 50, 0, -10, 40, nullptr);
  EXPECT_EQ(v->warriorsB, 60);
  // Without the feature nobody doubles.
  Village* w = MakeVillage(IdOf(6, 12), 50, 50, 4, 4);
  w->attitude[1] = 70;
  ChangeNativeAttitude(50, 50, 1, -30, 40, nullptr);
  EXPECT_EQ(w->warriorsA, 4);
}

// Without the feature the federated village keeps 100. At 2 cells, the second village gains 20 −
// 20 × 2 / 40 = 19 and reaches 119. Given as the village to change, it alone then loses 10 (→
// 109), and the first village, which shares its name, stays at 120.
TEST_F(NativeAttacksTest, FederatedAndNamedVillagesAreChangedOnlyWhenTheyMayBe) {
  Village* federated = MakeVillage(IdOf(6, 11), 50, 50);
  federated->villageFlags = kVillageFederated;
  Village* first = MakeVillage(IdOf(6, 12), 51, 50);
  Village* second = MakeVillage(IdOf(6, 13), 52, 50);
  std::strcpy(first->name, "Twin");
  std::strcpy(second->name, "Twin");
  ChangeNativeAttitude(50, 50, 0, 20, 40, nullptr);
  EXPECT_EQ(federated->attitude[0], 100);
  EXPECT_GT(first->attitude[0], 100);
  ChangeNativeAttitude(50, 50, 0, -10, 40, second);
  EXPECT_EQ(first->attitude[0], 120);
  EXPECT_EQ(second->attitude[0], 109);
  AddPlayerFeature(0, kFeatureNativeFederation, 0);
  ChangeNativeAttitude(50, 50, 0, 20, 40, nullptr);
  EXPECT_EQ(federated->attitude[0], 120);
}

// Seat 3 has contract state 1. The federation update lowers attitudes toward seat 3 at the
// federated village and at the village 2 cells away, but not at the one 100 cells away.
TEST_F(NativeAttacksTest, FederationLowersTheAttitudesAroundFederatedVillages) {
  AddSeat(3, 5);
  GetPlayerEconomy(3)->contractState = 1;
  Village* federated = MakeVillage(IdOf(6, 11), 50, 50);
  federated->villageFlags = kVillageFederated;
  Village* near = MakeVillage(IdOf(6, 12), 52, 50);
  Village* far = MakeVillage(IdOf(6, 13), 150, 50);
  UpdateNativeFederation(3);
  EXPECT_LT(near->attitude[3], 100);
  EXPECT_LT(federated->attitude[3], 100);
  EXPECT_EQ(far->attitude[3], 100);
}

// The village is found while its attitude is 20 and not once it is 100. A computer-controlled seat
// gets no answer.
TEST_F(NativeAttacksTest, FindHostileColonyAnswersForPeopleOnly) {
  Village* v = MakeVillage(IdOf(6, 11), 50, 50);
  v->attitude[0] = 20;
  Unit* scout = Troop(IdOf(0, 20), 0, kClassInfantry, 1, kNoThing, 50, 50);
  EXPECT_EQ(FindHostileColony(scout, 0, 0), v->GetId());
  v->attitude[0] = 100;
  EXPECT_EQ(FindHostileColony(scout, 0, 0), kNoThing);
  v->attitude[0] = 20;
  FindPlayer(0)->type = kPlayerComputer;
  EXPECT_EQ(FindHostileColony(scout, 0, 0), kNoThing);
}

}  // namespace
