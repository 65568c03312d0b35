// Leader duels and learning from battles, with seeded main generators.
#include <gtest/gtest.h>

#include "engine/random.h"
#include "rules/battle_resolution.h"
#include "tests/model/unit_fixture.h"
#include "tests/support/posted_messages.h"

namespace {
// Small seeds start the shift registers with small numbers; spread them over 32 bits.
uint32_t Spread(uint32_t seed) { return seed * 0x9E3779B9u; }
// Seats 2 and 3 are both human seats of nation 1. Each test starts with no posted messages and a
// fixed main generator, and most tests reseed it per case.
class BattleResolutionTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    for (int32_t seat : {2, 3}) AddSeat(seat, 1, kPlayerHuman);  // nation 1: no bonus
    ClearPostedMessages();
    SeedRandom(&gMainRandom, Spread(77));
  }
  // Builds a combatant with only player, level, strength and plan set; every other field keeps its
  // default.
  static Combatant Side(int32_t player, int32_t level, int32_t strength, uint8_t plan = 0) {
    Combatant c;
    c.player = player;
    c.level = level;
    c.strength = strength;
    c.plan = plan;
    return c;
  }
};

TEST_F(BattleResolutionTest, TwoPowerlessLeadersExchangeAHundredTimesAndTheOtherSidePrevails) {
  for (uint32_t seed = 1; seed < 40; ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    Combatant a = Side(2, 0, 0), b = Side(3, 0, 0);
    const uint64_t before = MainRandomDraws();
    ResolveBattle(&a, &b);
    // Only seeds that lead to a fight to the end are checked; other outcomes are skipped.
    if (a.outcomeKind != kFightToTheEnd) continue;
    // Initiative, kind, then two draws per exchange; a blow of power 0 draws nothing.
    EXPECT_EQ(MainRandomDraws() - before, 2u + 2u * 100u) << seed;
    EXPECT_EQ(a.result, 2);
    EXPECT_EQ(a.current, 0);
    EXPECT_EQ(b.current, 0);
    EXPECT_EQ(a.state, kCombatantUnharmed);
    EXPECT_EQ(b.state, kCombatantUnharmed);
  }
}

TEST_F(BattleResolutionTest, ABlowTakesAtMostCurrentPlusOne) {
  bool killingBlowSeen = false;
  for (uint32_t seed = 1; seed < 400; ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    Combatant victim = Side(2, 3, 3), hitter = Side(3, 9, 9);
    // Seeds cycle the victim's current strength through 0, 1 and 2. This checks the bound of
    // current + 1 at each value, and across the seeds the full current + 1 must be reached at
    // least once.
    victim.current = int32_t(seed % 3);
    hitter.current = 6;
    hitter.bonus = 2;
    const int32_t loss = RollCasualties(victim, hitter);
    ASSERT_GE(loss, 0);
    ASSERT_LE(loss, victim.current + 1) << seed;
    killingBlowSeen |= loss == victim.current + 1;
  }
  EXPECT_TRUE(killingBlowSeen);
  Combatant weak = Side(3, 0, 0);
  EXPECT_EQ(RollCasualties(Side(2, 3, 3), weak), 0);  // power below 1
}

TEST_F(BattleResolutionTest, ABriefClashNeverKillsAndASkirmishCaptures) {
  int32_t clashes = 0, skirmishes = 0;
  for (uint32_t seed = 1; seed < 300; ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    // Plans come from seed % 3 and seed / 3 % 3, so the seeds cover all nine pairs of plans.
    Combatant a = Side(2, 6, 1, uint8_t(seed % 3)), b = Side(3, 6, 0, uint8_t(seed / 3 % 3));
    a.infantry = 8;
    b.cavalry = 4;
    ResolveBattle(&a, &b);
    if (a.outcomeKind == kBriefClash) {
      ++clashes;
      EXPECT_EQ(a.result, 1);
      EXPECT_GE(a.current, 0) << seed;
      EXPECT_GE(b.current, 0) << seed;
      EXPECT_NE(a.state, kCombatantKilled);
      EXPECT_NE(b.state, kCombatantKilled);
    } else if (a.outcomeKind == kSkirmish) {
      ++skirmishes;
      // w is the side that won the initiative. A result of 1 means that side prevailed; otherwise
      // the other side did.
      Combatant* w = a.initiative == 1 ? &a : &b;
      Combatant* l = a.initiative == 1 ? &b : &a;
      Combatant* prevailing = a.result == 1 ? w : l;
      Combatant* other = a.result == 1 ? l : w;
      EXPECT_TRUE(other->state == kCombatantCaptured || other->state == kCombatantKilled) << seed;
      EXPECT_NE(prevailing->state, kCombatantCaptured);
      EXPECT_LE(prevailing->troopLosses, prevailing->infantry + prevailing->cavalry);
      EXPECT_EQ(other->troopLosses, 0);
    }
  }
  EXPECT_GT(clashes, 0);
  EXPECT_GT(skirmishes, 0);
}

TEST_F(BattleResolutionTest, InitiativeOddsStayWithinFiveAndNinetyFive) {
  struct Case {
    int32_t aLevel, aStrength, bLevel, bStrength, odds;
  };
  const Case cases[] = {
      {10, 10, 0, 0, 5},   // 50 - 100, limited
      {0, 0, 10, 10, 95},  // 50 + 100, limited
      {0, -1, 4, 0, 50},   // both without strength
      {2, 2, 1, 1, 40},
  };
  for (const Case& c : cases)
    for (uint32_t seed = 1; seed < 60; ++seed) {
      SeedRandom(&gMainRandom, Spread(seed));
      // The copy yields the first draw ResolveBattle will make, which decides the initiative: side
      // A gets it when the roll is at most the expected odds.
      RandomState copy = gMainRandom;
      const int32_t roll = int32_t(RandomRange(&copy, 100));
      Combatant a = Side(2, c.aLevel, c.aStrength), b = Side(3, c.bLevel, c.bStrength);
      ResolveBattle(&a, &b);
      ASSERT_EQ(a.initiative, roll <= c.odds ? 1 : 2) << c.odds << " seed " << seed;
    }
}

TEST_F(BattleResolutionTest, ChooseBattlePlanReadsTheFeatureKeys) {
  struct Case {
    std::vector<uint8_t> keys;
    int32_t scoreShift;
  };
  const Case cases[] = {{{}, 0},
                        {{kFeatureColonyLevels}, -2},
                        {{kFeatureCautiousPlans}, -1},
                        {{kFeatureLeaderBonus}, 2},
                        {{kFeatureTroopPlans, kFeatureBoldPlans}, 2}};
  const uint8_t table[10] = {2, 2, 0, 0, 0, 0, 0, 1, 1, 1};
  for (const Case& c : cases) {
    // Economies are cleared per case so that features added for seat 3 do not carry over to the
    // next case.
    ClearPlayerEconomies();
    for (uint8_t key : c.keys) AddPlayerFeature(3, key, 0);
    Combatant o = Side(2, 4, 4), s = Side(3, 6, 5);
    s.infantry = 12;   // +2
    s.cavalry = 12;    // +1
    s.artillery = 8;   // -2
    // Strength 5 against 4 gives 1 and level 6 against 4 gives 1, minus 2 plus 2 plus 1 for the
    // troops, making 3.
    const int32_t base = (5 - 4) + (6 - 4) / 2 - 2 + 2 + 1;  // 3
    for (uint32_t seed = 1; seed < 30; ++seed) {
      SeedRandom(&gMainRandom, Spread(seed));
      RandomState copy = gMainRandom;
      const int32_t r = int32_t(RandomRange(&copy, 10));
      // The index is the draw plus score plus shift, clamped to 0..9. For example, draw 0 with
      // shift -2 gives index 1 and plan 2, while draw 9 with shift 2 gives 14, clamped to 9, and
      // plan 1.
      const int32_t index = std::clamp(r + base + c.scoreShift, 0, 9);
      ASSERT_EQ(ChooseBattlePlan(o, s), table[index]) << c.scoreShift << " seed " << seed;
    }
  }
}

TEST_F(BattleResolutionTest, AKilledLeaderGivesItsKillerMilitaryScore) {
  // Economies are cleared for each seed, so the combat term seen comes from the one battle that
  // killed the leader. The test stops at the first such seed.
  for (uint32_t seed = 1; seed < 200; ++seed) {
    ClearPlayerEconomies();
    SeedRandom(&gMainRandom, Spread(seed));
    Combatant a = Side(2, 8, 8), b = Side(3, 3, 0);
    ResolveBattle(&a, &b);
    if (b.state != kCombatantKilled) continue;
    EXPECT_EQ(b.current, -1);
    EXPECT_EQ(GetPlayerEconomy(2)->combatTerm, 30);
    return;
  }
  FAIL() << "no seed killed the weak leader";
}

class ExperienceTest : public BattleResolutionTest {};

TEST_F(ExperienceTest, ShipsGainAnUpgradePointForEachGradePassed) {
  struct Case {
    int32_t experience, amount, won, points, after;
  };
  // A ship earns a point for each grade passed. 4 + 1 reaching 5 earns one, while 5 + 7 reaching
  // 12 earns none. A won fight counts half again, so 10 becomes 15. Experience stops at 255, so
  // 250 + 10 gives 255 and no point.
  const Case cases[] = {
      {4, 1, 0, 1, 5},     {12, 1, 0, 1, 13},  {5, 7, 0, 0, 12},
      {0, 24, 0, 3, 24},   {0, 10, 1, 2, 15},  // a win counts half again
      {250, 10, 0, 0, 255},                    // stops at 255 and earns nothing twice
  };
  for (const Case& c : cases) {
    ResetThingStore();
    ClearPostedMessages();
    Ship* s = AddShip(10, 1, 640, 640);
    std::strcpy(s->name, "Silver Keel");
    s->experience = uint8_t(c.experience);
    s->upgradePoints = 2;
    s->AddCombatExperience(c.won, c.amount);
    EXPECT_EQ(s->experience, c.after) << c.experience << "+" << c.amount;
    EXPECT_EQ(s->upgradePoints, 2 + c.points) << c.experience << "+" << c.amount;
    if (c.points > 0) {
      ASSERT_EQ(PostedMessages().size(), 1u);
      EXPECT_EQ(PostedMessages()[0].id, 5043);
      // Message 5043 carries the points earned and the ship's id, 10.
      EXPECT_EQ(PostedMessages()[0].ints, (std::vector<int32_t>{c.points, 10}));
      EXPECT_EQ(PostedMessages()[0].texts, (std::vector<std::string>{"Silver Keel"}));
    } else {
      EXPECT_TRUE(PostedMessages().empty());
    }
  }
}

TEST_F(ExperienceTest, LandUnitsOfLevelZeroOrFiveLearnNothing) {
  // Level 6 is checked along with 0 and 5, and none of them may gain experience, change level or
  // post a message.
  for (int32_t level : {0, 5, 6}) {
    Unit* u = AddUnitOf(20 + level, kClassInfantry, level, 640, 640);
    u->experience = 3;
    u->AddCombatExperience(1, 40);
    EXPECT_EQ(u->experience, 3);
    EXPECT_EQ(u->level, level);
  }
  EXPECT_TRUE(PostedMessages().empty());
}

TEST_F(ExperienceTest, APromotionKeepsTheStrengthLeftAndNamesThePlace) {
  Colony* colony = AddColony(30, 0, 640, 640);
  std::strcpy(colony->name, "Eastwatch");
  Ship* ship = AddShip(40, 1, 640, 640);
  std::strcpy(ship->name, "Grey Gull");
  Unit* leader = AddUnitOf(50, kClassLeader, 2, 640, 640);
  std::strcpy(leader->name, "Edric Hale");
  struct Case {
    ThingId container;
    int32_t place;
    std::string text;
  };
  // The place code in the message is 1 for a ship, 2 for a leader, 3 for a colony and 4 for no
  // container. Each case gives the container's name as text, or " " when there is none.
  const Case cases[] = {{40, 1, "Grey Gull"}, {50, 2, "Edric Hale"}, {30, 3, "Eastwatch"}, {kNoThing, 4, " "}};
  ThingId id = 60;
  for (const Case& c : cases) {
    ClearPostedMessages();
    // A fresh id per case, so each unit is a new thing.
    Unit* u = AddUnitOf(id++, kClassCavalry, 2, 640, 640, c.container);
    u->damage = 1;
    u->experience = 200;  // above every threshold: promoted for sure
    u->AddCombatExperience(0, 3);
    EXPECT_EQ(u->level, 3);
    EXPECT_EQ(u->damage, 2);
    EXPECT_EQ(u->experience, 0);
    ASSERT_EQ(PostedMessages().size(), 1u);
    EXPECT_EQ(PostedMessages()[0].id, 5020);
    EXPECT_EQ(PostedMessages()[0].ints, (std::vector<int32_t>{kClassCavalry, c.place, 3}));
    EXPECT_EQ(PostedMessages()[0].texts, (std::vector<std::string>{c.text}));
  }
  Unit* u = AddUnitOf(id, kClassInfantry, 1, 640, 640);
  // 254 plus a won 10 saturates at 255, and the unit still rises from level 1 to 2.
  u->experience = 254;
  SeedRandom(&gMainRandom, Spread(5));
  u->AddCombatExperience(1, 10);  // saturates before the draw
  EXPECT_EQ(u->level, 2);
}

TEST_F(ExperienceTest, ShipLevelsStopAtTheirBounds) {
  struct Case {
    int32_t level, won, enemy, own, expected;
  };
  const Case cases[] = {
      {10, 1, 5000, 10, 10},  // cannot rise above 10
      {-5, 0, 0, 10, -5},     // cannot fall below -5
      {3, 1, 0, 10, 3},       // ratio 0: nothing won
      {3, 1, 500, 0, 3},      // no strength of its own: nothing
  };
  for (const Case& c : cases)
    for (uint32_t seed = 1; seed < 20; ++seed) {
      SeedRandom(&gMainRandom, Spread(seed));
      ResetThingStore();
      Ship* s = AddShip(10, 1, 640, 640);
      s->shipLevel = int8_t(c.level);
      s->AdjustShipLevel(c.won, c.enemy, c.own);
      ASSERT_EQ(s->shipLevel, c.expected) << c.level << " seed " << seed;
    }
}

TEST_F(ExperienceTest, AFallThatLeavesNoDivisorStopsWithoutADraw) {
  // From level 1 with ratio 200: one fall makes T = T(0) - 200 = 0.
  for (uint32_t seed = 1; seed < 500; ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    RandomState copy = gMainRandom;
    // Keeps only seeds whose first draw, modulo 210 (1 × 1 × 10 + 200 for level 1), exceeds the
    // ratio 200, which means the ship falls.
    if (NextRandom(&copy) % 210 <= 200) continue;
    ResetThingStore();
    ClearPostedMessages();
    Ship* s = AddShip(10, 1, 640, 640);
    std::strcpy(s->name, "Grey Gull");
    s->shipLevel = 1;
    const uint64_t before = MainRandomDraws();
    s->AdjustShipLevel(0, 200, 100);
    EXPECT_EQ(s->shipLevel, 0);
    // After one fall the remaining value is 200 - 200 = 0, so no second draw is made and exactly
    // one draw is counted.
    EXPECT_EQ(MainRandomDraws() - before, 1u);
    ASSERT_EQ(PostedMessages().size(), 1u);
    EXPECT_EQ(PostedMessages()[0].id, 5019);
    // Message 5019 carries the old level 1 and the new level 0.
    EXPECT_EQ(PostedMessages()[0].ints, (std::vector<int32_t>{1, 0}));
    return;
  }
  FAIL() << "no seed made the ship fall";
}

TEST_F(ExperienceTest, AWonFightRaisesTheLevelByTheDraws) {
  SeedRandom(&gMainRandom, Spread(9));
  RandomState copy = gMainRandom;
  int32_t level = 2, ratio = 300;
  // Replays the rise on a copy of the generator. The first divisor is 240 (2 × 2 × 10 + 200).
  // While a draw is below the remaining ratio and the level is below 10, the level rises, the draw
  // is subtracted, and the next draw uses level² × 10 + 200. The ratio 300 is the one the test
  // takes for 3000 against 1000.
  uint32_t r = NextRandom(&copy) % 240;
  while (int32_t(r) < ratio && level < 10) {
    ++level;
    ratio -= int32_t(r);
    r = NextRandom(&copy) % uint32_t(level * level * 10 + 200);
  }
  Ship* s = AddShip(10, 1, 640, 640);
  s->shipLevel = 2;
  s->AdjustShipLevel(1, 3000, 1000);
  EXPECT_EQ(s->shipLevel, level);
  // A message is posted only when the level actually rose.
  EXPECT_EQ(PostedMessages().empty(), level == 2);
}
}  // namespace
