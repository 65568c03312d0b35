/*
 * Draws the map's resource and special sites as small clusters of shaded discs, one frame per site
 * type, into the site group of each detail level. Site scales a 96-pixel design by the detail's
 * ground scale, places discs by ground position and height, and lets the type choose the colours
 * and how many items appear. AddMapSiteSprites renders types 6 to 30 for detail levels 0 to 3,
 * puts them in frame order through a lookup table and replaces the group's records.
 */
#include "tools/gen/map_sites.h"

#include <algorithm>
#include <cmath>

#include "tools/gen/sprite_draw.h"
#include "tools/writers/master_palette.h"

namespace {
// Group g of detail d is stored at index g + 46 d − 1, so the site group of detail 2 is index 136.
constexpr int kGroupsPerLevel = 46;
constexpr int kSiteGroup = 45;

// One site's picture on its cell: ore, gold, woods, fields, springs and the special places.
SpriteImage Site(int type, int detail) {
  const double k = GroundScale(detail);
  // The sprite is never smaller than 6 pixels, with its hotspot centred and three quarters of the
  // way down.
  const int size = std::max(6, int(std::lround(96 * k)));
  SpriteImage s = BlankSprite(size, size, size / 2, size * 3 / 4);
  auto disc = [&](double gx, double gy, double z, double r, uint8_t c) {
    // The ground's depth gy is drawn at half height and z lifts the disc; the radius stays at
    // least 0.7 so the smallest levels still plot a pixel.
    const double cx = size / 2.0 + gx * k, cy = size * 3 / 4.0 + (gy / 2 - z) * k, rr = std::max(0.7, r * k);
    for (int y = int(cy - rr) - 1; y <= int(cy + rr) + 1; ++y)
      for (int x = int(cx - rr) - 1; x <= int(cx + rr) + 1; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= rr * rr) PutPixel(s, x, y, c);
  };
  // Up to five items in a small cluster; the stronger sites of a range show more of them.
  static const double kSpots[5][2] = {{0, 0}, {-22, 14}, {22, 12}, {-12, -18}, {16, -16}};
  // Rank is the position within a range of five types, e.g. type 13 gives (13 − 6) % 5 = 2; types
  // 26 and up have rank 0.
  const int rank = type <= 15 ? (type - 6) % 5 : type <= 25 ? (type - 16) % 5 : 0;
  // Rank 0 gives one item, ranks 1 and 2 give two, ranks 3 and 4 give three, and types 26 and up
  // give two, so at most three spots are used.
  const int items = 1 + (rank + 1) / 2 + (type >= 26 ? 1 : 0);
  for (int i = 0; i < std::min(items, 5); ++i) {
    // The spot's depth is doubled because disc halves it again.
    const double gx = kSpots[i][0], gy = kSpots[i][1] * 2;
    if (type <= 10) {  // berries and dye plants
      disc(gx, gy, 6, 9, FamilyShade(kFamilyGreen, 5));
      disc(gx - 3, gy, 9, 3, FamilyShade(kFamilyPurple, 10));
      disc(gx + 4, gy, 6, 3, FamilyShade(kFamilyPurple, 8));
    } else if (type <= 12) {  // gold in the rock
      disc(gx, gy, 5, 10, FamilyShade(kFamilyEarth, 6));
      disc(gx + 2, gy, 8, 4, FamilyShade(kFamilyYellow, 13));
    } else if (type <= 15) {  // ore: grey boulders with rust
      disc(gx, gy, 6, 11, 200);
      disc(gx - 3, gy, 9, 4, FamilyShade(kFamilyRed, 5));
    } else if (type <= 20) {  // woods: tall trees
      // Discs stacked at rising heights form a trunk under the two crowns.
      for (double z = 0; z < 18; z += 2) disc(gx, gy, z, 2, FamilyShade(kFamilyEarth, 3));
      disc(gx, gy, 22, 10, FamilyShade(kFamilyGreen, 4));
      disc(gx, gy, 30, 7, FamilyShade(kFamilyGreen, 7));
    } else if (type <= 25) {  // fertile land: sheaves
      // The radius shrinks from 5 to 2.5 as z rises, so the sheaf tapers.
      for (double z = 0; z < 14; z += 1.5) disc(gx, gy, z, 5 - z / 5, FamilyShade(kFamilyYellow, 10));
    } else if (type == 26) {  // a spring
      disc(gx, gy, 0, 14, FamilyShade(kFamilyWater, 9));
      disc(gx, gy, 1, 6, FamilyShade(kFamilyWater, 14));
    } else if (type == 27) {  // ruins
      for (double z = 0; z < 20; z += 2) disc(gx - 10, gy, z, 4, 204);
      disc(gx + 8, gy, 3, 6, 200);
    } else if (type == 28) {  // a standing stone
      for (double z = 0; z < 34; z += 2) disc(gx, gy, z, 5, 206);
    } else if (type == 29) {  // a rich gold seam
      disc(gx, gy, 6, 12, FamilyShade(kFamilyEarth, 4));
      disc(gx, gy, 10, 6, FamilyShade(kFamilyYellow, 14));
      disc(gx + 6, gy, 6, 4, FamilyShade(kFamilyYellow, 12));
    } else {  // a shrine
      for (double z = 0; z < 14; z += 2) disc(gx, gy, z, 8, FamilyShade(kFamilyEarth, 10));
      disc(gx, gy, 20, 8, FamilyShade(kFamilyRed, 8));
    }
  }
  OutlineSprite(s);
  return s;
}

}  // namespace

void AddMapSiteSprites(SpriteGroups* groups) {
  // Entry type − 6 is the frame of that type; woods and the special places are out of type order,
  // e.g. type 16 is frame 14 and type 27 is frame 25.
  static const int kFrameOfType[25] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 14, 11, 13,
                                       12, 15, 16, 17, 18, 19, 20, 21, 25, 22, 23, 24};
  for (int detail = 0; detail <= 3; ++detail) {
    // 26 entries let frame numbers index directly; entry 0 stays unused.
    std::vector<SpriteImage> frames(26);
    for (int type = 6; type <= 30; ++type) frames[size_t(kFrameOfType[type - 6])] = Site(type, detail);
    auto& g = (*groups)[size_t(kSiteGroup + kGroupsPerLevel * detail - 1)];
    // Clearing first makes a repeated call replace the records instead of appending.
    g.clear();
    for (int f = 1; f <= 25; ++f) g.push_back(SpriteRecord(frames[size_t(f)], kSpriteKindRunLength));
  }
}
