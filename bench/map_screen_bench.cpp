// The map screen's per-frame work in the program itself, on a generated island at zoom 5 with
// seat 0's turn running: the unit pass without animation over a registry of 5,000 things with
// 500 moving units; a whole frame of the display objects (processes, sort and redraw) with
// 500 unit sprites, 200 buildings and 200 labels in view, against one 640 x 480 frame memcpy
// ("x_memcpy"); and the decoration step's scan over 1,000 buildings, 200 labels and 400
// sites.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_program.h"
#include "bench/bench_screen.h"
#include "engine/objects.h"
#include "engine/redraw.h"
#include "flow/turn_process.h"
#include "mapview/control_bar.h"
#include "mapview/map_screen.h"
#include "mapview/map_sprites.h"
#include "model/building.h"
#include "model/command_record.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/map_sites.h"
#include "rules/move_commands.h"
#include "rules/place_names.h"
#include "tests/mapview/test_world.h"

namespace {
constexpr int kViewX = 128, kViewY = 124;  // the island's centre; the view's region is 10 x 10 cells
constexpr int kMoving = 500;
constexpr int kStanding = 3500;
constexpr int kBuildings = 1000, kBuildingsInView = 200;
constexpr int kSites = 400;

std::vector<Unit*> gWalkers;

int32_t Centre(int cell) { return cell * 128 + 64; }

// Sends every walker straight across the view's region, to the side it is not on.
void SendWalkers() {
  char text[256];
  for (size_t i = 0; i < gWalkers.size(); ++i) {
    Unit* u = gWalkers[i];
    const int32_t cellX = (u->x >> 16) / 128;
    const int32_t toX = cellX < kViewX ? kViewX + 4 : kViewX - 5;
    ApplyMoveUnit(kPhaseTurnUpdate, text, 0, u->GetId(), Centre(toX), Centre(kViewY - 5 + int(i % 10)));
  }
}

Unit* AddUnit(int32_t owner, int cellX, int cellY) {
  Unit* u = NewThing<Unit>();
  u->owner = uint8_t(owner);
  u->unitClass = uint8_t(1 + owner % 5);
  u->level = 1;
  u->SetContainer(kNoThing);
  u->x = Centre(cellX) << 16;
  u->y = Centre(cellY) << 16;
  u->targetX = int16_t(Centre(cellX));
  u->targetY = int16_t(Centre(cellY));
  RegisterThing(u, NewThingId(owner), kKindUnit);
  u->movesLeft = 30000;
  return u;
}

// The world, once: the island, seats 0 and 1, seat 0 seeing the view's region, the things,
// labels and sites; then mode 4 with the turn clock running.
void BuildWorld() {
  static bool built = false;
  if (built) return;
  built = true;
  StartProgramOnce();
  testworld::BuildIsland(29);
  for (int32_t seat : {0, 1}) {
    PlayerRecord r{};
    r.id = uint8_t(seat);
    r.type = kPlayerHuman;
    r.mapZoom = -1;
    std::strcpy(r.name, seat ? "Berta" : "Anna");
    RegisterPlayer(&r);
    FindPlayer(seat)->mapZoom = -1;
  }
  for (int y = kViewY - 8; y < kViewY + 8; ++y)
    for (int x = kViewX - 8; x < kViewX + 8; ++x) SetCellSeen(0, x, y);
  for (int i = 0; i < kMoving; ++i) gWalkers.push_back(AddUnit(0, kViewX - 5 + i % 10, kViewY - 5 + (i / 10) % 10));
  // The others stand far away, on cells seat 0 has not seen.
  for (int i = 0; i < kStanding; ++i) AddUnit(1, 20 + i % 60, 20 + (i / 60) % 60);
  for (int i = 0; i < kBuildings; ++i) {
    auto* b = NewThing<Building>();
    const bool inView = i < kBuildingsInView;
    const int cellX = inView ? kViewX - 5 + i % 10 : 150 + i % 80, cellY = inView ? kViewY - 5 + (i / 10) % 10 : 150 + (i / 80) % 80;
    b->owner = 0;
    b->type = uint8_t(i % 12);
    b->level = uint8_t(1 + i % 4);
    b->x = (cellX * 128) << 16;
    b->y = (cellY * 128) << 16;
    RegisterThing(b, NewThingId(0), kKindBuilding);
  }
  MapLabel* labels = GetMapLabels();
  for (int i = 0; i < kMapLabelCount; ++i) {
    MapLabel& l = labels[i];
    l = MapLabel{};
    l.x = int16_t(Centre(kViewX - 5 + i % 10));
    l.y = int16_t(Centre(kViewY - 5 + (i / 10) % 10));
    l.kind = 2;
    std::snprintf(l.name, sizeof l.name, "Place %d", i);
    std::snprintf(l.valueText, sizeof l.valueText, "%d", i * 7);
    l.colourA = 239;
    l.colourB = 52;
  }
  SiteTable& sites = GetSiteTable();
  sites.count = kSites;
  for (int i = 0; i < kSites; ++i) {
    SiteRecord& s = sites.sites[i];
    s = SiteRecord{};
    s.type = uint8_t(6 + i % 25);
    s.x[0] = uint8_t(i < 100 ? kViewX - 5 + i % 10 : 30 + i % 100);
    s.y[0] = uint8_t(i < 100 ? kViewY - 5 + i / 10 : 200 + i / 100);
  }
  SetCurrentPlayer(0);
  SetGameMode(4, 0);
  for (int i = 0; i < 3; ++i) RunFrame();
  StartTurnClock();
  SendWalkers();
}

void BM_UnitPassWithoutAnimation(benchmark::State& state) {
  BuildWorld();
  int64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MapStepUnits(0));
    if (++n % 32 == 0) {
      state.PauseTiming();
      SendWalkers();
      state.ResumeTiming();
    }
  }
  state.counters["things"] = GetThingCount();
}
BENCHMARK(BM_UnitPassWithoutAnimation);

// The walkers step a few world units each frame, so their sprites move and the redraw works
// on the whole crowd.
void BM_MapFrameZoom5(benchmark::State& state) {
  BuildWorld();
  int step = 0;
  int objects = 0;
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) ++objects;
  TimeAgainstFrameCopy(state, [&step] {
    const int32_t d = (step++ & 1) ? -(8 << 16) : (8 << 16);
    for (Unit* u : gWalkers) u->x += d;
    RunObjectProcesses();
    SortObjects();
    RedrawObjects();
  });
  state.counters["objects"] = objects;
}
BENCHMARK(BM_MapFrameZoom5)->UseManualTime();

void BM_DecorationScan(benchmark::State& state) {
  BuildWorld();
  for (auto _ : state) {
    SetMapScanRequest();
    MapDecorationStep();
  }
}
BENCHMARK(BM_DecorationScan);
}  // namespace
