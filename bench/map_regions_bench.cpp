// The region fill behind the computer players' map questions: a fill of an all-land map, of a
// comb coast whose rows leave thousands of segments on the stack, and of a map of random
// islands; the unexplored-cell search on a map seen to 90 %; and the land reachability test
// between the two ends of one large continent.
#include <benchmark/benchmark.h>

#include <random>

#include "model/host.h"
#include "model/map_cells.h"
#include "model/map_regions.h"

namespace {
constexpr int32_t kLand = 4;
constexpr int32_t kWater = 0;
constexpr int32_t kSeat = 0;

class BenchHost : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return kSeat; }
};

void FreshMap(int32_t terrain) {
  MapCellsShutdown();
  MapCellsInit();
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(terrain, x, y);
}

void AllLand() { FreshMap(kLand); }

// Land on every other column, joined by every other row.
void CombCoast() {
  FreshMap(kWater);
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      if (x % 2 == 0 || y % 2 == 0) SetCellTerrain(kLand, x, y);
}

// Round islands of random sizes; a fill from the map's middle covers the water between them.
void RandomIslands() {
  FreshMap(kWater);
  std::mt19937 rng(17);
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t cx = int32_t(rng() % kMapSide), cy = int32_t(rng() % kMapSide);
    const int32_t r = 2 + int32_t(rng() % 6);
    for (int32_t dy = -r; dy <= r; ++dy)
      for (int32_t dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= r * r) SetCellTerrain(kLand, cx + dx, cy + dy);
  }
  SetCellTerrain(kWater, 128, 128);
}

template <void (*Build)(), bool kFillLand>
void BM_SpanFill(benchmark::State& state) {
  Build();
  int64_t cells = 0;
  for (auto _ : state) {
    ClearVisitedCells();
    int32_t n = 0;
    auto inside = [](int32_t x, int32_t y) {
      const bool land = (GetCellTerrain(x, y) & kTerrainClassMask) >= 3;
      return !IsVisited(VisitedCells, x, y) && land == kFillLand;
    };
    auto set = [&](int32_t x, int32_t y) {
      MarkVisited(x, y);
      ++n;
    };
    SpanFill(128, 128, PackCell(0, 0), PackCell(255, 255), inside, set);
    cells = n;
    benchmark::DoNotOptimize(n);
  }
  state.counters["cells"] = double(cells);
  state.counters["peak_segments"] = double(gLastFillPeakSegments);
}
BENCHMARK(BM_SpanFill<AllLand, true>)->Name("SpanFill/all_land");
BENCHMARK(BM_SpanFill<CombCoast, true>)->Name("SpanFill/comb_coast");
BENCHMARK(BM_SpanFill<RandomIslands, false>)->Name("SpanFill/random_islands");

// All land, seen by the seat except one cell in ten, spread evenly; the search starts in the
// middle of the map.
void BM_FindUnexploredCell(benchmark::State& state) {
  BenchHost host;
  SetModelHost(&host);
  AllLand();
  std::mt19937 rng(5);
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      if (rng() % 10 != 0) SetCellSeen(kSeat, x, y);
  for (int32_t y = 100; y <= 156; ++y)  // a seen heartland, so the search has a way to go
    for (int32_t x = 100; x <= 156; ++x) SetCellSeen(kSeat, x, y);
  for (auto _ : state) benchmark::DoNotOptimize(FindUnexploredCell(128, 128, 0));
  SetModelHost(nullptr);
}
BENCHMARK(BM_FindUnexploredCell);

// A continent of the whole map but a water frame; the target is the far corner.
void BM_IsUnreachableOverLand(benchmark::State& state) {
  FreshMap(kWater);
  for (int32_t y = 2; y < kMapSide - 2; ++y)
    for (int32_t x = 2; x < kMapSide - 2; ++x) SetCellTerrain(kLand, x, y);
  for (auto _ : state)
    benchmark::DoNotOptimize(IsUnreachableOverLand(PackCell(2, 2), PackCell(253, 253)));
}
BENCHMARK(BM_IsUnreachableOverLand);
}  // namespace
