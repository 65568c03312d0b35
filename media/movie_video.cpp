// The movie player's frame buffers, frame display and palette helpers.
#include "media/movie_video.h"

#include <algorithm>
#include <cstring>

#include "media/movie_blit.h"
#include "media/movie_screen.h"

// 256 RGB triples; BuildMovieColourTable halves each byte to five bits, so the entries are
// expected to be levels from 0 to 63.
uint8_t MoviePalette[768];
uint16_t MovieColourTable[256];
const uint8_t BlackPalette[768] = {};
// PlaceY flips this on every call before adding that page's line offset, so one PlaceY per shown
// frame keeps the pages alternating.
uint32_t gMoviePage = 0;
uint32_t gMoviePageLine[2] = {0, 0};

namespace {
MovieBuffer gVideo[2];
MovieShowHookFn gShowHook = ShowMovieFrameDefault;
MoviePaletteHookFn gPaletteHook = UploadMoviePaletteRange;

uint32_t BytesPerPixel() { return MovieVideo.HiColour ? 2 : 1; }

// y after centring, page flip and the every-second-line layout.
int64_t PlaceY(int32_t y) {
  int64_t yy = y;
  if (y < 0) {
    // Centring example: Height 480, BufferLines 200 and flag 4 set give m 2 and yy (480 - 400) / 2
    // = 40, which the halving below turns into 20 plus half the page's line.
    int64_t m = (MovieScreenFlags() & 4) ? 2 : 1;
    yy = (int64_t(MovieScreen.Height) - int64_t(MovieVideo.BufferLines) * m) / 2;
  }
  gMoviePage = 1 - gMoviePage;
  yy += gMoviePageLine[gMoviePage];
  // The halving comes after the page line is added, so page lines are counted in full screen
  // lines.
  if (MovieScreenFlags() & 4) yy >>= 1;
  return yy;
}

// Keeps the region inside the buffer.
void ClipRegion(uint32_t* left, uint32_t* top, uint32_t* width, uint32_t* lines) {
  const MovieVideoState& v = MovieVideo;
  // A region that starts outside the buffer leaves zero width and lines; ShowMovieFrame then draws
  // nothing.
  if (*left >= v.RowBytes || *top >= v.BufferLines) {
    *width = *lines = 0;
    return;
  }
  *width = std::min(*width, v.RowBytes - *left);
  *lines = std::min(*lines, v.BufferLines - *top);
}
}  // namespace

// Any index maps onto one of the two buffers through its low bit.
MovieBuffer* MovieVideoBuffer(int i) { return &gVideo[i & 1]; }

int InitMovieVideoBuffers(uint32_t columns, uint32_t rows, uint32_t fields, uint32_t sixteen) {
  MovieVideoState& v = MovieVideo;
  v.FieldCount = uint8_t(fields);
  uint64_t bpp = sixteen ? 2 : 1;
  v.HiColour = sixteen ? 1 : 0;
  // Example: 40 columns, 25 rows, 1 field, 8-bit gives rows of 320 bytes, 200 lines and 64000
  // bytes.
  uint64_t rowBytes = 8ull * columns * bpp;
  uint64_t lines = 8ull * rows * fields;
  if (MovieScreenFlags() != 0) lines /= 2;
  uint64_t size = rowBytes * lines;
  // The size is checked in 64 bits before narrowing, so large counts cannot wrap past the limit.
  if (size > kMovieMaxBuffer) return 0;
  v.RowBytes = uint32_t(rowBytes);
  v.BufferLines = uint32_t(lines);
  // Bytes from one row of 8-line blocks to the next; FieldLineStep is the step between a block's
  // lines.
  v.BlockRowStep = uint32_t(8ull * fields * rowBytes);
  v.FieldLineStep = uint32_t(fields * rowBytes);
  v.Current = GrowMovieBuffer(&gVideo[0], uint32_t(size));
  v.Other = GrowMovieBuffer(&gVideo[1], uint32_t(size));
  v.BufferSize = uint32_t(size);
  // An empty region makes a show before any decoded frame draw nothing.
  v.RegionLeft = v.RegionTop = v.RegionWidth = v.RegionLines = 0;
  if (!v.Current || !v.Other) {
    // Both pointers are cleared together, so the null check in ShowMovieFrame stops all drawing
    // after a partial failure.
    v.Current = v.Other = nullptr;
    return 0;
  }
  // The row table scales by RowBytes, so it is rebuilt here once RowBytes is set.
  BuildMovieRowTable();
  return 1;
}

void ReleaseMovieVideoBuffers() {
  FreeMovieBuffer(&gVideo[0]);
  FreeMovieBuffer(&gVideo[1]);
  MovieVideo.Current = MovieVideo.Other = nullptr;
  MovieVideo.BufferSize = 0;
}

void SwapMovieVideoBuffers() { std::swap(MovieVideo.Current, MovieVideo.Other); }

void ShowMovieFrame(int32_t x, int32_t y, uint32_t flags) {
  const MovieVideoState& v = MovieVideo;
  if (!v.Current) return;
  uint32_t stretch = MovieStretch();
  // Example: RowBytes 320 and stretch 3 give 426, then 414, rounded down to 400, then 412.
  int64_t d = ((int64_t(v.RowBytes) * 4 / stretch - 12) & ~int64_t(15)) + 12;
  int64_t xx = x;
  if (x < 0) {
    // In hi-colour, d is halved to pixels for centring, and the x is doubled back to bytes below.
    int64_t dd = v.HiColour ? d / 2 : d;
    xx = (int64_t(MovieScreen.Width) - dd) / 2;
  }
  if (v.HiColour) xx *= 2;
  int64_t yy = PlaceY(y);
  // The screen x is rounded down to a multiple of 4 bytes.
  xx &= ~int64_t(3);
  if (xx < 0 || yy < 0) return;
  uint32_t left = v.RegionLeft, top = v.RegionTop, width = v.RegionWidth, lines = v.RegionLines;
  // Here the whole row, d bytes from column 0, is drawn instead of the region's left and width;
  // only the lines are clipped.
  if (flags == 0 && stretch == 3) {
    left = 0;
    width = uint32_t(std::max<int64_t>(d, 0));
    lines = std::min(lines, v.BufferLines > top ? v.BufferLines - top : 0);
    if (uint64_t(width) * 3 / 4 > v.RowBytes || top >= v.BufferLines) return;
  } else {
    ClipRegion(&left, &top, &width, &lines);
  }
  if (width == 0 || lines == 0) return;
  // A nonzero flags value goes straight to BlitMovieRegion and bypasses the show hook.
  if (flags != 0) {
    BlitMovieRegion(v.Current, v.RowBytes, v.BufferLines, left, top, width, lines, uint32_t(xx),
                    uint32_t(yy), flags);
  } else {
    gShowHook(v.Current, v.RowBytes, v.BufferLines, left, top, width, lines, uint32_t(xx),
              uint32_t(yy));
  }
}

bool ShowMovieChangedBlocks(int32_t x, int32_t y, const uint8_t* map, uint32_t mapLen) {
  const MovieVideoState& v = MovieVideo;
  if (!v.Current) return true;
  uint32_t bpp = BytesPerPixel();
  int64_t xx = x;
  // Centring uses the width in pixels, RowBytes / bpp, and is doubled back to bytes for 16-bit.
  if (x < 0) xx = (int64_t(MovieScreen.Width) - int64_t(v.RowBytes / bpp)) / 2;
  if (bpp == 2) xx *= 2;
  int64_t yy = PlaceY(y);
  if (xx < 0 || yy < 0) return true;
  uint32_t left = v.RegionLeft, top = v.RegionTop, width = v.RegionWidth, lines = v.RegionLines;
  ClipRegion(&left, &top, &width, &lines);
  uint32_t sx = uint32_t(v.RegionLeft + (xx & ~int64_t(3)));
  uint32_t sy = uint32_t(v.RegionTop + yy);
  // Block size in bytes and lines; the region is divided into these units, so a left of 64 at 2
  // bytes per pixel is block column 4.
  uint32_t blockW = 8 * bpp, blockH = 8u * v.FieldCount;
  auto blit = bpp == 2 ? BlitMovieChangedBlocks16 : BlitMovieChangedBlocks;
  return blit(0, left / blockW, top / blockH, width / blockW, lines / blockH, map, mapLen, sx, sy);
}

void ShowMovieFrameDefault(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t left,
                           uint32_t top, uint32_t width, uint32_t n, uint32_t x, uint32_t y) {
  // An 8-bit buffer on a hi-colour screen goes through the 15-bit blit.
  if (MovieScreen.HiColourScreen && !MovieVideo.HiColour)
    BlitMovieRegion15(buf, rowBytes, lines, left, top, width, n, x, y, 0);
  else
    BlitMovieRegion(buf, rowBytes, lines, left, top, width, n, x, y, 0);
}

void SetMovieShowHook(MovieShowHookFn hook) { gShowHook = hook ? hook : ShowMovieFrameDefault; }
void SetMoviePaletteHook(MoviePaletteHookFn hook) {
  gPaletteHook = hook ? hook : UploadMoviePaletteRange;
}

void BuildMovieColourTable() {
  if (!MovieScreen.HiColourScreen) return;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = MoviePalette + 3 * i;
    // Example: (63, 32, 0) gives 31 << 10 | 16 << 5 | 0 = 0x7E00.
    MovieColourTable[i] = uint16_t((c[0] / 2) << 10 | (c[1] / 2) << 5 | c[2] / 2);
  }
}

void UploadMoviePalette(uint32_t first, uint32_t count) {
  // Hi-colour screens never load the palette hook.
  if (!MovieScreen.HiColourScreen) gPaletteHook(MoviePalette, first, count);
}

void BlackOutMoviePalette(uint32_t first, uint32_t count) {
  if (!MovieScreen.HiColourScreen) gPaletteHook(BlackPalette, first, count);
}

bool MakeMovieGradient(const uint8_t b[6]) {
  // Both gradients are checked before either is written, so a failure leaves the palette
  // unchanged; a gradient with a zero count is skipped.
  for (int g = 0; g < 2; ++g) {
    uint32_t base = b[3 * g], n1 = b[3 * g + 1], n2 = b[3 * g + 2];
    if (n1 == 0 || n2 == 0) continue;
    // A count below 2 would divide by zero at n - 1; base + n1 * n2 over 256 would run past entry
    // 255.
    if (n1 < 2 || n2 < 2 || base + n1 * n2 > 256) return false;
  }
  for (int g = 0; g < 2; ++g) {
    uint32_t base = b[3 * g], n1 = b[3 * g + 1], n2 = b[3 * g + 2];
    if (n1 == 0 || n2 == 0) continue;
    for (uint32_t i = 0; i < n1; ++i)
      for (uint32_t j = 0; j < n2; ++j) {
        uint8_t* e = MoviePalette + 3 * (base + i * n2 + j);
        uint8_t level = uint8_t(63 * i / (n1 - 1));
        e[0] = g == 0 ? level : 0;
        e[1] = g == 0 ? 0 : level;
        // Example: n2 of 8 and j of 7 give 63 * 5 / 8 = 39.
        e[2] = uint8_t(63 * j / (n2 - 1) * 5 / 8);
      }
  }
  return true;
}

void SetMoviePaletteEntries(const uint8_t* rgb, uint32_t first, uint32_t count) {
  if (first >= 256) return;
  // Example: first 250 with count 10 copies 6 entries, staying inside the 768 bytes.
  count = std::min(count, 256 - first);
  std::memcpy(MoviePalette + 3 * first, rgb, 3ull * count);
}

void BuildMovieRowTable() {
  // Indices 128 to 255 stand for rows -128 to -1, so 255 gives -RowBytes.
  for (int i = 0; i < 256; ++i)
    MovieRowTable[i] = int32_t((i < 128 ? i : i - 256) * int64_t(MovieVideo.RowBytes));
}
