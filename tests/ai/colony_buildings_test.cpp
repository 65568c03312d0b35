// The planner's building and unit actions: free spots, reservations, placements, upgrades and
// unit orders.
#include <gtest/gtest.h>

#include "model/command_table.h"
#include "model/unit_production.h"
#include "tests/ai/colony_planner_fixture.h"

namespace {

class ColonyBuildingsTest : public ColonyPlannerTest {
 protected:
  // The plan is ended after every test, so a case that fails mid-way leaves no plan open for the
  // next.
  void TearDown() override {
    EndColonyPlan();
    ColonyPlannerTest::TearDown();
  }
  // Amounts fill the budget from index 0 and the rest are zeroed. The results in
  // OneReservationACall, 950 and 490, imply that the first amount lands on kGold and the fourth on
  // kWood.
  static void Budget(std::initializer_list<int32_t> amounts) {
    ColonyPlan& p = GetColonyPlan();
    int32_t c = 0;
    for (int32_t a : amounts) p.budget[c++] = a;
    for (; c < kCommodityCount; ++c) p.budget[c] = 0;
  }
  // Shutting down and reinitialising the queue leaves Queued with only the commands of the current
  // case.
  static void ResetQueue() {
    CommandQueueShutdown();
    CommandQueueInit();
  }
};

TEST_F(ColonyBuildingsTest, FreeSpotsAreScannedByColumns) {
  UnseeAll();
  Colony* colony = MakeColony(1, {});  // radius 4 around (100, 100)
  // Seen cells, in the order the scan meets them; (105, 100) and (98, 97) lie outside the
  // radius (cells left of and above the centre lie one step further).
  const PackedCell cells[] = {PackCell(98, 99), PackCell(98, 103), PackCell(99, 99),
                              PackCell(101, 98)};
  for (PackedCell c : cells) See(0, PackedX(c), PackedY(c));
  See(0, 105, 100);
  See(0, 98, 97);
  BeginColonyPlan(colony);
  // A start of 0 begins the scan; each later call resumes after the cell it is given.
  PackedCell at = 0;
  for (PackedCell c : cells) {
    at = FindFreeBuildingSpot(at, 1, 0, 0);
    EXPECT_EQ(at, c) << PackedX(at) << "," << PackedY(at);
  }
  // After the last seen cell in range, the scan returns 0.
  EXPECT_EQ(FindFreeBuildingSpot(at, 1, 0, 0), 0);
  // A start without a row part starts afresh.
  EXPECT_EQ(FindFreeBuildingSpot(PackCell(120, 0), 1, 0, 0), cells[0]);
  // Water only for a water kind, and no 2 x 2 block among single cells.
  EXPECT_EQ(FindFreeBuildingSpot(0, 1, 1, 0), 0);
  // A block size of 2 finds nothing, because no four seen cells form a 2 x 2 square.
  EXPECT_EQ(FindFreeBuildingSpot(0, 2, 0, 0), 0);
  // A built cell is allowed when the block may hold one.
  SetCellBuilt(99, 99);
  // With the last argument 0, the built cell (99, 99) is skipped; with 1, it is returned.
  EXPECT_EQ(FindFreeBuildingSpot(PackCell(98, 103), 1, 0, 0), PackCell(101, 98));
  EXPECT_EQ(FindFreeBuildingSpot(PackCell(98, 103), 1, 0, 1), PackCell(99, 99));
}

TEST_F(ColonyBuildingsTest, TheMapBorderIsNeverScanned) {
  UnseeAll();
  // Cells (0, 0) to (9, 9) are all seen, yet the first hit is (3, 3) and no hit has x or y below
  // 3.
  Colony* colony = MakeColony(1, {}, 0, kColonyId, 4);
  for (int32_t x = 0; x < 10; ++x)
    for (int32_t y = 0; y < 10; ++y) See(0, x, y);
  BeginColonyPlan(colony);
  std::vector<PackedCell> found;
  for (PackedCell at = FindFreeBuildingSpot(0, 1, 0, 0); at; at = FindFreeBuildingSpot(at, 1, 0, 0))
    found.push_back(at);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0], PackCell(3, 3));
  for (PackedCell c : found) {
    EXPECT_GT(PackedX(c), 2);
    EXPECT_GT(PackedY(c), 2);
  }
}

TEST_F(ColonyBuildingsTest, OneReservationACall) {
  Colony* colony = MakeColony(2, {});
  BeginColonyPlan(colony);
  Budget({1000, 0, 0, 500});
  // This is the first reservation of the plan, so it is the only one taken; the next two calls
  // leave the budget and reservations as they are.
  ReserveBuildingCost(kCropsType, 1);  // 50 gold, 10 wood
  ReserveUnitCost(kClassInfantry, 4);  // ignored
  ReserveBuildingCost(kTrainingType, 4);  // ignored
  const ColonyPlan& p = GetColonyPlan();
  EXPECT_EQ(p.budget[kGold], 950);
  EXPECT_EQ(p.budget[kWood], 490);
  EXPECT_EQ(p.reserved[kGold], 50);
  EXPECT_EQ(p.reserved[kWood], 10);
  // The next call's analysis clears the reservation.
  BeginColonyPlan(colony);
  EXPECT_EQ(GetColonyPlan().reserved[kGold], 0);
  ReserveUnitCost(kClassInfantry, 4);
  EXPECT_EQ(GetColonyPlan().reserved[kGold], 40);
}

TEST_F(ColonyBuildingsTest, TradingPostsGoOnWaterAndPreferTheOpenSea) {
  struct Case {
    const char* what;
    int32_t waterClass;  // of the cell at (97, 100); 0 for none
    int32_t seaClass;    // of the cell at (103, 101); 0 for none
    int32_t minimum;
    PackedCell placed;
  } cases[] = {
      {"open sea wins", 2, 1, -1000, PackCell(103, 101)},
      {"other water when there is no sea", 2, 0, -1000, PackCell(97, 100)},
      {"only the sea scores above 10", 2, 0, 10, 0},
      {"never on land", 0, 0, -1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetQueue();
    ClearMap();
    // Every cell within kSeen of the site is seen, so terrain alone decides where the post may go.
    for (int32_t dy = -kSeen; dy <= kSeen; ++dy)
      for (int32_t dx = -kSeen; dx <= kSeen; ++dx) See(0, kSite + dx, kSite + dy);
    if (c.waterClass) SetCellTerrain(c.waterClass, 97, 100);
    if (c.seaClass) SetCellTerrain(c.seaClass, 103, 101);
    ClearThings();
    Colony* colony = MakeColony(2, {1000, 0, 0, 500});
    BeginColonyPlan(colony);
    EXPECT_EQ(PlaceNewBuilding(kTradingPostType, 0, c.minimum), c.placed ? 1 : 0);
    const auto placed = Queued(kCmdPlaceBuilding);
    if (!c.placed) {
      EXPECT_TRUE(placed.empty());
      continue;
    }
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].I16(kPlaceTypeOffset), kTradingPostType);
    // The command holds world coordinates, so they are divided back to cells before comparing.
    EXPECT_EQ(PackCell(placed[0].I16(kPlaceXOffset) / kWorldUnitsPerCell,
                       placed[0].I16(kPlaceYOffset) / kWorldUnitsPerCell),
              c.placed);
    // The sea dock count rises only when the post lands on class-1 water.
    EXPECT_EQ(GetColonyPlan().seaDocks, c.seaClass == 1 ? 1 : 0);
  }
}

TEST_F(ColonyBuildingsTest, TheCityCentreIsNeverPlacedAndTenSpotsFillUp) {
  Colony* colony = MakeColony(2, {5000, 0, 0, 5000});
  BeginColonyPlan(colony);
  // The city centre is refused both here and through BuildOrReserve, and no placement is queued.
  EXPECT_EQ(PlaceNewBuilding(kCityCenterType, 1, -1000), 0);
  EXPECT_EQ(BuildOrReserve(kCityCenterType, -1000), 0);
  EXPECT_TRUE(Queued(kCmdPlaceBuilding).empty());
  for (int32_t i = 0; i < kPlannedSpots; ++i)
    EXPECT_EQ(AddPlannedSpot(PackCell(90 + i, 90), kWoodType), 1) << i;
  // The spot after the tenth is refused and not recorded.
  EXPECT_EQ(AddPlannedSpot(PackCell(90, 95), kWoodType), 0);
  EXPECT_FALSE(IsSpotPlanned(PackCell(90, 95)));
  PackedCell out = 0;
  // The first wood spot, (90, 90), is returned.
  EXPECT_EQ(FindPlannedSpot(kWoodType, &out), 1);
  EXPECT_EQ(out, PackCell(90, 90));
  EXPECT_EQ(FindPlannedSpot(kGoodsType, nullptr), 0);
}

TEST_F(ColonyBuildingsTest, UpgradesStayWithinTheLevelCap) {
  struct Case {
    const char* what;
    int32_t colonyLevel;
    int32_t gold, wood;
    int32_t b, flag;
    int32_t jobsAtTwo;        // jobs of a level-2 camp
    bool worthlessLevelTwo;   // level 2 of the camp costs nothing
    ThingId upgraded;         // -1 none
    int32_t reservedGold;
  } cases[] = {
      // Both camps may rise: the level-1 one scores best (more output for its cost).
      {"rich", 3, 2000, 500, 0, 0, 0, false, 110, 0},
      // Level 3 unaffordable: only the level-1 camp is allowed.
      {"level 2 affordable", 3, 120, 25, 0, 0, 0, false, 110, 0},
      // Nothing affordable: without the flag nothing is allowed and nothing reserved.
      {"poor", 3, 50, 5, 0, 0, 0, false, -1, 0},
      // With the flag the cheapest next level is reserved.
      {"poor, flag", 3, 50, 5, 0, 1, 0, false, -1, 100},
      // Never above L - 1: at L = 2 the level-2 camp stays.
      {"level 2 colony", 2, 2000, 500, 0, 0, 0, false, 110, 0},
      // Jobs lacking: nothing without b or flag; b ignores the jobs.
      {"no jobs", 3, 2000, 500, 0, 0, 1000, false, -1, 0},
      {"no jobs, b", 3, 2000, 500, 1, 0, 1000, false, 110, 0},
      // A next level worth nothing is passed over.
      {"worthless level 2", 3, 2000, 500, 0, 0, 0, true, 111, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetQueue();
    ClearThings();
    SetBuildingRow(kWoodType, 2);
    // The level-2 row of the camp type sits at the type's first row plus 2.
    BuildingType& two = gBuildingTypes[kWoodType * kBuildingLevelCount + 2];
    two.jobs = c.jobsAtTwo;
    if (c.worthlessLevelTwo) two.cost[kGold] = two.cost[kWood] = 0;
    // The indexes are rebuilt after the row edits so the planner sees the changed jobs and costs.
    RebuildTypeIndexes();
    Colony* colony = MakeColony(c.colonyLevel, {c.gold, 0, 0, c.wood});
    AddBuilding(colony, 110, kWoodType, 1, kSite - 4, kSite);
    AddBuilding(colony, 111, kWoodType, 2, kSite + 4, kSite);
    BeginColonyPlan(colony);
    // Camp 110 is at level 1 and camp 111 at level 2. A colony of level L keeps both at or below L
    // - 1, and the call returns 1 only when an upgrade is queued.
    EXPECT_EQ(UpgradeBuildingType(kWoodType, c.b, c.flag), c.upgraded >= 0 ? 1 : 0);
    const auto upgrades = Queued(kCmdUpgradeBuilding);
    if (c.upgraded < 0) {
      EXPECT_TRUE(upgrades.empty());
    } else {
      ASSERT_EQ(upgrades.size(), 1u);
      // The upgrade record carries the building id at offset 4.
      EXPECT_EQ(upgrades[0].I32(4), c.upgraded);
    }
    // Only the poor, flagged case reserves anything: 100 gold for the cheapest next level.
    EXPECT_EQ(GetColonyPlan().reserved[kGold], c.reservedGold);
    EndColonyPlan();
  }
}

TEST_F(ColonyBuildingsTest, UnitsAreOrderedAtTheHighestAffordableLevel) {
  struct Case {
    int32_t gold;
    int32_t fortLevel;
    int32_t level;  // asked
    int32_t ordered;  // -1: none
  } cases[] = {
      {1000, 4, 0, 4}, {35, 4, 0, 3}, {1000, 2, 0, 2}, {5, 4, 0, -1},
      {1000, 4, 3, 3}, {1000, 2, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + " " + std::to_string(c.fortLevel) + " " +
                 std::to_string(c.level));
    ResetQueue();
    ClearThings();
    // The colony holds 200 more gold than the case amount, but the budget set after analysis
    // replaces the plan's own figure, so the case's gold is what the order is checked against.
    Colony* colony = MakeColony(4, {c.gold + 200, 0, 0, 500, 100});
    AddBuilding(colony, 110, kDefenceType, c.fortLevel, kSite - 5, kSite);
    RebuildAiNodeTrees(0, 0);
    BeginColonyPlan(colony);
    Budget({c.gold, 0, 0, 500, 100});
    OrderUnit(kClassInfantry, c.level);
    const auto orders = Queued(kCmdBuildUnit);
    if (c.ordered < 0) {
      EXPECT_TRUE(orders.empty());
      continue;
    }
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].I16(4), kClassInfantry);
    EXPECT_EQ(orders[0].I16(6), c.ordered);
    // The order names the training building 110 at offset 16, and the plan counts one infantry
    // ordered.
    EXPECT_EQ(orders[0].I32(16), 110);
    EXPECT_EQ(GetColonyPlan().ordered[kClassInfantry], 1);
  }
}

TEST_F(ColonyBuildingsTest, AtTheCapTheTrainingBuildingGrows) {
  Colony* colony = MakeColony(3, {5000, 0, 0, 500, 100});
  AddBuilding(colony, 110, kDefenceType, 1, kSite - 5, kSite);
  ThingId id = 400;
  while (CountMilitaryUnits(0) < GetMilitaryUnitCap(0)) UnitIn(id++, kClassInfantry, kColonyId);
  RebuildAiNodeTrees(0, 0);
  BeginColonyPlan(colony);
  // At the cap, the order still reports 1 but queues an upgrade of building 110 instead of a unit.
  EXPECT_EQ(OrderUnit(kClassInfantry, 0), 1);
  EXPECT_TRUE(Queued(kCmdBuildUnit).empty());
  const auto upgrades = Queued(kCmdUpgradeBuilding);
  ASSERT_EQ(upgrades.size(), 1u);
  EXPECT_EQ(upgrades[0].I32(4), 110);
}

TEST_F(ColonyBuildingsTest, WithoutATrainingBuildingOneIsBuilt) {
  Colony* colony = MakeColony(2, {5000, 0, 0, 500, 100});
  RebuildAiNodeTrees(0, 0);
  BeginColonyPlan(colony);
  // With no training building, a settler order places a housing building instead.
  EXPECT_EQ(OrderUnit(kClassSettler, 0), 1);
  ASSERT_EQ(Queued(kCmdPlaceBuilding).size(), 1u);
  EXPECT_EQ(Queued(kCmdPlaceBuilding)[0].I16(kPlaceTypeOffset), kHousingType);
}

TEST_F(ColonyBuildingsTest, ShipsAreOrderedWithTheirAttributesAndPoints) {
  struct Case {
    int32_t nation;
    uint8_t attributes[4];
    int32_t pointsPerLevel;
  } cases[] = {{0, {3, 5, 0, 0}, 8}, {kNativeNation, {4, 8, 0, 0}, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nation);
    ResetQueue();
    ClearThings();
    // The nation decides the ship's attributes and points per level.
    SetComputerSeat(0, c.nation);
    GetPlayerEconomy(0)->skillLevel[kClassShip] = 3;
    Colony* colony = MakeColony(2, {5000, 0, 0, 500, 100});
    RebuildAiNodeTrees(0, 0);
    BeginColonyPlan(colony);
    EXPECT_EQ(OrderUnit(kClassShip, 0), 1);
    const auto ships = Queued(kCmdBuildShip);
    ASSERT_EQ(ships.size(), 1u);
    const Record& r = ships[0];
    EXPECT_EQ(r.I16(34), 2);              // the city centre's level
    EXPECT_EQ(r.I32(44), kColonyId + 2);  // built at the city centre
    EXPECT_EQ(r.I32(48), kColonyId);
    // The expected points are 8 * 2 + 2 * 3 = 22 for nation 0 and 16 * 2 + 6 = 38 for the native
    // nation.
    EXPECT_EQ(r.I32(52), c.pointsPerLevel * 2 + 2 * 3);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(r.bytes[56 + i], c.attributes[i]) << i;
    // The byte after the four attribute bytes is 0.
    EXPECT_EQ(r.bytes[60], 0);
  }
}

}  // namespace
