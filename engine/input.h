// Mouse and keyboard input: the "Mouse" row of the start-up table, the mouse driver's event
// handler (which keeps the pointer position and queues button changes in a ring of 10) and
// the per-frame input step, which hands at most one key and one ring entry a frame to the
// game's dispatchers.
#pragma once
#include <cstdint>

#include "engine/surface.h"

// Kinds of mouse event handed to DispatchMouse.
constexpr int32_t kMouseNoChange = 0;
constexpr int32_t kMouseLeftPress = 1;
constexpr int32_t kMouseLeftRelease = 2;
constexpr int32_t kMouseDoubleClick = 10;
constexpr int32_t kMouseRightPress = 3;
constexpr int32_t kMouseRightRelease = 4;

constexpr int kMouseRingSize = 10;
constexpr uint16_t kMouseEventMask = 0x1F;  // movement, left and right presses and releases

int MouseInit();
int MouseShutdown();
void MouseReset();
void MouseSetPos(int x, int y);
// The driver's handler: buttons (bit 0 left, 1 right, 2 middle) and the position in 1/8 pixel.
void MouseDriverCallback(uint16_t events, uint16_t buttons, int32_t x, int32_t y);
int InputFrame();
void PollKeyboard();
void MouseDispatch();

// The pointer in screen pixels as the handler last saw it.
Point MousePosition();
// The time base value at the last InputFrame (0 before the first).
uint32_t InputTimeStamp();
// Button changes waiting in the ring.
int MouseRingWaiting();
