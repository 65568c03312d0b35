// The map marker that object windows and orders set: a value (-1 off, 100 the build-radius
// rings of the "Z" key, any other value the level of a building being placed) and its cell.
#pragma once
#include <cstdint>

constexpr int32_t kMapMarkerOff = -1;
constexpr int32_t kMapMarkerRings = 100;

struct MapMarker {
  int32_t value;
  int32_t x, y;
};
const MapMarker& GetMapMarker();
void SetMapMarker(int32_t value, int32_t x, int32_t y);
// The "Z" key's toggle: the rings on the cell, or off when they stand there already.
void ToggleMapMarkerAt(int32_t cellX, int32_t cellY);
// The marker and the toggle are the game's: when the game in play is not the one they were set
// in (a new game, or another loaded after it), both go off.
void ForgetMapMarkerOfAnotherGame();
// Both off, as a process starts with them.
void ClearMapMarker();
