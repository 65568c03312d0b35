// Offers are reserved when their command is queued (and again when the turn is replayed on the
// game saved before it), stored by the turn update and executed by the market pass of the same
// update. A standing offer reserves the next turn's goods or gold at each pass while its colony
// holds strictly more than it needs; otherwise a sale or purchase ends and a route shipment is
// paused. Before the pass changes an offer it makes sure the shipment table has room for all
// the shipments of the execution.
#include "rules/trade.h"

#include <cstring>

#include "engine/byte_order.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/model_state.h"
#include "model/thing_store.h"
#include "model/trade_offers.h"
#include "rules/shipments.h"

namespace {
// Offsets of command 18 after its 4-byte head. +32 is never written and stays 0 from the zeroed
// record.
constexpr int32_t kTradeIndexOffset = 4;
constexpr int32_t kTradeGoodOffset = 8;
constexpr int32_t kTradePriceOffset = 12;
constexpr int32_t kTradeQuantityOffset = 16;
constexpr int32_t kTradeColonyOffset = 20;
constexpr int32_t kTradeOneOffset = 24;
constexpr int32_t kTradeTurnOffset = 28;

constexpr int32_t kExchangeColonyOffset = 4;
constexpr int32_t kExchangeGoodAOffset = 8;
constexpr int32_t kExchangeAmountAOffset = 12;
constexpr int32_t kExchangeGoodBOffset = 16;
constexpr int32_t kExchangeAmountBOffset = 20;

// The free shipment slots one match needs. ExecuteTradeMatch refuses with fewer, and SlotsNeeded
// starts from this number.
constexpr int32_t kMatchSlots = 2;

int32_t Get(const uint8_t* r, int32_t offset) { return GetLeS32(r + offset); }
void Put(uint8_t* r, int32_t offset, int32_t v) { PutLe32(r + offset, uint32_t(v)); }
// Each toll and partner array holds kOfferTollPlayers 4-byte entries; entry k lies at base + 4 *
// k.
int32_t Toll(const uint8_t* offer, int32_t k) { return Get(offer, kOfferTollsOffset + 4 * k); }
int32_t Partner(const uint8_t* offer, int32_t k) {
  return Get(offer, kOfferPartnersOffset + 4 * k);
}

bool GoodInRange(int32_t good) { return good >= 0 && good < kCommodityCount; }
bool IsStanding(const uint8_t* offer) { return offer[kOfferFlagsOffset] & kOfferStanding; }

// Saturates instead of wrapping: a store at INT32_MAX - 5 that gets 10 back ends at INT32_MAX.
int32_t Clamp32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The colony named by the id when it belongs to the player.
Colony* OwnColony(int32_t colonyId, int32_t player) {
  Colony* colony = FindTradeColony(colonyId);
  return colony && colony->owner == player ? colony : nullptr;
}

// A command 17 that a trade window could have issued.
bool OfferRecordFits(const uint8_t* r) {
  const int32_t type = Get(r, kOfferTypeOffset);
  const int32_t quantity = Get(r, kOfferQuantityOffset);
  const int32_t price = Get(r, kOfferPriceOffset);
  if (!OwnColony(Get(r, kOfferColonyOffset), CommandPlayerOf(r))) return false;
  if (!GoodInRange(Get(r, kOfferGoodOffset))) return false;
  if (type != kOfferSale && type != kOfferPurchase && type != kOfferRoute) return false;
  // The product is taken in 64 bits, so the check cannot overflow itself. Quantity 100,000 at
  // price 30,000 gives 3,000,000,000 and is refused.
  if (quantity < 0 || price < 0 || int64_t(quantity) * price > INT32_MAX) return false;
  int64_t tolls = 0;
  for (int32_t k = 0; k < kOfferTollPlayers; ++k) {
    if (Toll(r, k) < 0) return false;
    tolls += Toll(r, k);
  }
  // For a route, price is the part of the quantity set aside for tolls. Quantity 50, price 30 and
  // tolls 10 and 15 pass (25 <= 30 <= 50), and the match later ships 50 - 30 = 20.
  return type != kOfferRoute || (tolls <= price && price <= quantity);
}

// Gives back what a stored or dropped offer holds reserved, down to a new quantity and price.
void ReturnReservation(const uint8_t* offer, int32_t newQuantity, int32_t newPrice) {
  CommodityLot* store = FindColonyStore(Get(offer, kOfferColonyOffset));
  if (!store) return;
  const int32_t type = Get(offer, kOfferTypeOffset);
  const int32_t good = Get(offer, kOfferGoodOffset);
  const int32_t quantity = Get(offer, kOfferQuantityOffset);
  if ((type == kOfferSale || type == kOfferRoute) && GoodInRange(good)) {
    // Goods come back as the drop in quantity; the new price plays no part for a sale or route.
    const int64_t back = int64_t(quantity) - newQuantity;
    if (back > 0) store->amount[good] = Clamp32(store->amount[good] + back);
  } else if (type == kOfferPurchase) {
    // Gold comes back as the old cost minus the new: a purchase of 10 at 7, returned down to 0 and
    // 0, gives back 70.
    const int64_t back = int64_t(quantity) * Get(offer, kOfferPriceOffset) -
                         int64_t(newQuantity) * newPrice;
    if (back > 0) store->amount[kGold] = Clamp32(store->amount[kGold] + back);
  }
}

// The shipment slots an execution of the offer takes: the match, and one per toll.
int32_t SlotsNeeded(const uint8_t* offer) {
  // A route with tolls to two partners needs 2 + 2 = 4 free slots; a sale or purchase always needs
  // 2.
  int32_t n = kMatchSlots;
  if (Get(offer, kOfferTypeOffset) == kOfferRoute)
    for (int32_t k = 0; k < kOfferTollPlayers; ++k) n += Toll(offer, k) != 0 ? 1 : 0;
  return n;
}

// Ships the tolls of a route shipment; false ends the pass (its colony is gone). A partner
// that no longer exists gets nothing.
bool ShipTolls(const uint8_t* offer) {
  for (int32_t k = 0; k < kOfferTollPlayers; ++k) {
    const int32_t toll = Toll(offer, k);
    if (toll == 0) continue;
    // The colony is looked up only for a nonzero toll, so a route without tolls returns true even
    // if its colony is gone.
    Colony* colony = FindTradeColony(Get(offer, kOfferColonyOffset));
    if (!colony) return false;
    Thing* partner = FindThing(Partner(offer, k));
    if (!partner) continue;
    AddShipment(kShipToll, 0, ShipmentTurns(colony, partner), Get(offer, kOfferGoodOffset),
                toll, colony->owner, k, Get(offer, kOfferColonyOffset), Partner(offer, k));
  }
  return true;
}

// One stored offer at the market pass; false ends the pass.
bool RunOffer(int32_t slot) {
  uint8_t* offer = GetTradeOffer(slot);
  const int32_t type = Get(offer, kOfferTypeOffset);
  const int32_t quantity = Get(offer, kOfferQuantityOffset);
  if (type != kOfferSale && type != kOfferPurchase && type != kOfferRoute) return true;
  // A zero quantity, such as one left by an earlier pass that did not renew, frees the slot
  // without trading.
  if (quantity == 0) {
    Put(offer, kOfferTargetOffset, kFreeOffer);
    return true;
  }
  if (quantity < 0) return true;  // a sale or purchase never has one; a route is paused
  // Returning false leaves this offer untouched and stops the pass, so it and every later slot
  // wait for the next pass.
  if (CountFreeShipments() < SlotsNeeded(offer)) return false;
  CommodityLot* store = nullptr;
  if (IsStanding(offer)) {
    store = FindColonyStore(Get(offer, kOfferColonyOffset));
    if (!store) return false;
  }
  const int32_t good = Get(offer, kOfferGoodOffset);
  const int32_t price = Get(offer, kOfferPriceOffset);
  Put(offer, kOfferTradedOffset, Clamp32(int64_t(Get(offer, kOfferTradedOffset)) + quantity));
  // next becomes the quantity kept for the next pass. It stays 0 for an offer that is not
  // standing, so the following pass frees the slot.
  int32_t next = 0;
  if (store && type == kOfferPurchase) {
    const int64_t cost = int64_t(quantity) * price;
    // Strictly less: with 70 gold, a standing purchase costing 70 does not renew, while 71 gold
    // reserves 70.
    if (cost < store->amount[kGold]) {
      store->amount[kGold] = Clamp32(store->amount[kGold] - cost);
      next = quantity;
    }
  } else if (store) {
    // Also strict: a standing sale of 20 renews when the store holds 25, leaving 5, and ends when
    // it holds exactly 20.
    if (store->amount[good] > quantity) {
      store->amount[good] -= quantity;
      next = quantity;
    } else if (type == kOfferRoute) {
      // A route that cannot renew is paused by storing its quantity negated. Later passes skip it
      // at the quantity < 0 test.
      next = -quantity;
    }
  }
  Put(offer, kOfferQuantityOffset, next);
  if (type != kOfferRoute) {
    ExecuteTradeMatch(slot, quantity);
    return true;
  }
  // A route ships its quantity minus the toll share held in price. Each nonzero toll then follows
  // as its own shipment.
  ExecuteTradeMatch(slot, quantity - price);
  return ShipTolls(offer);
}
}  // namespace

int32_t IssueTradeOffer(int32_t phase, char* /*text*/, int32_t player, int32_t quantity,
                        int32_t colonyId, int32_t target, int32_t price, int32_t good,
                        uint8_t flags, int32_t type, const int32_t* tolls,
                        const int32_t* partners) {
  if (phase == kPhaseApply) return 0;
  uint8_t record[kTradeOfferSize] = {};
  SetCommandHeader(record, kCmdTradeOffer, player);
  Put(record, kOfferTargetOffset, target);
  Put(record, kOfferGoodOffset, good);
  Put(record, kOfferPriceOffset, price);
  Put(record, kOfferQuantityOffset, quantity);
  Put(record, kOfferColonyOffset, colonyId);
  for (int32_t k = 0; k < kOfferTollPlayers; ++k) {
    // Tolls and partners are used only when both pointers are given; otherwise every toll and
    // partner field is 0.
    Put(record, kOfferTollsOffset + 4 * k, tolls && partners ? tolls[k] : 0);
    Put(record, kOfferPartnersOffset + 4 * k, tolls && partners ? partners[k] : 0);
  }
  Put(record, kOfferTypeOffset, type);
  Put(record, kOfferTurnOffset, GetTurnNumber());
  record[kOfferFlagsOffset] = flags;
  QueueCommand(record);
  return 0;
}

int32_t OnTradeOffer(int32_t phase, uint8_t* record) {
  // The check runs in every phase, so a rejected record neither reserves in phase 1 nor is stored
  // in phase 2.
  if (!OfferRecordFits(record)) return 0;
  const int32_t type = Get(record, kOfferTypeOffset);
  const int32_t quantity = Get(record, kOfferQuantityOffset);
  if (phase == kPhaseApply) {
    CommodityLot* store = FindColonyStore(Get(record, kOfferColonyOffset));
    if (!store) return 0;
    if (type == kOfferPurchase) {
      const int64_t cost = int64_t(quantity) * Get(record, kOfferPriceOffset);
      store->amount[kGold] = Clamp32(store->amount[kGold] - cost);
    } else {
      // The good is known to be in 0..kCommodityCount-1 from OfferRecordFits. The stock is only
      // clamped to 32 bits here.
      int32_t& stock = store->amount[Get(record, kOfferGoodOffset)];
      stock = Clamp32(int64_t(stock) - quantity);
    }
    return 0;
  }
  if (phase != kPhaseTurnUpdate) return 0;
  // Stored offers take slots from kFirstOfferSlot on. The first slot whose target is kFreeOffer
  // gets a copy of the whole record, head included.
  for (int32_t slot = kFirstOfferSlot; slot < kTradeOfferSlots; ++slot) {
    uint8_t* offer = GetTradeOffer(slot);
    if (Get(offer, kOfferTargetOffset) != kFreeOffer) continue;
    std::memcpy(offer, record, kTradeOfferSize);
    return 0;
  }
  ReturnReservation(record, 0, 0);  // the table is full: the offer is dropped
  return 0;
}

int32_t IssueTrade(int32_t phase, char* /*text*/, int32_t player, int32_t newQuantity,
                   int32_t colonyId, int32_t newPrice, int32_t good, int32_t offerIndex) {
  if (phase == kPhaseApply) return 0;
  uint8_t record[kTradeSize] = {};
  SetCommandHeader(record, kCmdTrade, player);
  Put(record, kTradeIndexOffset, offerIndex);
  Put(record, kTradeGoodOffset, good);
  Put(record, kTradePriceOffset, newPrice);
  Put(record, kTradeQuantityOffset, newQuantity);
  Put(record, kTradeColonyOffset, colonyId);
  Put(record, kTradeOneOffset, 1);
  Put(record, kTradeTurnOffset, GetTurnNumber());
  QueueCommand(record);
  return 0;
}

int32_t OnTrade(int32_t phase, uint8_t* record) {
  if (phase != kPhaseTurnUpdate) return 0;
  uint8_t* offer = GetTradeOffer(Get(record, kTradeIndexOffset));
  if (!offer || Get(offer, kOfferTargetOffset) == kFreeOffer) return 0;
  // Only the player who made the offer can end it, compared by the player byte of each record.
  if (offer[kOfferPlayerOffset] != record[kCommandPlayerOffset]) return 0;
  // Only a cancellation, with new quantity and price both 0, is honoured; any other record is
  // ignored.
  if (Get(record, kTradeQuantityOffset) != 0 || Get(record, kTradePriceOffset) != 0) return 0;
  ReturnReservation(offer, 0, 0);
  Put(offer, kOfferTargetOffset, kFreeOffer);
  return 0;
}

void RunMarket() {
  // Slots run from 0 upward, so when one stops the pass, the offers before it have run and those
  // after it wait.
  for (int32_t slot = 0; slot < kTradeOfferSlots; ++slot) {
    if (Get(GetTradeOffer(slot), kOfferTargetOffset) == kFreeOffer) continue;
    if (!RunOffer(slot)) return;
  }
}

int32_t ExecuteTradeMatch(int32_t offerIndex, int32_t amount) {
  const uint8_t* offer = GetTradeOffer(offerIndex);
  // With fewer than kMatchSlots free slots nothing ships and 0 is returned, as for a missing offer
  // or colony.
  if (!offer || CountFreeShipments() < kMatchSlots) return 0;
  Colony* colony = FindTradeColony(Get(offer, kOfferColonyOffset));
  if (!colony) return 0;
  const int32_t type = Get(offer, kOfferTypeOffset);
  int32_t turns = kMarketTransitTurns;
  int32_t to = Get(offer, kOfferColonyOffset);
  uint8_t kind = kShipMarket;
  int32_t good = Get(offer, kOfferGoodOffset);
  int32_t shipped = amount;
  if (type == kOfferRoute) {
    to = Get(offer, kOfferTargetOffset);
    // A route goes to its target with the colony's shipping time, a negative time becoming 0.
    turns = colony->GetShippingTime(FindThing(to));
    if (turns < 0) turns = 0;
    kind = kShipOwnGoods;
  } else if (type == kOfferSale) {
    good = kGold;
    // A sale receives gold instead of goods: 20 sold at 7 brings 140 gold after
    // kMarketTransitTurns.
    shipped = Clamp32(int64_t(amount) * Get(offer, kOfferPriceOffset));
  }
  return AddShipment(kind, 0, turns, good, shipped, kNoPlayer, colony->owner, kNoThing, to);
}

int32_t IssueExchangeGoods(int32_t phase, char* /*text*/, int32_t player, int32_t colonyId,
                           int32_t goodA, int32_t amountA, int32_t goodB, int32_t amountB) {
  if (phase == kPhaseApply) return 0;
  uint8_t record[kExchangeGoodsSize] = {};
  SetCommandHeader(record, kCmdExchangeGoods, player);
  Put(record, kExchangeColonyOffset, colonyId);
  Put(record, kExchangeGoodAOffset, goodA);
  Put(record, kExchangeAmountAOffset, amountA);
  Put(record, kExchangeGoodBOffset, goodB);
  Put(record, kExchangeAmountBOffset, amountB);
  QueueCommand(record);
  return 0;
}

int32_t OnExchangeGoods(int32_t phase, uint8_t* record) {
  // Unlike offers, an exchange changes the store when the command is applied and does nothing at
  // the turn update.
  if (phase != kPhaseApply) return 0;
  Colony* colony = OwnColony(Get(record, kExchangeColonyOffset), CommandPlayerOf(record));
  const int32_t goodA = Get(record, kExchangeGoodAOffset);
  const int32_t goodB = Get(record, kExchangeGoodBOffset);
  if (!colony || !GoodInRange(goodA) || !GoodInRange(goodB)) return 0;
  CommodityLot* store = FindColonyStore(colony->GetId());
  if (!store) return 0;
  int32_t& given = store->amount[goodA];
  // Good A loses amount A and good B gains amount B, each clamped to 32 bits, then the colony is
  // flagged as changed by trade.
  given = Clamp32(int64_t(given) - Get(record, kExchangeAmountAOffset));
  int32_t& received = store->amount[goodB];
  received = Clamp32(int64_t(received) + Get(record, kExchangeAmountBOffset));
  colony->flags |= kThingChangedByTrade;
  return 0;
}
