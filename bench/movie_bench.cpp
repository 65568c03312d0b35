// The movie player's per-frame copies over a 640 x 480 frame, each beside a memcpy of the same
// bytes (the "memcpy" twins; compare the two times for the ratio): plain 8-bit on a linear
// and on a banked screen, 8-bit to 15-bit conversion, the 3:4 stretch and changed blocks with
// half the blocks marked. Also the decoding of compressed stereo audio pieces.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/movie.h"
#include "media/movie_audio.h"
#include "media/movie_blit.h"
#include "media/movie_video.h"
#include "tools/writers/movie_writer.h"

namespace {
constexpr uint32_t kW = 640, kH = 480;

struct Frame {
  std::vector<uint8_t> buffer = std::vector<uint8_t>(size_t(kW) * kH * 2, 7);
  std::vector<uint8_t> screen = std::vector<uint8_t>(size_t(kW) * kH * 2);
  std::vector<uint8_t> window = std::vector<uint8_t>(65536);
};
Frame& F() {
  static Frame f;
  return f;
}

void BankSwitch(uint32_t, uint32_t bank) {
  // Write the window back and load the new bank, as the card's window does.
  static uint32_t current = 0;
  std::memcpy(F().screen.data() + size_t(current) * 65536, F().window.data(),
              std::min<size_t>(65536, F().screen.size() - size_t(current) * 65536));
  current = bank;
  std::memcpy(F().window.data(), F().screen.data() + size_t(bank) * 65536,
              std::min<size_t>(65536, F().screen.size() - size_t(bank) * 65536));
}

void Linear(uint32_t bpp) {
  DescribeMovieScreenBanked(kW, kH, kW * bpp, 0, F().screen.data(), uint32_t(F().screen.size()),
                            0, nullptr, bpp == 2, F().screen.size());
}

void BM_Plain8Linear(benchmark::State& state) {
  Linear(1);
  for (auto _ : state) BlitMovieRegion(F().buffer.data(), kW, kH, 0, 0, kW, kH, 0, 0, 0);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Plain8Linear);

void BM_Plain8Banked(benchmark::State& state) {
  DescribeMovieScreenBanked(kW, kH, kW, 0, F().window.data(), 65536, 65536, BankSwitch, 0,
                            F().screen.size());
  for (auto _ : state) BlitMovieRegion(F().buffer.data(), kW, kH, 0, 0, kW, kH, 0, 0, 0);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Plain8Banked);

void BM_Plain8Memcpy(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(F().screen.data(), F().buffer.data(), size_t(kW) * kH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_Plain8Memcpy);

void BM_To15Bit(benchmark::State& state) {
  Linear(2);
  for (auto _ : state) BlitMovieRegion15(F().buffer.data(), kW, kH, 0, 0, kW, kH, 0, 0, 0);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_To15Bit);

void BM_To15BitMemcpy(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(F().screen.data(), F().buffer.data(), size_t(kW) * kH * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_To15BitMemcpy);

void BM_Stretch(benchmark::State& state) {
  Linear(1);
  SetMovieStretch(3);
  // 480 source bytes a line become 640 (3:4).
  for (auto _ : state) BlitMovieRegion(F().buffer.data(), kW, kH, 0, 0, 636, kH, 0, 0, 0);
  SetMovieStretch(4);
  state.SetBytesProcessed(int64_t(state.iterations()) * 636 * kH);
}
BENCHMARK(BM_Stretch);

void BM_ChangedBlocksHalf(benchmark::State& state) {
  Linear(1);
  static uint8_t* buf = nullptr;
  SetMovieMemory([](uint32_t n) { return std::calloc(1, n); }, std::free);
  InitMovieVideoBuffers(kW / 8, kH / 8, 1, 0);
  (void)buf;
  MovieVideo.RegionWidth = kW;
  MovieVideo.RegionLines = kH;
  // Alternate changed and unchanged blocks: 15 bits a word, the lowest set bit ends it.
  std::vector<uint8_t> map;
  for (int i = 0; i < 400; ++i) {
    uint16_t w = (i & 1) ? 0xAAAB : 0x5555;
    map.push_back(uint8_t(w));
    map.push_back(uint8_t(w >> 8));
  }
  for (auto _ : state)
    BlitMovieChangedBlocks(0, 0, 0, kW / 8, kH / 8, map.data(), uint32_t(map.size()), 0, 0);
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH / 2);
}
BENCHMARK(BM_ChangedBlocksHalf);

void BM_ChangedBlocksHalfMemcpy(benchmark::State& state) {
  for (auto _ : state) {
    std::memcpy(F().screen.data(), F().buffer.data(), size_t(kW) * kH / 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH / 2);
}
BENCHMARK(BM_ChangedBlocksHalfMemcpy);

void BM_QueueCompressedStereo(benchmark::State& state) {
  SetMovieMemory([](uint32_t n) { return std::calloc(1, n); }, std::free);
  SetMovieSoundDriver(0);  // a handle the player only passes on; no kit call is made here
  std::vector<int16_t> samples(2956);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 97) % 4000 - 2000);
  std::vector<uint8_t> piece = MovieAudioCompressed(samples, true);
  uint32_t n = uint32_t(samples.size() * 2);
  for (auto _ : state) {
    SetupMovieAudio(n * 40, true, 22050, true, true);
    for (int i = 0; i < 32; ++i) QueueMovieAudio(piece.data(), uint32_t(piece.size()), n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 32 * n);
}
BENCHMARK(BM_QueueCompressedStereo);
}  // namespace
