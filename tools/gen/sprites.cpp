// The sprite files: "U5.DS", "GROUP.IFO" and "SEQ.IFO" in the library "MVDSPR.wad". Group 1
// holds the interface sprites drawn from code in the master palette: 1 a small cross, 2 the
// pointer, 3 the check mark, 4 to 7 the arrows that also serve as edge cursors (up, left,
// down, right), 8 to 19 the busy animation (a sand glass turning) and 20 to 25 splashes. The
// pointers are stored raw, the rest run-length coded. The map's units, flags, buildings and
// sites fill their groups at each detail level (tools/gen/map_sprites.cpp, map_buildings.cpp,
// map_sites.cpp), the map's emitter animations groups 40 and 46 of each level
// (tools/gen/map_emitters.cpp), the year page's picture group 8 and the status panel's header
// group 9, and the advisor's four portraits, groups 3 to 6 (index 1 each). The other groups
// stay empty until their sprites are drawn.
// The combat screen's figures, panels, decorations and banners come from
// tools/gen/combat_sprites.cpp (sequences 1 to 6 and 8 to 403 and the banners 580 + 3c);
// 498 to 609 play the map's units and flags, the emitters theirs; every other number names
// an empty sequence.
#include <cstdlib>
#include <vector>

#include "tools/gen/combat_sprites.h"
#include "tools/gen/context.h"
#include "tools/gen/map_emitters.h"
#include "tools/gen/map_buildings.h"
#include "tools/gen/map_sites.h"
#include "tools/gen/map_sprites.h"
#include "tools/gen/sprite_draw.h"
#include "tools/writers/master_palette.h"
#include "tools/writers/sprite_writer.h"

namespace {
const char kSpriteLibrary[] = "MVDSPR.wad";
constexpr uint8_t kOutline = kSpriteOutline;
constexpr uint8_t kWhite = 255;
constexpr int kBusyFrames = 12;
constexpr int kSplashes = 6;
constexpr int kArrowSide = 13;
constexpr int kBusySide = 16;
constexpr int kRedFamily = kFamilyRed;
constexpr int kSandFamily = kFamilyYellow;

uint8_t Shade(int family, int shade) { return FamilyShade(family, shade); }

SpriteImage Cross() {
  SpriteImage s = BlankSprite(9, 9, 4, 4);
  for (int i = 1; i < 8; ++i) {
    PutPixel(s, 4, i, kWhite);
    PutPixel(s, i, 4, kWhite);
  }
  OutlineSprite(s);
  return s;
}

// The pointer, drawn row by row ('#' outline, 'o' white): its tip is the hotspot (0, 0).
SpriteImage Pointer() {
  static const char* const kRows[] = {
      "#           ", "##          ", "#o#         ", "#oo#        ", "#ooo#       ",
      "#oooo#      ", "#ooooo#     ", "#oooooo#    ", "#ooooooo#   ", "#oooooooo#  ",
      "#ooooooooo# ", "#oooooo#####", "#ooo#oo#    ", "#oo# #oo#   ", "#o#  #oo#   ",
      "##    #oo#  ", "      #oo#  ", "       ##   ",
  };
  constexpr int kWidth = 12, kHeight = int(sizeof kRows / sizeof kRows[0]);
  SpriteImage s = BlankSprite(kWidth, kHeight, 0, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (kRows[y][x] != ' ') PutPixel(s, x, y, kRows[y][x] == '#' ? kOutline : kWhite);
  return s;
}

// The check mark and the arrows are drawn centred in boxes: their hotspots are their centres.
SpriteImage CheckMark() {
  SpriteImage s = BlankSprite(12, 11, 6, 5);
  for (int i = 0; i < 4; ++i) PutPixel(s, 1 + i, 5 + i, kColourMark), PutPixel(s, 1 + i, 6 + i, kColourMark);
  for (int i = 0; i < 7; ++i) PutPixel(s, 4 + i, 8 - i, kColourMark), PutPixel(s, 4 + i, 9 - i, kColourMark);
  OutlineSprite(s);
  return s;
}

// An arrow of at most 14 pixels pointing in direction d (0 up, 1 left, 2 down, 3 right), its
// hotspot at its centre.
SpriteImage Arrow(int d) {
  const int n = kArrowSide;
  SpriteImage up = BlankSprite(n, n, n / 2, 0);
  for (int y = 1; y < n - 1; ++y) {
    int half = y < n / 2 ? y : 2;
    for (int x = n / 2 - half; x <= n / 2 + half; ++x) PutPixel(up, x, y, kColourControl);
  }
  OutlineSprite(up);
  SpriteImage s = BlankSprite(n, n, 0, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int sx = x, sy = y;
      if (d == 1) sx = y, sy = x;                   // tip at the left
      if (d == 2) sx = x, sy = n - 1 - y;           // tip at the bottom
      if (d == 3) sx = y, sy = n - 1 - x;           // tip at the right
      PutPixel(s, x, y, up.pixels[size_t(sy) * n + size_t(sx)]);
    }
  s.hotspotX = int16_t(n / 2);
  s.hotspotY = int16_t(n / 2);
  return s;
}

// Frame f of the sand glass: the sand runs from the top bulb to the bottom one, and the last
// frames turn the glass over.
SpriteImage SandGlass(int f) {
  const int n = kBusySide;
  SpriteImage s = BlankSprite(n, n, n / 2, n / 2);
  const int fill = f < kBusyFrames - 2 ? f : kBusyFrames - 2;
  for (int y = 1; y < n - 1; ++y) {
    int waist = std::abs(y - n / 2);
    int half = 1 + waist * 5 / 8;
    for (int x = n / 2 - half; x < n / 2 + half; ++x) {
      bool topBulb = y < n / 2;
      int depth = topBulb ? n / 2 - y : y - n / 2;
      bool sand = topBulb ? depth <= (kBusyFrames - 2 - fill) * 6 / (kBusyFrames - 2)
                          : depth > 6 - fill * 6 / (kBusyFrames - 2);
      PutPixel(s, x, y, sand ? Shade(kSandFamily, 9) : kColourControl);
    }
  }
  for (int x = 2; x < n - 2; ++x) PutPixel(s, x, 0, kColourShade), PutPixel(s, x, n - 1, kColourShade);
  if (f >= kBusyFrames - 2) {  // turning: lay the frame on its side
    SpriteImage t = BlankSprite(n, n, n / 2, n / 2);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) PutPixel(t, x, y, s.pixels[size_t(x) * n + size_t(n - 1 - y)]);
    s = t;
  }
  OutlineSprite(s);
  return s;
}

SpriteImage Splash(int k) {
  SpriteImage s = BlankSprite(20, 16, 10, 8);
  uint32_t seed = 0x9E3779B9u * uint32_t(k + 1);
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 16;
  };
  for (int drop = 0; drop < 7 + k; ++drop) {
    int cx = 3 + int(next() % 14), cy = 3 + int(next() % 10), r = 1 + int(next() % 3);
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r) PutPixel(s, cx + x, cy + y, Shade(kRedFamily, 6 + int(next() % 5)));
  }
  return s;
}

// The year page's picture (sprite 0x80001): a ship under sail on the open sea at sunrise,
// framed.
SpriteImage YearPicture() {
  constexpr int w = 150, h = 100;
  SpriteImage s = BlankSprite(w, h, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool sea = y >= 62;
      uint8_t c = sea ? Shade(kFamilyWater, 7 + (y - 62) / 8) : Shade(kFamilySky, 3 + y / 12);
      const int dx = x - 110, dy = y - 55;
      if (!sea && dx * dx + dy * dy < 15 * 15) c = Shade(kFamilyYellow, 4);
      PutPixel(s, x, y, c);
    }
  for (int x = 40; x < 90; ++x)  // hull
    for (int y = 58; y < 66; ++y)
      if (x - 40 > (y - 58) && 90 - x > (y - 58)) PutPixel(s, x, y, Shade(kFamilyEarth, 3));
  for (int y = 20; y < 58; ++y) PutPixel(s, 64, y, Shade(kFamilyEarth, 2));  // mast
  for (int y = 24; y < 52; ++y)  // sail
    for (int x = 50; x < 78; ++x)
      if (std::abs(x - 64) < 6 + (y - 24) / 3) PutPixel(s, x, y, kColourLightText);
  for (int x = 0; x < w; ++x) PutPixel(s, x, 0, kColourText), PutPixel(s, x, h - 1, kColourText);
  for (int y = 0; y < h; ++y) PutPixel(s, 0, y, kColourText), PutPixel(s, w - 1, y, kColourText);
  return s;
}

// The status panel's header (sprite 0x90001): a banner with a compass star.
SpriteImage PanelHeader() {
  constexpr int w = 138, h = 98;
  SpriteImage s = BlankSprite(w, h, 0, 0);
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) PutPixel(s, x, y, Shade(kFamilyEarth, 2 + (x + y) % 3));
  const int cx = w / 2, cy = h / 2;
  for (int r = -30; r <= 30; ++r) {
    const int t = 6 - std::abs(r) / 5;
    for (int k = -t; k <= t; ++k) {
      PutPixel(s, cx + k, cy + r, Shade(kFamilyYellow, 6));
      PutPixel(s, cx + r, cy + k, Shade(kFamilyYellow, 6));
    }
  }
  for (int x = 4; x < w - 4; ++x) PutPixel(s, x, 4, kColourText), PutPixel(s, x, h - 5, kColourText);
  for (int y = 4; y < h - 4; ++y) PutPixel(s, 4, y, kColourText), PutPixel(s, w - 5, y, kColourText);
  return s;
}

// One of the advisor's portraits (sprites 0x30001 to 0x60001): a head and shoulders in a
// frame; each advisor has a coat, a backdrop and a hat of its own.
SpriteImage AdvisorPortrait(int advisor) {
  constexpr int w = 120, h = 150;
  constexpr int kBackdrops[4] = {kFamilySky, kFamilyOlive, kFamilyPurple, kFamilyTeal};
  constexpr int kCoats[4] = {kFamilyRed, kFamilyGreen, kFamilyWater, kFamilyEarth};
  SpriteImage s = BlankSprite(w, h, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) PutPixel(s, x, y, Shade(kBackdrops[advisor], 4 + y / 25));
  const int cx = w / 2;
  for (int y = 100; y < h; ++y)  // shoulders
    for (int x = 0; x < w; ++x)
      if (std::abs(x - cx) < 20 + (y - 100)) PutPixel(s, x, y, Shade(kCoats[advisor], 5 + (x + y) % 2));
  for (int y = 40; y < 104; ++y)  // head
    for (int x = 0; x < w; ++x) {
      const int dx = x - cx, dy = y - 72;
      if (dx * dx * 32 * 32 + dy * dy * 24 * 24 < 24 * 24 * 32 * 32) PutPixel(s, x, y, Shade(kFamilyOrange, 12));
    }
  for (int d = -1; d <= 1; d += 2)  // eyes
    for (int k = 0; k < 3; ++k) PutPixel(s, cx + d * 9 + k - 1, 66, kColourText);
  for (int x = cx - 7; x <= cx + 7; ++x) PutPixel(s, x, 88, Shade(kFamilyRed, 6));  // mouth
  const int brim = 36 + advisor * 2;  // hat
  for (int y = 22 + advisor * 3; y < 44; ++y)
    for (int x = 0; x < w; ++x)
      if (std::abs(x - cx) < (y >= 40 ? brim : 20)) PutPixel(s, x, y, Shade(kFamilyEarth, 1 + advisor));
  for (int x = 0; x < w; ++x) PutPixel(s, x, 0, kColourText), PutPixel(s, x, h - 1, kColourText);
  for (int y = 0; y < h; ++y) PutPixel(s, 0, y, kColourText), PutPixel(s, w - 1, y, kColourText);
  return s;
}

std::vector<std::vector<uint8_t>> InterfaceGroup() {
  std::vector<std::vector<uint8_t>> g;
  g.push_back(SpriteRecord(Cross(), kSpriteKindRaw));
  g.push_back(SpriteRecord(Pointer(), kSpriteKindRaw));
  g.push_back(SpriteRecord(CheckMark(), kSpriteKindRunLength));
  for (int d = 0; d < 4; ++d) g.push_back(SpriteRecord(Arrow(d), kSpriteKindRunLength));
  for (int f = 0; f < kBusyFrames; ++f) g.push_back(SpriteRecord(SandGlass(f), kSpriteKindRunLength));
  for (int k = 0; k < kSplashes; ++k) g.push_back(SpriteRecord(Splash(k), kSpriteKindRunLength));
  return g;
}
}  // namespace

bool GenerateSprites(GenContext& ctx) {
  std::vector<std::vector<std::vector<uint8_t>>> groups(kSpriteWriterGroups);
  groups[0] = InterfaceGroup();
  AddMapUnitSprites(&groups);
  AddEmitterSprites(&groups);
  AddMapBuildingSprites(&groups);
  AddMapSiteSprites(&groups);
  for (int advisor = 0; advisor < 4; ++advisor)
    groups[size_t(2 + advisor)] = {SpriteRecord(AdvisorPortrait(advisor), kSpriteKindRunLength)};
  groups[7] = {SpriteRecord(YearPicture(), kSpriteKindRunLength)};
  groups[8] = {SpriteRecord(PanelHeader(), kSpriteKindRunLength)};
  AddCombatSprites(&groups);
  std::vector<uint8_t> spriteFile, groupFile;
  BuildSpriteFiles(SpriteFileHeader{}, groups, &spriteFile, &groupFile);

  SequenceDesigns sequences(2);
  AddEmitterSequences(&sequences);
  AddMapUnitSequences(&sequences);
  AddCombatSequences(&sequences);
  WadWriter& lib = ctx.Library(kSpriteLibrary);
  bool ok = lib.Add("U5.DS", spriteFile);
  ok = lib.Add("GROUP.IFO", groupFile) && ok;
  ok = lib.Add("SEQ.IFO", BuildSequenceFile(sequences)) && ok;
  return ok;
}
