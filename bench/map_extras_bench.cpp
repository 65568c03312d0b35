// The map extras' per-frame and idle work: rendering a whole 128 x 96 overview picture; the
// ambience census's heaviest step (six rows with every cell seen and on the screen at zoom
// 1); and the emitter step's candidate count over 1,000 buildings and 400 sites in view.
#include <benchmark/benchmark.h>

#include "bench/bench_screen.h"
#include "engine/datalib.h"
#include "engine/options.h"
#include "engine/sprite_file.h"
#include "mapview/ambience.h"
#include "mapview/map_extras.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "mapview/minimap.h"
#include "model/building.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "rules/map_sites.h"
#include "tests/mapview/test_world.h"

namespace {
class SeatZero : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return 0; }
};

uint32_t StillClock() { return 1000; }

// The island world, all seen, the generated tiles and sprites with the animations.
void Setup() {
  if (StartHeadlessScreen()) return;
  ::setenv("U5DATA", TARVELON_GAME_DIR, 1);
  DataLibraryInit();
  static SeatZero host;
  SetModelHost(&host);
  MapCellsInit();
  SetOption(kOptAnimations, 1);
  SpritesInit(0);
  MapTilesInit(1);
  MapSelectBlockSet(5);
  testworld::BuildIsland(29);
  testworld::SeeAll(0);
  SetMinimapClock(StillClock);
}

void BM_MinimapWholePicture(benchmark::State& state) {
  Setup();
  MinimapView* view = WinAddMinimapView(nullptr, Rect{0, 0, kMinimapWidth, kMinimapHeight});
  int32_t x = 120;
  for (auto _ : state) {
    MinimapSetRenderOrigin(view, x, 128);
    while (MinimapRenderRows(view)) {
    }
    x ^= 1;
  }
  benchmark::DoNotOptimize(view->front[0]);
  state.SetItemsProcessed(state.iterations() * kMinimapWidth * kMinimapHeight);
  delete view;
}
BENCHMARK(BM_MinimapWholePicture);

void BM_CensusHeaviestStep(benchmark::State& state) {
  Setup();
  SetMapZoomLevel(1);
  MapScrollToCell(128, 128);
  for (auto _ : state) {
    MapAmbienceCounters().censusRow = 125;  // six rows across the middle of the screen
    MapAmbienceCensus(0);
  }
  benchmark::DoNotOptimize(MapAmbienceCounters().terrain[0]);
}
BENCHMARK(BM_CensusHeaviestStep);

void BM_EmitterCandidates(benchmark::State& state) {
  Setup();
  ThingStoreInit();
  for (int32_t i = 0; i < 1000; ++i) {
    Building* b = NewThing<Building>();
    b->owner = 0;
    b->type = uint8_t(i % 12);
    b->level = uint8_t(1 + i % 4);
    b->x = (((118 + i % 20) * 128) + 64) << 16;
    b->y = (((118 + i / 20 % 20) * 128) + 64) << 16;
    RegisterThing(b, 1 + i, kKindBuilding);
  }
  ClearSiteTable();
  SiteTable& sites = GetSiteTable();
  sites.count = kMaxSites;
  for (int32_t i = 0; i < kMaxSites; ++i) {
    sites.sites[i].type = uint8_t(6 + i % 25);
    sites.sites[i].x[0] = uint8_t(118 + i % 20);
    sites.sites[i].y[0] = uint8_t(118 + i / 20);
  }
  SetMapZoomLevel(5);  // below 7: the step counts but starts nothing
  MapScrollToCell(128, 128);
  ResetTrackedEmitters();
  for (auto _ : state) {
    EmitterCountdown() = 2;
    MapEmitterStep();
  }
  state.counters["candidates"] = LastEmitterCandidates();
  ClearSiteTable();
  for (int32_t i = 0; i < GetThingCount(); ++i) DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
  ThingStoreShutdown();
}
BENCHMARK(BM_EmitterCandidates);
}  // namespace
