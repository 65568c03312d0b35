// The movie player's screen copies. Every line goes through one writer that places bytes at a
// screen offset: directly on a linear screen, through the window on a banked one (switching
// the bank where a line crosses the window's end), and never past the screen memory.
#include "media/movie_blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/movie.h"
#include "media/movie_decoders.h"
#include "media/movie_video.h"
#include "platform/dpmi.h"

MovieScreenDesc MovieScreen;

namespace {

int64_t gBank = -1;  // the bank the window shows, -1 unknown

// Skips the driver call when the window already shows the bank.
void SwitchBank(uint64_t bank) {
  if (int64_t(bank) == gBank) return;
  MovieScreen.BankSwitch(MovieScreen.WindowNumber, uint32_t(bank));
  gBank = int64_t(bank);
}

// Writes n bytes at screen offset `offset`, dropping what lies past the screen memory.
void PutScreenBytes(uint64_t offset, const uint8_t* src, uint64_t n) {
  const MovieScreenDesc& s = MovieScreen;
  // Writes nothing without a window or past the memory, and clips n at its end.
  if (offset >= s.MemorySize || !s.WindowBase) return;
  n = std::min(n, s.MemorySize - offset);
  if (!s.BankSwitch) {
    std::memcpy(s.WindowBase + offset, src, n);
    return;
  }
  uint64_t gran = s.Granularity ? s.Granularity : s.WindowSize;
  // Each pass writes up to the window end, then switches bank. With granularity and window both
  // 65536, offset 65000 and n = 1000, the pass writes 536 bytes in bank 0 and 464 in bank 1.
  while (n > 0) {
    uint64_t bank = offset / gran;
    uint64_t pos = offset % gran;
    if (pos >= s.WindowSize) {
      bank += 1;
      pos = offset - bank * gran;
    }
    SwitchBank(bank);
    uint64_t part = std::min<uint64_t>(n, s.WindowSize - pos);
    std::memcpy(s.WindowBase + pos, src, part);
    src += part;
    offset += part;
    n -= part;
  }
}

// First-line offset and step of a region copy (shared by the 8-bit and 15-bit copies).
struct Placement {
  uint64_t offset;
  uint64_t step;
};
// Nonzero flags give every other screen line; bit 1 starts on the odd line. A source x in the
// right half of the row is moved back by half a row: rowBytes 640, sx 400, dx 0 gives x = 80.
Placement Place(uint32_t rowBytes, uint32_t sx, uint32_t sy, uint32_t dx, uint32_t dy,
                uint32_t flags, uint32_t bytesPerPixel) {
  uint64_t x = uint64_t(dx) + sx;
  uint64_t line = uint64_t(dy) + sy;
  uint64_t step = MovieScreen.Pitch;
  uint64_t extra = 0;
  if (flags != 0) {
    step = 2ull * MovieScreen.Pitch;
    if (flags & 1) extra = MovieScreen.Pitch;
    if (sx >= rowBytes / 2 && x >= rowBytes / 2) x -= rowBytes / 2;
  }
  // For pitch 640, dx 10, dy 5, zero source position, no flags and 1 byte per pixel, the offset is
  // 5 * 640 + 10 = 3210.
  return {line * step + x * bytesPerPixel + extra, step};
}

}  // namespace

void DescribeMovieScreen(uint32_t width, uint32_t height, uint32_t secondWidth,
                         uint32_t fullHeight) {
  // Describes the linear 64K window at 0xA0000 in the first megabyte, with no bank switch.
  constexpr uint32_t kWindowA000 = 0xA0000;
  DescribeMovieScreenBanked(width, height, width, 0, DpmiFirstMegabyte() + kWindowA000, 65536,
                            65536, nullptr, 0, 65536);
  MovieScreen.SecondWidth = secondWidth;
  MovieScreen.FullHeight = fullHeight;
}

void DescribeMovieScreenBanked(uint32_t width, uint32_t height, uint32_t pitch, uint32_t window,
                               uint8_t* windowBase, uint32_t windowSize, uint32_t granularity,
                               MovieBankSwitchFn bankSwitch, uint32_t hiColour,
                               uint64_t memorySize) {
  MovieScreenDesc& s = MovieScreen;
  s.Width = width;
  s.Height = height;
  s.FullHeight = height;
  s.SecondWidth = width;
  // Screen flag 4 doubles the pitch.
  s.Pitch = (MovieScreenFlags() & 4) ? pitch * 2 : pitch;
  s.WindowNumber = window;
  s.WindowBase = windowBase;
  s.WindowSize = windowSize;
  s.WindowEnd = windowBase ? windowBase + windowSize : nullptr;
  s.Granularity = granularity;
  // Banks per window: a 64K window with 4K granularity gives 16.
  s.BankStep = granularity ? windowSize / granularity : 1;
  s.BankSwitch = bankSwitch;
  s.HiColourScreen = hiColour;
  // Without a bank switch, only the window itself is writable.
  s.MemorySize = bankSwitch ? memorySize : std::min<uint64_t>(memorySize, windowSize);
  // An unknown bank forces a switch on the next write.
  gBank = -1;
  gMovieMayChooseMode = false;
}

void BlitMovieRegion(const uint8_t* buf, uint32_t rowBytes, uint32_t, uint32_t sx, uint32_t sy,
                     uint32_t w, uint32_t n, uint32_t dx, uint32_t dy, uint32_t flags) {
  Placement p = Place(rowBytes, sx, sy, dx, dy, flags, 1);
  const uint8_t* src = buf + uint64_t(sy) * rowBytes + sx;
  // Width is rounded down to a multiple of 4, so 322 becomes 320.
  w &= ~3u;
  // Output group j takes source bytes 3j to 3j+3: for w = 8 the line is src[0..3] followed by
  // src[3..6].
  if (MovieStretch() == 3) {
    std::vector<uint8_t> line(w);
    for (uint32_t r = 0; r < n; ++r) {
      for (uint32_t j = 0; j < w / 4; ++j)
        for (uint32_t i = 0; i < 4; ++i) line[4 * j + i] = src[3 * j + i];
      PutScreenBytes(p.offset, line.data(), w);
      src += rowBytes;
      p.offset += p.step;
    }
    return;
  }
  for (uint32_t r = 0; r < n; ++r) {
    PutScreenBytes(p.offset, src, w);
    src += rowBytes;
    p.offset += p.step;
  }
}

void BlitMovieRegion15(const uint8_t* buf, uint32_t rowBytes, uint32_t, uint32_t sx,
                       uint32_t sy, uint32_t w, uint32_t n, uint32_t dx, uint32_t dy,
                       uint32_t flags) {
  Placement p = Place(rowBytes, sx, sy, dx, dy, flags, 2);
  const uint8_t* src = buf + uint64_t(sy) * rowBytes + sx;
  std::vector<uint8_t> line(2ull * w);
  for (uint32_t r = 0; r < n; ++r) {
    for (uint32_t i = 0; i < w; ++i) {
      // Each 8-bit index becomes a 16-bit colour through MovieColourTable, written low byte first.
      uint16_t c = MovieColourTable[src[i]];
      line[2 * i] = uint8_t(c);
      line[2 * i + 1] = uint8_t(c >> 8);
    }
    PutScreenBytes(p.offset, line.data(), 2ull * w);
    src += rowBytes;
    p.offset += p.step;
  }
}

namespace {

// Copies 8-line blocks whose change-map bit is set, joining adjacent set bits into one run per
// copy. Fields interleave the lines. Returns false when the map runs out, after the rows already
// drawn.
bool ChangedBlocks(int which, uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh,
                   const uint8_t* map, uint32_t mapLen, uint32_t dx, uint32_t dy,
                   uint32_t bytesPerPixel) {
  const MovieVideoState& v = MovieVideo;
  const uint8_t* buf = which == 0 ? v.Current : v.Other;
  if (!buf) return false;
  uint32_t fields = v.FieldCount ? v.FieldCount : 1;
  uint64_t blockBytes = 8ull * bytesPerPixel;
  // A block row spans 8 * fields lines of the buffer.
  uint64_t srcBase = uint64_t(by) * 8 * fields * v.RowBytes + bx * blockBytes;
  uint64_t pitch = MovieScreen.Pitch;
  uint64_t dstBase = uint64_t(dy) * pitch + (dx & ~3u);
  ChangeMapReader bits(map, mapLen);
  for (uint32_t f = 0; f < fields; ++f) {
    for (uint32_t r = 0; r < bh; ++r) {
      uint64_t srcRow = srcBase + (uint64_t(r) * 8 * fields + f) * v.RowBytes;
      uint64_t dstRow = dstBase + (uint64_t(r) * 8 * fields + f) * pitch;
      auto copyRun = [&](uint32_t from, uint32_t to) {
        uint64_t runBytes = (to - from) * blockBytes;
        for (uint32_t l = 0; l < 8; ++l) {
          uint64_t s = srcRow + from * blockBytes + uint64_t(l) * fields * v.RowBytes;
          // Stops a run's lines once they would read past the buffer.
          if (s + runBytes > v.BufferSize) break;
          PutScreenBytes(dstRow + from * blockBytes + uint64_t(l) * fields * pitch, buf + s,
                         runBytes);
        }
      };
      int64_t runStart = -1;
      for (uint32_t c = 0; c < bw; ++c) {
        int bit = 0;
        if (!bits.Next(&bit)) return false;
        if (bit && runStart < 0) runStart = c;
        if (!bit && runStart >= 0) {
          copyRun(uint32_t(runStart), c);
          runStart = -1;
        }
      }
      // Flushes a run that reaches the right edge.
      if (runStart >= 0) copyRun(uint32_t(runStart), bw);
    }
  }
  return true;
}

}  // namespace

bool BlitMovieChangedBlocks(int which, uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh,
                            const uint8_t* map, uint32_t mapLen, uint32_t dx, uint32_t dy) {
  return ChangedBlocks(which, bx, by, bw, bh, map, mapLen, dx, dy, 1);
}

bool BlitMovieChangedBlocks16(int which, uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh,
                              const uint8_t* map, uint32_t mapLen, uint32_t dx, uint32_t dy) {
  return ChangedBlocks(which, bx, by, bw, bh, map, mapLen, dx, dy, 2);
}
