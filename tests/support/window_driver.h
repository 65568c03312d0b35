// Driving windows headlessly. Two levels:
//   - the manager's: Ui* calls hand mouse and key events straight to WinMouseEvent and
//     WinKeyEvent, one call per event, and return what the toolkit answered (1 = taken);
//   - the input pipeline's: UiFrame* calls feed the mouse driver and key buffer, then
//     run frames (InputFrame, RedrawObjects, 50 ms of the virtual clock each), so double clicks,
//     held buttons and the caret blink follow BIOS ticks as in the game.
// And reading back: windows and controls by id, texts, focus, and the CRC-32 of a region.
// Header-only, so any test program can use it whatever its link order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/crc32.h"
#include "engine/input.h"
#include "engine/redraw.h"
#include "engine/spinner.h"
#include "engine/window.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "tests/support/harness.h"

constexpr uint64_t kUiFrameMs = 50;  // the governor's 20 frames a second
constexpr uint8_t kUiScanTab = 0x0F;
constexpr uint8_t kUiScanEnter = 0x1C;

// ---- Manager level ----

inline int UiMouse(int32_t kind, int x, int y, int32_t buttons) {
  return WinMouseEvent(kind, PointValue(Point{int16_t(x), int16_t(y)}), buttons);
}
inline int UiMove(int x, int y, int32_t buttons = 0) { return UiMouse(kMouseNoChange, x, y, buttons); }
inline int UiPress(int x, int y) { return UiMouse(kMouseLeftPress, x, y, 1); }
inline int UiRelease(int x, int y) { return UiMouse(kMouseLeftRelease, x, y, 0); }
// Press and release at one point; the press's answer.
inline int UiClick(int x, int y) {
  int taken = UiPress(x, y);
  UiRelease(x, y);
  return taken;
}
inline int UiDoubleClick(int x, int y) {
  int taken = UiClick(x, y);
  UiPress(x, y);
  UiMouse(kMouseDoubleClick, x, y, 0);
  return taken;
}
inline int UiRightClick(int x, int y) {
  int taken = UiMouse(kMouseRightPress, x, y, 2);
  UiMouse(kMouseRightRelease, x, y, 0);
  return taken;
}
// The left button held still for n events (one a frame in the game).
inline void UiHold(int x, int y, int n) {
  for (int i = 0; i < n; ++i) UiMove(x, y, 1);
}
// Press at (x1, y1), move there in `steps` moves with the button held, release at (x2, y2).
inline void UiDrag(int x1, int y1, int x2, int y2, int steps = 4) {
  UiPress(x1, y1);
  for (int i = 1; i <= steps; ++i) UiMove(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, 1);
  UiRelease(x2, y2);
}
inline int UiKey(int32_t ascii, int32_t scan = 0, int32_t shift = 0) {
  return WinKeyEvent(ascii, scan, shift);
}
inline int UiTab() { return UiKey(kKeyTab, kUiScanTab); }
inline int UiShiftTab() { return UiKey(0, kUiScanTab, kShiftLeft); }
inline int UiEnter() { return UiKey(kKeyEnter, kUiScanEnter); }
inline int UiEsc() { return UiKey(kKeyEsc, kScanEsc); }
inline int UiArrow(uint8_t scan) { return UiKey(0, scan); }
// Each character as one key; the answer of the last.
inline int UiType(const char* text) {
  int taken = 0;
  for (const char* p = text; *p; ++p) taken = UiKey(uint8_t(*p));
  return taken;
}

// ---- Pipeline level ----

// n frames of the game's loop as far as input and redraw go.
inline void UiFrame(int n = 1) {
  for (int i = 0; i < n; ++i) {
    InputFrame();
    RedrawObjects();
    AdvanceClockMs(kUiFrameMs);
  }
}
inline void UiFramePointer(int x, int y) {
  MouseDrvMoveToPixel(x, y);
  UiFrame();
}
inline void UiFrameButtons(uint16_t buttons) {
  MouseDrvSetButtons(buttons);
  UiFrame();
}
inline void UiFrameClick(int x, int y) {
  UiFramePointer(x, y);
  UiFrameButtons(1);
  UiFrameButtons(0);
}
inline void UiFrameRightClick(int x, int y) {
  UiFramePointer(x, y);
  UiFrameButtons(2);
  UiFrameButtons(0);
}
// Two clicks within the double-click time: the second release arrives as a double click.
inline void UiFrameDoubleClick(int x, int y) {
  UiFrameClick(x, y);
  UiFrameButtons(1);
  UiFrameButtons(0);
}
// One key a frame, with the shift flags held meanwhile.
inline void UiFrameKey(uint8_t character, uint8_t scan, uint8_t shift = 0) {
  KbdSetShiftFlags(shift);
  KbdPushKey(character, scan);
  UiFrame();
  KbdSetShiftFlags(0);
}
inline void UiFrameType(const char* text) {
  for (const char* p = text; *p; ++p) UiFrameKey(uint8_t(*p), 0);
}

// ---- Reading back ----

// The first control with the id in any window, front to back.
inline WindowObject* UiFind(int32_t id) {
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    if (WindowObject* o = WinFindControl(w, id)) return o;
  return nullptr;
}
template <typename T>
T* UiFindAs(int32_t id) {
  return dynamic_cast<T*>(UiFind(id));
}
inline int UiWindowCount() {
  int n = 0;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling)) ++n;
  return n;
}
// What a control shows: an edit field's buffer, a label's text, a button's face text, else
// its status text.
inline std::string UiText(WindowObject* o) {
  if (!o) return "";
  if (auto* e = dynamic_cast<EditField*>(o)) return e->buffer;
  if (auto* l = dynamic_cast<Label*>(o)) return l->labelText;
  if (auto* b = dynamic_cast<Button*>(o)) return b->label;
  return o->text;
}
inline std::string UiText(int32_t id) { return UiText(UiFind(id)); }
// The child of the window that has the focus.
inline WindowObject* UiFocus(Window* w) { return WinFocusedChild(w); }
// CRC-32 of a screen rectangle of a surface, row by row.
inline uint32_t UiRegionCrc(int surface, const Rect& r) {
  const Surface& s = gSurfaces[surface];
  uint32_t crc = 0;
  for (int y = r.y1; y < r.y2; ++y)
    crc = Crc32Update(crc, s.pixels + (y - s.rect.y1) * s.pitch + (r.x1 - s.rect.x1), r.x2 - r.x1);
  return crc;
}
