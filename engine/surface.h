// Surfaces and drawing primitives. Five numbered surfaces: 0 the screen (reached through the
// screen module's bank window), 1 the background buffer, 2 the back buffer of the redraw, 3 and
// 4 the mouse cursor's saved background and composition. Every primitive takes the surface
// number first, works in screen coordinates and is clipped to a clip rectangle and the screen.
#pragma once
#include <cstdint>
#include <type_traits>

// x2 and y2 lie one past the last column and row; empty when x1 >= x2 or y1 >= y2.
struct Rect {
  int16_t x1, y1, x2, y2;
};

struct Point {
  int16_t x, y;
};

// A point passed as one 32-bit value, x in the low half.
inline int32_t PointValue(Point p) {
  return int32_t(uint32_t(uint16_t(p.x)) | uint32_t(uint16_t(p.y)) << 16);
}
inline Point PointFromValue(int32_t v) {
  return Point{int16_t(uint16_t(uint32_t(v))), int16_t(uint16_t(uint32_t(v) >> 16))};
}

struct Surface {
  uint8_t* pixels;  // row r starts at pixels + r x pitch
  Rect rect;        // the surface's place in screen coordinates
  int16_t height;
  int16_t width;
  int16_t pitch;
};

constexpr int kSurfaceCount = 5;
constexpr int kScreenSurface = 0;
constexpr int kBackgroundSurface = 1;
constexpr int kBackSurface = 2;
constexpr int kCursorSaveSurface = 3;
constexpr int kCursorImageSurface = 4;
constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 480;
constexpr int32_t kFullSurfaceBytes = int32_t(kScreenWidth) * kScreenHeight;  // 307,200
constexpr int32_t kCursorSurfaceBytes = 1000;
constexpr Rect kScreenBounds = {0, 0, kScreenWidth, kScreenHeight};

extern Surface gSurfaces[kSurfaceCount];
// The screen area touched by the last line, shaded area, sprite or text drawn.
extern Rect DrawnRect;

// Line styles: dashed when both top bits are set, on = bits 3-5, off = bits 0-2.
constexpr int kLineDashed = 0xC0;
constexpr int kLineSolid = 0;

bool RectIsEmpty(const Rect& r);
// r narrowed to bounds (the intersection, possibly empty).
Rect RectIntersect(const Rect& r, const Rect& bounds);
bool RectsOverlap(const Rect& a, const Rect& b);

int PutPixel(int surface, int x, int y, int colour);
int PutRow(int surface, const uint8_t* src, int y, int x, int n);
int GetRow(int surface, uint8_t* dst, int y, int x, int n);
uint8_t* RowAddress(int surface, int y, int x);
// Buffer address of screen pixel (x, y) of a memory surface, relative to its rect origin.
uint8_t* OriginAddress(int surface, int y, int x);
int ClearSurface(int surface, int colour);
int FillRect(int surface, const Rect* rect, int colour, const Rect* clip);
int FrameRect(int surface, const Rect* rect, int colour, const Rect* clip);
int DrawBevelBox(int surface, const Rect* rect, int colour, int sunken, const Rect* clip);
// Box styles, as window boxes and display objects give them: bits 0-2 must be 1 to draw; 0x80
// bevelled (0x40 sunken); else 0x40 filled.
constexpr uint8_t kBoxStyleMask = 0x07;
constexpr uint8_t kBoxDraw = 0x01;
constexpr uint8_t kBoxBevel = 0x80;
constexpr uint8_t kBoxSunkenOrFilled = 0x40;
int PatternFill(int surface, const Rect* rect, int unused, const Rect* clip);
int DrawLine(int surface, Point p1, Point p2, int colour, int style, const Rect* clip);
int ShadeQuad(int surface, const Point points[4], int boundsPoints, int light, const Rect* clip);
int Blit(int destination, int source, const Rect* rect);
int ScrollSurface(int surface, int dx, int dy);
void RectUnion(Rect* destination, const Rect* source);
void RectKeepInside(Rect* rect, const Rect* bounds);

int32_t ISqrt(int32_t x, const char* file, int line);
int32_t Min(int32_t a, int32_t b);
int32_t Max(int32_t a, int32_t b);

// Arithmetic right shift (rounding towards minus infinity), the one way signed values are
// shifted right.
template <typename T>
constexpr T ShiftRightSigned(T v, int n) {
  using U = std::make_unsigned_t<T>;
  return v >= 0 ? T(U(v) >> n) : T(-T((U(-(v + 1)) >> n) + 1));
}
