// Fixtures of the terrain renderer tests: a headless screen, the map cells, a host whose
// playing seat is 0, and either the game's generated tiles and textures or tiny hand-made
// ones (2 x 2 shapes over a picture whose colours tell texture, texel and ramp apart).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/map_marker.h"
#include "engine/surface.h"
#include "engine/texture_file.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "mapview/terrain_render.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "rules/place_names.h"
#include "tests/engine/game_data_fixture.h"
#include "tools/writers/iff_writer.h"
#include "tools/writers/tile_writer.h"
#include "tools/writers/wad_writer.h"

class SeatHost : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return seat; }
  int32_t seat = 0;
};

// The tiny fixture's data: texel (u, w) of texture t is t x 16 + (u & 3) + 4 (w & 3); ramp r
// adds 3 r; mask set s, case b has (column k, row i) set where (7 k + 3 i + s + b) % 4 != 0.
namespace tiny {
inline int Texel(int t, int u, int w) { return (t * 16 + (u & 3) + 4 * (w & 3)) & 255; }
inline int Ramp(int r, int c) { return (c + 3 * r) & 255; }
inline bool MaskBit(int s, int b, int k, int i) { return (7 * k + 3 * i + s + b) % 4 != 0; }
// The four pixels of every shape: rows (0, 0) and (5, 3) with the second light; (31, 31) and
// (10, 20) with the second light. Lights 1 (80: ramp 20) and 5 (40: ramp 10).
constexpr uint16_t kPixels[2][2] = {{0x0000, 0x8305}, {0x1F1F, 0x940A}};
constexpr int kRampA = 20, kRampB = 10;

inline void WriteFiles() {
  std::vector<uint8_t> px(640 * 480, 0), pal(768, 0);
  for (int i = 0; i < 256; ++i) pal[size_t(3 * i)] = pal[size_t(3 * i + 1)] = uint8_t(i);
  auto at = [&px](int x, int y) -> uint8_t& { return px[size_t(y) * 640 + size_t(x)]; };
  for (int t = 0; t < 16; ++t)
    for (int w = 0; w < 64; ++w)
      for (int u = 0; u < 64; ++u) at((t % 8) * 64 + u, (t / 8) * 64 + w) = uint8_t(Texel(t, u, w));
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 256; ++c) at(c, 256 + r) = uint8_t(Ramp(r, c));
  for (int s = 0; s < 3; ++s)
    for (int b = 0; b < 6; ++b)
      for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 32; ++k) at(8 + 40 * b + k, 336 + 40 * s + i) = MaskBit(s, b, k, i) ? 1 : 0;
  ASSERT_TRUE(WriteFileBytes(kTexturePictureName, BuildPicture(px.data(), pal.data(), false)));
  TileShapeSpec shape;
  shape.width = 2;
  shape.light = 1;
  shape.secondLight = 5;
  shape.rows = {{0, {kPixels[0][0], kPixels[0][1]}}, {0, {kPixels[1][0], kPixels[1][1]}}};
  ASSERT_TRUE(WriteFileBytes(kTileFileName, BuildTileFileFrom(std::vector<TileShapeSpec>(160, shape))));
}
}  // namespace tiny

class TerrainFixture : public GameDataScreenFixture {
 protected:
  void SetUp() override {
    GameDataScreenFixture::SetUp();
    SetModelHost(&host_);
    MapCellsInit();
    // No rings and no place being named, whatever an earlier test marked.
    SetMapMarker(kMapMarkerOff, -1, -1);
    SelectedSiteCircle() = SiteCircle{0, 0, -1};
  }
  void TearDown() override {
    MapTilesShutdown();
    MapCellsShutdown();
    SetModelHost(nullptr);
    GameDataScreenFixture::TearDown();
  }
  // The tiny data (loose files in the current directory win over the game's libraries).
  void StartTiny() {
    tiny::WriteFiles();
    MapTilesInit(1);
  }
  void StartGameData() { MapTilesInit(1); }
  // Every cell terrain byte t, seen by seat 0.
  static void Fill(int t) {
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        SetCellTerrain(t, x, y);
        SetCellSeen(0, x, y);
      }
  }
  static void View(int zoom, int cellX, int cellY) {
    SetMapZoomLevel(zoom);
    MapScrollToCell(cellX, cellY);
  }
  // Where the corner of cell (x, y) lands on the screen.
  static void Corner(int x, int y, int32_t* sx, int32_t* sy) {
    int32_t p[3] = {x * 128, y * 128, GetCellHeight(x, y) * 128}, out[3];
    MapProject(p, out);
    *sx = out[0];
    *sy = out[1];
  }
  static uint8_t Pixel(int surface, int x, int y) {
    const Surface& s = gSurfaces[surface];
    return s.pixels[y * s.pitch + x];
  }
  // How many pixels of the surface hold the colour of undrawn map.
  static int64_t ClearPixels(int surface = kBackgroundSurface) {
    const Surface& s = gSurfaces[surface];
    int64_t n = 0;
    for (int y = 0; y < s.rect.y2 - s.rect.y1; ++y)
      for (int x = 0; x < s.rect.x2 - s.rect.x1; ++x) n += s.pixels[y * s.pitch + x] == kMapClearColour;
    return n;
  }
  SeatHost host_;
};
