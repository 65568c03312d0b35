// The status panel: a narrow column at the right screen edge with the playing seat's name, the
// turn and its nation, and the buttons of the turn menu and of the main dialogs. Opening it
// closes the other side windows (not the map screen's top bar nor the minimap).
#pragma once
#include <cstdint>

class Window;

constexpr int32_t kStatusPanelWidth = 158;
constexpr int32_t kStatusButtonTop = 158;
constexpr int32_t kStatusButtonStep = 19;

// Builds the status panel (replacing an open one).
void OpenStatusPanel();
// The open status panel, or null.
Window* GetStatusPanel();
// Closes every top-level window but the status panel, the top bar and the minimap window.
void CloseSideWindows();
// Whether the status panel is open, and closing it when it is.
bool IsStatusPanelOpen();
void CloseStatusPanel();
