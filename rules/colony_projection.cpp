// The trade projections read the offer table, the command queue, the shipments and the
// agreements; the colony's projected stock adds them to what its economy makes and eats. Every
// product of quantity and price is taken in 64 bits.
#include "rules/colony_projection.h"

#include <algorithm>
#include <iterator>

#include "engine/byte_order.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/players.h"
#include "model/trade_offers.h"
#include "rules/agreements.h"
#include "rules/shipments.h"

namespace {
// A seat whose nation is 1 earns 5 percent of its colony store's gold in the projection. For
// example, 1000 gold in store adds 1000 x 5 / 100 = 50.
constexpr int32_t kInterestNation = 1;
constexpr int32_t kInterestPercent = 5;

constexpr int32_t kPercent = 100;
// Wealth divisors by commodity.
constexpr int32_t kWealthDivisor[kCommodityCount] = {500, 50, 33, 50, 50};

// Reads a little-endian signed 32-bit value at a byte offset into an offer or command record, so
// every offset here counts bytes and does not depend on host byte order.
int32_t Field(const uint8_t* offer, int32_t offset) { return GetLeS32(offer + offset); }

// Saturates instead of wrapping. For example, quantity 100000 at price 50000 gives 5e9, which
// becomes INT32_MAX.
int32_t Clamp32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

void ZeroLot(CommodityLot* out) {
  for (int32_t& amount : out->amount) amount = 0;
}

// Calls f(record) for every queued command 17 of the colony's owner for the colony.
template <class F>
void ForEachQueuedOffer(Colony* colony, F f) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  // When there is no buffer, no counter or an empty queue, nothing is visited. Otherwise the walk
  // follows NextCommand until it yields null.
  if (!buffer || !used || *used == 0) return;
  const ThingId self = colony->GetId();
  // Commands queued by another player for this colony, or by the owner for another colony, are
  // skipped.
  for (uint8_t* record = buffer; record; record = NextCommand(record))
    if (CommandKindOf(record) == kCmdTradeOffer && record[kOfferPlayerOffset] == colony->owner &&
        Field(record, kOfferColonyOffset) == self)
      f(record);
}

// Goods outside the lot's index range are ignored rather than written out of bounds.
bool GoodInRange(int32_t good) { return good >= 0 && good < kCommodityCount; }

// A standing offer with a positive quantity takes its next turn's reservation.
void TakeStandingReservation(const uint8_t* offer, CommodityLot* out) {
  const int32_t quantity = Field(offer, kOfferQuantityOffset);
  const int32_t good = Field(offer, kOfferGoodOffset);
  // Sales and routes give back goods, and purchases give back quantity x price in gold. For
  // example, a standing purchase of 10 at price 7 takes 70 gold.
  if (!(offer[kOfferFlagsOffset] & kOfferStanding) || quantity <= 0) return;
  const int32_t type = Field(offer, kOfferTypeOffset);
  if ((type == kOfferSale || type == kOfferRoute) && GoodInRange(good))
    out->amount[good] -= quantity;
  else if (type == kOfferPurchase)
    out->amount[kGold] =
        Clamp32(out->amount[kGold] - int64_t(quantity) * Field(offer, kOfferPriceOffset));
}
}  // namespace

void GetGoodsReservedByOffers(Colony* colony, CommodityLot* out) {
  if (!out) return;
  // The lot is zeroed before the colony check, so a null colony still yields all zeros.
  ZeroLot(out);
  if (!colony) return;
  ForEachQueuedOffer(colony, [&](const uint8_t* record) {
    const int32_t quantity = Field(record, kOfferQuantityOffset);
    const int32_t good = Field(record, kOfferGoodOffset);
    // Unlike the standing reservation, route offers reserve nothing here. Only sales, which
    // reserve goods, and purchases, which reserve gold, count.
    if (quantity <= 0) return;
    const int32_t type = Field(record, kOfferTypeOffset);
    if (type == kOfferSale && GoodInRange(good))
      out->amount[good] += quantity;
    else if (type == kOfferPurchase)
      out->amount[kGold] =
          Clamp32(out->amount[kGold] + int64_t(quantity) * Field(record, kOfferPriceOffset));
  });
}

void GetGoodsIncoming(Colony* colony, CommodityLot* out) {
  if (!out) return;
  ZeroLot(out);
  if (!colony) return;
  const ThingId self = colony->GetId();
  // Counts every shipment still travelling to this colony, whatever its arrival turn.
  // ProjectTradeBalance counts only those arriving next turn.
  for (int32_t i = 0; i < kShipmentSlots; ++i) {
    const Shipment& s = *GetShipment(i);
    if (s.tag != kFreeShipment && s.turnsLeft > 0 && s.toColony == self && GoodInRange(s.good))
      out->amount[s.good] += s.amount;
  }
  ForEachQueuedOffer(colony, [&](const uint8_t* record) {
    const int32_t quantity = Field(record, kOfferQuantityOffset);
    const int32_t good = Field(record, kOfferGoodOffset);
    if (quantity <= 0) return;
    const int32_t type = Field(record, kOfferTypeOffset);
    // This mirrors the reservation: a queued sale brings gold and a queued purchase brings goods.
    if (type == kOfferSale)
      out->amount[kGold] =
          Clamp32(out->amount[kGold] + int64_t(quantity) * Field(record, kOfferPriceOffset));
    else if (type == kOfferPurchase && GoodInRange(good))
      out->amount[good] += quantity;
  });
}

void ProjectTradeBalance(Colony* colony, CommodityLot* out) {
  if (!out) return;
  ZeroLot(out);
  if (!colony) return;
  const ThingId self = colony->GetId();
  if (PlayerNation(colony->owner) == kInterestNation) {
    const CommodityLot* store = FindColonyStore(self);
    if (store)
      out->amount[kGold] += Clamp32(int64_t(store->amount[kGold]) * kInterestPercent / 100);
  }
  // Standing reservations come from two sources: the colony's queued offer commands and the
  // occupied slots of the offer table that name the colony.
  ForEachQueuedOffer(colony, [&](const uint8_t* record) { TakeStandingReservation(record, out); });
  for (int32_t slot = 0; slot < kTradeOfferSlots; ++slot) {
    const uint8_t* offer = GetTradeOffer(slot);
    if (Field(offer, kOfferTargetOffset) != kFreeOffer && Field(offer, kOfferColonyOffset) == self)
      TakeStandingReservation(offer, out);
  }
  for (int32_t i = 0; i < kShipmentSlots; ++i) {
    const Shipment& s = *GetShipment(i);
    // Only shipments with exactly one turn left land at the next update.
    if (s.tag != kFreeShipment && s.turnsLeft == 1 && s.toColony == self && GoodInRange(s.good))
      out->amount[s.good] += s.amount;
  }
  const AgreementList* list = GetAgreementList();
  for (int32_t i = 0; i < list->count; ++i) {
    const TradeAgreement& a = list->records[i];
    // Only standing, unfailed agreements where the colony is thing A count. A mother-country
    // purchase takes goods B in amount B, the three other listed types take goods A in amount A,
    // and any other type is ignored.
    if (a.thingA != self || !(a.flags & kAgreementStanding) || (a.flags & kAgreementFailed))
      continue;
    if (a.type == tradeMotherBuy && GoodInRange(a.goodB))
      out->amount[a.goodB] -= a.amountB;
    else if ((a.type == tradeMotherSell || a.type == tradeNativeTrade || a.type == tradeInternal) &&
             GoodInRange(a.goodA))
      out->amount[a.goodA] -= a.amountA;
  }
}

void ProjectColonyStock(ThingId colonyId, CommodityLot* out) {
  if (!out) return;
  std::fill(std::begin(out->amount), std::end(out->amount), 0);
  Colony* colony = ColonyById(colonyId);
  if (!colony) return;
  CommodityLot* store = colony->GetStore();
  // ComputePopulationChange alters the store's crops in place. The difference is kept as eaten:
  // 100 before and 80 after gives -20, which is added to the crops change.
  const int32_t cropsBefore = store->amount[kCrops];
  colony->ComputePopulationChange(&store->amount[kCrops], nullptr);
  const int32_t eaten = store->amount[kCrops] - cropsBefore;

  CommodityLot upkeep, output, trade;
  // Production is computed on the store after population change has adjusted the crops. Only then
  // are the crops restored at the end, so the caller's store is left as it was.
  colony->ComputeProduction(store, &upkeep, &output);
  ProjectTradeBalance(colony, &trade);
  for (int32_t c = 0; c < kCommodityCount; ++c)
    out->amount[c] = output.amount[c] + trade.amount[c] - upkeep.amount[c];
  out->amount[kCrops] += eaten;
  store->amount[kCrops] = cropsBefore;
}

int32_t GetColonyWealth(ThingId colonyId) {
  CommodityLot change;
  ProjectColonyStock(colonyId, &change);
  int64_t sum = 0;
  for (int32_t c = 0; c < kCommodityCount; ++c)
    if (change.amount[c] > 0) sum += int64_t(change.amount[c]) * kPercent / kWealthDivisor[c];
  return Clamp32(sum / kPercent);
}
