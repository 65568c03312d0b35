// The trade rule helpers: transit turns, prices, contact, the check of a proposal and the native
// exchange arithmetic.
#include "rules/trade_rules.h"

#include <algorithm>
#include <climits>

#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/diplomacy.h"

namespace {
constexpr int32_t kDistancePerTurn = 1280;
constexpr int32_t kVillageUnits = 3;  // native trade units per trading village
constexpr int32_t kGoldFactor = 30;   // and 30 times as many in gold
constexpr int32_t kFastNation = 1;
constexpr uint8_t kFeatureTradeRights = 13;
constexpr uint8_t kFeatureTradeBonus = 9;
constexpr int32_t kGoodsCommodity = 2;

// Result codes.
constexpr uint8_t kOk = 0;
constexpr uint8_t kNoSuchKind = 1;
constexpr uint8_t kNativeSeat = 2;
constexpr uint8_t kNoWayHome = 3;
constexpr uint8_t kNoVillage = 4;
constexpr uint8_t kChangedByTrade = 5;
constexpr uint8_t kNoColonyB = 6;
constexpr uint8_t kNoWayToB = 7;
constexpr uint8_t kSameSeat = 8;
constexpr uint8_t kNoThingB = 9;
constexpr uint8_t kNoWayToThing = 10;
constexpr uint8_t kSameThing = 11;
constexpr uint8_t kNegativeStock = 12;
constexpr uint8_t kNoCapacity = 14;
constexpr uint8_t kMotherHostile = 15;
constexpr uint8_t kPactLowLevel = 16;
constexpr uint8_t kPactNoContact = 17;
}  // namespace

// Example: distance 3000 gives 2 turns, or 1 for a seat of nation 1. Any distance below 2560 gives
// 1 turn for every seat, because the result never drops under 1.
int32_t TradeTransitTurns(int32_t distance, int32_t seat) {
  int32_t turns = distance / kDistancePerTurn;
  if (PlayerNation(seat) == kFastNation) --turns;
  return turns < 1 ? 1 : turns;
}

// Buying always costs 30 for goods and 10 for any other commodity. The selling price depends on
// independence and the two feature keys: a dependent seat holding only the trade-bonus feature
// sells goods at 18 and other commodities at 6.
int32_t GetTradeUnitPrice(int32_t seat, int32_t buying, int32_t commodity) {
  const bool goods = commodity == kGoodsCommodity;
  if (buying) return goods ? 30 : 10;
  const bool rights = FindPlayerFeature(seat, kFeatureTradeRights) >= 0;
  const bool bonus = FindPlayerFeature(seat, kFeatureTradeBonus) >= 0;
  // An independent seat ignores the trade-rights feature, and the bonus feature alone lifts its
  // selling price to the buying price.
  if (DipMotherState(seat) == kMotherIndependent) return bonus ? (goods ? 30 : 10) : (goods ? 25 : 8);
  if (rights && bonus) return goods ? 25 : 8;
  if (rights || bonus) return goods ? 18 : 6;
  return goods ? 15 : 5;
}

int32_t GetTradeUnitPrice(int32_t buying, int32_t commodity) {
  return GetTradeUnitPrice(Host().GetCurrentPlayer(), buying, commodity);
}

// Returns 1 only for two different seats that have a relation pair at level 0 or higher. A missing
// pair or a negative level gives 0.
int32_t PlayersHaveContact(int32_t a, int32_t b) {
  if (a == b || !DipIsRelationPair(a, b)) return 0;
  return DipRelation(a, b)->level >= 0 ? 1 : 0;
}

int32_t ValidateTradeProposal(int32_t seat, TradeAgreement* agreement, Colony* colony) {
  TradeAgreement& a = *agreement;
  // Both fields are reset before the switch, so a failing check never leaves an earlier turn count
  // behind. Every branch writes checkResult.
  a.transitTurns = 0;
  a.checkResult = kNoSuchKind;
  switch (a.type) {
    case kTradeMotherBuy:
    case kTradeMotherSell: {
      // The checks run in this order: a native seat first, then a mother relation level of at
      // least 3, then the home distance. A null colony ends at kNoWayHome.
      if (PlayerNation(seat) == kNativeNationIndex) {
        a.checkResult = kNativeSeat;
      } else if (MotherRelationLevel(seat) < 3) {
        a.checkResult = kMotherHostile;
      } else {
        const int32_t distance = colony ? colony->GetHomeDistance() : -1;
        if (distance >= 0) {
          a.transitTurns = int16_t(TradeTransitTurns(distance, seat));
          a.checkResult = kOk;
        } else {
          a.checkResult = kNoWayHome;
        }
      }
      break;
    }
    case kTradeNative: {
      // A null colony counts as having no trading villages. Because of that, the colony-> reads in
      // the branches below run only for a non-null colony.
      if ((colony ? colony->CountTradingVillages() : 0) <= 0) {
        a.checkResult = kNoVillage;
      } else if (colony->flags & kThingChangedByTrade) {
        a.checkResult = kChangedByTrade;
      } else {
        a.checkResult = kOk;
        // Only commodities 0..4 are checked, and any negative one turns kOk into kNegativeStock. A
        // colony without a store counts as 0 in each.
        for (int32_t c = 0; c < 5; ++c)
          if ((colony->GetStore() ? colony->GetStock(c) : 0) < 0) a.checkResult = kNegativeStock;
      }
      break;
    }
    case kTradeTributeGive:
    case kTradeTributeDemand:
    case kTradeTributeBarter:
    case kTradePlayerPact: {
      // Seat B must own a colony before the seats are compared. A seat naming itself gets
      // kNoColonyB when it has no colony and kSameSeat when it has one. Transit turns use
      // playerA's nation, not the seat's.
      Colony* other = FindFirstColony(a.playerB);
      if (!other) {
        a.checkResult = kNoColonyB;
      } else if (a.playerB == seat) {
        a.checkResult = kSameSeat;
      } else {
        const int32_t distance = colony ? colony->GetTradeDistanceTo(other) : -1;
        if (distance >= 0) {
          a.transitTurns = int16_t(TradeTransitTurns(distance, a.playerA));
          a.checkResult = kOk;
        } else {
          a.checkResult = kNoWayToB;
        }
      }
      // For a pact this check overwrites the result above. Equal A and B gives kSameSeat, and a
      // level under 5 gives kPactNoContact or kPactLowLevel. Only at level 5 or more does the
      // earlier result stand.
      if (a.type == kTradePlayerPact) {
        if (a.playerA == a.playerB) {
          a.checkResult = kSameSeat;
        } else {
          const int32_t level = DipIsRelationPair(a.playerA, a.playerB)
                                    ? DipRelation(a.playerA, a.playerB)->level
                                    : kNoContact;
          if (level < 5) a.checkResult = level == kNoContact ? kPactNoContact : kPactLowLevel;
        }
      }
      break;
    }
    case kTradeInternal: {
      // B is found by thing id and compared with thingA by id. The agreement list must leave B at
      // least one unit of free trade capacity.
      Thing* b = FindThing(a.thingB);
      if (!b) {
        a.checkResult = kNoThingB;
      } else if (b->GetId() == a.thingA) {
        a.checkResult = kSameThing;
      } else if (GetFreeTradeCapacityOf(GetAgreementList(), b) < 1) {
        a.checkResult = kNoCapacity;
      } else {
        const int32_t distance = colony ? colony->GetTradeDistanceTo(b) : -1;
        if (distance >= 0) {
          a.transitTurns = int16_t(TradeTransitTurns(distance, a.playerA));
          a.checkResult = kOk;
        } else {
          a.checkResult = kNoWayToThing;
        }
      }
      break;
    }
    default:
      a.checkResult = kNoSuchKind;
      break;
  }
  // The return value is always 0; callers read checkResult.
  return 0;
}

// Each step truncates. Example: gold given for goods gives 100 * 10 * 3 = 3000, while goods given
// for gold gives 100 / 3 = 33, then 33 / 10 = 3.
int32_t NativeExchangeRate(int32_t goodGiven, int32_t goodReceived) {
  int32_t v = 100;
  if (goodGiven == kGold) v *= 10;
  if (goodReceived == kGoods) v *= 3;
  if (goodGiven == kGoods) v /= 3;
  if (goodReceived == kGold) v /= 10;
  return v;
}

int32_t GetTradeCapacity(Thing* colony, int32_t commodity) {
  if (!colony) return 0;
  // Example: 2 trading villages give 6 units of any commodity, or 180 of gold.
  return colony->CountTradingVillages() * kVillageUnits * (commodity == kGold ? kGoldFactor : 1);
}

// Uses the same factors as NativeExchangeRate, but each division rounds up. The work is done in 64
// bits and clamped to the int32 range. Example: 7 gold received for goods gives (7 + 2) / 3 = 3,
// then (3 + 9) / 10 = 1.
int32_t ScaleTransferAmount(int32_t goodGiven, int32_t goodReceived, int32_t amountReceived) {
  int64_t v = amountReceived;
  if (goodGiven == kGold) v *= 10;
  if (goodReceived == kGoods) v *= 3;
  if (goodGiven == kGoods) v = (v + 2) / 3;
  if (goodReceived == kGold) v = (v + 9) / 10;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Runs the other way from ScaleTransferAmount: it turns an amount given into the amount received.
// Goods received rounds up and gold given rounds down, and the result is capped by the colony's
// capacity in the received good. Example: 100 gold given for crops gives 10, capped at villages x
// 3.
int32_t ComputeTransferLimit(Thing* colony, int32_t goodGiven, int32_t amount, int32_t goodReceived) {
  int64_t v = amount;
  if (amount == -1) {
    // With amount -1, a thing that is not a colony, a missing store or an out-of-range good each
    // give 0.
    auto* c = colony && colony->kind == kKindColony ? static_cast<Colony*>(colony) : nullptr;
    const CommodityLot* store = c ? ColonyStore(c) : nullptr;
    v = store && goodGiven >= 0 && goodGiven < kCommodityCount ? store->amount[goodGiven] : 0;
  }
  if (goodReceived == kGold) v *= 10;
  if (goodGiven == kGoods) v *= 3;
  if (goodReceived == kGoods) v = (v + 2) / 3;
  if (goodGiven == kGold) v /= 10;
  return int32_t(std::min<int64_t>(GetTradeCapacity(colony, goodReceived), v));
}
