// Trade that only moves goods creates and destroys none: route shipments with tolls, internal
// agreements, tributes and barter keep the total of every commodity over the stores, the
// stored offers' reservations, the payments the agreements hold and the goods in transit, turn
// after turn; also when the offer table is full and when the market finds the shipment table
// too full for its next execution.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model/command_queue.h"
#include "tests/rules/agreement_builder.h"
#include "tests/rules/trade_fixture.h"

namespace {

using Totals = std::array<int64_t, kCommodityCount>;

class TradeConservationTest : public TradeTest {
 protected:
  std::vector<ThingId> colonies_;

  void World() {
    for (int32_t seat = 0; seat < 3; ++seat)
      for (int32_t k = 0; k < 3; ++k) {
        const ThingId id = IdOf(seat, 10 + 10 * k);
        Place(id, seat, 10 + 40 * k, 10 + 45 * seat, {500, 400, 300, 200, 100});
        colonies_.push_back(id);
      }
  }
  static ThingId C(int32_t seat, int32_t k) { return IdOf(seat, 10 + 10 * k); }

  // The payment an agreement holds for a delivery still to come.
  static void AddHeld(const TradeAgreement& a, Totals* t) {
    if (a.flags & kAgreementFailed) return;
    const bool standing = a.flags & kAgreementStanding;
    const bool settled = a.flags & kAgreementSettled;
    const bool accepted = a.flags & kAgreementAccepted;
    const bool awaiting = a.flags & kAgreementAwaiting;
    const bool proposerPays = a.type == tradeTributeGive || a.type == tradeTributeBarter;
    if (a.type == tradeInternal) {
      (*t)[a.goodA] += a.amountA;
    } else if (awaiting) {
      if (proposerPays) (*t)[a.goodA] += a.amountA;
    } else if (accepted && (standing || !settled)) {
      if (proposerPays) (*t)[a.goodA] += a.amountA;
      if (a.type == tradeTributeDemand) (*t)[a.goodA] += a.amountA;
      if (a.type == tradeTributeBarter) (*t)[a.goodB] += a.amountB;
    } else if (!accepted && !settled && proposerPays) {
      (*t)[a.goodA] += a.amountA;
    }
  }

  Totals Count() const {
    Totals t{};
    for (ThingId id : colonies_)
      for (int32_t g = 0; g < kCommodityCount; ++g) t[g] += Stock(id, g);
    for (int32_t slot = 0; slot < kTradeOfferSlots; ++slot)
      if (OfferField(slot, kOfferTargetOffset) != kFreeOffer &&
          OfferField(slot, kOfferQuantityOffset) > 0)
        t[OfferField(slot, kOfferGoodOffset)] += OfferField(slot, kOfferQuantityOffset);
    for (int32_t i = 0; i < kShipmentSlots; ++i) {
      const Shipment& s = *GetShipment(i);
      if (s.tag != kFreeShipment) t[s.good] += s.amount;
    }
    const AgreementList* list = GetAgreementList();
    for (int32_t i = 0; i < list->count; ++i) AddHeld(list->records[i], &t);
    return t;
  }

  // A route of seat 0 from its first colony to its third, tolls to seats 1 and 2 that add up to
  // the price.
  static void Route(int32_t quantity, uint8_t flags, int32_t good) {
    int32_t tolls[7] = {0, 2, 1, 0, 0, 0, 0};
    int32_t partners[7] = {-1, C(1, 0), C(2, 1), -1, -1, -1, -1};
    IssueTradeOffer(kPhaseTurnUpdate, nullptr, 0, quantity, C(0, 0), C(0, 2), 3, good, flags,
                    kOfferRoute, tolls, partners);
  }
  static TradeAgreement Agreement(uint8_t type, ThingId a, int16_t amountA, uint8_t goodA,
                                  int16_t amountB, uint8_t goodB, uint8_t flags, ThingId b,
                                  uint8_t playerB) {
    return MakeAgreement(type, a, amountA, goodA, amountB, goodB, flags, b, playerB, 2);
  }
  static int32_t Propose(TradeAgreement r) {
    IssueNewAgreement(GetAgreementList(), r.playerA, &r);
    return r.id;
  }
  // The first turn's commands: routes, agreements of every moving kind, answers.
  static void QueueTrade() {
    Route(20, kOfferStanding, kWood);
    Route(30, 0, kMetal);
    Route(60, kOfferStanding, kCrops);  // paused once the crops run short
    Propose(Agreement(tradeInternal, C(0, 1), 15, kGoods, 0, 0, kAgreementStanding, C(0, 2), 0));
    Propose(Agreement(tradeInternal, C(1, 1), 40, kGold, 0, 0, 0, C(1, 2), 1));
    Propose(Agreement(tradeInternal, C(2, 2), 90, kCrops, 0, 0, kAgreementStanding, C(2, 0), 2));
    const int32_t give = Propose(Agreement(tradeTributeGive, C(0, 0), 25, kGold, 0, 0, 0, -1, 1));
    const int32_t demand = Propose(Agreement(tradeTributeDemand, C(1, 0), 12, kMetal, 0, 0, 0, -1, 2));
    const int32_t barter =
        Propose(Agreement(tradeTributeBarter, C(2, 0), 30, kGoods, 20, kWood, kAgreementStanding, -1, 0));
    const int32_t declined = Propose(Agreement(tradeTributeBarter, C(0, 2), 10, kGold, 5, kMetal, 0, -1, 2));
    Propose(Agreement(tradeTributeGive, C(1, 2), 7, kWood, 0, 0, 0, -1, 0));  // never answered
    IssueAgreementAnswer(GetAgreementList(), give, C(1, 1), 1);
    IssueAgreementAnswer(GetAgreementList(), demand, C(2, 2), 1);
    IssueAgreementAnswer(GetAgreementList(), barter, C(0, 1), 1);
    IssueAgreementAnswer(GetAgreementList(), declined, C(2, 1), 0);
  }
  void RunTurns(const Totals& start) {
    for (int32_t turn = 0; turn < 10; ++turn) {
      RunCommands(kPhaseTurnUpdate);
      ClearCommandQueue();
      TradeTurn();
      const Totals now = Count();
      for (int32_t g = 0; g < kCommodityCount; ++g) EXPECT_EQ(now[g], start[g]) << "turn " << turn << " good " << g;
      if (turn == 3) Route(10, 0, kGoods);  // a later offer
    }
  }
};

TEST_F(TradeConservationTest, MovingGoodsKeepsEveryTotal) {
  World();
  const Totals start = Count();
  QueueTrade();
  RunTurns(start);
  EXPECT_GT(GetAgreementCount(GetAgreementList()), 0);
}

TEST_F(TradeConservationTest, AFullOfferTableDropsTheNewOfferAndReturnsItsReservation) {
  World();
  for (int32_t i = 0; i < kTradeOfferSlots - 1; ++i)
    IssueTradeOffer(kPhaseTurnUpdate, nullptr, 1, 1, C(1, 0), C(1, 1), 0, kGoods, kOfferStanding,
                    kOfferRoute, nullptr, nullptr);
  RunCommands(kPhaseTurnUpdate);
  ClearCommandQueue();
  const Totals start = Count();
  QueueTrade();
  RunTurns(start);
}

TEST_F(TradeConservationTest, AMarketPassThatFindsTheShipmentTableFullWaitsForRoom) {
  World();
  for (int32_t i = 0; i < kShipmentSlots - 2; ++i)
    AddShipment(kShipOwnGoods, 0, 2 + i % 4, i % kCommodityCount, 1, -1, 0, -1, colonies_[size_t(i) % colonies_.size()]);
  const Totals start = Count();
  Route(20, kOfferStanding, kWood);
  Route(30, 0, kMetal);
  RunTurns(start);
}

}  // namespace
