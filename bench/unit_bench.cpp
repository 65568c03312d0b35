// The per-unit model work of a frame and of a turn's hand-in: UpdateMovement for 500 units
// with orders on a thing list of 1,000 (every unit's order step walks to its route), and
// ReissuePlayerState for a seat with 5,000 units, which queues one state record per unit.
#include <benchmark/benchmark.h>

#include "model/command_queue.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"

namespace {
class UnitWorld {
 public:
  // count units of seat 0: every fifth a ship carrying the four after it; the others on the
  // map with orders, half of them on a route.
  explicit UnitWorld(int32_t count) {
    ResetTypeTables();
    ThingStoreInit();
    CommandQueueInit();
    ClearRouteTable();
    for (int32_t i = 0; i < count; ++i) {
      const bool ship = i % 5 == 0;
      Unit* u = ship ? NewThing<Ship>() : NewThing<Unit>();
      const ThingId id = 1 + i;
      u->owner = 0;
      u->x = (64 + (i % 200) * 128) << 16;
      u->y = (64 + (i / 200) * 128) << 16;
      u->targetX = int16_t(u->x >> 16);
      u->targetY = int16_t(u->y >> 16);
      u->unitClass = uint8_t(ship ? kClassShip : kClassInfantry);
      u->SetContainer(ship || i % 2 ? kNoThing : 1 + (i - i % 5));
      u->unitFlags = kUnitHasOrders;
      u->orders = uint8_t(i % 4 == 1 ? kOrderFollowRoute : kOrderNone);
      RegisterThing(u, id, kKindUnit);
    }
  }
  ~UnitWorld() {
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    CommandQueueShutdown();
    ThingStoreShutdown();
  }
};

void BM_UpdateMovement500(benchmark::State& state) {
  UnitWorld world(1000);
  for (auto _ : state) {
    int32_t stepped = 0;
    for (int32_t i = 0; i < GetThingCount() && stepped < 500; ++i) {
      const ThingListEntry& e = ThingListAt(i);
      auto* u = static_cast<Unit*>(e.thing);
      if (u->container != kNoThing) continue;
      benchmark::DoNotOptimize(UpdateMovement(u, e.id, 50));
      ++stepped;
    }
  }
}
BENCHMARK(BM_UpdateMovement500);

void BM_ReissuePlayerState5000(benchmark::State& state) {
  UnitWorld world(5000);
  for (auto _ : state) benchmark::DoNotOptimize(ReissuePlayerState(0));
}
BENCHMARK(BM_ReissuePlayerState5000)->Unit(benchmark::kMillisecond);
}  // namespace
