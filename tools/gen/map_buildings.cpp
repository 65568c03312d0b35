#include "tools/gen/map_buildings.h"

#include <algorithm>
#include <cmath>

#include "tools/gen/sprite_draw.h"
#include "tools/writers/master_palette.h"

namespace {
constexpr int kGroupsPerLevel = 46;
constexpr int kBuildingGroup = 39;
constexpr int kBuildingFrames = 63;
constexpr int kTypes = 13;
constexpr double kCell = 128.0;  // pixels of a cell's half-diagonal at detail level 0

// Footprints in cells (along the world's x, then y), as the building rules give them; type 12
// is a native village's centre.
constexpr int kFootW[kTypes] = {2, 1, 2, 2, 2, 2, 1, 2, 1, 1, 2, 2, 2};
constexpr int kFootH[kTypes] = {2, 1, 2, 2, 2, 2, 1, 2, 1, 1, 1, 2, 2};
// First frames by type, European and native (as the map view reads them).
constexpr int kEuropeanBase[kTypes] = {1, 13, 17, 33, 33, 21, 9, 25, 37, 29, 5, 41, 63};
constexpr int kNativeBase[kTypes] = {42, 48, 50, 58, 58, 52, 46, 54, 60, 56, 44, 62, 63};

// A solid block standing on the ground, in cell units (u along the world's x, v along y),
// its walls `wall` and its roof `roof` pixels high at detail level 0.
enum Roof { kFlat, kPyramid, kRidgeU, kRidgeV, kCone };
struct Block {
  double u0, u1, v0, v1;
  double wall, roof;
  Roof shape;
  int wallFamily, roofFamily;
};

// What the ground of the footprint shows where no block stands (0: nothing).
enum Yard { kNoYard, kFurrows, kDirt, kLogs, kPaving, kTrodden };

struct Design {
  std::vector<Block> blocks;
  Yard yard = kNoYard;
  bool fence = false;
};

double RoofAt(const Block& b, double u, double v) {
  const double hu = (b.u1 - b.u0) / 2, hv = (b.v1 - b.v0) / 2;
  const double du = std::fabs(u - (b.u0 + hu)) / hu, dv = std::fabs(v - (b.v0 + hv)) / hv;
  switch (b.shape) {
    case kFlat: return b.wall;
    case kPyramid: return b.wall + b.roof * (1 - std::max(du, dv));
    case kRidgeU: return b.wall + b.roof * (1 - dv);
    case kRidgeV: return b.wall + b.roof * (1 - du);
    case kCone: return b.wall + b.roof * std::max(0.0, 1 - std::sqrt(du * du + dv * dv));
  }
  return b.wall;
}

bool Solid(const Block& b, double u, double v, double z) {
  if (u < b.u0 || u > b.u1 || v < b.v0 || v > b.v1) return false;
  if (b.shape == kCone) {
    const double hu = (b.u1 - b.u0) / 2, hv = (b.v1 - b.v0) / 2;
    const double du = (u - b.u0 - hu) / hu, dv = (v - b.v0 - hv) / hv;
    if (du * du + dv * dv > 1) return false;
  }
  return z <= RoofAt(b, u, v);
}

// The colour where a ray meets a block: roofs lit by their slope, the two walls the viewer
// sees in two shades.
uint8_t BlockColour(const Block& b, double u, double v, double z, double step) {
  const double top = RoofAt(b, u, v);
  if (top - z < 1.5 * step || z > b.wall) {
    if (b.shape == kFlat) return FamilyShade(b.roofFamily, 9);
    const double hu = (b.u1 - b.u0) / 2, hv = (b.v1 - b.v0) / 2;
    const double du = (u - b.u0 - hu) / hu, dv = (v - b.v0 - hv) / hv;
    bool lit;
    if (b.shape == kRidgeU) lit = dv > 0;
    else if (b.shape == kRidgeV) lit = du < 0;
    else lit = std::fabs(du) > std::fabs(dv) ? du < 0 : dv > 0;
    return FamilyShade(b.roofFamily, lit ? 10 : 6);
  }
  const double toLeft = u - b.u0, toRight = b.v1 - v;
  const bool left = toLeft < toRight;
  // Windows: a darker square pattern on the walls above the ground.
  const double along = left ? v : u;
  const bool window = b.wall >= 20 && z > b.wall * 0.35 && z < b.wall * 0.7 &&
                      std::fmod(along * 4 + 10, 1.0) > 0.35 && std::fmod(along * 4 + 10, 1.0) < 0.65;
  if (window) return FamilyShade(b.wallFamily, 2);
  return FamilyShade(b.wallFamily, left ? 11 : 7);
}

uint8_t YardColour(Yard yard, int w, int h, double u, double v) {
  const double edge = std::min(std::min(u, w - u), std::min(v, h - v));
  switch (yard) {
    case kFurrows:
      return std::fmod(u * 6, 1.0) < 0.45 ? FamilyShade(kFamilyYellow, (int(v * 3) % 2) ? 9 : 7) : 0;
    case kDirt:
      return edge > 0.12 && std::fmod(u * 5 + v * 3, 1.0) < 0.6 ? FamilyShade(kFamilyEarth, 7) : 0;
    case kLogs:
      return edge > 0.15 && std::fmod(v * 5, 1.0) < 0.3 ? FamilyShade(kFamilyEarth, 5) : 0;
    case kPaving:
      return edge > 0.05 ? FamilyShade(kFamilyEarth, (int(u * 8) + int(v * 8)) % 2 ? 10 : 12) : 0;
    case kTrodden:
      return edge > 0.2 && std::fmod(u * 3 + v * 3, 1.0) < 0.5 ? FamilyShade(kFamilyOlive, 4) : 0;
    case kNoYard: break;
  }
  return 0;
}

// Renders a design on a w x h footprint at a detail level by casting a ray through every pixel
// from above and taking the first solid it meets; where it meets none it shows the yard.
SpriteImage Render(const Design& d, int w, int h, int detail) {
  const double k = GroundScale(detail);
  double tallest = 0;
  for (const Block& b : d.blocks) tallest = std::max(tallest, b.wall + b.roof);
  const int up = int(std::ceil((w * kCell / 2 + tallest) * k)) + 2;
  const int width = int(std::ceil((w + h) * kCell * k)) + 1;
  const int height = up + int(std::ceil(h * kCell / 2 * k)) + 2;
  SpriteImage s = BlankSprite(width, height, 0, up);
  const double step = 0.5;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const double x = (px + 0.5) / k, y = (py + 0.5 - up) / k;  // level-0 pixels from the corner
      const double sum = x / kCell;                              // u + v along this column
      uint8_t colour = 0;
      for (double z = tallest; z >= 0 && !colour; z -= step) {
        const double diff = (y + z) / (kCell / 2);               // v - u at height z
        const double u = (sum - diff) / 2, v = (sum + diff) / 2;
        if (u < 0 || v < 0 || u > w || v > h) continue;
        for (const Block& b : d.blocks)
          if (Solid(b, u, v, z)) {
            colour = BlockColour(b, u, v, z, step / k);
            break;
          }
      }
      if (!colour) {
        const double diff = y / (kCell / 2), u = (sum - diff) / 2, v = (sum + diff) / 2;
        if (u >= 0 && v >= 0 && u <= w && v <= h) {
          const double edge = std::min(std::min(u, w - u), std::min(v, h - v));
          if (d.fence && edge < 0.04 + 0.5 / (kCell * k)) colour = FamilyShade(kFamilyEarth, 3);
          else colour = YardColour(d.yard, w, h, u, v);
        }
      }
      PutPixel(s, px, py, colour);
    }
  OutlineSprite(s);
  return s;
}

Block Box(double u0, double v0, double du, double dv, double wall, double roof, Roof shape, int wallF, int roofF) {
  return Block{u0, u0 + du, v0, v0 + dv, wall, roof, shape, wallF, roofF};
}

// The European buildings grow with their level: taller, wider and with more wings.
Design European(int type, int level) {
  Design d;
  const double g = 1.0 + 0.15 * (level - 1);
  const int stone = kFamilyEarth, brick = kFamilyRed, roof = kFamilyRed, slate = kFamilySky;
  switch (type) {
    case 0:  // town hall: a hall with a ridge roof, a tower from level 3
      d.yard = kPaving;
      d.blocks.push_back(Box(0.35, 0.5, 1.3, 1.0, 26 * g, 22, kRidgeU, stone, roof));
      if (level >= 2) d.blocks.push_back(Box(0.2, 1.5, 0.6, 0.35, 18 * g, 10, kRidgeV, stone, roof));
      if (level >= 3) d.blocks.push_back(Box(1.25, 0.2, 0.4, 0.4, 44 * g, 24, kPyramid, stone, slate));
      break;
    case 1:  // trading post: a store with crates
      d.yard = kTrodden;
      d.blocks.push_back(Box(0.2, 0.25, 0.55, 0.5, 16 * g, 12, kRidgeV, kFamilyEarth, kFamilyOlive));
      for (int i = 0; i < level; ++i) d.blocks.push_back(Box(0.78, 0.15 + 0.2 * i, 0.15, 0.15, 8, 0, kFlat, kFamilyYellow, kFamilyYellow));
      break;
    case 2:  // farm: fields and a barn
      d.yard = kFurrows;
      d.blocks.push_back(Box(0.1, 0.1, 0.55 * g, 0.45, 18 * g, 16, kRidgeU, brick, kFamilyEarth));
      if (level >= 3) d.blocks.push_back(Box(0.15, 0.7, 0.25, 0.25, 30, 8, kCone, kFamilyOrange, slate));
      break;
    case 3:
    case 4:  // mines and iron works: a shaft house, heaps and a chimney
      d.yard = kDirt;
      d.blocks.push_back(Box(0.3, 0.4, 0.7, 0.6, 20 * g, 12, kRidgeV, stone, slate));
      d.blocks.push_back(Box(1.2, 1.2, 0.5, 0.5, 6 + 3 * level, 12, kCone, kFamilyEarth, kFamilyEarth));
      d.blocks.push_back(Box(0.45, 1.15, 0.18, 0.18, 30 + 8 * level, 0, kFlat, brick, kFamilyEarth));
      break;
    case 5:  // lumber camp: a shed and log piles
      d.yard = kLogs;
      d.blocks.push_back(Box(0.2, 0.2, 0.7, 0.5, 14 * g, 10, kRidgeU, kFamilyEarth, kFamilyGreen));
      for (int i = 0; i < level; ++i) d.blocks.push_back(Box(1.1, 0.3 + 0.35 * i, 0.6, 0.2, 6, 0, kFlat, kFamilyEarth, kFamilyOrange));
      break;
    case 6:  // workshop with a chimney
      d.yard = kTrodden;
      d.blocks.push_back(Box(0.15, 0.2, 0.7 * std::min(g, 1.2), 0.6, 18 * g, 12, kRidgeU, brick, slate));
      d.blocks.push_back(Box(0.2, 0.25, 0.12, 0.12, 34 * g, 0, kFlat, brick, brick));
      break;
    case 7:  // fort: a palisade with corner towers and a keep
      d.yard = kTrodden;
      for (int side = 0; side < 4; ++side) {
        const double t = 0.08;
        const Block wall = side == 0 ? Box(0.05, 0.05, 1.9, t, 14 * g, 0, kFlat, stone, stone)
                         : side == 1 ? Box(0.05, 1.87, 1.9, t, 14 * g, 0, kFlat, stone, stone)
                         : side == 2 ? Box(0.05, 0.05, t, 1.9, 14 * g, 0, kFlat, stone, stone)
                                     : Box(1.87, 0.05, t, 1.9, 14 * g, 0, kFlat, stone, stone);
        d.blocks.push_back(wall);
      }
      for (int c = 0; c < 4; ++c)
        d.blocks.push_back(Box(c % 2 ? 1.7 : 0.0, c / 2 ? 1.7 : 0.0, 0.3, 0.3, 22 * g, 10, kPyramid, stone, roof));
      if (level >= 2) d.blocks.push_back(Box(0.7, 0.7, 0.6, 0.6, 20 * g, 14, kPyramid, stone, slate));
      break;
    case 8:  // houses: one more house per level
      for (int i = 0; i < level; ++i)
        d.blocks.push_back(Box(0.08 + 0.47 * (i % 2), 0.08 + 0.47 * (i / 2), 0.4, 0.38, 14, 12,
                               i % 2 ? kRidgeU : kRidgeV, i % 2 ? brick : stone, roof));
      break;
    case 9:  // office: a tall narrow house
      d.yard = kPaving;
      d.blocks.push_back(Box(0.2, 0.2, 0.6, 0.6, 26 * g, 14, kPyramid, kFamilyOlive, slate));
      break;
    case 10:  // guild hall: a long hall
      d.yard = kPaving;
      d.blocks.push_back(Box(0.2, 0.2, 1.6, 0.55, 20 * g, 16, kRidgeU, kFamilyOrange, roof));
      break;
    case 11:  // academy: a square hall under a high roof, a cupola
      d.yard = kPaving;
      d.blocks.push_back(Box(0.3, 0.3, 1.4, 1.4, 26, 14, kPyramid, kFamilyPurple, slate));
      d.blocks.push_back(Box(0.8, 0.8, 0.4, 0.4, 50, 16, kCone, kFamilyPurple, kFamilyYellow));
      break;
    default:  // a village centre drawn for a European owner: the native one
      break;
  }
  d.fence = type == 2 || type == 5;
  return d;
}

// Native buildings: tents, lodges and longhouses of hide and bark, two levels.
Design Native(int type, int level) {
  Design d;
  const int hide = kFamilyOrange, bark = kFamilyEarth;
  const double g = 1.0 + 0.3 * (level - 1);
  auto tent = [&](double u, double v, double r, double height) {
    d.blocks.push_back(Box(u - r, v - r, 2 * r, 2 * r, 4, height * 1.8, kCone, hide, hide));
  };
  const double w = kFootW[type], h = kFootH[type];
  switch (type) {
    case 12:  // village centre: a ring of tents around a fire lodge
    case 0:
      d.yard = kTrodden;
      d.blocks.push_back(Box(0.6, 0.6, 0.8, 0.8, 12 * g, 44 * g, kCone, bark, bark));
      for (int i = 0; i < 4; ++i) tent(i % 2 ? 1.65 : 0.35, i / 2 ? 1.65 : 0.35, 0.25, 26);
      break;
    case 2:  // planted fields
      d.yard = kFurrows;
      tent(0.4, 0.4, 0.25 * g, 24);
      break;
    case 5:
    case 3:
    case 4:  // diggings and woodcutters: heaps and a shelter
      d.yard = type == 5 ? kLogs : kDirt;
      d.blocks.push_back(Box(0.3, 0.3, 0.7, 0.5, 8 * g, 10, kRidgeU, bark, bark));
      tent(1.4, 1.4, 0.3, 16 * g);
      break;
    case 10:
    case 8:  // longhouses
      d.blocks.push_back(Box(0.15, 0.2, w - 0.3, h - 0.4, 10 * g, 14, kRidgeU, bark, bark));
      break;
    default:  // lodges and tents on one or four cells
      d.yard = kTrodden;
      if (w > 1) {
        d.blocks.push_back(Box(0.5, 0.5, 1.0, 1.0, 8 * g, 22 * g, kPyramid, bark, hide));
      } else {
        tent(0.5, 0.5, 0.3 * g, 28 * g);
      }
      break;
  }
  return d;
}

std::vector<std::vector<uint8_t>>& Group(SpriteGroups* groups, int group, int detail) {
  return (*groups)[size_t(group + kGroupsPerLevel * detail - 1)];
}
}  // namespace

void AddMapBuildingSprites(SpriteGroups* groups) {
  for (int detail = 0; detail <= 3; ++detail) {
    std::vector<SpriteImage> frames(kBuildingFrames + 1);
    for (int type = 0; type < kTypes; ++type) {
      const int w = kFootW[type], h = kFootH[type];
      if (type != 12 && type != 4)
        for (int level = 1; level <= (type == 11 ? 1 : 4); ++level)
          frames[size_t(kEuropeanBase[type] + level - 1)] = Render(European(type, level), w, h, detail);
      if (type != 4)
        for (int level = 1; level <= (type >= 11 ? 1 : 2); ++level)
          frames[size_t(kNativeBase[type] + level - 1)] = Render(Native(type, level), w, h, detail);
    }
    auto& g = Group(groups, kBuildingGroup, detail);
    g.clear();
    for (int f = 1; f <= kBuildingFrames; ++f) g.push_back(SpriteRecord(frames[size_t(f)], kSpriteKindRunLength));
  }
}
