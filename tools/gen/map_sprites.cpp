#include "tools/gen/map_sprites.h"

#include <cmath>

#include "tools/writers/master_palette.h"
#include "tools/writers/sprite_writer.h"

namespace {
constexpr uint8_t kOutline = 1;
constexpr int kGroupsPerLevel = 46;
constexpr int kUnitGroup = 41;
constexpr int kFacings = 8;
// Figure heights by detail level 0 (zoom 8) to 2 (zoom 6 and less).
constexpr int kHeights[3] = {28, 20, 14};

void Put(SpriteImage& s, int x, int y, uint8_t c) {
  if (x >= 0 && y >= 0 && x < s.width && y < s.height) s.pixels[size_t(y) * s.width + size_t(x)] = c;
}

// A standing figure seen from above at an angle: a body, a head, and a pack on the side away
// from its facing, so the facing reads at a glance. Levels darken the coat; natives wear red.
SpriteImage Figure(int height, int facing, int level, bool native) {
  const int width = height * 3 / 4;
  SpriteImage s;
  s.width = uint16_t(width);
  s.height = uint16_t(height);
  s.hotspotX = int16_t(width / 2);
  s.hotspotY = int16_t(height - 1);
  s.pixels.assign(size_t(width) * size_t(height), 0);
  const uint8_t coat = FamilyShade(native ? kFamilyRed : kFamilySky, 4 + 2 * level);
  const uint8_t skin = FamilyShade(kFamilyOrange, 10);
  const uint8_t pack = FamilyShade(kFamilyEarth, 6);
  const int cx = width / 2, head = height / 5;
  for (int y = head * 2; y < height - 1; ++y)
    for (int x = cx - width / 4; x <= cx + width / 4; ++x) Put(s, x, y, coat);
  for (int y = 1; y <= head * 2; ++y)
    for (int x = cx - head / 2 - 1; x <= cx + head / 2 + 1; ++x)
      if ((x - cx) * (x - cx) * 4 + (y - head) * (y - head) * 4 <= (head + 1) * (head + 1) * 2) Put(s, x, y, skin);
  // The facing as a direction on the screen: 0 up-right, then clockwise in eighths.
  const double a = (facing * 45.0 - 45.0) * 3.14159265358979 / 180.0;
  const int dx = int(std::lround(std::sin(a) * width / 3.0)), dy = int(std::lround(-std::cos(a) * height / 6.0));
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x) Put(s, cx - dx + x, height / 2 - dy + y, pack);
  // Outline every transparent pixel next to the figure.
  SpriteImage out = s;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (s.pixels[size_t(y) * width + size_t(x)]) continue;
      for (int d = 0; d < 4; ++d) {
        const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
        if (nx >= 0 && ny >= 0 && nx < width && ny < height && s.pixels[size_t(ny) * width + size_t(nx)] > kOutline) {
          Put(out, x, y, kOutline);
          break;
        }
      }
    }
  return out;
}
}  // namespace

void AddMapUnitSprites(SpriteGroups* groups) {
  for (int detail = 0; detail < 3; ++detail) {
    std::vector<std::vector<uint8_t>>& g = (*groups)[size_t(kUnitGroup + kGroupsPerLevel * detail - 1)];
    g.clear();
    for (int level = 1; level <= 4; ++level)
      for (int f = 0; f < kFacings; ++f)
        g.push_back(SpriteRecord(Figure(kHeights[detail], f, level, false), kSpriteKindRunLength));
    for (int level = 1; level <= 2; ++level)
      for (int f = 0; f < kFacings; ++f)
        g.push_back(SpriteRecord(Figure(kHeights[detail], f, level, true), kSpriteKindRunLength));
  }
}
