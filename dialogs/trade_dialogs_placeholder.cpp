/*
 * Computes a colony's native trade capacity per commodity from its count of trading villages,
 * thirtyfold for gold.
 */
#include "dialogs/trade_dialogs_placeholder.h"

#include "model/thing.h"

namespace {
constexpr int32_t kUnitsPerVillage = 3;
constexpr int32_t kGoldFactor = 30;
}  // namespace

int32_t GetTradeCapacity(Thing* colony, int32_t commodity) {
  if (!colony) return 0;
  return colony->CountTradingVillages() * kUnitsPerVillage * (commodity == kGold ? kGoldFactor : 1);
}
