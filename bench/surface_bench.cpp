// The drawing hot paths over the full screen: the fill and the copy that the redraw makes for
// every changed rectangle, and the texture fill of window backgrounds.
#include <benchmark/benchmark.h>

#include "engine/screen.h"
#include "engine/startup.h"
#include "engine/surface.h"
#include "platform/backend.h"
#include "platform/dpmi.h"

namespace {
void OpenScreen() {
  static bool open = false;
  if (open) return;
  PlatformSetBackend(Backend::Headless);
  gLowMemBase = DpmiFirstMegabyte();
  open = ScreenInit() == 0;
}

// Runs one full-screen operation per iteration.
template <typename Op>
void FullScreen(benchmark::State& state, Op op) {
  OpenScreen();
  for (auto _ : state) {
    op();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFullSurfaceBytes);
}

void BM_FillRectFullScreen(benchmark::State& state) {
  int colour = 0;
  FullScreen(state, [&] { FillRect(kBackSurface, nullptr, colour++ & 0xFF, nullptr); });
}
BENCHMARK(BM_FillRectFullScreen);

void BM_BlitFullScreen(benchmark::State& state) {
  FullScreen(state, [] { Blit(kBackSurface, kBackgroundSurface, nullptr); });
}
BENCHMARK(BM_BlitFullScreen);

// The copy to the screen through the bank window, as the redraw ends every frame.
void BM_BlitToScreenFullScreen(benchmark::State& state) {
  FullScreen(state, [] { BlitToScreen(kBackSurface, nullptr); });
}
BENCHMARK(BM_BlitToScreenFullScreen);

void BM_PatternFillFullScreen(benchmark::State& state) {
  FullScreen(state, [] { PatternFill(kBackSurface, nullptr, 0, nullptr); });
}
BENCHMARK(BM_PatternFillFullScreen);
}  // namespace
