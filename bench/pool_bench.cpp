// Pool churn with message-sized blocks, the per-frame pattern of display-object messages and
// draw primitives.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/pool.h"

static void BM_PoolChurnMessages(benchmark::State& state) {
  PoolInit();
  const int live = int(state.range(0));
  std::vector<void*> blocks(size_t(live), nullptr);
  for (auto& b : blocks) b = PoolAlloc(14);
  size_t i = 0;
  for (auto _ : state) {
    PoolFree(blocks[i]);
    blocks[i] = PoolAlloc(i & 1 ? 14 : 30);
    benchmark::DoNotOptimize(blocks[i]);
    i = (i + 7) % size_t(live);
  }
  for (void* b : blocks) PoolFree(b);
  PoolShutdown();
}
BENCHMARK(BM_PoolChurnMessages)->Arg(64)->Arg(4000);
