// TEMPORARY (review): renders the generated fonts and group-1 sprites for viewing.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "engine/datalib.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "mapview/texture_file.h"
#include "tests/engine/golden.h"
#include "tests/engine/screen_fixture.h"

// Draws three sample pages on the back surface and records each one with SurfaceCrc. The first
// page has a line of sample text in each of eleven styles and the first 25 sprites of group 1. The
// second page has those same sprites, each drawn on a borrowed 32x32 cursor surface and copied
// back three times larger. The third page has four text lines enlarged twice. The data library,
// texture tables, fonts and sprites are set up in that order before any drawing.
TEST_F(ScreenFixture, ZzR5Sample) {
  ::setenv("U5DATA", GameDir().c_str(), 1);
  DataLibraryInit();
  ASSERT_EQ(MapTextureTables(), 0);
  FontInit();
  SpritesInit(0);
  std::memset(gSurfaces[kBackSurface].pixels, 215, size_t(kFullSurfaceBytes));
  const int styles[] = {3, 131, 4, 132, 6, 7, 38, 166, 66, 194, 97};
  int y = 2;
  for (int s : styles) {
    char text[200];
    std::snprintf(text, sizeof text, "%d Quick brown fox: Gr\x9A\x9Fe \x8E\x8F\x90\x91 \x88\x89\x8B \x8D \x80\x85\x86 \xA7 \xA5\xC6 0123456789 ()[]{}?!", s);
    TextBlock b{4, int16_t(y), 632, 239, uint8_t(s), text};
    DrawText(kBackSurface, &b, nullptr);
    // Steps down by the style's own line height plus a 2-pixel gap, so lines in taller styles do
    // not overlap.
    y += FontLineHeight(s) + 2;
  }
  for (int i = 1; i <= 25; ++i) {
    int16_t w, h, hx, hy;
    GetSpriteInfo(MakeSpriteId(1, i), &w, &h, &hx, &hy);
    // Lays out 13 sprites per row on a 48-pixel grid; sprite 14, for example, starts the second
    // row at x=20, yy=428.
    int x = 20 + ((i - 1) % 13) * 48, yy = 380 + ((i - 1) / 13) * 48;
    DrawSprite(kBackSurface, MakeSpriteId(1, i), x + hx, yy + hy, nullptr);
  }
  ::setenv("U5_SAVE_FRAMES", "/tmp/r5frames", 1);
  SurfaceCrc(kBackSurface, "sample");
  // Second: scaled-up view of group 1 sprites
  std::memset(gSurfaces[kBackSurface].pixels, 215, size_t(kFullSurfaceBytes));
  for (int i = 1; i <= 25; ++i) {
    int16_t w, h, hx, hy;
    GetSpriteInfo(MakeSpriteId(1, i), &w, &h, &hx, &hy);
    std::memset(gSurfaces[kCursorImageSurface].pixels, 215, 64*64);
    Surface& cs = gSurfaces[kCursorImageSurface];
    // The cursor surface's geometry is saved so it can be restored after each sprite, once it has
    // been shrunk to 32x32 with pitch 32 for the copy loop's indexing.
    Rect old = cs.rect; int ow = cs.width, oh = cs.height, op = cs.pitch;
    cs.rect = Rect{0,0,32,32}; cs.width = cs.height = cs.pitch = 32;
    std::memset(cs.pixels, 215, 32*32);
    DrawSprite(kCursorImageSurface, MakeSpriteId(1, i), hx + 2, hy + 2, nullptr);
    // Places six enlargements per row, 104 pixels apart; sprite 7 lands at ox=0, oy=100.
    int ox = ((i - 1) % 6) * 104, oy = ((i - 1) / 6) * 100;
    // Turns each source pixel into a 3x3 block, so the 32-pixel image fills 96 pixels; rows are
    // addressed with a stride of 640.
    for (int yy = 0; yy < 32; ++yy) for (int xx = 0; xx < 32; ++xx)
      for (int a = 0; a < 3; ++a) for (int b2 = 0; b2 < 3; ++b2)
        gSurfaces[kBackSurface].pixels[(oy + yy*3 + a) * 640 + ox + xx*3 + b2] = cs.pixels[yy*32+xx];
    cs.rect = old; cs.width = ow; cs.height = oh; cs.pitch = op;
  }
  SurfaceCrc(kBackSurface, "sprites_big");
  // Third: fonts A and C enlarged x2
  std::memset(gSurfaces[kBackSurface].pixels, 215, size_t(kFullSurfaceBytes));
  y = 2;
  for (int s : {3, 131, 4, 66}) {
    TextBlock b{2, int16_t(y), 320, 239, uint8_t(s), "Les \x8E\x8F\x88 \x9A\x9F\x86\x80 ... Hg,;: Wm 1il|"};
    DrawText(kBackSurface, &b, nullptr);
    y += FontLineHeight(s) + 1;
  }
  // Keeps the first 80 full-width rows, though only their left 320 columns are enlarged below.
  std::vector<uint8_t> copy(gSurfaces[kBackSurface].pixels, gSurfaces[kBackSurface].pixels + 640*80);
  std::memset(gSurfaces[kBackSurface].pixels, 215, size_t(kFullSurfaceBytes));
  // Turns each pixel into a 2x2 block, so the 320x80 area fills 640x160.
  for (int yy = 0; yy < 80; ++yy) for (int xx = 0; xx < 320; ++xx)
    for (int a = 0; a < 2; ++a) for (int b2 = 0; b2 < 2; ++b2)
      if (yy*2+a < 480) gSurfaces[kBackSurface].pixels[(yy*2+a)*640 + xx*2+b2] = copy[yy*640+xx];
  SurfaceCrc(kBackSurface, "fonts_big");
  // Shuts down in the reverse order of FontInit and SpritesInit.
  SpritesShutdown();
  FontShutdown();
}
