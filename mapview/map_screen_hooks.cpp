// Stand-ins for the map screen's hooks: no drag, no pick mode, no edge scrolling and no tip
// box; the last tip text is kept.
#include "mapview/map_screen_hooks.h"

#include <string>

Point MapDragPoint{0, -1};
int32_t MapPickMode = 0;

namespace {
std::string gLastTip;
int32_t gTipCalls = 0;
}  // namespace

void MapEdgeScroll(int32_t, int32_t, int32_t) {}

void* ShowMapTip(const char* text) {
  gLastTip = text ? text : "";
  ++gTipCalls;
  return nullptr;
}

const char* LastMapTip() { return gLastTip.c_str(); }
int32_t MapTipCalls() { return gTipCalls; }
