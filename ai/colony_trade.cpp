// The colony planner's commercial and military-support decisions: which commodity the colony
// needs most and which it can spare, trades with the mother country, barters with other seats,
// native trades, transfers from the largest colony, answers to agreements, training and ship
// upgrades. Every proposal is validated by the trade rules before it is sent; remarks to other
// seats go out as chat notes with the computer player's message ids.
#include "ai/colony_trade.h"

#include <algorithm>
#include <vector>

#include "ai/colony_planning.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "dialogs/chat.h"
#include "dialogs/trade_agreements.h"
#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_commands.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/agreements.h"
#include "rules/trade_rules.h"
#include "rules/training.h"

namespace {

// Chat message ids sent with answers: answerAgreementsAI uses the plain decline and the tribute
// refusal, and CheckAgreements uses the three barter remarks.
constexpr int32_t kRemarkDeclined = 39001;
constexpr int32_t kRemarkBarterDeclined = 39004;
constexpr int32_t kRemarkBarterTaken = 39006;
constexpr int32_t kRemarkBarterAccepted = 39007;
constexpr int32_t kRemarkTributeRefused = 39008;
// Tells TradeSurplus and TradeDeficit to use DefaultSurplusAmount.
constexpr int32_t kNoAmount = -1;
// SpendPoints stops raising an attribute once it reaches this value.
constexpr int32_t kMaxAttribute = 255;
constexpr int32_t kMaxAgreementAmount = 32767;  // the 16-bit amount fields
// TrainingCost returns -1 for a skill at this level.
constexpr int32_t kMaxSkillLevel = 9;

// The colony last planned: agreements answered after the colony step name it.
ThingId gLastPlannedColony = kNoThing;

// Validates the proposal for this colony and sends it when acceptable: 1 when sent.
int32_t Propose(TradeAgreement* a, Colony* colony) {
  // Validation writes checkResult into the agreement, and any nonzero value stops the proposal
  // from being sent.
  const ColonyPlan& p = GetColonyPlan();
  ValidateTradeProposal(p.owner, a, colony);
  if (a->checkResult != 0) return 0;
  return ProposeAgreement(GetAgreementList(), p.owner, a) ? 1 : 0;
}

// A zeroed agreement whose side A is the planned colony and its owner; callers fill in the rest.
TradeAgreement NewProposal(uint8_t type) {
  TradeAgreement a{};
  a.type = type;
  a.playerA = uint8_t(GetColonyPlan().owner);
  a.thingA = GetColonyPlan().colonyId;
  return a;
}

int32_t DefaultSurplusAmount(int32_t commodity) {
  const ColonyPlan& p = GetColonyPlan();
  // Crops keep population / 50 back: 30 crops with a population of 500 leave 20. Other commodities
  // offer 70%, so 20 becomes 14.
  if (commodity == kCrops) return std::max(0, p.budget[kCrops] - p.expectedPopulation / 50);
  return p.budget[commodity] * 7 / 10;
}

// The attribute-raising rule shared by the ship upgrades and their estimate. a[0] is the first
// attribute as shown. Returns the points left.
int32_t SpendPoints(int32_t (&a)[4], int32_t points) {
  // Each round raises the attribute below 255 with the smallest value x weight; ties go to the
  // lower index. For {10, 20, 1, 1} the weighted values are 50, 40, 30, 30, so attribute 2 is
  // raised for 3 points. The loop stops when the picked attribute costs more than the points left.
  static constexpr int32_t kWeight[4] = {5, 2, 30, 30};
  static constexpr int32_t kPrice[4] = {5, 2, 3, 2};
  for (;;) {
    int32_t pick = -1;
    for (int32_t i = 0; i < 4; ++i) {
      if (a[i] >= kMaxAttribute) continue;
      if (pick < 0 || a[i] * kWeight[i] < a[pick] * kWeight[pick]) pick = i;
    }
    if (pick < 0 || points < kPrice[pick]) return points;
    points -= kPrice[pick];
    ++a[pick];
  }
}

void Answer(const TradeAgreement& a, ThingId thingB, int32_t accept, int32_t remark,
            int32_t sender) {
  // The remark goes from sender to the proposer (playerA).
  IssueAgreementAnswer(GetAgreementList(), a.id, thingB, accept);
  SendChatNumbers(sender, a.playerA, remark, 0, 0, 0);
}

// The ids of the agreements waiting for the seat's answer, in list order (answers change the
// list while it is walked).
std::vector<int32_t> AwaitingAnswerFrom(int32_t seat) {
  std::vector<int32_t> ids;
  const AgreementList* list = GetAgreementList();
  for (int32_t i = 0; i < GetAgreementCount(list); ++i) {
    TradeAgreement a;
    if (!CopyAgreement(list, i, &a)) continue;
    // Only agreements addressed to the seat and still flagged as awaiting.
    if (a.playerB == seat && (a.flags & kAgreementAwaiting)) ids.push_back(a.id);
  }
  return ids;
}

}  // namespace

void SetLastPlannedColony(ThingId id) { gLastPlannedColony = id; }

// Gold counts at face value, goods at 30 each and other commodities at 10, so 5 goods are worth
// 150.
int32_t Worth(int32_t good, int32_t amount) {
  if (good == kGold) return amount;
  return amount * (good == kGoods ? 30 : 10);
}

void CommodityTargets(int64_t targets[kCommodityCount], int64_t holdings[kCommodityCount]) {
  const ColonyPlan& p = GetColonyPlan();
  int64_t lowest = 0;
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    // Holdings are 50 x (projection + budget), with gold at a fifth of that. If any holding is
    // negative, all are shifted up by the lowest one so none stays below zero.
    holdings[c] = int64_t(p.projection[c]) * 50 + int64_t(p.budget[c]) * 50;
    if (c == kGold) holdings[c] /= 5;
    lowest = std::min(lowest, holdings[c]);
  }
  int64_t total = 0;
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    holdings[c] -= lowest;
    total += holdings[c];
  }
  const int32_t d = std::clamp(p.development, 0, kMaxDevelopment);
  // Stage s and fraction f blend stage s with stage s + 1. Development 250 gives s = 2 and f = 50,
  // an even split between stages 2 and 3.
  const int32_t s = d / 100, f = d % 100;
  int64_t sum = 0, sumNext = 0;
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    sum += p.share[s][c];
    sumNext += p.share[s + 1][c];
  }
  sum = std::max<int64_t>(1, sum);
  sumNext = std::max<int64_t>(1, sumNext);
  for (int32_t c = 0; c < kCommodityCount; ++c)
    targets[c] = (p.share[s][c] * (100 - f) * total / sum + f * total * p.share[s + 1][c] / sumNext) /
                 100;
  // Natives never get a goods target.
  if (p.nation == kNativeNation) targets[kGoods] = 0;
}

int32_t RankCommodity(int32_t rank, int32_t* amount) {
  if (rank < 0 || rank >= kCommodityCount) return -1;
  const ColonyPlan& p = GetColonyPlan();
  int64_t targets[kCommodityCount], holdings[kCommodityCount], need[kCommodityCount];
  CommodityTargets(targets, holdings);
  // Crops need comes from CropsNeed. For other commodities the gap is multiplied by target /
  // holding, clamped to 1..10: a target of 3000 with holdings of 1000 gives 3 x 2000 = 6000.
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    if (c == kCrops) {
      need[c] = CropsNeed();
      continue;
    }
    const int64_t ratio =
        std::min<int64_t>(10, std::max<int64_t>(1, targets[c] / std::max<int64_t>(1, holdings[c])));
    need[c] = ratio * (targets[c] - holdings[c]);
  }
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    int32_t ahead = 0;
    for (int32_t o = 0; o < kCommodityCount; ++o)
      if (need[o] > need[c] || (need[o] == need[c] && o < c)) ++ahead;
    if (ahead != rank) continue;
    if (amount) {
      if (c == kCrops) {
        *amount = CropsNeed();
      } else {
        // The amount is gap x k / 150, with k = 5 for gold (20 for natives) and 1 otherwise; a gap
        // of 2000 gives 13.
        const int64_t k = c == kGold ? (p.nation == kNativeNation ? 20 : 5) : 1;
        *amount = int32_t(std::clamp<int64_t>((targets[c] - holdings[c]) * k / 150, INT32_MIN,
                                              INT32_MAX));
      }
    }
    return c;
  }
  return -1;
}

int32_t SurplusCommodity(int32_t flag, int32_t* amount) {
  const ColonyPlan& p = GetColonyPlan();
  int32_t chosen = -1;
  // Rank 3 is tried after rank 4 and replaces it when it qualifies. Goods need a budget above 6,
  // and gold is skipped when flag is set.
  for (int32_t rank : {4, 3}) {
    const int32_t c = RankCommodity(rank, nullptr);
    if (c < 0 || c == kCrops) continue;
    if (c == kGoods && p.budget[kGoods] <= 6) continue;
    if (c == kGold && flag) continue;
    chosen = c;
  }
  // Offers half the chosen commodity's budget.
  if (amount) *amount = chosen < 0 ? 0 : p.budget[chosen] / 2;
  return chosen;
}

int32_t ProposeColonyTransfer(AiNode* largest) {
  const ColonyPlan& p = GetColonyPlan();
  if (!largest || !largest->thing || largest->thing->kind != kKindColony) return 0;
  const int32_t turn = GetTurnCounter();
  int32_t good;
  // Below level 2, or with more than 20 goods, wood and metal alternate by turn parity; otherwise
  // metal, goods and wood rotate every three turns.
  if (p.level < 2 || p.budget[kGoods] > 20) {
    good = (turn & 1) ? kWood : kMetal;
  } else {
    static constexpr int32_t kByTurn[3] = {kMetal, kGoods, kWood};
    // The second modulo keeps the index non-negative for a negative turn.
    good = kByTurn[((turn % 3) + 3) % 3];
  }
  // Half the stock above 5, at most 10: a stock of 30 gives 10 and a stock of 8 gives 1.
  const int32_t amount = std::min((largest->thing->GetStock(good) - 5) / 2, 10);
  // Only a positive amount: a negative one would send goods the other way.
  if (amount <= 0) return 0;
  return ProposeInternalTransfer(largest, good, amount);
}

int32_t ProposeInternalTransfer(AiNode* colonyNode, int32_t good, int32_t amount) {
  const ColonyPlan& p = GetColonyPlan();
  if (!colonyNode || !colonyNode->thing || colonyNode->thing->kind != kKindColony) return 0;
  TradeAgreement a{};
  a.type = tradeInternal;
  // Both sides are the owner: the goods go from the given colony (A) to the planned colony (B),
  // and validation checks the source colony.
  a.playerA = a.playerB = uint8_t(p.owner);
  a.thingA = colonyNode->thingId;
  a.thingB = p.colonyId;
  a.amountA = int16_t(std::min(amount, kMaxAgreementAmount));
  a.goodA = uint8_t(good);
  return Propose(&a, static_cast<Colony*>(colonyNode->thing));
}

int32_t ProposeMarketTrade(int32_t good, int32_t amount, int32_t sell) {
  const ColonyPlan& p = GetColonyPlan();
  // The unit price, with mode 0 for selling and 1 for buying.
  const int32_t step = GetTradeUnitPrice(p.owner, sell ? 0 : 1, good);
  // Both amounts travel in 16 bits: the quantity is cut so that its price fits too.
  amount = std::min(amount, kMaxAgreementAmount / std::max(1, step));
  if (amount <= 0) return 0;
  TradeAgreement a = NewProposal(sell ? tradeMotherSell : tradeMotherBuy);
  a.thingB = kNoThing;
  a.amountA = int16_t(amount);
  a.goodA = uint8_t(good);
  a.amountB = int16_t(amount * step);
  a.goodB = kGold;
  return Propose(&a, p.colony);
}

int32_t TradeSurplus(int32_t good, int32_t value, int32_t commodity, int32_t amount) {
  const ColonyPlan& p = GetColonyPlan();
  if (value <= 0 || commodity < 0) return 0;
  if (amount == kNoAmount) amount = DefaultSurplusAmount(commodity);
  // A colony needs a trading post or, above development 110, one that BuildOrReserve accepts.
  if (p.count[kTradingPostType] == 0 &&
      !(p.development > 110 && BuildOrReserve(kTradingPostType, -1000)))
    return 0;
  if (GetFreeTradeCapacity(GetAgreementList(), p.colonyId) <= 0) return 0;
  if (p.nation == kNativeNation) return 0;
  if (good != kGold) {
    // Buys the good, limited by trade capacity, by three quarters of the gold budget at 30 gold
    // per unit for goods or 10 otherwise, and by value.
    const int32_t quantity =
        std::min({GetTradeCapacityOf(GetAgreementList(), p.colonyId, good),
                  p.budget[kGold] * 3 / 4 / (good == kGoods ? 30 : 10), value});
    return ProposeMarketTrade(good, quantity, 0);
  }
  if (amount < 0) return 0;
  // Sells the commodity for gold: ceil(value / per) units, so a value of 40 in goods at 15 per
  // unit sells 3.
  const int32_t per = commodity == kGoods ? 15 : 5;
  const int32_t quantity = std::min({GetTradeCapacityOf(GetAgreementList(), p.colonyId, kGold),
                                     amount, (value + per - 1) / per});
  return ProposeMarketTrade(commodity, quantity, 1);
}

int32_t TradeDeficit(int32_t neededGood, int32_t neededAmount, int32_t surplusGood,
                     int32_t surplusAmount) {
  ColonyPlan& p = GetColonyPlan();
  if (GetFreeTradeCapacity(GetAgreementList(), p.colonyId) <= 0) return 0;
  if (surplusGood < 0 || surplusGood == neededGood || neededAmount <= 0) return 0;
  if (surplusAmount == kNoAmount) surplusAmount = DefaultSurplusAmount(surplusGood);
  // While trade is allowed there is a one-in-four chance of a barter, and the chance clears
  // tradeAllowed whether or not a partner is found.
  if (p.tradeAllowed && (NextRandom(&gMainRandom) & 3) == 2) {
    int32_t partners[kSeatCount];
    int32_t count = 0;
    for (int32_t seat = 0; seat < kSeatCount; ++seat)
      if (FindPlayer(seat) && PlayersHaveContact(p.owner, seat)) partners[count++] = seat;
    p.tradeAllowed = false;
    if (count > 0) {
      const int32_t partner = partners[RandomRange(&gMainRandom, uint32_t(count))];
      TradeAgreement a = NewProposal(tradeTributeBarter);
      a.playerB = uint8_t(partner);
      a.thingB = kNoThing;
      a.goodB = uint8_t(neededGood);
      a.amountB = int16_t(std::min(neededAmount, kMaxAgreementAmount));
      a.goodA = uint8_t(surplusGood);
      // The offered amount is scaled from the asked amount by the two goods.
      a.amountA = int16_t(std::min(ScaleTransferAmount(surplusGood, neededGood, a.amountB),
                                   kMaxAgreementAmount));
      return Propose(&a, p.colony);
    }
  }
  // A native trade needs a non-goods need, at least one trading village, and a colony not yet
  // flagged as changed by trade; a successful trade sets the flag.
  if (neededGood == kGoods || p.colony->CountTradingVillages() <= 0 ||
      (p.colony->flags & kThingChangedByTrade))
    return 0;
  const int32_t quantity = std::min(
      {neededAmount, ComputeTransferLimit(p.colony, surplusGood, surplusAmount, neededGood),
       kMaxAgreementAmount});
  if (quantity <= 0) return 0;
  TradeAgreement a = NewProposal(tradeNativeTrade);
  a.amountA = int16_t(std::min(ScaleTransferAmount(surplusGood, neededGood, quantity),
                               kMaxAgreementAmount));
  a.goodA = uint8_t(surplusGood);
  a.amountB = int16_t(quantity);
  a.goodB = uint8_t(neededGood);
  if (!Propose(&a, p.colony)) return 0;
  p.colony->flags |= kThingChangedByTrade;
  return 1;
}

namespace ai {

int32_t CheckAgreements(int32_t neededGood, int32_t amount) {
  (void)amount;
  const ColonyPlan& p = GetColonyPlan();
  // Only a computer-run colony with free trade capacity answers.
  if (!p.computerRun || GetFreeTradeCapacity(GetAgreementList(), p.colonyId) <= 0) return 0;
  int32_t answered = 0;
  for (int32_t id : AwaitingAnswerFrom(p.owner)) {
    TradeAgreement a;
    // Each agreement is copied again by id because earlier answers change the list.
    if (!CopyAgreementOf(GetAgreementList(), id, &a) || !(a.flags & kAgreementAwaiting)) continue;
    // Tribute gifts and pacts are accepted at once, and that ends the call.
    if (a.type == tradeTributeGive || a.type == tradePlayerPact) {
      IssueAgreementAnswer(GetAgreementList(), a.id, p.colonyId, 1);
      return 1;
    }
    if (a.type != tradeTributeBarter || a.goodB >= kCommodityCount) continue;
    const int32_t worthA = Worth(a.goodA, a.amountA), worthB = Worth(a.goodB, a.amountB);
    if (neededGood >= 0) {
      // With a needed good, the offer must be that good, the asked good must be neither crops nor
      // the needed good, and the asked amount must be at most two thirds of the budget; agreements
      // failing this stay awaiting.
      if (a.goodA != neededGood || a.goodB == kCrops || a.goodB == neededGood ||
          p.budget[a.goodB] * 2 / 3 < a.amountB)
        continue;
      // Accepted when the asked worth is below 120% of the offered worth: 10 metal (100) for 3
      // goods (90) passes, since 9000 < 12000.
      if (int64_t(worthB) * 100 < int64_t(worthA) * 120) {
        Answer(a, p.colonyId, 1, kRemarkBarterAccepted, p.owner);
        return 1;
      }
    } else {
      // Without a need, the asked amount must be within a third of the budget and the asked worth
      // below 70% of the offer.
      if (a.goodB == kCrops || p.budget[a.goodB] / 3 < a.amountB) continue;
      if (int64_t(worthB) * 100 < int64_t(worthA) * 70) {
        Answer(a, p.colonyId, 1, kRemarkBarterTaken, p.owner);
        return 1;
      }
    }
    // A barter that passes the filter but fails the worth test is declined, and the walk goes on.
    Answer(a, p.colonyId, 0, kRemarkBarterDeclined, p.owner);
    answered = 1;
  }
  return answered;
}

}  // namespace ai

// Declines every agreement awaiting the strategic record's seat, naming the last planned colony;
// tribute demands get their own remark.
void answerAgreementsAI() {
  const int32_t seat = GetStrategicRecord().player;
  for (int32_t id : AwaitingAnswerFrom(seat)) {
    TradeAgreement a;
    if (!CopyAgreementOf(GetAgreementList(), id, &a) || !(a.flags & kAgreementAwaiting)) continue;
    Answer(a, gLastPlannedColony, 0,
           a.type == tradeTributeDemand ? kRemarkTributeRefused : kRemarkDeclined, seat);
  }
}

int32_t TrainingCost(int32_t first, int32_t seat, int32_t unitClass) {
  // Ships use the ship skill whatever the value of first.
  if (unitClass == kClassShip) {
    if (GetShipTrainingLevel(seat, unitClass) >= kMaxSkillLevel) return -1;
    return NextShipTrainingThreshold(seat, unitClass);
  }
  // Natives cannot train artillery.
  if (PlayerNation(seat) == kNativeNation && unitClass == kClassArtillery) return -1;
  if (first) {
    if (GetTrainingLevelA(seat, unitClass) >= kMaxSkillLevel) return -1;
    return NextTrainingThresholdA(seat, unitClass);
  }
  if (GetTrainingLevelB(seat, unitClass) >= kMaxSkillLevel) return -1;
  return NextTrainingThresholdB(seat, unitClass);
}

int32_t AdjustTraining(int32_t budget) {
  ColonyPlan& p = GetColonyPlan();
  // Nothing happens without a training building.
  AiNode* school = FindBuildingOfType(kTrainingType, nullptr);
  if (!school) return 0;
  static constexpr int32_t kFirstClasses[3] = {kClassArtillery, kClassCavalry, kClassInfantry};
  static constexpr int32_t kSecondClasses[3] = {kClassCavalry, kClassInfantry, kClassArtillery};
  // Candidates: {first skill, class}; the ship skill last.
  int32_t bestMissing = 0, bestFirst = 0, bestClass = -1;
  auto consider = [&](int32_t first, int32_t unitClass) {
    const int32_t cost = TrainingCost(first, p.owner, unitClass);
    if (cost < 0) return;
    const int32_t invested = unitClass == kClassShip ? GetShipTrainingPoints(p.owner, unitClass)
                             : first ? GetTrainingPointsA(p.owner, unitClass)
                                     : GetTrainingPointsB(p.owner, unitClass);
    const int32_t missing = cost - invested;
    // Picks the skill missing the fewest points to its next level; on a tie the earlier candidate
    // stays, and the ship skill comes last.
    if (missing > 0 && (bestClass < 0 || missing < bestMissing)) {
      bestMissing = missing;
      bestFirst = first;
      bestClass = unitClass;
    }
  };
  for (int32_t s = 0; s < 3; ++s) {
    consider(1, kFirstClasses[s]);
    consider(0, kSecondClasses[s]);
  }
  consider(1, kClassShip);
  if (bestClass < 0) return 0;
  // Pays the whole gap when the budget covers it, else only the budget above 3000: a budget of
  // 5000 with 4000 missing pays 4000, a budget of 3500 pays 500, and a budget of 2000 pays
  // nothing.
  const int32_t investment = budget < bestMissing ? std::max(0, budget - 3000) : bestMissing;
  if (investment == 0) return 0;
  uint8_t settings[kTrainingBytes] = {};
  // Every mode is set to kModeOff, then the chosen slot is set to mode 0.
  for (int32_t i = 0; i < TrainingBuilding::kTrainingModes; ++i) settings[i] = TrainingBuilding::kModeOff;
  settings[TrainingBuilding::kTrainingModes] = TrainingBuilding::kModeOff;
  constexpr int32_t kAmounts = TrainingBuilding::kTrainingModes + 1;
  int32_t slot;  // index among the seven skills: first 0..2, second 3..5, ship 6
  if (bestClass == kClassShip)
    slot = 6;
  else
    slot = (bestFirst ? 0 : 3) + (bestClass - kClassInfantry);
  settings[slot] = 0;
  // The amount is stored as a little-endian 32-bit value after the mode bytes.
  PutLe32(settings + kAmounts + 4 * slot, uint32_t(investment));
  IssueTrainingSettings(2, nullptr, p.owner, school->thingId, settings);
  // Marks the colony plan as having adjusted training.
  p.trainingDone = true;
  return 1;
}

int32_t spendShipUpgradePoints(Ship* ship) {
  if (!ship || ship->upgradePoints == 0) return 0;
  // The rule works on the shown first attribute, which includes kFirstAttributeBias; the shown
  // values are sent back together with the points left.
  int32_t a[4] = {ship->attributes[0] + Ship::kFirstAttributeBias, ship->attributes[1],
                  ship->attributes[2], ship->attributes[3]};
  const int32_t before = ship->upgradePoints;
  const int32_t left = SpendPoints(a, before);
  // Issues nothing when no point could be spent.
  if (left == before) return 0;
  uint8_t shown[4];
  for (int32_t i = 0; i < 4; ++i) shown[i] = uint8_t(a[i]);
  IssueShipAttributes(2, nullptr, ship->GetId(), left, shown);
  return 1;
}

int32_t planShipUpgrade(int32_t capacity, int32_t first, int32_t points) {
  // Estimates the capacity reached with the other two attributes at 0. With first 10, capacity 20
  // and 10 points, the points all go to the two zeroed attributes and capacity stays 20.
  int32_t a[4] = {first, capacity, 0, 0};
  SpendPoints(a, points);
  return a[1];
}
