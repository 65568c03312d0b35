/*
 * Native-trade conversions: one prices a received amount in the given good, rounding up; the other
 * gives the most a given amount or stock can fetch, capped by trade capacity.
 */
#include "dialogs/trade_agreements_placeholder.h"

#include <algorithm>

#include "model/colony.h"
#include "rules/agreements.h"

int32_t ScaleTransferAmount(int32_t goodGiven, int32_t goodReceived, int32_t amountReceived) {
  int32_t v = amountReceived;
  if (goodGiven == kGold) v *= 10;
  if (goodReceived == kGoods) v *= 3;
  // Divisions come after the multiplications and round up, so giving goods for 4 units of another
  // good costs (4+2)/3 = 2.
  if (goodGiven == kGoods) v = (v + 2) / 3;
  if (goodReceived == kGold) v = (v + 9) / 10;
  return v;
}

int32_t ComputeTransferLimit(Colony* colony, int32_t goodGiven, int32_t amount,
                             int32_t goodReceived) {
  if (!colony) return 0;
  int32_t v = amount == -1 ? colony->GetStock(goodGiven) : amount;
  if (goodReceived == kGold) v *= 10;
  if (goodGiven == kGoods) v *= 3;
  if (goodReceived == kGoods) v = (v + 2) / 3;
  if (goodGiven == kGold) v /= 10;
  return std::min(GetTradeCapacityOf(GetAgreementList(), colony->GetId(), goodReceived), v);
}
