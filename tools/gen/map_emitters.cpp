/*
 * Draws small looping animations (smoke, a turning wheel, birds, ripples, dust, a flag, a sparkle,
 * fire) as sprite frames, and builds the sequences that play them on the map. AddEmitterSprites
 * fills groups 40 and 46 at detail levels 0 to 2 with every kind's frames back to back in kind
 * order. AddEmitterSequences makes sequences 392 to 494 on group 40 and 611 to 631 on group 46.
 * The sequences find a kind's frames through FirstFrame, so both functions must use the same kind
 * order and frame counts.
 */
#include "tools/gen/map_emitters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/writers/master_palette.h"

namespace {
// Group g at detail level d sits at index g + 46 * d - 1 of the sprite groups; for example, group
// 40 at level 2 is index 131.
constexpr int kGroupsPerLevel = 46;
constexpr int kBuildingAnimGroup = 40;
constexpr int kSiteAnimGroup = 46;
constexpr int kDetailLevels = 3;
// This is the square's side at each detail level; the drawing unit u = n / 24 is 1 pixel at level
// 0 and 0.5 at level 2.
constexpr int kBaseSide[kDetailLevels] = {24, 17, 12};
constexpr int16_t kOriginX = 320, kOriginY = 240;
constexpr double kPi = 3.14159265358979;

enum Kind { kSmoke, kWheel, kBirds, kWater, kDust, kFlag, kSparkle, kFire, kKinds };
// These counts add up to 38 frames in each group.
constexpr int kFrames[kKinds] = {6, 4, 6, 5, 5, 4, 4, 4};
// How often a sequence plays the kind's frames.
constexpr int kPasses[kKinds] = {1, 2, 1, 1, 1, 2, 2, 2};

// The group goes in the high 16 bits and the frame in the low 16, so group 40 frame 11 gives
// 0x0028000B.
uint32_t SpriteIdOf(int group, int frame) { return uint32_t(group) << 16 | uint32_t(frame); }

// Frames are numbered from 1 in kind order, so birds (kind 2) start at 1 + 6 + 4 = 11 and take
// frames 11 to 16.
int FirstFrame(int kind) {
  int first = 1;
  for (int k = 0; k < kind; ++k) first += kFrames[k];
  return first;
}

// Pixels outside the square are dropped, so shapes near the edge are clipped rather than written
// out of range.
void Put(SpriteImage& s, int x, int y, uint8_t c) {
  if (x >= 0 && y >= 0 && x < s.width && y < s.height) s.pixels[size_t(y) * s.width + size_t(x)] = c;
}

void Disc(SpriteImage& s, double cx, double cy, double r, uint8_t c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Put(s, x, y, c);
}

void Ring(SpriteImage& s, double cx, double cy, double rx, double ry, uint8_t c) {
  for (int a = 0; a < 96; ++a) {
    const double t = a * 2 * kPi / 96;
    Put(s, int(std::lround(cx + rx * std::cos(t))), int(std::lround(cy + ry * std::sin(t))), c);
  }
}

void Line(SpriteImage& s, double x1, double y1, double x2, double y2, uint8_t c) {
  // The step count follows the longer axis, so each pixel along it gets at least one point.
  const int n = int(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1))) + 1;
  for (int i = 0; i <= n; ++i)
    Put(s, int(std::lround(x1 + (x2 - x1) * i / n)), int(std::lround(y1 + (y2 - y1) * i / n)), c);
}

// Frame f of a kind, on a square of side n with the hot spot at the bottom centre.
SpriteImage Frame(int kind, int f, int n) {
  SpriteImage s;
  s.width = s.height = uint16_t(n);
  s.hotspotX = int16_t(n / 2);
  s.hotspotY = int16_t(n - 1);
  s.pixels.assign(size_t(n) * size_t(n), 0);
  const double u = n / 24.0;  // the drawing's unit
  const double c = n / 2.0;
  switch (kind) {
    case kSmoke:
      // Two puffs rising, growing and paling.
      for (int p = 0; p < 2; ++p) {
        // Rise cycles from 0 to 5, and the second puff runs 3 frames behind the first, so one puff
        // is low while the other is high; the shade grows paler with rise, capped at 15.
        const double rise = (f + p * 3) % 6;
        Disc(s, c + (p ? 2 : -2) * u + rise * 0.6 * u, n - 4 * u - rise * 3 * u, (2 + rise * 0.6) * u,
             FamilyShade(kFamilySky, std::min(15, 9 + int(rise))));
      }
      break;
    case kWheel: {
      const uint8_t wood = FamilyShade(kFamilyEarth, 5);
      Ring(s, c, c, 9 * u, 9 * u, wood);
      for (int k = 0; k < 4; ++k) {
        // The four lines through the centre make eight spokes 45 degrees apart, and each frame
        // turns them 22.5 degrees.
        const double a = (k * 45 + f * 22.5) * kPi / 180;
        Line(s, c - 9 * u * std::cos(a), c - 9 * u * std::sin(a), c + 9 * u * std::cos(a), c + 9 * u * std::sin(a), wood);
      }
      break;
    }
    case kBirds:
      // Two birds flying up and to the right, wings up and down.
      for (int b = 0; b < 2; ++b) {
        const double x = 4 * u + f * 2 * u + b * 6 * u, y = n - 6 * u - f * 2.5 * u - b * 3 * u;
        // The wing tips flip every frame, and the two birds are one frame out of step.
        const double wing = (f + b) % 2 ? -2 * u : 2 * u;
        const uint8_t ink = FamilyShade(kFamilyEarth, 2);
        Line(s, x - 3 * u, y + wing, x, y, ink);
        Line(s, x, y, x + 3 * u, y + wing, ink);
      }
      break;
    case kWater:
      // The ripple widens by 2 units and deepens by 1 unit per frame, so it stays twice as wide as
      // it is tall.
      Ring(s, c, n - 6 * u, (2 + f * 2) * u, (1 + f) * u, FamilyShade(kFamilyWater, std::min(15, 10 + f)));
      break;
    case kDust:
      for (int k = 0; k < 5; ++k)
        Disc(s, c + (k - 2) * (1 + f) * u, n - 3 * u - (k % 2) * f * u, (1 + f * 0.4) * u,
             FamilyShade(kFamilyEarth, std::min(15, 8 + f)));
      break;
    case kFlag: {
      const uint8_t pole = FamilyShade(kFamilyEarth, 3), cloth = FamilyShade(kFamilyRed, 8);
      Line(s, 6 * u, n - 1, 6 * u, 2 * u, pole);
      for (int x = 0; x < 12 * u; ++x) {
        // The wave repeats every 12 units, and each frame shifts it by 3 units, so the 4 frames
        // make one full cycle.
        const double wave = std::sin((x / u + f * 3) * kPi / 6) * 1.5 * u;
        Line(s, 7 * u + x, 3 * u + wave, 7 * u + x, 9 * u + wave, cloth);
      }
      break;
    }
    case kSparkle: {
      const double r = (f % 2 ? 3 : 6) * u;
      const uint8_t light = FamilyShade(kFamilyYellow, 14);
      Line(s, c - r, c, c + r, c, light);
      Line(s, c, c - r, c, c + r, light);
      Disc(s, c, c, u, FamilyShade(kFamilyYellow, 15));
      break;
    }
    case kFire:
      for (int k = 0; k < 3; ++k) {
        // Each tongue's height cycles through 5, 7 and 9 units, one frame apart from its
        // neighbour.
        const double h = (5 + ((f + k) % 3) * 2) * u;
        Disc(s, c + (k - 1) * 3 * u, n - 2 * u - h / 2, h / 2.5, FamilyShade(k == 1 ? kFamilyYellow : kFamilyOrange, 10));
      }
      break;
    default: break;
  }
  return s;
}

// Which animation a sequence plays.
Kind KindOf(int n) {
  struct Run {
    int first, last;
    Kind kind;
  };
  // These ranges give the animation kind for each sequence number; a number outside every range
  // gets smoke.
  static const Run kRuns[] = {
      {392, 399, kSmoke}, {400, 406, kWater}, {407, 413, kBirds},  {414, 427, kDust},  {428, 434, kWheel},
      {435, 448, kFlag},  {449, 455, kWheel}, {456, 462, kSmoke},  {463, 472, kSparkle}, {473, 474, kFire},
      {475, 476, kWater}, {477, 478, kBirds}, {479, 484, kDust},   {485, 488, kFlag},  {489, 491, kSmoke},
      {492, 492, kFire},  {493, 493, kSparkle}, {494, 494, kSmoke}, {611, 615, kWater}, {616, 621, kBirds},
      {622, 627, kBirds}, {628, 628, kDust},  {629, 629, kSparkle}, {630, 630, kFire},  {631, 631, kWater},
  };
  for (const Run& r : kRuns)
    if (n >= r.first && n <= r.last) return r.kind;
  return kSmoke;
}

void AddSequence(SequenceDesigns* sequences, int n, int group) {
  // The list only grows, so any lower entries that were not filled stay empty.
  if (sequences->size() <= size_t(n)) sequences->resize(size_t(n) + 1);
  const Kind kind = KindOf(n);
  // Variants of one building stand a little apart.
  const int16_t dx = int16_t(((n * 7) % 5 - 2) * 10), dy = int16_t(-20 - (n % 3) * 8);
  std::vector<SequenceFrameDesign>& frames = (*sequences)[size_t(n)];
  frames.clear();
  // For a wheel, 2 passes of 4 frames give 8 frames per sequence.
  for (int pass = 0; pass < kPasses[kind]; ++pass)
    for (int f = 0; f < kFrames[kind]; ++f)
      frames.push_back({SequenceEntryDesign{SpriteIdOf(group, FirstFrame(kind) + f), int16_t(kOriginX + dx),
                                            int16_t(kOriginY + dy)}});
}
}  // namespace

void AddEmitterSprites(SpriteGroups* groups) {
  for (int level = 0; level < kDetailLevels; ++level)
    for (int group : {kBuildingAnimGroup, kSiteAnimGroup}) {
      std::vector<std::vector<uint8_t>>& g = (*groups)[size_t(group + kGroupsPerLevel * level - 1)];
      g.clear();
      for (int kind = 0; kind < kKinds; ++kind)
        for (int f = 0; f < kFrames[kind]; ++f)
          g.push_back(SpriteRecord(Frame(kind, f, kBaseSide[level]), kSpriteKindRunLength));
    }
}

void AddEmitterSequences(SequenceDesigns* sequences) {
  for (int n = 392; n <= 494; ++n) AddSequence(sequences, n, kBuildingAnimGroup);
  for (int n = 611; n <= 631; ++n) AddSequence(sequences, n, kSiteAnimGroup);
}
