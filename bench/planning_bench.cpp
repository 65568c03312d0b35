// The computer player's planning: one planning pass over a forest of 100 and 400 goals with 50
// requests and 200 own unit nodes (every unit refused, so each pass does the same work); the
// coastal-water search when no coast lies within its 89 cells; the planning of a journey of
// 20 cells over open land.
#include <benchmark/benchmark.h>

#include "ai/goal_classes.h"
#include "ai/planning.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/travel.h"
#include "ai/world_model.h"
#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/routes.h"

namespace {

// A root whose requests are offered every unit and take none.
class RefusingRoot : public AiGoal {
 public:
  int32_t AcceptsUnit(UnitRequest*, AiNode*) override { return 0; }
};

class PlanningWorld {
 public:
  explicit PlanningWorld(int32_t units) {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    ClearMap();
    CommandQueueInit();
    PathFinderInit();
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
    GetStrategicRecord().player = 0;
    for (int32_t n = 1; n <= units; ++n) {
      Unit* u = NewThing<Unit>();
      u->owner = 0;
      u->unitClass = uint8_t(n % 7);
      u->container = kNoThing;
      u->movesLeft = 100;
      u->x = (((n * 37) % 200 + 20) * kWorldUnitsPerCell) << 16;
      u->y = (((n * 91) % 200 + 20) * kWorldUnitsPerCell) << 16;
      RegisterThing(u, n, kKindUnit);
    }
    RebuildAiNodeTrees(0, 0);
  }
  ~PlanningWorld() {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
  }
};

void BM_PlanningPass(benchmark::State& state) {
  const int32_t goals = int32_t(state.range(0));
  constexpr int32_t kRequests = 50;
  PlanningWorld world(200);
  auto* root = new RefusingRoot;
  root->priority = 50;
  ListPushBack(&RootGoals(), reinterpret_cast<intptr_t>(root));
  for (int32_t i = 0; i < kRequests; ++i) {
    auto* r = new OrderRequest(i, i % kUnitClassCount, kActCommitted, nullptr, 0);
    r->priority = 10 + i % 7;
    AttachChild(root, r);
  }
  // The other goals: groups of plain goals under the root, four deep.
  for (int32_t i = 0; i < goals - kRequests;) {
    AiGoal* parent = root;
    for (int32_t depth = 0; depth < 4 && i < goals - kRequests; ++depth, ++i) {
      auto* g = new AiGoal(i);
      AttachChild(parent, g);
      parent = g;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(RunPlanningPass(2));
  state.SetItemsProcessed(state.iterations() * goals);
}
BENCHMARK(BM_PlanningPass)->Arg(100)->Arg(400);

void BM_FindCoastalWaterNoCoast(benchmark::State& state) {
  PlanningWorld world(0);  // land everywhere: no water at all
  for (auto _ : state) benchmark::DoNotOptimize(FindCoastalWater(PackCell(128, 128)));
}
BENCHMARK(BM_FindCoastalWaterNoCoast);

void BM_PlanTravelOverLand(benchmark::State& state) {
  PlanningWorld world(0);
  Unit* u = NewThing<Unit>();
  u->owner = 0;
  u->unitClass = uint8_t(kClassInfantry);
  u->container = kNoThing;
  u->x = (100 * kWorldUnitsPerCell) << 16;
  u->y = (100 * kWorldUnitsPerCell) << 16;
  RegisterThing(u, 1, kKindUnit);
  RebuildAiNodeTrees(0, 0);
  AiNode* node = FindNodeById(OwnRootNode(), 1);
  for (auto _ : state) {
    auto* travel = new TravelGoal(1, node, PackCell(120, 100));
    benchmark::DoNotOptimize(travel->children);
    delete travel;
  }
}
BENCHMARK(BM_PlanTravelOverLand);

}  // namespace
