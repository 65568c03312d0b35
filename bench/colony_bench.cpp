// The colony walks over a full thing list of 5,000: the building lookup by cell over one
// colony's cells, the terrain scan of one producer, and a whole colony turn (population
// change, production, wealth) as the turn update runs it.
#include <benchmark/benchmark.h>

#include "bench/full_world.h"
#include "rules/colony_projection.h"

namespace {
using bench::FullWorld;

void BM_FindBuildingAtCellOverAColony(benchmark::State& state) {
  FullWorld world;
  const int32_t cx = world.middle_->CellX(), cy = world.middle_->CellY();
  for (auto _ : state) {
    int32_t found = 0;
    for (int32_t y = cy - 5; y <= cy + 5; ++y)
      for (int32_t x = cx - 5; x <= cx + 5; ++x) found += FindBuildingAtCell(x, y) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * 11 * 11);
}
BENCHMARK(BM_FindBuildingAtCellOverAColony);

void BM_ProducerYieldScan(benchmark::State& state) {
  FullWorld world;
  const int32_t cx = world.middle_->CellX(), cy = world.middle_->CellY();
  for (auto _ : state) benchmark::DoNotOptimize(ComputeTerrainYield(cx, cy, 3, 0));
}
BENCHMARK(BM_ProducerYieldScan);

void BM_ProducerOutputWithRankBonus(benchmark::State& state) {
  FullWorld world;
  Building* producer = nullptr;
  world.middle_->ForEachBuilding([&](Building* b) {
    if (!producer && b->type == 3) producer = b;
  });
  for (auto _ : state) benchmark::DoNotOptimize(producer->GetOutputX100(kGold));
}
BENCHMARK(BM_ProducerOutputWithRankBonus);

void BM_ColonyTurn(benchmark::State& state) {
  FullWorld world;
  Colony* colony = world.middle_;
  for (auto _ : state) {
    CommodityLot work, upkeep, output;
    for (int32_t c = 0; c < kCommodityCount; ++c) work.amount[c] = colony->GetStore()->amount[c];
    colony->ComputePopulationChange(&work.amount[kCrops], nullptr);
    colony->ComputeProduction(&work, &upkeep, &output);
    int32_t crops = work.amount[kCrops];
    benchmark::DoNotOptimize(colony->ComputePopulationChange(&crops, nullptr));
    benchmark::DoNotOptimize(GetColonyWealth(colony->GetId()));
    colony->UpdateDefence();
  }
}
BENCHMARK(BM_ColonyTurn);
}  // namespace
