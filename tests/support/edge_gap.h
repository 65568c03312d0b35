// Whether a window's controls stand clear of its frame: a button, edit field or check box of
// the window itself keeps at least kEdgeGap blank pixels from the window's left, right and
// bottom edges, so that it does not sit on the frame's line (the close box stands in the title). Controls that a window draws flush
// with its edge on purpose (a bar of buttons) are not windows this check is run on.
#pragma once
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/window.h"

constexpr int kEdgeGap = 5;

inline std::vector<std::string> EdgeGapFaults(Window* w, const std::string& where) {
  std::vector<std::string> faults;
  const int width = RectWidth(w->rect), height = RectHeight(w->rect);
  for (WindowObject* c = w->firstChild; c; c = c->nextSibling) {
    std::string what;
    auto* b = dynamic_cast<Button*>(c);
    if (b && b->action == CloseBoxCallback) continue;  // the close box stands in the title strip
    if (b) what = b->label;
    else if (dynamic_cast<EditField*>(c)) what = "edit field " + std::to_string(c->id);
    else continue;
    const Rect& r = c->rect;
    const std::string named = where + ": '" + what + "'";
    if (r.x1 < kEdgeGap) faults.push_back("on the left edge: " + named);
    if (r.x2 > width - kEdgeGap) faults.push_back("on the right edge: " + named);
    if (r.y2 > height - kEdgeGap)
      faults.push_back("on the bottom edge: " + named + " (" + std::to_string(height - r.y2) + " pixels left)");
  }
  return faults;
}
