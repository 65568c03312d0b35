// Combat figures drawn from code in the master palette. Sides read apart by their nation's
// colour family, classes by their outlines: a foot soldier stands upright with a pike, a
// mounted piece is a horse with its rider, artillery a gun on its wheels. Facing f points
// f x 45 degrees clockwise from straight up on the screen.
#include "tools/gen/combat_sprites.h"

#include <cmath>
#include <cstdlib>

#include "tools/gen/sprite_draw.h"
#include "tools/writers/master_palette.h"

namespace {

constexpr int kSets = 6;
constexpr int kClasses = 3;
constexpr int kFacings = 8;
constexpr int kPoses = 6;  // stand, step A, step B, attack, hit, dead
constexpr int kStand = 0, kStepA = 1, kStepB = 2, kAttack = 3, kHit = 4, kDead = 5;
constexpr int kPanelStates = 6;
constexpr int kSetSequences = 66;
constexpr int kDecorGroup = 2;
constexpr int kFlagGroup = 44;
constexpr int kFlagFrames = 3;
constexpr int kColours = 11;
constexpr double kPi = 3.14159265358979323846;

// Set s draws in colour family kSetFamily[s], a different family for each of the six sets.
constexpr int kSetFamily[kSets] = {kFamilyRed, kFamilySky, kFamilyYellow, kFamilyGreen, kFamilyPurple, kFamilyOrange};

// Groups are numbered from 1: set 0 is group 10, set 5 group 35. AddCombatSprites stores group n
// at index n - 1.
int CombatGroup(int set) { return 10 + 5 * set; }
// The id puts the group in the high 16 bits and a 1-based index below, in the order
// AddCombatSprites pushes: class, then facing, then pose. Set 1, class 2, facing 3, pose 4 gives
// group 15 and index 1 + (2 x 8 + 3) x 6 + 4 = 119.
uint32_t FigureSprite(int set, int cls, int facing, int pose) {
  return uint32_t(CombatGroup(set)) << 16 | uint32_t(1 + (cls * kFacings + facing) * kPoses + pose);
}
// Badges follow the 3 x 8 x 6 = 144 figures, so state s is index 145 + s.
uint32_t PanelSprite(int set, int state) {
  return uint32_t(CombatGroup(set)) << 16 | uint32_t(1 + kClasses * kFacings * kPoses + state);
}

void Dot(SpriteImage& s, double x, double y, double r, uint8_t c) {
  // Paints each integer offset within the radius (squared distance up to r² + 0.25) around the
  // rounded centre. r = 1 gives a plus of five pixels, because the diagonals, at squared distance
  // 2, fall outside.
  for (int dy = int(std::floor(-r)); dy <= int(std::ceil(r)); ++dy)
    for (int dx = int(std::floor(-r)); dx <= int(std::ceil(r)); ++dx)
      if (dx * dx + dy * dy <= r * r + 0.25) PutPixel(s, int(std::lround(x + dx)), int(std::lround(y + dy)), c);
}

void Stroke(SpriteImage& s, double x0, double y0, double x1, double y1, double r, uint8_t c) {
  // Places a dot every half pixel along the longer axis, so the stroke has no gaps. From (0,0) to
  // (3,1) this gives 1 + 6 = 7 steps and 8 dots.
  const int steps = 1 + int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2);
  for (int i = 0; i <= steps; ++i) Dot(s, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, r, c);
}

// The facing as a screen direction (x right, y down) with the ground foreshortened.
void Direction(int facing, double* dx, double* dy) {
  *dx = std::sin(facing * kPi / 4);
  *dy = -std::cos(facing * kPi / 4) * 0.5;
}

// A figure of a class in a pose; the hotspot is the middle of its feet.
SpriteImage Figure(int set, int cls, int facing, int pose) {
  const int family = kSetFamily[set];
  // A hit figure takes shade 13 of its family instead of 9, so it stands out from its other poses.
  const uint8_t coat = FamilyShade(family, pose == kHit ? 13 : 9), dark = FamilyShade(family, 5);
  const uint8_t skin = FamilyShade(kFamilyOrange, 12), wood = FamilyShade(kFamilyEarth, 4);
  const uint8_t metal = FamilyShade(kFamilyWater, 3), flash = FamilyShade(kFamilyYellow, 15);
  double dx, dy;
  Direction(facing, &dx, &dy);
  // Artillery is 36 wide, mounted 34 and foot 24. Mounted is 40 tall to hold the rider, the others
  // 34. The hotspot sits at mid-width, 3 pixels above the bottom, on the ground line that every
  // stroke is measured from.
  const int w = cls == kClasses - 1 ? 36 : cls == 1 ? 34 : 24, h = cls == 1 ? 40 : 34;
  SpriteImage s = BlankSprite(w, h, w / 2, h - 3);
  const double cx = w / 2.0, ground = h - 3.0;
  // The two walking steps shift the feet 2 pixels in opposite directions. Foot figures move their
  // two legs opposite ways.
  const double step = pose == kStepA ? 2 : pose == kStepB ? -2 : 0;
  if (pose == kDead) {  // lying on the ground across the facing
    // Returns before the class branches, so a dead figure looks the same in every facing. A foot
    // figure lies 9 pixels to each side, the others 13, and a mounted one adds the horse above the
    // rider.
    const double len = cls == 0 ? 9 : 13;
    Stroke(s, cx - len, ground - 1, cx + len, ground - 1, 2.2, dark);
    Dot(s, cx + len + 1, ground - 2, 2.2, cls == 2 ? metal : skin);
    if (cls == 1) Stroke(s, cx - len + 2, ground - 4, cx + len - 2, ground - 4, 3, wood);
    OutlineSprite(s);
    return s;
  }
  if (cls == 0) {  // foot: legs, coat, head, pike
    Stroke(s, cx - 2 + step, ground, cx - 1, ground - 8, 1.1, dark);
    Stroke(s, cx + 2 - step, ground, cx + 1, ground - 8, 1.1, dark);
    Stroke(s, cx, ground - 9, cx, ground - 18, 3.0, coat);
    Dot(s, cx + dx, ground - 22, 2.6, skin);
    // The pike leans out along the facing, 3 pixels at rest and 11 on attack, and the attack adds
    // a flash beyond its tip.
    const double reach = pose == kAttack ? 11 : 3;
    Stroke(s, cx + 4, ground - 4, cx + 4 + dx * reach, ground - 28 + dy * reach, 0.6, wood);
    Dot(s, cx + 4 + dx * reach, ground - 29 + dy * reach, 1.2, metal);
    if (pose == kAttack) Dot(s, cx + 5 + dx * (reach + 3), ground - 28 + dy * reach, 2.0, flash);
  } else if (cls == 1) {  // mounted: horse body along the facing, legs, rider, sabre
    // The horse's body runs 9 pixels each way along the facing. The head dot lies past the front
    // end, at 1.3 times that.
    const double bx = dx * 9, by = dy * 9;
    Stroke(s, cx - bx, ground - 12 - by, cx + bx, ground - 12 + by, 4.5, wood);
    for (int leg = -1; leg <= 1; leg += 2) {
      // Legs spread 6 pixels when the facing is mostly sideways (|dx| above 0.3, every facing but
      // 0 and 4) and 3 otherwise, so a horse seen end-on stays narrow.
      const double lx = cx + leg * (std::fabs(dx) > 0.3 ? 6 : 3);
      Stroke(s, lx, ground - 10, lx + leg * step * 0.5, ground, 1.0, FamilyShade(kFamilyEarth, 2));
    }
    Dot(s, cx + bx * 1.3, ground - 17 + by * 1.3, 2.8, wood);
    Stroke(s, cx, ground - 16, cx, ground - 26, 2.6, coat);
    Dot(s, cx + dx, ground - 30, 2.4, skin);
    const double reach = pose == kAttack ? 10 : 4;
    Stroke(s, cx + 3, ground - 22, cx + 3 + dx * reach, ground - 34 + dy * reach, 0.6, metal);
    if (pose == kAttack) Dot(s, cx + 3 + dx * (reach + 2), ground - 35 + dy * reach, 1.8, flash);
  } else {  // artillery: carriage, barrel along the facing, wheels, a gunner
    const double bx = dx * 11, by = dy * 11;
    Stroke(s, cx - bx * 0.5, ground - 7 - by * 0.5, cx + bx, ground - 10 + by, 2.2, metal);
    Stroke(s, cx - bx * 0.8, ground - 4 - by * 0.8, cx + bx * 0.3, ground - 6 + by * 0.3, 1.6, wood);
    // Wheels sit 6 pixels to each side, except in the level facings 2 and 6 (|dy| at most 0.2),
    // where they close to 2.
    for (int side = -1; side <= 1; side += 2) Dot(s, cx + side * (std::fabs(dy) > 0.2 ? 6 : 2), ground - 3, 3.0, dark);
    // The gunner stands 9 pixels left of centre in every facing and shifts slightly with the step
    // poses.
    Stroke(s, cx - 9, ground - 2 + step * 0.3, cx - 9, ground - 12, 2.2, coat);
    Dot(s, cx - 9, ground - 15, 2.2, skin);
    if (pose == kAttack) Dot(s, cx + bx * 1.3, ground - 11 + by * 1.3, 3.5, flash);
  }
  OutlineSprite(s);
  return s;
}

// A side-panel badge: a shield in the nation's colours with the state's mark.
SpriteImage Badge(int set, int state) {
  SpriteImage s = BlankSprite(40, 44, 20, 22);
  const uint8_t body = FamilyShade(kSetFamily[set], 9), rim = FamilyShade(kSetFamily[set], 4);
  const uint8_t mark = FamilyShade(kFamilyYellow, 15);
  for (int y = 2; y < 40; ++y) {
    // The sides run straight to row 26, then narrow to the point. At row 39 the half width is 17 -
    // 13 x 17 / 14 = 2 in integer division.
    const int half = y < 26 ? 17 : 17 - (y - 26) * 17 / 14;
    // The outer two columns of each row and the top two rows take the rim shade.
    for (int x = 20 - half; x <= 20 + half; ++x) PutPixel(s, x, y, std::abs(x - 20) >= half - 1 || y < 4 ? rim : body);
  }
  // State 0, and any state without a case, gets a plain dot.
  switch (state) {
    case 1: Stroke(s, 12, 20, 28, 20, 1.0, mark); break;                                    // getting ready
    case 2: Stroke(s, 12, 14, 28, 14, 1.2, mark), Stroke(s, 12, 24, 28, 24, 1.2, mark); break;  // selected
    case 3: Stroke(s, 12, 20, 28, 20, 1.4, mark), Stroke(s, 22, 13, 28, 20, 1.2, mark); break;  // moved
    case 4: Stroke(s, 12, 12, 28, 30, 1.4, mark), Stroke(s, 28, 12, 12, 30, 1.4, mark); break;  // attacked
    case 5: Stroke(s, 20, 12, 20, 30, 1.4, mark), Stroke(s, 14, 24, 20, 30, 1.2, mark); break;  // withdrawn
    default: Dot(s, 20, 20, 4, mark); break;
  }
  OutlineSprite(s);
  return s;
}

// The decorations: an onlooker on a fence (poses: watching, cheering, pointing, ducking) and a
// walker along the bottom edge (standing and two steps).
SpriteImage Onlooker(int pose) {
  SpriteImage s = BlankSprite(28, 40, 14, 37);
  const uint8_t coat = FamilyShade(kFamilyOlive, 7), skin = FamilyShade(kFamilyOrange, 12);
  // A fence rail along row 30, which the legs hang below.
  Stroke(s, 2, 30, 26, 30, 1.0, FamilyShade(kFamilyEarth, 3));
  Stroke(s, 11, 37, 12, 30, 1.0, coat), Stroke(s, 17, 37, 16, 30, 1.0, coat);
  // Pose 3 lowers body and head 5 pixels. Pose 1 raises both arms, pose 2 stretches one arm out,
  // and pose 0 draws no arms.
  const double duck = pose == 3 ? 5 : 0;
  Stroke(s, 14, 29, 14, 19 + duck, 3.0, coat);
  Dot(s, 14, 15 + duck, 2.8, skin);
  if (pose == 1) Stroke(s, 11, 20, 7, 9, 0.9, skin), Stroke(s, 17, 20, 21, 9, 0.9, skin);
  if (pose == 2) Stroke(s, 17, 21, 26, 17, 0.9, skin);
  OutlineSprite(s);
  return s;
}

SpriteImage Walker(int pose) {
  SpriteImage s = BlankSprite(20, 36, 10, 34);
  const uint8_t coat = FamilyShade(kFamilyTeal, 8), skin = FamilyShade(kFamilyOrange, 12);
  // Poses 1 and 2 swing the feet 3 pixels in opposite directions from the shared hip at row 24.
  const double step = pose == 1 ? 3 : pose == 2 ? -3 : 0;
  Stroke(s, 10 + step, 34, 10, 24, 1.1, coat), Stroke(s, 10 - step, 34, 10, 24, 1.1, coat);
  Stroke(s, 10, 23, 10, 13, 2.8, coat);
  Dot(s, 9, 9, 2.6, skin);
  Stroke(s, 7, 14, 4, 22, 0.7, FamilyShade(kFamilyEarth, 4));  // a staff
  OutlineSprite(s);
  return s;
}

std::vector<SequenceFrameDesign> Frames(std::initializer_list<uint32_t> sprites) {
  std::vector<SequenceFrameDesign> frames;
  // One frame per listed sprite, in order, so a sprite listed twice shows for two frames.
  for (const uint32_t sprite : sprites) frames.push_back({SequenceEntryDesign{sprite, 320, 240}});
  return frames;
}

// The frames of a figure's state in a facing.
std::vector<SequenceFrameDesign> StateFrames(int set, int cls, int state, int facing) {
  auto at = [&](int pose) { return FigureSprite(set, cls, facing, pose); };
  // State 1 walks in a four-frame cycle, state 2 strikes twice in eight frames, state 3 shows hits
  // in six, and state 4 falls and ends on five dead frames. Any other state is a single standing
  // frame.
  switch (state) {
    case 1: return Frames({at(kStepA), at(kStand), at(kStepB), at(kStand)});
    case 2: return Frames({at(kStand), at(kStand), at(kAttack), at(kAttack), at(kStand), at(kAttack), at(kAttack), at(kStand)});
    case 3: return Frames({at(kHit), at(kHit), at(kStand), at(kHit), at(kHit), at(kStand)});
    case 4: return Frames({at(kHit), at(kHit), at(kHit), at(kDead), at(kDead), at(kDead), at(kDead), at(kDead)});
    default: return Frames({at(kStand)});
  }
}

}  // namespace

void AddCombatSprites(SpriteGroups* groups) {
  // Each set's group is emptied and refilled in the exact order FigureSprite and PanelSprite
  // assume: the 144 figures, then six badges, 150 sprites in all.
  for (int set = 0; set < kSets; ++set) {
    auto& g = (*groups)[size_t(CombatGroup(set) - 1)];
    g.clear();
    for (int cls = 0; cls < kClasses; ++cls)
      for (int f = 0; f < kFacings; ++f)
        for (int pose = 0; pose < kPoses; ++pose) g.push_back(SpriteRecord(Figure(set, cls, f, pose), kSpriteKindRunLength));
    for (int state = 0; state < kPanelStates; ++state) g.push_back(SpriteRecord(Badge(set, state), kSpriteKindRunLength));
  }
  // The onlooker's poses become sprites 1 to 4 of group 2 and the walker's 5 to 7, the numbers
  // that sequences 1 to 6 use.
  auto& decor = (*groups)[size_t(kDecorGroup - 1)];
  decor.clear();
  for (int pose = 0; pose < 4; ++pose) decor.push_back(SpriteRecord(Onlooker(pose), kSpriteKindRunLength));
  for (int pose = 0; pose < 3; ++pose) decor.push_back(SpriteRecord(Walker(pose), kSpriteKindRunLength));
}

void AddCombatSequences(SequenceDesigns* sequences) {
  // The last banner is sequence 580 + 3 x 10 = 610, so the list grows to at least 611 entries. A
  // longer list keeps its length.
  const int last = 580 + 3 * (kColours - 1);
  if (int(sequences->size()) <= last) sequences->resize(size_t(last) + 1);
  auto seq = [&](int n) -> std::vector<SequenceFrameDesign>& { return (*sequences)[size_t(n)]; };
  for (int set = 0; set < kSets; ++set) {
    // A set's indexes reach base + 73, past the next base. The next set writes only from its own
    // base + 8, so the two never meet, and 66 x (set + 1) + 0..7 hold this set's artillery.
    const int base = kSetSequences * set;
    for (int state = 0; state < kPanelStates; ++state) {
      const uint32_t badge = PanelSprite(set, state);
      // States 0 and 2 get two frames, state 1 four and the rest six. The second value alternates
      // between 240 and 239 from frame to frame.
      const int frames = state == 0 || state == 2 ? 2 : state == 1 ? 4 : 6;
      auto& frameList = seq(base + 8 + state);
      frameList.clear();
      for (int k = 0; k < frames; ++k) frameList.push_back({SequenceEntryDesign{badge, 320, int16_t(240 - (k & 1))}});
    }
    // Foot: standing up and down, then standing or walking in each facing; attacks per
    // quarter (two variants), hits and deaths up or down (two variants).
    seq(base + 14) = StateFrames(set, 0, 0, 0);
    // Standing uses only facings 0 and 4, while walking covers all eight.
    seq(base + 15) = StateFrames(set, 0, 0, 4);
    for (int f = 0; f < kFacings; ++f) seq(base + 16 + f) = StateFrames(set, 0, 1, f);
    // Attacks exist for the even facings 0, 2, 4 and 6, and each one fills two slots (24 + h and
    // 28 + h) with the same frames.
    for (int h = 0; h < 4; ++h) seq(base + 24 + h) = seq(base + 28 + h) = StateFrames(set, 0, 2, 2 * h);
    for (int q = 0; q < 2; ++q) {
      // Hits and deaths use facings 0 and 4 only, again as pairs of identical slots.
      seq(base + 32 + q) = seq(base + 34 + q) = StateFrames(set, 0, 3, 4 * q);
      seq(base + 36 + q) = seq(base + 38 + q) = StateFrames(set, 0, 4, 4 * q);
    }
    // Mounted and artillery.
    for (int q = 0; q < 2; ++q) {
      // Mounted figures stand at 40 and 41, take hits at 54 to 57 and die at 58 to 61, in facings
      // 0 and 4.
      seq(base + 40 + q) = StateFrames(set, 1, 0, 4 * q);
      seq(base + 54 + q) = seq(base + 56 + q) = StateFrames(set, 1, 3, 4 * q);
      seq(base + 58 + q) = seq(base + 60 + q) = StateFrames(set, 1, 4, 4 * q);
      // Artillery of the natives' set plays set 0's figures; its numbers belong to the map's
      // emitters.
      if (set == kSets - 1) continue;
      // Artillery stands at 62 and 63, attacks at 68 and 69, takes hits at 70 and 71 and dies at
      // 72 and 73.
      seq(base + 62 + q) = StateFrames(set, 2, 0, 4 * q);
      seq(base + 68 + q) = StateFrames(set, 2, 2, 4 * q);
      seq(base + 70 + q) = StateFrames(set, 2, 3, 4 * q);
      seq(base + 72 + q) = StateFrames(set, 2, 4, 4 * q);
    }
    for (int h = 0; h < 4; ++h) {
      // Mounted walking (42 to 45) and attacks (46 to 53) use facings 0, 2, 4 and 6. Artillery
      // walking at 64 to 67 does the same, except in the natives' set.
      seq(base + 42 + h) = StateFrames(set, 1, 1, 2 * h);
      seq(base + 46 + h) = seq(base + 50 + h) = StateFrames(set, 1, 2, 2 * h);
      if (set != kSets - 1) seq(base + 64 + h) = StateFrames(set, 2, 1, 2 * h);
    }
  }
  // The decoration ids carry group 2 in their high 16 bits.
  const uint32_t decor = uint32_t(kDecorGroup) << 16;
  // Sequence 1 holds the onlooker watching, and 2 to 4 alternate watching with cheering, pointing
  // and ducking. Sequence 5 shows the walker standing and 6 steps it. No set writes these indexes,
  // since set 0 starts at 8.
  seq(1) = Frames({decor | 1, decor | 1, decor | 1, decor | 1});
  seq(2) = Frames({decor | 1, decor | 2, decor | 1, decor | 2});
  seq(3) = Frames({decor | 1, decor | 3, decor | 3, decor | 1});
  seq(4) = Frames({decor | 1, decor | 4, decor | 4, decor | 1});
  seq(5) = Frames({decor | 5, decor | 5});
  seq(6) = Frames({decor | 6, decor | 5, decor | 7, decor | 5});
  // Banner c plays sprites 3c + 1 to 3c + 3 of group 44, so colour 2 uses sprites 7, 8 and 9 in
  // sequence 586. Only every third sequence from 580 on is written.
  for (int c = 0; c < kColours; ++c) {
    auto& banner = seq(580 + 3 * c);
    banner.clear();
    for (int k = 0; k < kFlagFrames; ++k)
      banner.push_back({SequenceEntryDesign{uint32_t(kFlagGroup) << 16 | uint32_t(c * kFlagFrames + k + 1), 320, 240}});
  }
}
