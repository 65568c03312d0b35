// Cells are painted from the back of the view to the front (rows top to bottom, x from right
// to left), each as a base layer and up to four blend layers. Neighbours are looked up by x
// and y: one off the map counts as unseen for the fog and never blends, so nothing reads
// outside the cell array. Per pixel the work is a texel read and a ramp read, plus a mask read
// for blends and a second ramp read for fog.
#include "mapview/terrain_render.h"

#include "dialogs/map_marker.h"
#include "engine/frame_step.h"
#include "engine/texture_file.h"
#include "engine/textures.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "model/colony.h"
#include "model/debug_switches.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "platform/keyboard.h"
#include "rules/place_names.h"

namespace {
// Neighbour n, clockwise from north (0 north, 2 east, 4 south, 6 west; odd entries are the
// corners). Fog bit n in MapDrawCell stands for neighbour n, and CellLayers reads the sides at
// even indexes.
constexpr int kNeighbourDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kNeighbourDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Above any byte value, so bytes 20 and 22 blend over every other terrain.
constexpr int kBlendMaxRank = 1000;
// Brightness bias of cells within kEdgeCells of the map edge; it takes the place of the marker
// shading there.
constexpr int kEdgeBias = -50;
constexpr int kEdgeCells = 3;
// Cells added on each side of the range found from the clip's corners, so that tiles reaching into
// the clip from outside it are still drawn.
constexpr int kRegionMargin = 5;
constexpr int kDrawnSide = kMapSide - 1;  // row and column 255 are never drawn
constexpr int kDebugViewSwitch = 7;
constexpr int kNativeNation = 5;
constexpr int kRingShade = 24;
constexpr int kBuildingShade = 32;
constexpr int kNamingShade = 32;
constexpr int kMaxLight = 128;
constexpr int kFogFull = 64;
// The low three bits of a blend code pick the mask bit (1 << 0..7); bits 6..7 pick the side.
constexpr int kMaskBits = 7;

// gUnion collects the base tiles' rectangles during MapDrawRegion; gLayerRect is the visible part
// of the last layer drawn (empty when nothing was drawn).
Rect gUnion = {0, 0, 0, 0};
Rect gLayerRect = {0, 0, 0, 0};
// Read by MapDrawTileLayer; only MapDrawRegion changes it, so a direct MapDrawCell uses the last
// region's clip.
Rect gClip = kScreenBounds;
// Set per cell by StartPass.
int gSeat = -1;
bool gSeeAll = false;

// Off the map is unseen even in see-all mode. The unsigned comparison also rejects a seat of -1,
// which leaves every cell unseen.
bool Seen(int x, int y) {
  if (!IsOnMap(x, y)) return false;
  if (gSeeAll) return true;
  return uint32_t(gSeat) < uint32_t(kSeenSeats) && (GetCellRef(x, y)[kCellSeen] & (1 << gSeat));
}

// Ramp number n (0..31).
const uint8_t* Ramp(int n) { return MapLightRamp(n * (kLightScale / kRampCount)); }

// Only the top is capped; a negative light reaches MapLightRamp, which clamps it to ramp 0.
int32_t ClampLight(int32_t light) { return light > kMaxLight ? kMaxLight : light; }

// Where the mask pixel of texel (u, w) lies for a side: the north mask turned to the side.
inline int MaskIndex(int side, int u, int w) {
  // The mask is 32 x 32 and drawn for the north side; the other sides read it turned. Example:
  // texel (5, 0) reads index 5 for side 0 and (31 - 5) * 32 + 0 = 832 for side 1.
  int mu = u & 31, mw = w & 31;
  switch (side) {
    case 0: return mw * 32 + mu;
    case 1: return (31 - mu) * 32 + mw;
    case 2: return (31 - mw) * 32 + (31 - mu);
    default: return mu * 32 + (31 - mw);
  }
}

// The fog value 0..64 of texel (u, w) for the fog bits.
inline int FogValue(int fog, int u, int w) {
  // Bit b's term is the texel's distance, in the 32-texel cell, from the edge or corner of unseen
  // neighbour b. The nearest one wins and eight texels reach full visibility. Example: bit 0 only,
  // w & 31 = 3: 3 * 8 = 24, so Ramp(6) is used.
  int u5 = u & 31, w5 = w & 31;
  const int terms[8] = {w5, 32 - u5 + w5, 32 - u5, 64 - u5 - w5, 32 - w5, 32 - w5 + u5, u5, u5 + w5};
  int f = kFogFull;
  for (int b = 0; b < 8; ++b)
    if ((fog & (1 << b)) && terms[b] < f) f = terms[b];
  f *= 8;
  return f < kFogFull ? f : kFogFull;
}

// A run of plain pixels: no mask, no fog.
[[gnu::noinline]] void DrawPlainRun(uint8_t* out, const uint8_t* px, int n, int ou, int ow, const uint8_t* tex,
                                    const uint8_t* rampA, const uint8_t* rampB) {
  for (int i = 0; i < n; ++i) {
    // Each shape pixel is two bytes. The low six bits of each byte offset u and w within the 64 x
    // 64 texture, and bit 15 picks the shape's second light.
    unsigned v = unsigned(px[2 * i]) | unsigned(px[2 * i + 1]) << 8;
    unsigned u = (unsigned(ou) + v) & 63u, w = (unsigned(ow) + (v >> 8)) & 63u;
    const uint8_t* ramp = (v & 0x8000u) ? rampB : rampA;
    out[i] = ramp[tex[w * 64u + u]];
  }
}

// A run with a blend mask (null: none) and fog; returns the pixels written.
[[gnu::noinline]] int DrawMaskedRun(uint8_t* out, const uint8_t* px, int n, int ou, int ow, const uint8_t* tex,
                                    const uint8_t* rampA, const uint8_t* rampB, const uint8_t* mask, int side,
                                    int bit, int fog) {
  int written = 0;
  for (int i = 0; i < n; ++i) {
    unsigned v = unsigned(px[2 * i]) | unsigned(px[2 * i + 1]) << 8;
    int u = int((unsigned(ou) + v) & 63u), w = int((unsigned(ow) + (v >> 8)) & 63u);
    // Pixels whose mask bit is clear are left as they are, so a blend layer shows over the base
    // only where its mask allows.
    if (mask && !(mask[MaskIndex(side, u, w)] & bit)) continue;
    const uint8_t* ramp = (v & 0x8000u) ? rampB : rampA;
    uint8_t c = ramp[tex[w * 64 + u]];
    if (fog) {
      int f = FogValue(fog, u, w);
      // f 0 gives the clear colour, so ground right at an unseen edge matches the unseen cells; f
      // / 4 gives ramps 0..16.
      c = f <= 0 ? kMapClearColour : Ramp(f / 4)[c];
    }
    out[i] = c;
    ++written;
  }
  return written;
}

// See-all holds in the scenario editor, or with debug switch 7 on while the right shift key is
// held.
void StartPass() {
  gSeat = Host().GetCurrentPlayer();
  bool debugView = IsDebugSwitchOn(kDebugViewSwitch) && (KbdShiftFlags() & kShiftRight);
  gSeeAll = Host().IsScenarioEditMode() != 0 || debugView;
}
}  // namespace

// Example: zoom 4 lifts 2 pixels and zoom 8 lifts 32.
int RaisedLift(int zoom) { return zoom >= 4 && zoom <= 8 ? 1 << (zoom - 3) : 0; }

// Class is bits 0..2 and variant bits 3..5; bits 6..7 are ignored. Example: byte 27 is class 3,
// variant 3, giving 8 + 3 = 11; byte 51 is class 3, variant 6, giving 7.
int TerrainTexture(int terrainByte) {
  int cls = terrainByte & 7, variant = (terrainByte >> 3) & 7;
  switch (cls) {
    case 3: return variant == 6 ? 7 : 8 + variant % 4;
    case 4:
      switch (variant) {
        case 1: return 4;
        case 2: return 12;
        case 3: return 13;
        case 5: return 14;
        case 6: return 7;
        default: return 15;
      }
    case 6: return variant == 6 ? 7 : 6;
    default: return cls;
  }
}

// Equal ranks never blend. Example: a cell of byte 5 takes a blend from a neighbour of byte 20,
// while bytes 20 and 22 (both rank 1000) never blend into each other.
bool TerrainBlendsOver(int cellByte, int neighbourByte) {
  auto rank = [](int b) { return b == 20 || b == 22 ? kBlendMaxRank : b; };
  return rank(neighbourByte) > rank(cellByte);
}

bool IsRaisedTexture(int texture) { return texture == 12 || texture == 13; }

// Ring mode shades by the innermost ring whose build radius covers the cell: +24 for odd rings,
// -24 for even ones (two rings for nation 5, else four). A building marker gives +32 inside its
// radius. The naming circle, one cell wider than its radius, adds 32, or 16 when a marker part is
// present. It follows the marker's sign, so ring 2 plus naming gives -24 - 16 = -40.
int32_t MarkerShading(int x, int y) {
  const MapMarker& marker = GetMapMarker();
  int32_t seat = Host().GetCurrentPlayer();
  int32_t markerPart = 0, namingPart = 0;
  if (marker.value == kMapMarkerRings) {
    int rings = PlayerNation(seat) == kNativeNation ? 2 : 4;
    for (int i = 1; i <= rings; ++i)
      if (IsInRange(ComputeBuildRadius(seat, i), marker.x, marker.y, x, y)) {
        markerPart = (i & 1) ? kRingShade : -kRingShade;
        break;
      }
  } else if (marker.value != kMapMarkerOff) {
    if (IsInRange(ComputeBuildRadius(seat, marker.value), marker.x, marker.y, x, y)) markerPart = kBuildingShade;
  }
  const SiteCircle& naming = SelectedSiteCircle();
  if (naming.radius >= 0 && IsInRange(naming.radius + 1, naming.x, naming.y, x, y))
    namingPart = kNamingShade;
  if (markerPart != 0 && namingPart != 0) namingPart /= 2;
  return markerPart < 0 ? markerPart - namingPart : markerPart + namingPart;
}

void MapDrawTileLayer(int surface, int x, int y, int texture, int blend, int fog, int lift) {
  // Cleared first, so every early return leaves it empty for MapDrawCell.
  gLayerRect = Rect{0, 0, 0, 0};
  int zoom = MapZoomLevel();
  TileShape shape;
  const Surface& sf = gSurfaces[surface];
  if (!sf.pixels || !IsOnMap(x, y) || !GetTileShape(zoom, GetCellShape(x, y), &shape)) return;
  // A mixed value of blend and position picks one of three edge masks so that borders vary from
  // cell to cell: remainder 0 gives mask 0, 1..2 mask 1, 3..6 mask 2. Example: blend 64 at (10,
  // 20): (832 + 50 + 220) % 7 = 3, so mask 2.
  int m = (blend * 13 + x * 5 + y * 11) % 7;
  const uint8_t* mask = MapEdgeMasks(m == 0 ? 0 : m <= 2 ? 1 : 2);
  // A blend layer is skipped when there is no mask; full tiles draw without one.
  if (blend != kFullTile && !mask) return;
  // The cell's corner at its height, projected to the screen; the lift then moves the layer down
  // (positive) or up (negative).
  int32_t corner[3] = {x * kCellWorld, y * kCellWorld, GetCellHeight(x, y) * kCellWorld}, at[3];
  MapProject(corner, at);
  at[1] += lift;
  int32_t left = at[0] - shape.anchorX, top = at[1] - shape.anchorY;
  Rect clip = RectIntersect(gClip, sf.rect);
  // Tiles entirely outside the clip are skipped.
  if (left >= clip.x2 || top >= clip.y2 || left + shape.width <= clip.x1 || top + shape.height <= clip.y1 ||
      RectIsEmpty(clip))
    return;

  gLayerRect = RectIntersect(
      Rect{int16_t(left), int16_t(top), int16_t(left + shape.width), int16_t(top + shape.height)}, clip);

  int32_t bias = 0;
  // Edge cells are darkened by 50. Only flat cells (shape 0) elsewhere get the marker and naming
  // shading.
  if (x <= kEdgeCells || y <= kEdgeCells || x >= kMapSide - kEdgeCells || y >= kMapSide - kEdgeCells)
    bias = kEdgeBias;
  else if (GetCellShape(x, y) == 0)
    bias = MarkerShading(x, y);
  // Each of the shape's two light indexes plus the bias becomes a ramp, and each pixel's bit 15
  // chooses between them.
  const uint8_t* rampA = MapLightRamp(ClampLight(LightTable[shape.light] + bias));
  const uint8_t* rampB = MapLightRamp(ClampLight(LightTable[shape.secondLight] + bias));
  const uint8_t* tex = MapTexture(texture);
  // Even cells start at texel 0 and odd ones at 32, so a texture repeats every two cells in x and
  // y.
  int ou = (x * 32) & 63, ow = (y * 32) & 63;
  int side = (blend >> 6) & 3, bit = 1 << (blend & kMaskBits);
  const uint8_t* rows = shape.rows;
  int64_t written = 0;
  for (int r = 0; r < shape.height; ++r) {
    // Row layout: pixel count, left skip, then count two-byte pixels. The pointer moves on before
    // the vertical clip test, so clipped rows still step past their pixels.
    int count = rows[0], skip = rows[1];
    const uint8_t* px = rows + 2;
    rows += 2 + 2 * count;
    int sy = top + r;
    if (sy < clip.y1 || sy >= clip.y2) continue;
    // first and last clip the run horizontally; a row wholly outside gives first >= last and is
    // skipped.
    int x0 = left + skip, first = 0, last = count;
    if (x0 < clip.x1) first = clip.x1 - x0;
    if (x0 + count > clip.x2) last = clip.x2 - x0;
    if (first >= last) continue;
    // The first pixel written, from the clipped x: a run that starts left of the surface
    // must not form a pointer before the surface's memory.
    uint8_t* out = sf.pixels + (sy - sf.rect.y1) * sf.pitch + (x0 + first - sf.rect.x1);
    // Full tiles without fog take the loop with no mask or fog tests.
    if (blend == kFullTile && fog == 0) {
      DrawPlainRun(out, px + 2 * first, last - first, ou, ow, tex, rampA, rampB);
      written += last - first;
      continue;
    }
    written += DrawMaskedRun(out, px + 2 * first, last - first, ou, ow, tex, rampA, rampB,
                             blend == kFullTile ? nullptr : mask, side, bit, fog);
  }
  (void)written;
  Checkpoint("GRID");
}

// At most 1 + 4 x 2 = 9 layers: the base, then per side at most two.
int CellLayers(int x, int y, int zoom, TerrainLayer out[kMaxCellLayers]) {
  if (!IsOnMap(x, y)) return 0;
  const int cellByte = GetCellTerrain(x, y);
  const int t = TerrainTexture(cellByte);
  // Raised textures (12 and 13) are drawn higher by RaisedLift; other layers of the cell share the
  // base's lift.
  const int lift = IsRaisedTexture(t) ? -RaisedLift(zoom) : 0;
  int n = 0;
  out[n++] = TerrainLayer{t, kFullTile, lift};
  if (y == 0) return n;
  // -1 for a neighbour off the map: it never blends and never equals a terrain byte.
  auto byteAt = [x, y](int k) {
    int nx = x + kNeighbourDx[k], ny = y + kNeighbourDy[k];
    return IsOnMap(nx, ny) ? GetCellTerrain(nx, ny) : -1;
  };
  for (int s = 0; s < 4; ++s) {
    int nb = byteAt(2 * s);
    if (nb < 0 || !TerrainBlendsOver(cellByte, nb)) continue;
    // The side goes in bits 6..7. Bits 0..2 record which of the side's flanking neighbours (for
    // north: north-west, north-east, east) have the same terrain as the blending one.
    int code = s << 6;
    if (byteAt((2 * s + 7) % 8) == nb) code |= 1;
    if (byteAt(2 * s + 1) == nb) code |= 2;
    if (byteAt((2 * s + 2) % 8) == nb) code |= 4;
    int t2 = TerrainTexture(nb);
    // A raised neighbour's blend is laid as texture 0 on the ground under the raised texture,
    // which is lifted.
    if (IsRaisedTexture(t2)) {
      out[n++] = TerrainLayer{0, code, 0};
      out[n++] = TerrainLayer{t2, code, -RaisedLift(zoom)};
    } else {
      out[n++] = TerrainLayer{t2, code, lift};
    }
  }
  return n;
}

// A cell its seat has not seen is not drawn and keeps what lies beneath it (the clear colour after
// MapRedrawRect).
void MapDrawCell(int surface, int x, int y) {
  if (!IsOnMap(x, y)) return;
  StartPass();
  int fog = 0;
  if (!gSeeAll) {
    if (!Seen(x, y)) return;
    // Off-map neighbours count as unseen, so cells on the map's border fade toward it. See-all
    // leaves the fog at 0.
    for (int n = 0; n < 8; ++n)
      if (!Seen(x + kNeighbourDx[n], y + kNeighbourDy[n])) fog |= 1 << n;
  }
  TerrainLayer layers[kMaxCellLayers];
  const int count = CellLayers(x, y, MapZoomLevel(), layers);
  for (int i = 0; i < count; ++i) {
    MapDrawTileLayer(surface, x, y, layers[i].texture, layers[i].blend, fog, layers[i].lift);
    // Only the base layer's rectangle joins the union; blend layers lie within the same tile
    // shape.
    if (i > 0 || RectIsEmpty(gLayerRect)) continue;
    if (RectIsEmpty(gUnion))
      gUnion = gLayerRect;
    else
      RectUnion(&gUnion, &gLayerRect);
  }
}

// Returns an empty union when there are no cells, the clip is empty or the zoom has no flat tile
// shape.
const Rect* MapDrawRegion(int surface, const Rect* clip, const Rect* cells) {
  gUnion = Rect{0, 0, 0, 0};
  gClip = clip ? RectIntersect(*clip, kScreenBounds) : kScreenBounds;
  TileShape probe;
  if (!gMapCells || RectIsEmpty(gClip) || !GetTileShape(MapZoomLevel(), 0, &probe)) return &gUnion;
  // The clip's four corners are mapped to cells; because the view is isometric, their bounding box
  // in cells covers the whole clip.
  int32_t cx[4] = {gClip.x1, gClip.x2, gClip.x1, gClip.x2};
  int32_t cy[4] = {gClip.y1, gClip.y1, gClip.y2, gClip.y2};
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (int i = 0; i < 4; ++i) {
    MapScreenToCell(&cx[i], &cy[i]);
    if (cx[i] < left) left = cx[i];
    if (cx[i] > right) right = cx[i];
    if (cy[i] < top) top = cy[i];
    if (cy[i] > bottom) bottom = cy[i];
  }
  left = left - kRegionMargin < 0 ? 0 : left - kRegionMargin;
  top = top - kRegionMargin < 0 ? 0 : top - kRegionMargin;
  right = right + kRegionMargin > kDrawnSide ? kDrawnSide : right + kRegionMargin;
  bottom = bottom + kRegionMargin > kDrawnSide ? kDrawnSide : bottom + kRegionMargin;
  // The given cell rectangle, grown by one, narrows the range. Example: corners spanning x 40..60
  // and y 30..50 become 35..65 and 25..55, and cells {45, 35, 50, 40} then give x 44..51 and y
  // 34..41.
  if (cells) {
    if (cells->x1 - 1 > left) left = cells->x1 - 1;
    if (cells->y1 - 1 > top) top = cells->y1 - 1;
    if (cells->x2 + 1 < right) right = cells->x2 + 1;
    if (cells->y2 + 1 < bottom) bottom = cells->y2 + 1;
  }
  // The right and bottom bounds are not drawn. Drawing rows downward and x right to left paints
  // back to front, so nearer cells cover farther ones.
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = right - 1; x >= left; --x) MapDrawCell(surface, x, y);
  return &gUnion;
}

int MapRedrawRect(int surface, const Rect* rect) {
  Rect r = rect ? RectIntersect(*rect, kScreenBounds) : kScreenBounds;
  if (RectIsEmpty(r)) return 0;
  // Filled first so that unseen cells and pixels a tile does not cover show the clear colour.
  FillRect(surface, &r, kMapClearColour, nullptr);
  MapDrawRegion(surface, &r, nullptr);
  return 0;
}
