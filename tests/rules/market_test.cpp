// The market: offers reserved when queued, stored and executed by the turn update, standing
// offers renewed only while their colony holds strictly more than they need, withdrawals, the
// projections, and the records that no trade window issues.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "model/command_queue.h"
#include "model/command_table.h"
#include "rules/colony_projection.h"
#include "tests/rules/trade_fixture.h"

namespace {

// Fixture for the market tests. Every helper acts for seat 0, and offers default to kHome. Offer
// only queues a record, so a test must run the queue before an offer is stored in a slot.
class MarketTest : public TradeTest {
 protected:
  const ThingId kHome = IdOf(0, 10);
  const ThingId kTarget = IdOf(0, 20);

  // Both arrays are indexed by seat, as the route test shows when it puts seat 2's toll at index
  // 2. Tests fill partners with -1 so that seats without a toll name no colony.
  struct Route {
    std::array<int32_t, 7> tolls{};
    std::array<int32_t, 7> partners{};
  };
  // Queues an offer of seat 0's home colony (its reservation made at once).
  void Offer(int32_t type, int32_t good, int32_t quantity, int32_t price, uint8_t flags,
             ThingId target = 0, const Route* route = nullptr, ThingId colony = kNoThing) {
    // Passing kNoThing as the colony means kHome. Without a route, both pointers are passed as
    // null.
    IssueTradeOffer(kPhaseTurnUpdate, nullptr, 0, quantity, colony == kNoThing ? kHome : colony,
                    target, price, good, flags, type, route ? route->tolls.data() : nullptr,
                    route ? route->partners.data() : nullptr);
  }
  // Turn processing after the queue has been played: the records' second phase, then the
  // trade steps of the end-of-turn update.
  static void ProcessTurn() {
    // Clearing the queue after it has run keeps a later RunCommands from storing the same offers a
    // second time. TradeTurn then executes what was stored.
    RunCommands(kPhaseTurnUpdate);
    ClearCommandQueue();
    TradeTurn();
  }
  // Player, colony and good are read back from the stored slot, so the record matches its offer.
  // New quantity and price stay 0, because the withdrawal test refuses a record that carries
  // either one.
  static void Withdraw(int32_t slot) {
    IssueTrade(kPhaseTurnUpdate, nullptr, GetTradeOffer(slot)[kOfferPlayerOffset], 0,
               OfferField(slot, kOfferColonyOffset), 0, OfferField(slot, kOfferGoodOffset), slot);
    RunCommands(kPhaseTurnUpdate);
    ClearCommandQueue();
  }
  // A slot counts unless its target is kFreeOffer. A sale stores target 0, and the standing-offer
  // test shows such a slot is not free, so kFreeOffer is not 0.
  static int32_t CountStoredOffers() {
    int32_t n = 0;
    for (int32_t slot = 0; slot < kTradeOfferSlots; ++slot)
      n += OfferField(slot, kOfferTargetOffset) != kFreeOffer ? 1 : 0;
    return n;
  }
};

// Ten goods at price 7 pay 10 × 7 = 70 gold. The goods are taken from the store when the offer is
// queued, so 100 becomes 90 before any turn runs. The stored offer lands in slot 1.
TEST_F(MarketTest, AOneTimeSalePaysItsGoldTwoTurnsLaterAndIsFreedAtTheNextPass) {
  Place(kHome, 0, 10, 10, {0, 0, 100, 0, 0});
  Offer(kOfferSale, kGoods, 10, 7, 0);
  EXPECT_EQ(Stock(kHome, kGoods), 90);
  ProcessTurn();
  EXPECT_EQ(OfferField(1, kOfferQuantityOffset), 0);
  EXPECT_EQ(OfferField(1, kOfferTradedOffset), 10);
  const Shipment& s = *GetShipment(0);
  EXPECT_EQ(s.kind, kShipMarket);
  EXPECT_EQ(s.good, kGold);
  EXPECT_EQ(s.amount, 70);
  EXPECT_EQ(s.turnsLeft, kMarketTransitTurns);
  EXPECT_EQ(s.toColony, kHome);
  EXPECT_EQ(s.toPlayer, 0);
  EXPECT_EQ(s.fromPlayer, -1);
  // The first pass after execution frees the spent one-time offer, but its gold is still in
  // transit.
  TradeTurn();
  EXPECT_EQ(OfferField(1, kOfferTargetOffset), kFreeOffer);
  EXPECT_EQ(Stock(kHome, kGold), 0);
  // The second pass delivers the shipment and leaves no slot used.
  TradeTurn();
  EXPECT_EQ(Stock(kHome, kGold), 70);
  EXPECT_EQ(Stock(kHome, kGoods), 90);
  EXPECT_EQ(UsedShipments(), 0);
}

// The renewal rule is strict. The store must hold more than the offer needs, not the same amount.
// A route that cannot renew is paused with a negated quantity rather than dropped.
TEST_F(MarketTest, AStandingOfferRenewsOnlyWhenTheStoreHoldsStrictlyMore) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t good;
    int32_t quantity;
    int32_t price;
    int32_t heldAfterIssue;  // of the good, or of gold for a purchase
    int32_t nextQuantity;
    int32_t heldAfterPass;
  };
  const Case cases[] = {
      {"a sale of 10 with 10 left", kOfferSale, kGoods, 10, 5, 10, 0, 10},
      {"a sale of 10 with 11 left", kOfferSale, kGoods, 10, 5, 11, 10, 1},
      {"a purchase of 5 at 20 with 100 gold", kOfferPurchase, kMetal, 5, 20, 100, 0, 100},
      {"a purchase of 5 at 20 with 101 gold", kOfferPurchase, kMetal, 5, 20, 101, 5, 1},
      {"a route of 10 with 10 left", kOfferRoute, kWood, 10, 0, 10, -10, 10},
      {"a route of 10 with 11 left", kOfferRoute, kWood, 10, 0, 11, 10, 1},
  };
  for (const Case& c : cases) {
    ClearTradeOffers();
    ClearShipments();
    Place(kHome, 0, 10, 10, {0, 0, 0, 0, 0});
    Place(kTarget, 0, 20, 10, {0, 0, 0, 0, 0});
    // A purchase reserves gold, quantity × price, and not the good it buys.
    const int32_t held = c.type == kOfferPurchase ? kGold : c.good;
    const int32_t reserved = c.type == kOfferPurchase ? c.quantity * c.price : c.quantity;
    // The stock is set so that exactly heldAfterIssue is left once the reservation is taken. For
    // example, the purchase of 5 at 20 reserves 100 from 200, which leaves 100.
    SetStock(kHome, held, c.heldAfterIssue + reserved);
    Offer(c.type, c.good, c.quantity, c.price, kOfferStanding, c.type == kOfferRoute ? kTarget : 0);
    EXPECT_EQ(Stock(kHome, held), c.heldAfterIssue) << c.name;
    ProcessTurn();
    EXPECT_EQ(OfferField(1, kOfferQuantityOffset), c.nextQuantity) << c.name;
    EXPECT_EQ(Stock(kHome, held), c.heldAfterPass) << c.name;
    // Each case executes once and makes one shipment, whether the offer renews or not.
    EXPECT_EQ(UsedShipments(), 1) << c.name;
    TradeTurn();
    // Only an offer whose next quantity is 0 is freed. The paused route, at -10, keeps its slot.
    EXPECT_EQ(OfferField(1, kOfferTargetOffset) == kFreeOffer, c.nextQuantity == 0) << c.name;
    // The colonies are removed so the next case's Place starts from a clean store.
    Remove(kTarget);
    Remove(kHome);
  }
}

// The price of 3 equals the sum of the tolls, 2 + 1. The refusal test rejects tolls of 2 + 2
// against a price of 3. The target receives 20 − 3 = 17. Each toll travels separately and arrives
// after the transit for its own distance.
TEST_F(MarketTest, ARouteShipsTheQuantityLessTheTollsAndEachTollAfterItsOwnTransit) {
  Place(kHome, 0, 10, 10, {0, 0, 0, 100, 0});
  Place(kTarget, 0, 50, 10, {0, 0, 0, 0, 0});  // 40 cells: 5,120 world units, 3 turns
  const ThingId second = IdOf(2, 10), fourth = IdOf(4, 10);
  Place(second, 2, 10, 45, {0, 0, 0, 0, 0});   // 35 cells: 2 turns
  Place(fourth, 4, 10, 100, {0, 0, 0, 0, 0});  // 90 cells: 4 turns
  Route route;
  route.partners.fill(-1);
  route.tolls[2] = 2;
  route.partners[2] = second;
  route.tolls[4] = 1;
  route.partners[4] = fourth;
  // 20 of the 100 wood are reserved when the offer is queued.
  Offer(kOfferRoute, kWood, 20, 3, 0, kTarget, &route);
  EXPECT_EQ(Stock(kHome, kWood), 80);
  ProcessTurn();
  // Three shipments are made: the goods for the target in slot 0, and one toll shipment for each
  // partner.
  EXPECT_EQ(UsedShipments(), 3);
  const Shipment& toll = *GetShipment(1);
  EXPECT_EQ(toll.kind, kShipToll);
  EXPECT_EQ(toll.fromPlayer, 0);
  EXPECT_EQ(toll.fromColony, kHome);
  EXPECT_EQ(toll.toPlayer, 2);
  EXPECT_EQ(GetShipment(0)->kind, kShipOwnGoods);
  // Each row holds the stock of target, seat 2 and seat 4 after one more pass. Seat 2's toll
  // arrives after 2 passes, the target's 17 after 3, and seat 4's toll after 4.
  const std::vector<std::array<int32_t, 3>> arrivals = {{0, 0, 0}, {0, 2, 0}, {17, 2, 0}, {17, 2, 1}};
  for (size_t pass = 0; pass < arrivals.size(); ++pass) {
    TradeTurn();
    EXPECT_EQ(Stock(kTarget, kWood), arrivals[pass][0]) << pass;
    EXPECT_EQ(Stock(second, kWood), arrivals[pass][1]) << pass;
    EXPECT_EQ(Stock(fourth, kWood), arrivals[pass][2]) << pass;
  }
  // Nothing of the 20 reserved comes back to home.
  EXPECT_EQ(Stock(kHome, kWood), 80);
}

// With 30 wood, queuing reserves 20 and leaves 10. Executing ships the 20. The renewal would need
// 20 but only 10 are held, so the route pauses at -20 with nothing reserved, and withdrawing it
// returns nothing.
TEST_F(MarketTest, AWithdrawnPausedRouteReturnsNothing) {
  Place(kHome, 0, 10, 10, {0, 0, 0, 30, 0});
  Place(kTarget, 0, 20, 10, {0, 0, 0, 0, 0});
  Offer(kOfferRoute, kWood, 20, 0, kOfferStanding, kTarget);
  ProcessTurn();
  ASSERT_EQ(OfferField(1, kOfferQuantityOffset), -20);
  TradeTurn();  // a paused route stays
  EXPECT_EQ(OfferField(1, kOfferTargetOffset), kTarget);
  Withdraw(1);
  EXPECT_EQ(OfferField(1, kOfferTargetOffset), kFreeOffer);
  EXPECT_EQ(Stock(kHome, kWood), 10);
}

// Queuing reserves 10 goods (100 → 90). Executing and renewing reserves 10 more, because 90 > 10,
// which leaves 80. Withdrawing returns only the renewed 10.
TEST_F(MarketTest, AWithdrawnStandingSaleReturnsItsGoodsNotGold) {
  Place(kHome, 0, 10, 10, {0, 0, 100, 0, 0});
  Offer(kOfferSale, kGoods, 10, 7, kOfferStanding);
  ProcessTurn();
  EXPECT_EQ(Stock(kHome, kGoods), 80);
  Withdraw(1);
  EXPECT_EQ(OfferField(1, kOfferTargetOffset), kFreeOffer);
  EXPECT_EQ(Stock(kHome, kGoods), 90);
  EXPECT_EQ(Stock(kHome, kGold), 0);
  TradeTurn();
  TradeTurn();
  EXPECT_EQ(Stock(kHome, kGold), 70);  // the first sale still pays
}

// 4 × 25 = 100 gold is reserved at queue time (1000 → 900) and again at renewal (→ 800).
// Withdrawing returns one reservation.
TEST_F(MarketTest, AWithdrawnPurchaseReturnsItsGold) {
  Place(kHome, 0, 10, 10, {1000, 0, 0, 0, 0});
  Offer(kOfferPurchase, kCrops, 4, 25, kOfferStanding);
  ProcessTurn();
  EXPECT_EQ(Stock(kHome, kGold), 800);
  Withdraw(1);
  EXPECT_EQ(Stock(kHome, kGold), 900);
}

// Each offer reserves 1 good, so 1000 becomes 900. Slot 0 stays free, as in the other tests where
// the first offer lands in slot 1. Only 99 offers are stored, and the dropped offer's 1 good goes
// back to the store (→ 901).
TEST_F(MarketTest, TheHundredthOfferOfATurnIsDroppedAndItsReservationReturned) {
  Place(kHome, 0, 10, 10, {0, 0, 1000, 0, 0});
  for (int32_t i = 0; i < 100; ++i) Offer(kOfferSale, kGoods, 1, 2, kOfferStanding);
  EXPECT_EQ(Stock(kHome, kGoods), 900);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(CountStoredOffers(), 99);
  EXPECT_EQ(OfferField(0, kOfferTargetOffset), kFreeOffer);
  EXPECT_EQ(Stock(kHome, kGoods), 901);
}

// The store changes once when the queued offer is replayed on the game saved before the turn.
TEST_F(MarketTest, AnOfferQueuedAndReplayedReservesOnce) {
  Place(kHome, 0, 10, 10, {0, 0, 100, 0, 0});
  // While seat 0 is the playing seat, issuing the offer reserves at once.
  host_.currentPlayer = 0;
  Offer(kOfferSale, kGoods, 10, 7, 0);
  EXPECT_EQ(Stock(kHome, kGoods), 90);
  SetStock(kHome, kGoods, 100);  // the game saved before the turn
  // With no playing seat, running the same record in both phases must reserve 10 from the restored
  // 100, and it must do so once.
  host_.currentPlayer = -1;
  RunCommands(kPhaseApply);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(Stock(kHome, kGoods), 90);
  EXPECT_EQ(CountStoredOffers(), 1);
  ClearCommandQueue();
  // Three passes are needed: one to execute the sale, one for transit, one for delivery.
  TradeTurn();
  TradeTurn();
  TradeTurn();
  EXPECT_EQ(Stock(kHome, kGold), 70);
}

// Offers were reserved when queued: 12 gold, 10 goods and 6 wood, which leaves 988 gold. The sale
// of metal belongs to kTarget, so home's projections leave it out.
TEST_F(MarketTest, TheProjectionsReadTheQueueTheTableTheShipmentsAndTheAgreements) {
  AddSeat(0, 1);  // nation 1 earns 5 % on its gold
  Colony* home = Place(kHome, 0, 10, 10, {1000, 1000, 1000, 1000, 1000});
  Place(kTarget, 0, 20, 10);
  Offer(kOfferSale, kGoods, 10, 5, kOfferStanding);
  Offer(kOfferPurchase, kCrops, 4, 3, 0);
  Offer(kOfferRoute, kWood, 6, 0, kOfferStanding, kTarget);
  Offer(kOfferSale, kMetal, 3, 2, 0, 0, nullptr, kTarget);  // another colony's
  // A standing purchase of 2 metal at 10 is written straight into slot 5, so no reservation is
  // made for it.
  uint8_t* stored = GetTradeOffer(5);
  stored[kOfferPlayerOffset] = 0;
  PutLe32(stored + kOfferTargetOffset, 0);
  PutLe32(stored + kOfferColonyOffset, uint32_t(kHome));
  PutLe32(stored + kOfferTypeOffset, kOfferPurchase);
  PutLe32(stored + kOfferGoodOffset, kMetal);
  PutLe32(stored + kOfferQuantityOffset, 2);
  PutLe32(stored + kOfferPriceOffset, 10);
  stored[kOfferFlagsOffset] = kOfferStanding;
  // Two shipments are bound for home: 9 wood and 4 metal. The 100 wood goes to kTarget and does
  // not count for home.
  AddShipment(kShipMarket, 0, 1, kWood, 9, -1, 0, -1, kHome);
  AddShipment(kShipMarket, 0, 3, kMetal, 4, -1, 0, -1, kHome);
  AddShipment(kShipMarket, 0, 1, kWood, 100, -1, 0, -1, kTarget);
  TradeAgreement buy{};
  buy.type = tradeMotherBuy;
  buy.thingA = kHome;
  buy.goodB = kGold;
  buy.amountB = 20;
  buy.flags = kAgreementStanding;
  InsertAgreement(GetAgreementList(), buy);
  // A copy of the agreement marked failed. The balance takes only one agreement's 20 gold.
  TradeAgreement failed = buy;
  failed.flags |= kAgreementFailed;
  InsertAgreement(GetAgreementList(), failed);

  CommodityLot lot;
  GetGoodsReservedByOffers(home, &lot);
  // The reserved amounts come from the queued offers only: the purchase's 4 × 3 = 12 gold and the
  // sale's 10 goods. The route's 6 wood and the stored purchase do not appear.
  EXPECT_EQ(std::vector<int32_t>(lot.amount, lot.amount + 5), (std::vector<int32_t>{12, 0, 10, 0, 0}));
  GetGoodsIncoming(home, &lot);
  // Incoming holds gold 50 from the queued sale (10 × 5), 4 crops from the queued purchase, 9 wood
  // and 4 metal from the shipments.
  EXPECT_EQ(std::vector<int32_t>(lot.amount, lot.amount + 5), (std::vector<int32_t>{50, 4, 0, 9, 4}));
  ProjectTradeBalance(home, &lot);
  // Gold: 5 % of the 988 left after the purchase's reservation, the stored purchase, the
  // agreement. Goods: the standing sale. Wood: the standing route and the shipment due.
  EXPECT_EQ(std::vector<int32_t>(lot.amount, lot.amount + 5), (std::vector<int32_t>{49 - 20 - 20, 0, -10, 3, 0}));
}

// Two one-time sales are stored. Every shipment slot is then filled, so the market pass executes
// neither sale.
TEST_F(MarketTest, APassThatFindsTooFewShipmentSlotsEndsAndLeavesTheOffersForLater) {
  Place(kHome, 0, 10, 10, {0, 0, 100, 0, 0});
  Offer(kOfferSale, kGoods, 10, 7, 0);
  Offer(kOfferSale, kGoods, 5, 7, 0);
  RunCommands(kPhaseTurnUpdate);
  ClearCommandQueue();
  for (int32_t i = 0; i < kShipmentSlots; ++i) AddShipment(kShipOwnGoods, 0, 50, kWood, 1, -1, 0, -1, kTarget);
  RunMarket();
  EXPECT_EQ(OfferField(1, kOfferQuantityOffset), 10);
  EXPECT_EQ(OfferField(1, kOfferTradedOffset), 0);
  EXPECT_EQ(OfferField(2, kOfferQuantityOffset), 5);
  EXPECT_EQ(UsedShipments(), kShipmentSlots);
  // Two slots are freed. The first sale takes slot 7 and pays 70 gold. The second sale stays at 5
  // even though slot 8 is still free.
  GetShipment(7)->tag = kFreeShipment;
  GetShipment(8)->tag = kFreeShipment;
  RunMarket();
  EXPECT_EQ(OfferField(1, kOfferQuantityOffset), 0);
  EXPECT_EQ(GetShipment(7)->amount, 70);
  EXPECT_EQ(OfferField(2, kOfferQuantityOffset), 5);
}

// The toll partner is destroyed after the route is stored. Its toll of 4 is neither shipped nor
// returned, so the target's shipment carries 20 − 4 = 16. The sale that follows is still executed.
TEST_F(MarketTest, ATollForAVanishedColonyIsLostAndThePassGoesOn) {
  Place(kHome, 0, 10, 10, {0, 0, 100, 100, 0});
  Place(kTarget, 0, 20, 10, {0, 0, 0, 0, 0});
  Colony* gone = Place(IdOf(3, 10), 3, 15, 10);
  Route route;
  route.partners.fill(-1);
  route.tolls[3] = 4;
  route.partners[3] = IdOf(3, 10);
  Offer(kOfferRoute, kWood, 20, 4, 0, kTarget, &route);
  Offer(kOfferSale, kGoods, 10, 7, 0);
  RunCommands(kPhaseTurnUpdate);
  ClearCommandQueue();
  gone->Destroy();
  RunMarket();
  EXPECT_EQ(UsedShipments(), 2);
  EXPECT_EQ(GetShipment(0)->amount, 16);
  EXPECT_EQ(GetShipment(1)->amount, 70);
}

// Each case damages one field of an otherwise valid purchase record: 10 wood at 3, from kHome, for
// seat 0. The record must change no stock and store no offer in either phase.
TEST_F(MarketTest, OffersThatNoTradeWindowIssuesAreIgnored) {
  Place(kHome, 0, 10, 10, {100000, 100000, 100000, 100000, 100000});
  Place(IdOf(1, 10), 1, 30, 30);
  Place(kTarget, 0, 20, 10);
  struct Case {
    const char* name;
    std::function<void(uint8_t*)> damage;
  };
  const Case cases[] = {
      {"another seat's colony", [&](uint8_t* r) { PutLe32(r + kOfferColonyOffset, uint32_t(IdOf(1, 10))); }},
      {"no colony", [&](uint8_t* r) { PutLe32(r + kOfferColonyOffset, uint32_t(IdOf(0, 77))); }},
      {"good 5", [](uint8_t* r) { PutLe32(r + kOfferGoodOffset, 5); }},
      {"good -1", [](uint8_t* r) { PutLe32(r + kOfferGoodOffset, uint32_t(-1)); }},
      {"type 4", [](uint8_t* r) { PutLe32(r + kOfferTypeOffset, 4); }},
      {"type 8", [](uint8_t* r) { PutLe32(r + kOfferTypeOffset, 8); }},
      {"a negative quantity", [](uint8_t* r) { PutLe32(r + kOfferQuantityOffset, uint32_t(-10)); }},
      {"a negative price", [](uint8_t* r) { PutLe32(r + kOfferPriceOffset, uint32_t(-1)); }},
      {"a product beyond 32 bits",
       [](uint8_t* r) {
         PutLe32(r + kOfferQuantityOffset, 65536);
         PutLe32(r + kOfferPriceOffset, 32768);
       }},
      {"a negative toll", [](uint8_t* r) { PutLe32(r + kOfferTollsOffset + 4, uint32_t(-1)); }},
      {"route tolls above the price",
       [&](uint8_t* r) {
         PutLe32(r + kOfferTypeOffset, kOfferRoute);
         PutLe32(r + kOfferTargetOffset, uint32_t(kTarget));
         PutLe32(r + kOfferTollsOffset + 4, 2);
         PutLe32(r + kOfferTollsOffset + 8, 2);
       }},
      {"a route price above the quantity",
       [&](uint8_t* r) {
         PutLe32(r + kOfferTypeOffset, kOfferRoute);
         PutLe32(r + kOfferTargetOffset, uint32_t(kTarget));
         PutLe32(r + kOfferPriceOffset, 11);
       }},
  };
  for (const Case& c : cases) {
    // Byte 0 is the command kind and byte 1 is seat 0. Every other field starts at zero, including
    // the target and all tolls.
    uint8_t record[kTradeOfferSize] = {kCmdTradeOffer, 0};
    PutLe32(record + kOfferGoodOffset, kWood);
    PutLe32(record + kOfferPriceOffset, 3);
    PutLe32(record + kOfferQuantityOffset, 10);
    PutLe32(record + kOfferColonyOffset, uint32_t(kHome));
    PutLe32(record + kOfferTypeOffset, kOfferPurchase);
    c.damage(record);
    OnTradeOffer(kPhaseApply, record);
    OnTradeOffer(kPhaseTurnUpdate, record);
    for (int32_t good = 0; good < kCommodityCount; ++good)
      EXPECT_EQ(Stock(kHome, good), 100000) << c.name;
    EXPECT_EQ(CountStoredOffers(), 0) << c.name;
  }
}

// The standing sale is stored in slot 1 with 90 goods left. Each withdrawal record is bad in one
// way and must leave both unchanged.
TEST_F(MarketTest, WithdrawalsThatNoTradeWindowIssuesAreIgnored) {
  Place(kHome, 0, 10, 10, {0, 0, 100, 0, 0});
  Offer(kOfferSale, kGoods, 10, 7, kOfferStanding);
  RunCommands(kPhaseTurnUpdate);
  ClearCommandQueue();
  struct Case {
    const char* name;
    int32_t player;
    int32_t index;
    int32_t newQuantity;
    int32_t newPrice;
  };
  const Case cases[] = {{"index 100", 0, 100, 0, 0},      {"index -1", 0, -1, 0, 0},
                        {"a free slot", 0, 2, 0, 0},      {"another seat's offer", 1, 1, 0, 0},
                        {"a new quantity", 0, 1, 5, 0},   {"a new price", 0, 1, 0, 1}};
  for (const Case& c : cases) {
    // The index goes at byte 4, the new price at byte 12 and the new quantity at byte 16. A
    // withdrawal must carry 0 in both of the last two.
    uint8_t record[kTradeSize] = {kCmdTrade, uint8_t(c.player)};
    PutLe32(record + 4, uint32_t(c.index));
    PutLe32(record + 12, uint32_t(c.newPrice));
    PutLe32(record + 16, uint32_t(c.newQuantity));
    OnTrade(kPhaseTurnUpdate, record);
    // A target of 0 is the stored sale's own target, so the offer is still in its slot.
    EXPECT_EQ(OfferField(1, kOfferTargetOffset), 0) << c.name;
    EXPECT_EQ(Stock(kHome, kGoods), 90) << c.name;
  }
}

}  // namespace
