// A computer player's saved state at its largest: a forest that fills the 7,500 bytes of the
// stream (unit orders over 500 unit nodes, requests and a muster with a full troop), encoded
// as the end of a turn encodes it and decoded as the next turn's load decodes it.
#include <benchmark/benchmark.h>

#include <vector>

#include "ai/ai_stream.h"
#include "ai/goal_classes.h"
#include "ai/goal_stream.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {
constexpr int32_t kUnits = 500;
constexpr uint32_t kLimit = 7500;

// 500 units of seat 0 in a row of cells, their nodes, and a forest larger than the stream.
class FullState {
 public:
  FullState() {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    GetStrategicRecord().player = 0;
    for (int32_t i = 0; i < kUnits; ++i) {
      Unit* u = NewThing<Unit>();
      u->owner = 0;
      u->SetContainer(kNoThing);
      u->x = ((i % 200) * kWorldUnitsPerCell + 64) << 16;
      u->y = ((i / 200) * kWorldUnitsPerCell + 64) << 16;
      RegisterThing(u, 100 + i, kKindUnit);
    }
    RebuildAiNodeTrees(0, 0);
    auto* planner = new StrategicPlanner;
    planner->priority = kPlannerPriority;
    for (int32_t i = 0; i < kUnits; ++i) {
      AiNode* node = FindNodeById(OwnRootNode(), 100 + i);
      if (i % 3 == 0) {
        AttachChild(planner, new UnitOrder(i, node, kActMoveTo, PackCell(i % 200, 5)));
      } else {
        auto* request = new OrderRequest(i, i % kUnitClassCount, kActDestroy, node, 1);
        request->priority = 50;
        AttachChild(planner, request);
      }
    }
    AppendRootGoal(planner);
    AppendRootGoal(NewStandingRequestsRoot());
  }
  ~FullState() {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
  }
};

void BM_EncodeFullState(benchmark::State& state) {
  FullState world;
  std::vector<uint8_t> buffer(kLimit);
  for (auto _ : state) {
    AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
    StreamPutShort(&s, 2);
    WriteStrategicRecord(&GetStrategicRecord(), &s);
    SaveGoals(&s);
    benchmark::DoNotOptimize(s.count);
  }
}
BENCHMARK(BM_EncodeFullState);

void BM_DecodeFullState(benchmark::State& state) {
  FullState world;
  std::vector<uint8_t> buffer(kLimit);
  AiStream out = OpenAiStream(buffer.data(), kLimit, 2);
  SaveGoals(&out);
  DestroyRootGoals();
  for (auto _ : state) {
    AiStream in = OpenAiStream(buffer.data(), kLimit, 2);
    LoadGoals(&in);
    benchmark::DoNotOptimize(RootGoals().head);
    state.PauseTiming();
    DestroyRootGoals();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DecodeFullState);
}  // namespace
