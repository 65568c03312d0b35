// Benchmark set-up: the headless screen, started once, with a scratch directory as the
// current directory for fixture files.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/screen.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "engine/surface.h"
#include "engine/startup.h"
#include "platform/dpmi.h"
#include "tools/writers/sprite_writer.h"
#include "tools/writers/wad_writer.h"

// Starts the screen on first call; later calls do nothing. False the first time it is called.
inline bool StartHeadlessScreen() {
  static bool started = false;
  if (started) return true;
  started = true;
  ::setenv("U5BACKEND", "headless", 1);
  char dir[] = "/tmp/tvbenchXXXXXX";
  if (!::mkdtemp(dir) || ::chdir(dir) != 0) std::abort();
  gLowMemBase = DpmiFirstMegabyte();
  if (ScreenInit() != 0) std::abort();
  return false;
}

// Writes the sprite files with the stored records as group 1 into the current directory and
// loads the group in a 64 KB arena.
inline void LoadSpriteGroupOne(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> ds, ifo;
  BuildSpriteFiles({}, {records}, &ds, &ifo);
  WriteFileBytes(kSpriteFileName, ds);
  WriteFileBytes("GROUP.IFO", ifo);
  SpriteArenaAllocate(1 << 16);
  ReadSpriteFileHeader();
  SpriteGroupsInit();
  LoadGr(1, kLoadAll);
}

// The reference the screen benchmarks are measured against: the seconds one memcpy of a 640 x
// 480 frame takes here (the fastest of many), measured once.
inline double FrameCopySeconds() {
  static double seconds = [] {
    std::vector<uint8_t> from(static_cast<size_t>(kFullSurfaceBytes), 1), to(static_cast<size_t>(kFullSurfaceBytes));
    double best = 1e9;
    for (int run = 0; run < 200; ++run) {
      auto start = std::chrono::steady_clock::now();
      std::memcpy(to.data(), from.data(), to.size());
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
      double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (s < best) best = s;
    }
    return best;
  }();
  return seconds;
}

// Runs body once per iteration with manual timing and reports the time per iteration as a
// multiple of one frame memcpy ("x_memcpy").
template <typename Body>
void TimeAgainstFrameCopy(benchmark::State& state, Body body) {
  double total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  if (state.iterations() > 0)
    state.counters["x_memcpy"] = total / double(state.iterations()) / FrameCopySeconds();
}
