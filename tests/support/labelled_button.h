// Finds a button of the open windows by its label, and the screen point at its middle, for
// tests that drive the program's screens through the pointer.
#pragma once
#include <string>

#include "engine/buttons.h"
#include "engine/window.h"

inline Button* FindLabelledButton(const std::string& label) {
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(WinNextSibling(w)))
    for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
      if (auto* b = dynamic_cast<Button*>(c); b && b->label == label) return b;
  return nullptr;
}

inline Point ButtonCentre(Button* b) {
  const Point o = WinParentOrigin(b);
  const Rect r = OffsetRect(b->rect, o.x, o.y);
  return Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)};
}
