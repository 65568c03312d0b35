// One static table of offer records, cleared when the program starts and by every reset.
#include "model/trade_offers.h"

#include <cstring>

#include "engine/byte_order.h"

namespace {
uint8_t gOffers[kTradeOfferSlots][kTradeOfferSize];

struct TableInit {
  TableInit() { ClearTradeOffers(); }
} gTableInit;
}  // namespace

uint8_t* GetTradeOffer(int32_t slot) {
  if (slot < 0 || slot >= kTradeOfferSlots) return nullptr;
  return gOffers[slot];
}

void ClearTradeOffers() {
  std::memset(gOffers, 0, sizeof(gOffers));
  for (auto& offer : gOffers) PutLe32(offer + kOfferTargetOffset, uint32_t(kFreeOffer));
}
