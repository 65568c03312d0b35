/*
 * Runs whole diplomacy turns and single espionage steps, then checks what they leave in the
 * relations, the economies and the posted messages. DiplomacyTurnTest adds a helper that fixes two
 * nation values with zero drift, so the natural level of a pair follows from their gap and stays
 * the same from turn to turn. The turn tests call DipProcessTurn or DipUpdateTurn and read levels,
 * reasons, active flags, diplomacy terms and posts. EspionageTest builds three seats and a target
 * colony of seat 1. It steps missions after reseeding the main generator with a seed searched so
 * the first draw gives a chosen d, which makes each boundary of StepSpyMission reachable.
 * MainRandomDraws measures how many numbers each path uses.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/byte_order.h"
#include "model/command_table.h"
#include "model/unit.h"
#include "rules/diplomacy.h"
#include "rules/espionage.h"
#include "tests/rules/diplomacy_fixture.h"

namespace {

// A gap of 10 between the values gives natural level 6, a gap of 20 gives 5, and equal values give
// 8, as the tests below expect.
class DiplomacyTurnTest : public DiplomacyTest {
 protected:
  // Two seats whose nations stand d apart, nothing drifting.
  void TwoSeats(double valueA, double valueB, int32_t nationA = 0, int32_t nationB = 1) {
    AddSeat(0, nationA);
    AddSeat(1, nationB);
    DipNationValues()[nationA] = {valueA, 0.0};
    // When both seats share a nation, only valueA is written, and valueB is ignored.
    if (nationB != nationA) DipNationValues()[nationB] = {valueB, 0.0};
  }
};

TEST_F(DiplomacyTurnTest, FirstContactGoesToTheNaturalLevel) {
  struct Case {
    const char* what;
    int32_t nationB;
    double valueB;
    bool independent;
    int32_t wantLevel, wantRegard;
  };
  // A gap of 0 gives level 8 and regard 90, and a gap of 50 gives level 2 and regard 50. An
  // independent party meets at level 4 with regard 0 whatever the gap.
  const Case cases[] = {{"same nation", 0, 50, false, 8, 90},
                        {"nations 50 apart", 1, 0, false, 2, 50},
                        {"an independent party", 1, 0, true, 4, 0}};
  for (const Case& c : cases) {
    // Each row brings up and tears down its own fixture. The final SetUp leaves a live fixture for
    // the TearDown that the framework runs after the body.
    SetUp();
    TwoSeats(50, c.valueB, 0, c.nationB);
    if (c.independent) DipMotherRelation(1)->state = kMotherIndependent;
    Colony* colony = MakeColony(IdOf(0, 1), 0, 20, 20);
    SetCellSeen(1, 20, 20);  // seat 1 has seen seat 0's city centre
    DipProcessTurn();
    EXPECT_EQ(DipRelation(0, 1)->level, c.wantLevel) << c.what;
    EXPECT_EQ(DipRelation(1, 0)->level, c.wantLevel) << c.what;
    EXPECT_EQ(DipRelation(0, 1)->regard, c.wantRegard) << c.what;
    EXPECT_EQ(DipRelation(1, 0)->regard, c.wantRegard) << c.what;
    const auto to0 = PostsTo(0, 3014);
    const auto to1 = PostsTo(1, 3014);
    ASSERT_EQ(to0.size(), 1u) << c.what;
    ASSERT_EQ(to1.size(), 1u) << c.what;
    // Each side's 3014 post carries the other seat, the new level and 1. Seat 0's post also names
    // the colony that was seen.
    EXPECT_EQ(to0[0].ints, (std::vector<int32_t>{1, c.wantLevel, 1}));
    EXPECT_EQ(to1[0].ints, (std::vector<int32_t>{0, c.wantLevel, 1}));
    EXPECT_EQ(to0[0].texts, (std::vector<std::string>{colony->GetName()}));
    TearDown();
  }
  SetUp();
}

TEST_F(DiplomacyTurnTest, NoContactWithoutASeenBuilding) {
  TwoSeats(50, 50);
  MakeColony(IdOf(0, 1), 0, 20, 20);
  // Contact needs the other seat to have seen the building; the owner's own view does not count.
  SetCellSeen(0, 20, 20);  // only its owner has seen it
  DipProcessTurn();
  EXPECT_EQ(DipRelation(0, 1)->level, kNoContact);
  EXPECT_EQ(CountPosts(3014), 0);
}

TEST_F(DiplomacyTurnTest, RelationsDriftOneStepATurnThenClearTheReason) {
  TwoSeats(50, 60);  // natural level 6
  Meet(0, 1, 3);
  DipRelation(0, 1)->reason = 1;
  // Starting at 3, both directions rise one step each turn toward 6. Each turn posts 3016 to both
  // sides with {other seat, level, 1}, and the reason stays 1 while the level moves.
  for (int32_t turn = 1; turn <= 3; ++turn) {
    ClearPostedMessages();
    DipProcessTurn();
    EXPECT_EQ(DipRelation(0, 1)->level, 3 + turn);
    EXPECT_EQ(DipRelation(1, 0)->level, 3 + turn);
    ASSERT_EQ(PostsTo(0, 3016).size(), 1u) << turn;
    ASSERT_EQ(PostsTo(1, 3016).size(), 1u) << turn;
    EXPECT_EQ(PostsTo(0, 3016)[0].ints, (std::vector<int32_t>{1, 3 + turn, 1}));
    EXPECT_EQ(PostsTo(1, 3016)[0].ints, (std::vector<int32_t>{0, 3 + turn, 1}));
    EXPECT_EQ(DipRelation(0, 1)->reason, 1);
  }
  ClearPostedMessages();
  // Once the natural level is reached, a turn moves nothing, posts nothing and clears the reason.
  DipProcessTurn();
  EXPECT_EQ(DipRelation(0, 1)->level, 6);
  EXPECT_EQ(DipRelation(0, 1)->reason, 0);
  EXPECT_EQ(CountPosts(3016), 0);
}

TEST_F(DiplomacyTurnTest, AOneSidedTreatyAppliesToBothSidesWithoutDrift) {
  TwoSeats(50, 70);  // natural level 5
  Meet(0, 1, 5);
  Propose(0, 1, 2, kTreatyOneSided, kAnswerNew);
  // The one-sided proposal at level 2 sets both directions in the same turn without posting 3016.
  // Only the proposer's record takes reason 1.
  DipProcessTurn();
  EXPECT_EQ(DipRelation(0, 1)->level, 2);
  EXPECT_EQ(DipRelation(1, 0)->level, 2);
  EXPECT_EQ(DipRelation(0, 1)->reason, 1);
  EXPECT_EQ(DipRelation(1, 0)->reason, 0);
  EXPECT_EQ(CountPosts(3016), 0);
  // It is gone after the next processing, and drift resumes.
  DipProcessTurn();
  EXPECT_EQ(DipRelation(0, 1)->treaty, nullptr);
  // The next turn removes the treaty, and drift resumes one step toward 5.
  EXPECT_EQ(DipRelation(0, 1)->level, 3);
}

TEST_F(DiplomacyTurnTest, AnAnsweredTreatyOfTheOtherSideAppliesWithBothReasons) {
  TwoSeats(50, 50, 0, 0);
  Meet(0, 1, 8);
  Propose(1, 0, 6, kTreatyAgreed, kAnswerOpen);  // 1 proposed, 0 agreed
  // Setting the rule flag makes the applied treaty clear the active flags of both records.
  LiveSettings().flags = 1;
  DipProcessTurn();
  EXPECT_EQ(DipRelation(1, 0)->level, 6);
  EXPECT_EQ(DipRelation(0, 1)->level, 6);
  EXPECT_EQ(DipRelation(1, 0)->reason, 1);
  EXPECT_EQ(DipRelation(0, 1)->reason, 1);
  EXPECT_EQ(DipRelation(0, 1)->active, 0);  // the rule flag clears both
  EXPECT_EQ(DipRelation(1, 0)->active, 0);
}

TEST_F(DiplomacyTurnTest, ConflictingProposalsDropTheHigherOne) {
  TwoSeats(50, 50, 0, 0);
  Meet(0, 1, 8);
  Propose(0, 1, 3, kTreatyAsking, kAnswerNew);
  Propose(1, 0, 5, kTreatyAsking, kAnswerNew);
  // The two asking proposals at 3 and 5 conflict, and the one at 5 from seat 1 is dropped.
  DipProcessTurn();
  EXPECT_NE(DipRelation(0, 1)->treaty, nullptr);
  EXPECT_EQ(DipRelation(1, 0)->treaty, nullptr);
}

TEST_F(DiplomacyTurnTest, ALevelSixTreatyWithTheMotherMakesACommonwealth) {
  TwoSeats(50, 50, 0, 0);
  // With two seats, index 2 is the mother country.
  Propose(0, 2, 6, kTreatyOneSided, kAnswerNew);
  DipMotherRelation(0)->flagWord = 0;
  DipMotherRelation(0)->level = 2;
  DipProcessTurn();
  EXPECT_EQ(DipMotherState(0), kMotherCommonwealth);
  EXPECT_EQ(PostsTo(0, 3020).size(), 1u);
  // Message 100303 is addressed to -1, not to a seat, and carries the seat that changed.
  ASSERT_EQ(PostsTo(-1, 100303).size(), 1u);
  EXPECT_EQ(PostsTo(-1, 100303)[0].ints, (std::vector<int32_t>{0}));
  EXPECT_EQ(DipMotherFlag(0), 1);
  EXPECT_EQ(DipMotherRelation(0)->level, 6);
  // A level-1 treaty brings message 3021.
  Propose(1, 2, 1, kTreatyOneSided, kAnswerNew);
  DipProcessTurn();
  EXPECT_EQ(PostsTo(1, 3021).size(), 1u);
}

TEST_F(DiplomacyTurnTest, TheRestoreProposalGivesBackTheActiveFlags) {
  TwoSeats(50, 70);
  Meet(0, 1, 5);
  LiveSettings().flags = 1;
  DipRelation(0, 1)->active = 0;
  DipRelation(1, 0)->active = 0;
  Propose(0, 1, kRestoreLevel, kTreatyOneSided, kAnswerNew);
  // With the rule flag set, the restore proposal gives both active flags back and leaves the
  // levels at 5, which is also the natural level.
  DipProcessTurn();
  EXPECT_EQ(DipRelation(0, 1)->active, 1);
  EXPECT_EQ(DipRelation(1, 0)->active, 1);
  EXPECT_EQ(DipRelation(0, 1)->level, 5);
  EXPECT_EQ(DipRelation(1, 0)->level, 5);
  EXPECT_EQ(GetPlayerEconomy(0)->diplomacyTerm, 10);  // the mother relation's score only
  // An independent side keeps its flag cleared.
  DipMotherRelation(1)->state = kMotherIndependent;
  DipRelation(0, 1)->active = 0;
  DipRelation(1, 0)->active = 0;
  // Seat 1 is now independent, so its own record toward seat 0 stays cleared, while seat 0's
  // record is restored.
  Propose(1, 0, kRestoreLevel, kTreatyOneSided, kAnswerNew);
  DipProcessTurn();
  EXPECT_EQ(DipRelation(0, 1)->active, 1);
  EXPECT_EQ(DipRelation(1, 0)->active, 0);
}

TEST_F(DiplomacyTurnTest, IndependentSeatsScoreTheirLevelsAndFalls) {
  TwoSeats(50, 50, 0, 0);
  DipMotherRelation(0)->state = kMotherIndependent;
  DipMotherRelation(1)->state = kMotherIndependent;
  Meet(0, 1, 8);
  // With both seats independent and met at 8, each scores 10.
  DipProcessTurn();
  EXPECT_EQ(GetPlayerEconomy(0)->diplomacyTerm, 10);
  EXPECT_EQ(GetPlayerEconomy(1)->diplomacyTerm, 10);

  ClearPlayerEconomies();
  Propose(0, 1, 3, kTreatyOneSided, kAnswerNew);
  DipProcessTurn();
  // Seat 0 scores level 8 before the treaty, seat 1 level 3 after it; both lose 200.
  EXPECT_EQ(GetPlayerEconomy(0)->diplomacyTerm, 10 - 200);
  EXPECT_EQ(GetPlayerEconomy(1)->diplomacyTerm, -200 - 3);
}

TEST_F(DiplomacyTurnTest, ColoniesScoreTheirMotherLevel) {
  TwoSeats(50, 50, 0, 0);
  DipMotherRelation(0)->level = 1;
  // Seat 0's mother level of 1 scores -10. Seat 1's mother relation was not touched and scores 10.
  DipMotherRelation(0)->attitude = 45;  // target 1: no step
  DipProcessTurn();
  EXPECT_EQ(GetPlayerEconomy(0)->diplomacyTerm, -10);
  EXPECT_EQ(GetPlayerEconomy(1)->diplomacyTerm, 10);
}

TEST_F(DiplomacyTurnTest, MissionsOfAPairWithoutContactWaitWhenTheyLeadThePair) {
  TwoSeats(50, 50);
  SpyMission m;
  m.owner = 0;
  m.target = 1;
  // The pair has no contact. The mission of seat 0 against the higher seat waits, while the
  // mission of seat 1 against the lower seat 0 is stepped.
  AddSpyMission(DipRelation(0, 1), m);
  m.owner = 1;
  m.target = 0;
  AddSpyMission(DipRelation(1, 0), m);
  const uint64_t before = MainRandomDraws();
  DipProcessTurn();  // turn 1: no demand draws
  EXPECT_EQ(DipRelation(0, 1)->missions[0].state, kSpyNew);
  EXPECT_NE(DipRelation(1, 0)->missions[0].state, kSpyNew);  // j < i: stepped
  // The single step uses one or two draws, as in the espionage table below.
  EXPECT_GE(MainRandomDraws() - before, 1u);
  EXPECT_LE(MainRandomDraws() - before, 2u);
}

TEST_F(DiplomacyTurnTest, UpdateAsksForDemandsByThePeriodOfTheTurn) {
  TwoSeats(50, 50, 0, 0);
  Colony* c = MakeColony(IdOf(0, 1), 0, 20, 20);
  c->population = 800;
  struct Case {
    int32_t turn;
    bool demand;
  };
  // Demands are asked on turns 3, 52 and 101, which are 49 apart, and not on the turns right after
  // them.
  const Case cases[] = {{3, true}, {4, false}, {52, true}, {53, false}, {101, true}};
  for (const Case& k : cases) {
    DipMotherRelation(0)->demands.clear();
    SetTurnCounter(k.turn);
    const uint64_t before = MainRandomDraws();
    DipUpdateTurn();
    EXPECT_EQ(DipMotherRelation(0)->demands.size(), k.demand ? 1u : 0u) << k.turn;
    // One draw per seat that is asked (seat 1 too, without colonies).
    EXPECT_EQ(MainRandomDraws() - before, k.demand ? 2u : 0u) << k.turn;
  }
}

// ---- espionage ----

// A seed whose first main draw gives d = RandomRange(100) + 1 and, when parity is 0 or 1, whose
// second draw has that lowest bit.
uint32_t SeedFor(int32_t d, int32_t parity = -1) {
  // The search reseeds the main generator for every candidate, so the generator is left advanced.
  // Step reseeds with the returned seed before using it.
  for (uint32_t seed = 1; seed < 2000000; ++seed) {
    SeedRandom(&gMainRandom, seed);
    if (int32_t(RandomRange(&gMainRandom, 100)) + 1 != d) continue;
    // When a parity is asked for, the candidate must also give a second draw with that lowest bit.
    if (parity >= 0 && int32_t(NextRandom(&gMainRandom) & 1) != parity) continue;
    return seed;
  }
  // The failure is recorded and 0 returned, so a missing seed fails the case instead of passing it
  // silently.
  ADD_FAILURE() << "no seed for " << d;
  return 0;
}

class EspionageTest : public DiplomacyTest {
 protected:
  void SetUp() override {
    DiplomacyTest::SetUp();
    AddSeat(0, 0);
    AddSeat(1, 1);
    AddSeat(2, 2);
    // The target colony belongs to seat 1, so sabotage searches seat 1's things around it.
    target_ = MakeColony(IdOf(1, 1), 1, 20, 20);
  }
  // The mission runs from seat 0 against seat 1 and aims at the target colony.
  SpyMission Mission(uint8_t state, uint8_t kind, uint8_t code) {
    SpyMission m;
    m.owner = 0;
    m.target = 1;
    m.colony = target_->GetId();
    m.state = state;
    m.kind = kind;
    m.code = code;
    return m;
  }
  // Steps once with the draw d; returns the draws it took.
  uint64_t Step(SpyMission* m, int32_t d, int32_t* result, int32_t parity = -1) {
    // The mission's first draw therefore gives d, and the difference in MainRandomDraws counts
    // what the step used.
    SeedRandom(&gMainRandom, SeedFor(d, parity));
    const uint64_t before = MainRandomDraws();
    *result = StepSpyMission(m);
    return MainRandomDraws() - before;
  }
  Colony* target_ = nullptr;
};

TEST_F(EspionageTest, StepTransitionsAtEveryBoundary) {
  struct Case {
    uint8_t state, kind;
    int32_t d;
    uint8_t want;
    int32_t result;
  };
  // From state 0, a d above 10 gives 1, 6..10 gives 7 and 5 or less gives 8. From state 1 with
  // kind 0, d above 40 gives 3, 26..40 gives 7 and 25 or less gives 8. With kind 1 the bands are
  // 76 and up for 3, 51..75 for 4, 26..50 for 7 and 25 or less for 8. From state 3, 26 and up
  // gives 5 and 25 or less gives 7. From state 4, 15 or less gives 8 and 16 gives 7. State 2 stays
  // put with result 1. States 5, 7, 8, 9 and 200 stay put with result 0.
  const Case cases[] = {
      {0, 0, 100, 1, 1}, {0, 0, 11, 1, 1}, {0, 0, 10, 7, 1}, {0, 0, 6, 7, 1}, {0, 0, 5, 8, 1},
      {0, 0, 1, 8, 1},
      {1, 0, 41, 3, 1},  {1, 0, 40, 7, 1}, {1, 0, 26, 7, 1}, {1, 0, 25, 8, 1},
      {1, 1, 100, 3, 1}, {1, 1, 76, 3, 1}, {1, 1, 75, 4, 1}, {1, 1, 51, 4, 1}, {1, 1, 50, 7, 1},
      {1, 1, 26, 7, 1},  {1, 1, 25, 8, 1}, {1, 1, 1, 8, 1},
      {3, 0, 100, 5, 1}, {3, 0, 26, 5, 1}, {3, 0, 25, 7, 1}, {4, 1, 16, 7, 1}, {4, 1, 15, 8, 1},
      {2, 0, 50, 2, 1},
      {5, 0, 50, 5, 0},  {7, 0, 50, 7, 0}, {8, 1, 50, 8, 0}, {9, 0, 50, 9, 0}, {200, 0, 50, 200, 0},
  };
  for (const Case& c : cases) {
    // Kind 0 rows use code 2 and kind 1 rows use code 30.
    SpyMission m = Mission(c.state, c.kind, c.kind == 0 ? 2 : 30);
    int32_t result = -1;
    const uint64_t draws = Step(&m, c.d, &result);
    EXPECT_EQ(m.state, c.want) << int(c.state) << "/" << int(c.kind) << " d " << c.d;
    EXPECT_EQ(result, c.result) << int(c.state) << " d " << c.d;
    // A step takes a second draw only when it ends in kSpyDiscovered from a stepping state other
    // than 7.
    EXPECT_EQ(draws, m.state == kSpyDiscovered && c.result == 1 && c.state != 7 ? 2u : 1u)
        << int(c.state) << " d " << c.d;
  }
}

TEST_F(EspionageTest, DiscoveryAndFailureTellBothSides) {
  for (int32_t parity : {0, 1}) {
    ClearPostedMessages();
    SpyMission m = Mission(kSpyNew, kSpySabotage, 7);
    int32_t result = 0;
    // The low bit of the second draw decides which message seat 1 receives: 3008 when it is 1, or
    // 3006 when it is 0. The owner gets 3007 in both cases.
    EXPECT_EQ(Step(&m, 8, &result, parity), 2u);
    const ThingId colony = target_->GetId();
    EXPECT_EQ(PostsTo(0, 3007).at(0).ints, (std::vector<int32_t>{colony, 1, 7}));
    if (parity == 1) {
      EXPECT_EQ(PostsTo(1, 3008).at(0).ints, (std::vector<int32_t>{0, 1, colony}));
      EXPECT_TRUE(PostsTo(1, 3006).empty());
    } else {
      EXPECT_EQ(PostsTo(1, 3006).size(), 1u);
      EXPECT_TRUE(PostsTo(1, 3008).empty());
    }
  }
  ClearPostedMessages();
  SpyMission m = Mission(kSpyNew, kSpyEspionage, 3);
  int32_t result = 0;
  // A d of 2 on an espionage mission takes one draw. The target gets 3009 and the owner 3010 with
  // {colony, 0, code}.
  EXPECT_EQ(Step(&m, 2, &result), 1u);
  EXPECT_EQ(PostsTo(1, 3009).size(), 1u);
  EXPECT_EQ(PostsTo(0, 3010).at(0).ints, (std::vector<int32_t>{target_->GetId(), 0, 3}));
}

TEST_F(EspionageTest, ASuccessfulEspionageReportsOnTheColony) {
  SpyMission m = Mission(kSpyUnderWay, kSpyEspionage, 4);
  int32_t result = 0;
  // A d of 60 from under way succeeds, and the owner's 3012 post carries {target seat, colony,
  // code}.
  Step(&m, 60, &result);
  EXPECT_EQ(m.state, kSpySucceeded);
  EXPECT_EQ(PostsTo(0, 3012).at(0).ints, (std::vector<int32_t>{1, target_->GetId(), 4}));
}

TEST_F(EspionageTest, SabotageDestroysTheFirstMatchingThingInTheColony) {
  const ThingId id = target_->GetId();
  // MakeColony left a building at IdOf(1, 3). The last check shows that no code destroys it.
  Building* centre = static_cast<Building*>(FindThing(IdOf(1, 3)));
  ASSERT_NE(centre, nullptr);
  Building* farm = AddBuilding(target_, IdOf(1, 10), 2, 1, 21, 20);
  Building* post = AddBuilding(target_, IdOf(1, 11), 1, 1, 22, 20);
  Ship* ship = Add<Ship>(kKindUnit, IdOf(1, 20), 1, 20 * 128, 20 * 128, id);
  ship->unitClass = 7;
  Unit* aboard = AddUnit(IdOf(1, 21), 0, 0, ship->GetId(), 1);
  aboard->unitClass = 4;  // inside the ship: never found
  Unit* infantry = AddUnit(IdOf(1, 22), 0, 0, id, 1);
  infantry->unitClass = 3;
  Unit* artillery = AddUnit(IdOf(1, 23), 0, 0, id, 1);
  artillery->unitClass = 4;
  (void)farm;
  (void)post;

  struct Case {
    uint8_t code;
    ThingId destroyed;  // -1: nothing
  };
  // The rows run in order against the same colony, so each row expects what earlier rows
  // destroyed. Each code picks a class, and the first match in thing order goes. Code 5 takes any
  // building but the centre, 6 a type-1 building, 21 a unit of class 4 in the colony, and 16 any
  // unit. A destroyed thing posts 3011 with {1, colony, code}.
  const Case cases[] = {
      {5, IdOf(1, 10)},   // any building but the centre: the first, the farm
      {6, IdOf(1, 11)},   // a trading post (type 1)
      {5, kNoThing},      // only the centre is left
      {21, IdOf(1, 23)},  // class 4: the artillery in the colony, not the one aboard
      {21, kNoThing},
      {16, IdOf(1, 20)},  // any unit: the ship, first in the list
      {16, IdOf(1, 21)},  // the ship set its passenger down in the colony
      {16, IdOf(1, 22)},
  };
  for (const Case& c : cases) {
    ClearPostedMessages();
    const int32_t things = GetThingCount();
    SpyMission m = Mission(kSpyUnderWay, kSpySabotage, c.code);
    int32_t result = 0;
    Step(&m, 90, &result);
    EXPECT_EQ(m.state, kSpySucceeded);
    if (c.destroyed == kNoThing) {
      EXPECT_EQ(GetThingCount(), things) << int(c.code);
      EXPECT_TRUE(PostsTo(0, 3011).empty());
    } else {
      EXPECT_EQ(FindThing(c.destroyed), nullptr) << int(c.code);
      EXPECT_EQ(PostsTo(0, 3011).at(0).ints, (std::vector<int32_t>{1, id, c.code}));
    }
  }
  EXPECT_EQ(FindThing(IdOf(1, 3)), centre);
}

TEST_F(EspionageTest, AColonyOfAnotherOwnerIsLeftAlone) {
  Colony* other = MakeColony(IdOf(2, 1), 2, 40, 40);
  AddBuilding(other, IdOf(2, 10), 2, 1, 41, 40);
  SpyMission m = Mission(kSpyUnderWay, kSpySabotage, 5);
  // A success against a colony that seat 1 does not own destroys nothing and posts nothing.
  m.colony = other->GetId();  // target seat 1, colony of seat 2
  int32_t result = 0;
  Step(&m, 90, &result);
  EXPECT_EQ(m.state, kSpySucceeded);
  EXPECT_NE(FindThing(IdOf(2, 10)), nullptr);
  EXPECT_TRUE(PostedMessages().empty());
}

TEST_F(EspionageTest, TheCommandPaysFirstAndCreatesTheMissionAtTheEnd) {
  Colony* home = MakeColony(IdOf(0, 1), 0, 60, 60);
  AddToColonyStore(home, kGold, 100);
  // The record holds the target seat at byte 4, the colony as 32 bits at 5, reserved bytes from 9,
  // the cost at 13, the kind at 14 and the code at 15.
  uint8_t rec[16] = {};
  SetCommandHeader(rec, kCmdSpyMission, 0);
  rec[4] = 1;
  PutLe32(rec + 5, uint32_t(target_->GetId()));
  rec[9] = 0xAB;  // reserved bytes travel
  rec[13] = 40;
  rec[14] = kSpySabotage;
  rec[15] = 9;
  // Phase 1 takes the cost of 40 from the owner's gold and creates no mission yet.
  EXPECT_EQ(OnSpyMission(1, rec), 1);
  EXPECT_EQ(home->GetStock(kGold), 60);
  EXPECT_TRUE(DipRelation(0, 1)->missions.empty());
  // Phase 2 creates the mission in the owner's row of the relation table only, with state kSpyNew.
  EXPECT_EQ(OnSpyMission(2, rec), 1);
  ASSERT_EQ(DipRelation(0, 1)->missions.size(), 1u);
  EXPECT_TRUE(DipRelation(1, 0)->missions.empty());
  const SpyMission& m = DipRelation(0, 1)->missions[0];
  EXPECT_EQ(m.owner, 0);
  EXPECT_EQ(m.target, 1);
  EXPECT_EQ(m.colony, target_->GetId());
  EXPECT_EQ(m.reserved[0], 0xAB);
  EXPECT_EQ(m.cost, 40);
  EXPECT_EQ(m.code, 9);
  EXPECT_EQ(m.state, kSpyNew);

  struct Refused {
    int32_t seat, target;
  };
  // The refused cases are a seat with itself, target 7, target 3 (the mother index when three
  // seats exist) and an owner of -1. Both phases refuse them, no gold is taken, and neither the
  // spare record nor the mother relation gains a mission.
  for (const Refused& r : {Refused{0, 0}, Refused{0, 7}, Refused{0, 3}, Refused{-1, 1}}) {
    SetCommandHeader(rec, kCmdSpyMission, r.seat);
    rec[4] = uint8_t(r.target);
    EXPECT_EQ(OnSpyMission(1, rec), 0) << r.seat << " " << r.target;
    EXPECT_EQ(OnSpyMission(2, rec), 0) << r.seat << " " << r.target;
  }
  EXPECT_EQ(home->GetStock(kGold), 60);
  EXPECT_TRUE(DipSpareRelation()->missions.empty());
  EXPECT_TRUE(DipMotherRelation(0)->missions.empty());
}

TEST_F(EspionageTest, TargetTextsNameWhatIsDestroyed) {
  struct Case {
    int32_t code;
    const char* want;
  };
  // Code 0 gives SPYa. Codes 1..4 give SpY0..SpY3, and 5 gives SPYb. Codes 6..15 give BU0b..BU0k,
  // and 16 gives SPYc. Codes 17..19 and 21..23 give Aul followed by the letters a..c and e..g,
  // while 20 gives SPYd. Anything from 24 up gives SPYx.
  const Case cases[] = {{0, "SPYa"},  {1, "SpY0"},  {4, "SpY3"},  {5, "SPYb"},  {6, "BU0b"},
                        {15, "BU0k"}, {16, "SPYc"}, {17, "Aula"}, {19, "Aulc"}, {20, "SPYd"},
                        {21, "Aule"}, {23, "Aulg"}, {24, "SPYx"}, {127, "SPYx"}, {200, "SPYx"}};
  for (const Case& c : cases) EXPECT_EQ(GetSpyTargetText(c.code), Sid(c.want)) << c.code;
  EXPECT_EQ(GetSpyMissionKindText(1), Sid("SPy1"));
  EXPECT_EQ(GetSpyMissionStateText(8), Sid("SPY8"));
}

}  // namespace
