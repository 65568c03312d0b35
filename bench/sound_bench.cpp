// The sound layer's hot paths: delta decoding (beside a plain copy of the same bytes), the
// kit's mixer with one and eight voices (its share of real time), and one update pass over
// eight playing channels. Everything runs on the silent driver and the virtual clock in a
// scratch directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/datalib.h"
#include "engine/options.h"
#include "media/sound.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/soundkit.h"

namespace {
// A scratch directory holding the driver file, made the current directory once.
void EnterScratchDir() {
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarvelon-sound-bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::ofstream("HMIDRV.386") << "marker\n";
  std::ofstream("tarvelon.cfg") << "DigiDeviceID=0xE018\r\n";
  std::vector<char> codes(60000);
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = char(i % 7 == 0 ? 250 : 3);
  std::ofstream("bench.MCP", std::ios::binary).write(codes.data(), std::streamsize(codes.size()));
  PlatformSetBackend(Backend::Headless);
  ClockUseVirtual(0);
  DataPath = dir.string() + "/";
}

std::vector<uint8_t> Codes() {
  std::vector<uint8_t> v(kSndCodeBytes);
  for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t((i * 37) & 0xFF);
  return v;
}
}  // namespace

// One buffer's worth of codes decoded into samples; the counter gives the time against a
// memcpy of the same 16384 bytes.
static void BM_DeltaDecodeVsCopy(benchmark::State& state) {
  std::vector<uint8_t> codes = Codes(), out(kSndBufferBytes), copy(kSndCodeBytes);
  SoundChannel c{};
  c.mode = kSndModeMono;
  double decodeNs = 0, copyNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(SndDecodeCodes(&c, out.data(), codes.data(), kSndCodeBytes));
    auto t1 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), codes.data(), copy.size());
    benchmark::ClobberMemory();
    auto t2 = std::chrono::steady_clock::now();
    decodeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    copyNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  state.counters["decode/memcpy"] = copyNs > 0 ? decodeNs / copyNs : 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * kSndCodeBytes);
}
BENCHMARK(BM_DeltaDecodeVsCopy);

namespace {
std::vector<uint8_t> gChunk;
void Continue(int32_t driver, int32_t action, int32_t sample) {
  static SosStartSample next;
  if (action != kSosActionChunkDone) return;
  next = SosStartSample{};
  next.lpSamplePtr = gChunk.data();
  next.dwSampleSize = uint32_t(gChunk.size());
  next.wChannel = kSosChannelMono;
  next.wSampleFlags = kSosFlag16Bit | kSosFlagPan | kSosFlagPitch;
  next.wSamplePanLocation = 0x6000;
  next.dwSamplePitchAdd = 0x11000;
  next.lpCallback = Continue;
  sosDIGIContinueSample(driver, sample, &next);
}
}  // namespace

// One second of output with 1 or 8 looping voices (panned, resampled), mixed in 40 fills of
// 25 ms; "per_second_of_audio" is the mixer's time over the second it makes (the share of
// real time the mixer takes).
static void BM_KitMixOneSecond(benchmark::State& state) {
  EnterScratchDir();
  gChunk.assign(32768, 0);
  for (size_t i = 0; i < gChunk.size(); ++i) gChunk[i] = uint8_t(i * 13);
  sosDIGIInitSystem("", 0);
  SosHardware hw{};
  SosInitDriver init{};
  init.wBufferSize = 0x4000;
  int32_t driver = -1;
  if (sosDIGIInitDriver(0xE018, &hw, &init, &driver) != 0) {
    state.SkipWithError("driver did not start");
    return;
  }
  const int voices = int(state.range(0));
  for (int v = 0; v < voices; ++v) {
    SosStartSample s{};
    s.lpSamplePtr = gChunk.data();
    s.dwSampleSize = uint32_t(gChunk.size());
    s.wChannel = kSosChannelMono;
    s.wSampleFlags = kSosFlag16Bit | kSosFlagPan | kSosFlagPitch;
    s.wSamplePanLocation = uint32_t(v * 0x2000);
    s.dwSamplePitchAdd = 0x10000 + uint32_t(v) * 0x800;
    s.lpCallback = Continue;
    sosDIGIStartSample(driver, &s);
  }
  double mixNs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 40; ++i) {
      ClockAdvanceNs(25000000);
      init.lpFillHandler();
    }
    auto t1 = std::chrono::steady_clock::now();
    mixNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
  }
  state.counters["voices"] = voices;
  state.counters["per_second_of_audio"] =
      state.iterations() ? mixNs / (double(state.iterations()) * 1e9) : 0;
  sosDIGIUnInitDriver(driver, 1, 1);
  sosDIGIUnInitSystem();
}
BENCHMARK(BM_KitMixOneSecond)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// One SndUpdate with eight playing looping channels (refills, fades, volume changes).
static void BM_SndUpdateEightChannels(benchmark::State& state) {
  EnterScratchDir();
  SetOption(kOptSound, 4);
  if (SndInit() != 0) {
    state.SkipWithError("sound layer did not start");
    return;
  }
  for (int i = 0; i < 8; ++i) {
    SoundChannel* c = SndNewChannel();
    if (!c) break;
    SndSetLoops(c, -1);
    SndSetVolume(c, 0x1000);
    SndFade(c, 0x7000, 60000);
    SndOpen(c, "bench");
    SndStart(c);
  }
  for (auto _ : state) {
    ClockAdvanceNs(10000000);
    SndUpdate();
  }
  state.counters["channels"] = SndCountChannels();
  for (SoundChannel* c = SndChannelList; c; c = c->next) SndStop(c);
  SndShutdown();
}
BENCHMARK(BM_SndUpdateEightChannels);
