// The work of every present: the 640 x 480 frame of palette indices converted through the DAC
// into 32-bit pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/vga.h"

namespace {
void BM_PresentConversion(benchmark::State& state) {
  PlatformSetBackend(Backend::Headless);
  RealModeRegs r{};
  r.eax = 0x4F02;
  r.ebx = kVesaMode640x480;
  DpmiSimulateRealModeInt(0x10, &r);
  std::vector<uint32_t> out(size_t(kVgaWidth) * kVgaHeight);
  for (auto _ : state) {
    DisplayConvertFrame(out.data(), kVgaWidth);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kVgaWidth * kVgaHeight);
}
BENCHMARK(BM_PresentConversion);
}  // namespace
