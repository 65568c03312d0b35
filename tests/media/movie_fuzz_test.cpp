// A fixed-seed mutator over test movies through PrepMovie and StepMovie with the headless
// screen and the game's silent driver on the test clock: whatever the bytes, the player
// neither crashes nor reads or writes outside its buffers (under the sanitizers), and every
// movie ends within a bounded number of steps.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "tests/media/movie_coding_fixture.h"
#include "tests/media/movie_fixture.h"
#include "tests/media/sound_fixture.h"

namespace {

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  {
    MovieWriter w;
    BeginTestMovie(w, 8, 6);
    for (int i = 0; i < 4; ++i) {
      w.BeginChunk();
      if (i == 0) w.AudioBuffers(false, false, false, 11025, 4096);
      w.AudioData(0, 1, 64, std::vector<uint8_t>(64, uint8_t(i)));
      w.AudioSilence(0, 1, 32);
      w.AudioStep();
      // 48 block bits: the first two changed (a raw block and a copy from 8 pixels right).
      w.ChangeMap({0x01, 0xC0, 0x01, 0x00, 0x01, 0x00, 0x00, 0x10});
      w.OpcodeMap({0x00, 0x00, 0x08, 0x40});
      const uint8_t g[6] = {16, 3, 4, 40, 2, 5};
      w.Gradient(g);
      std::vector<uint8_t> packed(32, 0);
      packed[2] = 0x81;
      packed.insert(packed.begin() + 3, {1, 2, 3, 4, 5, 6});
      w.PackedPalette(packed);
      w.ChangedOffsetFrame(0, 0, 8, 6, true, std::vector<uint8_t>(64, uint8_t(i + 1)));
      w.ShowFrame(0, 16, uint16_t(i & 3));
      w.EndOfChunk();
    }
    EndTestMovie(w);
    seeds.push_back(w.Bytes());
  }
  {
    MovieWriter w;
    w.BeginChunk();
    w.ScreenMode(0x101);
    w.Timer(8380, 8);
    w.AudioBuffers(true, true, true, 22050, 4096);
    w.VideoBuffers(10, 8, 2, 0);
    w.EndOfChunk();
    for (int i = 0; i < 4; ++i) {
      w.BeginChunk();
      std::vector<int16_t> s(200, int16_t(i * 100));
      w.AudioData(0, 1, 400, MovieAudioCompressed(s, true));
      w.AudioStep();
      std::vector<uint8_t> entries;
      for (int b = 0; b < 2 * 10 * 8; ++b) entries.insert(entries.end(), {0x00, 0xC0});
      w.OffsetFrame(0, 0, 10, 8, i & 1, entries);
      w.KeepBlockFrame(1, 1, 4, 4, false);
      w.ShowFrame(0, 0, 2);
      w.EndOfChunk();
    }
    EndTestMovie(w);
    seeds.push_back(w.Bytes());
  }
  return seeds;
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& in, std::mt19937& rng) {
  std::vector<uint8_t> m = in;
  int edits = 1 + int(rng() % 6);
  for (int e = 0; e < edits && !m.empty(); ++e) {
    size_t at = 26 + rng() % (m.size() > 26 ? m.size() - 26 : 1);
    if (at >= m.size()) at = m.size() - 1;
    switch (rng() % 5) {
      case 0: m[at] = uint8_t(rng()); break;               // a byte changed
      case 1: m[at] ^= uint8_t(1u << (rng() % 8)); break;   // a bit flipped
      case 2:                                              // a length made larger or 0
        if (at + 1 < m.size()) {
          uint16_t v = uint16_t(rng() % 3 == 0 ? 0 : rng());
          m[at] = uint8_t(v);
          m[at + 1] = uint8_t(v >> 8);
        }
        break;
      case 3: m.resize(at); break;                         // cut
      case 4: m.insert(m.begin() + long(at), uint8_t(rng())); break;
    }
  }
  return m;
}

class MovieFuzzTest : public SoundTest {};

TEST_F(MovieFuzzTest, MutatedMoviesEndCleanly) {
  StartWithCard();
  SetMovieMemory(HeapAlloc, HeapFree);
  SetMovieReader(ReadMemoryMovie);
  std::vector<std::vector<uint8_t>> seeds = Seeds();
  for (const std::vector<uint8_t>& s : seeds) {  // unchanged, the seeds play to their end
    gMemoryMovie = {s, 0};
    ASSERT_EQ(PrepMovie(0, -1, -1, 0), 0);
    int r = 0, frames = 0;
    while ((r = StepMovie()) == 0) ++frames;
    EXPECT_EQ(r, -1);
    EXPECT_EQ(frames, 4);
  }
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    gMemoryMovie = {Mutate(seeds[seed % seeds.size()], rng), 0};
    int r = PrepMovie(0, -1, -1, 0);
    int steps = 0;
    while (r == 0 && steps < 200) {
      r = StepMovie();
      ++steps;
    }
    ASSERT_LT(steps, 200) << "seed " << seed;
    EXPECT_NE(r, 0) << "seed " << seed;
    StopMovie();
  }
  FreeMovieBuffers();
}

// The coverage movies and the game's own movies (their first 60 KB), mutated the same way.
TEST_F(MovieFuzzTest, MutatedCodedMoviesEndCleanly) {
  StartWithCard();
  SetMovieMemory(HeapAlloc, HeapFree);
  SetMovieReader(ReadMemoryMovie);
  std::vector<std::vector<uint8_t>> frames, seeds;
  seeds.push_back(Cov8Movie(&frames));
  seeds.push_back(CovOffMovie(&frames));
  for (const char* name : {"jxlogo.mve", "introeng.mve"}) {
    std::ifstream f(GameDir() + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 60000u) << name;
    bytes.resize(60000);
    seeds.push_back(bytes);
  }
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    gMemoryMovie = {Mutate(seeds[seed % seeds.size()], rng), 0};
    int r = PrepMovie(0, -1, -1, 0);
    int steps = 0;
    while (r == 0 && steps < 300) {
      r = StepMovie();
      ++steps;
    }
    ASSERT_LT(steps, 300) << "seed " << seed;
    EXPECT_NE(r, 0) << "seed " << seed;
    StopMovie();
  }
  FreeMovieBuffers();
}

}  // namespace
