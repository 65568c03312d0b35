// Memory surfaces are flat buffers addressed by screen coordinates (pixels + y x pitch + x);
// the copies between surfaces and to the screen subtract each surface's rect origin, which is
// what lets the cursor's small surfaces 3 and 4 sit anywhere on the screen. Surface 0 is only
// reached through the screen module. Fills of rectangles clip first to the screen and the
// clip, then refuse areas that do not lie within the surface.
#include "engine/surface.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/guarded.h"
#include "engine/screen.h"
#include "engine/textures.h"

Surface gSurfaces[kSurfaceCount];
Rect DrawnRect = {0, 0, 0, 0};

namespace {
constexpr Rect kEmptyRect = {0, 0, 0, 0};
constexpr int32_t kSolidRun = 9999999;
constexpr int kPatternTexture = 15;
constexpr int kTextureMask = kTextureSide - 1;
// Shading lights of the bevel: top, left, right, bottom.
constexpr int kBevelTopLight = 96;
constexpr int kBevelLeftLight = 80;
constexpr int kBevelRightLight = 48;
constexpr int kBevelBottomLight = 32;
constexpr int kBevelWidth = 2;
constexpr int32_t kFixedOne = 65536;  // 16.16 fixed point

// The clip of the rectangle operations: C = screen narrowed to the clip, D = R narrowed to C;
// false when D is empty or does not lie within the surface.
bool ClipForFill(int s, const Rect* rect, const Rect* clip, Rect* r, Rect* d) {
  const Surface& sf = gSurfaces[s];
  *r = rect ? *rect : sf.rect;
  // With no clip the screen alone bounds the fill, and with no rect the surface's whole rect is
  // filled.
  Rect c = clip ? RectIntersect(kScreenBounds, *clip) : kScreenBounds;
  *d = RectIntersect(*r, c);
  if (RectIsEmpty(*d)) return false;
  // d is checked against the buffer's width and height, not against the surface's rect, because
  // the fills address rows through RowAddress, which takes buffer coordinates.
  return d->x1 >= 0 && d->y1 >= 0 && d->x2 <= sf.width && d->y2 <= sf.height;
}

// Fills n pixels of row y from column x, on a memory surface with one fill.
void FillSpan(int s, int y, int x, int n, uint8_t colour) {
  // Zero or negative counts, which clipped bevel shades can produce, draw nothing.
  if (n <= 0) return;
  // Screen pixels go one at a time through PutPixel, which drops each one that lies outside the
  // surface.
  if (s == kScreenSurface) {
    for (int i = 0; i < n; ++i) PutPixel(s, x + i, y, colour);
    return;
  }
  CheckedFill(RowAddress(s, y, x), colour, n, __FILE__, __LINE__);
}

// One row of the bevel: the whole row in `face`, its first `left` pixels in the left shade and
// its last `right` pixels in the right shade (counts limited to the row).
void BevelRow(int s, const Rect& d, int y, uint8_t face, int left, uint8_t leftShade, int right,
              uint8_t rightShade) {
  // The top and bottom bands of the bevel can run past the clipped area, so rows outside d are
  // skipped here rather than by the caller.
  if (y < d.y1 || y >= d.y2) return;
  int w = d.x2 - d.x1;
  FillSpan(s, y, d.x1, w, face);
  // The shades are drawn after the face, and the right after the left, so on a row narrower than
  // both counts the right shade covers the left.
  left = left > w ? w : left;
  right = right > w ? w : right;
  FillSpan(s, y, d.x1, left, leftShade);
  if (right > 0) FillSpan(s, y, d.x2 - right, right, rightShade);
}
}  // namespace

bool RectIsEmpty(const Rect& r) { return r.x1 >= r.x2 || r.y1 >= r.y2; }

Rect RectIntersect(const Rect& r, const Rect& b) {
  // When the rectangles do not meet, the result can be inverted (x1 > x2); RectIsEmpty treats that
  // as empty.
  return Rect{int16_t(Max(r.x1, b.x1)), int16_t(Max(r.y1, b.y1)), int16_t(Min(r.x2, b.x2)),
              int16_t(Min(r.y2, b.y2))};
}

bool RectsOverlap(const Rect& a, const Rect& b) {
  // The comparisons are strict: rectangles that only share an edge do not overlap, since x2 and y2
  // lie one past the area.
  return a.x1 < b.x2 && a.y1 < b.y2 && a.x2 > b.x1 && a.y2 > b.y1;
}

int PutPixel(int s, int x, int y, int colour) {
  const Surface& sf = gSurfaces[s];
  // Returns 1 and draws nothing for a pixel outside the surface's width and height.
  if (x < 0 || y < 0 || x >= sf.width || y >= sf.height) return 1;
  if (s == kScreenSurface) {
    ScreenPutPixel(x, y, colour);
    return 0;
  }
  sf.pixels[y * sf.pitch + x] = uint8_t(colour);
  return 0;
}

int PutRow(int s, const uint8_t* src, int y, int x, int n) {
  if (s == kScreenSurface) {
    // On the screen each pixel is clipped separately by PutPixel.
    for (int i = 0; i < n; ++i) PutPixel(s, x + i, y, src[i]);
    return 0;
  }
  // The caller keeps the span inside the surface.
  assert(x >= 0 && y >= 0 && n >= 0 && x + n <= gSurfaces[s].width && y < gSurfaces[s].height);
  CheckedCopy(RowAddress(s, y, x), src, n, __FILE__, __LINE__);
  return 0;
}

int GetRow(int s, uint8_t* dst, int y, int x, int n) {
  if (s == kScreenSurface) return ReadScreenRow(dst, y, x, n);
  CheckedCopy(dst, RowAddress(s, y, x), n, __FILE__, __LINE__);
  return 0;
}

uint8_t* OriginAddress(int s, int y, int x) {
  const Surface& sf = gSurfaces[s];
  // Subtracting the rect origin lets a small surface stand for a screen area: for a cursor surface
  // whose rect starts at (300, 200), screen point (300, 200) gives its first byte.
  return sf.pixels + (y - sf.rect.y1) * sf.pitch + (x - sf.rect.x1);
}

uint8_t* RowAddress(int s, int y, int x) {
  // The screen's pixels are addressed in the back buffer's memory.
  if (s == kScreenSurface) s = kBackSurface;
  return gSurfaces[s].pixels + y * gSurfaces[s].pitch + x;
}

int ClearSurface(int s, int colour) {
  if (s == kScreenSurface) return ScreenClear(colour);
  const Surface& sf = gSurfaces[s];
  int32_t n = int32_t(sf.width) * sf.height;
  if (n > 0) CheckedFill(sf.pixels, colour, n, __FILE__, __LINE__);
  return 0;
}

int FillRect(int s, const Rect* rect, int colour, const Rect* clip) {
  Rect r, d;
  if (!ClipForFill(s, rect, clip, &r, &d)) return 0;
  for (int y = d.y1; y < d.y2; ++y) FillSpan(s, y, d.x1, d.x2 - d.x1, uint8_t(colour));
  return 0;
}

int FrameRect(int s, const Rect* rect, int colour, const Rect* clip) {
  Rect r, d;
  if (!ClipForFill(s, rect, clip, &r, &d)) return 0;
  for (int y = d.y1; y < d.y2; ++y) {
    // A side is drawn only when clipping left it in place (r's edge equals d's), so a clipped box
    // shows no border along the clip line.
    if (r.x1 == d.x1) PutPixel(s, d.x1, y, colour);
    if (r.x2 == d.x2) PutPixel(s, d.x2 - 1, y, colour);
  }
  for (int x = d.x1; x < d.x2; ++x) {
    if (r.y1 == d.y1) PutPixel(s, x, d.y1, colour);
    if (r.y2 == d.y2) PutPixel(s, x, d.y2 - 1, colour);
  }
  return 0;
}

int DrawBevelBox(int s, const Rect* rect, int colour, int sunken, const Rect* clip) {
  // Drawn only on memory surfaces; on the screen nothing happens and 0 is returned.
  if (s == kScreenSurface) return 0;
  Rect r, d;
  if (!ClipForFill(s, rect, clip, &r, &d)) return 0;
  uint8_t c = uint8_t(colour);
  // Through MapLightRamp these lights pick ramps 24, 20, 12 and 8 (light x 32 / 128), so the top
  // edge is the lightest and the bottom the darkest.
  uint8_t top = MapLightRamp(kBevelTopLight)[c];
  uint8_t left = MapLightRamp(kBevelLeftLight)[c];
  uint8_t right = MapLightRamp(kBevelRightLight)[c];
  uint8_t bottom = MapLightRamp(kBevelBottomLight)[c];
  // Sunken swaps light and dark, so the top and left edges become the darker ones.
  if (sunken) {
    std::swap(top, bottom);
    std::swap(left, right);
  }
  // Each band is 2 minus the part the clip cut away: with the top clipped by 1 (r.y1 = d.y1 - 1),
  // t = 1; with 2 or more cut away, t = 0.
  int t = Max(r.y1 - d.y1 + kBevelWidth, 0);
  int b = Max(d.y2 - r.y2 + kBevelWidth, 0);
  int l = Max(r.x1 - d.x1 + kBevelWidth, 0);
  int rr = Max(d.x2 - r.x2 + kBevelWidth, 0);
  int h = d.y2 - d.y1;
  int y = d.y1;
  for (int i = 0; i < t; ++i, ++y)
    BevelRow(s, d, y, top, i + l - kBevelWidth, left, i + rr - kBevelWidth, right);
  // A box under 4 rows tall has no middle rows, and its bottom band starts right after the top
  // one.
  for (int i = 0; i < h - t - b; ++i, ++y) BevelRow(s, d, y, c, l, left, rr, right);
  // The bottom band mirrors the top one: its rows get 1 and then 0 shade pixels.
  for (int i = 0; i < b; ++i, ++y)
    BevelRow(s, d, y, bottom, b - i - 1 + l - kBevelWidth, left, b - i - 1 + rr - kBevelWidth,
             right);
  return 0;
}

int PatternFill(int s, const Rect* rect, int, const Rect* clip) {
  if (s == kScreenSurface) return 0;
  Rect r, d;
  if (!ClipForFill(s, rect, clip, &r, &d)) return 0;
  const uint8_t* texture = MapTexture(kPatternTexture);
  for (int y = d.y1; y < d.y2; ++y) {
    // The pattern is anchored at r's corner, not d's, so clipping a box does not shift its weave.
    const uint8_t* row = texture + ((y - r.y1) & kTextureMask) * kTextureSide;
    uint8_t* out = RowAddress(s, y, d.x1);
    for (int x = d.x1; x < d.x2; ++x) *out++ = row[(x - r.x1) & kTextureMask];
  }
  return 0;
}

int DrawLine(int s, Point p1, Point p2, int colour, int style, const Rect* clip) {
  // Cleared first, so every early return leaves an empty DrawnRect.
  DrawnRect = kEmptyRect;
  Rect c = clip ? RectIntersect(kScreenBounds, *clip) : kScreenBounds;
  // The +1 makes the box include both end points.
  Rect box = {int16_t(Min(p1.x, p2.x)), int16_t(Min(p1.y, p2.y)), int16_t(Max(p1.x, p2.x) + 1),
              int16_t(Max(p1.y, p2.y) + 1)};
  if (!RectsOverlap(box, c)) return 0;
  DrawnRect = RectIntersect(box, c);

  int32_t on = kSolidRun, off = kSolidRun;
  // For example, style 0xDA gives on = 3 and off = 2: three pixels drawn, two skipped, repeating.
  // On and off both 0 are taken as 1 and 1.
  if ((style & kLineDashed) == kLineDashed) {
    on = (style >> 3) & 7;
    off = style & 7;
    if (on == 0 && off == 0) on = off = 1;
  }
  int32_t run = on, gap = off;
  // Draws while run lasts, then counts gap down; nothing is drawn on the step that empties gap,
  // and both counts then restart.
  auto step = [&](int x, int y) {
    if (run > 0) {
      PutPixel(s, x, y, colour);
      --run;
      return;
    }
    if (gap > 0) --gap;
    if (gap == 0) {
      run = on;
      gap = off;
    }
  };

  // 64-bit products: across the full 16-bit coordinate range dy x i exceeds 32 bits.
  int64_t dx = p2.x - p1.x, dy = p2.y - p1.y;
  // Steps one pixel at a time along the longer axis, swapping the ends so that it always counts
  // upwards; the dash pattern therefore starts at the end with the smaller coordinate on that
  // axis.
  if (std::abs(dx) > std::abs(dy)) {
    if (dx < 0) {
      std::swap(p1, p2);
      dx = -dx;
      dy = -dy;
    }
    // h is half a step carrying dy's sign, so the truncating division rounds to the nearest pixel:
    // from (0,0) to (4,1), dx = 4 and h = 2 give y = 0, 0, 1, 1, 1.
    int64_t h = dy < 0 ? -(dx / 2) : dx / 2;
    for (int64_t i = 0; i <= dx; ++i) step(int(p1.x + i), int(p1.y + (dy * i + h) / dx));
  } else {
    if (dy < 0) {
      std::swap(p1, p2);
      dx = -dx;
      dy = -dy;
    }
    if (dy == 0) return 0;
    int64_t h = dx < 0 ? -(dy / 2) : dy / 2;
    for (int64_t i = 0; i <= dy; ++i) step(int(p1.x + (dx * i + h) / dy), int(p1.y + i));
  }
  return 0;
}

int ShadeQuad(int s, const Point p[4], int n, int light, const Rect* clip) {
  DrawnRect = kEmptyRect;
  // n counts only the points that bound DrawnRect, capped at 4; the shading below always reads all
  // four points.
  if (n < 1) return 0;
  if (n > 4) n = 4;
  Rect c = clip ? RectIntersect(kScreenBounds, *clip) : kScreenBounds;
  Rect box = {p[0].x, p[0].y, int16_t(p[0].x + 1), int16_t(p[0].y + 1)};
  for (int i = 1; i < n; ++i) {
    Rect point = {p[i].x, p[i].y, int16_t(p[i].x + 1), int16_t(p[i].y + 1)};
    RectUnion(&box, &point);
  }
  box = RectIntersect(box, c);
  if (RectIsEmpty(box)) return 0;
  DrawnRect = box;
  // On the screen only the area is recorded and nothing is shaded.
  if (s == kScreenSurface) return 0;

  // Rows run from p[0].y to p[2].y, the left edge from p[0].x to p[2].x and the right edge from
  // p[1].x to p[3].x, in 16.16 steps: p[0].x = 10 and p[2].x = 20 over 11 rows step by 655,360 /
  // 11 = 59,578.
  int32_t rows = p[2].y - p[0].y + 1;
  if (rows <= 0) return 0;
  const uint8_t* ramp = MapLightRamp(light);
  const Surface& sf = gSurfaces[s];
  int32_t spanMin = Max(c.x1, 0), spanMax = Min(c.x2, sf.width);
  int64_t left = int64_t(p[0].x) * kFixedOne, right = int64_t(p[1].x) * kFixedOne;
  int64_t stepLeft = int64_t(p[2].x - p[0].x) * kFixedOne / rows;
  int64_t stepRight = int64_t(p[3].x - p[1].x) * kFixedOne / rows;
  for (int32_t y = p[0].y; y <= p[2].y; ++y, left += stepLeft, right += stepRight) {
    // Skipped rows still advance the edges, so the edges stay in place below a clipped top.
    if (y < c.y1 || y >= c.y2 || y < 0 || y >= sf.height) continue;
    // ShiftRightSigned floors the 16.16 edge for negative positions too; each span is then cut to
    // the clip and to the surface width.
    int32_t x1 = Max(int32_t(ShiftRightSigned(left, 16)), spanMin);
    int32_t x2 = Min(int32_t(ShiftRightSigned(right, 16)), spanMax);
    uint8_t* px = RowAddress(s, y, 0);
    // Each pixel is replaced by its own colour looked up in the ramp, so the shading lightens or
    // darkens whatever is already there.
    for (int32_t x = x1; x < x2; ++x) px[x] = ramp[px[x]];
  }
  return 0;
}

int Blit(int dst, int src, const Rect* rect) {
  if (dst == kScreenSurface) return BlitToScreen(src, rect);
  if (src == kScreenSurface) return BlitFromScreen(dst, rect);
  const Surface& d = gSurfaces[dst];
  const Surface& sr = gSurfaces[src];
  // With no rect, the area starts at 0,0 and is as large as the smaller surface; it is then cut to
  // both surfaces' rects and to the screen.
  Rect r = rect ? *rect
                : Rect{0, 0, int16_t(Min(d.width, sr.width)), int16_t(Min(d.height, sr.height))};
  r = RectIntersect(RectIntersect(RectIntersect(r, d.rect), sr.rect), kScreenBounds);
  if (RectIsEmpty(r)) return 0;
  // Rows are addressed through OriginAddress, so a cursor surface and the back buffer exchange the
  // same screen area.
  for (int y = r.y1; y < r.y2; ++y)
    CheckedCopy(OriginAddress(dst, y, r.x1), OriginAddress(src, y, r.x1), r.x2 - r.x1, __FILE__,
                __LINE__);
  return 0;
}

int ScrollSurface(int s, int dx, int dy) {
  if (s == kScreenSurface) return 1;
  const Surface& sf = gSurfaces[s];
  // A shift larger than the surface moves nothing.
  if (std::abs(dx) > sf.width || std::abs(dy) > sf.height) return 0;
  // r becomes the source area whose shifted copy stays inside the surface: with dx = 3 the last 3
  // columns are dropped, and each row's n bytes land 3 bytes to the right.
  Rect r = sf.rect;
  if (dx < 0) r.x1 = int16_t(r.x1 - dx);
  if (dx > 0) r.x2 = int16_t(r.x2 - dx);
  if (dy < 0) r.y1 = int16_t(r.y1 - dy);
  if (dy > 0) r.y2 = int16_t(r.y2 - dy);
  if (RectIsEmpty(r)) return 0;
  int n = r.x2 - r.x1;
  auto moveRow = [&](int y) {
    CheckedMove(OriginAddress(s, y + dy, r.x1 + dx), OriginAddress(s, y, r.x1), n, __FILE__,
                __LINE__);
  };
  // When moving down, rows are copied bottom up so that none is overwritten before it is read;
  // CheckedMove handles the overlap within a row.
  if (dy > 0) {
    for (int y = r.y2 - 1; y >= r.y1; --y) moveRow(y);
  } else {
    for (int y = r.y1; y < r.y2; ++y) moveRow(y);
  }
  return 0;
}

void RectUnion(Rect* dst, const Rect* src) {
  // An empty source changes nothing, and an empty destination takes the source whole, so an empty
  // rect's coordinates never stretch the union.
  if (!src || RectIsEmpty(*src)) return;
  if (RectIsEmpty(*dst)) {
    *dst = *src;
    return;
  }
  *dst = Rect{int16_t(Min(dst->x1, src->x1)), int16_t(Min(dst->y1, src->y1)),
              int16_t(Max(dst->x2, src->x2)), int16_t(Max(dst->y2, src->y2))};
}

void RectKeepInside(Rect* r, const Rect* b) {
  // Pushes r right and down by whatever sticks out past b's top left, then left and up by whatever
  // sticks out past its bottom right; a rect larger than b ends aligned to b's bottom right. For
  // example, r = {-5, 0, 15, 10} on the screen moves to {0, 0, 20, 10}.
  int32_t sx = Max(0, b->x1 - r->x1), sy = Max(0, b->y1 - r->y1);
  r->x1 = int16_t(r->x1 + sx);
  r->x2 = int16_t(r->x2 + sx);
  r->y1 = int16_t(r->y1 + sy);
  r->y2 = int16_t(r->y2 + sy);
  sx = Min(0, b->x2 - r->x2);
  sy = Min(0, b->y2 - r->y2);
  r->x1 = int16_t(r->x1 + sx);
  r->x2 = int16_t(r->x2 + sx);
  r->y1 = int16_t(r->y1 + sy);
  r->y2 = int16_t(r->y2 + sy);
}

int32_t ISqrt(int32_t x, const char*, int) {
  // Digit-by-digit square root, floored. For x = 10, bit falls from 1 << 30 to 4, root becomes 4
  // and then 3 with v = 1, so 3 is returned.
  if (x <= 0) return 0;
  uint32_t v = uint32_t(x), root = 0, bit = 1u << 30;
  while (bit > v) bit >>= 2;
  while (bit != 0) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return int32_t(root);
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
