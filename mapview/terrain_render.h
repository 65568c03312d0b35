// The terrain renderer: paints the map cells into a surface (the map background, surface 1)
// from their tile shapes and textures, with blends toward higher-ranked neighbours, raised
// layers, the shapes' two lights, fog toward unseen land and the marker and naming rings.
// Cells the playing seat has not seen stay colour 239.
#pragma once
#include <cstdint>

#include "engine/surface.h"

constexpr uint8_t kMapClearColour = 239;
constexpr uint8_t kFullTile = 255;  // the blend code of a layer drawn without a mask

// Fills the rectangle (clipped to the screen; null: the whole screen) with 239 and draws the
// terrain there. 0.
int MapRedrawRect(int surface, const Rect* rect);
// Draws the terrain within the clip (null: the screen), only the cells of the cell rectangle
// (grown by one) when given; returns the union of the base tiles' screen rectangles, valid
// until the next call.
const Rect* MapDrawRegion(int surface, const Rect* clip, const Rect* cells);
void MapDrawCell(int surface, int x, int y);
// One layer of a cell: its texture, its blend code (kFullTile: no mask) and its lift.
struct TerrainLayer {
  int texture, blend, lift;
};
constexpr int kMaxCellLayers = 9;
// The layers MapDrawCell paints for the cell at the zoom, base first: the cell's own texture,
// then per side whose neighbour ranks higher a blend of the neighbour's texture (a raised one
// over a blend of texture 0). Row 0 has its base alone; 0 off the map.
int CellLayers(int x, int y, int zoom, TerrainLayer out[kMaxCellLayers]);
// One layer of a cell: the texture through the cell's tile shape, masked by the blend code
// (255: none), faded by the fog bits, lifted by lift pixels (negative: up).
void MapDrawTileLayer(int surface, int x, int y, int texture, int blend, int fog, int lift);

int TerrainTexture(int terrainByte);
bool TerrainBlendsOver(int cellByte, int neighbourByte);
bool IsRaisedTexture(int texture);
// The brightness bias of a flat cell from the map marker's rings and the place being named.
int32_t MarkerShading(int x, int y);
// The lift of raised textures at a zoom: 0 at 1..3, 1 << (zoom - 3) pixels at 4..8.
int RaisedLift(int zoom);

