// The height offsets of the slope shapes within a cell and the light table, shared by the map
// view and the tile generator so that the drawn ground, its light and the heights agree. fx
// and fy run 0..127 inside the cell; shapes above 18 are flat.
#pragma once
#include <cstdint>
#include <cstdlib>

constexpr int32_t kCellWorld = 128;
constexpr int32_t kSlopeShapes = 20;  // 0..18 and 19, the flat shape of the tile file
constexpr int kLightCount = 10;
// Brightness on the 0..127 scale of each light index of a tile shape.
constexpr int32_t LightTable[kLightCount] = {64, 80, 76, 56, 52, 40, 44, 52, 72, 0};

inline int32_t SlopeOffset(int32_t shape, int32_t fx, int32_t fy) {
  auto mx = [](int32_t a, int32_t b) { return a > b ? a : b; };
  auto mn = [](int32_t a, int32_t b) { return a < b ? a : b; };
  switch (shape) {
    case 1: return mx(-fx - fy, -128);
    case 2: return mx(fx - fy, 0);
    case 3: return -fy;
    case 4: return mx(fy - fx, 0);
    case 5: return -fx;
    case 6: return fx + fy >= 128 ? 254 - (fx + fy) : fx + fy;
    case 7: return mn(128 - fx - fy, 0);
    case 8: return mx(fx + fy - 128, 0);
    case 9: return -std::abs(fx - fy);
    case 10: return fx;
    case 11: return mn(fx - fy, 0);
    case 12: return fy;
    case 13: return mn(fy - fx, 0);
    case 14: return mn(fx + fy, 128);
    case 15: return fy - fx;
    case 16: return fx + fy;
    case 17: return fx - fy;
    case 18: return -fx - fy;
    default: return 0;
  }
}
