// Unit- and building-type lookups over full tables: a lookup reads a precomputed index, so
// its cost does not grow with the row's place in the table.
#include <benchmark/benchmark.h>

#include "model/players.h"
#include "model/type_tables.h"

namespace {
// Unit rows run by class and then by level 1 to 5, so row = class * 5 + level - 1 and cost[0]
// holds that row; class 6 at level 5 is row 34. Building rows are type * kBuildingLevelCount +
// level, with output[4] holding the row. RebuildTypeIndexes must run after filling so the lookups
// see these rows, and seat 0 is registered for the per-seat calls.
void FillTables() {
  ResetTypeTables();
  for (int t = 0; t < kTableCount; ++t) {
    int row = 0;
    for (int c = 0; c < kUnitClassCount; ++c)
      for (int l = 1; l <= 5; ++l, ++row) {
        gUnitTypes[t][row].unitClass = c;
        gUnitTypes[t][row].level = l;
        gUnitTypes[t][row].cost[0] = row;
      }
    row = 0;
    for (int type = 0; type < kBuildingTypeCount; ++type)
      for (int l = 0; l < kBuildingLevelCount; ++l, ++row) {
        gBuildingTypeTables[t][row].type = type;
        gBuildingTypeTables[t][row].level = l;
        gBuildingTypeTables[t][row].output[4] = row;
      }
  }
  RebuildTypeIndexes();
  ResetPlayers();
  PlayerRecord seat{};
  seat.id = 0;
  seat.type = kPlayerHuman;
  RegisterPlayer(&seat);
}
}  // namespace

static void BM_FindUnitTypeLastRow(benchmark::State& state) {
  FillTables();
  for (auto _ : state) benchmark::DoNotOptimize(FindUnitType(6, 5));
}
BENCHMARK(BM_FindUnitTypeLastRow);

static void BM_UnitTypeCostForSeat(benchmark::State& state) {
  FillTables();
  int level = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(UnitTypeCost(0, 6, level, 0));
    // Cycles the level 1, 2, 3, 4, 5 and back to 1.
    level = level % 5 + 1;
  }
}
BENCHMARK(BM_UnitTypeCostForSeat);

static void BM_FindBuildingTypeLastRow(benchmark::State& state) {
  FillTables();
  for (auto _ : state) benchmark::DoNotOptimize(FindBuildingType(11, 4));
}
BENCHMARK(BM_FindBuildingTypeLastRow);

static void BM_BuildingTypeOutputAllRows(benchmark::State& state) {
  FillTables();
  for (auto _ : state) {
    int32_t sum = 0;
    for (int type = 0; type < kBuildingTypeCount; ++type)
      for (int l = 0; l < kBuildingLevelCount; ++l) sum += BuildingTypeOutput(0, type, l, 4);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BuildingTypeOutputAllRows);
