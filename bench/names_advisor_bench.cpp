// Random names and the advisor: a colony name drawn while every one of the twenty draws hits a
// used name, in a game of 5,000 things and 400 sites (each draw walks the thing list and the
// site table), and opening the largest advisor window (a portrait window of 600 x 420).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench/dialog_screen.h"
#include "bench/full_world.h"
#include "dialogs/advisor.h"
#include "engine/random.h"
#include "engine/window.h"
#include "model/game_settings.h"
#include "model/players.h"
#include "model/random_names.h"
#include "model/seat_checks.h"
#include "rules/map_sites.h"
#include "rules/turn_update.h"

namespace {
using bench::FullWorld;

void Setup() { StartDialogScreen(); }

void SeatZeroRecord() {
  ResetPlayers();
  PlayerRecord r{};
  r.id = 0;
  r.type = kPlayerHuman;
  r.nation = 0;  // colony names: kind 3, 26 names
  RegisterPlayer(&r);
}

void BM_ColonyNameWithEveryDrawTaken(benchmark::State& state) {
  Setup();
  FullWorld world;
  SeatZeroRecord();
  // Every name of the family is a site's, behind 374 other sites; the colonies keep theirs.
  SiteTable& sites = GetSiteTable();
  sites = SiteTable{};
  for (int32_t i = 0; i < 400; ++i) {
    SiteRecord& s = sites.sites[sites.count++];
    s = SiteRecord{};
    if (i >= 374) std::strncpy(s.name, GetString(MakeStringId("ECNA") + StringId(i - 374)), kSiteNameSize - 1);
    else std::snprintf(s.name, kSiteNameSize, "Site %d", i);
  }
  SeedRandom(&gMainRandom, 1);
  char name[kRandomNameSize];
  for (auto _ : state) benchmark::DoNotOptimize(RandomColonyName(name, 0));
  state.SetItemsProcessed(state.iterations() * 20);
  sites = SiteTable{};
}
BENCHMARK(BM_ColonyNameWithEveryDrawTaken);

void BM_OpenTheLargestAdvisorWindow(benchmark::State& state) {
  Setup();
  SeatZeroRecord();
  for (auto _ : state) {
    gForcedAdvice = 1;
    ShowAdvice(149);
    benchmark::DoNotOptimize(WinFirstWindow());
    state.PauseTiming();
    WinResetAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTheLargestAdvisorWindow);
}  // namespace
