// MapPick, the map screen's choice of the object under the pointer, over a full object table
// of 4,000 display objects: unit sprites of two seats and site objects spread over the screen,
// picked at points all over it, with and without the own-units-first rule.
#include <benchmark/benchmark.h>

#include "engine/objects.h"
#include "engine/pool.h"
#include "mapview/map_input.h"
#include "mapview/map_sprites.h"
#include "model/host.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/map_sites.h"

namespace {
class SeatZero : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return 0; }
};

constexpr int kObjects = kObjectCount;
constexpr int kSiteObjects = 400;

// The objects keep still: their process only drops its messages (no sprites are loaded).
void StandStill(DisplayObject* o) { PoolFree(TakeObjectMessages(o)); }

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  static SeatZero host;
  SetModelHost(&host);
  ResetTypeTables();
  ThingStoreInit();
  PoolInit();
  ObjectsInit();
  SiteTable& sites = GetSiteTable();
  sites.count = kSiteObjects;
  uint32_t seed = 4711;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < kObjects; ++i) {
    DisplayObject* o = nullptr;
    if (i < kSiteObjects) {
      sites.sites[i].type = uint8_t(6 + i % 25);
      o = CreateSiteAnimation(i);
      o->kind = kSiteObjectKind;
    } else {
      Unit* u = NewThing<Unit>();
      u->owner = uint8_t(i % 3 == 0 ? 0 : 1);
      u->SetContainer(kNoThing);
      const ThingId id = RegisterThing(u, NewThingId(u->owner), kKindUnit);
      o = CreateUnitSprite(id);
    }
    if (!o) break;
    o->process = StandStill;
  }
  RunObjectProcesses();
  // Boxes of a unit's size all over the screen.
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    const int16_t x = int16_t(next() >> 8) % 620, y = int16_t(next() >> 8) % 460;
    o->bounds = Rect{x, y, int16_t(x + 20), int16_t(y + 24)};
  }
}

void BM_MapPick(benchmark::State& state) {
  Setup();
  const int32_t ownFirst = int32_t(state.range(0));
  int active = 0;
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) ++active;
  int16_t x = 0, y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MapPick(Point{x, y}, ownFirst));
    x = int16_t((x + 37) % 640);
    y = int16_t((y + 23) % 480);
  }
  state.counters["objects"] = active;
}
BENCHMARK(BM_MapPick)->Arg(0)->Arg(1);
}  // namespace
