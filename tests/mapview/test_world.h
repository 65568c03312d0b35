// A small deterministic world for the terrain tests and benchmarks: an island from a fixed
// seed, with sea, a lowland coast, vegetation, highland and high ground, a river running to
// the sea and a lake. Corner heights differ by at most one level between neighbours, so every
// cell takes one of the slope shapes 0..14 and the ground joins up.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/map_cells.h"

namespace testworld {
// Terrain bytes (class in bits 0..2, variant in bits 3..5).
constexpr uint8_t kOcean = 1, kLake = 2, kGrass = 4 | 1 << 3, kForest = 4 | 2 << 3, kWoods = 4 | 3 << 3,
                  kMeadow = 4 | 5 << 3, kHills = 6, kHillsDense = 6 | 2 << 3, kPeaks = 6 | 6 << 3;
constexpr uint8_t RiverByte(int direction) { return uint8_t(3 | (direction & 3) << 3); }

inline uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth value noise 0..1023 on a lattice of `step` cells.
inline int32_t ValueNoise(int32_t x, int32_t y, int32_t step, uint32_t seed) {
  int32_t gx = x / step, gy = y / step, fx = (x % step) * 1024 / step, fy = (y % step) * 1024 / step;
  auto v = [&](int32_t a, int32_t b) { return int32_t(Hash(gx + a, gy + b, seed) & 1023); };
  int32_t top = v(0, 0) + (v(1, 0) - v(0, 0)) * fx / 1024;
  int32_t bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * fx / 1024;
  return top + (bottom - top) * fy / 1024;
}

// The slope shape and the cell's height for the corner levels (c00, c10, c01, c11) above the
// lowest level: shapes 0..14 as the height offsets define them.
inline void ShapeForCorners(int c00, int c10, int c01, int c11, int* shape, int* raise) {
  static const int kShape[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 0};
  static const int kRaise[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  int bits = c00 << 3 | c10 << 2 | c01 << 1 | c11;
  *shape = kShape[bits];
  *raise = kRaise[bits];
}

// Fills the map cells (MapCellsInit must have run) with the island of the seed; no cell seen.
inline void BuildIsland(uint32_t seed) {
  constexpr int N = kMapSide + 1;
  std::vector<int32_t> elev(size_t(N) * N), level(size_t(N) * N);
  auto at = [N](int x, int y) { return size_t(y) * N + size_t(x); };
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int32_t dx = x - 128, dy = y - 124;
      int32_t d = (dx * dx + dy * dy * 5 / 4) / 16;  // 0 at the centre, ~1000 at the map's edge
      int32_t n = ValueNoise(x + 1000, y + 1000, 32, seed) + ValueNoise(x + 1000, y + 1000, 11, seed + 1) / 2;
      elev[at(x, y)] = n + 300 - d * 2;
    }
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int32_t e = elev[at(x, y)];
      level[at(x, y)] = e <= 0 ? 0 : 1 + e / 200;
      if (level[at(x, y)] > 6) level[at(x, y)] = 6;
    }
  // Corner levels differ by at most one from every neighbour: lower peaks until they do.
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x)
        for (int ny = y - 1; ny <= y + 1; ++ny)
          for (int nx = x - 1; nx <= x + 1; ++nx)
            if (nx >= 0 && ny >= 0 && nx < N && ny < N && level[at(x, y)] > level[at(nx, ny)] + 1) {
              level[at(x, y)] = level[at(nx, ny)] + 1;
              changed = true;
            }
  }
  for (int y = 0; y < kMapSide; ++y)
    for (int x = 0; x < kMapSide; ++x) {
      int c[4] = {level[at(x, y)], level[at(x + 1, y)], level[at(x, y + 1)], level[at(x + 1, y + 1)]};
      int low = c[0], high = c[0];
      for (int v : c) {
        low = v < low ? v : low;
        high = v > high ? v : high;
      }
      int shape, raise;
      ShapeForCorners(c[0] - low, c[1] - low, c[2] - low, c[3] - low, &shape, &raise);
      uint8_t* cell = GetCellRef(x, y);
      cell[kCellFlags] = uint8_t(shape);
      cell[kCellHeight] = uint8_t(low + raise);
      cell[kCellSeen] = 0;
      uint32_t r = Hash(x, y, seed + 7) & 1023;
      int32_t veg = ValueNoise(x + 500, y + 500, 9, seed + 3);
      uint8_t t;
      if (high == 0)
        t = kOcean;
      else if (low == 0 || high <= 1)
        t = r < 60 ? kMeadow : kGrass;
      else if (high >= 6)
        t = kPeaks;
      else if (high >= 4)
        t = veg > 600 ? kHillsDense : kHills;
      else if (veg > 560)
        t = r < 300 ? kWoods : kForest;
      else
        t = veg < 300 ? kMeadow : kGrass;
      cell[kCellTerrain] = t;
    }
  // A lake in a lowland hollow and a river from the hills down to the sea, flowing west.
  for (int y = 150; y < 158; ++y)
    for (int x = 96; x < 106; ++x)
      if ((x - 101) * (x - 101) + (y - 154) * (y - 154) * 2 < 30 && GetCellTerrain(x, y) != kOcean) {
        GetCellRef(x, y)[kCellTerrain] = kLake;
      }
  int x = 150, y = 128;
  for (int step = 0; step < 400 && IsOnMap(x, y) && GetCellTerrain(x, y) != kOcean; ++step) {
    int dir = (Hash(step / 6, 0, seed + 11) % 5) < 3 ? 3 : (step / 6) % 2 ? 0 : 2;  // mostly west
    GetCellRef(x, y)[kCellTerrain] = RiverByte(dir);
    if (dir == 3) --x;
    else if (dir == 0) --y;
    else ++y;
  }
}

// Marks every cell seen by the seat, or only those within radius cells of (cx, cy).
inline void SeeAll(int seat) {
  for (int y = 0; y < kMapSide; ++y)
    for (int x = 0; x < kMapSide; ++x) SetCellSeen(seat, x, y);
}
inline void SeeDisc(int seat, int cx, int cy, int radius) {
  for (int y = 0; y < kMapSide; ++y)
    for (int x = 0; x < kMapSide; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) SetCellSeen(seat, x, y);
}
}  // namespace testworld
