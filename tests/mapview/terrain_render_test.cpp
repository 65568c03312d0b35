// The terrain renderer: texture and blend rules, layers, fog, light, rings and the region.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "engine/surface.h"
#include "engine/textures.h"
#include "mapview/terrain_render.h"
#include "model/players.h"
#include "tests/mapview/terrain_fixture.h"

namespace {
using Terrain = TerrainFixture;
constexpr int kSurface = kBackgroundSurface;

// The terrain byte keeps its class in bits 0..2 and its variant in bits 3..5, so 3 | 2 << 3 is
// byte 19, and it must give texture 10. Class 3 spreads over textures 8..11, and class 4 over
// textures 4 and 12..15. Variant 6 of classes 3, 4 and 6 falls back to texture 7.
TEST(TerrainRules, TextureOfEachTerrainByte) {
  struct Case {
    int byte, texture;
  };
  const Case cases[] = {
      {0, 0},         {1, 1},           {2 | 5 << 3, 2},  {5, 5},          {7 | 3 << 3, 7},  {3, 8},
      {3 | 1 << 3, 9}, {3 | 2 << 3, 10}, {3 | 3 << 3, 11}, {3 | 5 << 3, 9}, {3 | 6 << 3, 7},  {4 | 1 << 3, 4},
      {4 | 2 << 3, 12}, {4 | 3 << 3, 13}, {4 | 5 << 3, 14}, {4 | 6 << 3, 7}, {4, 15},          {4 | 4 << 3, 15},
      {4 | 7 << 3, 15}, {6, 6},          {6 | 2 << 3, 6},  {6 | 6 << 3, 7}, {6 | 7 << 3, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(TerrainTexture(c.byte), c.texture) << c.byte;
  // Of the textures checked, only 12 and 13 count as raised.
  EXPECT_TRUE(IsRaisedTexture(12));
  EXPECT_TRUE(IsRaisedTexture(13));
  EXPECT_FALSE(IsRaisedTexture(14));
  EXPECT_FALSE(IsRaisedTexture(0));
}

// Blending is one-way and never between equal bytes: 1 blends over 12 but not back. Bytes 20 and
// 22 do not blend over each other in either direction.
TEST(TerrainRules, BlendRankAndLift) {
  EXPECT_TRUE(TerrainBlendsOver(1, 12));
  EXPECT_FALSE(TerrainBlendsOver(12, 1));
  EXPECT_FALSE(TerrainBlendsOver(12, 12));
  EXPECT_TRUE(TerrainBlendsOver(54, 20));
  EXPECT_TRUE(TerrainBlendsOver(63, 22));
  EXPECT_FALSE(TerrainBlendsOver(20, 22));
  EXPECT_FALSE(TerrainBlendsOver(22, 20));
  EXPECT_FALSE(TerrainBlendsOver(20, 63));
  // Index 0 is unused. The lift is 0 up to zoom 3, then doubles from 2 at zoom 4 to 32 at zoom 8.
  const int lifts[9] = {0, 0, 0, 0, 2, 4, 8, 16, 32};
  for (int zoom = 1; zoom <= 8; ++zoom) EXPECT_EQ(RaisedLift(zoom), lifts[zoom]) << zoom;
}

// CellLayers returns how many layers it filled. Layer 0 must always be the cell's own texture
// drawn as a full tile, and the rest depends on the four neighbours. A cell in row 0 keeps only
// its base layer, whatever its neighbours are.
TEST_F(Terrain, LayersPerCellFollowTheNeighbours) {
  StartTiny();
  struct Case {
    const char* what;
    int cell, north, east, south, west;
    int y;
    int layers;
  };
  const Case cases[] = {
      {"lower neighbours", 12, 1, 2, 3, 1, 50, 1},
      {"four higher", 1, 12, 44, 14, 54, 50, 5},
      {"one raised higher", 12, 20, 1, 1, 1, 50, 3},
      {"20 under 22", 20, 22, 22, 22, 22, 50, 1},
      {"22 under 20", 22, 20, 20, 20, 20, 50, 1},
      {"row 0", 1, 12, 44, 14, 54, 0, 1},
  };
  for (const Case& c : cases) {
    // The whole map is refilled for each case, so no neighbour set by an earlier case remains.
    Fill(1);
    const int x = 60, y = c.y;
    SetCellTerrain(c.cell, x, y);
    // Row 0 has no north neighbour, so none is set; this keeps y - 1 off the map.
    if (y > 0) SetCellTerrain(c.north, x, y - 1);
    SetCellTerrain(c.east, x + 1, y);
    SetCellTerrain(c.south, x, y + 1);
    SetCellTerrain(c.west, x - 1, y);
    TerrainLayer layers[kMaxCellLayers];
    EXPECT_EQ(CellLayers(x, y, 6, layers), c.layers) << c.what;
    EXPECT_EQ(layers[0].texture, TerrainTexture(c.cell)) << c.what;
    EXPECT_EQ(layers[0].blend, kFullTile) << c.what;
  }
}

// The fill sets no cell seen. Here only row 255 and column 255 become seen.
TEST_F(Terrain, RowAndColumn255AreNeverDrawn) {
  StartTiny();
  // Only the last row and column are seen: nothing is drawn however the region is asked.
  for (int i = 0; i < 256; ++i) {
    SetCellSeen(0, 255, i);
    SetCellSeen(0, i, 255);
  }
  View(3, 250, 250);
  // This is the screen area in pixels. A clear count equal to it means that not one pixel was
  // drawn.
  const int64_t screen = int64_t(kScreenBounds.x2 - kScreenBounds.x1) * (kScreenBounds.y2 - kScreenBounds.y1);
  MapRedrawRect(kSurface, nullptr);
  const Rect cells = {240, 240, 256, 256};
  MapDrawRegion(kSurface, nullptr, &cells);
  EXPECT_EQ(ClearPixels(), screen);
  // The same view draws cell 254 once it is seen.
  SetCellSeen(0, 254, 254);
  MapRedrawRect(kSurface, nullptr);
  EXPECT_LT(ClearPixels(), screen);
}

TEST_F(Terrain, EveryCellSeenDrawsTheMapEdgesWithinTheCellArray) {
  // As after the game ends: every row and column, 0 and 254 among them, with blends all round.
  StartTiny();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Bytes 44, 12 and 1 are mixed by position so that blends appear along all four map edges.
      SetCellTerrain((x * 7 + y * 3) % 5 == 0 ? 44 : (x + y) % 3 ? 12 : 1, x, y);
      SetCellSeen(0, x, y);
    }
  for (auto [x, y] : {std::pair{0, 0}, std::pair{254, 0}, std::pair{0, 254}, std::pair{254, 254}}) {
    View(5, x, y);
    MapRedrawRect(kSurface, nullptr);
    int32_t sx, sy;
    Corner(x, y, &sx, &sy);
    // The pixel one right and one down of the cell's projected corner must be drawn, and so must
    // not hold the clear colour.
    EXPECT_NE(Pixel(kSurface, sx + 1, sy + 1), kMapClearColour) << x << "," << y;
  }
}

// A shape pixel value has the texel column in its low 6 bits, the texel row in bits 8..13 and the
// ramp choice in bit 15. A cell spans 32 texels of a texture 64 wide. For example, at cell 100 the
// texel origin is (0, 0), and pixel (1, 0) = 0x8305 is texel (5, 3) on ramp B. That gives Ramp(10,
// Texel(4, 5, 3)) = 81 + 30 = 111. At column 2 and at row 253, the ramps are expected to be (80 -
// 50) / 4 = 7 and 0 instead of 20 and 10.
TEST_F(Terrain, PixelsTakeRampAOrBByBit15AndTheEdgeBias) {
  StartTiny();
  Fill(12);  // texture 4
  View(5, 100, 100);
  // The screen is cleared to 0 before each draw so that every checked pixel comes from this draw.
  FillRect(kSurface, &kScreenBounds, 0, nullptr);
  for (auto [x, y, ramps] : {std::tuple{100, 101, std::pair{tiny::kRampA, tiny::kRampB}},
                             std::tuple{2, 101, std::pair{(80 - 50) / 4, 0}},
                             std::tuple{100, 253, std::pair{(80 - 50) / 4, 0}}}) {
    View(5, x + 3, y);
    MapDrawCell(kSurface, x, y);
    int32_t sx, sy;
    Corner(x, y, &sx, &sy);
    int ou = (x * 32) & 63, ow = (y * 32) & 63;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        uint16_t v = tiny::kPixels[j][i];
        int u = (ou + (v & 63)) & 63, w = (ow + ((v >> 8) & 63)) & 63;
        int ramp = (v & 0x8000) ? ramps.second : ramps.first;
        EXPECT_EQ(Pixel(kSurface, sx + i, sy + j), tiny::Ramp(ramp, tiny::Texel(4, u, w))) << x << "," << y << " " << i << "," << j;
      }
  }
}

// A blend code holds the side in bits 6..7 and the case in bits 0..5. Texels are expected from
// texture 6, and only where the mask bit is set; elsewhere the pixel stays 0. The mask set comes
// from m = (blend x 13 + x x 5 + y x 11) % 7. For side 0 and case 0, m = 1386 % 7 = 0, so set 0 is
// used. Pixel (0, 0) is then mask (0, 0), where MaskBit(0, 0, 0, 0) is false.
TEST_F(Terrain, BlendLayersWriteWhereTheTurnedMaskBitIsSet) {
  StartTiny();
  Fill(12);
  const int x = 77, y = 91;
  View(5, x, y);
  int32_t sx, sy;
  Corner(x, y, &sx, &sy);
  for (int side = 0; side < 4; ++side)
    for (int c = 0; c < 8; ++c) {
      int blend = side << 6 | c;
      int m = (blend * 13 + x * 5 + y * 11) % 7;
      int set = m == 0 ? 0 : m <= 2 ? 1 : 2;
      int bit = c >= 6 ? c - 2 : c;  // bits 6 and 7 repeat 4 and 5
      FillRect(kSurface, &kScreenBounds, 0, nullptr);
      MapDrawTileLayer(kSurface, x, y, 6, blend, 0, 0);
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          uint16_t v = tiny::kPixels[j][i];
          int mu = ((x * 32) + (v & 63)) & 31, mw = ((y * 32) + ((v >> 8) & 63)) & 31;
          // Each side turns the mask coordinates: side 1 reads column mw and row 31 - mu, and
          // sides 2 and 3 mirror sides 0 and 1.
          int col[4] = {mu, mw, 31 - mu, 31 - mw}, row[4] = {mw, 31 - mu, 31 - mw, mu};
          bool on = tiny::MaskBit(set, bit, col[side], row[side]);
          int u = (x * 32 + (v & 63)) & 63, w = (y * 32 + ((v >> 8) & 63)) & 63;
          int want = on ? tiny::Ramp((v & 0x8000) ? tiny::kRampB : tiny::kRampA, tiny::Texel(6, u, w)) : 0;
          EXPECT_EQ(Pixel(kSurface, sx + i, sy + j), want) << "side " << side << " case " << c << " pixel " << i << "," << j;
        }
    }
}

TEST_F(Terrain, FogDarkensTowardUnseenNeighboursOnly) {
  StartTiny();
  Fill(12);
  const int x = 40, y = 50;
  View(5, x, y);
  int32_t sx, sy;
  Corner(x, y, &sx, &sy);
  // Each call clears the screen and redraws the cell, so a change in the seen flags shows at once.
  auto drawn = [&](int i, int j) {
    FillRect(kSurface, &kScreenBounds, 0, nullptr);
    MapDrawCell(kSurface, x, y);
    return Pixel(kSurface, sx + i, sy + j);
  };
  // This is the unfogged colour of the pixel, with the ramp chosen by bit 15 as in the earlier
  // test.
  auto plain = [&](int i, int j) {
    uint16_t v = tiny::kPixels[j][i];
    int u = (x * 32 + (v & 63)) & 63, w = (y * 32 + ((v >> 8) & 63)) & 63;
    return tiny::Ramp((v & 0x8000) ? tiny::kRampB : tiny::kRampA, tiny::Texel(4, u, w));
  };
  // Everything seen: no fog.
  EXPECT_EQ(drawn(0, 0), plain(0, 0));
  EXPECT_EQ(drawn(1, 1), plain(1, 1));
  // North unseen: texel row 0 turns 239; row 31 is far enough to keep full light (ramp 16).
  GetCellRef(x, y - 1)[kCellSeen] = 0;
  EXPECT_EQ(drawn(0, 0), kMapClearColour);
  EXPECT_EQ(drawn(0, 1), tiny::Ramp(16, plain(0, 1)));
  // Pixel (1, 0) is texel (5, 3): f = min(3 x 8, 64) = 24, ramp 6.
  EXPECT_EQ(drawn(1, 0), tiny::Ramp(6, plain(1, 0)));
  // West unseen too: pixel (1, 1) is texel (10, 20): west gives 10, so f = 64, ramp 16.
  GetCellRef(x - 1, y)[kCellSeen] = 0;
  EXPECT_EQ(drawn(1, 1), tiny::Ramp(16, plain(1, 1)));
  // South-east unseen alone: pixel (0, 1) is texel (31, 31): 64 - 62 = 2, f = 16, ramp 4.
  GetCellRef(x, y - 1)[kCellSeen] = 1;
  GetCellRef(x - 1, y)[kCellSeen] = 1;
  GetCellRef(x + 1, y + 1)[kCellSeen] = 0;
  EXPECT_EQ(drawn(0, 1), tiny::Ramp(4, plain(0, 1)));
  // An unseen cell stays as it was.
  GetCellRef(x, y)[kCellSeen] = 0;
  // The unseen cell is not drawn at all, so the 0 from the clear remains.
  EXPECT_EQ(drawn(0, 0), 0);
}

TEST_F(Terrain, MarkerRingsBuildingRadiusAndNaming) {
  // Along a row to the right of the marker: radii 4, 5, 6, 7 for a European seat (level + 3).
  SetMapMarker(kMapMarkerRings, 100, 100);
  // With the marker at (100, 100), index d is the cell d places to its right.
  const int european[10] = {24, 24, 24, 24, 24, -24, 24, -24, 0, 0};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(MarkerShading(100 + d, 100), european[d]) << d;
  // A native seat gets two rings, radii 5 and 8.
  PlayerRecord native{};
  native.id = 0;
  native.nation = 5;
  // The host plays seat 0, so a record with id 0 and nation 5 makes that seat native.
  RegisterPlayer(&native);
  const int natives[10] = {24, 24, 24, 24, 24, 24, -24, -24, -24, 0};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(MarkerShading(100 + d, 100), natives[d]) << d;
  // Resetting the players keeps the native seat from leaking into the checks and tests that
  // follow.
  ResetPlayers();
  // A building of level 2 being placed: +32 within radius 5.
  SetMapMarker(2, 100, 100);
  EXPECT_EQ(MarkerShading(105, 100), 32);
  EXPECT_EQ(MarkerShading(106, 100), 0);
  // The place being named: +32 within its radius + 1, halved beside the marker's part.
  SetMapMarker(kMapMarkerOff, 0, 0);
  SelectedSiteCircle() = {100, 100, 2};
  EXPECT_EQ(MarkerShading(103, 100), 32);
  EXPECT_EQ(MarkerShading(104, 100), 0);
  SetMapMarker(kMapMarkerRings, 100, 100);
  // The ring's +24 is combined with the naming share, halved to 16.
  EXPECT_EQ(MarkerShading(101, 100), 24 + 16);
  SetMapMarker(kMapMarkerRings, 95, 100);
  // The cell is now 5 from the marker, where the ring gives -24, and the naming share follows its
  // sign.
  EXPECT_EQ(MarkerShading(100, 100), -24 - 16);
}

TEST_F(Terrain, ARegionDrawsItsCellsAndOneAroundAndReturnsTheirTiles) {
  StartTiny();
  Fill(12);
  View(5, 30, 30);
  FillRect(kSurface, &kScreenBounds, 0, nullptr);
  // The right and bottom edges are exclusive, so only cells (30, 30) and (31, 30) are asked for.
  const Rect cells = {30, 30, 32, 31};  // two cells
  Rect got = *MapDrawRegion(kSurface, nullptr, &cells);
  for (int y = 28; y <= 32; ++y)
    for (int x = 28; x <= 33; ++x) {
      int32_t sx, sy;
      Corner(x, y, &sx, &sy);
      // One cell around the asked region is drawn as well: columns 29..32 and rows 29..31.
      const bool drawn = x >= 29 && x <= 32 && y >= 29 && y <= 31;
      EXPECT_EQ(Pixel(kSurface, sx, sy) != 0, drawn) << x << "," << y;
    }
  // The start values lie far outside the screen, so the first corner sets every bound.
  int32_t left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
  for (int y = 29; y <= 31; ++y)
    for (int x = 29; x <= 32; ++x) {
      int32_t sx, sy;
      Corner(x, y, &sx, &sy);
      left = std::min(left, sx);
      top = std::min(top, sy);
      // The tiny shapes are 2 pixels wide with two rows, so each cell reaches 2 past its corner.
      right = std::max(right, sx + 2);
      bottom = std::max(bottom, sy + 2);
    }
  EXPECT_EQ(got.x1, left);
  EXPECT_EQ(got.y1, top);
  EXPECT_EQ(got.x2, right);
  EXPECT_EQ(got.y2, bottom);
}

TEST_F(Terrain, RaisedTexturesAreLiftedFromZoom4) {
  StartTiny();
  Fill(4 | 2 << 3);  // texture 12, raised
  for (int zoom = 1; zoom <= 8; ++zoom) {
    View(zoom, 70, 70);
    FillRect(kSurface, &kScreenBounds, 0, nullptr);
    MapDrawCell(kSurface, 70, 70);
    int32_t sx, sy;
    Corner(70, 70, &sx, &sy);
    // The shape's first row lands RaisedLift(zoom) pixels above the corner. This lift is 0 up to
    // zoom 3.
    EXPECT_NE(Pixel(kSurface, sx, sy - RaisedLift(zoom)), 0) << zoom;
    if (zoom >= 4) {
      // The shape has two rows, so once the lift is at least 2, the pixel below the corner stays
      // empty.
      EXPECT_EQ(Pixel(kSurface, sx, sy + 1), 0) << zoom;
    }
  }
}
}  // namespace
