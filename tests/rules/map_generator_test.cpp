/*
 * Tests the map generator's stages on a bare 256 by 256 cell store, and on whole worlds built
 * through WorldTest. The staged passes are driven by repeated calls, each advancing a share of the
 * work, until they return 0 or the generator's state moves on. A call cap keeps a stalled stage
 * from hanging the test. Exact counts from MainRandomDraws pin the capped retry loops, and the
 * global LiveSettings are reset after each test that changes them. The last tests place native
 * villages and mark hostile territory on finished worlds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/random.h"
#include "model/colony.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/map_generator.h"
#include "tests/rules/world_fixture.h"

namespace {

// A bare cell store: every cell lowland at height 0, the generator's record reset.
class MapGenTest : public ::testing::Test {
 protected:
  // Resetting MapGenState keeps a stage or counter left by an earlier test from leaking into this
  // one.
  void SetUp() override {
    MapCellsInit();
    ClearMap();
    GetMapGen() = MapGenState{};
  }
  void TearDown() override { MapCellsShutdown(); }
  // Both corners are inclusive, so Fill(0, 0, 255, 255, t) covers the whole map.
  static void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t terrain) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) SetCellTerrain(terrain, x, y);
  }
};

TEST_F(MapGenTest, SlopeShapesFollowTheRaisedCorners) {
  struct Case {
    int32_t h[4];  // (x, y), (x+1, y), (x, y+1), (x+1, y+1)
    int32_t shape;
  };
  // The four corner bits are 1, 2, 4 and 8 in the order of h: {0,0,0,1} gives 8 and {1,1,0,0}
  // gives 1+2 = 3. A rise of more than one, as in {0,3,0,0}, or two opposite raised corners as in
  // {0,2,2,0}, gives 0. {5,5,5,6} matching {0,0,0,1} shows that only the heights relative to each
  // other count.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0},  {{0, 0, 0, 1}, 8},  {{1, 1, 0, 0}, 3},   {{2, 1, 1, 0}, 18},
      {{0, 1, 1, 2}, 16}, {{1, 2, 0, 1}, 17}, {{1, 0, 2, 1}, 19},  {{0, 3, 0, 0}, 0},
      {{0, 2, 2, 0}, 0},  {{5, 5, 5, 6}, 8},
  };
  for (const Case& c : cases) {
    // k & 1 picks the x offset and k >> 1 the y offset, matching the corner order of h.
    for (int32_t k = 0; k < 4; ++k) SetCellHeight(c.h[k], 10 + (k & 1), 10 + (k >> 1));
    // Without this flag the pass would resume where the previous case left off instead of at row
    // 0.
    GetMapGen().restartSlopes = 1;
    int32_t calls = 0;
    while (MapGenSlopeShapes() != 0) ++calls;
    EXPECT_EQ(calls, 4);  // 256 rows at 64 a call
    EXPECT_EQ(GetCellShape(10, 10), c.shape) << c.h[0] << c.h[1] << c.h[2] << c.h[3];
  }
}

TEST_F(MapGenTest, ACornerOffTheMapCountsAsTheCellItself) {
  // Column 255 is the last, so the corners at x+1 fall off the map.
  SetCellHeight(1, 255, 10);
  GetMapGen().restartSlopes = 1;
  while (MapGenSlopeShapes() != 0) {
  }
  EXPECT_EQ(GetCellShape(255, 10), 1 + 2 + 8);  // corners 1 and 3 repeat the raised corner 0
}

TEST_F(MapGenTest, SplitWatersKeepsAnEnclosedLakeInland) {
  Fill(0, 0, 255, 255, kClassLowland);
  Fill(0, 0, 19, 255, kClassOcean);      // the ocean on the west
  Fill(20, 50, 60, 50, kClassOcean);     // a channel out to a bay
  Fill(60, 45, 70, 55, kClassOcean);     // the bay
  Fill(100, 100, 105, 108, kClassOcean); // a lake with no way out
  // Split waters is a staged pass. The loop runs it until the state leaves kGenSplitWaters, or at
  // most 100 calls.
  GetMapGen().state = kGenSplitWaters;
  for (int32_t calls = 0; GetMapGen().state == kGenSplitWaters && calls < 100; ++calls)
    MapGenSplitWaters();
  EXPECT_EQ(GetMapGen().state, kGenRivers);
  // The enclosed lake becomes inland water, while the bay joined to the ocean through the channel
  // stays ocean.
  EXPECT_EQ(GetCellTerrain(102, 104), kClassInland);
  EXPECT_EQ(GetCellTerrain(65, 52), kClassOcean);
  EXPECT_EQ(GetCellTerrain(40, 50), kClassOcean);
  EXPECT_EQ(GetCellTerrain(10, 10), kClassOcean);
}

// The river count takes the world size as the side of the used square: a size above the map's
// side counts as the whole map.
TEST_F(MapGenTest, TheRiverCountTakesAWorldSizeAboveTheMapAsTheWholeMap) {
  // Worked values: size 255 gives 255 * 85 / 256 = 84 rivers. Every other size here, including 0
  // and the very large one, gives 256 * 85 / 256 = 85.
  for (const int32_t size : {255, 256, 257, 544498021, 0}) {
    SCOPED_TRACE(size);
    LiveSettings().worldSize = size;
    Fill(0, 0, 255, 255, kClassLowland);
    GetMapGen().state = kGenSplitWaters;
    GetMapGen().layerLevel = 0;
    for (int32_t calls = 0; GetMapGen().state == kGenSplitWaters && calls < 100; ++calls)
      MapGenSplitWaters();
    EXPECT_EQ(GetMapGen().riversLeft, (size == 255 ? 255 : 256) * 85 / 256);
  }
  LiveSettings() = LiveGameSettings{};
}

TEST_F(MapGenTest, ARiverFlowsDownTheSlopeAndMarksTheSideCellOfADiagonalStep) {
  // Height is 250 - x, clamped at 0 from x = 250, so every step east goes downhill.
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) SetCellHeight(std::max(0, 250 - x), x, y);
  // This single highland cell lies on the river's path.
  SetCellTerrain(kClassHighland, 120, 100);
  MapGenTraceRiver(100, 100);
  EXPECT_EQ(GetCellTerrain(100, 100), kClassRiver | 0x08);  // towards larger x
  EXPECT_EQ(GetCellTerrain(119, 100), kClassRiver | 0x08);
  EXPECT_EQ(GetCellTerrain(120, 100), kClassHighland);      // passed over, not recoded
  EXPECT_EQ(GetCellTerrain(121, 100), kClassRiver | 0x08);
  // The row beside the river is left as plain lowland.
  EXPECT_EQ(GetCellTerrain(100, 101), kClassLowland);

  // ClearMap resets the terrain marked by the first river before the second trace.
  ClearMap();
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) SetCellHeight(std::max(0, 250 - x - y), x, y);
  MapGenTraceRiver(50, 50);
  EXPECT_EQ(GetCellTerrain(50, 50), kClassRiver | 0x08);  // x decides the code of a diagonal
  EXPECT_EQ(GetCellTerrain(51, 50), kClassRiver | 0x10);  // the side cell takes the y code
  EXPECT_EQ(GetCellTerrain(51, 51), kClassRiver | 0x08);
}

TEST_F(MapGenTest, ValidateRepairsFromTheLeftAndTreatsTheCellBeforeTheFirstAsOcean) {
  // Row 5 holds 0x0C at x = 4, class 0 at x = 5 and the value 70 at x = 6. Cell (0, 0) has class 0
  // with nothing to its left.
  SetCellTerrain(0, 0, 0);
  SetCellTerrain(0x0C, 4, 5);
  SetCellTerrain(0, 5, 5);
  SetCellTerrain(70, 6, 5);
  MapGenValidate(0);
  // With no cell to its left, the first cell is repaired as if its left neighbour were ocean.
  EXPECT_EQ(GetCellTerrain(0, 0), kClassOcean);
  EXPECT_EQ(GetCellTerrain(5, 5), 0x0C);
  // The value 70, above the 64 the finished-map test allows, is replaced by the left neighbour's
  // 0x0C, as is class 0.
  EXPECT_EQ(GetCellTerrain(6, 5), 0x0C);
  SetCellTerrain(kClassHighland, 7, 5);  // variant 0 on land: takes the left one's variant
  MapGenValidate(1);
  EXPECT_EQ(GetCellTerrain(7, 5), kClassHighland | 0x08);
}

TEST_F(MapGenTest, TheHighlandPassSettlesAtTheTopOfTheByte) {
  // Every cell is highland at height 1, so the pass keeps raising heights until they reach 255.
  Fill(0, 0, 255, 255, kClassHighland);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) SetCellHeight(1, x, y);
  MapGenHighlandHeights();  // would never settle if heights wrapped
  EXPECT_EQ(GetCellHeight(128, 128), 255);
  EXPECT_EQ(GetCellHeight(0, 0), 255);
}

TEST_F(MapGenTest, NoRiverStartsWithoutLandAboveTwenty) {
  // With every height at exactly 20, no cell qualifies as a river source.
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) SetCellHeight(20, x, y);
  GetMapGen().state = kGenRivers;
  GetMapGen().riversLeft = 5;
  const uint64_t before = MainRandomDraws();
  MapGenRivers();
  // The failed source searches for all five rivers use exactly 10000 draws in total, and the river
  // stage still advances.
  EXPECT_EQ(MainRandomDraws() - before, 10000u);
  EXPECT_EQ(GetMapGen().riversLeft, 0);
  EXPECT_EQ(GetMapGen().riverStage, 1);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) ASSERT_NE(GetCellTerrain(x, y) & 7, kClassRiver);
}

TEST_F(MapGenTest, WorldSizeNarrowsTheLandToTheLowerRight) {
  struct Case {
    int32_t size;
    int32_t oceanTo;  // rows and columns 0..oceanTo are ocean
  };
  // Size 100 leaves columns and rows 0 to 155 as ocean, with land from 156 = 256 - 100 on. Sizes
  // of 0 or below, and of 256 or more, all leave the minimum margin of 0 to 6.
  for (const Case c : {Case{100, 155}, Case{0, 6}, Case{-5, 6}, Case{256, 6}, Case{257, 6},
                       Case{544498021, 6}}) {
    LiveSettings().worldSize = c.size;
    // With no seeds, only the ocean margin and untouched cells of terrain 0 remain to be checked.
    LiveSettings().waterSeeds = 0;
    LiveSettings().landSeeds = 0;
    MapGenStart();
    EXPECT_EQ(GetCellTerrain(c.oceanTo, 200), kClassOcean) << c.size;
    EXPECT_EQ(GetCellTerrain(200, c.oceanTo), kClassOcean) << c.size;
    EXPECT_EQ(GetCellTerrain(c.oceanTo + 1, 200), 0) << c.size;
    EXPECT_EQ(GetCellTerrain(200, c.oceanTo + 1), 0) << c.size;
  }
  LiveSettings() = LiveGameSettings{};
}

TEST_F(MapGenTest, SeedingStopsAfter9999Draws) {
  // Far more seeds are asked for than the cap allows, so drawing ends at 9999 draws.
  LiveSettings().waterSeeds = 100000;
  LiveSettings().landSeeds = 0;
  const uint64_t before = MainRandomDraws();
  MapGenStart();
  EXPECT_EQ(MainRandomDraws() - before, 9999u);
  LiveSettings() = LiveGameSettings{};
}

// Finished worlds over many seeds and settings, including sparse water seeds on a full-size
// map, where heights saturate.
TEST_F(WorldTest, FinishedMapsKeepTheirInvariants) {
  const WorldSettings settings[] = {{5, 10, 256, 0, 2, 1, 10}, {5, 100, 256, 0, 2, 1, 10},
                                    {20, 20, 256, 0, 2, 1, 10}, {10, 50, 100, 0, 2, 1, 10},
                                    {10, 50, 0, 0, 2, 1, 10},   {10, 50, -5, 0, 2, 1, 10}};
  // Each settings row runs two worlds, so the seeds go from 101 to 112.
  uint32_t seed = 101;
  for (const WorldSettings& w : settings) {
    for (int32_t n = 0; n < 2; ++n, ++seed) {
      ResetWorld();
      ApplyWorldSettings(w);
      GenerateWorld(seed, nullptr);
      SCOPED_TRACE(seed);
      for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
          const int32_t t = GetCellTerrain(x, y);
          ASSERT_NE(t & 7, 0) << x << "," << y;
          ASSERT_LT(t, 64);
          ASSERT_LE(GetCellHeight(x, y), 63);
          const int32_t shape = GetCellShape(x, y);
          ASSERT_LE(shape, 19);
          // Rows are tested before columns, so the corners take the row values: 3 for rows 0 to 3
          // and 19 for rows 253 to 255. Columns 0 to 3 take 27 and columns 253 to 255 take 11.
          const int32_t border = y <= 3 ? 3 : y >= 253 ? 19 : x <= 3 ? 27 : x >= 253 ? 11 : -1;
          if (border >= 0) {
            ASSERT_EQ(t, border) << x << "," << y;
          }
          // Inside the outermost ring, neighbouring heights along x and y differ by at most 1.
          if (x >= 1 && x <= 254 && y >= 1 && y <= 254) {
            ASSERT_LE(std::abs(GetCellHeight(x, y) - GetCellHeight(x + 1, y)), 1) << x << "," << y;
            ASSERT_LE(std::abs(GetCellHeight(x, y) - GetCellHeight(x, y + 1)), 1) << x << "," << y;
          }
        }
      }
    }
  }
}

// Tribes and villages on a map of ocean, where no village can stand.
class NativeVillagesTest : public WorldTest {
 protected:
  // An all-ocean map makes every placement try fail, so the draw counts show the caps on retries.
  void SetUp() override {
    WorldTest::SetUp();
    ClearMap();
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x) SetCellTerrain(kClassOcean, x, y);
  }
};

TEST_F(NativeVillagesTest, TheDispositionSetsTheStartingAttitudesAndEveryTryIsCapped) {
  struct Case {
    int32_t disposition;
    int32_t scenario;
    uint64_t draws;
    int32_t low, high;  // attitudes drawn within
  };
  // Each case draws the base 21 * 2 + 2000 values. Disposition 1 adds 21 * 7 draws for attitudes
  // between 80 and 129, and scenario 1 adds another 18924 draws.
  const Case cases[] = {
      {0, 0, 21 * 2 + 2000, 150, 150},
      {1, 0, 21 * 2 + 21 * 7 + 2000, 80, 129},
      {2, 0, 21 * 2 + 2000, 50, 50},
      {7, 0, 21 * 2 + 2000, 33, 33},  // another value leaves the table as it was
      {2, 1, 18924 + 21 * 2 + 2000, 50, 50},
  };
  for (const Case& c : cases) {
    ClearTribes();
    // The preset 33 shows which dispositions leave the attitude table as it was.
    for (auto& row : Tribes().attitude)
      for (int32_t& a : row) a = 33;
    LiveSettings().nativeDisposition = c.disposition;
    LiveSettings().scenario = c.scenario;
    LiveSettings().nativeTribes = 5;
    const uint64_t before = MainRandomDraws();
    PlaceNativeVillages();
    EXPECT_EQ(MainRandomDraws() - before, c.draws) << c.disposition;
    for (auto& row : Tribes().attitude)
      for (int32_t a : row) {
        EXPECT_GE(a, c.low);
        EXPECT_LE(a, c.high);
      }
    for (int32_t i = 0; i < kTribeCount; ++i) EXPECT_LE(Tribes().centreX[i], 255);
  }
  // No village could stand on the ocean, so none was registered.
  EXPECT_EQ(GetThingCount(), 0);
}

// Reports one chosen seat as a computer player; the default of -1 matches no seat.
class HostileHost : public ModelHost {
 public:
  int32_t computerSeat = -1;
  int32_t IsComputerPlayer(int32_t seat) override { return seat == computerSeat; }
};

TEST_F(WorldTest, HostileTerritoryIsMarkedAroundUnfriendlyVillagesTheSeatHasSeen) {
  ApplyWorldSettings({10, 50, 256, 0, 2, 1, 40});
  GenerateWorld(1, nullptr);
  Village* village = nullptr;
  int32_t villages = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    // Villages are the colonies owned by kNativeOwner.
    if (t && t->kind == kKindColony && t->owner == kNativeOwner) {
      ++villages;
      Village* v = dynamic_cast<Village*>(t);
      ASSERT_NE(v, nullptr);
      EXPECT_STRNE(v->GetName(), "Natives");  // named after its tribe
      if (!village) village = v;
    }
  }
  EXPECT_GT(villages, 20);
  EXPECT_LE(villages, 40);
  ASSERT_NE(village, nullptr);
  HostileHost host;
  SetModelHost(&host);
  const int32_t cx = village->CellX(), cy = village->CellY();
  // Seat 0 sees a 17 by 17 square centred on the village.
  for (int32_t dy = -8; dy <= 8; ++dy)
    for (int32_t dx = -8; dx <= 8; ++dx) SetCellSeen(0, cx + dx, cy + dy);
  // Counts the cells with the hostile flag and checks that none of them is ocean or inland water.
  auto hostile = [&]() {
    int32_t n = 0;
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x) {
        if (!(GetCellRef(x, y)[kCellFlags] & kCellHostile)) continue;
        ++n;
        const int32_t c = GetCellTerrain(x, y) & 7;
        EXPECT_TRUE(c != kClassOcean && c != kClassInland);
      }
    return n;
  };
  for (int32_t i = 0; i < GetThingCount(); ++i)
    if (Village* v = dynamic_cast<Village*>(ThingListAt(i).thing)) v->attitude[0] = 150;
  village->attitude[0] = 50;
  MarkHostileTerritory(0);
  EXPECT_GT(hostile(), 0);
  EXPECT_TRUE(GetCellRef(cx, cy)[kCellFlags] & kCellHostile);
  // At 100, every mark disappears, so each call recomputes the flags rather than only adding to
  // them.
  village->attitude[0] = 100;
  MarkHostileTerritory(0);
  EXPECT_EQ(hostile(), 0);
  village->attitude[0] = 50;
  // The same unfriendly village leaves no marks when the seat is a computer player.
  host.computerSeat = 0;
  MarkHostileTerritory(0);
  EXPECT_EQ(hostile(), 0);
  // Removes the host so later tests do not use this local object.
  SetModelHost(nullptr);
}

}  // namespace
