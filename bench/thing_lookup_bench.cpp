// The hottest model calls over a full thing list of 5,000: FindThing for an id that is there
// (a cache hit after the first lookup) and for one that is not (a scan of the whole list), and
// CountContents, which reads each level of containment from the index of held things.
#include <benchmark/benchmark.h>

#include "model/thing_classes.h"
#include "model/thing_store.h"

namespace {
constexpr int32_t kThings = 5000;

// 5,000 registered units: 1,000 ships on the map, each carrying four units.
class FullThingList {
 public:
  FullThingList() {
    ThingStoreInit();
    for (int32_t i = 0; i < kThings; ++i) {
      Unit* u = (i % 5 == 0) ? NewThing<Ship>() : NewThing<Unit>();
      u->SetContainer((i % 5 == 0) ? kNoThing : NewIdOf(i - i % 5));
      RegisterThing(u, NewIdOf(i), kKindUnit);
    }
  }
  ~FullThingList() {
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    ThingStoreShutdown();
  }
  static ThingId NewIdOf(int32_t index) { return (1 << 24) + 1 + index; }
};

void BM_FindThingHit(benchmark::State& state) {
  FullThingList things;
  const ThingId id = FullThingList::NewIdOf(kThings - 1);
  for (auto _ : state) benchmark::DoNotOptimize(FindThing(id));
}
BENCHMARK(BM_FindThingHit);

void BM_FindThingMiss(benchmark::State& state) {
  FullThingList things;
  const ThingId id = FullThingList::NewIdOf(kThings + 7);
  for (auto _ : state) benchmark::DoNotOptimize(FindThing(id));
}
BENCHMARK(BM_FindThingMiss);

void BM_CountContents(benchmark::State& state) {
  FullThingList things;
  Thing* ship = FindThing(FullThingList::NewIdOf(0));
  for (auto _ : state) benchmark::DoNotOptimize(ship->CountContents());
}
BENCHMARK(BM_CountContents);
}  // namespace
