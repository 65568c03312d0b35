// Site ratings, the whole-map site search and the founding of a colony by the computer player.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ai/colony_sites.h"
#include "model/command_table.h"
#include "tests/ai/colony_planner_fixture.h"

namespace {

class ColonySitesTest : public ColonyPlannerTest {
 protected:
  static constexpr int32_t kR = 6;  // a European seat's radius at level 3

  static void Terrain(int32_t x, int32_t y, int32_t terrainClass, int32_t variant) {
    SetCellTerrain(terrainClass | variant << 3, x, y);
  }
  // Land of one variant everywhere.
  static void Land(int32_t variant) {
    for (int32_t x = 0; x < kMapSide; ++x)
      for (int32_t y = 0; y < kMapSide; ++y) Terrain(x, y, 4, variant);
  }
  // Land of a variant over a square around a cell.
  static void Patch(int32_t cx, int32_t cy, int32_t half, int32_t variant) {
    for (int32_t x = cx - half; x <= cx + half; ++x)
      for (int32_t y = cy - half; y <= cy + half; ++y) Terrain(x, y, 4, variant);
  }
  static void SeeSite(int32_t seat, int32_t x, int32_t y) {
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t j = 0; j < 2; ++j) SetCellSeen(seat, x + i, y + j);
  }
  static int32_t Rate(int32_t x = kSite, int32_t y = kSite, int32_t reach = 0,
                      const uint8_t* map = nullptr) {
    RebuildAiNodeTrees(0, 0);
    return RateColonySite(0, x, y, kR, reach, 0, map);
  }
};

TEST(ColonySiteCurves, InterpolateAndRunningMean) {
  struct Case {
    int32_t x;
    const CurvePoint* curve;
    int32_t points;
    int32_t expected;
  } cases[] = {
      {-5, kFlatLandCurve, 4, 0},   {0, kFlatLandCurve, 4, 0},     {25, kFlatLandCurve, 4, 30},
      {50, kFlatLandCurve, 4, 60},  {60, kFlatLandCurve, 4, 70},   {99, kFlatLandCurve, 4, 99},
      {150, kFlatLandCurve, 4, 100}, {75, kVariant1Curve, 3, 85},  {100, kVariant1Curve, 3, 70},
      {33, kVariant3Curve, 3, 66},  {80, kVariant3Curve, 3, 94},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Interpolate(c.x, c.curve, c.points), c.expected) << c.x;
  // Each call folds a value into the mean so far; the reset starts a new mean.
  ResetRunningMean();
  EXPECT_EQ(RunningMean(100, 70), 85);
  EXPECT_EQ(RunningMean(100, 85), 90);
  EXPECT_EQ(RunningMean(0, 90), 67);
  ResetRunningMean();
  EXPECT_EQ(RunningMean(0, 90), 45);
}

TEST_F(ColonySitesTest, UnusableSitesAndBuiltWindows) {
  Land(1);
  EXPECT_EQ(Rate(kSite + 30, kSite + 30), kSiteUnusable);  // never seen
  Terrain(kSite + 1, kSite + 1, 1, 0);
  EXPECT_EQ(Rate(), kSiteUnusable);  // a water cell in the block
  Terrain(kSite + 1, kSite + 1, 4, 1);
  SetCellShape(3, kSite, kSite + 1);
  EXPECT_EQ(Rate(), kSiteUnusable);  // sloped
  SetCellShape(0, kSite, kSite + 1);
  EXPECT_GT(Rate(), 0);
  // A building anywhere within the radius spoils an otherwise good site.
  SetCellBuilt(kSite + kR, kSite);
  EXPECT_EQ(Rate(), kSiteBuilt);
  ClearCellBuilt(kSite + kR, kSite);
  SetCellBuilt(kSite + kR + 2, kSite);  // outside the radius
  EXPECT_GT(Rate(), 0);
}

TEST_F(ColonySitesTest, AColonyNearbyMakesTheSiteUnusable) {
  Land(1);
  MakeColony(1, {});
  // 2r + 1 = 13 cells: closer is unusable, at 13 the site is rated.
  EXPECT_EQ(Rate(kSite + 12, kSite), kSiteUnusable);
  EXPECT_GT(Rate(kSite + 13, kSite), 0);
  // A village does not count: a site beside one is spoilt only by its buildings.
  MakeColony(1, {}, kNativeOwner, 300, 85);
  EXPECT_EQ(Rate(86, 88), kSiteBuilt);
}

TEST_F(ColonySitesTest, RatingsFromTheTerrainOfTheRadius) {
  struct Case {
    const char* what;
    int32_t variant;
    int32_t class6;  // class-6 cells placed in the radius
    bool class3;     // a class-3 cell in the window
    int32_t expected;
  } cases[] = {
      // v 70 folded with 70 (variant 1 at 100 %) and 0 (no variant 3): 46.
      {"variant 1", 1, 0, false, 46},
      // v 70 folded with 0 and 90: 53.
      {"variant 3", 3, 0, false, 53},
      // Six class-6 cells start v at 100.
      {"variant 1 with six class-6 cells", 1, 6, false, 56},
      // Half of variant 2 counts for both curves, at their peaks.
      {"variant 2", 2, 0, false, 90},
      // Variant 0 is not good land.
      {"variant 0", 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    Land(c.variant);
    for (int32_t i = 0; i < c.class6; ++i) Terrain(kSite - 3, kSite - 3 + i, 6, c.variant);
    EXPECT_EQ(Rate(), c.expected) << c.what;
  }
  // A class-3 cell of the window folds in 100 once more.
  Land(1);
  Terrain(kSite + kR + 3, kSite, 3, 0);
  EXPECT_GT(Rate(), 46);
  EXPECT_LE(Rate(), 70);
}

TEST_F(ColonySitesTest, WaterWithinReachMustBeMarkedInTheReachMap) {
  Land(1);
  // A lake beside the site and a sea far away.
  Terrain(kSite - 2, kSite, 1, 0);
  for (int32_t x = 10; x < 20; ++x) Terrain(x, 10, 1, 0);
  std::vector<uint8_t> lake(kVisitedBytes), sea(kVisitedBytes);
  BuildReachMap(0, PackCell(kSite - 2, kSite), lake.data());
  BuildReachMap(0, PackCell(12, 10), sea.data());
  const int32_t free = Rate();
  EXPECT_GT(free, 0);
  EXPECT_EQ(Rate(kSite, kSite, 5, lake.data()), free);
  EXPECT_EQ(Rate(kSite, kSite, 5, sea.data()), 0);
  // Beyond the reach the lake does not help.
  EXPECT_EQ(Rate(kSite, kSite, 1, lake.data()), 0);
  // Without a reach the map is not asked.
  EXPECT_EQ(Rate(kSite, kSite, 0, sea.data()), free);
}

TEST_F(ColonySitesTest, TheBestSiteOfTheMap) {
  SetComputerSeat(0, kNativeNation);  // rates without a reach map
  UnseeAll();
  Land(0);
  // Site B at (40, 40) rates 46, site A at (100, 100) rates 90; only they are seen.
  Patch(40, 40, 14, 1);
  Patch(100, 100, 14, 2);
  SeeSite(0, 40, 40);
  SeeSite(0, 100, 100);
  RebuildAiNodeTrees(0, 0);
  struct Case {
    int32_t origin;
    int32_t minimum;
    PackedCell cell;
    int32_t rating;
  } cases[] = {
      {40, 0, PackCell(100, 100), 90},
      {40, 33, PackCell(40, 40), 46},    // 46 x 94 / 10 is not below 90
      {55, 33, PackCell(40, 40), 46},    // 46 x 73 / 31 = 108
      {62, 33, PackCell(100, 100), 90},  // 46 x 63 / 41 = 70
      {62, 91, PackCell(0, 0), 0},       // nothing reaches the minimum
  };
  for (const Case& c : cases) {
    PackedCell out = -1;
    EXPECT_EQ(FindBestColonySite(0, &out, PackCell(c.origin, c.origin), c.minimum, 0), c.rating)
        << c.origin << " " << c.minimum;
    EXPECT_EQ(out, c.cell) << c.origin << " " << c.minimum;
  }
  // Equal ratings: the nearer one wins, in both modes.
  Patch(40, 40, 14, 2);
  for (int32_t minimum : {0, 33}) {
    PackedCell out = 0;
    FindBestColonySite(0, &out, PackCell(90, 90), minimum, 0);
    EXPECT_EQ(out, PackCell(100, 100)) << minimum;
    FindBestColonySite(0, &out, PackCell(60, 60), minimum, 0);
    EXPECT_EQ(out, PackCell(40, 40)) << minimum;
  }
}

TEST_F(ColonySitesTest, LargeLandNearACell) {
  for (int32_t x = 0; x < kMapSide; ++x)
    for (int32_t y = 0; y < kMapSide; ++y) Terrain(x, y, 1, 0);
  Patch(50, 50, 2, 1);  // 25 cells: too small
  int32_t x = -1, y = -1;
  EXPECT_EQ(FindLargeLandNear(PackCell(52, 52), &x, &y), 0);
  Patch(70, 70, 10, 1);  // 441 cells
  EXPECT_EQ(FindLargeLandNear(PackCell(58, 61), &x, &y), 1);
  EXPECT_EQ(x, 60);  // columns first, then rows, both ascending
  EXPECT_EQ(y, 60);
}

class FoundForAiTest : public ColonySitesTest {
 protected:
  void SetUp() override {
    ColonySitesTest::SetUp();
    UnitType& settler = gUnitTypes[kEuropeanTable][2 * 4];
    ASSERT_EQ(settler.unitClass, kClassSettler);
    settler.cost[kWood] = 30;
    RebuildTypeIndexes();
    Land(1);
  }
  AiNode* SettlerNode(int32_t x, int32_t y) {
    Unit* u = builders::AddUnitOf(500, kClassSettler, 1, x * kWorldUnitsPerCell + 64,
                                  y * kWorldUnitsPerCell + 64);
    u->movesLeft = 100;
    Add<CommodityLot>(kKindLot, 501, 0, x * kWorldUnitsPerCell, y * kWorldUnitsPerCell, 500)
        ->amount[kGold] = 200;
    FindThing(501)->flags = 0;
    static_cast<CommodityLot*>(FindThing(501))->amount[kWood] = 50;
    RebuildAiNodeTrees(0, 0);
    return FindNodeById(OwnRootNode(), 500);
  }
};

TEST_F(FoundForAiTest, ARefusedFoundingQueuesNothing) {
  AiNode* settler = SettlerNode(kSite, kSite);
  ASSERT_NE(settler, nullptr);
  Terrain(kSite, kSite, 1, 0);  // water
  EXPECT_EQ(FoundColonyForAi(settler, PackCell(kSite, kSite)), nullptr);
  EXPECT_TRUE(Queued().empty());
}

// A settler founds with its cargo as the colony's store: cargo that cannot pay the city centre
// (gold 50, wood 10 here) founds nothing, and the settler keeps it.
TEST_F(FoundForAiTest, FoundsOnlyWithCargoThatPaysTheCentre) {
  for (int32_t wood : {9, 10}) {
    SCOPED_TRACE(wood);
    DeleteAllThings();
    ClearCommandQueue();
    AiNode* settler = SettlerNode(kSite, kSite);
    ASSERT_NE(settler, nullptr);
    static_cast<CommodityLot*>(FindThing(501))->amount[kWood] = wood;
    const bool founds = wood >= 10;
    EXPECT_EQ(FoundColonyForAi(settler, PackCell(kSite, kSite)) != nullptr, founds);
    EXPECT_EQ(Queued(kCmdFoundColony).size(), founds ? 1u : 0u);
    EXPECT_EQ(Queued(kCmdPlaceBuilding).size(), founds ? 1u : 0u);
    if (!founds) {
      EXPECT_EQ(FindThing(501)->container, 500);
    }
  }
}

TEST_F(FoundForAiTest, AFoundingPlacesTheCentreAndRevealsTheRadius) {
  AiNode* settler = SettlerNode(kSite, kSite);
  ASSERT_NE(settler, nullptr);
  // Seat 0 has seen a square of 20 around the site; unsee a corner of the future radius.
  const int32_t r = ComputeBuildRadius(0, 4);
  for (int32_t x = kSite; x <= kSite + r; ++x)
    for (int32_t y = kSite; y <= kSite + r; ++y) GetCellRef(x, y)[kCellSeen] = 0;
  SeeSite(0, kSite, kSite);
  std::set<std::pair<int32_t, int32_t>> unseenBefore;
  for (int32_t x = kSite - r; x <= kSite + r; ++x)
    for (int32_t y = kSite - r; y <= kSite + r; ++y)
      if (DistanceCells(x, y, kSite, kSite) <= r && !IsCellSeen(0, x, y)) unseenBefore.insert({x, y});
  ASSERT_FALSE(unseenBefore.empty());

  AiNode* node = FoundColonyForAi(settler, PackCell(kSite, kSite));
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->thing, nullptr);
  EXPECT_EQ(node->thing->kind, kKindColony);
  EXPECT_EQ(node->parent, OwnRootNode());
  const auto founded = Queued(kCmdFoundColony);
  ASSERT_EQ(founded.size(), 1u);
  EXPECT_EQ(founded[0].I32(kFoundColonyOffset), node->thingId);
  const auto placed = Queued(kCmdPlaceBuilding);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].I16(kPlaceTypeOffset), kCityCenterType);
  EXPECT_EQ(placed[0].I32(kPlaceColonyOffset), node->thingId);
  // Each sighting names a cell unseen when it was queued; its 3 x 3 block is seen at once, so
  // fewer commands than unseen cells were needed, and afterwards the whole disc is seen.
  const auto sightings = Queued(kCmdExplore);
  ASSERT_FALSE(sightings.empty());
  EXPECT_LT(sightings.size(), unseenBefore.size());
  std::set<std::pair<int32_t, int32_t>> named;
  for (const auto& s : sightings) {
    EXPECT_EQ(s.player, 0);
    EXPECT_TRUE(unseenBefore.count({s.bytes[4], s.bytes[5]})) << int(s.bytes[4]) << "," << int(s.bytes[5]);
    EXPECT_TRUE(named.insert({s.bytes[4], s.bytes[5]}).second);
  }
  for (int32_t x = kSite - r; x <= kSite + r; ++x)
    for (int32_t y = kSite - r; y <= kSite + r; ++y)
      if (DistanceCells(x, y, kSite, kSite) <= r) {
        EXPECT_TRUE(IsCellSeen(0, x, y)) << x << "," << y;
      }
}

}  // namespace
