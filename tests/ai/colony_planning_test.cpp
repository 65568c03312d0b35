// The colony planner's analysis and cascade, and the colony step of a computer turn.
#include <gtest/gtest.h>

#include "ai/goal_classes.h"
#include "ai/root_goals.h"
#include "model/command_table.h"
#include "model/unit_production.h"
#include "tests/ai/colony_planner_fixture.h"

namespace {

class ColonyPlanningTest : public ColonyPlannerTest {
 protected:
  void TearDown() override {
    EndColonyPlan();
    ColonyPlannerTest::TearDown();
  }
  // The colony a queued record acts on: place (2) names it, upgrade (13) and demolition (14)
  // name a building of it.
  static ThingId ColonyOf(const Record& r) {
    if (r.kind == kCmdPlaceBuilding) return r.I32(kPlaceColonyOffset);
    if (r.kind == kCmdUpgradeBuilding || r.kind == kCmdDemolishBuilding) {
      Thing* b = FindThing(r.I32(4));
      return b ? b->container : kNoThing;
    }
    return kNoThing;
  }
  static std::vector<int32_t> PlacedTypes() {
    std::vector<int32_t> types;
    for (const Record& r : Queued(kCmdPlaceBuilding)) types.push_back(r.I16(kPlaceTypeOffset));
    return types;
  }
};

TEST_F(ColonyPlanningTest, DevelopmentFromTheProducers) {
  struct Producer {
    int32_t type, level;
    bool upgrading;
  };
  struct Case {
    const char* what;
    int32_t level;
    std::vector<Producer> producers;
    int32_t development;
  } cases[] = {
      {"level 1, no producers", 1, {}, 0},
      {"level 3, no producers", 3, {}, 200},
      {"level 4, no producers", 4, {}, 300},
      // S x W x 100 / (L x P x (free + W)) with no free cell: 1 x 1 x 100 / 2.
      {"one wood camp", 2, {{kWoodType, 1, false}}, 150},
      // A farm weighs 4 more: 1 x 5 x 100 / (2 x 5).
      {"one farm", 2, {{kCropsType, 1, false}}, 150},
      // An upgrading building counts one level more.
      {"an upgrading camp", 2, {{kWoodType, 1, true}}, 200},
      // A new building counts level 1.
      {"a new camp", 3, {{kWoodType, 0, false}}, 233},
      // 300 + 8 x 2 x 100 / (4 x 2 x 2) = 400, kept at 399.
      {"level 4 at its top", 4, {{kWoodType, 4, false}, {kMetalType, 4, false}}, 399},
  };
  ThingId id = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearThings();
    UnseeAll();  // no free cells
    Colony* colony = MakeColony(c.level, {100});
    int32_t x = kSite + 3;
    for (const Producer& p : c.producers) {
      Building* b = AddBuilding(colony, id++, p.type, p.level, x, kSite);
      if (p.upgrading) b->buildingFlags |= kBuildingUpgradeWaiting;
      x += 3;
    }
    BeginColonyPlan(colony);
    EXPECT_EQ(GetColonyPlan().freeCells, 0);
    EXPECT_EQ(GetColonyPlan().development, c.development);
    EndColonyPlan();
  }
}

TEST_F(ColonyPlanningTest, ALevelOneColonyExpandsFirst) {
  struct Case {
    int32_t nation;
    int32_t level;
    bool expands;
  } cases[] = {{0, 1, true}, {kNativeNation, 1, true}, {0, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    CommandQueueShutdown();
    CommandQueueInit();
    SetComputerSeat(0, c.nation);
    ClearThings();
    Colony* colony = MakeColony(c.level, {2000, 0, 0, 500, 100});
    ASSERT_EQ(Plan(colony, 1), 1);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    const bool expanded = queued[0].kind == kCmdUpgradeBuilding && queued[0].I32(4) == kColonyId + 2;
    EXPECT_EQ(expanded, c.expands);
    if (expanded) {
      EXPECT_EQ(queued[0].bytes[8], c.level + 1);
    }
    while (Plan(colony, GetColonyPlan().step + 1)) {
    }
  }
}

TEST_F(ColonyPlanningTest, AutomaticColoniesOfAPersonSkipTheComputerRules) {
  // Rule 3 expands a level-1 colony before anything else; a person's colony does not (it
  // may still expand later, by rule 13, once it has developed).
  for (bool computer : {true, false}) {
    SCOPED_TRACE(computer);
    CommandQueueShutdown();
    CommandQueueInit();
    ClearThings();
    if (computer)
      SetComputerSeat(0, 0);
    else
      SetHumanSeat(0);
    Colony* colony = MakeColony(1, {2000, 0, 0, 500, 100});
    RebuildAiNodeTrees(0, 0);
    EXPECT_EQ(RunColonyAiSteps(nullptr, colony), 1);
    const auto queued = Queued();
    ASSERT_FALSE(queued.empty());
    const bool expandedFirst =
        queued[0].kind == kCmdUpgradeBuilding && queued[0].I32(4) == kColonyId + 2;
    EXPECT_EQ(expandedFirst, computer);
    // The planning still builds: its first placement is the farm.
    ASSERT_FALSE(PlacedTypes().empty());
    EXPECT_EQ(PlacedTypes()[0], kCropsType);
  }
}

TEST_F(ColonyPlanningTest, ACropsNeedBuildsOnlyTheFarmInItsCall) {
  struct Case {
    const char* what;
    bool farm;
    int32_t crops;
    int32_t population;
    int32_t placed;  // the type placed by the first call
  } cases[] = {
      {"no farm", false, 500, 200, kCropsType},
      // 5,000 people eat 51 a turn, more than the farm gives.
      {"a farm, but crops run out", true, 0, 5000, kCropsType},
      {"a farm and crops enough: houses next", true, 500, 200, kHousingType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandQueueShutdown();
    CommandQueueInit();
    ClearThings();
    Colony* colony = MakeColony(2, {2000, 0, 0, 500, c.crops});
    colony->population = c.population;
    if (c.farm) AddBuilding(colony, 110, kCropsType, 2, kSite - 5, kSite - 5);
    ASSERT_EQ(Plan(colony, 1), 1);
    const auto queued = Queued();
    ASSERT_EQ(queued.size(), 1u) << queued[0].kind;
    EXPECT_EQ(queued[0].kind, kCmdPlaceBuilding);
    EXPECT_EQ(queued[0].I16(kPlaceTypeOffset), c.placed);
    EndColonyPlan();
  }
}

TEST_F(ColonyPlanningTest, AtTheMilitaryCapRequestsAreClearedAndWeakUnitsDisbanded) {
  Colony* colony = MakeColony(2, {3000, 0, 0, 500, 500});
  AddBuilding(colony, 110, kDefenceType, 2, kSite - 5, kSite - 5);
  AddBuilding(colony, 111, kDefenceType, 3, kSite + 5, kSite - 5);
  ThingId id = 400;
  while (CountMilitaryUnits(0) < GetMilitaryUnitCap(0)) {
    UnitIn(id, kClassInfantry, kColonyId)->level = uint8_t(id % 2 ? 1 : 3);
    ++id;
  }
  UnitIn(id++, kClassInfantry, kColonyId)->level = 1;
  int32_t requests[kUnitClassCount] = {0, 0, 0, 2, 1, 1, 0};
  int32_t levels[kUnitClassCount][kRequestLevels] = {};
  int32_t step = 1;
  while (Plan(colony, step, nullptr, requests, levels)) {
    EXPECT_EQ(requests[kClassInfantry] + requests[kClassArtillery] + requests[kClassCavalry], 0);
    ++step;
  }
  // One weak unit for each of the two forts, only level-1 ones (below the lowest fort level).
  int32_t removed = 0;
  for (ThingId u = 400; u < id; ++u) {
    auto* unit = static_cast<Unit*>(FindThing(u));
    if (!(unit->unitFlags & kUnitRemove)) continue;
    ++removed;
    EXPECT_EQ(unit->level, 1);
  }
  EXPECT_EQ(removed, 2);
}

TEST_F(ColonyPlanningTest, AColonyThatNoShipCanLeaveAsksNoShipForItsTroops) {
  // Its troops (an infantry unit, no ship) would want a ship; one built in a colony far from the
  // water could never leave it.
  Flood();
  FillLand(kSite - kSeen, kSite - kSeen, kSite + kSeen, kSite + kSeen);
  ShipsSailOnlyOnTheSea ships;
  struct Case {
    const char* what;
    int32_t cell;
    int32_t ships;
  } cases[] = {
      {"inland", kSite, 0},
      {"on the coast", kSite + kSeen, 1},
  };
  for (const Case& c : cases) {
    ClearThings();
    Colony* colony = MakeColony(2, {1000, 0, 0, 1000}, 0, kColonyId, c.cell);
    UnitIn(500, kClassInfantry, kColonyId);
    int32_t requests[kUnitClassCount] = {};
    int32_t levels[kUnitClassCount][kRequestLevels] = {};
    Plan(colony, 1, nullptr, requests, levels);
    EXPECT_EQ(requests[kClassShip], c.ships) << c.what;
    EndColonyPlan();
  }
}

TEST_F(ColonyPlanningTest, ARichColonyWithNoFreeCellUpgradesItsProducers) {
  // With every commodity plentiful and no cell free, no producer can be added: only the
  // upgrades of the level-1 producers can lift the development above the 176 that the
  // expansion of a level-2 colony waits for. With free cells the plentiful commodities' producers
  // are left as they are.
  struct Case {
    const char* what;
    int32_t metal, wood;
    bool freeCells;
    bool upgraded;  // the iron works and the lumber camp
  } cases[] = {
      {"plentiful metal and wood, no free cell", 3000, 3000, false, true},
      {"plentiful metal and wood, free cells", 3000, 3000, true, false},
      {"metal and wood short", 50, 100, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandQueueShutdown();
    CommandQueueInit();
    ClearThings();
    UnseeAll();
    if (c.freeCells)
      for (int32_t dy = -kSeen; dy <= kSeen; ++dy)
        for (int32_t dx = -kSeen; dx <= kSeen; ++dx) See(0, kSite + dx, kSite + dy);
    Colony* colony = MakeColony(2, {50000, c.metal, 3000, c.wood, 3000});
    colony->population = 5000;
    AddBuilding(colony, 110, kMetalType, 1, kSite + 3, kSite);
    AddBuilding(colony, 111, kWoodType, 1, kSite + 5, kSite);
    BeginColonyPlan(colony);
    ASSERT_EQ(GetColonyPlan().freeCells > 0, c.freeCells);
    const ColonyPlan& plan = GetColonyPlan();
    EXPECT_EQ(plan.budget[kMetal] > plan.development + 45, c.metal > 1000);
    EndColonyPlan();
    PlanAll(colony);
    std::vector<ThingId> upgraded;
    for (const Record& r : Queued(kCmdUpgradeBuilding)) upgraded.push_back(r.I32(4));
    for (ThingId producer : {110, 111})
      EXPECT_EQ(std::count(upgraded.begin(), upgraded.end(), producer) > 0, c.upgraded) << producer;
  }
}

TEST_F(ColonyPlanningTest, TheQuickTreatyLimitGrowsWithTheDifficulty) {
  const int32_t expected[5] = {50, 100, 150, 200, 250};
  for (int32_t difficulty = 0; difficulty < 5; ++difficulty)
    EXPECT_EQ(QuickTreatyLimit(difficulty), expected[difficulty]) << difficulty;
}

TEST_F(ColonyPlanningTest, TheColonyStepCountsTheFixedRequestsOfTheColony) {
  Colony* a = MakeColony(1, {100});
  MakeColony(2, {100}, 0, 200, kSite + 40);
  RebuildAiNodeTrees(0, 0);
  AiNode* nodeA = FindNodeById(OwnRootNode(), kColonyId);
  AiNode* nodeB = FindNodeById(OwnRootNode(), 200);
  ASSERT_TRUE(nodeA && nodeB);
  std::vector<AiGoal*> goals = {
      new CommitRequest(1, kClassInfantry, kScopeSite, nodeA, 2),
      new CommitRequest(1, kClassInfantry, kScopeSite, nodeA, 3),
      new CommitRequest(1, kClassExplorer, kScopeSite, nodeA, 1),
      new CommitRequest(1, kClassInfantry, kScopeAnywhere, nodeA, 4),  // another scope
      new CommitRequest(1, kClassInfantry, kScopeSite, nodeB, 4),      // another colony
      new ClassRequest(1, kClassInfantry, 4),                          // not fixed
  };
  for (AiGoal* g : goals) ListPushBack(&GetRequestList().list, intptr_t(g));
  int32_t requests[kUnitClassCount];
  int32_t levels[kUnitClassCount][kRequestLevels];
  CountColonyRequests(nodeA, 2, requests, levels);
  EXPECT_EQ(requests[kClassInfantry], 2);
  EXPECT_EQ(levels[kClassInfantry][0], 2);
  EXPECT_EQ(levels[kClassInfantry][1], 3);
  EXPECT_EQ(requests[kClassExplorer], 1);
  EXPECT_EQ(levels[kClassExplorer][0], 1);
  CountColonyRequests(nodeA, 1, requests, levels);  // pass 1: explorers only
  EXPECT_EQ(requests[kClassInfantry], 0);
  EXPECT_EQ(requests[kClassExplorer], 1);
  ListFreeAll(&GetRequestList().list);
  for (AiGoal* g : goals) delete g;
  (void)a;
}

TEST_F(ColonyPlanningTest, TheColonyStepPlansTheSmallColoniesFirst) {
  // The level-1 colony is registered first, so it comes last in the own tree.
  MakeColony(1, {2000, 0, 0, 500, 500});
  MakeColony(2, {2000, 0, 0, 500, 500}, 0, 200, kSite + 40);
  for (int32_t dx = -kSeen; dx <= kSeen; ++dx)
    for (int32_t dy = -kSeen; dy <= kSeen; ++dy) See(0, kSite + 40 + dx, kSite + 40 + dy);
  RebuildAiNodeTrees(0, 0);
  ASSERT_EQ(OwnRootNode()->firstChild->thingId, 200);
  RunColonyStep();
  std::vector<ThingId> order;
  for (const Record& r : Queued()) {
    const ThingId c = ColonyOf(r);
    if (c != kNoThing && (order.empty() || order.back() != c)) order.push_back(c);
  }
  EXPECT_EQ(order, (std::vector<ThingId>{kColonyId, 200}));
}

}  // namespace
