// The battle results and the natives' rules at their largest: applying a won assault on a
// colony in a list of 5,000 things, an attitude change over 200 villages, and a native attack
// decision for a seat with 100 colonies among 200 villages.
#include <benchmark/benchmark.h>

#include <type_traits>

#include "engine/random.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/commodity_lot.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/battle_records.h"
#include "rules/battle_results.h"
#include "rules/native_attacks.h"
#include "rules/shipments.h"

namespace {
// Builds a small two-seat world of colonies, villages and units for three timed calls: applying a
// won battle record, changing native attitude, and deciding a native attack. ResultsWorld sets up
// each store the benchmarks read and registers seats 0 and 1, and its destructor tears them down.
// Add places every thing at a map cell, and AddColony and AddVillage fill in the fields those
// calls read. The assault benchmark rebuilds its whole world untimed before each iteration, so
// only ApplyBattle is measured.
class ResultsWorld {
 public:
  ResultsWorld() {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    ResetPlayers();
    ClearPlayerEconomies();
    BattleRecordsInit();
    for (int32_t seat : {0, 1}) {
      PlayerRecord r{};
      r.id = uint8_t(seat);
      r.type = kPlayerHuman;
      r.nation = uint8_t(seat * 2);
      RegisterPlayer(&r);
    }
  }
  // Frees every listed thing before shutting down the stores, in the reverse of the order the
  // constructor started them.
  ~ResultsWorld() {
    for (int32_t i = 0; i < GetThingCount(); ++i) DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    BattleRecordsShutdown();
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
  }
  template <class T>
  T* Add(ThingId id, uint8_t kind, int32_t owner, ThingId container, int32_t cellX, int32_t cellY) {
    T* t = NewThing<T>();
    t->owner = uint8_t(owner);
    // Cell coordinates become world units in 16.16 fixed point, so every thing sits at its cell's
    // origin.
    t->x = (cellX * kWorldUnitsPerCell) << 16;
    t->y = (cellY * kWorldUnitsPerCell) << 16;
    t->SetContainer(container);
    RegisterThing(t, id, kind);
    return t;
  }
  // Uses three ids: the colony at id, its store at id + 1 and its centre building at id + 2, so
  // colony ids must be spaced at least three apart.
  Colony* AddColony(ThingId id, int32_t owner, int32_t cellX, int32_t cellY, int32_t level) {
    Colony* c = Add<Colony>(id, kKindColony, owner, kNoThing, cellX, cellY);
    CommodityLot* store = Add<CommodityLot>(id + 1, kKindLot, owner, id, cellX, cellY);
    for (int32_t& a : store->amount) a = 500;
    c->storeId = id + 1;
    Building* centre = Add<Building>(id + 2, kKindBuilding, owner, id, cellX, cellY);
    centre->type = kCityCenterType;
    centre->level = uint8_t(level);
    return c;
  }
  Village* AddVillage(ThingId id, int32_t cellX, int32_t cellY) {
    // Villages are registered with the colony kind and the native owner; their 30 full warriors
    // match warriorsA plus warriorsB.
    Village* v = Add<Village>(id, kKindColony, kNativeOwner, kNoThing, cellX, cellY);
    v->fullWarriors = 30;
    v->warriorsA = 20;
    v->warriorsB = 10;
    for (uint8_t& a : v->attitude) a = 40;
    return v;
  }
};

void BM_ApplyColonyAssault5000(benchmark::State& state) {
  ResultsWorld world;
  for (auto _ : state) {
    // The world is rebuilt from an empty store each time because ApplyBattle changes the things
    // and the battle record it works on.
    state.PauseTiming();
    ResetThingStore();
    ClearBattleRecords();
    ClearShipments();
    // Seat 1 defends the colony at 0x01000010, which holds the 30 buildings and 40 units below;
    // seat 0's leader attacks from two cells west.
    world.AddColony(0x01000010, 1, 120, 120, 3);
    world.AddColony(0x00000010, 0, 60, 120, 2);
    ThingId id = 0x01000100;
    for (int32_t i = 0; i < 30; ++i) {
      Building* b = world.Add<Building>(id++, kKindBuilding, 1, 0x01000010, 121 + i % 5, 121 + i / 5);
      b->type = uint8_t(1 + i % 10);
      b->level = uint8_t(1 + i % 4);
    }
    Unit* leader = world.Add<Unit>(0x00000100, kKindUnit, 0, kNoThing, 118, 120);
    leader->unitClass = kClassLeader;
    leader->level = 3;
    BattleRecord r{};
    r.status = int32_t(kBattleAWon);
    r.battleTurns = 20;
    r.a.attackKind = 2;
    r.a.player = 0;
    r.a.thingId = leader->GetId();
    r.b.player = 1;
    r.b.thingId = 0x01000010;
    for (int32_t i = 0; i < 40; ++i) {
      Unit* u = world.Add<Unit>(id++, kKindUnit, 1, 0x01000010, 120, 120);
      u->unitClass = uint8_t(kClassInfantry + i % 3);
      u->level = 2;
      r.b.army[r.b.armyCount++] = {u->GetId(), u->unitClass, 3, int8_t(i % 4)};
    }
    r.a.army[r.a.armyCount++] = {leader->GetId(), kClassLeader, 4, 1};
    r.a.initialStrength = 4;
    r.b.initialStrength = 120;
    // Pads the list to 5,000 things: after 3 + 3 + 30 + 1 + 40 = 77 things, this adds 4,923
    // infantry of seat 0, with ids from 0x200 + 77 up, clear of every id above.
    for (int32_t i = GetThingCount(); i < 5000; ++i) {
      Unit* u = world.Add<Unit>(0x00000200 + i, kKindUnit, 0, kNoThing, 10 + i % 50, 10 + i / 100);
      u->unitClass = kClassInfantry;
      u->level = 1;
    }
    AddBattle(r);
    // Reseeding here gives every iteration the same random draws.
    SeedRandom(&gMainRandom, 7);
    state.ResumeTiming();
    ApplyBattle(nullptr, 0);
  }
}
BENCHMARK(BM_ApplyColonyAssault5000);

void BM_ChangeAttitude200Villages(benchmark::State& state) {
  ResultsWorld world;
  for (int32_t i = 0; i < 200; ++i) world.AddVillage(0x06000010 + i, 10 + (i % 20) * 10, 10 + (i / 20) * 10);
  AddPlayerFeature(0, kFeatureNativeFederation, 0);
  int32_t sign = 1;
  for (auto _ : state) {
    // The sign flips every iteration, so the attitude shift alternates between +40 and −40.
    ChangeNativeAttitude(100, 60, 0, 40 * sign, 120, nullptr);
    sign = -sign;
  }
}
BENCHMARK(BM_ChangeAttitude200Villages);

void BM_DecideNativeAttack100Colonies(benchmark::State& state) {
  ResultsWorld world;
  for (int32_t i = 0; i < 200; ++i) world.AddVillage(0x06000010 + i, 10 + (i % 20) * 10, 10 + (i / 20) * 10);
  // Colony ids are four apart, leaving room for each colony's store and centre ids; for example, i
  // = 1 uses 0x14, 0x15 and 0x16.
  for (int32_t i = 0; i < 100; ++i) world.AddColony(0x00000010 + 4 * i, 0, 15 + (i % 10) * 20, 15 + (i / 10) * 20, 4);
  SeedRandom(&gMainRandom, 11);
  for (auto _ : state) {
    // Each decision starts on an empty command queue. The random stream is seeded only once, so
    // its draws carry on from one iteration to the next.
    ClearCommandQueue();
    DecideNativeAttack(0);
  }
}
BENCHMARK(BM_DecideNativeAttack100Colonies);
}  // namespace
