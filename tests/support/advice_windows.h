// The advisor's windows closed as a person closes them, so that what lies below takes the
// input again: the first turn's advice opens by itself at map entry, and a right click or the
// first use of a window may open one over the window under test.
#pragma once
#include "dialogs/advisor.h"
#include "engine/window.h"

inline void CloseAdviceWindows() {
  while (Window* advice = WinFindWindow(kAdviceWindowId)) {
    advice->Close();
    WinProcessCloseRequests();
  }
}
