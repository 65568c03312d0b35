// Colonies of three seats with their stores for the trade rules' tests, the trade steps of the
// end-of-turn update in their order, and chunk bodies written to and read from files in a
// scratch directory.
#pragma once
#include <functional>
#include <vector>

#include "model/save_chunks.h"
#include "model/save_stream.h"
#include "model/trade_offers.h"
#include "rules/agreements.h"
#include "rules/diplomacy.h"
#include "rules/shipments.h"
#include "rules/trade.h"
#include "rules/training.h"
#include "tests/model/colony_fixture.h"
#include "tests/support/chunk_files.h"

class TradeTest : public ColonyTest {
 protected:
  using Bytes = std::vector<uint8_t>;

  void SetUp() override {
    ColonyTest::SetUp();
    for (int32_t seat = 0; seat < 7; ++seat) AddSeat(seat, 0);
    ClearShipments();
    ClearTradeOffers();
    ClearAgreements(GetAgreementList());
    ClearCommandQueue();
  }

  // A colony at a cell whose store holds the five amounts.
  Colony* Place(ThingId id, int32_t owner, int32_t cellX, int32_t cellY,
                std::initializer_list<int32_t> stock = {1000, 1000, 1000, 1000, 1000}) {
    Colony* c = MakeColony(id, owner, cellX, cellY);
    int32_t i = 0;
    for (int32_t amount : stock) StoreOf(c)->amount[i++] = amount;
    return c;
  }
  // Takes a colony of Place out of the world with its store and city center.
  static void Remove(ThingId colony) {
    for (ThingId id : {colony + 2, colony + 1, colony})
      if (Thing* t = UnregisterThing(id)) DestroyThingObject(t, kDestroyFreeSlot);
  }
  static int32_t Stock(ThingId colony, int32_t good) {
    CommodityLot* store = FindColonyStore(colony);
    return store ? store->amount[good] : -999999;
  }
  static void SetStock(ThingId colony, int32_t good, int32_t amount) {
    FindColonyStore(colony)->amount[good] = amount;
  }
  // The trade steps of the end-of-turn update.
  static void TradeTurn() {
    DeliverShipments();
    UpdateAgreements(GetAgreementList());
    RunMarket();
  }
  static int32_t UsedShipments() { return kShipmentSlots - CountFreeShipments(); }
  static int32_t OfferField(int32_t slot, int32_t offset) {
    return GetLeS32(GetTradeOffer(slot) + offset);
  }

  Bytes Saved(const std::function<int32_t(int32_t)>& writer) { return SavedChunk(writer); }
  int32_t Loaded(const Bytes& bytes, const std::function<int32_t(int32_t)>& reader) {
    return LoadedChunk(bytes, reader);
  }

  ScratchDir scratch_;
};
