// Stand-ins until the terrain renderer exists: the identity projection, a background cleared
// to the map's clear colour, and a terrain refresh that draws nothing.
#include "mapview/map_view.h"

namespace {
constexpr int kMapClearColour = 239;
Rect gRegionDrawn;
}  // namespace

void MapWorldToScreen(int16_t*, int16_t*) {}

int MapRedrawRect(int surface, const Rect* rect) {
  Rect r = rect ? RectIntersect(*rect, kScreenBounds) : kScreenBounds;
  FillRect(surface, &r, kMapClearColour, nullptr);
  return 0;
}

const Rect* MapDrawRegion(int, const Rect*, const Rect*) {
  gRegionDrawn = Rect{0, 0, 0, 0};
  return &gRegionDrawn;
}
