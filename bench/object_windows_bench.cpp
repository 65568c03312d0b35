// The object windows' costs: the unit window's per-frame tick for a settler (the founding check
// against every colony) in a game of 200 colonies, the colony page's stock refresh in the full
// world of 5,000 things, and opening the build menu with its eleven placement checks.
#include <benchmark/benchmark.h>

#include "bench/bench_screen.h"
#include "bench/full_world.h"
#include "dialogs/build_menu.h"
#include "dialogs/building_panel.h"
#include "dialogs/colony_page.h"
#include "dialogs/object_windows.h"
#include "engine/window.h"
#include "mapview/map_screen.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit.h"

namespace {
using bench::FullWorld;

// A host that always names player 0 as the current player.
class SeatZero : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return 0; }
};

// Registers a single human player with id 0.
void SeatRecord() {
  ResetPlayers();
  PlayerRecord r{};
  r.id = 0;
  r.type = kPlayerHuman;
  RegisterPlayer(&r);
}

void BM_UnitWindowTickOfASettler(benchmark::State& state) {
  StartHeadlessScreen();
  WinResetAll();
  ResetObjectWindows();
  ResetTypeTables();
  ThingStoreInit();
  MapCellsInit();
  CommandQueueInit();
  SeatRecord();
  SeatZero host;
  SetModelHost(&host);
  // Every building level gets type 0 and a 2 x 2 size.
  for (int32_t level = 0; level < kBuildingLevelCount; ++level) {
    BuildingType& r = gBuildingTypes[level];
    r.type = 0;
    r.level = level;
    r.width = r.height = 2;
  }
  UnitType& settlerRow = gUnitTypes[kEuropeanTable][0];
  settlerRow.unitClass = kClassSettler;
  settlerRow.moveAllowance = 4500;
  // Runs after the table edits above.
  RebuildTypeIndexes();
  ThingId n = 1;
  for (int32_t c = 0; c < 200; ++c) {
    Colony* colony = NewThing<Colony>();
    colony->SetContainer(kNoThing);
    // The colonies form a grid of 20 by 10 cells, with x from 8 to 236 in steps of 12 and y from 8
    // to 224 in steps of 24; for example, colony 21 sits at cell (20, 32).
    colony->x = (8 + (c % 20) * 12) * kWorldUnitsPerCell << 16;
    colony->y = (8 + (c / 20) * 24) * kWorldUnitsPerCell << 16;
    // Ids are handed out in order from 1, so colonies and their halls alternate and the settler
    // gets 401.
    const ThingId id = RegisterThing(colony, n++, kKindColony);
    // Each colony contains one level-1 building at its own position.
    Building* hall = NewThing<Building>();
    hall->SetContainer(id);
    hall->level = 1;
    hall->x = colony->x;
    hall->y = colony->y;
    RegisterThing(hall, n++, kKindBuilding);
  }
  Unit* settler = NewThing<Unit>();
  settler->unitClass = kClassSettler;
  settler->SetContainer(kNoThing);
  // Cell (250, 250) lies beyond the colony grid.
  settler->x = (250 * kWorldUnitsPerCell) << 16;
  settler->y = (250 * kWorldUnitsPerCell) << 16;
  RegisterThing(settler, n++, kKindUnit);
  OpenUnitWindow(settler);
  Window* w = ObjectWindow();
  if (!w || !w->closeFn) {
    state.SkipWithError("no unit window");
    return;
  }
  for (auto _ : state) {
    // Changes the settler's moves on every tick while keeping them below the 4500 allowance.
    settler->movesLeft = (settler->movesLeft + 7) % 4500;
    w->closeFn(w, kCloseSkipped);
  }
  WinResetAll();
  // Clears the pointer to the local host before the host goes out of scope.
  SetModelHost(nullptr);
}
BENCHMARK(BM_UnitWindowTickOfASettler);

void BM_RefreshColonyStockPanel(benchmark::State& state) {
  StartHeadlessScreen();
  WinResetAll();
  ResetObjectWindows();
  FullWorld world;
  SeatRecord();
  SeatZero host;
  SetModelHost(&host);
  ThingId hall = kNoThing;
  // Takes the first city-centre building in world.middle_; if there is none, hall stays kNoThing.
  world.middle_->ForEachBuilding([&](Building* b) {
    if (hall == kNoThing && b->type == kCityCenterType) hall = b->GetId();
  });
  ShowBuildingPanel(0, hall);
  if (!BuildingPanelWindow()) {
    state.SkipWithError("no colony page");
    return;
  }
  // The stock refresh alone is timed; the page is opened once, before the loop.
  for (auto _ : state) RefreshColonyStockPanel();
  WinResetAll();
  SetModelHost(nullptr);
}
BENCHMARK(BM_RefreshColonyStockPanel);

void BM_OpenBuildMenu(benchmark::State& state) {
  StartHeadlessScreen();
  WinResetAll();
  FullWorld world;
  SeatRecord();
  SeatZero host;
  SetModelHost(&host);
  SetSelected(world.middle_, 1);
  for (auto _ : state) {
    OpenBuildMenu(nullptr);
    // The reset runs inside the timing, so its cost is included in each opening.
    WinResetAll();
  }
  SetModelHost(nullptr);
}
BENCHMARK(BM_OpenBuildMenu);
}  // namespace
