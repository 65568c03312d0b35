// The map screen's state that the window toolkit reads, and a stand-in for the tip box (no
// box yet; the last tip text is kept). The map input writes the drag point and the pick mode.
#include "mapview/map_screen_hooks.h"

#include <string>

Point MapDragPoint{0, -1};
int32_t MapPickMode = 0;

namespace {
std::string gLastTip;
int32_t gTipCalls = 0;
}  // namespace

void* ShowMapTip(const char* text) {
  gLastTip = text ? text : "";
  ++gTipCalls;
  return nullptr;
}

const char* LastMapTip() { return gLastTip.c_str(); }
int32_t MapTipCalls() { return gTipCalls; }
