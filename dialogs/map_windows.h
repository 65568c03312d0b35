// The ids of the map screen's own windows, which the dialogs leave open when they clear the
// screen for a panel: the control bar and the minimap.
#pragma once
#include <cstdint>

constexpr int32_t kControlBarId = 10101;
constexpr int32_t kMinimapWindowId = 41034;
