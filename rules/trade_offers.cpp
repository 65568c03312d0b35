// One static table of offer records; a slot is free when its destination id is -1.
#include "rules/trade_offers.h"

#include "engine/byte_order.h"
#include "model/commodity_lot.h"

namespace {
struct OfferTable {
  uint8_t slot[kTradeOfferSlots][kTradeOfferSize] = {};
  OfferTable() { Clear(); }
  void Clear() {
    for (auto& offer : slot) {
      for (uint8_t& b : offer) b = 0;
      PutLe32(offer + kOfferDestinationOffset, uint32_t(kFreeOffer));
    }
  }
};
OfferTable gOffers;
}  // namespace

uint8_t* GetTradeOffer(int32_t slot) {
  if (slot < 0 || slot >= kTradeOfferSlots) return nullptr;
  return gOffers.slot[slot];
}

void ClearTradeOffers() { gOffers.Clear(); }

void ProjectColonyTradeBalance(Colony* /*colony*/, CommodityLot* out) {
  if (!out) return;
  for (int32_t& amount : out->amount) amount = 0;
}
