// The movie video decoders over frames of 320 x 200 and 640 x 480: streams of a single block
// opcode (11, 9, 10, 2, 5, 14), a realistic mix coded by the movie encoder, offset and
// changed-offset frames and 16-bit block frames, each reporting blocks and pixels a second;
// the "Memcpy" twins copy the same frame's bytes (compare the times for the ratio). Also the
// whole logo movie through PlayMovie on the headless screen with the silent driver and the
// virtual clock, in frames a second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "media/movie.h"
#include "media/movie_audio.h"
#include "media/movie_decoders.h"
#include "media/movie_file.h"
#include "media/movie_video.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "tools/writers/movie_encoder.h"

namespace {

// Holds one pair of frame buffers sized for a picture of w x h pixels at b bytes a pixel; cur
// starts filled with 3 and oth with 5, so the two differ before any decode.
struct Buffers {
  // Measured in 8 x 8 blocks: 640 x 480 gives 80 x 60, and 320 x 200 gives 40 x 25.
  uint32_t cols, rows, bpp;
  std::vector<uint8_t> cur, oth;
  Buffers(uint32_t w, uint32_t h, uint32_t b)
      : cols(w / 8), rows(h / 8), bpp(b), cur(size_t(w) * h * b, 3), oth(cur.size(), 5) {}
  // Points the global MovieVideo at this object's vectors through raw pointers, so the Buffers
  // must stay alive and unresized while anything decodes through MovieVideo.
  void Bind() {
    MovieVideo.FieldCount = 1;
    MovieVideo.HiColour = bpp == 2;
    MovieVideo.RowBytes = cols * 8 * bpp;
    MovieVideo.BufferLines = rows * 8;
    MovieVideo.BufferSize = uint32_t(cur.size());
    MovieVideo.Current = cur.data();
    MovieVideo.Other = oth.data();
    // Runs after every field above is set, so it sees this buffer's row size and line count.
    BuildMovieRowTable();
  }
};

// A frame of one block opcode over the buffer less a border of one block (so every motion
// source stays inside): the map and the stream.
void SingleOpcode(benchmark::State& state, int op, uint32_t w, uint32_t h) {
  Buffers b(w, h, 1);
  b.Bind();
  // Taking one block off each side: 320 x 200 gives 38 x 23 = 874 blocks, and 640 x 480 gives 78 x
  // 58 = 4524.
  uint32_t cols = b.cols - 2, rows = b.rows - 2, blocks = cols * rows;
  // Each map byte holds the opcode in both nibbles, one block each, so cols / 2 bytes cover a row;
  // both sizes give an even cols (38 and 78).
  std::vector<uint8_t> map(size_t(cols / 2) * rows, uint8_t(op | op << 4));
  std::vector<uint8_t> data;
  // Seeding with the opcode makes each opcode's stream the same on every run.
  std::mt19937 rng(op);
  for (uint32_t k = 0; k < blocks; ++k) {
    switch (op) {
      // Data bytes per block, by opcode: 2 takes one byte below 56, 5 two signed bytes in -7..7, 9
      // twenty bytes, 10 four groups of eight, 11 sixty-four and 14 one.
      case 2: data.push_back(uint8_t(rng() % 56)); break;
      case 5: data.push_back(uint8_t(int8_t(int(rng() % 15) - 7))); data.push_back(uint8_t(int8_t(int(rng() % 15) - 7))); break;
      case 9:
        data.push_back(10); data.push_back(11); data.push_back(12); data.push_back(13);
        for (int i = 0; i < 16; ++i) data.push_back(uint8_t(rng()));
        break;
      case 10:
        for (int q = 0; q < 4; ++q) {
          data.push_back(10); data.push_back(11); data.push_back(12); data.push_back(13);
          for (int i = 0; i < 4; ++i) data.push_back(uint8_t(rng()));
        }
        break;
      case 11: for (int i = 0; i < 64; ++i) data.push_back(uint8_t(rng())); break;
      case 14: data.push_back(uint8_t(rng())); break;
    }
  }
  for (auto _ : state) {
    // The origin (1, 1) in blocks places the stream inside the one-block border.
    bool ok = DecodeBlockFrame({map.data(), uint32_t(map.size())}, {data.data(), uint32_t(data.size())}, 1, 1, cols, rows);
    benchmark::DoNotOptimize(ok);
  }
  // An iteration-invariant rate multiplies the count by the iterations and divides by the time, so
  // these read as blocks and pixels a second.
  state.counters["blocks"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pixels"] = benchmark::Counter(double(blocks) * 64, benchmark::Counter::kIsIterationInvariantRate);
}

// A baseline copy of the same frame size: 640 x 480 at 2 bytes is 614,400 bytes a copy.
void Memcpy(benchmark::State& state, uint32_t w, uint32_t h, uint32_t bpp) {
  std::vector<uint8_t> a(size_t(w) * h * bpp, 1), c(a.size());
  for (auto _ : state) {
    std::memcpy(c.data(), a.data(), a.size());
    // Keeps the compiler from dropping the copy, since nothing reads c.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}

// Gives each opcode two benchmarks, at 320 x 200 and at 640 x 480.
#define OPCODE_BENCH(op)                                                              \
  void BM_Opcode##op##_320x200(benchmark::State& s) { SingleOpcode(s, op, 320, 200); } \
  BENCHMARK(BM_Opcode##op##_320x200);                                                 \
  void BM_Opcode##op##_640x480(benchmark::State& s) { SingleOpcode(s, op, 640, 480); } \
  BENCHMARK(BM_Opcode##op##_640x480);
OPCODE_BENCH(11)
OPCODE_BENCH(9)
OPCODE_BENCH(10)
OPCODE_BENCH(2)
OPCODE_BENCH(5)
OPCODE_BENCH(14)

void BM_Memcpy_320x200(benchmark::State& s) { Memcpy(s, 320, 200, 1); }
BENCHMARK(BM_Memcpy_320x200);
void BM_Memcpy_640x480(benchmark::State& s) { Memcpy(s, 640, 480, 1); }
BENCHMARK(BM_Memcpy_640x480);
void BM_Memcpy16_640x480(benchmark::State& s) { Memcpy(s, 640, 480, 2); }
BENCHMARK(BM_Memcpy16_640x480);

// A picture with gradients, flat areas, a moving shape and noise, as the encoder's tests use.
std::vector<uint8_t> Picture(uint32_t w, uint32_t h, uint32_t bpp, int f) {
  std::vector<uint8_t> px(size_t(w) * h * bpp);
  std::mt19937 rng{uint32_t(f)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      int sx = int(x) - 40 - 4 * f, sy = int(y) - 30 - 3 * f;
      // Regions, checked in order: a 48 x 48 square valued 200 that moves 4 cells right and 3 down
      // a frame, 32 x 32 noise in the top-right corner, a gradient below 160 in the top half, and
      // values 160..166 in 16 x 16 tiles below it. At frame 0, pixel (0, 0) is 0.
      uint32_t c = (sx >= 0 && sx < 48 && sy >= 0 && sy < 48) ? 200u
                   : (x >= w - 32 && y < 32)                 ? rng() % 256
                   : (y < h / 2)                             ? (x / 3 + y / 5 + uint32_t(f)) % 160
                                                             : (x / 16 + y / 16) % 7 + 160;
      if (bpp == 2) {
        // For 16-bit frames the value is spread into 15 bits and stored low byte first; for
        // example 200 gives 26200 (0x6658), stored as 0x58 then 0x66.
        uint32_t c15 = (c * 131) & 0x7FFF;
        px[(size_t(y) * w + x) * 2] = uint8_t(c15);
        px[(size_t(y) * w + x) * 2 + 1] = uint8_t(c15 >> 8);
      } else {
        px[size_t(y) * w + x] = uint8_t(c);
      }
    }
  return px;
}

// Picks which encoder output the second frame is coded as, and which decoder reads it; only kMix16
// uses 2 bytes a pixel.
enum Kind { kMix, kMix16, kOffsets, kChanged };

// Codes the first frame, then times the decoding of the second from the buffers as the
// first left them.
void Coded(benchmark::State& state, Kind kind, uint32_t w, uint32_t h) {
  uint32_t bpp = kind == kMix16 ? 2 : 1;
  MovieVideoEncoder enc(w / 8, h / 8, 1, bpp == 2);
  MovieRegion all{0, 0, uint16_t(w / 8), uint16_t(h / 8)};
  std::vector<uint8_t> f0 = Picture(w, h, bpp, 0), f1 = Picture(w, h, bpp, 1);
  // Coding frame 0 first leaves the encoder's buffer holding it, so frame 1 is coded as a change
  // from that picture.
  enc.Blocks(f0, all, false);
  // The buffer as frame 0 left it, which each iteration restores before decoding.
  std::vector<uint8_t> start = enc.Current();
  MovieBlockFrameCode blocks;
  std::vector<uint8_t> offsets;
  MovieChangedOffsetCode changed;
  if (kind == kOffsets) offsets = enc.Offsets(f1, all, false);
  else if (kind == kChanged) changed = enc.ChangedOffsets(f1, all, false);
  else blocks = enc.Blocks(f1, all, false);
  Buffers b(w, h, bpp);
  b.Bind();
  for (auto _ : state) {
    // The restore runs untimed and makes every decode start from the same picture; only cur is
    // copied back.
    state.PauseTiming();
    std::memcpy(b.cur.data(), start.data(), start.size());
    state.ResumeTiming();
    bool ok;
    if (kind == kOffsets) {
      // Unlike SingleOpcode, these decode the whole frame from block (0, 0).
      ok = DecodeOffsetFrame({offsets.data(), uint32_t(offsets.size())}, 0, 0, all.width, all.height);
    } else if (kind == kChanged) {
      ok = DecodeChangedOffsetFrame({changed.changeMap.data(), uint32_t(changed.changeMap.size())},
                                    {changed.entries.data(), uint32_t(changed.entries.size())},
                                    {changed.raw.data(), uint32_t(changed.raw.size())}, 0, 0,
                                    all.width, all.height);
    } else {
      MovieBytes map{blocks.map.data(), uint32_t(blocks.map.size())};
      MovieBytes data{blocks.data.data(), uint32_t(blocks.data.size())};
      ok = bpp == 2 ? DecodeBlockFrame16(map, data, 0, 0, all.width, all.height)
                    : DecodeBlockFrame(map, data, 0, 0, all.width, all.height);
    }
    if (!ok) state.SkipWithError("the frame did not decode");
  }
  // Every block of the frame counts: 640 x 480 is 4800 blocks, or 307,200 pixels.
  double blocksPerFrame = double(w / 8) * (h / 8);
  state.counters["blocks"] = benchmark::Counter(blocksPerFrame, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pixels"] = benchmark::Counter(blocksPerFrame * 64, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Mix_320x200(benchmark::State& s) { Coded(s, kMix, 320, 200); }
BENCHMARK(BM_Mix_320x200);
void BM_Mix_640x480(benchmark::State& s) { Coded(s, kMix, 640, 480); }
BENCHMARK(BM_Mix_640x480);
// A 16-bit frame of 640 x 480 holds more than one record can; 320 x 200 fits.
void BM_Mix16_320x200(benchmark::State& s) { Coded(s, kMix16, 320, 200); }
BENCHMARK(BM_Mix16_320x200);
void BM_OffsetFrame_640x480(benchmark::State& s) { Coded(s, kOffsets, 640, 480); }
BENCHMARK(BM_OffsetFrame_640x480);
void BM_ChangedOffsetFrame_640x480(benchmark::State& s) { Coded(s, kChanged, 640, 480); }
BENCHMARK(BM_ChangedOffsetFrame_640x480);

// ---- the logo movie through the player ----

std::vector<uint8_t> gMovie;
// The read position in gMovie; ReadMovie only ever moves it forward.
size_t gPos = 0;
int ReadMovie(int32_t, void* buffer, uint32_t count) {
  // Comparing against the bytes left rather than adding to gPos cannot overflow while gPos stays
  // within size; with 1000 bytes, gPos 990 and count 20, it returns 0 and leaves gPos as it was.
  if (count > gMovie.size() - gPos) return 0;
  std::memcpy(buffer, gMovie.data() + gPos, count);
  gPos += count;
  return 1;
}
// calloc hands the player zero-filled memory.
void* Alloc(uint32_t n) { return std::calloc(1, n); }
void Free(void* p) { std::free(p); }
// Always 0, so every play sees the same poll result.
int Poll() { return 0; }

void BM_LogoMovie(benchmark::State& state) {
  // Game directory path supplied at build time; a missing or empty file leaves gMovie empty.
  std::ifstream f(std::string(TARVELON_GAME_DIR) + "/jxlogo.mve", std::ios::binary);
  gMovie.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  if (gMovie.empty()) {
    state.SkipWithError("no jxlogo.mve in the game directory");
    return;
  }
  // All of these are set before the first PlayMovie.
  PlatformSetBackend(Backend::Headless);
  ClockUseVirtual(0);
  SetMovieMemory(Alloc, Free);
  SetMovieReader(ReadMovie);
  SetMoviePoll(Poll);
  ClearMovieSoundDriver();
  uint32_t frames = 0;
  for (auto _ : state) {
    // Without this reset, the second play would start reading at the end of the file and fail.
    gPos = 0;
    // Any nonzero result counts as a failed play.
    if (PlayMovie(0, -1, -1, 0) != 0) state.SkipWithError("the movie did not play");
    uint32_t shown = 0;
    GetMovieFrameCounts(&shown, nullptr);
    // Keeps the frames shown by the last play, which the counter below turns into frames a second.
    frames = shown;
  }
  // Runs once, after the last play.
  FreeMovieBuffers();
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LogoMovie)->Unit(benchmark::kMillisecond);

}  // namespace
