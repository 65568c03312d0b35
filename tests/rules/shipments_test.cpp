// The shipment table: transit times, the delivery countdown, lost goods, the nearest colony,
// the exchange of goods and the byte layout of the "TRAD" body.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "model/command_queue.h"
#include "model/command_table.h"
#include "rules/table_chunks.h"
#include "tests/rules/trade_fixture.h"

namespace {

// Each test starts from TradeTest::SetUp: seven seats and empty shipment, offer and agreement
// tables and command queue; kHome and kOther are two colony ids of seat 0.
class ShipmentsTest : public TradeTest {
 protected:
  const ThingId kHome = IdOf(0, 10);
  const ThingId kOther = IdOf(0, 20);
};

TEST_F(ShipmentsTest, TransitTakesOneTurnPerThirtyCellsAndOneMore) {
  struct Case {
    int32_t cells;
    int32_t turns;
  };
  // The cases fit turns = cells / 30 + 1 with integer division: 59 cells give 1 + 1 = 2, and 60
  // give 2 + 1 = 3.
  for (const Case& c : {Case{0, 1}, Case{29, 1}, Case{30, 2}, Case{59, 2}, Case{60, 3}}) {
    // The table is cleared each round so the new shipment is read from slot 0, and the far colony
    // is placed only after shipping, so home is seat 0's sole colony and therefore the nearest.
    ClearShipments();
    Colony* home = Place(kHome, 0, 10, 10);
    ShipToNearestColony(0, kWood, 5, 10 + c.cells, 10);
    EXPECT_EQ(GetShipment(0)->turnsLeft, c.turns) << c.cells;
    Colony* far = Place(kOther, 0, 10 + c.cells, 10);
    // ShipmentTurns must agree with the turns stored by ShipToNearestColony and must not depend on
    // direction.
    EXPECT_EQ(ShipmentTurns(home, far), c.turns) << c.cells;
    EXPECT_EQ(ShipmentTurns(far, home), c.turns) << c.cells;
    Remove(kOther);
    Remove(kHome);
  }
}

TEST_F(ShipmentsTest, TheNearestColonyOfTheSeatReceivesAndTheFirstOfEqualOnesWins) {
  // Distance alone does not decide: the other seat's colony on the source cell is skipped, and
  // kOther beats kHome at an equal 10 cells because it was placed first.
  Place(IdOf(1, 5), 1, 50, 50);  // nearest, but another seat's
  Place(kOther, 0, 40, 50);      // 10 cells west
  Place(kHome, 0, 60, 50);       // 10 cells east, later in the list
  Place(IdOf(0, 30), 0, 50, 62);  // 12 cells
  ShipToNearestColony(0, kMetal, 40, 50, 50);
  const Shipment& s = *GetShipment(0);
  EXPECT_EQ(s.toColony, kOther);
  // A shipment to the nearest colony carries the seat's own goods, with tag 0, -1 for the sending
  // player and colony, and the seat as receiver.
  EXPECT_EQ(s.kind, kShipOwnGoods);
  EXPECT_EQ(s.tag, 0);
  EXPECT_EQ(s.fromPlayer, -1);
  EXPECT_EQ(s.fromColony, -1);
  EXPECT_EQ(s.toPlayer, 0);
  EXPECT_EQ(s.good, kMetal);
  EXPECT_EQ(s.amount, 40);
  ShipToNearestColony(3, kMetal, 40, 50, 50);  // a seat without colonies
  // With no colony to receive them the goods are not queued, so only the first shipment holds a
  // slot.
  EXPECT_EQ(UsedShipments(), 1);
}

TEST_F(ShipmentsTest, GoodsArriveAtTheDeliveryThatBringsTheirTurnsToZero) {
  Place(kHome, 0, 10, 10, {0, 0, 0, 0, 0});
  ASSERT_EQ(AddShipment(kShipMarket, 0, 3, kGoods, 30, -1, 0, -1, kHome), 1);
  ASSERT_EQ(AddShipment(kShipMarket, 0, 1, kWood, 1, -1, 0, -1, kHome), 1);
  ASSERT_EQ(AddShipment(kShipMarket, 0, 0, kCrops, 7, -1, 0, -1, kHome), 1);
  ASSERT_EQ(AddShipment(kDroppedKinds, 0, 1, kGold, 9, -1, 0, -1, kHome), 1);
  // Each row is the store after one pass. The wood's 1 turn falls to 0 on pass 0, so its 1
  // arrives; the goods' 3 turns reach 0 on pass 2, adding 30. The crops start at 0 turns, no pass
  // brings them to zero, and they never arrive; the dropped kind's 9 never arrives either.
  const std::vector<std::vector<int32_t>> expected = {
      {0, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, {0, 0, 30, 1, 0}, {0, 0, 30, 1, 0}};
  for (size_t pass = 0; pass < expected.size(); ++pass) {
    DeliverShipments();
    for (int32_t good = 0; good < kCommodityCount; ++good)
      EXPECT_EQ(Stock(kHome, good), expected[pass][good]) << pass << " " << good;
  }
  // All four slots are free after four passes, whether their goods were delivered or not.
  EXPECT_EQ(UsedShipments(), 0);
}

TEST_F(ShipmentsTest, GoodsForADestroyedColonyAreLost) {
  Colony* gone = Place(kOther, 0, 10, 10, {0, 0, 0, 0, 0});
  Place(kHome, 0, 12, 10, {0, 0, 0, 0, 0});
  AddShipment(kShipOwnGoods, 0, 1, kWood, 50, 0, 0, kHome, kOther);
  // The store id is taken before Destroy so the lot can still be found afterwards and checked for
  // the 50 wood.
  const ThingId store = gone->storeId;
  gone->Destroy();
  DeliverShipments();
  EXPECT_EQ(UsedShipments(), 0);
  EXPECT_EQ(static_cast<CommodityLot*>(FindThing(store))->amount[kWood], 0);
  // The goods are lost, not returned to the sending colony.
  EXPECT_EQ(Stock(kHome, kWood), 0);
}

TEST_F(ShipmentsTest, AFullTableLosesTheGoods) {
  Place(kHome, 0, 10, 10);
  // AddShipment returns 1 while a slot is free and 0 once every slot is taken; ShipToNearestColony
  // then queues nothing either.
  for (int32_t i = 0; i < kShipmentSlots; ++i)
    ASSERT_EQ(AddShipment(kShipOwnGoods, 0, 5, kWood, 1, -1, 0, -1, kHome), 1);
  EXPECT_EQ(AddShipment(kShipOwnGoods, 0, 5, kWood, 1, -1, 0, -1, kHome), 0);
  ShipToNearestColony(0, kWood, 10, 10, 10);
  EXPECT_EQ(CountFreeShipments(), 0);
  // Setting slot 500's tag to kFreeShipment frees it, and the next AddShipment fills that very
  // slot, writing its tag 7 there.
  GetShipment(500)->tag = kFreeShipment;
  EXPECT_EQ(AddShipment(kShipToll, 7, 2, kGold, 3, 1, 0, -1, kHome), 1);
  EXPECT_EQ(GetShipment(500)->tag, 7);
}

// The store after command 24 was queued on the playing machine, and after turn processing
// replayed it on the game saved before the turn.
TEST_F(ShipmentsTest, AnExchangeQueuedAndReplayedChangesTheStoreOnce) {
  // With seat 0 playing, issuing applies the exchange at once: 100 wood leave and 10 metal arrive,
  // so 500 becomes 400 and 510, and the colony is flagged as changed by trade.
  host_.currentPlayer = 0;
  Place(kHome, 0, 10, 10, {500, 500, 500, 500, 500});
  IssueExchangeGoods(kPhaseTurnUpdate, nullptr, 0, kHome, kWood, 100, kMetal, 10);
  EXPECT_EQ(Stock(kHome, kWood), 400);
  EXPECT_EQ(Stock(kHome, kMetal), 510);
  EXPECT_NE(FindThing(kHome)->flags & kThingChangedByTrade, 0);
  for (int32_t good = 0; good < kCommodityCount; ++good) SetStock(kHome, good, 500);
  host_.currentPlayer = -1;
  // Replaying the queued record in the apply phase and then the turn update must give the result
  // of a single exchange, with gold untouched.
  RunCommands(kPhaseApply);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(Stock(kHome, kWood), 400);
  EXPECT_EQ(Stock(kHome, kMetal), 510);
  EXPECT_EQ(Stock(kHome, kGold), 500);
}

TEST_F(ShipmentsTest, ExchangesThatNoWindowIssuesAreIgnored) {
  Place(kHome, 0, 10, 10, {500, 500, 500, 500, 500});
  struct Case {
    const char* name;
    int32_t player;
    ThingId colony;
    int32_t goodA;
    int32_t goodB;
  };
  const Case cases[] = {{"another seat's colony", 1, kHome, kWood, kMetal},
                        {"no colony", 0, IdOf(0, 99), kWood, kMetal},
                        {"good A above 4", 0, kHome, 5, kMetal},
                        {"good A below 0", 0, kHome, -1, kMetal},
                        {"good B above 4", 0, kHome, kWood, 5}};
  for (const Case& c : cases) {
    // The record is built by hand: command byte, player byte, then little-endian words at 4
    // (colony), 8 (good A), 12 (amount A, 100), 16 (good B) and 20 (amount B, 10).
    uint8_t record[kExchangeGoodsSize] = {kCmdExchangeGoods, uint8_t(c.player)};
    PutLe32(record + 4, uint32_t(c.colony));
    PutLe32(record + 8, uint32_t(c.goodA));
    PutLe32(record + 12, 100);
    PutLe32(record + 16, uint32_t(c.goodB));
    PutLe32(record + 20, 10);
    // Each case breaks one check, so the store must keep 500 of all five goods; only goods 0 to 4
    // are accepted.
    OnExchangeGoods(kPhaseApply, record);
    for (int32_t good = 0; good < kCommodityCount; ++good)
      EXPECT_EQ(Stock(kHome, good), 500) << c.name;
  }
}

// The body is big-endian: 100 offers of 93 bytes (the player a signed byte, the tolls and
// partners interleaved), then 1,000 shipments of 33 bytes.
TEST_F(ShipmentsTest, TheTradeBodyMatchesItsByteLayout) {
  // Slot 3 is filled through little-endian setters, but the body is written big-endian: 0x0102 at
  // offset 2 comes out as 01 02, and -20 as FF FF FF EC.
  uint8_t* offer = GetTradeOffer(3);
  offer[0] = 17;
  offer[1] = 0xFE;  // the player byte, as it stands
  PutLe16(offer + 2, 0x0102);
  PutLe32(offer + kOfferTargetOffset, 0x01000007);
  PutLe32(offer + kOfferGoodOffset, kWood);
  PutLe32(offer + kOfferPriceOffset, 3);
  PutLe32(offer + kOfferQuantityOffset, -20);
  PutLe32(offer + kOfferColonyOffset, 0x01000005);
  PutLe32(offer + kOfferTollsOffset + 4 * 2, 2);
  PutLe32(offer + kOfferPartnersOffset + 4 * 2, 0x02000009);
  PutLe32(offer + kOfferTypeOffset, kOfferRoute);
  PutLe32(offer + kOfferTurnOffset, 12);
  PutLe32(offer + kOfferTradedOffset, 40);
  offer[kOfferFlagsOffset] = kOfferStanding;
  AddShipment(kShipToll, 0x0A0B0C0D, 4, kMetal, 300, 1, 2, 0x01000001, -1);

  const Bytes bytes = Saved(WriteTradeChunk);
  // 100 offers of 93 bytes plus 1000 shipments of 33 bytes make 9300 + 33000 = 42300 bytes.
  ASSERT_EQ(bytes.size(), size_t(100 * 93 + 1000 * 33));
  const Bytes expectedOffer = {
      17, 0xFE, 0x01, 0x02,                         // kind, player, stamp
      0x01, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 3,        // target, good, price
      0xFF, 0xFF, 0xFF, 0xEC, 0x01, 0, 0, 5,        // quantity -20, colony
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // players 0 and 1: toll, partner
      0, 0, 0, 2, 0x02, 0, 0, 9,                    // player 2
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // players 3, 4
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // players 5, 6
      0, 0, 0, 7, 0, 0, 0, 12, 0, 0, 0, 40, 2};     // type, turn, traded, flags
  ASSERT_EQ(expectedOffer.size(), size_t(93));
  EXPECT_EQ(Bytes(bytes.begin() + 3 * 93, bytes.begin() + 4 * 93), expectedOffer);
  const Bytes freeOffer(bytes.begin(), bytes.begin() + 93);
  // An untouched offer's target, bytes 4 to 7, reads as four FF bytes.
  EXPECT_EQ(Bytes(freeOffer.begin() + 4, freeOffer.begin() + 8), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  const size_t shipments = 100 * 93;
  // One kind byte and eight 32-bit fields (tag, turns, good, amount, from player, to player, from
  // colony, to colony) make 1 + 32 = 33 bytes; the amount 300 is 00 00 01 2C.
  const Bytes expectedShipment = {2,    0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 4, 0, 0, 0, 1,
                                  0,    0,    1,    0x2C, 0,    0, 0, 1, 0, 0, 0, 2, 1,
                                  0,    0,    1,    0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Bytes(bytes.begin() + shipments, bytes.begin() + shipments + 33), expectedShipment);
  // The next slot is free: a kind of 0 and a tag of four FF bytes.
  EXPECT_EQ(Bytes(bytes.begin() + shipments + 33, bytes.begin() + shipments + 38),
            (Bytes{0, 0xFF, 0xFF, 0xFF, 0xFF}));

  ClearTradeOffers();
  ClearShipments();
  // Reading returns the number of bytes consumed. The signed quantity, the raw player byte, the
  // partner, the tag and the -1 colony all come back, and writing again reproduces the body byte
  // for byte.
  EXPECT_EQ(Loaded(bytes, ReadTradeChunk), int32_t(bytes.size()));
  EXPECT_EQ(OfferField(3, kOfferQuantityOffset), -20);
  EXPECT_EQ(GetTradeOffer(3)[1], 0xFE);
  EXPECT_EQ(OfferField(3, kOfferPartnersOffset + 8), 0x02000009);
  EXPECT_EQ(GetShipment(0)->tag, 0x0A0B0C0D);
  EXPECT_EQ(GetShipment(0)->toColony, -1);
  EXPECT_EQ(Saved(WriteTradeChunk), bytes);
}

TEST_F(ShipmentsTest, ATradeBodyWhoseUsedSlotsNameNoCommodityIsRefused) {
  AddShipment(kShipToll, 0, 4, kMetal, 300, 1, 2, 0x01000001, -1);
  // A target of 0 turns offer 1 into a used slot, so its good is checked on reading.
  PutLe32(GetTradeOffer(1) + kOfferTargetOffset, 0);
  const Bytes good = Saved(WriteTradeChunk);
  EXPECT_EQ(Loaded(good, ReadTradeChunk), int32_t(good.size()));
  Bytes badShipment = good;
  // The good field spans bytes 9 to 12 (after kind 1 + tag 4 + turns 4), so byte 12 is its low
  // byte and the good becomes 5, past the last commodity.
  badShipment[100 * 93 + 12] = 5;  // the used shipment's good
  EXPECT_EQ(Loaded(badShipment, ReadTradeChunk), kRefuseChunk);
  Bytes badOffer = good;
  // Byte 8 begins offer 1's good field (after kind, player, stamp and target); 0x80 in its high
  // byte makes the word negative.
  badOffer[93 + 8] = 0x80;  // the used offer's good, negative
  EXPECT_EQ(Loaded(badOffer, ReadTradeChunk), kRefuseChunk);
  Bytes freeSlot = good;
  // Offer 2 and shipment slot 1 are free, so a 9 in their goods' low bytes still loads.
  freeSlot[2 * 93 + 11] = 9;  // a free offer may hold anything
  freeSlot[100 * 93 + 33 + 12] = 9;
  EXPECT_EQ(Loaded(freeSlot, ReadTradeChunk), int32_t(good.size()));
}

TEST_F(ShipmentsTest, RandomTradeBodiesLoadOnlyWithCommoditiesInRange) {
  Place(kHome, 0, 10, 10);
  const Bytes base = Saved(WriteTradeChunk);
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::mt19937 random(seed);
    Bytes bytes = base;
    for (int32_t i = 0; i < 400; ++i) bytes[random() % bytes.size()] = uint8_t(random());
    // A damaged body is either refused whole or read in full; when read, every used shipment must
    // name a commodity in range.
    const int32_t n = Loaded(bytes, ReadTradeChunk);
    if (n == kRefuseChunk) continue;
    EXPECT_EQ(n, int32_t(bytes.size()));
    for (int32_t s = 0; s < kShipmentSlots; ++s) {
      const Shipment& sh = *GetShipment(s);
      if (sh.tag != kFreeShipment) {
        EXPECT_GE(sh.good, 0);
        EXPECT_LT(sh.good, kCommodityCount);
      }
    }
    // Three trade turns then run on whatever tables were loaded.
    for (int32_t pass = 0; pass < 3; ++pass) TradeTurn();
  }
}

}  // namespace
