// Terrain tiles: the tile shapes of "MAPTILES.DAT", the light table, the map's sprite block
// sets and the terrain height at any world point.
//
// "MAPTILES.DAT" (little-endian): u32 length, then the shape data, loaded to offset 0 of the
// tile shape buffer. The data opens with 160 signed 32-bit offsets, entry (zoom - 1) x 20 +
// shape for zoom 1..8 and slope shape 0..19; each points at a shape record:
//   +0 s16 width | +2 s16 height (rows) | +4 s16 anchor x | +6 s16 anchor y (the shape's left
//   edge and top row lie that far left of and above the projected cell corner) | +8 u16 lights
//   (high byte: light index of plain pixels, low byte: of pixels with bit 15) | +10 rows: u16
//   header (low byte pixel count, high byte pixels skipped from the left), then count u16
//   pixel values (bits 0..5 texel column, 8..13 texel row offset, bit 15 the second light).
// The records of zooms 1..7 lie in the first 0x37140 bytes; zoom 8 needs "FinalZoom".
#pragma once
#include <cstdint>

#include "engine/surface.h"
#include "mapview/slope_shapes.h"

constexpr char kTileFileName[] = "MAPTILES.DAT";
constexpr int32_t kTileBufferLow = 0x37140;
constexpr int32_t kTileBufferHigh = 0xD861C;
constexpr int kTileZooms = 8;
constexpr int kTileTableEntries = kTileZooms * kSlopeShapes;
constexpr int32_t kTileTableBytes = kTileTableEntries * 4;
constexpr int kTileRecordHead = 10;
constexpr int kTileDataError = 302;  // fatal error of a malformed tile file


// The sprite detail values of the current zoom: level L = min(8 - zoom, 3), the group bases
// L x 46 and min(2, L) x 46, and the clamped levels min(2, L) and min(1, L).
struct SpriteDetail {
  int32_t level, base1, base2, level2, level1;
};
extern SpriteDetail SpriteDetailLevel;

// One decoded shape record; rows points at the first row header.
struct TileShape {
  int32_t width, height, anchorX, anchorY;
  int32_t light, secondLight;  // light indices of plain pixels and of pixels with bit 15
  const uint8_t* rows;
};

// Game start-up: remembers highDetail ("FinalZoom"), makes the buffer, cuts the textures and
// loads the tiles. 0.
int MapTilesInit(int highDetail);
// Frees the buffer and the textures and forgets the high-detail choice until the next start-up.
int MapTilesShutdown();
// Loads "MAPTILES.DAT" the first time (a missing file is fatal through the required-file open;
// a malformed one is fatal error 302 naming the file). 0.
int MapLoadTiles();
// The bytes of shape data the load read.
int32_t MapTileBytesRead();
// Whether the high-detail set (zoom 8) was asked for at start-up.
bool MapHighDetail();
// The shape of a zoom 1..8 and slope shape (shapes above 19 take shape 0's tile); false when
// the tiles are not loaded or the zoom is not served.
bool GetTileShape(int zoom, int shape, TileShape* out);
// Draws texture n with its top-left corner at (x, y) and records its 64 x 64 rectangle. 0.
int MapDrawTexture(int surface, int n, int x, int y);
// The rectangle MapDrawTexture drew last.
const Rect* MapLastTextureRect();

// Block sets of map sprites (groups 46 L + 39 .. 46 L + 46 for detail levels L).
int MapSelectBlockSet(int zoom);
int MapLoadBlockSet(int set, int load);
int MapReleaseBlockSet();
// Nonzero when the animation sprite groups are loaded with the map's block set.
int MapAnimSpritesLoaded();

// The height of the terrain at a world point, in world units: 0 off the map.
int32_t TerrainHeightAt(int32_t x, int32_t y);
