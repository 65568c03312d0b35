// The driver's handler runs whenever the platform pumps its events; it alone writes the ring's
// write index, the position and the last buttons, the frame step alone the read index and the
// dispatcher's state. A full ring (nine waiting) drops button changes but still follows the
// pointer. A left release within 10 BIOS ticks and 2 pixels of the previous plain one is a
// double click; the BIOS tick count starts high, so the remembered time 0 is long ago.
#include "engine/input.h"

#include <algorithm>
#include <cstdlib>

#include "engine/cursor.h"
#include "engine/frame_step.h"
#include "engine/memory.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "engine/timebase.h"
#include "platform/bios.h"
#include "platform/dpmi.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/soundkit.h"

namespace {
constexpr int32_t kRangeX = 5112;  // 639 x 8
constexpr int32_t kRangeY = 3832;  // 479 x 8
constexpr int32_t kMickeysPer8Pixels = 2;
constexpr int kCentreX = 319;
constexpr int kCentreY = 239;
constexpr int kUnitShift = 3;  // the driver counts 1/8 pixel
constexpr uint32_t kDoubleClickTicks = 10;
constexpr int32_t kDoubleClickPixels = 2;
constexpr uint8_t kShiftMask = 0x0F;
constexpr uint16_t kLeft = 1;
constexpr uint16_t kRight = 2;
constexpr uint32_t kHandlerCodeBytes = 256;
constexpr int kLastAscii = 126;

struct MouseEntry {
  int16_t x, y;
  uint8_t buttons;
};

// The state the handler shares with the frame step.
struct MouseState {
  MouseEntry ring[kMouseRingSize];
  int32_t writeIndex;
  int32_t readIndex;
  int16_t x, y;
  int32_t lastButtons;
} gMouse;

bool gInstalled = false;
int32_t gPreviousButtons = 0;
uint32_t gLastReleaseTime = 0;
int16_t gLastReleaseX = 0, gLastReleaseY = 0;
uint32_t gInputStamp = 0;

int16_t ClampTo(int v, int hi) { return int16_t(v < 0 ? 0 : v > hi ? hi : v); }
}  // namespace

int MouseInit() {
  LockRegion(&gMouse, sizeof gMouse);
  LockRegion(reinterpret_cast<const void*>(&MouseDriverCallback), kHandlerCodeBytes);
  // A start meets no button, ring entry or click of an earlier run.
  gMouse = MouseState{};
  gPreviousButtons = 0;
  gLastReleaseTime = 0;
  gLastReleaseX = gLastReleaseY = 0;
  if (MouseDrvReset() != kMouseDriverPresent) return 1;
  MouseDrvSetHandler(kMouseEventMask, MouseDriverCallback);
  gInstalled = true;
  MouseReset();
  return 0;
}

int MouseShutdown() {
  if (gInstalled) {
    MouseDrvReset();
    gInstalled = false;
  }
  UnlockRegion(&gMouse, sizeof gMouse);
  UnlockRegion(reinterpret_cast<const void*>(&MouseDriverCallback), kHandlerCodeBytes);
  return 0;
}

void MouseReset() {
  MouseDrvSetVerticalRange(0, kRangeY);
  MouseDrvSetHorizontalRange(0, kRangeX);
  MouseDrvSetMickeyRatio(kMickeysPer8Pixels, kMickeysPer8Pixels);
  MouseSetPos(kCentreX, kCentreY);
}

void MouseSetPos(int x, int y) {
  gMouse.x = ClampTo(x, kScreenWidth - 1);
  gMouse.y = ClampTo(y, kScreenHeight - 1);
  MouseDrvSetPosition(int32_t(gMouse.x) * kMouseUnitsPerPixel,
                      int32_t(gMouse.y) * kMouseUnitsPerPixel);
}

void MouseDriverCallback(uint16_t, uint16_t buttons, int32_t x, int32_t y) {
  gMouse.x = int16_t(ShiftRightSigned(x, kUnitShift));
  gMouse.y = int16_t(ShiftRightSigned(y, kUnitShift));
  int32_t next = gMouse.writeIndex + 1 == kMouseRingSize ? 0 : gMouse.writeIndex + 1;
  if (next != gMouse.readIndex && int32_t(buttons) != gMouse.lastButtons) {
    gMouse.lastButtons = buttons;
    gMouse.ring[gMouse.writeIndex] = MouseEntry{gMouse.x, gMouse.y, uint8_t(buttons)};
    gMouse.writeIndex = next;
  }
}

int InputFrame() {
  SosTimerPump();
  gInputStamp = Now();
  UpdateBusyCursor("");
  PollKeyboard();
  MouseDispatch();
  return 0;
}

void PollKeyboard() {
  if (!KbdHit()) return;
  int code = KbdGetch();
  int second = code == 0 ? KbdGetch() : 0;
  // Typed characters come as ISO 8859-1; the fonts' code page is the string tables'.
  if (code > kLastAscii) code = IsoToFontChar(uint8_t(code));
  const uint8_t* low = gLowMemBase ? gLowMemBase : DpmiFirstMegabyte();
  DispatchKey(code, second, low[kBiosShiftFlagsAddr] & kShiftMask);
}

void MouseDispatch() {
  MouseEntry e;
  if (gMouse.readIndex == gMouse.writeIndex) {
    e = MouseEntry{gMouse.x, gMouse.y, uint8_t(gPreviousButtons)};
  } else {
    e = gMouse.ring[gMouse.readIndex];
    gMouse.readIndex = gMouse.readIndex + 1 == kMouseRingSize ? 0 : gMouse.readIndex + 1;
  }
  int32_t point = PointValue(Point{e.x, e.y});
  int32_t b = e.buttons;
  bool leftChanged = ((gPreviousButtons ^ b) & kLeft) != 0;
  bool rightChanged = ((gPreviousButtons ^ b) & kRight) != 0;
  if (leftChanged && !(b & kLeft)) {
    int32_t kind = kMouseLeftRelease;
    uint32_t now = BiosTicks();
    int32_t distance = std::max(std::abs(e.x - gLastReleaseX), std::abs(e.y - gLastReleaseY));
    if (now - gLastReleaseTime > kDoubleClickTicks || distance > kDoubleClickPixels) {
      gLastReleaseTime = now;
      gLastReleaseX = e.x;
      gLastReleaseY = e.y;
    } else {
      kind = kMouseDoubleClick;
      gLastReleaseTime = 0;
    }
    DispatchMouse(kind, point, b);
  }
  if (leftChanged && (b & kLeft)) DispatchMouse(kMouseLeftPress, point, b);
  if (rightChanged && !(b & kRight)) DispatchMouse(kMouseRightRelease, point, b);
  if (rightChanged && (b & kRight)) DispatchMouse(kMouseRightPress, point, b);
  if (!leftChanged && !rightChanged) DispatchMouse(kMouseNoChange, point, b);
  gPreviousButtons = b;
}

Point MousePosition() { return Point{gMouse.x, gMouse.y}; }
uint32_t InputTimeStamp() { return gInputStamp; }
int MouseRingWaiting() {
  return (gMouse.writeIndex - gMouse.readIndex + kMouseRingSize) % kMouseRingSize;
}
