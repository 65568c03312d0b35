// The computer player's world model over large thing lists: a rebuild of both trees from
// scratch with 500, 2,000 and 5,000 things, and the strength rings with 50, 200 and 500
// top-level nodes. The worlds are laid out as the full world of the colony benchmarks: colonies
// of 20 buildings with their stores, the rest units; half of them the playing seat's, half a
// seen foreign seat's, every tenth unit inside a colony.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/commodity_lot.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {
constexpr int32_t kBuildingsPerColony = 20;

class AiWorld {
 public:
  // things: the size of the thing list; colonies: how many of them hold 22 things each.
  AiWorld(int32_t things, int32_t colonies) {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
    GetStrategicRecord().player = 0;
    int32_t n = 1;
    for (int32_t c = 0; c < colonies; ++c) {
      const int32_t cx = 12 + (c % 10) * 24, cy = 12 + (c / 10) * 24;
      const uint8_t owner = uint8_t(c % 2);
      const ThingId colonyId = n++;
      Colony* colony = NewThing<Colony>();
      colony->owner = owner;
      colony->container = kNoThing;
      colony->x = cx * kWorldUnitsPerCell << 16;
      colony->y = cy * kWorldUnitsPerCell << 16;
      RegisterThing(colony, colonyId, kKindColony);
      colonyIds_.push_back(colonyId);
      CommodityLot* store = NewThing<CommodityLot>();
      store->owner = owner;
      store->container = colonyId;
      colony->storeId = RegisterThing(store, n++, kKindLot);
      for (int32_t b = 0; b < kBuildingsPerColony; ++b) {
        Building* building = NewThing<Building>();
        building->owner = owner;
        building->type = uint8_t(b == 0 ? 0 : 2 + b % 9);
        building->level = uint8_t(1 + b % 4);
        building->container = colonyId;
        building->x = colony->x;
        building->y = colony->y;
        RegisterThing(building, n++, kKindBuilding);
      }
    }
    while (n <= things) {
      Unit* u = NewThing<Unit>();
      u->owner = uint8_t(n % 2);
      u->unitClass = uint8_t(n % 7);
      u->container = kNoThing;
      if (n % 10 == 0 && !colonyIds_.empty())
        u->container = colonyIds_[(n / 10) % colonyIds_.size()];
      u->x = ((n * 37) % 250) * kWorldUnitsPerCell << 16;
      u->y = ((n * 91) % 250) * kWorldUnitsPerCell << 16;
      RegisterThing(u, n++, kKindUnit);
    }
  }
  ~AiWorld() {
    ReleaseAiNodeTrees();
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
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
  for (int32_t n = 1; n <= nodes; ++n) {
    Unit* u = NewThing<Unit>();
    u->owner = uint8_t(n % 2);
    u->unitClass = uint8_t(kClassInfantry + n % 4);
    u->container = kNoThing;
    u->x = ((n * 37) % 250) * kWorldUnitsPerCell << 16;
    u->y = ((n * 91) % 250) * kWorldUnitsPerCell << 16;
    RegisterThing(u, n, kKindUnit);
  }
  RebuildAiNodeTrees(0, 0);
  for (auto _ : state) {
    UpdateStrengthRings();
    benchmark::DoNotOptimize(OwnRootNode()->firstChild->score);
  }
  state.SetItemsProcessed(state.iterations() * nodes);
}
BENCHMARK(BM_UpdateStrengthRings)->Arg(50)->Arg(200)->Arg(500);
}  // namespace
