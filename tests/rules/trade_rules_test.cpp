/*
 * Checks the trade rules against fixed cases: how many transit turns a distance costs a seat's
 * nation, the mother-country unit price each seat pays given its relation state and two player
 * features, whether two seats have met, and the result codes ValidateTradeProposal writes into a
 * proposal. Seats, colonies and meetings are set up through the diplomacy fixture before each
 * call, and each test checks the return values and the fields the calls fill in.
 */
#include <gtest/gtest.h>

#include "rules/agreements.h"
#include "rules/trade_rules.h"
#include "tests/rules/diplomacy_fixture.h"

namespace {

class TradeRulesTest : public DiplomacyTest {};

TEST_F(TradeRulesTest, TransitTurnsByDistanceAndNation) {
  AddSeat(0, 0);
  AddSeat(1, 1);
  struct Case {
    int32_t distance, seat, want;
  };
  // The step from 1 to 2 turns comes at 2560 for seat 0's nation and at 3840, one and a half times
  // as far, for seat 1's; a negative distance still gives 1.
  const Case cases[] = {{0, 0, 1},    {2559, 0, 1}, {2560, 0, 2}, {12800, 0, 10},
                        {3839, 1, 1}, {3840, 1, 2}, {-50, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(TradeTransitTurns(c.distance, c.seat), c.want) << c.distance << " " << c.seat;
}

TEST_F(TradeRulesTest, MotherCountryPricesBySeat) {
  struct Case {
    int16_t state;
    bool rights, bonus;
    int32_t price, goods;
  };
  const Case cases[] = {
      {kMotherIndependent, false, true, 10, 30}, {kMotherIndependent, true, false, 8, 25},
      {kMotherColony, true, true, 8, 25},        {kMotherColony, true, false, 6, 18},
      {kMotherCommonwealth, false, true, 6, 18}, {kMotherColony, false, false, 5, 15},
  };
  for (int32_t seat = 0; seat < 6; ++seat) {
    const Case& c = cases[seat];
    AddSeat(seat, 0);
    DipMotherRelation(seat)->state = c.state;
    // The rights flag adds feature 13 with value 500 and the bonus flag adds feature 9 with value
    // 1; the six seats cover the combinations and are priced one by one.
    if (c.rights) AddPlayerFeature(seat, 13, 500);
    if (c.bonus) AddPlayerFeature(seat, 9, 1);
  }
  for (int32_t seat = 0; seat < 6; ++seat) {
    EXPECT_EQ(GetTradeUnitPrice(seat, 0, 0), cases[seat].price) << seat;
    EXPECT_EQ(GetTradeUnitPrice(seat, 0, 2), cases[seat].goods) << seat;
    // With 1 as the second argument the prices are 10 and 30 whatever the seat's state and
    // features.
    EXPECT_EQ(GetTradeUnitPrice(seat, 1, 3), 10);
    EXPECT_EQ(GetTradeUnitPrice(seat, 1, 2), 30);
  }
  host_.currentPlayer = 3;  // the playing seat's price
  // The two-argument form uses seat 3, a colony with rights only, so the third argument 2 prices
  // at 18, as in cases[3].
  EXPECT_EQ(GetTradeUnitPrice(0, 2), 18);
}

TEST_F(TradeRulesTest, ContactNeedsAMetLevel) {
  AddSeat(0, 0);
  AddSeat(1, 0);
  EXPECT_EQ(PlayersHaveContact(0, 1), 0);
  // A meeting at level 0 already counts as contact; a seat paired with itself, or with seat 9,
  // which was never added, has none.
  Meet(0, 1, 0);
  EXPECT_EQ(PlayersHaveContact(0, 1), 1);
  EXPECT_EQ(PlayersHaveContact(0, 0), 0);
  EXPECT_EQ(PlayersHaveContact(0, 9), 0);
}

TEST_F(TradeRulesTest, ProposalsGetTheirResultCodes) {
  AddSeat(0, 0);
  AddSeat(1, 1);
  AddSeat(2, 5);  // natives
  AddSeat(3, 2);  // no colony
  Colony* mine = MakeColony(IdOf(0, 1), 0, 20, 20);
  Colony* second = MakeColony(IdOf(0, 10), 0, 30, 20, 0);  // level 0: no trade capacity
  Colony* third = MakeColony(IdOf(0, 20), 0, 40, 20);
  MakeColony(IdOf(1, 1), 1, 60, 60);
  MakeColony(IdOf(2, 1), 2, 80, 80);
  DipMotherRelation(1)->level = 2;
  struct Case {
    const char* what;
    int32_t seat;
    uint8_t type;
    int32_t playerB;
    ThingId thingB;
    bool withColony;
    int32_t level;  // of 0 toward 1 (type 7)
    int32_t want;
  };
  const Case cases[] = {
      {"no such kind", 0, 8, 1, 0, true, 5, 1},
      {"mother trade of natives", 2, 0, 0, 0, true, 5, 2},
      {"mother trade, hostile mother", 1, 1, 0, 0, true, 5, 15},
      {"mother trade without a colony", 0, 0, 0, 0, false, 5, 3},
      {"mother trade, no way home", 0, 1, 0, 0, true, 5, 3},
      {"native trade without a colony", 0, 2, 0, 0, false, 5, 4},
      {"native trade without villages", 0, 2, 0, 0, true, 5, 4},
      {"tribute to a seat without colonies", 0, 3, 3, 0, true, 5, 6},
      {"tribute to oneself", 0, 4, 0, 0, true, 5, 8},
      {"tribute without a colony", 0, 5, 1, 0, false, 5, 7},
      {"pact without a colony at level 5", 0, 7, 1, 0, false, 5, 7},
      {"pact at level 4", 0, 7, 1, 0, false, 4, 16},
      {"pact at level 0", 0, 7, 1, 0, false, 0, 16},
      {"pact without contact", 0, 7, 1, 0, false, -1, 17},
      {"pact with oneself", 0, 7, 0, 0, true, 5, 8},
      {"internal to nothing", 0, 6, 0, IdOf(0, 99), true, 5, 9},
      {"internal to itself", 0, 6, 0, IdOf(0, 1), true, 5, 11},
      {"internal to no capacity", 0, 6, 0, IdOf(0, 10), true, 5, 14},
      {"internal without a colony", 0, 6, 0, IdOf(0, 20), false, 5, 10},
  };
  for (const Case& c : cases) {
    // Each case meets seats 0 and 1 at its own level; only the type-7 cases vary by it, giving 16
    // at levels 4 and 0 and 17 at -1.
    Meet(0, 1, c.level);
    TradeAgreement a{};
    a.type = c.type;
    a.playerA = uint8_t(c.seat);
    a.thingA = mine->GetId();
    a.playerB = uint8_t(c.playerB);
    a.thingB = c.thingB;
    // transitTurns starts at 99 so the test can see each refused proposal reset it to 0.
    a.transitTurns = 99;
    Colony* colony = c.withColony ? (c.seat == 0 ? mine : FindFirstColony(c.seat)) : nullptr;
    // The call returns 0 in every case, so the verdict can be read only from checkResult.
    EXPECT_EQ(ValidateTradeProposal(c.seat, &a, colony), 0);
    EXPECT_EQ(int32_t(a.checkResult), c.want) << c.what;
    EXPECT_EQ(int32_t(a.transitTurns), 0) << c.what;
  }
  (void)second;
  (void)third;
  // A null colony has no free capacity; third, made at the default level, has at least one.
  EXPECT_EQ(GetFreeTradeCapacityOf(GetAgreementList(), nullptr), 0);
  EXPECT_GE(GetFreeTradeCapacityOf(GetAgreementList(), third), 1);
}

}  // namespace
