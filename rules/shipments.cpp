// One static table; the rules behind it come with the trade issue.
#include "rules/shipments.h"

#include <cstring>

namespace {
uint8_t gShipments[kShipmentSlots][kShipmentSize] = {};
}  // namespace

uint8_t* GetShipment(int32_t slot) {
  return slot >= 0 && slot < kShipmentSlots ? gShipments[slot] : nullptr;
}

void ClearShipments() { std::memset(gShipments, 0, sizeof(gShipments)); }

void DeliverShipments() {}
void UpdateTradeAgreements() {}
void RunMarket() {}
void MarkNativeTradeThingsChanged() {}
void InvestInTraining() {}
void ShipToNearestColony(int32_t, int32_t, int32_t, int32_t, int32_t) {}
