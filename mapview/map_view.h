// The map view: its zoom level and origin, and the conversions between world points, terrain
// heights, screen points and cells. The projection is screen x = 2x + 2y and screen y =
// y - x - height, each divided by 2^(9 - zoom) with rounding half away from zero, plus the
// origin (the screen position of the world point (0, 0, 0)). It depends on the local view, so
// nothing shared may compute from it; shared code takes heights from TerrainHeightAt.
#pragma once
#include <cstdint>

#include "mapview/terrain_render.h"

constexpr int kScreenCentreX = 320;
constexpr int kScreenCentreY = 240;

// A 3 x 3 integer matrix applied to the row vector (x, y, height), then a translation.
struct ViewMatrix {
  int32_t m[3][3];
  int32_t t[3];
};

// out = point x matrix, each component divided by 2^(8 - shift) rounding half away from
// zero, plus the translation.
void MapTransform(const int32_t point[3], const ViewMatrix& matrix, int32_t out[3], int shift);
// The world point (x, y, height) projected with the current origin and zoom.
void MapProject(const int32_t point[3], int32_t out[3]);
// The world point (x, y) at its terrain height, projected; in place.
void MapWorldToScreen(int32_t* x, int32_t* y);
// The same for the redraw's 16-bit object positions.
void MapWorldToScreen(int16_t* x, int16_t* y);
// The exact inverse of the projection at height 0.
void MapGroundFromScreen(const int32_t screen[2], int32_t out[3]);
// The world point on the terrain under a screen point (at most 41 projections); in place.
void MapScreenToWorld(int32_t* x, int32_t* y);
void MapScreenToCell(int32_t* x, int32_t* y);
// The texture coordinate of a world point: (x / 4, y / 4, 0), 32 texels per cell.
void MapTexelOrigin(const int32_t point[3], int32_t out[3]);
// The world point under the screen centre (320, 240), in a buffer of two 16-bit values.
const int16_t* MapCentrePoint();
// 0 when done, 1 when the screen centre would leave the map (nothing changes).
int MapScrollBy(int dx, int dy);
int MapSetOrigin(int32_t x, int32_t y);
int MapScrollToPoint(int32_t worldX, int32_t worldY);
int MapScrollToCell(int32_t cellX, int32_t cellY);
// 1 when the zoom changed, 0 when it was already that level. The level is clamped to 1..8,
// 1..7 without the high-detail set.
int MapSetZoom(int level);
// The zoom level (1..8; -1 before the map screen first sets one) and the view origin.
int MapZoomLevel();
void SetMapZoomLevel(int level);
int32_t MapOriginX();
int32_t MapOriginY();
// How many projections the last MapScreenToWorld made.
int MapLastPickProjections();
// Keeps the overview window's frame on the screen centre, and runs its render step.
void MapSyncMinimapFrame();
int MapMinimapIdle();
