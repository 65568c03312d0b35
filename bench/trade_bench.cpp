// The trade steps of the end-of-turn update at their largest: a market pass over 99 offers
// with 990 shipment slots in use, a delivery pass over 1,000 shipments, an agreement update
// over 299 agreements and a training pass over 5,000 things. Each pass starts from the same
// tables (restored outside the timing).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/full_world.h"
#include "engine/byte_order.h"
#include "model/trade_offers.h"
#include "rules/agreements.h"
#include "rules/shipments.h"
#include "rules/trade.h"
#include "rules/training.h"

namespace {
using bench::FullWorld;

// The ids of the world's colonies, in list order.
std::vector<ThingId> ColonyIds() {
  // Walks the whole thing list on every call. Restore relies on it returning the colonies in the
  // same order as when the snapshot was taken, because amounts_ is read back strictly by position.
  std::vector<ThingId> ids;
  for (int32_t i = 0; i < GetThingCount(); ++i)
    if (ThingListAt(i).thing->kind == kKindColony) ids.push_back(ThingListAt(i).id);
  return ids;
}

// Saves and restores the trade tables and every colony store.
class TradeSnapshot {
 public:
  // Copies the offer and shipment tables as raw bytes, starting at slot 0 and spanning slot count
  // times record size, so the slots must lie back to back. It then appends kCommodityCount amounts
  // for each colony.
  TradeSnapshot() {
    std::memcpy(offers_, GetTradeOffer(0), sizeof(offers_));
    std::memcpy(shipments_, GetShipment(0), sizeof(shipments_));
    std::memcpy(&agreements_, GetAgreementList(), sizeof(agreements_));
    for (ThingId id : ColonyIds()) {
      const int32_t* a = FindColonyStore(id)->amount;
      amounts_.insert(amounts_.end(), a, a + kCommodityCount);
    }
  }
  // Writes everything back in the order it was saved. k walks amounts_ colony by colony, so the
  // second colony's first amount is amounts_[kCommodityCount].
  void Restore() const {
    std::memcpy(GetTradeOffer(0), offers_, sizeof(offers_));
    std::memcpy(GetShipment(0), shipments_, sizeof(shipments_));
    std::memcpy(GetAgreementList(), &agreements_, sizeof(agreements_));
    size_t k = 0;
    for (ThingId id : ColonyIds())
      for (int32_t& a : FindColonyStore(id)->amount) a = amounts_[k++];
  }

 private:
  uint8_t offers_[kTradeOfferSlots * kTradeOfferSize];
  uint8_t shipments_[kShipmentSlots * kShipmentSize];
  AgreementList agreements_;
  std::vector<int32_t> amounts_;
};

void BM_RunMarket(benchmark::State& state) {
  FullWorld world;
  const std::vector<ThingId> colonies = ColonyIds();
  ClearTradeOffers();
  ClearShipments();
  // Slot 0 stays as ClearTradeOffers left it. Each other slot alternates sale (odd) and purchase
  // (even), takes good slot % kCommodityCount and cycles through the colonies; slot 3, for
  // instance, is a sale of good 3 from colonies[3 % n].
  for (int32_t slot = 1; slot < kTradeOfferSlots; ++slot) {
    uint8_t* offer = GetTradeOffer(slot);
    const ThingId colony = colonies[size_t(slot) % colonies.size()];
    offer[0] = 17;
    PutLe32(offer + kOfferTargetOffset, 0);
    PutLe32(offer + kOfferGoodOffset, uint32_t(slot % kCommodityCount));
    PutLe32(offer + kOfferPriceOffset, 2);
    PutLe32(offer + kOfferQuantityOffset, 5);
    PutLe32(offer + kOfferColonyOffset, uint32_t(colony));
    PutLe32(offer + kOfferTypeOffset, slot % 2 ? kOfferSale : kOfferPurchase);
    offer[kOfferFlagsOffset] = kOfferStanding;
  }
  for (int32_t i = 0; i < 990; ++i)
    AddShipment(kShipOwnGoods, 0, 50, kWood, 1, -1, 0, -1, colonies[size_t(i) % colonies.size()]);
  // The snapshot is taken only after all setup, so each iteration restores exactly this state.
  const TradeSnapshot start;
  for (auto _ : state) {
    // Pausing keeps the restore out of the measured time; only RunMarket is timed.
    state.PauseTiming();
    start.Restore();
    state.ResumeTiming();
    RunMarket();
  }
}
BENCHMARK(BM_RunMarket);

void BM_DeliverShipments(benchmark::State& state) {
  FullWorld world;
  const std::vector<ThingId> colonies = ColonyIds();
  ClearShipments();
  // Fills every shipment slot, cycling the commodity and the colony, so the pass runs at the
  // table's full size.
  for (int32_t i = 0; i < kShipmentSlots; ++i)
    AddShipment(kShipMarket, 0, 1 + i % 3, i % kCommodityCount, 7, -1, 0, -1,
                colonies[size_t(i) % colonies.size()]);
  const TradeSnapshot start;
  for (auto _ : state) {
    state.PauseTiming();
    start.Restore();
    state.ResumeTiming();
    DeliverShipments();
  }
  // One item per shipment slot per iteration.
  state.SetItemsProcessed(state.iterations() * kShipmentSlots);
}
BENCHMARK(BM_DeliverShipments);

void BM_UpdateAgreements(benchmark::State& state) {
  FullWorld world;
  const std::vector<ThingId> colonies = ColonyIds();
  ClearShipments();
  AgreementList* list = GetAgreementList();
  ClearAgreements(list);
  // Each agreement links colony i to the next colony in list order, wrapping at the end; with n
  // colonies, agreement n - 1 links the last colony to the first. The types alternate between the
  // two kinds.
  for (int32_t i = 0; i < kMaxAgreements; ++i) {
    // Value-initialised, so every field not set below is zero.
    TradeAgreement a{};
    a.id = 10000 + i;
    a.type = uint8_t(i % 2 ? tradeInternal : tradeMotherBuy);
    a.thingA = colonies[size_t(i) % colonies.size()];
    a.thingB = colonies[size_t(i + 1) % colonies.size()];
    a.amountA = 2;
    a.goodA = uint8_t(i % kCommodityCount);
    a.amountB = 1;
    a.goodB = kGold;
    a.flags = kAgreementStanding;
    a.transitTurns = 2;
    InsertAgreement(list, a);
  }
  // The snapshot includes the agreement list, so changes made by UpdateAgreements are undone
  // before each iteration.
  const TradeSnapshot start;
  for (auto _ : state) {
    state.PauseTiming();
    start.Restore();
    state.ResumeTiming();
    UpdateAgreements(list);
  }
  state.SetItemsProcessed(state.iterations() * kMaxAgreements);
}
BENCHMARK(BM_UpdateAgreements);

void BM_InvestInTraining(benchmark::State& state) {
  FullWorld world;
  // The last 100 units make way for a training building in every colony.
  const std::vector<ThingId> colonies = ColonyIds();
  // Colony c gives up thing id bench::kThings - c, and a training building registered under the
  // same id takes its place; c = 0 reuses kThings and c = 1 reuses kThings - 1. One thing is
  // removed and one added, so the thing count stays the same.
  for (size_t c = 0; c < colonies.size(); ++c) {
    const ThingId id = bench::kThings - ThingId(c);
    DestroyThingObject(UnregisterThing(id), kDestroyFreeSlot);
    auto* b = NewThing<TrainingBuilding>();
    b->type = uint8_t(kTrainingType);
    b->SetContainer(colonies[c]);
    for (uint8_t& mode : b->modes) mode = 1;
    b->shipMode = 1;
    for (int32_t k = 0; k < TrainingBuilding::kGroupSize; ++k) b->groupA[k] = b->groupB[k] = 3;
    b->lastAmount = 3;
    RegisterThing(b, id, kKindBuilding);
  }
  const TradeSnapshot start;
  for (auto _ : state) {
    state.PauseTiming();
    start.Restore();
    state.ResumeTiming();
    InvestInTraining();
  }
  // Counts items as the whole thing list per iteration.
  state.SetItemsProcessed(state.iterations() * GetThingCount());
}
BENCHMARK(BM_InvestInTraining);
}  // namespace
