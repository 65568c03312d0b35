// Trade agreements: proposals paid by the proposer, answers, deliveries and renewals, refunds
// of unanswered and declined agreements, pacts that grow, the end-of-turn check, the capacity
// queries, the records that no window issues and the "FTRD" body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "model/command_queue.h"
#include "model/command_table.h"
#include "tests/rules/agreement_builder.h"
#include "tests/rules/trade_fixture.h"

namespace {

// In these tests kHome and kOwn are placed for seat 0 and kRival for seat 1. The stock lists given
// to Place hold gold, metal, goods and wood in their first four slots, as the stock checks show.
class AgreementsTest : public TradeTest {
 protected:
  const ThingId kHome = IdOf(0, 10);
  const ThingId kOwn = IdOf(0, 20);
  const ThingId kRival = IdOf(1, 10);

  static AgreementList* List() { return GetAgreementList(); }
  // Leaves transitTurns at the builder's default of 1; tests that need another value set it on the
  // returned record.
  static TradeAgreement Make(uint8_t type, ThingId thingA, int16_t amountA, uint8_t goodA,
                             int16_t amountB = 0, uint8_t goodB = 0, uint8_t flags = 0,
                             ThingId thingB = -1, uint8_t playerB = 0) {
    return MakeAgreement(type, thingA, amountA, goodA, amountB, goodB, flags, thingB, playerB);
  }
  // Proposes through command 44 and ends the turn's queue; the agreement's id, or -1.
  static int32_t Propose(TradeAgreement a) {
    if (IssueNewAgreement(List(), a.playerA, &a) != 1) return -1;
    ClearCommandQueue();
    return a.id;
  }
  // ASSERT_EQ inside a helper only returns from the helper. A failed answer is reported, but the
  // calling test goes on.
  static void Answer(int32_t id, ThingId thingB, int32_t accept) {
    ASSERT_EQ(IssueAgreementAnswer(List(), id, thingB, accept), 1);
    ClearCommandQueue();
  }
  // A negative index from FindAgreement means no record with that id, and gives nullptr.
  static const TradeAgreement* Find(int32_t id) {
    const int32_t i = FindAgreement(List(), id);
    return i < 0 ? nullptr : &List()->records[i];
  }
  // The amounts of the shipments in use, in slot order.
  static std::vector<int32_t> ShippedAmounts() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < kShipmentSlots; ++i)
      if (GetShipment(i)->tag != kFreeShipment) out.push_back(GetShipment(i)->amount);
    return out;
  }
};

// The 50 gold is paid when the proposal is made: 100 becomes 50. The first update turns the
// one-time agreement into a market shipment tagged with its id and removes the agreement. With
// three transit turns the 10 goods arrive on the third delivery pass, and the gold is never
// charged again.
TEST_F(AgreementsTest, AOneTimePurchaseFromTheMotherCountryIsPaidAtOnceAndDeliveredOnce) {
  Place(kHome, 0, 10, 10, {100, 0, 0, 0, 0});
  TradeAgreement a = Make(tradeMotherBuy, kHome, 10, kGoods, 50, kGold);
  a.transitTurns = 3;
  const int32_t id = Propose(a);
  ASSERT_NE(id, -1);
  EXPECT_EQ(Stock(kHome, kGold), 50);
  UpdateAgreements(List());
  EXPECT_EQ(GetAgreementCount(List()), 0);
  const Shipment& s = *GetShipment(0);
  EXPECT_EQ(s.kind, kShipMarket);
  EXPECT_EQ(s.tag, id);
  EXPECT_EQ(s.fromPlayer, kMotherCountryPlayer);
  EXPECT_EQ(s.toColony, kHome);
  EXPECT_EQ(s.good, kGoods);
  EXPECT_EQ(s.amount, 10);
  for (int32_t pass = 1; pass <= 3; ++pass) {
    DeliverShipments();
    UpdateAgreements(List());
    EXPECT_EQ(Stock(kHome, kGoods), pass == 3 ? 10 : 0) << pass;
  }
  EXPECT_EQ(Stock(kHome, kGold), 50);
}

// The proposal pays 10 of 25 wood, leaving 15. The first turn delivers and pays the renewal,
// leaving 5. On the second turn the renewal cannot be paid, so the agreement is marked failed.
// Afterwards nothing moves: the partner holds its two deliveries of 10, and cancelling refunds
// nothing because no renewal was paid.
TEST_F(AgreementsTest, AStandingInternalTradeFailsWhenItCannotPayAndStaysInert) {
  Place(kHome, 0, 10, 10, {0, 0, 0, 25, 0});
  Place(kOwn, 0, 20, 10, {0, 0, 0, 0, 0});
  const int32_t id = Propose(Make(tradeInternal, kHome, 10, kWood, 0, 0, kAgreementStanding, kOwn));
  EXPECT_EQ(Stock(kHome, kWood), 15);
  TradeTurn();  // delivers 10, renews: 5 left
  EXPECT_EQ(Stock(kHome, kWood), 5);
  TradeTurn();  // delivers 10, cannot renew
  EXPECT_NE(Find(id)->flags & kAgreementFailed, 0);
  for (int32_t i = 0; i < 3; ++i) TradeTurn();
  EXPECT_EQ(Stock(kOwn, kWood), 20);
  EXPECT_EQ(Stock(kHome, kWood), 5);
  EXPECT_EQ(UsedShipments(), 0);
  EXPECT_EQ(IssueCancelAgreementOf(List(), id), 1);
  EXPECT_EQ(GetAgreementCount(List()), 0);
  EXPECT_EQ(Stock(kHome, kWood), 5);
}

// The renewal paid in the first turn (15 down to 5) comes back on cancel: 5 becomes 15.
TEST_F(AgreementsTest, ACancelledStandingAgreementRefundsItsRenewal) {
  Place(kHome, 0, 10, 10, {0, 0, 0, 25, 0});
  Place(kOwn, 0, 20, 10, {0, 0, 0, 0, 0});
  const int32_t id = Propose(Make(tradeInternal, kHome, 10, kWood, 0, 0, kAgreementStanding, kOwn));
  TradeTurn();
  EXPECT_EQ(Stock(kHome, kWood), 5);
  IssueCancelAgreementOf(List(), id);
  EXPECT_EQ(Stock(kHome, kWood), 15);
  EXPECT_EQ(GetAgreementCount(List()), 0);
}

// The command queue is not cleared here, so the proposal is still queued at index 0. Cancelling by
// that index returns its 10 wood, 15 becoming 25, and removes both the record and the queued
// command.
TEST_F(AgreementsTest, AProposalTakenBackWhileQueuedIsRefundedAndRemoved) {
  Place(kHome, 0, 10, 10, {0, 0, 0, 25, 0});
  Place(kOwn, 0, 20, 10, {0, 0, 0, 0, 0});
  host_.currentPlayer = 0;
  TradeAgreement a = Make(tradeInternal, kHome, 10, kWood, 0, 0, 0, kOwn);
  ASSERT_EQ(IssueNewAgreement(List(), 0, &a), 1);
  EXPECT_EQ(IsAgreementProposalQueuedAt(List(), 0), 1);
  EXPECT_EQ(Stock(kHome, kWood), 15);
  EXPECT_EQ(IssueCancelAgreement(List(), 0), 1);
  EXPECT_EQ(Stock(kHome, kWood), 25);
  EXPECT_EQ(GetAgreementCount(List()), 0);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
}

// The 30 gold is held from the proposal onward. The agreement survives the turn it was made in.
// Once player B's turn passes without an answer it is removed and the 30 returns: 70 becomes 100.
TEST_F(AgreementsTest, ABarterLeftUnansweredForATurnIsRefundedAndRemoved) {
  Place(kHome, 0, 10, 10, {100, 0, 0, 0, 0});
  Place(kRival, 1, 30, 10, {0, 100, 0, 0, 0});
  const int32_t id = Propose(Make(tradeTributeBarter, kHome, 30, kGold, 20, kMetal, 0, -1, 1));
  EXPECT_EQ(Stock(kHome, kGold), 70);
  EXPECT_NE(Find(id)->flags & kAgreementAwaiting, 0);
  TradeTurn();  // the turn it was made in
  ASSERT_NE(Find(id), nullptr);
  EXPECT_EQ(Stock(kHome, kGold), 70);
  TradeTurn();  // player B's turn passed without an answer
  EXPECT_EQ(Find(id), nullptr);
  EXPECT_EQ(Stock(kHome, kGold), 100);
  EXPECT_EQ(Stock(kRival, kMetal), 100);
  EXPECT_EQ(UsedShipments(), 0);
}

// The decline is acted on at the next turn: the 40 gold is returned (60 to 100), but the record
// stays one more update. Its removal does not refund again.
TEST_F(AgreementsTest, ADeclinedTributeIsRefundedOnceAndGoneAnUpdateLater) {
  Place(kHome, 0, 10, 10, {100, 0, 0, 0, 0});
  Place(kRival, 1, 30, 10);
  const int32_t id = Propose(Make(tradeTributeGive, kHome, 40, kGold, 0, 0, 0, -1, 1));
  EXPECT_EQ(Stock(kHome, kGold), 60);
  Answer(id, kRival, 0);
  TradeTurn();
  EXPECT_EQ(Stock(kHome, kGold), 100);
  ASSERT_NE(Find(id), nullptr);
  TradeTurn();
  EXPECT_EQ(Find(id), nullptr);
  EXPECT_EQ(Stock(kHome, kGold), 100);
  EXPECT_EQ(UsedShipments(), 0);
}

// A decline after the delivery clears the settled flag; the proposer's goods are gone already.
TEST_F(AgreementsTest, ATributeDeclinedAfterItsDeliveryRefundsNothing) {
  Place(kHome, 0, 10, 10, {100, 0, 0, 0, 0});
  Place(kRival, 1, 30, 10, {0, 0, 0, 0, 0});
  const int32_t id = Propose(Make(tradeTributeGive, kHome, 40, kGold, 0, 0, 0, -1, 1));
  Answer(id, kRival, 1);
  TradeTurn();
  Answer(id, kRival, 0);
  for (int32_t i = 0; i < 3; ++i) TradeTurn();
  EXPECT_EQ(Find(id), nullptr);
  EXPECT_EQ(Stock(kHome, kGold), 60);
  EXPECT_EQ(Stock(kRival, kGold), 40);
}

// Accepting charges the answerer's 20 metal at once (100 to 80). Within four turns each side
// receives the other's goods exactly once, and neither side is charged a second time.
TEST_F(AgreementsTest, AnAcceptedBarterDeliversBothWaysOnce) {
  Place(kHome, 0, 10, 10, {100, 0, 0, 0, 0});
  Place(kRival, 1, 30, 10, {0, 100, 0, 0, 0});
  const int32_t id = Propose(Make(tradeTributeBarter, kHome, 30, kGold, 20, kMetal, 0, -1, 1));
  Answer(id, kRival, 1);
  EXPECT_EQ(Stock(kRival, kMetal), 80);
  for (int32_t i = 0; i < 4; ++i) TradeTurn();
  EXPECT_EQ(Find(id), nullptr);
  EXPECT_EQ(Stock(kHome, kMetal), 20);
  EXPECT_EQ(Stock(kRival, kGold), 30);
  EXPECT_EQ(Stock(kHome, kGold), 70);
  EXPECT_EQ(Stock(kRival, kMetal), 80);
}

// The rival holds 10 metal but owes 20. The acceptance is not recorded and nothing is taken, and
// within three turns the agreement is gone with the proposer's 30 gold returned.
TEST_F(AgreementsTest, AnAcceptanceTheAnswererCannotPayCountsAsADecline) {
  Place(kHome, 0, 10, 10, {100, 0, 0, 0, 0});
  Place(kRival, 1, 30, 10, {0, 10, 0, 0, 0});
  const int32_t id = Propose(Make(tradeTributeBarter, kHome, 30, kGold, 20, kMetal, 0, -1, 1));
  Answer(id, kRival, 1);
  EXPECT_EQ(Find(id)->flags & kAgreementAccepted, 0);
  EXPECT_EQ(Stock(kRival, kMetal), 10);
  for (int32_t i = 0; i < 3; ++i) TradeTurn();
  EXPECT_EQ(Find(id), nullptr);
  EXPECT_EQ(Stock(kHome, kGold), 100);
  EXPECT_EQ(Stock(kRival, kMetal), 10);
  EXPECT_EQ(UsedShipments(), 0);
}

// 50 goods are asked from a stock of 10. For these three types the proposer would pay, so nothing
// is made and the stock is untouched.
TEST_F(AgreementsTest, AProposalTheProposerCannotPayIsNotMade) {
  Place(kHome, 0, 10, 10, {0, 0, 10, 0, 0});
  Place(kOwn, 0, 20, 10);
  for (uint8_t type : {tradeMotherSell, tradeInternal, tradeNativeTrade}) {
    Propose(Make(type, kHome, 50, kGoods, 5, kGold, kAgreementStanding, kOwn));
    EXPECT_EQ(GetAgreementCount(List()), 0) << int(type);
    EXPECT_EQ(Stock(kHome, kGoods), 10) << int(type);
  }
  // A demand charges the other side, so the proposer's short stock does not stop it.
  Propose(Make(tradeTributeDemand, kHome, 50, kGoods, 0, 0, 0, -1, 1));  // the other side pays
  EXPECT_EQ(GetAgreementCount(List()), 1);
}

// Each update ships the pact's amount both ways, then grows it by (amount / 10 + 1) × 10: 1 + 10 =
// 11, then 11 + 20 = 31. The next growth from 31 would add 40, and the final check expects 31 plus
// the smaller of 40 and the two colonies' gold size, or 31 when that size is not above 31.
TEST_F(AgreementsTest, AGoldPactGrowsByATenthPlusOneTimesTen) {
  Colony* home = Place(kHome, 0, 10, 10, {0, 0, 0, 0, 0});
  Colony* rival = Place(kRival, 1, 30, 10, {0, 0, 0, 0, 0});
  AddBuilding(home, kHome + 3, kTradingPostType, 10, 11, 10);
  AddBuilding(rival, kRival + 3, kTradingPostType, 10, 31, 10);
  ASSERT_GE(home->GetSizeValue(kGold), 31);
  ASSERT_GE(rival->GetSizeValue(kGold), 31);
  const int32_t id = Propose(Make(tradePlayerPact, kHome, 1, kGold, 0, 0, kAgreementStanding, -1, 1));
  Answer(id, kRival, 1);
  for (int32_t amount : {1, 11, 31}) {
    // Clearing first makes ShippedAmounts see only the two shipments of this update.
    ClearShipments();
    UpdateAgreements(List());
    EXPECT_EQ(ShippedAmounts(), (std::vector<int32_t>{amount, amount}));
  }
  const int32_t cap = std::min(home->GetSizeValue(kGold), rival->GetSizeValue(kGold));
  EXPECT_EQ(int32_t(Find(id)->amountA), cap > 31 ? 31 + std::min(40, cap) : 31);
}

// A pact survives at relation level 5 but not at 4. Mother trade survives at level 3, and at level
// 2 only once player feature 11 is added. Internal trades need both things to exist. A tribute not
// yet answered has no thing B and is kept, and a native trade's thing B is not checked.
TEST_F(AgreementsTest, TheEndOfTurnCheckRemovesAgreementsWhoseGroundIsGone) {
  Place(kHome, 0, 10, 10);
  Place(kOwn, 0, 20, 10);
  Place(kRival, 1, 30, 10);
  struct Case {
    const char* name;
    std::function<void()> setup;
    TradeAgreement agreement;
    bool kept;
  };
  const Case cases[] = {
      {"a pact at relation 5", [] { DipRelation(0, 1)->level = 5; },
       Make(tradePlayerPact, kHome, 1, kGold, 0, 0, 1, kRival, 1), true},
      {"a pact at relation 4", [] { DipRelation(0, 1)->level = 4; },
       Make(tradePlayerPact, kHome, 1, kGold, 0, 0, 1, kRival, 1), false},
      {"mother trade at level 3", [] { DipMotherRelation(0)->level = 3; },
       Make(tradeMotherSell, kHome, 1, kGold), true},
      {"mother trade at level 2", [] { DipMotherRelation(0)->level = 2; },
       Make(tradeMotherBuy, kHome, 1, kGold), false},
      {"mother trade at level 2 with key 11", [] { DipMotherRelation(0)->level = 2; AddPlayerFeature(0, 11, 1); },
       Make(tradeMotherBuy, kHome, 1, kGold), true},
      {"no thing A", [] {}, Make(tradeInternal, IdOf(0, 99), 1, kGold, 0, 0, 0, kOwn), false},
      {"no thing B", [] {}, Make(tradeInternal, kHome, 1, kGold, 0, 0, 0, IdOf(0, 99)), false},
      {"no thing B yet", [] {}, Make(tradeTributeGive, kHome, 1, kGold, 0, 0, 0, -1, 1), true},
      {"a native trade", [] {}, Make(tradeNativeTrade, kHome, 1, kGold, 0, 0, 0, IdOf(0, 99)), true},
  };
  // Only the agreement list is cleared between cases. Nothing in this loop resets relation levels
  // or player features, so each case runs on what earlier setups left.
  for (const Case& c : cases) {
    ClearAgreements(List());
    c.setup();
    InsertAgreement(List(), c.agreement);
    CheckAgreements(List());
    EXPECT_EQ(GetAgreementCount(List()), c.kept ? 1 : 0) << c.name;
  }
}

// 298 agreements inserted directly plus one accepted proposal make 299. The next proposal gets -1
// and leaves nothing queued, and a direct insert at that size returns 0.
TEST_F(AgreementsTest, AProposalIsRefusedWhen299AgreementsExist) {
  Place(kHome, 0, 10, 10);
  Place(kOwn, 0, 20, 10);
  for (int32_t i = 0; i < 298; ++i) InsertAgreement(List(), Make(tradeInternal, kHome, 0, kWood, 0, 0, 0, kOwn));
  EXPECT_NE(Propose(Make(tradeInternal, kHome, 1, kWood, 0, 0, 0, kOwn)), -1);
  EXPECT_EQ(GetAgreementCount(List()), 299);
  EXPECT_EQ(Propose(Make(tradeInternal, kHome, 1, kWood, 0, 0, 0, kOwn)), -1);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  EXPECT_EQ(InsertAgreement(List(), Make(tradeInternal, kHome, 1, kWood)), 0);
  EXPECT_EQ(Stock(kHome, kWood), 999);
}

// For each type and state the table checks whether the record involves, binds, or binds the other
// side of thing A (kHome) and thing B. The trading post gives kHome a total capacity of 2. Each
// case that involves kHome takes one of those two, so free capacity is 2 minus involvesA.
TEST_F(AgreementsTest, CapacityAndBindingFollowTypeAndState) {
  Colony* home = Place(kHome, 0, 10, 10);
  AddBuilding(home, kHome + 3, kTradingPostType, 2, 11, 10);
  Place(kOwn, 0, 20, 10);
  Place(kRival, 1, 30, 10);
  struct Case {
    const char* name;
    TradeAgreement agreement;
    bool queued;
    int32_t involvesA, involvesB, bindsA, bindsB, otherA, otherB;
  };
  const uint8_t standing = kAgreementStanding;
  const uint8_t acceptedSettled = kAgreementAccepted | kAgreementSettled;
  const Case cases[] = {
      {"internal, standing", Make(tradeInternal, kHome, 1, kWood, 0, 0, standing, kOwn), false, 1, 1, 1, 0, 0, 1},
      {"internal, one time", Make(tradeInternal, kHome, 1, kWood, 0, 0, 0, kOwn), false, 1, 1, 0, 0, 0, 0},
      {"internal, queued", Make(tradeInternal, kHome, 1, kWood, 0, 0, 0, kOwn), true, 1, 1, 1, 0, 0, 1},
      {"mother, queued", Make(tradeMotherBuy, kHome, 1, kWood, 1, 0, 0, kOwn), true, 1, 1, 1, 1, 0, 0},
      {"tribute, awaiting", Make(tradeTributeGive, kHome, 1, kWood, 0, 0, kAgreementAwaiting, kRival, 1), false, 1, 0, 0, 0, 0, 0},
      {"tribute, queued", Make(tradeTributeGive, kHome, 1, kWood, 0, 0, kAgreementAwaiting, kRival, 1), true, 1, 1, 1, 1, 0, 0},
      {"tribute, accepted", Make(tradeTributeGive, kHome, 1, kWood, 0, 0, kAgreementAccepted, kRival, 1), false, 0, 1, 0, 0, 0, 0},
      {"tribute, accepted and settled", Make(tradeTributeGive, kHome, 1, kWood, 0, 0, acceptedSettled, kRival, 1), false, 0, 0, 0, 0, 0, 0},
      {"barter, standing and settled", Make(tradeTributeBarter, kHome, 1, kWood, 1, 0, acceptedSettled | standing, kRival, 1), false, 1, 1, 0, 0, 1, 1},
      {"pact, settled", Make(tradePlayerPact, kHome, 1, kWood, 0, 0, acceptedSettled | standing, kRival, 1), false, 1, 1, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    ClearAgreements(List());
    ClearCommandQueue();
    // Queued cases go through IssueNewAgreement so the command is pending; the others are inserted
    // directly, with no command and no payment.
    if (c.queued) {
      TradeAgreement a = c.agreement;
      ASSERT_EQ(IssueNewAgreement(List(), 0, &a), 1) << c.name;
    } else {
      InsertAgreement(List(), c.agreement);
    }
    ASSERT_EQ(GetAgreementCount(List()), 1) << c.name;
    // Thing B is read from the stored record, so each case checks whatever thing B the list
    // actually holds.
    const ThingId b = List()->records[0].thingB;
    EXPECT_EQ(AgreementInvolves(List(), 0, kHome), c.involvesA) << c.name;
    EXPECT_EQ(AgreementInvolves(List(), 0, b), c.involvesB) << c.name;
    EXPECT_EQ(AgreementBindsIndex(List(), 0, kHome), c.bindsA) << c.name;
    EXPECT_EQ(AgreementBindsIndex(List(), 0, b), c.bindsB) << c.name;
    EXPECT_EQ(AgreementBindsOtherSide(List(), 0, kHome), c.otherA) << c.name;
    EXPECT_EQ(AgreementBindsOtherSide(List(), 0, b), c.otherB) << c.name;
    EXPECT_EQ(GetFreeTradeCapacity(List(), kHome), 2 - c.involvesA) << c.name;
  }
  ClearAgreements(List());
  // A standing native trade leaves both total and free capacity at 2. A thing with no colony has 0
  // free capacity.
  InsertAgreement(List(), Make(tradeNativeTrade, kHome, 1, kWood, 1, kGold, standing));
  EXPECT_EQ(GetTradeCapacityTotal(List(), kHome), 2);
  EXPECT_EQ(GetFreeTradeCapacity(List(), kHome), 2);  // native trade takes no capacity
  EXPECT_EQ(GetFreeTradeCapacity(List(), IdOf(0, 99)), 0);
  // Per-good capacity for kHome is ten times the trade volume for gold, one times the volume for
  // crops and good 5, and 0 for good 6 or -1. A thing with no colony also gets 0.
  const int32_t volume = home->GetTradeVolume();
  EXPECT_EQ(GetTradeCapacityOf(List(), kHome, kGold), volume * 10);
  EXPECT_EQ(GetTradeCapacityOf(List(), kHome, kCrops), volume);
  EXPECT_EQ(GetTradeCapacityOf(List(), kHome, 5), volume);
  EXPECT_EQ(GetTradeCapacityOf(List(), kHome, 6), 0);
  EXPECT_EQ(GetTradeCapacityOf(List(), kHome, -1), 0);
  EXPECT_EQ(GetTradeCapacityOf(List(), IdOf(0, 99), kGold), 0);
}

// At the proposal the colony pays 10 goods and receives the 4 crops at once, and it is flagged as
// changed by trade. MarkNativeTradeThingsChanged sets the flag again after the test clears it.
// With no village trading, the first turn fails the agreement and takes no more goods.
TEST_F(AgreementsTest, ANativeTradeFailsWhenTheVillagesCannotTakeIt) {
  Place(kHome, 0, 10, 10, {0, 0, 100, 0, 0});
  const int32_t id = Propose(Make(tradeNativeTrade, kHome, 10, kGoods, 4, kCrops, kAgreementStanding));
  EXPECT_EQ(Stock(kHome, kGoods), 90);
  EXPECT_EQ(Stock(kHome, kCrops), 4);
  EXPECT_NE(FindThing(kHome)->flags & kThingChangedByTrade, 0);
  FindThing(kHome)->flags = 0;
  MarkNativeTradeThingsChanged(List());
  EXPECT_NE(FindThing(kHome)->flags & kThingChangedByTrade, 0);
  TradeTurn();  // no village trades with the colony: capacity 0
  EXPECT_EQ(Find(id)->flags & kAgreementFailed, kAgreementFailed);
  EXPECT_EQ(Stock(kHome, kGoods), 90);
}

TEST_F(AgreementsTest, RecordsThatNoWindowIssuesAreIgnored) {
  Place(kHome, 0, 10, 10, {500, 500, 500, 500, 500});
  Place(kOwn, 0, 20, 10);
  Place(kRival, 1, 30, 10, {500, 500, 500, 500, 500});
  struct Case {
    const char* name;
    TradeAgreement agreement;
    int32_t player;
  };
  const Case proposals[] = {
      {"type 8", Make(8, kHome, 1, kGold), 0},
      {"good A 5", Make(tradeMotherSell, kHome, 1, 5), 0},
      {"good B 5", Make(tradeMotherBuy, kHome, 1, kGold, 1, 5), 0},
      {"a negative amount A", Make(tradeMotherSell, kHome, -1, kGold), 0},
      {"a negative amount B", Make(tradeMotherBuy, kHome, 1, kGold, -5, kGold), 0},
      {"player A not the sender", Make(tradeMotherSell, kHome, 1, kGold), 1},
      {"thing A another seat's", Make(tradeMotherSell, kRival, 1, kGold), 0},
      {"a tribute to itself", Make(tradeTributeGive, kHome, 1, kGold, 0, 0, 0, -1, 0), 0},
      {"a pact with seat 7", Make(tradePlayerPact, kHome, 1, kGold, 0, 0, 1, -1, 7), 0},
      {"a standing barter", Make(tradeTributeBarter, kHome, 10, kGold, 10, kMetal, kAgreementStanding, -1, 1), 0},
      {"a standing tribute", Make(tradeTributeGive, kHome, 10, kGold, 0, 0, kAgreementStanding, -1, 1), 0},
  };
  // A raw record holds the command in byte 0, the sending seat in byte 1 and the agreement from
  // offset 4. playerA is zeroed so the sending seat alone decides whose proposal it is. Every case
  // must leave the list empty and the gold at 500.
  for (const Case& c : proposals) {
    uint8_t record[kNewAgreementSize] = {kCmdNewAgreement, uint8_t(c.player)};
    TradeAgreement a = c.agreement;
    a.playerA = 0;
    std::memcpy(record + 4, &a, sizeof(a));
    OnNewAgreement(kPhaseApply, record);
    EXPECT_EQ(GetAgreementCount(List()), 0) << c.name;
    EXPECT_EQ(Stock(kHome, kGold), 500) << c.name;
  }
  // An accepted barter: cancels and answers from the wrong seats change nothing.
  const int32_t id = Propose(Make(tradeTributeBarter, kHome, 10, kGold, 10, kMetal, 0, -1, 1));
  const int32_t internal = Propose(Make(tradeInternal, kHome, 10, kGold, 0, 0, 0, kOwn));
  Answer(id, kRival, 1);
  // From this declaration to the end of the block, Answer names this struct, so the fixture's
  // Answer helper can only be called above it.
  struct Answer {
    const char* name;
    int32_t player;
    int32_t agreement;
    ThingId thingB;
    int32_t accept;
  };
  const Answer answers[] = {{"player A answers", 0, id, kHome, 0},
                            {"thing B another seat's", 1, id, kHome, 0},
                            {"thing B no colony", 1, id, IdOf(1, 99), 0}};
  for (const Answer& c : answers) {
    uint8_t record[kAgreementAnswerSize] = {kCmdAgreementAnswer, uint8_t(c.player)};
    // The id, thing B and accept flag go in as little-endian 32-bit values at offsets 4, 8 and 12.
    PutLe32(record + 4, uint32_t(c.agreement));
    PutLe32(record + 8, uint32_t(c.thingB));
    PutLe32(record + 12, uint32_t(c.accept));
    OnAgreementAnswer(kPhaseApply, record);
    EXPECT_NE(Find(id)->flags & kAgreementAccepted, 0) << c.name;
    EXPECT_EQ(int32_t(Find(id)->thingB), kRival) << c.name;
  }
  struct Cancel {
    const char* name;
    int32_t player;
    int32_t agreement;
  };
  for (const Cancel& c : {Cancel{"a third seat", 2, id}, Cancel{"player B of an internal trade", 1, internal}}) {
    uint8_t record[kCancelAgreementSize] = {kCmdCancelAgreement, uint8_t(c.player)};
    PutLe32(record + 4, uint32_t(c.agreement));
    OnCancelAgreement(kPhaseApply, record);
    EXPECT_EQ(GetAgreementCount(List()), 2) << c.name;
  }
  // Only the two real proposals were paid: 10 gold for the barter and 10 for the internal trade
  // (500 to 480), and the rival's 10 metal on acceptance (500 to 490).
  EXPECT_EQ(Stock(kHome, kGold), 480);
  EXPECT_EQ(Stock(kRival, kMetal), 490);
}

// The body is a 4-byte big-endian count followed by 25 bytes per record. The fields are big-endian
// in declaration order: id, type, player A, thing A, checkResult, player B, thing B, amount A,
// good A, amount B, good B, flags, transit turns. In the second record, amount A 300 becomes 0x01
// 0x2C and amount B -2 becomes 0xFF 0xFE.
TEST_F(AgreementsTest, TheAgreementsBodyRoundTripsAndRefusesDamage) {
  TradeAgreement a{};
  a.id = 0x01000203;
  a.type = tradeTributeBarter;
  a.playerA = 2;
  a.thingA = 0x03000004;
  a.checkResult = 7;
  a.playerB = 5;
  a.thingB = -1;
  a.amountA = 300;
  a.goodA = kWood;
  a.amountB = -2;
  a.goodB = kCrops;
  a.flags = kAgreementAwaiting | kAgreementUnanswered;
  a.transitTurns = 9;
  InsertAgreement(List(), a);
  TradeAgreement b = a;
  b.id = 77;
  InsertAgreement(List(), b);
  const Bytes bytes = Saved(WriteAgreementsChunk);
  ASSERT_EQ(bytes.size(), size_t(4 + 2 * 25));
  const Bytes second = {1, 0,    2,    3,    5,    2,    3, 0,    0,    4, 7,    5,   0xFF,
                        0xFF, 0xFF, 0xFF, 0x01, 0x2C, 3, 0xFF, 0xFE, 4, 0x24, 0, 9};
  // The list holds the id-77 copy at index 0 and `a` at index 1, and the body follows list order,
  // so `a` is the second record. Loading restores the same order, and saving again must give the
  // same bytes.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 2}));
  EXPECT_EQ(Bytes(bytes.begin() + 4 + 25, bytes.end()), second);
  ClearAgreements(List());
  EXPECT_EQ(Loaded(bytes, ReadAgreementsChunk), int32_t(bytes.size()));
  ASSERT_EQ(GetAgreementCount(List()), 2);
  EXPECT_EQ(std::memcmp(&List()->records[1], &a, sizeof(a)), 0);
  EXPECT_EQ(GetAgreementId(List(), 0), 77);
  EXPECT_EQ(Saved(WriteAgreementsChunk), bytes);

  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
  };
  // Good A of the first record sits at byte 18 of its 25, after 4 + 1 + 1 + 4 + 1 + 1 + 4 + 2
  // bytes. Good B of the second record sits at byte 21. A count of 300 (0x012C) or one with the
  // top bit set is refused, and any refusal leaves the list empty.
  for (const Case& c : {Case{"a count of 300", 2, 0x01}, Case{"a negative count", 0, 0x80},
                        Case{"good A 5", 4 + 18, 5}, Case{"good B 255", 4 + 25 + 21, 0xFF}}) {
    Bytes damaged = bytes;
    // The count case writes two bytes, so its value field is not used.
    if (c.offset == 2) {
      damaged[2] = 0x01;
      damaged[3] = 0x2C;
    } else {
      damaged[c.offset] = c.value;
    }
    EXPECT_EQ(Loaded(damaged, ReadAgreementsChunk), kRefuseChunk) << c.name;
    EXPECT_EQ(GetAgreementCount(List()), 0) << c.name;
  }
}

// Twenty agreements of mixed types, goods and flag bits are saved, then six random bytes are
// overwritten per seed. A refused body must leave the list empty. An accepted one must hold every
// good below kCommodityCount and survive three turns and checks.
TEST_F(AgreementsTest, RandomAgreementBodiesNeverHoldAGoodOutOfRange) {
  Place(kHome, 0, 10, 10);
  Place(kRival, 1, 30, 10);
  for (int32_t i = 0; i < 20; ++i)
    InsertAgreement(List(), Make(uint8_t(i % 8), kHome, int16_t(i), uint8_t(i % 5), 3, 1, uint8_t(i), kRival, 1));
  const Bytes base = Saved(WriteAgreementsChunk);
  for (uint32_t seed : {11u, 12u, 13u, 14u, 15u, 16u}) {
    std::mt19937 random(seed);
    Bytes bytes = base;
    for (int32_t i = 0; i < 6; ++i) bytes[random() % bytes.size()] = uint8_t(random());
    const int32_t n = Loaded(bytes, ReadAgreementsChunk);
    if (n == kRefuseChunk) {
      EXPECT_EQ(GetAgreementCount(List()), 0);
      continue;
    }
    for (int32_t k = 0; k < GetAgreementCount(List()); ++k) {
      EXPECT_LT(List()->records[k].goodA, kCommodityCount);
      EXPECT_LT(List()->records[k].goodB, kCommodityCount);
    }
    for (int32_t pass = 0; pass < 3; ++pass) {
      TradeTurn();
      CheckAgreements(List());
    }
  }
}

}  // namespace
