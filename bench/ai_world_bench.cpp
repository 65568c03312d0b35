// The computer player's world model over large thing lists: a rebuild of both trees from
// scratch with 500, 2,000 and 5,000 things, and the strength rings with 50, 200 and 500
// top-level nodes. The worlds are laid out as the full world of the colony benchmarks: colonies
// of 20 buildings with their stores, the rest units; half of them the playing seat's, half a
// seen foreign seat's, every tenth unit inside a colony.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/world_model.h"
#include "bench/ai_bench_world.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"

namespace {
constexpr int32_t kBuildingsPerColony = 20;

class AiWorld : public bench::AiBenchWorld {
 public:
  // things: the size of the thing list; colonies: how many of them hold 22 things each.
  AiWorld(int32_t things, int32_t colonies) {
    int32_t n = 1;
    for (int32_t c = 0; c < colonies; ++c) {
      const int32_t cx = 12 + (c % 10) * 24, cy = 12 + (c / 10) * 24;
      const uint8_t owner = uint8_t(c % 2);
      const ThingId colonyId = n++;
      Colony* colony = NewThing<Colony>();
      colony->owner = owner;
      colony->SetContainer(kNoThing);
      colony->x = cx * kWorldUnitsPerCell << 16;
      colony->y = cy * kWorldUnitsPerCell << 16;
      RegisterThing(colony, colonyId, kKindColony);
      colonyIds_.push_back(colonyId);
      CommodityLot* store = NewThing<CommodityLot>();
      store->owner = owner;
      store->SetContainer(colonyId);
      colony->storeId = RegisterThing(store, n++, kKindLot);
      for (int32_t b = 0; b < kBuildingsPerColony; ++b) {
        Building* building = NewThing<Building>();
        building->owner = owner;
        building->type = uint8_t(b == 0 ? 0 : 2 + b % 9);
        building->level = uint8_t(1 + b % 4);
        building->SetContainer(colonyId);
        building->x = colony->x;
        building->y = colony->y;
        RegisterThing(building, n++, kKindBuilding);
      }
    }
    for (; n <= things; ++n) {
      const ThingId container =
          n % 10 == 0 && !colonyIds_.empty() ? colonyIds_[(n / 10) % colonyIds_.size()] : kNoThing;
      AddUnit(n, n % 2, n % 7, (n * 37) % 250, (n * 91) % 250, container);
    }
  }

 private:
  std::vector<ThingId> colonyIds_;
};

void BM_RebuildAiNodeTrees(benchmark::State& state) {
  const int32_t things = int32_t(state.range(0));
  AiWorld world(things, things / 50);
  for (auto _ : state) {
    RebuildAiNodeTrees(0, 0);
    benchmark::DoNotOptimize(OwnRootNode()->firstChild);
  }
  state.SetItemsProcessed(state.iterations() * things);
}
BENCHMARK(BM_RebuildAiNodeTrees)->Arg(500)->Arg(2000)->Arg(5000);

// Military units only, all on the map: each one a top-level node of one of the trees.
void BM_UpdateStrengthRings(benchmark::State& state) {
  const int32_t nodes = int32_t(state.range(0));
  AiWorld world(0, 0);
  for (int32_t n = 1; n <= nodes; ++n)
    AiWorld::AddUnit(n, n % 2, kClassInfantry + n % 4, (n * 37) % 250, (n * 91) % 250);
  RebuildAiNodeTrees(0, 0);
  for (auto _ : state) {
    UpdateStrengthRings();
    benchmark::DoNotOptimize(OwnRootNode()->firstChild->score);
  }
  state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_UpdateStrengthRings)->Arg(50)->Arg(200)->Arg(500);
}  // namespace
