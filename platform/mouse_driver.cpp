// The driver state is one record; every change goes through Report, which works out the
// event bits from the old and new button states and calls the handler when the mask says so.
#include "platform/mouse_driver.h"

#include "platform/display.h"

namespace {
// Default ranges in driver units: 0..5112 horizontally (639 * 8) and 0..1592 vertically (199 * 8).
constexpr int32_t kDefaultMaxX = 639 * kMouseUnitsPerPixel;
constexpr int32_t kDefaultMaxY = 199 * kMouseUnitsPerPixel;
constexpr int32_t kDefaultMickeys = 8;

struct MouseDriver {
  int32_t x = 0, y = 0;
  int32_t minX = 0, maxX = kDefaultMaxX, minY = 0, maxY = kDefaultMaxY;
  uint16_t buttons = 0;
  uint16_t mask = 0;
  MouseEventHandler handler = nullptr;
  int32_t mickeysH = kDefaultMickeys, mickeysV = kDefaultMickeys;
} gMouse;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The handler sees the buttons and position after the change, and only if at least one event bit
// is in the mask.
void Report(uint16_t events) {
  if (gMouse.handler && (events & gMouse.mask))
    gMouse.handler(events, gMouse.buttons, gMouse.x, gMouse.y);
}

// Event bits for a change of one button.
uint16_t ButtonEvents(uint16_t before, uint16_t after) {
  // Button b is bit b, so before 1 and after 2 gives left released (04h) plus right pressed (08h),
  // i.e. 0Ch.
  static const uint16_t kPressed[3] = {kMouseLeftPressed, kMouseRightPressed, kMouseMiddlePressed};
  static const uint16_t kReleased[3] = {kMouseLeftReleased, kMouseRightReleased,
                                        kMouseMiddleReleased};
  uint16_t events = 0;
  for (int b = 0; b < 3; ++b) {
    uint16_t bit = uint16_t(1u << b);
    if (!(before & bit) && (after & bit)) events |= kPressed[b];
    if ((before & bit) && !(after & bit)) events |= kReleased[b];
  }
  return events;
}
}  // namespace

uint16_t MouseDrvReset() {
  // Reset also clears the handler, mask, buttons and mickey ratio, then centres the pointer at
  // 2556, 796.
  gMouse = MouseDriver{};
  gMouse.x = kDefaultMaxX / 2;
  gMouse.y = kDefaultMaxY / 2;
  return kMouseDriverPresent;
}

void MouseDrvSetPosition(int32_t x, int32_t y) {
  gMouse.x = Clamp(x, gMouse.minX, gMouse.maxX);
  gMouse.y = Clamp(y, gMouse.minY, gMouse.maxY);
  // The window pointer is warped to pixels, e.g. 2556 / 8 = 319. No handler call is made.
  DisplayWarpPointer(gMouse.x / kMouseUnitsPerPixel, gMouse.y / kMouseUnitsPerPixel);
}

void MouseDrvSetHorizontalRange(int32_t min, int32_t max) {
  // Reversed bounds are swapped: (100, 20) gives 20..100. The position is clamped without a
  // report.
  gMouse.minX = min < max ? min : max;
  gMouse.maxX = min < max ? max : min;
  gMouse.x = Clamp(gMouse.x, gMouse.minX, gMouse.maxX);
}

void MouseDrvSetVerticalRange(int32_t min, int32_t max) {
  gMouse.minY = min < max ? min : max;
  gMouse.maxY = min < max ? max : min;
  gMouse.y = Clamp(gMouse.y, gMouse.minY, gMouse.maxY);
}

void MouseDrvSetHandler(uint16_t mask, MouseEventHandler handler) {
  gMouse.mask = mask;
  gMouse.handler = handler;
}

void MouseDrvSetMickeyRatio(int32_t horizontal, int32_t vertical) {
  gMouse.mickeysH = horizontal;
  gMouse.mickeysV = vertical;
}

void MouseDrvMoveToPixel(int32_t x, int32_t y) {
  // Pixels become units before clamping: pixel 700 gives 5600, clamped to 5112.
  int32_t nx = Clamp(x * kMouseUnitsPerPixel, gMouse.minX, gMouse.maxX);
  int32_t ny = Clamp(y * kMouseUnitsPerPixel, gMouse.minY, gMouse.maxY);
  // An unchanged position makes no handler call.
  if (nx == gMouse.x && ny == gMouse.y) return;
  gMouse.x = nx;
  gMouse.y = ny;
  Report(kMouseMoved);
}

void MouseDrvSetButtons(uint16_t buttons) {
  uint16_t events = ButtonEvents(gMouse.buttons, buttons);
  gMouse.buttons = buttons;
  // A call where no button changes makes no handler call.
  if (events) Report(events);
}

int32_t MouseDrvX() { return gMouse.x; }
int32_t MouseDrvY() { return gMouse.y; }
uint16_t MouseDrvButtons() { return gMouse.buttons; }
int32_t MouseDrvMickeysHorizontal() { return gMouse.mickeysH; }
