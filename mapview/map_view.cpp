// The view state and its conversions. All integer: the projection divides with rounding half
// away from zero, and the ground inverse multiplies (never shifts a negative value left).
#include "mapview/map_view.h"

#include "engine/objects.h"
#include "engine/redraw.h"
#include "mapview/control_bar.h"
#include "mapview/map_tiles.h"
#include "mapview/minimap.h"
#include "model/map_cells.h"

namespace {
// The cap on projections in one MapScreenToWorld call.
constexpr int kMaxPickProjections = 41;
constexpr int32_t kMsgRefresh = 3;

int gZoom = 5;
int32_t gOriginX = 0, gOriginY = 0;
// The buffer MapCentrePoint returns; each call overwrites it.
int16_t gCentre[2] = {0, 0};
int gPickProjections = 0;

// Rows (2, -1, 0), (2, 1, 0), (0, -1, 0): screen x = 2x + 2y, screen y = y - x - height.
ViewMatrix ViewTransform() {
  return ViewMatrix{{{2, -1, 0}, {2, 1, 0}, {0, -1, 0}}, {gOriginX, gOriginY, 0}};
}

// Needs g > 0. For example, c = -5 and g = 2 give (5 + 1) / 2 = 3, so -3; c = 5 gives 3.
int32_t DivideRounded(int64_t c, int64_t g) {
  int64_t q = ((c < 0 ? -c : c) + g / 2) / g;
  return int32_t(c < 0 ? -q : q);
}

// 2^(8 - zoom): the factor that takes screen offsets back to half world units.
int32_t GroundScale(int zoom) {
  // For example, zoom 5 gives 8 and zoom 8 gives 1.
  int s = 8 - zoom;
  if (s < 0) s = 0;
  if (s > 16) s = 16;
  return int32_t(1) << s;
}

void ProjectWithHeight(int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
  int32_t p[3] = {x, y, TerrainHeightAt(x, y)}, out[3];
  MapProject(p, out);
  *sx = out[0];
  *sy = out[1];
}

// The world point on the terrain under the screen centre, in 32 bits.
void CentreWorld(int32_t* x, int32_t* y) {
  *x = kScreenCentreX;
  *y = kScreenCentreY;
  MapScreenToWorld(x, y);
}
}  // namespace

void MapTransform(const int32_t point[3], const ViewMatrix& matrix, int32_t out[3], int shift) {
  // With shift = zoom - 1 the divisor is 2^(9 - zoom). At zoom 5 (divisor 16), point (16, 0, 0)
  // gives 32 / 16 = 2 and -16 / 16 = -1, plus the origin.
  int s = 8 - shift;
  if (s < 0) s = 0;
  if (s > 30) s = 30;
  int64_t g = int64_t(1) << s;
  for (int c = 0; c < 3; ++c) {
    int64_t v = int64_t(point[0]) * matrix.m[0][c] + int64_t(point[1]) * matrix.m[1][c] +
                int64_t(point[2]) * matrix.m[2][c];
    out[c] = DivideRounded(v, g) + matrix.t[c];
  }
}

void MapProject(const int32_t point[3], int32_t out[3]) { MapTransform(point, ViewTransform(), out, gZoom - 1); }

void MapWorldToScreen(int32_t* x, int32_t* y) { ProjectWithHeight(*x, *y, x, y); }

void MapWorldToScreen(int16_t* x, int16_t* y) {
  int32_t sx = *x, sy = *y;
  MapWorldToScreen(&sx, &sy);
  *x = int16_t(sx);
  *y = int16_t(sy);
}

// At zoom 5, screen offset (2, -1) from the origin gives a = 16 and b = -16, so world (16, 0), the
// point projected in the example above. Screen offsets that were rounded come back only
// approximately.
void MapGroundFromScreen(const int32_t screen[2], int32_t out[3]) {
  int32_t scale = GroundScale(gZoom);
  int32_t a = (screen[0] - gOriginX) * scale;
  int32_t b = 2 * ((screen[1] - gOriginY) * scale);
  out[0] = (a - b) >> 1;
  out[1] = (a + b) >> 1;
  out[2] = 0;
}

void MapScreenToWorld(int32_t* x, int32_t* y) {
  int32_t screen[2] = {*x, *y}, ground[3];
  MapGroundFromScreen(screen, ground);
  int32_t wx = ground[0], wy = ground[1], d = 0;
  gPickProjections = 0;
  for (;;) {
    // A step from (x, y) to (x - d, y + d) keeps x + y and so the screen x, while it moves the
    // projected y. Positive residuals are multiplied by 4 first. The first pass has d = 0 and
    // projects the height-0 ground point itself.
    if (d > 0) d *= 4;
    wx -= d;
    wy += d;
    int32_t sx, sy;
    ProjectWithHeight(wx, wy, &sx, &sy);
    // The loop ends after 41 projections or when the projected y matches; either way the last
    // point tried is returned.
    if (++gPickProjections >= kMaxPickProjections) break;
    d = screen[1] - sy;
    if (d == 0) break;
  }
  *x = wx;
  *y = wy;
}

void MapScreenToCell(int32_t* x, int32_t* y) {
  MapScreenToWorld(x, y);
  WorldToCell(x, y);
}

void MapTexelOrigin(const int32_t point[3], int32_t out[3]) {
  out[0] = point[0] >> 2;
  out[1] = point[1] >> 2;
  out[2] = 0;
}

const int16_t* MapCentrePoint() {
  int32_t x, y;
  CentreWorld(&x, &y);
  gCentre[0] = int16_t(x);
  gCentre[1] = int16_t(y);
  return gCentre;
}

int MapScrollBy(int dx, int dy) {
  int32_t oldX = gOriginX, oldY = gOriginY;
  gOriginX += dx;
  gOriginY += dy;
  int32_t x, y;
  CentreWorld(&x, &y);
  WorldToCell(&x, &y);
  // A move that would put the screen centre off the map is undone.
  if (!IsOnMap(x, y)) {
    gOriginX = oldX;
    gOriginY = oldY;
    return 1;
  }
  MapCentrePoint();
  ScrollView(dx, dy);
  MapSyncMinimapFrame();
  return 0;
}

int MapSetOrigin(int32_t x, int32_t y) {
  gOriginX = x;
  gOriginY = y;
  // Unlike MapScrollBy, this does not check the map bounds.
  MapSyncMinimapFrame();
  RequestFullRedraw();
  return 0;
}

int MapScrollToPoint(int32_t worldX, int32_t worldY) {
  int32_t oldX = gOriginX, oldY = gOriginY;
  // Projecting with a zero origin gives the point's screen offset from the origin. For example,
  // offset (100, 50) with origin (0, 0) scrolls by (220, 190), so the point lands at (320, 240).
  // The move goes through MapScrollBy, which can refuse it.
  gOriginX = gOriginY = 0;
  int32_t px, py;
  ProjectWithHeight(worldX, worldY, &px, &py);
  gOriginX = oldX;
  gOriginY = oldY;
  MapScrollBy(kScreenCentreX - px - oldX, kScreenCentreY - py - oldY);
  return 0;
}

int MapScrollToCell(int32_t cellX, int32_t cellY) {
  CellToWorld(&cellX, &cellY);
  return MapScrollToPoint(cellX, cellY);
}

int MapSetZoom(int level) {
  int top = MapHighDetail() ? kTileZooms : kTileZooms - 1;
  if (level < 1) level = 1;
  if (level > top) level = top;
  if (level == gZoom) return 0;
  // Before a level is first set (-1) there is no centre to keep: the origin stays.
  const bool keepCentre = gZoom >= 1;
  // The height-0 ground point under the centre is taken at the old zoom. It is projected again
  // after gZoom changes, and the origin is shifted so that it returns to the centre.
  int32_t centre[2] = {kScreenCentreX, kScreenCentreY}, ground[3];
  if (keepCentre) MapGroundFromScreen(centre, ground);
  gZoom = level;
  MapSelectBlockSet(level);
  if (keepCentre) {
    int32_t screen[3];
    MapProject(ground, screen);
    MapSetOrigin(gOriginX - screen[0] + kScreenCentreX, gOriginY - screen[1] + kScreenCentreY);
  } else {
    RequestFullRedraw();
  }
  // Does nothing once the tiles are loaded.
  MapLoadTiles();
  // Every live object is told to refresh, so its sprite follows the new zoom and detail level.
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = ObjectAt(i);
    if (o && o->inUse && !o->destroyed) PostObjectMessage(o, kMsgRefresh, 0);
  }
  UpdateZoomButtons();
  return 1;
}

int MapZoomLevel() { return gZoom; }
void SetMapZoomLevel(int level) { gZoom = level; }
int32_t MapOriginX() { return gOriginX; }
int32_t MapOriginY() { return gOriginY; }
int MapLastPickProjections() { return gPickProjections; }

void MapSyncMinimapFrame() {
  MinimapWindow* window = MapFindMinimap();
  // Nothing happens while the overview window is closed.
  if (!window) return;
  int32_t x, y;
  CentreWorld(&x, &y);
  WorldToCell(&x, &y);
  MinimapSetCentre(window, x, y);
}

int MapMinimapIdle() { return MinimapRenderStep(MapFindMinimap()); }
