// Finding a dialog's window by its id among the windows that are still open: a window whose
// close was asked for stays in the list until the next close pass, and a dialog that reopens
// itself at once must not mistake it for the live one.
#pragma once
#include <cstdint>

#include "engine/window.h"

inline Window* FindOpenWindow(int32_t id) {
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    if (w->id == id && !w->closeRequested) return w;
  return nullptr;
}
