// The raid-target draw at its worst: 50 native villages on a large continent and the raider on
// a small island off its coast, so that each round of the draw runs a land fill over the whole
// continent that never reaches the raider and strikes the candidate out, until none is left.
#include <benchmark/benchmark.h>

#include "ai/raid_goals.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "bench/ai_bench_world.h"
#include "engine/random.h"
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

// The villages on a continent of 190 x 236 cells; the raider on an island of 11 x 11 cells.
class IslandWorld : public bench::AiBenchWorld {
 public:
  IslandWorld() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(kSea, x, y);
    for (int32_t y = 10; y <= 245; ++y)
      for (int32_t x = 10; x <= 199; ++x) SetCellTerrain(kLand, x, y);
    Island(230, 128, 5);
    Unit* raider = NewThing<Unit>();
    raider->owner = 0;
    raider->unitClass = uint8_t(kClassInfantry);
    raider->SetContainer(kNoThing);
    raider->x = (230 * kWorldUnitsPerCell) << 16;
    raider->y = (128 * kWorldUnitsPerCell) << 16;
    RegisterThing(raider, 1, kKindUnit);
    for (int32_t i = 0; i < kVillages; ++i) {
      const int32_t cx = 20 + (i % 10) * 18, cy = 20 + (i / 10) * 45;
      auto* v = NewThing<Village>();
      v->owner = kNativeOwner;
      v->SetContainer(kNoThing);
      v->fullWarriors = uint8_t(1 + i % 7);
      v->x = (cx * kWorldUnitsPerCell) << 16;
      v->y = (cy * kWorldUnitsPerCell) << 16;
      RegisterThing(v, 100 + i, kKindColony);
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
