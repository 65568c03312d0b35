// Shared set-up of the movie player tests: movies built with the container writer and read
// from memory, the player's memory routines on the heap, the test clock and the headless
// screen.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/movie.h"
#include "media/movie_audio.h"
#include "media/movie_blit.h"
#include "media/movie_screen.h"
#include "media/movie_video.h"
#include "platform/soundkit.h"
#include "tests/media/movie_reset.h"
#include "tests/support/harness.h"
#include "tools/writers/movie_writer.h"

struct MemoryMovie {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};
inline MemoryMovie gMemoryMovie;

inline int ReadMemoryMovie(int32_t, void* buffer, uint32_t count) {
  MemoryMovie& m = gMemoryMovie;
  if (count > m.bytes.size() - m.pos) return 0;
  std::memcpy(buffer, m.bytes.data() + m.pos, count);
  m.pos += count;
  return 1;
}
inline void* HeapAlloc(uint32_t size) { return std::calloc(1, size); }
inline void HeapFree(void* p) { std::free(p); }
inline int PollGoOn() { return 0; }

// A palette of 256 entries: entry i = (i / 4, 63 - i / 4, i % 64).
inline std::vector<uint8_t> TestPalette() {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 256; ++i) {
    rgb.push_back(uint8_t(i / 4));
    rgb.push_back(uint8_t(63 - i / 4));
    rgb.push_back(uint8_t(i % 64));
  }
  return rgb;
}

// The usual start of a test movie: mode 0x101, video buffers of cols x rows blocks, a
// palette and the frame timer, closed by an end-of-chunk record.
inline void BeginTestMovie(MovieWriter& w, uint16_t cols = 40, uint16_t rows = 25) {
  w.BeginChunk();
  w.ScreenMode(0x101);
  w.Timer(8380, 8);
  w.VideoBuffers(cols, rows);
  w.Palette(0, TestPalette());
  w.EndOfChunk();
}

// One frame chunk: a block frame over the whole picture and its show record.
inline void TestFrame(MovieWriter& w, uint16_t cols = 40, uint16_t rows = 25,
                      uint16_t paletteCount = 0) {
  w.BeginChunk();
  w.AudioStep();
  w.KeepBlockFrame(0, 0, cols, rows, true);
  w.ShowFrame(0, paletteCount);
  w.EndOfChunk();
}

inline void EndTestMovie(MovieWriter& w) {
  w.BeginChunk();
  w.End();
}

class MovieTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    SosTestReset();
    SetMovieMemory(HeapAlloc, HeapFree);
    SetMovieReader(ReadMemoryMovie);
    SetMoviePoll(PollGoOn);
    ClearMovieSoundDriver();
  }
  void TearDown() override {
    ResetMoviePlayer();
    UseRealClock();
    ScratchDirTest::TearDown();
  }
  void Load(const std::vector<uint8_t>& bytes) { gMemoryMovie = {bytes, 0}; }
  int Play(const std::vector<uint8_t>& bytes, int32_t x = -1, int32_t y = -1) {
    Load(bytes);
    return PlayMovie(0, x, y, 0);
  }
};
