#include "tools/gen/map_sprites.h"

#include <algorithm>
#include <cmath>

#include "tools/gen/sprite_draw.h"
#include "tools/writers/master_palette.h"

namespace {
constexpr int kGroupsPerLevel = 46;
constexpr int kFleetGroup = 41;
constexpr int kEuropeanWalkGroup = 42;
constexpr int kNativeWalkGroup = 43;
constexpr int kFlagGroup = 44;
constexpr int kFacings = 8;
constexpr int kWalkFrames = 4;
constexpr int kFramesPerKind = 1 + kFacings * kWalkFrames;
constexpr int kFlagFrames = 3;
constexpr int kColours = 11;
constexpr double kPi = 3.14159265358979;

// The figure kinds of the sequences, in frame order within groups 42 and 43, with their
// standing sequences.
enum FigureKind { kOther, kExplorer, kSoldier, kSettler, kShip, kKindCount };
constexpr int kKindSequence[kKindCount] = {498, 499, 509, 519, 529};
constexpr int kNativeSequenceOffset = 40;

// The facing's direction on the screen and on the ground (the ground's depth axis drawn at half
// height).
struct Dir {
  double x, y;
};
Dir FacingDir(int facing) {
  const double a = facing * kPi / 4.0;
  return {std::sin(a), -std::cos(a)};
}

void Disc(SpriteImage& s, double cx, double cy, double r, uint8_t c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
      if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) PutPixel(s, x, y, c);
}

void Line(SpriteImage& s, double x0, double y0, double x1, double y1, double width, uint8_t c) {
  const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    Disc(s, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
  }
}

// A person seen from above at an angle, height h pixels, facing f (-1 standing toward the
// viewer), walking frame k: legs that swing along the facing, a coat of the kind's colour, a
// head with a face on the side it looks to, and the kind's mark: the explorer's broad hat, the
// settler's bundle on the back, the soldier's musket. Natives have darker skin and a feather.
SpriteImage Person(int h, FigureKind kind, bool native, int facing, int frame) {
  const int w = h;
  SpriteImage s = BlankSprite(w, h + 2, w / 2, h);
  const Dir d = FacingDir(facing < 0 ? 4 : facing);
  const double cx = w / 2.0, foot = h - 0.5, hip = h * 0.66, shoulder = h * 0.34, headY = h * 0.16;
  const double unit = h / 22.0;
  static const int kCoat[kKindCount] = {kFamilyOlive, kFamilyGreen, kFamilySky, kFamilyEarth, kFamilyEarth};
  const uint8_t coat = FamilyShade(native ? kFamilyRed : kCoat[kind], native ? 8 : 11);
  const uint8_t coatDark = FamilyShade(native ? kFamilyRed : kCoat[kind], native ? 6 : 8);
  const uint8_t skin = native ? FamilyShade(kFamilyOrange, 6) : FamilyShade(kFamilyOrange, 12);
  const uint8_t legs = FamilyShade(kFamilyEarth, 5);
  const uint8_t wood = FamilyShade(kFamilyEarth, 7);
  const double swing = facing < 0 ? 0.0 : std::sin(frame * kPi / 2.0) * 3.0 * unit;
  const bool away = facing == 7 || facing == 0 || facing == 1;
  // Things on the side away from the viewer are drawn first.
  auto back = [&]() {
    if (kind == kSettler && !native) {
      const double bx = cx - d.x * 3.5 * unit, by = shoulder + 3 * unit - d.y * 2.5 * unit;
      Disc(s, bx, by, 3.2 * unit, FamilyShade(kFamilyYellow, 7));
      Disc(s, bx, by - unit, 1.8 * unit, FamilyShade(kFamilyYellow, 10));
    }
    if (kind == kSettler && native) Line(s, cx - d.x * 3 * unit, shoulder - unit, cx - d.x * 5 * unit, hip, 1.6 * unit, wood);
  };
  if (!away) back();
  // Legs: one forward, one back along the facing, and a little apart across it.
  for (int leg = -1; leg <= 1; leg += 2) {
    const double off = leg * swing;
    const double fx = cx + leg * 1.6 * unit * std::fabs(d.y) + d.x * off;
    const double fy = foot - 0.5 * unit + d.y * off * 0.5 - (leg < 0 && std::fabs(d.x) > 0.5 ? unit : 0);
    Line(s, cx + leg * 1.4 * unit * std::fabs(d.y), hip, fx, fy, 2.2 * unit, legs);
  }
  // Body: a coat widest at the shoulders, narrower seen from the side.
  const double half = (3.0 + 1.8 * std::fabs(d.y)) * unit;
  for (int y = int(shoulder); y <= int(hip + unit); ++y)
    for (int x = int(cx - half - 1); x <= int(cx + half + 1); ++x)
      if (std::fabs(x + 0.5 - cx) <= half) PutPixel(s, x, y, (x + 0.5 - cx) * d.x > 0.8 * unit ? coat : coatDark);
  if (away) back();
  // Arms: the front arm swings against the legs.
  Line(s, cx + d.x * unit, shoulder + unit, cx + d.x * (unit - swing * 0.6), hip - unit, 1.6 * unit, coatDark);
  if (kind == kSoldier) {
    const uint8_t metal = FamilyShade(kFamilyEarth, 1);
    Line(s, cx + d.x * 2 * unit - 2 * unit, hip, cx + d.x * 5 * unit + 2.5 * unit, shoulder - 4 * unit, 1.2 * unit,
         native ? wood : metal);
  }
  // Head, hair or face.
  const double hx = cx + d.x * 0.8 * unit, hy = headY + 2 * unit;
  Disc(s, hx, hy, 3.0 * unit, skin);
  const uint8_t hair = native ? FamilyShade(kFamilyEarth, 1) : FamilyShade(kFamilyEarth, 4);
  if (away) {
    Disc(s, hx, hy - 0.4 * unit, 2.3 * unit, hair);
  } else {
    Disc(s, hx - d.x * 0.9 * unit, hy - 1.4 * unit, 1.9 * unit, hair);
    const uint8_t eye = kSpriteOutline + 1;
    if (std::fabs(d.x) < 0.8) PutPixel(s, int(hx - 1.1 * unit + d.x * unit), int(hy), eye);
    PutPixel(s, int(hx + 1.1 * unit + d.x * unit), int(hy), eye);
  }
  if (kind == kExplorer && !native) {
    const uint8_t hat = FamilyShade(kFamilyEarth, 2);
    Line(s, hx - 4 * unit, hy - 1.5 * unit, hx + 4 * unit, hy - 1.5 * unit, 1.4 * unit, hat);
    Disc(s, hx, hy - 2.6 * unit, 1.8 * unit, hat);
  }
  if (native) Line(s, hx - d.x * unit, hy - 2 * unit, hx - d.x * 2 * unit + unit, hy - 6 * unit, 1.2 * unit,
                   FamilyShade(kFamilyYellow, 12));
  OutlineSprite(s);
  return s;
}

// A ship on the water, `length` pixels long at its longest, facing f (-1: lying broadside to
// the viewer), bobbing with frame k. Fleets carry two masts, natives paddle canoes without
// sails; a European level or native level adds pennants at the masthead so the levels read.
SpriteImage Ship(int length, int masts, bool native, int facing, int frame, int level) {
  const int w = length + 4, h = length + 6;
  const int bob = (frame == 1 || frame == 2) ? 1 : 0;
  SpriteImage s = BlankSprite(w, h, w / 2, h - length / 4 - 2);
  const Dir d = FacingDir(facing < 0 ? 2 : facing);
  const Dir n{-d.y, d.x};
  const double cx = w / 2.0, cy = s.hotspotY + bob;
  const double half = length / 2.0, beam = native ? length / 9.0 : length / 5.5, deck = native ? length / 14.0 : length / 8.0;
  auto plot = [&](double gx, double gy, double z, uint8_t c) {
    PutPixel(s, int(std::floor(cx + gx)), int(std::floor(cy + gy / 2 - z)), c);
  };
  const uint8_t side = native ? FamilyShade(kFamilyEarth, 5) : FamilyShade(kFamilyEarth, 4);
  const uint8_t top = native ? FamilyShade(kFamilyEarth, 9) : FamilyShade(kFamilyEarth, 8);
  const uint8_t foam = FamilyShade(kFamilyWater, 15);
  // Wake behind the stern.
  for (double t = 0; t < half * 0.6; t += 0.5)
    for (int side2 = -1; side2 <= 1; side2 += 2)
      if (int(t + frame) % 3 != 0) plot(-d.x * (half + t) + n.x * side2 * t * 0.4, -d.y * (half + t) + n.y * side2 * t * 0.4, 0, foam);
  // Hull: a pointed shape along the facing, its sides from the water to the deck.
  auto inside = [&](double a, double b) {
    if (std::fabs(a) > half) return false;
    const double taper = a > 0 ? 1.0 - (a / half) * (a / half) : 1.0 - 0.4 * (a / half) * (a / half);
    return std::fabs(b) <= beam * taper;
  };
  for (double a = -half; a <= half; a += 0.35)
    for (double b = -beam; b <= beam; b += 0.35)
      if (inside(a, b))
        for (double z = 0; z < deck; z += 0.5) plot(d.x * a + n.x * b, d.y * a + n.y * b, z, side);
  for (double a = -half; a <= half; a += 0.35)
    for (double b = -beam; b <= beam; b += 0.35)
      if (inside(a, b)) plot(d.x * a + n.x * b, d.y * a + n.y * b, deck, top);
  if (native) {
    // Paddlers along the canoe.
    for (int i = 0; i < 2 + level; ++i) {
      const double a = -half * 0.6 + i * half * 1.2 / (1 + level);
      const double gx = d.x * a, gy = d.y * a;
      Disc(s, cx + gx, cy + gy / 2 - deck - length / 16.0, std::max(1.0, length / 24.0), FamilyShade(kFamilyOrange, 6));
    }
  } else {
    const uint8_t sail = FamilyShade(kFamilyYellow, 14), mast = FamilyShade(kFamilyEarth, 2);
    const double height = length * 0.55;
    for (int m = 0; m < masts; ++m) {
      const double a = masts == 1 ? 0.05 * half : (m == 0 ? -0.35 : 0.35) * half;
      const double gx = d.x * a, gy = d.y * a;
      for (double z = deck; z < deck + height; z += 0.5) plot(gx, gy, z, mast);
      // The sail hangs across the hull: wide seen from astern, a thin line seen from the side.
      const double sw = beam * 1.7;
      for (double b = -sw; b <= sw; b += 0.3)
        for (double z = deck + height * 0.3; z < deck + height * 0.9; z += 0.4)
          plot(gx + n.x * b + d.x * (z - deck) * 0.05, gy + n.y * b, z, sail);
      for (int p = 0; p < level; ++p)
        PutPixel(s, int(cx + gx) + 1 + p, int(cy + gy / 2 - deck - height) + p % 2,
                 FamilyShade(kFamilyRed, 10));
    }
  }
  OutlineSprite(s);
  return s;
}

// A banner on a short pole: the pole's foot is the hotspot; the cloth waves with frame k.
SpriteImage Flag(int size, int colour, int frame) {
  static const int kFamily[kColours] = {kFamilyRed,    kFamilySky,   kFamilyYellow, kFamilyGreen,
                                        kFamilyPurple, kFamilyOrange, kFamilyCyan,  kFamilyTeal,
                                        kFamilyGrass,  kFamilyEarth,  kFamilyOlive};
  const int clothW = size, clothH = size * 2 / 3, pole = size + 2;
  SpriteImage s = BlankSprite(clothW + 3, pole + 2, 1, pole + 1);
  const uint8_t wood = FamilyShade(kFamilyEarth, 3);
  for (int y = 0; y <= pole; ++y) PutPixel(s, 1, y + 1, wood);
  const uint8_t light = colour == 6 ? 254 : FamilyShade(kFamily[colour], 11);
  const uint8_t dark = colour == 6 ? 250 : FamilyShade(kFamily[colour], 7);
  for (int x = 0; x < clothW; ++x) {
    const double wave = std::sin((x * 2.0 / clothW + frame * 2.0 / kFlagFrames) * kPi) * size / 10.0;
    for (int y = 0; y < clothH; ++y) PutPixel(s, 2 + x, 1 + y + int(std::lround(wave)), (y + x / 3) % 4 == 0 ? dark : light);
  }
  OutlineSprite(s);
  return s;
}

SpriteImage KindFrame(FigureKind kind, bool native, int detail, int facing, int frame) {
  if (kind == kShip) return Ship(detail == 0 ? 64 : 34, 1, native, facing, frame, 0);
  return Person(detail == 0 ? 44 : 24, kind, native, facing, frame);
}

std::vector<std::vector<uint8_t>>& Group(SpriteGroups* groups, int group, int detail) {
  return (*groups)[size_t(group + kGroupsPerLevel * detail - 1)];
}
}  // namespace

void AddMapUnitSprites(SpriteGroups* groups) {
  static const int kFleetLengths[3] = {72, 44, 26};
  static const int kFlagSizes[3] = {16, 10, 7};
  for (int detail = 0; detail <= 2; ++detail) {
    auto& fleets = Group(groups, kFleetGroup, detail);
    fleets.clear();
    for (int level = 1; level <= 4; ++level)
      for (int f = 0; f < kFacings; ++f)
        fleets.push_back(SpriteRecord(Ship(kFleetLengths[detail], 2, false, f, 0, level), kSpriteKindRunLength));
    for (int level = 1; level <= 2; ++level)
      for (int f = 0; f < kFacings; ++f)
        fleets.push_back(SpriteRecord(Ship(kFleetLengths[detail], 2, true, f, 0, level + 1), kSpriteKindRunLength));
    auto& flags = Group(groups, kFlagGroup, detail);
    flags.clear();
    for (int c = 0; c < kColours; ++c)
      for (int k = 0; k < kFlagFrames; ++k)
        flags.push_back(SpriteRecord(Flag(kFlagSizes[detail], c, k), kSpriteKindRunLength));
  }
  for (int detail = 0; detail <= 1; ++detail)
    for (int native = 0; native <= 1; ++native) {
      auto& g = Group(groups, native ? kNativeWalkGroup : kEuropeanWalkGroup, detail);
      g.clear();
      for (int kind = 0; kind < kKindCount; ++kind) {
        g.push_back(SpriteRecord(KindFrame(FigureKind(kind), native, detail, -1, 0), kSpriteKindRunLength));
        for (int f = 0; f < kFacings; ++f)
          for (int k = 0; k < kWalkFrames; ++k)
            g.push_back(SpriteRecord(KindFrame(FigureKind(kind), native, detail, f, k), kSpriteKindRunLength));
      }
    }
}

void AddMapUnitSequences(SequenceDesigns* sequences) {
  const int last = 579 + 3 * (kColours - 1);
  if (int(sequences->size()) <= last) sequences->resize(size_t(last) + 1);
  for (int native = 0; native <= 1; ++native) {
    const uint32_t group = uint32_t(native ? kNativeWalkGroup : kEuropeanWalkGroup);
    for (int kind = 0; kind < kKindCount; ++kind) {
      const int base = kKindSequence[kind] + (native ? kNativeSequenceOffset : 0);
      const uint32_t first = uint32_t(kind * kFramesPerKind + 1);
      (*sequences)[size_t(base)] = {{SequenceEntryDesign{(group << 16) | first, 320, 240}}};
      for (int f = 0; f < kFacings; ++f) {
        auto& seq = (*sequences)[size_t(base + 1 + f)];
        seq.clear();
        for (int k = 0; k < kWalkFrames; ++k)
          seq.push_back({SequenceEntryDesign{(group << 16) | (first + 1 + uint32_t(f * kWalkFrames + k)), 320, 240}});
      }
    }
  }
  for (int c = 0; c < kColours; ++c) {
    auto& seq = (*sequences)[size_t(579 + 3 * c)];
    seq.clear();
    for (int k = 0; k < kFlagFrames; ++k)
      seq.push_back({SequenceEntryDesign{uint32_t(kFlagGroup) << 16 | uint32_t(c * kFlagFrames + k + 1), 320, 240}});
  }
}
