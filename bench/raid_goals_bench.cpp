// The raid-target draw at its worst: 50 native villages, every one on an island of its own, so
// each round of the draw runs a land fill that never reaches the raider and strikes the
// candidate out, until none is left.
#include <benchmark/benchmark.h>

#include "ai/raid_goals.h"
#include "bench/ai_bench_world.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "flow/random.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/routes.h"

namespace {

constexpr int32_t kVillages = 50;
constexpr int32_t kSea = 1;
constexpr int32_t kLand = 4;

void Island(int32_t cx, int32_t cy, int32_t r) {
  for (int32_t y = cy - r; y <= cy + r; ++y)
    for (int32_t x = cx - r; x <= cx + r; ++x) SetCellTerrain(kLand, x, y);
}

// The raider on a large island in the middle; the villages on a grid of small islands around.
class IslandWorld : public bench::AiBenchWorld {
 public:
  IslandWorld() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(kSea, x, y);
    Island(128, 128, 20);
    Unit* raider = NewThing<Unit>();
    raider->owner = 0;
    raider->unitClass = uint8_t(kClassInfantry);
    raider->container = kNoThing;
    raider->x = (128 * kWorldUnitsPerCell) << 16;
    raider->y = (128 * kWorldUnitsPerCell) << 16;
    RegisterThing(raider, 1, kKindUnit);
    int32_t placed = 0;
    for (int32_t gy = 0; gy < 8 && placed < kVillages; ++gy)
      for (int32_t gx = 0; gx < 8 && placed < kVillages; ++gx) {
        const int32_t cx = 16 + gx * 32, cy = 16 + gy * 32;
        if (cx > 90 && cx < 166 && cy > 90 && cy < 166) continue;  // the raider's island
        Island(cx, cy, 3);
        auto* v = NewThing<Village>();
        v->owner = kNativeOwner;
        v->container = kNoThing;
        v->fullWarriors = uint8_t(1 + placed % 7);
        v->x = (cx * kWorldUnitsPerCell) << 16;
        v->y = (cy * kWorldUnitsPerCell) << 16;
        RegisterThing(v, 100 + placed, kKindColony);
        ++placed;
      }
    RebuildAiNodeTrees(0, 0);
    raiderNode = FindNodeById(OwnRootNode(), 1);
    raiderNode->bonus = 999;
  }
  AiNode* raiderNode = nullptr;
};

void BM_PickRaidTarget(benchmark::State& state) {
  IslandWorld world;
  int32_t candidates = 0;
  for (AiNode* n = ForeignRootNode()->firstChild; n; n = n->nextSibling) ++candidates;
  SeedRandom(&gMainRandom, 7);
  for (auto _ : state) {
    AiNode* target = PickRaidTarget(world.raiderNode, 1000, 1000);
    benchmark::DoNotOptimize(target);
    if (target) state.SkipWithError("a village on another island was reachable");
  }
  state.counters["candidates"] = candidates;
}
BENCHMARK(BM_PickRaidTarget)->Unit(benchmark::kMillisecond);

}  // namespace
