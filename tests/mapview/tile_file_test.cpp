// The generated "MAPTILES.DAT": accepted by the loader, within its budgets, its pixels where
// the ground they stand for projects, and closing a flat map without holes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/textures.h"
#include "mapview/terrain_render.h"
#include "tests/mapview/terrain_fixture.h"

namespace {
using TileFile = TerrainFixture;

int32_t Offset(const std::vector<uint8_t>& f, int entry) {
  size_t at = 4 + size_t(entry) * 4;
  return int32_t(uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24);
}

TEST(TileFileBytes, FitTheBuffersAndAreTheSameEveryRun) {
  const std::vector<uint8_t> file = BuildTileFile();
  EXPECT_EQ(file, BuildTileFile());
  const int32_t length = int32_t(file.size()) - 4;
  EXPECT_LE(length, kTileBufferHigh);
  EXPECT_EQ(Offset(file, 140), kTileBufferLow);  // zoom 8 starts after the padding
  for (int e = 0; e < 160; ++e) {
    int32_t at = Offset(file, e);
    EXPECT_GE(at, 640) << e;
    if (e < 140)
      EXPECT_LT(at, kTileBufferLow) << e;  // zooms 1..7 lie in the low buffer
    else
      EXPECT_GE(at, kTileBufferLow) << e;
  }
  EXPECT_EQ(Offset(file, 19), Offset(file, 0));  // shape 19 is the flat shape
}

TEST_F(TileFile, TheLoaderAcceptsTheGeneratedFile) {
  StartGameData();
  EXPECT_EQ(MapTileBytesRead(), int32_t(BuildTileFile().size()) - 4);
  TileShape s;
  for (int zoom = 1; zoom <= 8; ++zoom) {
    ASSERT_TRUE(GetTileShape(zoom, 0, &s));
    EXPECT_EQ(s.width, 512 >> (9 - zoom)) << zoom;  // the cell's diamond
    EXPECT_EQ(s.anchorX, 0);
    EXPECT_NE(s.light, 9);
    EXPECT_NE(s.secondLight, 9);
  }
}

TEST_F(TileFile, EveryPixelShowsTheGroundThatProjectsIntoIt) {
  StartGameData();
  const int cx = 100, cy = 120;
  for (int zoom = 2; zoom <= 8; ++zoom) {
    SetMapZoomLevel(zoom);
    MapSetOrigin(-7000, 900);
    const int d = 1 << (9 - zoom);
    const int tolerance = 1 + 8 / d;  // a texel is 4 world units: up to 8 / d pixels
    for (int shape = 0; shape < 20; ++shape) {
      SetCellHeight(5, cx, cy);
      SetCellShape(shape, cx, cy);
      TileShape s;
      ASSERT_TRUE(GetTileShape(zoom, shape, &s));
      int32_t sx, sy;
      Corner(cx, cy, &sx, &sy);
      const uint8_t* row = s.rows;
      int worst = 0;
      for (int r = 0; r < s.height; ++r) {
        int count = row[0], skip = row[1];
        for (int i = 0; i < count; ++i) {
          int v = row[2 + 2 * i] | row[3 + 2 * i] << 8;
          int32_t wx = cx * 128 + (v & 63) * 4 + 2, wy = cy * 128 + ((v >> 8) & 63) * 4 + 2;
          int32_t px = wx, py = wy;
          MapWorldToScreen(&px, &py);
          int32_t ex = sx - s.anchorX + skip + i, ey = sy - s.anchorY + r;
          worst = std::max({worst, std::abs(px - ex), std::abs(py - ey)});
        }
        row += 2 + 2 * count;
      }
      EXPECT_LE(worst, tolerance) << "zoom " << zoom << " shape " << shape;
    }
  }
}

TEST_F(TileFile, AFlatSeenMapHasNoHoles) {
  StartGameData();
  Fill(4 | 1 << 3);
  // A colour that no texture and ramp yields.
  std::set<int> yielded;
  for (int t = 0; t < 16; ++t)
    for (int i = 0; i < 4096; ++i)
      for (int r = 0; r < 32; ++r) yielded.insert(MapLightRamp(r * 4)[MapTexture(t)[i]]);
  int hole = -1;
  for (int c = 0; c < 256 && hole < 0; ++c)
    if (!yielded.count(c) && c != kMapClearColour) hole = c;
  ASSERT_GE(hole, 0);
  for (int zoom = 1; zoom <= 8; ++zoom) {
    SetMapZoomLevel(zoom);
    MapScrollToCell(zoom <= 2 ? 128 : 6, zoom <= 2 ? 128 : 6);
    FillRect(kBackgroundSurface, &kScreenBounds, hole, nullptr);
    MapDrawRegion(kBackgroundSurface, nullptr, nullptr);
    int holes = 0, inside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // The ground under the pixel, a cell inside the outline of cells 4..252.
        int32_t screen[2] = {x, y}, g[3];
        MapGroundFromScreen(screen, g);
        if (g[0] < 5 * 128 || g[1] < 5 * 128 || g[0] >= 252 * 128 || g[1] >= 252 * 128) continue;
        ++inside;
        if (Pixel(kBackgroundSurface, x, y) == hole) ++holes;
      }
    EXPECT_GT(inside, 1000) << zoom;
    EXPECT_EQ(holes, 0) << "zoom " << zoom;
  }
}
}  // namespace
