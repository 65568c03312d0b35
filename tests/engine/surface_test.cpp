/*
 * Exercises the 8-bit drawing routines on fixture surfaces: bevel boxes, dashed and clipped lines,
 * quad shading, fills, frames, pattern fills, scrolling, blits between surfaces, and the rect and
 * integer helpers. Most tests draw onto surface 1, which SetUp clears to 0, then read pixels back
 * through At. Several also check DrawnRect, which DrawLine and ShadeQuad leave holding the area
 * they report as drawn. DistinctRamps loads a grey palette so that light ramps give different
 * entries for one colour, which lets BevelRow tell the bevel shades apart by value. Surfaces 3 and
 * 4 are reshaped in place by the tests that use them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/surface.h"
#include "engine/textures.h"
#include "tests/engine/screen_fixture.h"

namespace {
class SurfaceTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // A clear surface is what BevelRow shows as '.' and what every "untouched pixel" check
    // compares against.
    ClearSurface(1, 0);
  }
  // Row y of surface 1 from x1 to x2 (exclusive) as characters: '.' for 0, else 'T', 'L', 'R',
  // 'B' for the bevel shades of colour c and 'c' for c itself.
  std::string BevelRow(int y, int x1, int x2, uint8_t c, bool sunken) {
    // Each side of the bevel takes its own ramp of colour c; the letters only mean something while
    // these four values differ, which is why the tests assert two of the pairs before drawing.
    uint8_t top = MapLightRamp(96)[c], left = MapLightRamp(80)[c];
    uint8_t right = MapLightRamp(48)[c], bottom = MapLightRamp(32)[c];
    // A sunken box draws with the shades exchanged, so swapping them here lets one expected string
    // describe positions for both styles.
    if (sunken) {
      std::swap(top, bottom);
      std::swap(left, right);
    }
    std::string s;
    for (int x = x1; x < x2; ++x) {
      uint8_t v = At(1, x, y);
      // The first match wins, so if two shades happened to be equal a pixel would show the earlier
      // letter; '?' marks a value that is none of them.
      s += v == 0 ? '.' : v == top ? 'T' : v == left ? 'L' : v == right ? 'R' : v == bottom ? 'B' : v == c ? 'c' : '?';
    }
    return s;
  }
};

// Distinct shades for colour 200 in a palette where each ramp maps to a different entry.
void DistinctRamps() {
  // Entry i gets all three components equal to i, so every entry has a different brightness; the
  // ASSERT_NE checks in the tests confirm the ramps really differ instead of relying on this.
  uint8_t pal[768];
  for (int i = 0; i < 256; ++i) pal[3 * i] = pal[3 * i + 1] = pal[3 * i + 2] = uint8_t(i);
  SetPaletteEntries(pal, 0, 256);
}

TEST_F(SurfaceTest, BevelBoxRowsOfAnUnclippedBox) {
  DistinctRamps();
  const uint8_t c = 200;
  ASSERT_NE(MapLightRamp(96)[c], MapLightRamp(80)[c]);
  ASSERT_NE(MapLightRamp(48)[c], MapLightRamp(32)[c]);
  Rect r = {10, 20, 20, 30};
  DrawBevelBox(1, &r, c, 0, nullptr);
  // The bands are two pixels thick with mitred corners: the outer top and bottom rows run the full
  // width, while their inner rows give the first and last pixel to the side bands.
  const char* expected[10] = {"TTTTTTTTTT", "LTTTTTTTTR", "LLccccccRR", "LLccccccRR", "LLccccccRR",
                              "LLccccccRR", "LLccccccRR", "LLccccccRR", "LBBBBBBBBR", "BBBBBBBBBB"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(BevelRow(20 + i, 10, 20, c, false), expected[i]) << "row " << i;
  // The rect is half-open, so row 19 and columns 9 and 20 lie just outside it and must stay 0.
  EXPECT_EQ(BevelRow(19, 9, 21, c, false), "............");
  EXPECT_EQ(BevelRow(25, 9, 10, c, false) + BevelRow(25, 20, 21, c, false), "..");

  ClearSurface(1, 0);
  DrawBevelBox(1, &r, c, 1, nullptr);  // sunken: shades exchanged
  // BevelRow is told the box is sunken, so "T" here means the shade the top of a sunken box should
  // get.
  EXPECT_EQ(BevelRow(20, 10, 20, c, true), "TTTTTTTTTT");
  EXPECT_EQ(BevelRow(24, 10, 20, c, true), "LLccccccRR");
}

TEST_F(SurfaceTest, BevelBoxClippedAtTheTopStartsInsideTheBand) {
  DistinctRamps();
  Rect r = {10, 20, 20, 30};
  // The bevel is laid out on the clipped rect: row 21 becomes the full outer top row and row 22 is
  // already interior, so only one top row shows.
  Rect clip = {0, 21, 640, 480};
  DrawBevelBox(1, &r, 200, 0, &clip);
  EXPECT_EQ(BevelRow(20, 10, 20, 200, false), "..........");
  EXPECT_EQ(BevelRow(21, 10, 20, 200, false), "TTTTTTTTTT");
  EXPECT_EQ(BevelRow(22, 10, 20, 200, false), "LLccccccRR");
  EXPECT_EQ(BevelRow(29, 10, 20, 200, false), "BBBBBBBBBB");
}

TEST_F(SurfaceTest, BevelBoxSmallerThanItsBorderStaysInsideItsRect) {
  DistinctRamps();
  // A 3 x 3 rect is smaller than two two-pixel bands; the loop checks an 8 x 8 area around it for
  // any write outside [10,13) x [20,23).
  Rect r = {10, 20, 13, 23};
  DrawBevelBox(1, &r, 200, 0, nullptr);
  for (int y = 18; y < 26; ++y)
    for (int x = 8; x < 16; ++x)
      if (x < 10 || x >= 13 || y < 20 || y >= 23) {
        EXPECT_EQ(At(1, x, y), 0) << x << "," << y;
      }
}

TEST_F(SurfaceTest, LineDashes) {
  struct Case {
    int style;
    const char* row;
  } cases[] = {
      {kLineSolid, "XXXXXXXXXXXX"},
      {0xC0, "X.X.X.X.X.X."},         // on 1, off 1
      {0xDA, "XXX..XXX..XX"},         // on 3, off 2
      {0xD8, "XXX.XXX.XXX."},         // off 0 still leaves a one-step gap
  };
  for (const Case& c : cases) {
    // Cleared per case so the pixels of an earlier style do not show through.
    ClearSurface(1, 0);
    // The line runs from x 0 to 11 inclusive, giving the 12 pixels each expected row describes.
    DrawLine(1, Point{0, 5}, Point{11, 5}, 9, c.style, nullptr);
    std::string row;
    for (int x = 0; x < 12; ++x) row += At(1, x, 5) ? 'X' : '.';
    EXPECT_EQ(row, c.row) << "style " << c.style;
  }
}

TEST_F(SurfaceTest, LineClipBoundsOnlyTheDrawnRect) {
  // Pixels 0 to 10 are written even though the clip ends at x 5; the clip only narrows the
  // reported DrawnRect to {0, 5, 5, 6}.
  Rect clip = {0, 0, 5, 480};
  DrawLine(1, Point{-10, 5}, Point{10, 5}, 7, kLineSolid, &clip);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(At(1, x, 5), 7) << x;
  EXPECT_EQ(At(1, 11, 5), 0);
  EXPECT_EQ(DrawnRect.x1, 0);
  EXPECT_EQ(DrawnRect.y1, 5);
  EXPECT_EQ(DrawnRect.x2, 5);
  EXPECT_EQ(DrawnRect.y2, 6);

  // A clip that the line never crosses leaves DrawnRect empty.
  Rect away = {100, 100, 200, 200};
  DrawLine(1, Point{0, 0}, Point{50, 50}, 7, kLineSolid, &away);
  EXPECT_TRUE(RectIsEmpty(DrawnRect));
}

TEST_F(SurfaceTest, LineStepsAndEqualPoints) {
  // Equal end points write no pixel, yet DrawnRect still covers the single point from x 4 to 5.
  DrawLine(1, Point{4, 4}, Point{4, 4}, 7, kLineSolid, nullptr);
  EXPECT_EQ(At(1, 4, 4), 0);
  EXPECT_EQ(DrawnRect.x1, 4);
  EXPECT_EQ(DrawnRect.x2, 5);
  // A shallow line rounds to the nearest row; drawn backwards it gives the same pixels.
  DrawLine(1, Point{10, 10}, Point{14, 12}, 7, kLineSolid, nullptr);
  std::vector<int> ys;
  for (int x = 10; x <= 14; ++x)
    for (int y = 10; y <= 12; ++y)
      if (At(1, x, y)) ys.push_back(y);
  // Exact rows along the line are 10, 10.5, 11, 11.5 and 12, one pixel per column; the halves at x
  // 11 and 13 land on rows 11 and 12.
  EXPECT_EQ(ys, (std::vector<int>{10, 11, 11, 12, 12}));
  // Ten rows up and two columns across: one pixel for each of the 11 rows. The box it counts in (x
  // 20 to 22) misses the earlier line at x 10 to 14.
  DrawLine(1, Point{20, 20}, Point{22, 10}, 7, kLineSolid, nullptr);  // steep, going up
  int count = 0;
  for (int y = 10; y <= 20; ++y)
    for (int x = 20; x <= 22; ++x) count += At(1, x, y) != 0;
  EXPECT_EQ(count, 11);
}

TEST_F(SurfaceTest, LineAcrossTheWholeCoordinateRange) {
  // Its steps multiply to more than 32 bits; the visible part still lies on the diagonal.
  DrawLine(1, Point{-32000, -31999}, Point{32000, 31999}, 7, kLineSolid, nullptr);
  for (int v : {0, 100, 479}) EXPECT_EQ(At(1, v, v), 7) << v;
  EXPECT_EQ(At(1, 100, 101), 0);
  // The visible part is clipped to the 640 x 480 surface, so DrawnRect starts at x 0 and ends at
  // row 480.
  EXPECT_EQ(DrawnRect.x1, 0);
  EXPECT_EQ(DrawnRect.y2, 480);
}

TEST_F(SurfaceTest, ShadeQuadRemapsRowsAndClampsSpans) {
  DistinctRamps();
  // A null rect fills the whole surface, so any pixel ShadeQuad misses keeps 100.
  FillRect(1, nullptr, 100, nullptr);
  const uint8_t shaded = MapLightRamp(32)[100];
  ASSERT_NE(shaded, 100);
  // A parallelogram reaching past the left edge: spans are clamped to the row.
  Point p[4] = {{-20, 10}, {30, 10}, {-20, 19}, {30, 19}};
  // Rows 10 to 19 are shaded from x 0 up to, but not including, x 30; rows 9 and 20 stay 100.
  ShadeQuad(1, p, 4, 32, nullptr);
  EXPECT_EQ(At(1, 0, 10), shaded);
  EXPECT_EQ(At(1, 29, 19), shaded);
  EXPECT_EQ(At(1, 30, 15), 100);
  EXPECT_EQ(At(1, 5, 9), 100);
  EXPECT_EQ(At(1, 5, 20), 100);
  EXPECT_EQ(DrawnRect.x1, 0);
  EXPECT_EQ(DrawnRect.x2, 31);
  // With a pitch of 640, x -1 on row 10 is the byte of (639, 9); an unclamped span would land
  // there.
  EXPECT_EQ(At(1, 639, 9), 100);  // the row before is untouched at its far end
}

TEST_F(SurfaceTest, ShadeQuadWithoutRowsDrawsNothing) {
  FillRect(1, nullptr, 100, nullptr);
  Point p[4] = {{10, 10}, {20, 10}, {10, 8}, {20, 8}};  // p2 above p0: no rows
  ShadeQuad(1, p, 4, 32, nullptr);
  for (int y = 7; y < 12; ++y)
    for (int x = 9; x < 21; ++x) ASSERT_EQ(At(1, x, y), 100);
}

TEST_F(SurfaceTest, FillRectClippedByTheScreenAndOutsideASmallSurface) {
  // The rect runs past the 640-wide surface: only columns 600 to 639 are filled.
  Rect wide = {600, 10, 700, 12};
  FillRect(1, &wide, 5, nullptr);
  EXPECT_EQ(At(1, 639, 11), 5);
  EXPECT_EQ(At(1, 599, 11), 0);
  // Surface 3 is 10 x 10: a rect beyond its size draws nothing.
  uint8_t* buf = gSurfaces[3].pixels;
  // Surface 3 keeps its own buffer but is reshaped to 10 x 10 with pitch 10, so its pixels are
  // buf[0..99].
  gSurfaces[3].width = gSurfaces[3].pitch = 10;
  gSurfaces[3].height = 10;
  gSurfaces[3].rect = Rect{0, 0, 10, 10};
  std::fill(buf, buf + 100, 0);
  Rect outside = {20, 20, 30, 30};
  FillRect(3, &outside, 5, nullptr);
  Rect inside = {2, 2, 4, 4};
  FillRect(3, &inside, 6, nullptr);
  int fives = 0, sixes = 0;
  // Fives are counted over 1000 bytes to catch writes beyond the 100 in use; the 2 x 2 inside rect
  // must give exactly four sixes.
  for (int i = 0; i < 1000; ++i) {
    fives += buf[i] == 5;
    sixes += i < 100 && buf[i] == 6;
  }
  EXPECT_EQ(fives, 0);
  EXPECT_EQ(sixes, 4);
}

TEST_F(SurfaceTest, FrameRectDrawsOnlyEdgesThatSurvivedTheClip) {
  Rect r = {10, 10, 20, 20};
  Rect clip = {15, 0, 640, 480};
  // A one-pixel frame: its right and bottom edges lie on x 19 and y 19, the last column and row of
  // the half-open rect.
  FrameRect(1, &r, 3, &clip);
  EXPECT_EQ(At(1, 15, 15), 0);   // the left edge was clipped away
  EXPECT_EQ(At(1, 19, 15), 3);   // right edge
  EXPECT_EQ(At(1, 16, 10), 3);   // top edge
  EXPECT_EQ(At(1, 16, 19), 3);   // bottom edge
  EXPECT_EQ(At(1, 16, 15), 0);
}

TEST_F(SurfaceTest, PatternFillIsAnchoredAtTheUnclippedRect) {
  Rect r = {100, 100, 300, 300};
  Rect clip = {130, 140, 640, 480};
  // Clipping removes the first 30 columns and 40 rows, yet the texture stays anchored at (100,
  // 100).
  PatternFill(1, &r, 0, &clip);
  const uint8_t* t = MapTexture(15);
  // The texture is 64 x 64, stored row by row. Pixel (130, 140) is 30 across and 40 down from the
  // rect, and (299, 299) is 199 each way, where 199 & 63 = 7.
  EXPECT_EQ(At(1, 130, 140), t[(40 & 63) * 64 + (30 & 63)]);
  EXPECT_EQ(At(1, 299, 299), t[(199 & 63) * 64 + (199 & 63)]);
  EXPECT_EQ(At(1, 129, 150), 0);
}

TEST_F(SurfaceTest, ScrollMovesRowsAndKeepsTheUncoveredStrip) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) gSurfaces[1].pixels[y * 640 + x] = uint8_t(x + y);
  ScrollSurface(1, 8, 0);
  // A shift of 8 to the right: column 8 now holds what column 0 held.
  EXPECT_EQ(At(1, 8, 3), uint8_t(0 + 3));
  EXPECT_EQ(At(1, 639, 3), uint8_t(631 + 3));
  EXPECT_EQ(At(1, 5, 3), uint8_t(5 + 3));  // columns 0-7 keep their pixels
  ScrollSurface(1, 0, -2);
  // After moving up by 2, (8, 3) holds what (8, 5) held after the first scroll, which came from
  // (0, 5).
  EXPECT_EQ(At(1, 8, 3), uint8_t(0 + 5));
  // The call on surface 0 returns 1, and a shift of 641, wider than the 640-pixel surface, returns
  // 0.
  EXPECT_EQ(ScrollSurface(0, 1, 1), 1);
  EXPECT_EQ(ScrollSurface(1, 641, 0), 0);
}

TEST_F(SurfaceTest, BlitBetweenMemorySurfacesUsesEachRectOrigin) {
  // Surface 4 placed at (100, 50), 10 x 10: a copy from surface 1 takes screen pixels.
  gSurfaces[4] = Surface{gSurfaces[4].pixels, Rect{100, 50, 110, 60}, 10, 10, 10};
  for (int y = 50; y < 60; ++y)
    for (int x = 100; x < 110; ++x) gSurfaces[1].pixels[y * 640 + x] = uint8_t(x - 100 + (y - 50) * 10);
  Blit(4, 1, nullptr);  // the default rect {0, 0, 10, 10} misses surface 4: nothing
  Rect r = {95, 45, 200, 200};
  // The rect {95, 45, 200, 200} contains all of surface 4's rect {100, 50, 110, 60}, so the whole
  // buffer is copied and byte i gets i.
  Blit(4, 1, &r);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(gSurfaces[4].pixels[i], i);
  Blit(2, 4, &r);
  // Copied back at screen coordinates: (105, 55) is 5 across and 5 down, so it gets 5 + 5 * 10 =
  // 55; x 110 lies outside surface 4 and stays 0.
  EXPECT_EQ(At(2, 105, 55), 55);
  EXPECT_EQ(At(2, 110, 55), 0);
}

TEST_F(SurfaceTest, RectHelpers) {
  Rect a = {10, 10, 20, 20};
  Rect empty = {5, 5, 5, 9};
  // A rect with x1 equal to x2 is empty and leaves the union unchanged.
  RectUnion(&a, &empty);
  EXPECT_EQ(a.x1, 10);
  EXPECT_EQ(a.x2, 20);
  Rect b = {0, 15, 12, 40};
  RectUnion(&a, &b);
  EXPECT_EQ(a.x1, 0);
  EXPECT_EQ(a.y2, 40);

  struct Case {
    Rect r, bounds, want;
  } cases[] = {
      {{-5, -5, 5, 5}, {0, 0, 100, 100}, {0, 0, 10, 10}},
      {{95, 95, 105, 105}, {0, 0, 100, 100}, {90, 90, 100, 100}},
      {{-10, 0, 200, 10}, {0, 0, 100, 100}, {-110, 0, 100, 10}},  // larger: aligned right
  };
  // The rect is moved, keeping its size, until it lies inside bounds. The 210-wide rect cannot fit
  // in 100, so its right side goes to 100 and x1 becomes -110.
  for (Case& c : cases) {
    RectKeepInside(&c.r, &c.bounds);
    EXPECT_EQ(c.r.x1, c.want.x1);
    EXPECT_EQ(c.r.y1, c.want.y1);
    EXPECT_EQ(c.r.x2, c.want.x2);
    EXPECT_EQ(c.r.y2, c.want.y2);
  }
}

TEST(IntegerHelpers, SquareRootAndShifts) {
  struct Case {
    int32_t x, root;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10}, {2147483647, 46340}, {-5, 0}};
  // The result is the floor of the root: 46340^2 = 2147395600 fits in 32 bits, while 46341^2 =
  // 2147488281 does not. A negative input gives 0.
  for (const Case& c : cases) EXPECT_EQ(ISqrt(c.x, __FILE__, __LINE__), c.root) << c.x;
  EXPECT_EQ(ShiftRightSigned(-1, 16), -1);
  // The shift rounds towards minus infinity: -65537 / 65536 is just below -1, so it becomes -2,
  // and -1 stays -1.
  EXPECT_EQ(ShiftRightSigned(-65537, 16), -2);
  EXPECT_EQ(ShiftRightSigned(int64_t(-65536), 16), -1);
  EXPECT_EQ(ShiftRightSigned(131071, 16), 1);
  EXPECT_EQ(Min(-3, 2), -3);
  EXPECT_EQ(Max(-3, 2), 2);
}
}  // namespace
