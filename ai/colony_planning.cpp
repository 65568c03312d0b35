/*
 * Plans one colony at a time as a series of numbered steps. Step 1 fills the module-wide plan
 * through SetUp. Every step then runs Analyse again, so the plan reflects the live colony after
 * the previous step's action, and Cascade tries its rules in a fixed order, returning 1 at the
 * first one that posts something. The caller keeps calling with step + 1 until it gets 0; a 0
 * answer, or bad input, destroys the building list. RunColonyStep drives this over the seat's
 * colonies in two passes, sums their step-1 output, answers agreements and may send a quick
 * proposal.
 */
#include "ai/colony_planning.h"

#include <algorithm>
#include <cstring>

#include "ai/colony_trade.h"
#include "ai/goal_classes.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "dialogs/diplomacy_dialog.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "model/unit_production.h"
#include "rules/colony_projection.h"
#include "rules/diplomacy.h"
#include "rules/diplomacy_proposal.h"
#include "rules/shipments.h"

// Threshold reads row 1 for the native nation and row 0 for every other, at column k, moved one
// column further when the owner has feature 7, and never past column 11.
const int32_t kDevelopmentThresholds[2][12] = {
    {25, 25, 210, 130, 250, 210, 340, 340, 390, 390, 410, 410},
    {25, 25, 76, 76, 101, 101, 120, 120, 135, 135, 150, 150},
};
// SetUp copies these rows into plan.share, one row per development stage and one column per
// commodity, before it adjusts them for the first colony and the native nation.
const int32_t kCommodityShares[kDevelopmentStages][kCommodityCount] = {
    {10, -10, -4, 25, 2}, {10, 20, 6, 25, 6}, {35, 35, 24, 50, 10},
    {70, 65, 30, 65, 12}, {70, 75, 30, 70, 12},
};
// OrderRequestedUnits scans classes in this order and orders the first one that still has a
// pending request, so class 2 is served before class 6, and so on.
const int32_t kRequestOrder[7] = {2, 6, 1, 0, 3, 5, 4};

namespace {

// The minimum score that rules pass when they want a building or upgrade whatever its score.
constexpr int32_t kLowestScore = -1000;
constexpr uint8_t kFeatureThresholdShift = 7;
constexpr int32_t kMaxPlanSteps = 200;  // a colony that never settles still ends its turn
// Caps rule 19's loop, which otherwise repeats for as long as a pass builds something.
constexpr int32_t kMaxProducerPasses = 64;

ColonyPlan gPlan;
// RunColonyStep's sum of step-1 total output over the colonies that acted, capped at INT32_MAX;
// LastColonyStepOutput returns it.
int32_t gLastStepOutput = 0;
// The caller gave no requests: the planner's own, all zero.
int32_t gNoRequests[kUnitClassCount];
int32_t gNoRequestLevels[kUnitClassCount][kRequestLevels];

// The producer types are the contiguous range from kCropsType to kGoodsType; the development sum
// in Analyse walks the same range.
bool IsProducer(int32_t type) { return type >= kCropsType && type <= kGoodsType; }

// Runs only at step 1, so everything it resets or derives here (ordered units, shares,
// first-colony flag, planned spots) lasts through all later steps of the same colony.
void SetUp() {
  ColonyPlan& p = gPlan;
  p.colonyId = p.colony->GetId();
  for (PlannedSpot& s : p.spots) s = {};
  p.type10Busy = false;
  p.militaryCap = GetMilitaryUnitCap(p.owner);
  p.firstColony = false;
  // Stops at the owner's first colony in thing-list order, so firstColony is true only when that
  // colony is this one.
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindColony && t->owner == p.owner) {
      p.firstColony = t == p.colony;
      break;
    }
  }
  std::memcpy(p.share, kCommodityShares, sizeof p.share);
  // Stage i gets 5 x (i + 1) more Gold share: stage 0 gets +5 and stage 4 gets +25.
  if (p.firstColony)
    for (int32_t i = 0; i < kDevelopmentStages; ++i) p.share[i][kGold] += 5 * (i + 1);
  if (p.nation == kNativeNation) {
    // Stage 1 takes stage 2's row and stage 2 takes stage 4's, both read from a copy so that the
    // second copy is not made from a row that was already overwritten.
    int32_t copy[kDevelopmentStages][kCommodityCount];
    std::memcpy(copy, p.share, sizeof copy);
    std::memcpy(p.share[1], copy[2], sizeof copy[2]);
    std::memcpy(p.share[2], copy[4], sizeof copy[4]);
    for (int32_t i = 1; i < kDevelopmentStages; ++i) p.share[i][kGoods] = 0;
  }
  p.tradeAllowed = true;
  BuildBuildingList();
  p.ownColonies = 0;
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling)
    if (IsKindOf(n, &kColonyNodeTag)) ++p.ownColonies;
  // Cleared only here, so units ordered during earlier steps keep counting: Analyse adds them to
  // colonyMilitary at each step.
  std::fill(std::begin(p.ordered), std::end(p.ordered), 0);
  p.trainingDone = false;
}

void Analyse() {
  ColonyPlan& p = gPlan;
  Colony* colony = p.colony;
  // A level below 1 is treated as 1, which keeps the development formula's divisor above zero.
  p.level = std::max(1, colony->GetLevel());
  p.store = colony->GetStore();
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int32_t stock = colony->GetStock(c);
    // A negative stock is added back to the store, and the budget starts from the non-negative
    // stock.
    if (stock < 0) AddToColonyStore(colony, c, -stock);
    p.budget[c] = std::max(0, stock);
    p.reserved[c] = 0;
  }
  p.reservedAny = false;
  // ComputePopulationChange gets a pointer to a local copy of the Crops stock, not to the colony's
  // own value.
  int32_t crops = colony->GetStock(kCrops);
  p.populationChange = colony->ComputePopulationChange(&crops, nullptr);
  p.expectedPopulation = colony->GetTotalPopulation() + p.populationChange;

  CommodityLot change, incoming;
  ProjectColonyStock(p.colonyId, &change);
  GetGoodsIncoming(colony, &incoming);
  for (int32_t c = 0; c < kCommodityCount; ++c)
    p.projection[c] = change.amount[c] + incoming.amount[c];
  // Shipments bound for this colony with one turn left are taken off the projection of their good;
  // free slots and goods outside the commodity range are skipped.
  for (int32_t i = 0; i < kShipmentSlots; ++i) {
    const Shipment* s = GetShipment(i);
    if (!s || s->tag == kFreeShipment || s->turnsLeft != 1 || s->toColony != p.colonyId) continue;
    if (s->good >= 0 && s->good < kCommodityCount) p.projection[s->good] -= s->amount;
  }

  std::fill(std::begin(p.count), std::end(p.count), 0);
  std::fill(std::begin(p.levelSum), std::end(p.levelSum), 0);
  std::fill(std::begin(p.countNew), std::end(p.countNew), 0);
  std::fill(std::begin(p.countUpgrading), std::end(p.countUpgrading), 0);
  std::fill(std::begin(p.unitsByClass), std::end(p.unitsByClass), 0);
  std::fill(std::begin(p.colonyMilitary), std::end(p.colonyMilitary), 0);
  p.seaDocks = 0;
  p.totalOutput = 0;
  p.housing = 0;
  p.militaryUnits = 0;
  p.shipCapacity = 0;
  p.lowestType7Level = kNoType7Level;
  // Units of the owner are counted by class wherever they are. Only those inside this colony add
  // to colonyMilitary and ship capacity. For a computer-run owner, each ship here also spends its
  // upgrade points, and it does so at every step.
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->owner != p.owner) continue;
    if (t->kind == kKindUnit) {
      auto* u = static_cast<Unit*>(t);
      if (u->unitClass < kUnitClassCount) ++p.unitsByClass[u->unitClass];
      if (u->IsMilitaryUnit()) ++p.militaryUnits;
      if (t->container != p.colonyId) continue;
      if (u->unitClass >= kClassInfantry && u->unitClass <= kClassCavalry)
        ++p.colonyMilitary[u->unitClass];
      if (auto* ship = dynamic_cast<Ship*>(u)) {
        p.shipCapacity += ship->attributes[1];
        if (p.computerRun) spendShipUpgradePoints(ship);
      }
      continue;
    }
    if (t->kind != kKindBuilding || t->container != p.colonyId) continue;
    auto* b = static_cast<Building*>(t);
    const int32_t type = b->type;
    if (type >= kBuildingTypeCount) continue;
    // A building queued for demolition is left out of every count; a queued type-10 building still
    // marks type10Busy.
    if (b->buildingFlags & kBuildingDemolishQueued) {
      if (type == kGrowthType) p.type10Busy = true;
      continue;
    }
    ++p.count[type];
    // A new building counts as level 1, and an upgrading one counts one level higher: a level-2
    // building being upgraded adds 3.
    p.levelSum[type] += (b->level == 0 ? 1 : b->level) + (b->IsUpgrading() ? 1 : 0);
    if (b->level == 0) {
      ++p.countNew[type];
      if (type == kGrowthType) p.type10Busy = true;
    }
    if (b->IsUpgrading()) ++p.countUpgrading[type];
    // Only trading posts whose cell's terrain class is ocean count as sea docks.
    if (type == kTradingPostType &&
        (GetCellTerrain(b->CellX(), b->CellY()) & kTerrainClassMask) == kTerrainOcean)
      ++p.seaDocks;
    if (type == kDefenceType) p.lowestType7Level = std::min<int32_t>(p.lowestType7Level, b->level);
    for (int32_t c = 0; c < kCommodityCount; ++c)
      p.budget[c] -= BuildingTypeUpkeep(p.owner, type, b->level, c);
    p.housing += BuildingTypeHousing(p.owner, type, b->level);
    if (!IsProducer(type)) continue;
    // The terrain yield is added to 100 to form a factor: an output of 10 at yield 20 adds 1200 to
    // totalOutput, while Gold's share is divided by 5, giving 240.
    const int32_t yield = b->GetTerrainYield() + 100;
    for (int32_t c = 0; c < kCommodityCount; ++c) {
      const int32_t out = BuildingTypeOutput(p.owner, type, b->level, c) * yield;
      p.totalOutput += c == kGold ? out / 5 : out;
    }
    const int32_t product = ProducedCommodity(type);
    // A new producer is expected to add 3 x L Crops, or L of its own commodity. An upgrading one
    // adds the next level's output minus its current output, divided by 100.
    if (b->level == 0) {
      p.projection[product] += type == kCropsType ? 3 * p.level : p.level;
    } else if (b->IsUpgrading()) {
      p.projection[product] +=
          (BuildingTypeOutput(p.owner, type, b->level + 1, product) * yield -
           b->GetOutputX100(product)) /
          100;
    }
  }
  // Orders from earlier steps are added only after the loop, so the colony's military total
  // includes units not yet built.
  p.militaryTotal = 0;
  for (int32_t c = kClassInfantry; c <= kClassCavalry; ++c) {
    p.colonyMilitary[c] += p.ordered[c];
    p.militaryTotal += p.colonyMilitary[c];
  }
  // Planned spots count as new buildings of their type at level 1; an entry whose x is 0 is free
  // and skipped.
  for (const PlannedSpot& s : p.spots) {
    if (PackedX(s.cell) == 0 || s.type < 0 || s.type >= kBuildingTypeCount) continue;
    ++p.count[s.type];
    ++p.countNew[s.type];
    p.levelSum[s.type] += 1;
  }
  // Reserved cells are worked out first so that the count below sees them. Each search starts from
  // the last hit until it returns 0, which counts the free one-cell spots.
  ComputeReservedCells(0);
  p.freeCells = 0;
  for (PackedCell at = FindFreeBuildingSpot(0, 1, 0, 0); at != 0;
       at = FindFreeBuildingSpot(at, 1, 0, 0))
    ++p.freeCells;

  // Each Crops producer weighs five times as much as any other producer. Example: L 2, four
  // producers whose levels sum to 6, one of them Crops, 2 free cells: weight = 8, and d = 100 + 6
  // x 8 x 100 / (2 x 4 x (2 + 8)) = 160. The result is capped at kMaxDevelopment.
  int32_t producers = 0, levels = 0, weight = 0;
  for (int32_t type = kCropsType; type <= kGoodsType; ++type) {
    producers += p.count[type];
    levels += p.levelSum[type];
  }
  weight = producers + 4 * p.count[kCropsType];
  int64_t d = int64_t(p.level - 1) * 100;
  if (producers > 0)
    d += int64_t(levels) * weight * 100 / (int64_t(p.level) * producers * (p.freeCells + weight));
  p.development = int32_t(std::min<int64_t>(d, kMaxDevelopment));

  // Set only at step 1, so these stay fixed for the colony's later steps. At development 160,
  // Crops is plentiful above a budget of 205, and Gold above 2059, since Gold's budget is divided
  // by 10.
  if (p.step == 1) {
    p.toDisband = p.count[kDefenceType];
    for (int32_t c = 0; c < kCommodityCount; ++c)
      p.plenty[c] = p.budget[c] / (c == kGold ? 10 : 1) > p.development + 45;
  }
}

int32_t Threshold(int32_t k) {
  const ColonyPlan& p = gPlan;
  const int32_t row = p.nation == kNativeNation ? 1 : 0;
  const int32_t shift = FindPlayerFeature(p.owner, kFeatureThresholdShift) >= 0 ? 1 : 0;
  return kDevelopmentThresholds[row][std::min(11, k + shift)];
}

// Builds or upgrades with b 0, whatever the score.
int32_t Build(int32_t type) { return BuildOrUpgrade(type, 0, kLowestScore); }

// Rules 1 to 6: only for a computer-run owner.
int32_t ComputerRules() {
  // req and lv point to the caller's request arrays, or to the zeroed module ones, and every
  // change here is written back to them.
  ColonyPlan& p = gPlan;
  int32_t* req = p.requests;
  int32_t(*lv)[kRequestLevels] = p.requestLevels;
  const bool native = p.nation == kNativeNation;
  const int32_t D = p.development;
  const int32_t L = p.level;
  // Only at step 1, below development 200, and only when the largest colony is some other colony.
  if (p.step == 1 && D < 200 && p.largest && p.largest != p.self &&
      ProposeColonyTransfer(p.largest))
    return 1;
  // A ship for the troops, unless no ship could leave the colony.
  if (req[kClassShip] == 0 && p.ordered[kClassShip] == 0 && p.shipCapacity < p.militaryTotal &&
      ColonyLaunchesShips(p.colony)) {
    // Requests a ship at level 0 when the colony's ship capacity is less than its military total.
    req[kClassShip] = 1;
    lv[kClassShip][0] = 0;
  }
  if (p.unitsByClass[kClassExplorer] < 8 &&
      (p.count[9] > 0 || !p.largest || p.largest == p.self)) {
    req[kClassExplorer] = 1;
    lv[kClassExplorer][0] = 0;
  }
  // Cancels explorers once they outnumber D / 100 + 5 (at D 250, more than 7 of them) and always
  // below development 75.
  if (D / 100 + 5 < p.unitsByClass[kClassExplorer] || D < 75) req[kClassExplorer] = 0;
  if (L < 2 && ExpandColony(0)) return 1;
  if (native && L == 2 && p.count[kTrainingType] > 0 && UpgradeBuildingType(kDefenceType, 0, 0))
    return 1;
  if (native ? (D < 120 || D < 0) : D < 210) req[kClassSettler] = 0;
  if (native) req[kClassArtillery] = 0;
  // Adds military below difficulty x 4 + 5 units. The class follows the step: a native seat
  // alternates infantry and cavalry, while others cycle infantry, artillery, cavalry.
  if (p.militaryTotal < LiveSettings().difficulty * 4 + 5 && p.count[kDefenceType] > 0 && D > 40) {
    int32_t cls;
    if (native)
      cls = p.step % 2 == 0 ? kClassInfantry : kClassCavalry;
    else
      cls = p.step % 3 == 1 ? kClassArtillery : p.step % 3 == 2 ? kClassCavalry : kClassInfantry;
    if (req[cls] == 0) req[cls] = 1;
    lv[cls][0] = 0;
  }
  // A class's request is cancelled when any other class has under two-thirds of its count: with 3
  // infantry and 1 cavalry, 1 x 3 < 3 x 2, so the infantry request is dropped.
  for (int32_t cls = kClassInfantry; cls <= kClassCavalry; ++cls) {
    if (native && cls == kClassArtillery) continue;
    for (int32_t other = kClassInfantry; other <= kClassCavalry; ++other) {
      if (other == cls || (native && other == kClassArtillery)) continue;
      if (p.colonyMilitary[other] * 3 < p.colonyMilitary[cls] * 2) req[cls] = 0;
    }
  }
  // At the unit cap, every military request is dropped, and a weak unit may be disbanded instead.
  if (p.militaryUnits >= p.militaryCap) {
    req[kClassInfantry] = req[kClassArtillery] = req[kClassCavalry] = 0;
    if (p.lowestType7Level > 1 && p.toDisband > 0 && DisbandWeakUnit(p.lowestType7Level)) return 1;
  }
  // Leaders are requested past the development mark when trading posts average exactly the given
  // level, and dropped again beyond 5 leaders or a lower average.
  const int32_t explorerD = native ? 190 : 330, explorerLevel = native ? 2 : 4;
  if (D > explorerD && req[kClassLeader] == 0 && p.unitsByClass[kClassLeader] < 5 &&
      AverageLevel(kTradingPostType) == explorerLevel) {
    req[kClassLeader] = 1;
    lv[kClassLeader][0] = 0;
  }
  if (req[kClassLeader] && (p.unitsByClass[kClassLeader] > 5 ||
                            AverageLevel(kTradingPostType) < explorerLevel))
    req[kClassLeader] = 0;
  return 0;
}

// Runs max (1, totalOutput / 10000) rounds, with a divisor of 3000 for natives: an output of 25000
// gives 2 rounds. The first step that posts an order ends the call.
int32_t OrderRequestedUnits() {
  ColonyPlan& p = gPlan;
  const bool native = p.nation == kNativeNation;
  const int32_t reps = std::max(1, p.totalOutput / (native ? 3000 : 10000));
  for (int32_t rep = 0; rep < reps; ++rep) {
    int32_t cls = -1;
    for (int32_t c : kRequestOrder)
      if (p.requests[c] > 0) {
        cls = c;
        break;
      }
    if (cls < 0) break;
    // The request is consumed even when development blocks the order or the order fails. Levels
    // are read from the highest index down, and only levels 1 to 4 are used; any other value
    // orders at level 0.
    const int32_t n = --p.requests[cls];
    int32_t level = 0;
    if (n < kRequestLevels && p.requestLevels[cls][n] >= 1 && p.requestLevels[cls][n] <= 4)
      level = p.requestLevels[cls][n];
    if ((cls == kClassExplorer || p.development > (native ? 50 : 150)) && OrderUnit(cls, level))
      return 1;
  }
  return 0;
}

// Works through ranks 0 to 2 from RankCommodity. For each commodity it tries, in this order, a
// goods trade, a producer, a deficit trade, agreements and a surplus trade; the first that posts
// ends the call.
int32_t CommodityBalance() {
  ColonyPlan& p = gPlan;
  const bool native = p.nation == kNativeNation;
  for (int32_t r = 0; r < 3; ++r) {
    int32_t a = 0;
    const int32_t c = RankCommodity(r, &a);
    if (c < 0) break;
    if (native && c == kGoods) continue;
    int32_t x = 0;
    const int32_t s = SurplusCommodity(0, &x);
    if (c == kGoods && p.count[kGoodsType] == 0 && TradeSurplus(kGoods, 4, s, x)) return 1;
    if (c != kGold && (!p.plenty[c] || c == kGoods) && Build(ProducerOf(c))) return 1;
    if (c == kGold && BuildOrUpgrade(ProducerOf(kGold), 0, native ? -92 : -40)) return 1;
    // True for Gold, or when the ranked amount is at least the budget, with a budget of 0 treated
    // as 1: 30 against 20 is affordable, 10 against 20 is not.
    const bool affordable = c == kGold || a / std::max(1, p.budget[c]) >= 1;
    if (r < 2 && TradeDeficit(c, a, s, x)) return 1;
    if (affordable && ai::CheckAgreements(c, a)) return 1;
    if (r <= 1 && (c == kGoods || c == kGold || c == kCrops) && affordable && s >= 0 &&
        TradeSurplus(c, a, s, x))
      return 1;
  }
  return 0;
}

// Rules run in a fixed order, and the first that posts ends the call with 1; rules 19 and 21 never
// do.
int32_t Cascade() {
  ColonyPlan& p = gPlan;
  const bool native = p.nation == kNativeNation;
  const int32_t D = p.development;
  const int32_t L = p.level;
  if (p.computerRun && ComputerRules()) return 1;
  // 7: sell Metal.
  if (p.step == 1 && (p.count[kTradingPostType] > 0 || L > 1)) {
    const int32_t m = p.budget[kMetal];
    // Only when more than 5 Metal is budgeted: with 10, it asks 30 Gold for (20 - 4) / 5 = 3
    // Metal.
    if (m > 5 && TradeSurplus(kGold, m * 3, kMetal, (m * 2 - 4) / 5)) return 1;
  }
  // 8: Crops first.
  if ((p.count[kCropsType] == 0 || CropsNeed() >= 1) && BuildOrClear(kCropsType)) return 1;
  if (p.count[kHousingType] == 0 && Build(kHousingType)) return 1;
  if (p.count[kWoodType] < 3 && D < 100 && Build(kWoodType)) return 1;
  // 9: housing.
  const int32_t pop = p.expectedPopulation;
  // Housing must cover (L + 1) x pop / 20 on top of pop: at L 2 and 40 people that is 46. Jobs
  // must also exceed four-fifths of the population.
  if ((L + 1) * pop / 20 + pop > p.housing &&
      p.colony->GetJobs() > p.colony->GetPopulation() * 4 / 5 &&
      BuildOrReserve(kHousingType, kLowestScore))
    return 1;
  // 10: military buildings.
  if ((p.largest || D > Threshold(0)) && p.count[kDefenceType] == 0 && Build(kDefenceType))
    return 1;
  // Checks k = 2, 4, 6, 8, 10 in turn. Step k = 6 is skipped for a non-native first colony. From k
  // = 8, training buildings count towards the limit too.
  static constexpr int32_t kLimits[5] = {2, 3, 4, 5, 6};
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t k = 2 + 2 * i;
    if (k == 6 && p.firstColony && !native) continue;
    int32_t have = p.count[kDefenceType];
    if (k >= 8) have += p.count[kTrainingType];
    if (D > Threshold(k) && have < kLimits[i] && BuildOrClear(kDefenceType)) return 1;
  }
  if (D > Threshold(6) && p.count[kTrainingType] == 0 && BuildOrClear(kTrainingType)) return 1;
  // 11: goods.
  if (!native) {
    // A non-native colony wants up to 2 goods buildings from level 2, and up to 4 from level 3.
    if (L > 1 && p.count[kGoodsType] < 2 && BuildOrReserve(kGoodsType, kLowestScore)) return 1;
    if (L > 2 && p.count[kGoodsType] < 4 && BuildOrReserve(kGoodsType, kLowestScore)) return 1;
  }
  // 12: unit orders.
  if (p.computerRun && OrderRequestedUnits()) return 1;
  // 13: expansion.
  if ((native ? L < 2 : L < 4) && L * 88 < D && ExpandColony(1)) return 1;
  // 14: trade buildings.
  if (p.count[kTradingPostType] > 0) {
    // Trading posts are upgraded towards an average of 2 past development 145, and towards 4 past
    // 310.
    if (AverageLevel(kTradingPostType) < 2 && D > 145 && UpgradeBuildingType(kTradingPostType, 1, 1))
      return 1;
    if (AverageLevel(kTradingPostType) < 4 && D > 310 && UpgradeBuildingType(kTradingPostType, 1, 1))
      return 1;
  }
  // 15: growth and production.
  if (p.colony->GetPopulation() * 9 / 10 < p.colony->GetJobs() && !p.type10Busy &&
      Build(kGrowthType))
    return 1;
  if (!native && D > 100 && p.count[kGoodsType] < 2 && Build(kGoodsType)) return 1;
  // Only when no Metal is budgeted, no Metal producer exists, and totalOutput, in Analyse's scaled
  // units, is above 700.
  if (p.budget[kMetal] == 0 && p.count[kMetalType] == 0 && p.totalOutput > 700 &&
      Build(kMetalType))
    return 1;
  // With an average of 2, the defence upgrade needs D above 254, since 2 x 77 < D - 100.
  if (p.count[kDefenceType] > 0 && AverageLevel(kDefenceType) < (native ? 2 : 4) &&
      AverageLevel(kDefenceType) * 77 < D - 100 && UpgradeBuildingType(kDefenceType, 1, 1))
    return 1;
  // 16, 17: agreements and the commodity balance.
  if (ai::CheckAgreements(-1, 0)) return 1;
  if (CommodityBalance()) return 1;
  // 18.
  if (p.plenty[kWood] && p.plenty[kMetal] && p.countNew[kDefenceType] == 0 &&
      BuildOrClear(kDefenceType))
    return 1;
  // 19: producers, until a pass builds nothing; it does not end the call. A plentiful
  // commodity gets no new producer; but once no cell is free, its producers below the colony's
  // level are upgraded: their levels are then all that can lift the development the expansion
  // waits for, and a rich colony would otherwise stand still for good.
  static constexpr int32_t kProduced[4] = {kGold, kMetal, kGoods, kWood};
  // Taken before the loop, so nothing that happens during rule 19 changes which commodities count
  // as plentiful.
  const bool plenty[4] = {p.plenty[kGold], p.plenty[kMetal], p.plenty[kGoods], p.plenty[kWood]};
  // Each pass stops at the first producer it acts on and starts again from Gold (native only),
  // Metal, Goods, Wood; the counts from Analyse are not refreshed between passes.
  for (int32_t pass = 0; pass < kMaxProducerPasses; ++pass) {
    bool built = false;
    for (int32_t i = 0; i < 4; ++i) {
      if (kProduced[i] == kGold && !native) continue;
      const int32_t producer = ProducerOf(kProduced[i]);
      if (plenty[i] ? p.freeCells == 0 && AverageLevel(producer) < L &&
                          UpgradeBuildingType(producer, 0, 0)
                    : Build(producer) != 0) {
        built = true;
        break;
      }
    }
    if (!built) break;
  }
  // 20: training.
  if (!p.trainingDone && p.count[kTrainingType] > 0 && AdjustTraining(p.budget[kGold] * 9 / 10))
    return 1;
  // 21: a native seat with a large army asks for the contract.
  if (native && p.computerRun && FindPlayerFeature(p.owner, kFeatureNativeFederation) < 0 &&
      p.ownColonies > 2 && p.militaryUnits > 20 * p.ownColonies) {
    // Skipped when the owner has no economy record, or when its contract state is already 1.
    const PlayerEconomy* e = GetPlayerEconomy(p.owner);
    if (e && e->contractState != 1) IssueSetContractState(2, nullptr, p.owner, 1);
  }
  return 0;
}

}  // namespace

ColonyPlan& GetColonyPlan() { return gPlan; }

int32_t ProducedCommodity(int32_t type) {
  switch (type) {
    case kCropsType: return kCrops;
    case kGoldType: return kGold;
    case kMetalType: return kMetal;
    case kWoodType: return kWood;
    case kGoodsType: return kGoods;
    default: return -1;
  }
}

int32_t ProducerOf(int32_t commodity) {
  switch (commodity) {
    case kGold: return kGoldType;
    case kMetal: return kMetalType;
    case kGoods: return kGoodsType;
    case kWood: return kWoodType;
    case kCrops: return kCropsType;
    default: return -1;
  }
}

int32_t TrainingBuildingOf(int32_t unitClass) {
  // Maps each unit class to the building type that trains it.
  static constexpr int32_t kTrainedAt[kUnitClassCount] = {1, 9, 8, 7, 7, 7, 0};
  // A class outside the table gets -1.
  return unitClass >= 0 && unitClass < kUnitClassCount ? kTrainedAt[unitClass] : -1;
}

int32_t AverageLevel(int32_t type) {
  const ColonyPlan& p = gPlan;
  // With no building of the type, the answer is L + 1. Otherwise it is integer division: a level
  // sum of 5 over 2 buildings gives 2.
  if (type < 0 || type >= kBuildingTypeCount || p.count[type] == 0) return p.level + 1;
  return p.levelSum[type] / p.count[type];
}

int32_t CropsNeed() {
  const ColonyPlan& p = gPlan;
  // Example: budget 10 and projection -8 give -(10 - 24) = 14.
  int32_t need = std::max(0, -(p.budget[kCrops] + 3 * p.projection[kCrops]));
  // A starving colony's store is empty, so its projection no longer shows what it eats.
  if (p.populationChange < 0) need = std::max(need, -p.populationChange);
  return need;
}

void BeginColonyPlan(Colony* colony) {
  // Step 0 analyses only and returns without destroying the building list; EndColonyPlan destroys
  // it.
  planColony(nullptr, colony, nullptr, nullptr, nullptr, nullptr, 0);
}

void EndColonyPlan() { DestroyBuildingList(); }

int32_t planColony(char* /*text*/, Colony* colony, AiNode* largest, AiNode* self,
                   int32_t* requests, int32_t (*requestLevels)[kRequestLevels], int32_t step) {
  ColonyPlan& p = gPlan;
  // Destroys the building list and stops for a missing colony, a colony without a store, or a
  // negative step.
  if (!colony || !colony->GetStore() || step < 0) {
    DestroyBuildingList();
    return 0;
  }
  // Step 0 only analyses (BeginColonyPlan).
  const bool analyseOnly = step == 0;
  if (analyseOnly) step = 1;
  // The colony and owner are taken only at step 1, so every later step must be for the same
  // colony.
  if (step == 1) {
    p.colony = colony;
    p.owner = colony->owner;
    p.nation = PlayerNation(p.owner);
    p.computerRun = Host().IsComputerPlayer(p.owner) != 0;
  }
  p.step = step;
  p.largest = largest;
  p.self = self;
  // Zeroed on each call without requests, so whatever the rules wrote into them in one step is
  // gone by the next.
  if (!requests || !requestLevels) {
    std::fill(std::begin(gNoRequests), std::end(gNoRequests), 0);
    std::memset(gNoRequestLevels, 0, sizeof gNoRequestLevels);
    requests = gNoRequests;
    requestLevels = gNoRequestLevels;
  }
  p.requests = requests;
  p.requestLevels = requestLevels;
  if (step == 1) SetUp();
  Analyse();
  if (analyseOnly) return 0;
  // From step 200 on, the cascade no longer runs, so a colony that keeps acting still stops.
  if (step < kMaxPlanSteps && Cascade()) return 1;
  DestroyBuildingList();
  return 0;
}

int32_t RunColonyAiSteps(char* text, Colony* colony) {
  // Steps without a largest colony, self or requests, until a step answers 0; the result is always
  // 1.
  if (text) text[0] = '\0';
  for (int32_t step = 1; planColony(text, colony, nullptr, nullptr, nullptr, nullptr, step); ++step) {
  }
  return 1;
}

// Counts the fixed, site-scoped unit requests of this colony node. Pass 1 counts explorers only.
// The first 5 minimum levels of each class are stored in list order, and later requests only raise
// the count.
void CountColonyRequests(AiNode* colonyNode, int32_t pass, int32_t requests[kUnitClassCount],
                         int32_t levels[kUnitClassCount][kRequestLevels]) {
  for (int32_t c = 0; c < kUnitClassCount; ++c) {
    requests[c] = 0;
    for (int32_t l = 0; l < kRequestLevels; ++l) levels[c][l] = 0;
  }
  for (ListNode* n = GetRequestList().list.head; n; n = ListNext(n)) {
    auto* goal = reinterpret_cast<AiGoal*>(n->value);
    auto* r = dynamic_cast<UnitRequest*>(goal);
    if (!r || !r->IsFixed() || r->scope != kScopeSite || r->site != colonyNode ||
        r->RequestKind() != kRequestKind)
      continue;
    if (r->unitClass < 0 || r->unitClass >= kUnitClassCount) continue;
    if (pass == 1 && r->unitClass != kClassExplorer) continue;
    const int32_t k = requests[r->unitClass]++;
    if (k < kRequestLevels) levels[r->unitClass][k] = r->minimumLevel;
  }
}

int32_t QuickTreatyLimit(int32_t difficulty) { return 50 * (difficulty + 1); }

int32_t LastColonyStepOutput() { return gLastStepOutput; }

void RunColonyStep() {
  // The largest colony is the first node found with the highest level above 1; with none above 1,
  // it stays null.
  const int32_t seat = GetStrategicRecord().player;
  AiNode* largest = nullptr;
  int32_t largestLevel = 1;
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) {
    if (!IsKindOf(n, &kColonyNodeTag) || !n->thing || n->thing->kind != kKindColony) continue;
    const int32_t level = n->thing->GetLevel();
    if (level > largestLevel) {
      largestLevel = level;
      largest = n;
    }
  }
  int64_t sum = 0;
  bool planned = false;
  int32_t requests[kUnitClassCount];
  int32_t levels[kUnitClassCount][kRequestLevels];
  for (int32_t pass = 1; pass <= 2; ++pass) {
    for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) {
      if (!IsKindOf(n, &kColonyNodeTag) || !n->thing || n->thing->kind != kKindColony) continue;
      auto* colony = static_cast<Colony*>(n->thing);
      if (colony->owner != seat) continue;
      const int32_t level = colony->GetLevel();
      // Pass 1 plans the colonies below level 2, and pass 2 the rest.
      if ((pass == 1) != (level < 2)) continue;
      CountColonyRequests(n, pass, requests, levels);
      int32_t stepOneOutput = 0;
      bool counted = false;
      for (int32_t step = 1;; ++step) {
        const int32_t acted = planColony(nullptr, colony, largest, n, requests, levels, step);
        // The plan outlives the call, so step 1's output can be read straight from it.
        if (step == 1) stepOneOutput = gPlan.totalOutput;
        if (!acted) break;
        if (!counted) {
          // Only colonies whose step 1 acted add their output, once each, since a step that
          // answers 0 ends the loop.
          sum += stepOneOutput;
          counted = true;
        }
      }
      planned = true;
      // Recorded for every colony planned, including those that acted on no step.
      SetLastPlannedColony(colony->GetId());
    }
  }
  gLastStepOutput = int32_t(std::min<int64_t>(sum, INT32_MAX));
  if (planned) answerAgreementsAI();
  // The quick proposal needs a seat that is not independent, a mother relation above 2, a summed
  // output above 10000 and no proposal of its own pending.
  if (DipMotherState(seat) == kMotherIndependent || MotherRelationLevel(seat) <= 2 ||
      sum <= 10000 || DipFindOwnProposal(seat))
    return;
  int64_t strength = 0;
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) strength += TotalStrength(n);
  // Total strength over the seat's own nodes must exceed 50 x (difficulty + 1).
  if (strength > QuickTreatyLimit(LiveSettings().difficulty)) DipQuickProposal1();
}
