// The per-frame display-object work with many objects: the process pass and the depth sort,
// the dirty list under many moving objects, and a whole RedrawObjects.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_screen.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/pool.h"
#include "engine/redraw.h"
#include "engine/sprite.h"

namespace {
constexpr SpriteId kDot = 0x10001;

void Setup() {
  if (StartHeadlessScreen()) return;
  // Group 1: the dot, a 12 x 12 raw sprite with its hotspot in the middle.
  SpriteImage dot;
  dot.width = dot.height = 12;
  dot.hotspotX = dot.hotspotY = 6;
  dot.pixels.assign(12 * 12, 50);
  LoadSpriteGroupOne({SpriteRecord(dot, kSpriteKindRaw)});
}

// Moves its object one step along a diagonal that wraps around the screen.
void Wander(DisplayObject* o) {
  PoolFree(TakeObjectMessages(o));
  o->x = int16_t((o->x + 3) % 640);
  o->y = int16_t((o->y + 2) % 480);
}

// `count` objects spread over the screen, each with a sprite, at pseudo-random depths.
void MakeObjects(int count, bool sprites) {
  PoolInit();
  ObjectsInit();
  uint32_t seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    DisplayObject* o = CreateObject(Wander);
    o->screenFixed = 1;
    o->x = int16_t(seed % 640);
    o->y = int16_t((seed >> 10) % 480);
    o->depth = int16_t((seed >> 20) % 8);
    if (sprites) AddObjectPrim(o, NewSprFrame(kDot, 0, 0, 64));
  }
  RunObjectProcesses();
}

void Teardown() {
  ClearDirtyList();
  ObjectsShutdown();
  PoolShutdown();
}

void BM_ProcessPassAndSort(benchmark::State& state) {
  Setup();
  MakeObjects(int(state.range(0)), false);
  for (auto _ : state) {
    RunObjectProcesses();
    SortObjects();
  }
  Teardown();
}
BENCHMARK(BM_ProcessPassAndSort)->Arg(3999)->Arg(4000);

void BM_AddDirtyRectMovingObjects(benchmark::State& state) {
  const int count = int(state.range(0));
  std::vector<Rect> rects;
  uint32_t seed = 99;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    int16_t x = int16_t(seed % 620), y = int16_t((seed >> 10) % 460);
    rects.push_back(Rect{x, y, int16_t(x + 12), int16_t(y + 12)});          // old bounds
    rects.push_back(Rect{int16_t(x + 3), int16_t(y + 2), int16_t(x + 15), int16_t(y + 14)});  // new
  }
  for (auto _ : state) {
    for (const Rect& r : rects) AddDirtyRect(&r);
    benchmark::DoNotOptimize(DirtyRectCount());
    ClearDirtyList();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rects.size()));
}
BENCHMARK(BM_AddDirtyRectMovingObjects)->Arg(50)->Arg(4000);

void BM_RedrawObjects(benchmark::State& state) {
  Setup();
  MakeObjects(int(state.range(0)), true);
  for (auto _ : state) {
    RunObjectProcesses();
    RedrawObjects();
  }
  Teardown();
}
BENCHMARK(BM_RedrawObjects)->Arg(40)->Arg(400)->Arg(4000);
}  // namespace
