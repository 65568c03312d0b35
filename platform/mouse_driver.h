// The mouse driver of interrupt 33h. Positions are in the driver's units, kept
// inside the ranges the program sets; the program's screen maps 8 units to a pixel, so pointer
// movements fed in pixels (from the window, or from a test) arrive multiplied by 8. The event
// handler is called on the main thread whenever the backend's events are pumped.
#pragma once
#include <cstdint>

// Event bits, as function 0Ch's mask and the handler's first argument.
constexpr uint16_t kMouseMoved = 0x01;
constexpr uint16_t kMouseLeftPressed = 0x02;
constexpr uint16_t kMouseLeftReleased = 0x04;
constexpr uint16_t kMouseRightPressed = 0x08;
constexpr uint16_t kMouseRightReleased = 0x10;
constexpr uint16_t kMouseMiddlePressed = 0x20;
constexpr uint16_t kMouseMiddleReleased = 0x40;
// Button bits: 0 left, 1 right, 2 middle.
constexpr int kMouseUnitsPerPixel = 8;
constexpr uint16_t kMouseDriverPresent = 0xFFFF;

using MouseEventHandler = void (*)(uint16_t events, uint16_t buttons, int32_t x, int32_t y);

// Function 0: reset; answers 0xFFFF (a driver is present), removes the handler and restores
// the default ranges.
uint16_t MouseDrvReset();
// Function 4: set the position (clamped to the ranges); the window's pointer follows.
void MouseDrvSetPosition(int32_t x, int32_t y);
// Functions 7 and 8: horizontal and vertical ranges.
void MouseDrvSetHorizontalRange(int32_t min, int32_t max);
void MouseDrvSetVerticalRange(int32_t min, int32_t max);
// Function 0Ch: the event handler and the events it wants.
void MouseDrvSetHandler(uint16_t mask, MouseEventHandler handler);
// Function 0Fh: mickeys per 8 pixels.
void MouseDrvSetMickeyRatio(int32_t horizontal, int32_t vertical);

// Feeding the driver: the pointer at a logical screen pixel, and the buttons held. Each call
// makes one handler call when anything changed that the mask asks for.
void MouseDrvMoveToPixel(int32_t x, int32_t y);
void MouseDrvSetButtons(uint16_t buttons);

// The state, for tests.
int32_t MouseDrvX();
int32_t MouseDrvY();
uint16_t MouseDrvButtons();
int32_t MouseDrvMickeysHorizontal();
