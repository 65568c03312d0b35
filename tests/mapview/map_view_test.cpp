// The view transform: projection, ground inverse, pick, scrolling and zoom.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "model/map_cells.h"
#include "tests/mapview/test_world.h"

namespace {
class MapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MapTilesShutdown();  // no tile set loaded, the high-detail one neither
    MapCellsInit();
    SetMapZoomLevel(5);
    SetOrigin(0, 0);
  }
  void TearDown() override {
    MapCellsShutdown();
    MapTilesShutdown();  // the block set the zooms selected is forgotten with them
  }
  static void SetOrigin(int32_t x, int32_t y) { MapSetOrigin(x, y); }
  static void Project(int32_t x, int32_t y, int32_t h, int32_t* sx, int32_t* sy) {
    int32_t p[3] = {x, y, h}, out[3];
    MapProject(p, out);
    *sx = out[0];
    *sy = out[1];
  }
};

TEST_F(MapViewTest, ProjectionRoundsHalfAwayFromZero) {
  struct Case {
    int zoom;
    int32_t x, y, h, sx, sy;
  };
  const Case cases[] = {
      {8, 128, 0, 0, 128, -64}, {8, 0, 128, 0, 128, 64},   {1, 128, 0, 0, 1, -1},  {1, 0, 128, 0, 1, 1},
      {5, 128, 128, 0, 32, 0},  {5, 0, 0, 128, 0, -8},     {1, 64, 0, 0, 1, 0},    {1, 0, 0, 384, 0, -2},
      {8, -3, 0, 0, -3, 2},     {7, 1000, 3000, 256, 2000, 436},
  };
  for (const Case& c : cases) {
    SetMapZoomLevel(c.zoom);
    int32_t sx, sy;
    Project(c.x, c.y, c.h, &sx, &sy);
    EXPECT_EQ(sx, c.sx) << c.zoom << " " << c.x << "," << c.y << "," << c.h;
    EXPECT_EQ(sy, c.sy) << c.zoom << " " << c.x << "," << c.y << "," << c.h;
  }
  SetMapZoomLevel(8);
  SetOrigin(10, -20);
  int32_t sx, sy;
  Project(128, 0, 0, &sx, &sy);
  EXPECT_EQ(sx, 138);
  EXPECT_EQ(sy, -84);
}

TEST_F(MapViewTest, GroundThenProjectionGivesTheSamePointUpToZoom7) {
  SetOrigin(-3000, 117);
  for (int zoom = 1; zoom <= 7; ++zoom) {
    SetMapZoomLevel(zoom);
    for (int32_t sx = -5; sx < 645; sx += 13)
      for (int32_t sy = -7; sy < 490; sy += 11) {
        int32_t screen[2] = {sx, sy}, ground[3], back[3];
        MapGroundFromScreen(screen, ground);
        MapProject(ground, back);
        ASSERT_EQ(back[0], sx) << zoom;
        ASSERT_EQ(back[1], sy) << zoom;
      }
  }
}

TEST_F(MapViewTest, ThePickFindsTheTerrainAndGivesUpAfter41Projections) {
  // Flat ground: the pick is the exact ground inverse.
  SetMapZoomLevel(5);
  MapScrollToCell(100, 100);
  int32_t x = 333, y = 251;
  MapScreenToWorld(&x, &y);
  int32_t screen[2] = {333, 251}, ground[3];
  MapGroundFromScreen(screen, ground);
  EXPECT_EQ(x, ground[0]);
  EXPECT_EQ(y, ground[1]);
  EXPECT_EQ(MapLastPickProjections(), 1);
  // On the island the pick stays on the point's screen column and lands near its row.
  testworld::BuildIsland(5);
  SetMapZoomLevel(6);
  MapScrollToCell(128, 124);
  for (int32_t sx = 100; sx < 600; sx += 50)
    for (int32_t sy = 100; sy < 400; sy += 50) {
      int32_t wx = sx, wy = sy;
      MapScreenToWorld(&wx, &wy);
      EXPECT_LE(MapLastPickProjections(), 41);
      MapWorldToScreen(&wx, &wy);
      EXPECT_LE(std::abs(wx - sx), 1) << sx << "," << sy;
    }
  // A cliff: cells with y < x stand 200 levels high. The rows between the cliff's top and its
  // foot show no ground, so the estimate never settles and stops after 41 projections.
  for (int cy = 0; cy < 256; ++cy)
    for (int cx = 0; cx < 256; ++cx) {
      SetCellHeight(cy < cx ? 200 : 0, cx, cy);
      SetCellShape(0, cx, cy);
    }
  SetMapZoomLevel(4);
  SetOrigin(0, 0);
  MapScrollToCell(128, 128);
  int32_t cx = 320, cy = 140;
  MapScreenToWorld(&cx, &cy);
  EXPECT_EQ(MapLastPickProjections(), 41);
}

TEST_F(MapViewTest, AScrollThatWouldLeaveTheMapIsRefused) {
  SetMapZoomLevel(5);
  MapScrollToCell(128, 128);
  const int32_t ox = MapOriginX();
  EXPECT_EQ(MapScrollBy(32, -32), 0);
  EXPECT_EQ(MapOriginX(), ox + 32);
  MapScrollToCell(2, 2);
  const int32_t ex = MapOriginX(), ey = MapOriginY();
  EXPECT_EQ(MapScrollBy(200, 0), 1);  // moves the centre to smaller x and y
  EXPECT_EQ(MapOriginX(), ex);
  EXPECT_EQ(MapOriginY(), ey);
  MapScrollToCell(253, 128);
  const int32_t fx = MapOriginX();
  EXPECT_EQ(MapScrollBy(0, 200), 1);
  EXPECT_EQ(MapOriginX(), fx);
}

TEST_F(MapViewTest, ScrollToPointLandsThePointAtTheCentre) {
  testworld::BuildIsland(5);
  for (int zoom : {2, 5, 7}) {
    SetMapZoomLevel(zoom);
    for (auto [wx, wy] : {std::pair{16384, 16000}, std::pair{9000, 20000}}) {
      MapScrollToPoint(wx, wy);
      int32_t x = wx, y = wy;
      MapWorldToScreen(&x, &y);
      EXPECT_EQ(x, 320);
      EXPECT_EQ(y, 240);
    }
  }
}

TEST_F(MapViewTest, ZoomClampsAndKeepsTheGroundPointUnderTheCentre) {
  SetMapZoomLevel(5);
  MapScrollToCell(100, 150);
  struct Case {
    int ask, got, changed;
  };
  // No high-detail set was loaded: 8 gives 7.
  for (Case c : {Case{0, 1, 1}, Case{-3, 1, 0}, Case{8, 7, 1}, Case{7, 7, 0}, Case{4, 4, 1}, Case{4, 4, 0}}) {
    int32_t centre[2] = {320, 240}, before[3];
    MapGroundFromScreen(centre, before);
    EXPECT_EQ(MapSetZoom(c.ask), c.changed) << c.ask;
    EXPECT_EQ(MapZoomLevel(), c.got) << c.ask;
    int32_t after[3];
    MapGroundFromScreen(centre, after);
    int32_t tolerance = 1 << (9 - c.got);  // one pixel of the new zoom
    EXPECT_LE(std::abs(after[0] - before[0]), tolerance) << c.ask;
    EXPECT_LE(std::abs(after[1] - before[1]), tolerance) << c.ask;
  }
}

TEST_F(MapViewTest, TheCentrePointAndTheTexelOrigin) {
  SetMapZoomLevel(6);
  MapScrollToCell(40, 90);
  const int16_t* c = MapCentrePoint();
  EXPECT_EQ(c[0], 40 * 128);
  EXPECT_EQ(c[1], 90 * 128);
  int32_t p[3] = {-9, 131, 77}, t[3];
  MapTexelOrigin(p, t);
  EXPECT_EQ(t[0], -3);
  EXPECT_EQ(t[1], 32);
  EXPECT_EQ(t[2], 0);
}
}  // namespace
