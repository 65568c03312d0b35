// The tactical battle's hot paths: choosing attackers when ten mounted pieces each have two
// approach positions (every combination of approaches is scored for every trial), a whole
// group attack of 40 pieces against the 20 records left (the model holds 60), and a slot on
// a crowded home line.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/random.h"
#include "rules/battle_model.h"
#include "rules/battle_rules.h"

namespace {

void BM_ChooseAttackersTenMounted(benchmark::State& state) {
  ResetBattleState(10, 0);
  // Three mounted pieces fill a grid position; each can strike 5 from two sides.
  for (const int32_t p : {1, 1, 1, 3, 3, 3, 7, 7, 9, 9}) AddBattlePiece(0, 0, kMounted, 3, 3, p, 0);
  AddBattlePiece(1, 0, kFoot, 3, 3, 5, 0);
  const BattleState start = *LiveBattleState();
  for (auto _ : state) {
    std::memcpy(LiveBattleState(), &start, sizeof start);
    int32_t candidates[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    benchmark::DoNotOptimize(ChooseAttackers(candidates, 10, 13, 5, 0));
  }
}
BENCHMARK(BM_ChooseAttackersTenMounted)->Unit(benchmark::kMillisecond);

void BM_GroupAttackFortyAgainstTwenty(benchmark::State& state) {
  ResetBattleState(37, 0);
  for (int32_t i = 0; i < 40; ++i) AddBattlePiece(0, i, kFoot, 4, 4, (i % 4) * 2 + 2, 0);
  for (int32_t i = 0; i < 20; ++i) AddBattlePiece(1, i, i % 2 ? kMounted : kFoot, 4, 4, 5, 0);
  const BattleState start = *LiveBattleState();
  for (auto _ : state) {
    std::memcpy(LiveBattleState(), &start, sizeof start);
    SeedRandom(&gMainRandom, 40);
    BattleAction(kActSelectSide, 0, 1);
    BattleAction(kActAttack, 5, 0);
    benchmark::DoNotOptimize(GetBattlePiece(45)->strength);
  }
}
BENCHMARK(BM_GroupAttackFortyAgainstTwenty)->Unit(benchmark::kMillisecond);

void BM_AssignSlotCrowdedHomeLine(benchmark::State& state) {
  ResetBattleState(0, 0);
  for (int32_t i = 0; i < 58; ++i) AddBattlePiece(0, i % 40, i % 3 == 0 ? kMounted : kFoot, 3, 3, kHomeLine0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(AssignSlot(kHomeLine0, kMounted, 0));
}
BENCHMARK(BM_AssignSlotCrowdedHomeLine);

}  // namespace
