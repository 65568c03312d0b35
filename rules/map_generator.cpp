// The generator works on the cell block directly by cell index (y * 256 + x). Every random
// number comes from the main generator in a fixed order; heights are computed in int and
// saturate at 255 when stored, so every relaxation settles. The states:
//   1 grow land and water from the seeds; 2 raise heights from the coasts (distance to water),
//   then cut a contour band at the sea level; 3 grow the band again, its outermost contour
//   cells becoming highland; 6 raise heights a second time with some noise and lift the
//   highland; 7 split inland water from the ocean; 8 trace rivers, level and widen them and
//   seed land variants; 9 grow the variants, then climate and recoding; 12 limit slopes;
//   13 compute slope shapes; 14 done.
#include "rules/map_generator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/random.h"
#include "engine/strings.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/debug_switches.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "model/model_text.h"
#include "model/thing_store.h"
#include "model/tutorial_file.h"
#include "rules/progress_text.h"

namespace {

MapGenState gGen;

constexpr int32_t kCells = kMapSide * kMapSide;
constexpr int32_t kIndexMask = 0xFFFF;
constexpr int32_t kOceanBorder = 7;
constexpr int32_t kSeaLevelPercent = 30;
constexpr int32_t kBandPercent = 70;
constexpr int32_t kHighlandRise = 4;
constexpr int32_t kRiseByte5 = 2;
constexpr int32_t kFirstWaterHeight = 10;
constexpr int32_t kRiversPer256 = 85;
constexpr int32_t kNorthEastOffset = -120;
constexpr int32_t kColdDiagonal = 120;
constexpr int32_t kMaxSeedDraws = 9999;
constexpr int32_t kProbesPerCall = 16384;
constexpr int32_t kMinProbeHits = 30;
constexpr int32_t kRings = 100;
constexpr int32_t kHeightLayers = 4;
constexpr int32_t kMaxRiverDraws = 10000;
constexpr int32_t kRiverMinHeight = 20;
constexpr int32_t kRiverSteps = 250;
constexpr int32_t kLevelRowsPerCall = 64;
constexpr int32_t kVariantProbes = 600;
constexpr int32_t kVariantLook = 17;
constexpr int32_t kSlopeRowsPerCall = 33;
constexpr int32_t kShapeRowsPerCall = 64;
constexpr int32_t kDumpPassCalls = 10000;
constexpr int32_t kTemplateTutorial = 1;
constexpr int32_t kTutorialSkipDraws = 18924;
constexpr int32_t kVillageTries = 1000;
constexpr int32_t kVillageLow = 4;
constexpr int32_t kVillageRange = 249;
constexpr int32_t kHostileBelow = 100;

// Orthogonal steps up, right, down, left and the diagonal steps of the ring sides, by index.
constexpr int32_t kRingOrth[4] = {-256, 1, 256, -1};
constexpr int32_t kRingDiag[4] = {257, 255, -257, -255};
// Orthogonal neighbours in the order up, right, down, left.
constexpr int32_t kDx4[4] = {0, 1, 0, -1};
constexpr int32_t kDy4[4] = {-1, 0, 1, 0};
// The eight directions N, NE, E, SE, S, SW, W, NW.
constexpr int32_t kDx8[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDy8[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

uint32_t Draw() { return NextRandom(&gMainRandom); }

uint8_t& TerrainAt(int32_t i) { return gMapCells[i * kCellBytes + kCellTerrain]; }
uint8_t& HeightAt(int32_t i) { return gMapCells[i * kCellBytes + kCellHeight]; }
int32_t ClassOf(int32_t terrain) { return terrain & kTerrainClassMask; }
uint8_t Saturate(int32_t h) { return uint8_t(std::clamp(h, 0, 255)); }

// Class of a cell, -1 off the map.
int32_t ClassAt(int32_t x, int32_t y) {
  return IsOnMap(x, y) ? ClassOf(*GetCellRef(x, y)) : -1;
}
bool IsWaterClass(int32_t c) { return c >= 0 && c <= kClassRiver; }

void Progress(const char (&id)[5]) { SetProgressText(ModelString(MakeStringId(id))); }

int32_t WorldSide() {
  const int32_t n = LiveSettings().worldSize;
  return n <= 0 || n > kMapSide ? kMapSide : n;
}

void DrawOceanBorder() {
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      if (x < kOceanBorder || y < kOceanBorder || x >= kMapSide - kOceanBorder ||
          y >= kMapSide - kOceanBorder) {
        *GetCellRef(x, y) = kClassOcean;
        GetCellRef(x, y)[kCellHeight] = 0;
      }
}

void PlaceSeeds(int32_t count, uint8_t terrain) {
  int32_t placed = 0;
  for (int32_t draws = 0; placed < count && draws < kMaxSeedDraws; ++draws) {
    const uint32_t r = Draw();
    const int32_t i = int32_t(((r >> 8) & 0xff) * kMapSide + (r & 0xff));
    if (TerrainAt(i) != 0) continue;
    TerrainAt(i) = terrain;
    HeightAt(i) = 0;
    ++placed;
  }
}

// Region growth: whether a cell is still to be filled, whether it can fill others, and the
// filling itself. State 9 works on the land variants only.
bool IsEmptyForGrowth(int32_t i) {
  const int32_t t = TerrainAt(i);
  if (gGen.state == kGenGrowVariants) return ClassOf(t) > kClassRiver && (t & kVariantMask) == 0;
  return ClassOf(t) == kClassEmpty;
}
bool IsGrowthSource(int32_t i) {
  const int32_t t = TerrainAt(i);
  if (gGen.state == kGenGrowVariants) return ClassOf(t) > kClassRiver && (t & kVariantMask) != 0;
  return ClassOf(t) != kClassEmpty;
}
void TakeFrom(int32_t i, int32_t source) {
  if (gGen.state == kGenGrowVariants) {
    TerrainAt(i) = uint8_t((TerrainAt(i) & ~kVariantMask) | (TerrainAt(source) & kVariantMask));
  } else {
    TerrainAt(i) = TerrainAt(source);
    HeightAt(i) = HeightAt(source);
  }
}

// Walks diamond rings of growing distance around an empty cell and copies the first source
// found. The index wraps with & 0xFFFF after every step.
void FillFromNearest(int32_t start) {
  const int32_t d = int32_t(Draw() & 3);
  int32_t i = start;
  for (int32_t r = 0; r < kRings; ++r) {
    i = (i + kRingOrth[d]) & kIndexMask;
    for (int32_t side = 0; side < 4; ++side) {
      const int32_t step = kRingDiag[(d + side) & 3];
      for (int32_t n = 0; n <= r; ++n) {
        i = (i + step) & kIndexMask;
        if (IsGrowthSource(i)) {
          TakeFrom(start, i);
          return;
        }
      }
    }
  }
}

void FinishGrowth() {
  MapGenValidate(gGen.state == kGenGrowVariants ? 1 : 0);
  ++gGen.state;
  if (gGen.state == kGenAfterVariants) {
    gGen.layerLevel = 0;
    MapGenClimate();
    MapGenRecode();
    MapGenValidate(2);
    gGen.state = kGenStartSlopes;
  }
}

// Height of an orthogonal neighbour, -1 off the map.
int32_t NeighbourHeight(int32_t x, int32_t y, int32_t k) {
  const int32_t nx = x + kDx4[k], ny = y + kDy4[k];
  return IsOnMap(nx, ny) ? GetCellRef(nx, ny)[kCellHeight] : -1;
}

// State 2: a land cell next to a cell one rise below the layer takes the layer's height.
bool RaiseFirst(int32_t x, int32_t y, int32_t terrain) {
  const int32_t rise = terrain == kClassHighland ? kHighlandRise : terrain == 5 ? kRiseByte5 : 1;
  for (int32_t k = 0; k < 4; ++k) {
    if (NeighbourHeight(x, y, k) == gGen.layerLevel - rise) {
      GetCellRef(x, y)[kCellHeight] = Saturate(gGen.layerLevel);
      return true;
    }
  }
  return false;
}

// State 6: a land cell follows its raised neighbours, with a chance of one more on flat ground.
void RaiseSecond(int32_t x, int32_t y) {
  int32_t lo = 0, hi = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t h = NeighbourHeight(x, y, k);
    if (h <= 0) continue;
    if (lo == 0 || h < lo) lo = h;
    if (h > hi) hi = h;
  }
  if (lo == 0) return;
  int32_t h;
  if (hi == lo)
    h = (Draw() & 3) == 0 ? lo + 1 : lo;
  else if (hi - lo == 1)
    h = hi;
  else
    h = lo + 1;
  GetCellRef(x, y)[kCellHeight] = Saturate(h);
}

// State 8, stage 0: one river per call from a random high land cell. A call draws until a cell
// qualifies or 10000 draws were made; a call that finds none ends the tracing.
void RiverTraceStage() {
  if (gGen.riversLeft > 0) {
    bool traced = false;
    for (int32_t draws = 0; draws < kMaxRiverDraws; ++draws) {
      const uint32_t r = Draw();
      const int32_t x = int32_t(r & 0xff), y = int32_t((r >> 8) & 0xff);
      const int32_t t = GetCellTerrain(x, y);
      if (t > kClassRiver && GetCellHeight(x, y) > kRiverMinHeight) {
        MapGenTraceRiver(x, y);
        --gGen.riversLeft;
        traced = true;
        break;
      }
    }
    if (!traced) gGen.riversLeft = 0;
  }
  if (gGen.riversLeft <= 0) {
    gGen.riversLeft = 0;
    gGen.riverStage = 1;
    gGen.levelRow = 0;
    gGen.levelChanged = 0;
  }
}

// Sets both cells of a pair to the smaller of their heights (low two bits cleared). A cell off
// the map stands for the block's first cell and is never written.
void LevelPair(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t x, int32_t y) {
  auto height = [&](int32_t cx, int32_t cy) {
    if (!IsOnMap(cx, cy)) {
      cx = x;
      cy = y;
    }
    return GetCellRef(cx, cy)[kCellHeight] & ~3;
  };
  const int32_t ha = height(ax, ay), hb = height(bx, by);
  if (ha == hb) return;
  const int32_t m = std::min(ha, hb);
  for (int32_t c = 0; c < 2; ++c) {
    const int32_t cx = c ? bx : ax, cy = c ? by : ay;
    if (!IsOnMap(cx, cy)) continue;
    uint8_t& h = GetCellRef(cx, cy)[kCellHeight];
    if (h != m) {
      h = uint8_t(m);
      gGen.levelChanged = 1;
    }
  }
}

// Stage 1: water and rivers lie flat across their width, 64 rows per call.
void RiverLevelStage() {
  const int32_t end = std::min(gGen.levelRow + kLevelRowsPerCall, kMapSide);
  for (int32_t y = gGen.levelRow; y < end; ++y) {
    for (int32_t x = 0; x < kMapSide; ++x) {
      if (!IsWaterClass(ClassAt(x, y))) continue;
      if (IsWaterClass(ClassAt(x - 1, y)) || IsWaterClass(ClassAt(x + 1, y))) {
        LevelPair(x, y, x, y + 1, x, y);
        LevelPair(x + 1, y, x + 1, y + 1, x, y);
      }
      if (IsWaterClass(ClassAt(x, y - 1)) || IsWaterClass(ClassAt(x, y + 1))) {
        LevelPair(x, y, x + 1, y, x, y);
        LevelPair(x, y + 1, x + 1, y + 1, x, y);
      }
    }
  }
  gGen.levelRow = end;
  if (end < kMapSide) return;
  if (!gGen.levelChanged) gGen.riverStage = 2;
  gGen.levelRow = 0;
  gGen.levelChanged = 0;
}

int32_t FlowOf(int32_t terrain) { return (terrain & kVariantMask) >> 3; }

// Stage 2: rivers that run against each other, hug a lake across their flow or are crowded by
// water become inland water. One whole pass per call.
void RiverWidenStage() {
  bool changed = false;
  auto makeInland = [&](int32_t x, int32_t y) {
    if (GetCellTerrain(x, y) != kClassInland) changed = true;
    SetCellTerrain(kClassInland, x, y);
  };
  for (int32_t y = 0; y < kMapSide; ++y) {
    for (int32_t x = 0; x < kMapSide; ++x) {
      const int32_t t = *GetCellRef(x, y);
      if (ClassOf(t) != kClassRiver) continue;
      const int32_t f = FlowOf(t) & 3;
      const int32_t against = (f + 2) & 3;
      int32_t water = 0;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t nx = x + kDx4[k], ny = y + kDy4[k];
        const int32_t c = ClassAt(nx, ny);
        if (IsWaterClass(c)) ++water;
        if (c == kClassRiver && (FlowOf(GetCellTerrain(nx, ny)) & 3) == against && k != against) {
          makeInland(nx, ny);
          makeInland(x, y);
        }
        if (c == kClassInland && (k & 1) != (f & 1)) {
          const int32_t dx = x + kDx4[f], dy = y + kDy4[f];
          const bool intoIt = ClassAt(dx, dy) == kClassRiver &&
                              (FlowOf(GetCellTerrain(dx, dy)) & 3) == ((k + 2) & 3);
          if (!intoIt) makeInland(x, y);
        }
      }
      if (water >= 3) makeInland(x, y);
    }
  }
  if (!changed) gGen.riverStage = 3;
}

// Distance from a land cell to the nearest water along the eight directions, +5 for ocean;
// 50 when there is none within 17 cells.
int32_t WaterDistance(int32_t x, int32_t y) {
  for (int32_t dist = 1; dist <= kVariantLook; ++dist) {
    int32_t found = -1;
    for (int32_t k = 0; k < 8; ++k) {
      const int32_t c = ClassAt(x + kDx8[k] * dist, y + kDy8[k] * dist);
      if (IsWaterClass(c)) found = c == kClassOcean ? dist + 5 : dist;
    }
    if (found >= 0) return found;
  }
  return 50;
}

// Stage 3: 600 probes seed the land variants by distance to water.
void RiverVariantStage() {
  for (int32_t p = 0; p < kVariantProbes; ++p) {
    const uint32_t r = Draw();
    const int32_t x = int32_t(r & 0xff), y = int32_t((r >> 8) & 0xff);
    uint8_t& t = *GetCellRef(x, y);
    if (ClassOf(t) <= kClassRiver) continue;
    const int32_t d = WaterDistance(x, y);
    const uint8_t v = d < 4 ? kVariantNearWater : d > 15 ? kVariantFar : kVariantMiddle;
    t = uint8_t((t & ~kVariantMask) | v);
  }
  gGen.state = kGenGrowVariants;
}

// The chance steps at the edge of the high and cold zones: one draw each for the three values
// below the limit.
bool PassesEdge(int32_t v, int32_t limit) {
  if (v > limit) return true;
  if (v < limit - 2) return false;
  static constexpr uint32_t kOver[3] = {70, 50, 30};
  return Draw() % 100 > kOver[v - (limit - 2)];
}

int32_t Corner(int32_t x, int32_t y, int32_t k, int32_t h0) {
  const int32_t cx = x + (k & 1), cy = y + (k >> 1);
  return IsOnMap(cx, cy) ? GetCellRef(cx, cy)[kCellHeight] : h0;
}

// The terrain kind of a cell for the checkerboard rule: 2 inland water, 1 ocean, 0 other.
int32_t WaterKind(int32_t x, int32_t y) {
  const int32_t t = *GetCellRef(x, y);
  return t == kClassInland ? 2 : t == kClassOcean ? 1 : 0;
}

void LimitSlopesAt(int32_t x, int32_t y) {
  // Diagonal patterns of ocean, inland water and land are broken up.
  const int32_t v0 = WaterKind(x, y), v1 = WaterKind(x + 1, y), v2 = WaterKind(x, y + 1),
                v3 = WaterKind(x + 1, y + 1);
  for (int32_t pass = 0; pass < 2; ++pass) {
    const bool pattern = pass == 0 ? (v0 == v3 && v1 != v0 && v2 != v0)
                                   : (v1 == v2 && v0 != v1 && v3 != v1);
    if (!pattern) continue;
    if (v0 > v1)
      *GetCellRef(x + 1, y) = *GetCellRef(x, y);
    else
      *GetCellRef(x, y) = *GetCellRef(x + 1, y);
    gGen.slopeChanged = 1;
  }
  // A single pit or spike among four equal neighbours is evened out.
  uint8_t& h = GetCellRef(x, y)[kCellHeight];
  const int32_t n0 = NeighbourHeight(x, y, 0);
  bool same = true;
  for (int32_t k = 1; k < 4; ++k) same = same && NeighbourHeight(x, y, k) == n0;
  if (same && n0 != h) h = uint8_t(n0);
  // No step of two or more to the right or below.
  for (int32_t k = 1; k <= 2; ++k) {
    uint8_t& o = GetCellRef(x + kDx4[k], y + kDy4[k])[kCellHeight];
    if (std::abs(int32_t(h) - int32_t(o)) >= 2) {
      if (h > o)
        h = uint8_t(o + 1);
      else
        o = uint8_t(h + 1);
      gGen.slopeChanged = 1;
    }
  }
}

void ShapeAt(int32_t x, int32_t y) {
  const int32_t h0 = GetCellRef(x, y)[kCellHeight];
  int32_t h[4];
  int32_t lo = h0;
  for (int32_t k = 0; k < 4; ++k) {
    h[k] = Corner(x, y, k, h0);
    lo = std::min(lo, h[k]);
  }
  int32_t sum = 0;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t d = h[k] - lo;
    if (d == 1) sum += 1 << k;
    else if (d == 2) sum += 100 + k;
    else if (d >= 3) sum += 1000;
  }
  int32_t shape = 0;
  if (sum < 100) shape = sum;
  else if (sum == 106) shape = 18;
  else if (sum == 109) shape = 16;
  else if (sum == 110) shape = 17;
  else if (sum == 111) shape = 19;
  SetCellShape(shape, x, y);
}

// Runs a row pass until it reports a finished sweep without change.
template <class F>
void RunUntilSettled(F pass) {
  for (int32_t calls = 0; calls < kDumpPassCalls; ++calls)
    if (pass() == 0) return;
}

}  // namespace

MapGenState& GetMapGen() { return gGen; }

void MapGenClear() {
  for (int32_t i = 0; i < kCells; ++i) {
    TerrainAt(i) = 0;
    HeightAt(i) = 0;
  }
  DrawOceanBorder();
  gGen.state = kGenGrowLand;
  gGen.layerLevel = 2;
  gGen.done = 0;
}

void MapGenSeedLand() {
  gGen.waterSeeds = LiveSettings().waterSeeds;
  gGen.landSeeds = LiveSettings().landSeeds;
  DrawOceanBorder();
  const int32_t n = WorldSide();
  if (n < kMapSide) {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x)
        if (x <= kMapSide - 1 - n || y <= kMapSide - 1 - n) {
          *GetCellRef(x, y) = kClassOcean;
          GetCellRef(x, y)[kCellHeight] = 0;
        }
  }
  PlaceSeeds(gGen.waterSeeds, kClassOcean);
  PlaceSeeds(gGen.landSeeds, kClassLowland);
}

void MapGenStart() {
  gGen = MapGenState{};
  ClearTribes();
  MapGenClear();
  MapGenSeedLand();
}

// One call makes 16384 probes. When the last probe comes and fewer than 30 probes of the call
// hit, that probe draws nothing: the call sweeps every cell from the last index down instead
// and the pass ends.
void MapGenGrowRegions() {
  int32_t hits = 0;
  for (int32_t p = 0; p < kProbesPerCall; ++p) {
    if (p == kProbesPerCall - 1 && hits < kMinProbeHits) {
      for (int32_t i = kCells - 1; i >= 0; --i)
        if (IsEmptyForGrowth(i)) FillFromNearest(i);
      FinishGrowth();
      return;
    }
    const int32_t i = int32_t(Draw() & kIndexMask);
    if (!IsEmptyForGrowth(i)) continue;
    ++hits;
    FillFromNearest(i);
  }
}

// The cell before index 0 counts as ocean without variant.
void MapGenValidate(int32_t mode) {
  for (int32_t i = 0; i < kCells; ++i) {
    const int32_t t = TerrainAt(i);
    bool bad = t >= 64 || ClassOf(t) == kClassEmpty;
    if (mode != 0) bad = bad || (ClassOf(t) >= kClassLowland && (t & kVariantMask) == 0);
    if (!bad) continue;
    const int32_t left = i > 0 ? TerrainAt(i - 1) : kClassOcean;
    TerrainAt(i) = mode == 0 ? uint8_t(left) : uint8_t(ClassOf(t) | (left & kVariantMask));
  }
}

void MapGenRaiseHeights() {
  const bool second = gGen.state == kGenRaiseSecond;
  if (gGen.layerLevel <= 10) {
    for (int32_t i = 0; i < kCells; ++i) {
      const int32_t t = TerrainAt(i);
      const bool water = t >= 1 && t <= 3;
      HeightAt(i) = water ? (second ? 1 : kFirstWaterHeight) : 0;
    }
    gGen.layerLevel = 11;
  }
  int32_t raised = 0, remaining = 0;
  for (int32_t layer = 0; layer < kHeightLayers; ++layer) {
    for (int32_t y = 0; y < kMapSide; ++y) {
      for (int32_t x = 0; x < kMapSide; ++x) {
        const int32_t t = *GetCellRef(x, y);
        if (t <= kClassRiver || GetCellRef(x, y)[kCellHeight] != 0) continue;
        if (second) {
          ++remaining;
          if ((Draw() & 0x300) != 0) continue;
          RaiseSecond(x, y);
        } else if (RaiseFirst(x, y, t)) {
          ++raised;
        }
      }
    }
    ++gGen.layerLevel;
  }
  if (!second && raised == 0) {
    for (int32_t i = 0; i < kCells; ++i) HeightAt(i) = Saturate(HeightAt(i) - kFirstWaterHeight);
    gGen.state = kGenGrowHighland;
    MapGenSeaLevel();
  } else if (second && remaining == 0) {
    MapGenHighlandHeights();
    gGen.state = kGenSplitWaters;
    gGen.layerLevel = 0;
  }
}

void MapGenSeaLevel() {
  const int32_t a = kSeaLevelPercent * gGen.layerLevel / 100;
  const int32_t band = kBandPercent * a / 100;
  gGen.layerLevel = 2;
  for (int32_t i = 0; i < kCells; ++i) {
    const int32_t h = HeightAt(i);
    if (h == a) continue;
    if (h > a + band) {
      HeightAt(i) = 0;
    } else if (h > a - band) {
      TerrainAt(i) = 0;
      HeightAt(i) = 0;
    } else {
      HeightAt(i) = 0;
    }
  }
  for (int32_t y = 0; y < kMapSide; ++y) {
    for (int32_t x = 0; x < kMapSide; ++x) {
      uint8_t& h = GetCellRef(x, y)[kCellHeight];
      if (h >= a) {
        h = Saturate(h + 1);
        break;
      }
    }
    for (int32_t x = kMapSide - 1; x >= 0; --x) {
      uint8_t& h = GetCellRef(x, y)[kCellHeight];
      if (h >= a) {
        h = Saturate(h + 1);
        break;
      }
    }
  }
  for (int32_t i = 0; i < kCells; ++i)
    if (HeightAt(i) >= a) TerrainAt(i) = HeightAt(i) > a ? kClassHighland : 0;
}

void MapGenHighlandHeights() {
  bool changed = true;
  while (changed) {
    changed = false;
    for (int32_t y = 0; y < kMapSide; ++y) {
      for (int32_t x = 0; x < kMapSide; ++x) {
        if (*GetCellRef(x, y) != kClassHighland) continue;
        int32_t lo = 0;
        for (int32_t k = 0; k < 4; ++k) {
          const int32_t h = NeighbourHeight(x, y, k);
          if (h > 0 && (lo == 0 || h < lo)) lo = h;
        }
        if (lo == 0) continue;
        const uint8_t h = Saturate(lo + kHighlandRise);
        uint8_t& cell = GetCellRef(x, y)[kCellHeight];
        if (cell != h) {
          cell = h;
          changed = true;
        }
      }
    }
  }
}

void MapGenSplitWaters() {
  if (gGen.layerLevel == 0) {
    gGen.layerLevel = 1;
    for (int32_t y = 1; y < kMapSide - 1; ++y)
      for (int32_t x = 1; x < kMapSide - 1; ++x)
        if (*GetCellRef(x, y) == kClassOcean) {
          *GetCellRef(x, y) = kClassInland;
          GetCellRef(x, y)[kCellHeight] = 0;
        }
  }
  int32_t turned = 0;
  for (int32_t i = 0; i < kCells; ++i) {
    if (TerrainAt(i) != kClassInland) continue;
    if ((i > 0 && TerrainAt(i - 1) == kClassOcean) ||
        (i >= kMapSide && TerrainAt(i - kMapSide) == kClassOcean)) {
      TerrainAt(i) = kClassOcean;
      ++turned;
    }
  }
  for (int32_t i = kCells - 1; i >= 0; --i) {
    if (TerrainAt(i) != kClassInland) continue;
    if ((i + 1 < kCells && TerrainAt(i + 1) == kClassOcean) ||
        (i + kMapSide < kCells && TerrainAt(i + kMapSide) == kClassOcean)) {
      TerrainAt(i) = kClassOcean;
      ++turned;
    }
  }
  if (turned == 0) {
    gGen.layerLevel = 0;
    gGen.state = kGenRivers;
    gGen.riversLeft = WorldSide() * kRiversPer256 / 256;
    gGen.riverStage = 0;
  }
}

void MapGenRivers() {
  switch (gGen.riverStage) {
    case 0: RiverTraceStage(); break;
    case 1: RiverLevelStage(); break;
    case 2: RiverWidenStage(); break;
    default: RiverVariantStage(); break;
  }
}

void MapGenTraceRiver(int32_t x, int32_t y) {
  int32_t gx = 0, gy = 0, ax = 0, ay = 0;
  for (int32_t step = 0; step < kRiverSteps; ++step) {
    const int32_t h0 = GetCellHeight(x, y);
    int32_t sumX = 0, sumY = 0;
    for (int32_t dx = -4; dx <= 4; ++dx) {
      for (int32_t dy = -4; dy <= 4; ++dy) {
        const int32_t h = GetCellHeight(x + dx, y + dy);  // -2 off the map
        const int32_t w = std::max(1, std::abs(dx) + std::abs(dy));
        sumX += ((dx * 4) * (h0 - h)) / w;
        sumY += ((dy * 4) * (h0 - h)) / w;
      }
    }
    gx = gx * 3 / 4 + sumX;
    gy = gy * 3 / 4 + sumY;
    const int32_t m = std::abs(gx) + std::abs(gy);
    if (m == 0) return;
    ax += gx * 100 / m;
    ay += gy * 100 / m;
    const int32_t sx = ax / 100, sy = ay / 100;
    ax %= 100;
    ay %= 100;
    const int32_t yCode = sy < 0 ? 0 : sy > 0 ? 0x10 : 0;
    int32_t code = yCode;
    if (sx > 0) code = 0x08;
    if (sx < 0) code = 0x18;
    if (sx != 0 && sy != 0 && GetCellTerrain(x + sx, y) != kClassHighland &&
        IsOnMap(x + sx, y)) {
      SetCellTerrain(yCode + kClassRiver, x + sx, y);
      if (GetCellHeight(x + sx, y) > h0) SetCellHeight(h0, x + sx, y);
    }
    if (GetCellTerrain(x, y) != kClassHighland) SetCellTerrain(code + kClassRiver, x, y);
    if (GetCellHeight(x + sx, y + sy) > h0) SetCellHeight(h0, x + sx, y + sy);
    x += sx;
    y += sy;
    if (sx != 0 || sy != 0) {
      const int32_t t = GetCellTerrain(x, y);
      if (t <= kClassInland || t == kClassRiver) return;
    }
  }
}

// Cells of the same row and column order; one or no draw for each of the two zones. The north
// east (small y - x) of the map lies higher, the south west is cold.
void MapGenClimate() {
  for (int32_t y = 0; y < kMapSide; ++y) {
    for (int32_t x = 0; x < kMapSide; ++x) {
      uint8_t& t = *GetCellRef(x, y);
      const int32_t d = y - x;
      int32_t v = GetCellRef(x, y)[kCellHeight] - d / 16 - 1;
      if (d < kNorthEastOffset) v += kNorthEastOffset - d;
      if (PassesEdge(v, 36) && ClassOf(t) >= kClassInland)
        t = uint8_t((t & ~kVariantMask) | kVariantHigh);
      if (PassesEdge(d, kColdDiagonal) && ClassOf(t) > kClassRiver &&
          (t & kVariantMask) == kVariantNearWater)
        t = uint8_t((t & ~kVariantMask) | kVariantCold);
    }
  }
}

void MapGenRecode() {
  constexpr uint8_t kHighInland = kClassInland | kVariantHigh;
  constexpr uint8_t kHighLowland = kClassLowland | kVariantHigh;
  for (int32_t i = 0; i < kCells; ++i) {
    HeightAt(i) = uint8_t(HeightAt(i) / 4);
    if (TerrainAt(i) == kHighInland) TerrainAt(i) = kHighLowland;
  }
  for (int32_t y = 0; y < kMapSide; ++y) {
    for (int32_t x = 0; x < 4; ++x) *GetCellRef(x, y) = kClassRiver | 0x18;
    for (int32_t x = kMapSide - 3; x < kMapSide; ++x) *GetCellRef(x, y) = kClassRiver | 0x08;
  }
  for (int32_t x = 0; x < kMapSide; ++x) {
    for (int32_t y = 0; y < 4; ++y) *GetCellRef(x, y) = kClassRiver;
    for (int32_t y = kMapSide - 3; y < kMapSide; ++y) *GetCellRef(x, y) = kClassRiver | 0x10;
  }
}

// A call ends after 33 rows and the next starts again at the last row it processed.
int32_t MapGenLimitSlopes() {
  if (gGen.restartSlopes) {
    gGen.restartSlopes = 0;
    gGen.slopeRow = 1;
    gGen.slopeChanged = 0;
  }
  if (gGen.slopeRow < 1) gGen.slopeRow = 1;
  for (int32_t rows = 0;; ++gGen.slopeRow) {
    for (int32_t x = 1; x < kMapSide - 1; ++x) LimitSlopesAt(x, gGen.slopeRow);
    if (gGen.slopeRow >= kMapSide - 2) {
      gGen.slopeRow = 1;
      const int32_t changed = gGen.slopeChanged;
      gGen.slopeChanged = 0;
      return changed;
    }
    if (++rows == kSlopeRowsPerCall) return 1;
  }
}

// A call ends after 64 rows and the next starts again at the last row it processed.
int32_t MapGenSlopeShapes() {
  if (gGen.restartSlopes) {
    gGen.restartSlopes = 0;
    gGen.shapeRow = 0;
  }
  for (int32_t rows = 0;; ++gGen.shapeRow) {
    for (int32_t x = 0; x < kMapSide; ++x) ShapeAt(x, gGen.shapeRow);
    if (gGen.shapeRow >= kMapSide - 1) {
      gGen.shapeRow = 0;
      return 0;
    }
    if (++rows == kShapeRowsPerCall) return 1;
  }
}

void MapGenRunState() {
  switch (gGen.state) {
    case kGenGrowLand:
    case kGenGrowHighland:
    case 5:
    case kGenGrowVariants:
      Progress("AMS1");
      MapGenGrowRegions();
      break;
    case kGenRaiseFirst:
    case kGenRaiseSecond:
      Progress("AMS2");
      MapGenRaiseHeights();
      break;
    case kGenSkip: gGen.state = kGenRaiseSecond; break;
    case kGenSplitWaters:
      Progress("AMS3");
      MapGenSplitWaters();
      break;
    case kGenRivers:
      Progress("AMS4");
      MapGenRivers();
      break;
    case kGenStartSlopes:
      Progress("AMS5");
      gGen.restartSlopes = 1;
      gGen.state = kGenLimitSlopes;
      [[fallthrough]];
    case kGenLimitSlopes:
      if (MapGenLimitSlopes() == 0) {
        gGen.state = kGenSlopeShapes;
        gGen.restartSlopes = 1;
      }
      break;
    case kGenSlopeShapes:
      if (MapGenSlopeShapes() == 0) gGen.state = kGenFinish;
      break;
    case kGenFinish: gGen.done = 1; break;
    default: break;
  }
}

int32_t MapGenStep() {
  MapGenRunState();
  if (gGen.done && IsDebugSwitchOn(kDebugMapDump) && LiveSettings().scenario == 0 &&
      LoadMapDump() != -1) {
    gGen.restartSlopes = 1;
    RunUntilSettled(MapGenLimitSlopes);
    gGen.restartSlopes = 1;
    RunUntilSettled(MapGenSlopeShapes);
  }
  return gGen.done;
}

// Villages: the site is tested as the building check sees it, then the village is founded and
// its town hall placed through their commands. The record's name is the language-neutral id
// 'NNNM'; the village takes its tribe's proper name when it is founded.
void PlaceNativeVillages() {
  const LiveGameSettings& settings = LiveSettings();
  if (settings.scenario == kTemplateTutorial)
    for (int32_t i = 0; i < kTutorialSkipDraws; ++i) Draw();
  TribeTable& tribes = Tribes();
  for (int32_t i = 0; i < kTribeCount; ++i) {
    tribes.centreX[i] = int16_t(Draw() & 0xff);
    tribes.centreY[i] = int16_t(Draw() & 0xff);
    for (int32_t j = 0; j < kTribeSeats; ++j) {
      switch (settings.nativeDisposition) {
        case 0: tribes.attitude[j][i] = 150; break;
        case 1: tribes.attitude[j][i] = 80 + int32_t(RandomRange(&gMainRandom, 50)); break;
        case 2: tribes.attitude[j][i] = 50; break;
        default: break;
      }
    }
  }
  int32_t placed = 0;
  for (int32_t tries = 0; placed < settings.nativeTribes && tries < kVillageTries; ++tries) {
    const int32_t x = int32_t(Draw() % kVillageRange) + kVillageLow;
    const int32_t y = int32_t(Draw() % kVillageRange) + kVillageLow;
    if (IssuePlaceBuilding(kPhaseApply, nullptr, kNativeOwner, kNoThing, kCityCenterType, x, y,
                           0) != kIssueAllowed)
      continue;
    char name[kColonyNameField] = "NNNM";
    const ThingId village =
        IssueFoundColony(kPhaseTurnUpdate, nullptr, kNativeOwner, kNoThing, name, x, y);
    if (village == kNoThing) continue;
    IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, kNativeOwner, village, kCityCenterType, x, y,
                       0);
    ++placed;
  }
}

void MarkVillageTerritory(Thing* thing) {
  if (!thing || thing->kind != kKindColony || thing->owner != kNativeOwner) return;
  NoteCellPassageChange();
  Colony* village = static_cast<Colony*>(thing);
  const int32_t cx = village->CellX(), cy = village->CellY();
  const int32_t r = village->MaxBuildingDist() + 1;
  for (int32_t x = cx - r - 1; x <= cx + r; ++x) {
    for (int32_t y = cy - r - 1; y <= cy + r; ++y) {
      if (!IsOnMap(x, y)) continue;
      const int32_t c = ClassAt(x, y);
      if (c == kClassOcean || c == kClassInland) continue;
      if (village->IsWithinRadius(x, y)) GetCellRef(x, y)[kCellFlags] |= kCellHostile;
    }
  }
}

void MarkHostileTerritory(int32_t seat) {
  NoteCellPassageChange();
  for (int32_t i = 0; i < kCells; ++i) gMapCells[i * kCellBytes + kCellFlags] &= ~kCellHostile;
  if (seat < 0 || seat >= kSeatCount || Host().IsComputerPlayer(seat)) return;
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony || t->owner != kNativeOwner || !IsThingSeenBy(t, seat))
      continue;
    Village* village = dynamic_cast<Village*>(t);
    if (village && village->attitude[seat] < kHostileBelow) MarkVillageTerritory(t);
  }
}
