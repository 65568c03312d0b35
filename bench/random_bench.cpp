// Draws from the random generators.
#include <benchmark/benchmark.h>

#include "engine/random.h"

static void BM_NextRandom(benchmark::State& state) {
  RandomState s;
  // A fixed seed gives every run the same sequence of draws.
  SeedRandom(&s, 1234);
  for (auto _ : state) benchmark::DoNotOptimize(NextRandom(&s));
}
BENCHMARK(BM_NextRandom);

static void BM_RandomRange(benchmark::State& state) {
  RandomState s;
  SeedRandom(&s, 1234);
  // Same seed and loop as the benchmark above, so the two timings compare directly.
  for (auto _ : state) benchmark::DoNotOptimize(RandomRange(&s, 6));
}
BENCHMARK(BM_RandomRange);
