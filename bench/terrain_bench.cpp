// The terrain renderer against one 640 x 480 frame memcpy ("x_memcpy"): a full redraw at each
// zoom, a 32-pixel scroll with its strip redraw, and a reveal of 11 x 11 cells, on the test
// island with every cell seen and on a worst case (a checkerboard of the raised byte 20 and
// the sea with random slopes, half the cells unseen in a 2 x 2 pattern). Also the checkpoint
// call that finds nothing to do.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/frame.h"
#include "bench/bench_screen.h"
#include "engine/datalib.h"
#include "engine/redraw.h"
#include "engine/surface.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "mapview/terrain_render.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "tests/mapview/test_world.h"

namespace {
class SeatZero : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return 0; }
};

enum World { kIsland = 0, kWorstCase = 1 };

void Setup(World world) {
  static int built = -1;
  if (!StartHeadlessScreen()) {
    ::setenv("U5DATA", TARVELON_GAME_DIR, 1);
    DataLibraryInit();
    static SeatZero host;
    SetModelHost(&host);
    MapCellsInit();
    MapTilesInit(1);
    SetMapBackground(1);
  }
  if (built == world) return;
  built = world;
  if (world == kIsland) {
    testworld::BuildIsland(29);
    testworld::SeeAll(0);
    return;
  }
  uint32_t r = 99;
  for (int y = 0; y < kMapSide; ++y)
    for (int x = 0; x < kMapSide; ++x) {
      r = r * 1664525u + 1013904223u;
      uint8_t* c = GetCellRef(x, y);
      c[kCellTerrain] = (x + y) % 2 ? 20 : 1;
      c[kCellFlags] = uint8_t((r >> 16) % 15);
      c[kCellHeight] = 3;
      c[kCellSeen] = ((x / 2 + y / 2) % 2) ? 1 : 0;
    }
}

void View(int zoom) {
  SetMapZoomLevel(zoom);
  MapScrollToCell(128, 124);
}

void BM_FullRedraw(benchmark::State& state) {
  Setup(World(state.range(1)));
  View(int(state.range(0)));
  TimeAgainstFrameCopy(state, [] { MapRedrawRect(kBackgroundSurface, nullptr); });
}
BENCHMARK(BM_FullRedraw)->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8}, {kIsland, kWorstCase}})->UseManualTime();

// A 32-pixel scroll in each of the four directions, each with its exposed strip redrawn.
void BM_ScrollStrips(benchmark::State& state) {
  Setup(World(state.range(1)));
  View(int(state.range(0)));
  const int steps[4][2] = {{32, 0}, {0, 32}, {-32, 0}, {0, -32}};
  TimeAgainstFrameCopy(state, [&steps] {
    for (const auto& s : steps) {
      MapScrollBy(s[0], s[1]);
      ScrollSurface(kBackgroundSurface, s[0], s[1]);
      Rect strip = kScreenBounds;
      if (s[0] > 0) strip.x2 = int16_t(s[0]);
      if (s[0] < 0) strip.x1 = int16_t(640 + s[0]);
      if (s[1] > 0) strip.y2 = int16_t(s[1]);
      if (s[1] < 0) strip.y1 = int16_t(480 + s[1]);
      MapRedrawRect(kBackgroundSurface, &strip);
    }
  });
}
BENCHMARK(BM_ScrollStrips)->ArgsProduct({{3, 5, 7}, {kIsland, kWorstCase}})->UseManualTime();

void BM_Reveal(benchmark::State& state) {
  Setup(World(state.range(1)));
  View(int(state.range(0)));
  const int16_t* c = MapCentrePoint();
  int16_t cx = int16_t(c[0] / 128), cy = int16_t(c[1] / 128);
  const Rect cells = {int16_t(cx - 5), int16_t(cy - 5), int16_t(cx + 6), int16_t(cy + 6)};
  TimeAgainstFrameCopy(state, [&cells] { benchmark::DoNotOptimize(MapDrawRegion(kBackgroundSurface, nullptr, &cells)); });
}
BENCHMARK(BM_Reveal)->ArgsProduct({{5, 8}, {kIsland, kWorstCase}})->UseManualTime();

// The checkpoint when its time has not come: what every drawn layer pays.
void BM_IdleCheckpoint(benchmark::State& state) {
  Setup(kIsland);
  for (auto _ : state) benchmark::DoNotOptimize(Checkpoint("GRID"));
}
BENCHMARK(BM_IdleCheckpoint);
}  // namespace
