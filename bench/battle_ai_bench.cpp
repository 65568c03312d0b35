// The battle AI's hot paths: its heaviest decision (a full pass loop over 30 pieces against 30,
// ten of them mounted, with 13 actions: the model holds 60 pieces), a whole searched turn of
// ten trials and its replay, a whole auto battle of 30 against 30, and the processes of 60
// piece actors in one frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ai/battle_ai.h"
#include "engine/objects.h"
#include "engine/random.h"
#include "mapview/battle_screen.h"
#include "mapview/combat_actors.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"
#include "rules/battle_search.h"

namespace {

// Side A spread over its half of the grid, side B over the other half, facing each other.
void CrowdedField(int32_t extraActions) {
  SetCurrentBattleState(nullptr);
  ResetBattleState(extraActions, extraActions);
  for (int32_t i = 0; i < 30; ++i)
    AddBattlePiece(0, i, i < 10 ? kMounted : i % 7 == 0 ? kArtillery : kFoot, 3, 3, i < 20 ? 1 + i % 6 : 0, 0);
  for (int32_t i = 0; i < 30; ++i)
    AddBattlePiece(1, i, i < 10 ? kMounted : kFoot, 3, 3, i < 20 ? 7 + i % 6 : 13, 0);
}

void BM_HeaviestDecision(benchmark::State& state) {
  CrowdedField(10);
  CurrentBattleState()->turn = 1;  // no search before turn 2
  const BattleState start = *LiveBattleState();
  for (auto _ : state) {
    std::memcpy(LiveBattleState(), &start, sizeof start);
    ClearSelection();
    SeedRandom(&gMainRandom, 7);
    ResetBattleAI();
    benchmark::DoNotOptimize(BattleAiDecide(1));
  }
}
BENCHMARK(BM_HeaviestDecision)->Unit(benchmark::kMillisecond);

void BM_SearchedTurnOfTenTrials(benchmark::State& state) {
  SetCurrentBattleState(nullptr);
  ResetBattleState(0, 0);
  for (int32_t i = 0; i < 12; ++i) AddBattlePiece(0, i, i % 4 == 0 ? kMounted : kFoot, 3, 3, i < 6 ? 1 + i % 3 : 0, 0);
  for (int32_t i = 0; i < 12; ++i) AddBattlePiece(1, i, i % 4 == 0 ? kMounted : kFoot, 3, 3, 13, 0);
  CurrentBattleState()->turn = 3;
  const BattleState start = *LiveBattleState();
  InitBattleSearch();
  for (auto _ : state) {
    std::memcpy(LiveBattleState(), &start, sizeof start);
    ClearSelection();
    SeedRandom(&gMainRandom, 11);
    ResetBattleAI();
    int32_t calls = 0;
    do {
      RecordedBattleTurn(1, BattleAiDecide);
    } while (SearchMode() != kSearchIdle && ++calls < 100000);
    benchmark::DoNotOptimize(calls);
  }
  ShutdownBattleSearch();
}
BENCHMARK(BM_SearchedTurnOfTenTrials)->Unit(benchmark::kMillisecond);

void BM_AutoBattleThirtyAgainstThirty(benchmark::State& state) {
  BattleRecord r{};
  r.status = kBattlePending;
  r.a.thingId = r.b.thingId = -1;
  for (int32_t i = 0; i < 30; ++i) r.a.army[r.a.armyCount++] = ArmyEntry{i, uint8_t(i < 10 ? 5 : 0), 3, 0};
  for (int32_t i = 0; i < 30; ++i) r.b.army[r.b.armyCount++] = ArmyEntry{i, uint8_t(i < 10 ? 5 : 0), 3, 0};
  r.a.control = r.b.control = kControlComputer;
  BattleRecordsInit();
  for (auto _ : state) {
    PackBattle(r, GetBattleRecord(0));
    SeedRandom(&gMainRandom, 99);
    BeginBattle(0);
    int32_t steps = 0;
    while (AdvanceBattle() == 0 && ++steps < 20000) {
    }
    EndBattle();
    benchmark::DoNotOptimize(steps);
  }
}
BENCHMARK(BM_AutoBattleThirtyAgainstThirty)->Unit(benchmark::kMillisecond);

void BM_SixtyPieceActorsOneFrame(benchmark::State& state) {
  ObjectsInit();
  CrowdedField(0);
  for (int32_t i = 0; i < kBattlePieces; ++i) CreatePieceActor(i);
  RunObjectProcesses();
  for (auto _ : state) benchmark::DoNotOptimize(RunObjectProcesses());
  ObjectsShutdown();
}
BENCHMARK(BM_SixtyPieceActorsOneFrame);

}  // namespace
