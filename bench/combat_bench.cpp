// The combat rules at their largest: setting up a battle against a colony defended by 200
// units in a list of 5,000 things, destroying a leader that carries 300 units in nested
// carriers, and spreading losses over 100 candidates.
#include <benchmark/benchmark.h>

#include "engine/random.h"
#include "model/colony.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/battle_setup.h"
#include "rules/combat.h"

namespace {
// Times three combat rules on a world of units that CombatWorld builds: setting up a battle
// against a defended colony, destroying a leader that carries loaded ships, and spreading losses
// over a leader's cargo. Containment is set by the container id passed to Add, and every thing
// lies on one row of world positions.
class CombatWorld {
 public:
  CombatWorld() {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    ResetPlayers();
    ClearPlayerEconomies();
  }
  ~CombatWorld() {
    for (int32_t i = 0; i < GetThingCount(); ++i) DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    MapCellsShutdown();
    ThingStoreShutdown();
  }
  template <class T>
  T* Add(ThingId id, uint8_t kind, int32_t owner, ThingId container, int32_t cls = kClassInfantry) {
    T* t = NewThing<T>();
    t->owner = uint8_t(owner);
    // The positions are raw world units in 16.16 fixed point, not cells: x runs from 1000 to 1099
    // by id % 100.
    t->x = (1000 + id % 100) << 16;
    t->y = 1000 << 16;
    t->SetContainer(container);
    // Only Unit-derived types get a class and a level; for example, id 10 gets level 1 + 10 % 4 =
    // 3.
    if constexpr (std::is_base_of_v<Unit, T>) {
      t->unitClass = uint8_t(cls);
      t->level = uint8_t(1 + id % 4);
    }
    RegisterThing(t, id, kind);
    return t;
  }
};

void BM_SetupBattleColony200(benchmark::State& state) {
  CombatWorld world;
  Unit* attacker = world.Add<Unit>(1, kKindUnit, 0, kNoThing);
  Colony* colony = world.Add<Colony>(2, kKindColony, 1, kNoThing);
  colony->defence[1] = 3;
  ThingId id = 10;
  // With the attacker and the colony, these adds register 2 + 4,797 + 200 = 4,999 things. The 200
  // defenders sit inside colony id 2.
  for (int32_t i = 0; i < 4797; ++i, ++id) world.Add<Unit>(id, kKindUnit, 0, kNoThing);
  for (int32_t i = 0; i < 200; ++i, ++id) world.Add<Unit>(id, kKindUnit, 1, 2, kClassInfantry + i % 3);
  BattleRecord pending{};
  pending.status = int32_t(kBattlePending);
  pending.a.thingId = attacker->GetId();
  pending.a.player = 0;
  pending.b.thingId = colony->GetId();
  pending.b.player = 1;
  for (auto _ : state) {
    // Each iteration hands SetupBattle a fresh copy, so what it writes into the record never
    // carries over.
    BattleRecord r = pending;
    SetupBattle(r);
    benchmark::DoNotOptimize(r.b.initialStrength);
  }
}
BENCHMARK(BM_SetupBattleColony200);

void BM_DestroyLeaderCarrying300(benchmark::State& state) {
  CombatWorld world;
  for (auto _ : state) {
    state.PauseTiming();
    ResetThingStore();
    Unit* leader = world.Add<Unit>(1, kKindUnit, 0, kNoThing, kClassLeader);
    ThingId id = 10;
    // Ten ships inside leader 1, each holding 29 units, give 10 + 290 = 300 carried things in two
    // levels of nesting.
    for (int32_t s = 0; s < 10; ++s) {
      const ThingId ship = id++;
      world.Add<Ship>(ship, kKindUnit, 0, 1, kClassShip);
      for (int32_t i = 0; i < 29; ++i) world.Add<Unit>(id++, kKindUnit, 0, ship);
    }
    state.ResumeTiming();
    leader->Destroy();
    benchmark::DoNotOptimize(GetThingCount());
  }
}
BENCHMARK(BM_DestroyLeaderCarrying300);

void BM_SpreadLosses100(benchmark::State& state) {
  CombatWorld world;
  world.Add<Unit>(1, kKindUnit, 0, kNoThing, kClassLeader);
  for (ThingId id = 10; id < 110; ++id) world.Add<Unit>(id, kKindUnit, 0, 1)->level = 9;
  SeedRandom(&gMainRandom, 12345);
  for (auto _ : state) {
    SpreadLossesInContainer(1, 9);
    state.PauseTiming();
    // Resets the damage untimed, so every iteration spreads losses over 100 undamaged units.
    for (ThingId id = 10; id < 110; ++id) FindUnit(id)->damage = 0;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpreadLosses100);
}  // namespace
