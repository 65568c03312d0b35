// World creation: the costliest region-growth call (sparse seeds, where probes walk far) and a
// whole world from the seed to its placed sites.
#include <benchmark/benchmark.h>

#include "engine/random.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"

namespace {

void UseSettings(int32_t water, int32_t land) {
  LiveGameSettings& s = LiveSettings();
  s.waterSeeds = water;
  s.landSeeds = land;
  s.worldSize = 256;
  s.resources = 2;
}

// Only the growth of regions is timed: seeding and MapGenStart run with the clock paused, and each
// pass takes the next seed, so no two passes grow the same map.
void BM_GrowRegionsSparseSeeds(benchmark::State& state) {
  MapCellsInit();
  UseSettings(5, 10);
  uint32_t seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    SeedRandom(&gMainRandom, seed++);
    MapGenStart();
    state.ResumeTiming();
    MapGenGrowRegions();
  }
  MapCellsShutdown();
}
BENCHMARK(BM_GrowRegionsSparseSeeds)->Unit(benchmark::kMillisecond);

void BM_WholeWorld(benchmark::State& state) {
  MapCellsInit();
  UseSettings(10, 50);
  uint32_t seed = 1;
  for (auto _ : state) {
    SeedRandom(&gMainRandom, seed++);
    ClearMap();
    MapGenStart();
    // MapGenStep is called until it returns true, and the empty body keeps the whole generation
    // inside the timed pass.
    while (!MapGenStep()) {
    }
    ClearSiteTable();
    FindHeightFeatures();
    FindRegionFeatures();
    FindRiverFeatures();
    PlaceSites();
    CentreFeatureLabels();
    // The site count goes to DoNotOptimize so that the placing work counts as used.
    benchmark::DoNotOptimize(GetSiteTable().count);
  }
  MapCellsShutdown();
}
BENCHMARK(BM_WholeWorld)->Unit(benchmark::kMillisecond);

}  // namespace
