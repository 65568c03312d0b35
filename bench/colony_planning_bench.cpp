// The computer player's colony planning over the full world of 5,000 things: the whole-map site
// search on maps seen in part, a colony's whole planning at each colony level, and the colony
// step of a seat with 20 colonies, and the strategic planner's choice among 20 known sites.
#include <benchmark/benchmark.h>

#include "ai/colony_planning.h"
#include "ai/colony_sites.h"
#include "ai/goal_classes.h"
#include "ai/strategic_planner.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "bench/full_world.h"
#include "model/players.h"

namespace {
using bench::FullWorld;

void SeatZero(int32_t nation) {
  ResetPlayers();
  PlayerRecord r{};
  r.id = 0;
  r.type = kPlayerComputer;
  r.nation = uint8_t(nation);
  RegisterPlayer(&r);
  GetStrategicRecord().player = 0;
}

// Seat 0 has seen the given percentage of the cells, spread over the map.
void SeePercent(int32_t percent) {
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      if ((x * 31 + y * 17) % 100 < percent) SetCellSeen(0, x, y);
}

void BM_FindBestColonySite(benchmark::State& state) {
  FullWorld world;
  SeatZero(int32_t(state.range(1)));
  SeePercent(int32_t(state.range(0)));
  RebuildAiNodeTrees(0, 0);
  for (auto _ : state) {
    PackedCell out = 0;
    benchmark::DoNotOptimize(FindBestColonySite(0, &out, PackCell(128, 128), 0, 0));
  }
  ReleaseAiNodeTrees();
}
// Seen 10, 50 and 100 %; nation 0 rates with radius 6, the natives with radius 11.
BENCHMARK(BM_FindBestColonySite)
    ->ArgsProduct({{10, 50, 100}, {0, 5}})
    ->Unit(benchmark::kMillisecond);

void BM_PlanColonyToTheEnd(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FullWorld world;
    SeatZero(0);
    SeePercent(100);
    Colony* colony = world.middle_;
    colony->FindCityCenter()->level = uint8_t(state.range(0));
    RebuildAiNodeTrees(0, 0);
    AiNode* self = FindNodeById(OwnRootNode(), colony->GetId());
    state.ResumeTiming();
    int32_t step = 1;
    while (planColony(nullptr, colony, nullptr, self, nullptr, nullptr, step)) ++step;
    benchmark::DoNotOptimize(step);
    state.PauseTiming();
    ReleaseAiNodeTrees();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlanColonyToTheEnd)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_ColonyStepOfTwentyColonies(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FullWorld world;
    SeatZero(0);
    SeePercent(100);
    // Seat 0 keeps 20 of the 100 colonies.
    int32_t kept = 0;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t && t->kind == kKindColony && kept++ >= 20) t->owner = 1;
    }
    RebuildAiNodeTrees(0, 0);
    state.ResumeTiming();
    RunColonyStep();
    state.PauseTiming();
    ReleaseAiNodeTrees();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColonyStepOfTwentyColonies)->Unit(benchmark::kMillisecond);

// The planner's answer where a new colony goes on a map seen whole, with all 20 site slots
// candidates: the first search and one search per slot.
void BM_ChooseSite(benchmark::State& state) {
  FullWorld world;
  SeatZero(0);
  SeePercent(100);
  RebuildAiNodeTrees(0, 0);
  StrategicPlanner planner;
  for (int32_t i = 0; i < kSiteSlots; ++i)
    RecordSite(&planner, PackCell(20 + (i % 5) * 50, 20 + (i / 5) * 60), 3);
  for (auto _ : state) benchmark::DoNotOptimize(planner.ChooseSite(PackCell(128, 128)));
  ReleaseAiNodeTrees();
}
BENCHMARK(BM_ChooseSite)->Unit(benchmark::kMillisecond);
}  // namespace
