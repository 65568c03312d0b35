// The windows' share of a frame: WinDrawAll over 10 windows of 50 controls each, once with
// every window dirty (a screen just opened) and once with one control changed per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_screen.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/redraw.h"
#include "engine/window.h"

namespace {
constexpr int kWindows = 10;
constexpr int kControlsPerWindow = 50;

// Ten overlapping windows, each with rows of boxes, buttons, check boxes, gauges and lines.
std::vector<Gauge*> MakeWindows() {
  StartHeadlessScreen();
  WinResetAll();
  std::vector<Gauge*> gauges;
  for (int w = 0; w < kWindows; ++w) {
    Window* win = WinNewWindow(20 + w * 30, 20 + w * 20, 300, 260, 215, 1, nullptr);
    for (int i = 1; i < kControlsPerWindow; ++i) {
      int x = 10 + (i % 5) * 56, y = 24 + (i / 5) * 23;
      switch (i % 5) {
        case 0: WinAddBox(win, Rect{int16_t(x), int16_t(y), int16_t(x + 50), int16_t(y + 20)}, 215, 193); break;
        case 1: WinAddButton(win, "", 0, 239, x, y, 50, 20, nullptr, 0); break;
        case 2: WinAddCheckBox(win, 239, x, y, 12, 12, nullptr, 0); break;
        case 3: {
          auto* g = new Gauge(win, x, y, 50, 10, 52);
          WinGaugeSetMax(g, 50);
          gauges.push_back(g);
          break;
        }
        default: WinAddLine(win, x, y, x + 50, y + 20, 239); break;
      }
    }
  }
  return gauges;
}

void BM_WinDrawAllEveryWindowDirty(benchmark::State& state) {
  MakeWindows();
  for (auto _ : state) {
    WinInvalidateAll();
    WinUpdateAll();
    WinDrawAll(kBackSurface);
    ClearDirtyList();
  }
  WinResetAll();
}
BENCHMARK(BM_WinDrawAllEveryWindowDirty);

void BM_WinDrawAllOneControlChanged(benchmark::State& state) {
  std::vector<Gauge*> gauges = MakeWindows();
  WinUpdateAll();
  WinDrawAll(kBackSurface);
  ClearDirtyList();
  int32_t frame = 0;
  for (auto _ : state) {
    Gauge* g = gauges[size_t(frame) % gauges.size()];
    WinGaugeSetValue(g, (g->value + 7) % 50);
    ++frame;
    WinUpdateAll();
    WinDrawAll(kBackSurface);
    ClearDirtyList();
  }
  WinResetAll();
}
BENCHMARK(BM_WinDrawAllOneControlChanged);
}  // namespace
