// The window toolkit's objects and its window manager. Every dialog, panel and button is a
// tree of WindowObjects: each has a rectangle in its parent's coordinates (a top-level Window
// in screen coordinates), an owned status text and owned children. The windows sit in one
// front-to-back list; the manager takes every mouse and key event first, keeps the mouse
// capture, runs drag and drop, shows the status text of the object under the pointer, opens
// the right-click advice, and takes part in the per-frame redraw: close requests are carried
// out first, dirty controls become dirty screen rectangles, and the windows are drawn over the
// display objects into the back buffer.
//
// Mouse event kinds: low three bits 0 move, 1 left press, 2 left release, 3 right press,
// 4 right release; 0x08 marks a double click; the manager adds 0x20 while the left button is
// held, 0x40 while the right one is and 0x80 when the event is routed to the capture. Keys:
// the character, or the scan code shifted left by 16 when the character is 0.
#pragma once
#include <cstdint>
#include <string>

#include "engine/strings.h"
#include "engine/surface.h"

class Window;
class Button;

constexpr int32_t kMouseKindMask = 7;
constexpr int32_t kMouseMove = 0;
constexpr int32_t kMousePressLeft = 1;
constexpr int32_t kMouseReleaseLeft = 2;
constexpr int32_t kMousePressRight = 3;
constexpr int32_t kMouseReleaseRight = 4;
constexpr int32_t kMouseDouble = 0x08;
constexpr int32_t kMouseLeftHeld = 0x20;
constexpr int32_t kMouseRightHeld = 0x40;
constexpr int32_t kMouseCaptured = 0x80;

constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEsc = 27;
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t ExtendedKey(int32_t scan) { return scan << 16; }
constexpr int32_t kKeyShiftTab = ExtendedKey(15);

// Close callback codes.
constexpr int kCloseAsked = 1;     // Close was called; a nonzero result refuses
constexpr int kCloseDeleting = 2;  // the window is about to be deleted
constexpr int kCloseSkipped = 3;   // a close-request pass went over the window

constexpr int kDialogWindowColour = 215;
constexpr int kCloseBoxAdviceTopic = 64;
constexpr int16_t kWindowAreaTop = 15;  // windows are kept below the map's tip line
constexpr int16_t kKeyWindowMinBottom = 18;

inline bool PointInRect(Point p, const Rect& r) {
  return p.x >= r.x1 && p.x < r.x2 && p.y >= r.y1 && p.y < r.y2;
}
inline Point OffsetPoint(Point p, int dx, int dy) { return Point{int16_t(p.x + dx), int16_t(p.y + dy)}; }
inline Point SubtractPoint(Point a, Point b) { return Point{int16_t(a.x - b.x), int16_t(a.y - b.y)}; }
inline Rect OffsetRect(const Rect& r, int dx, int dy) {
  return Rect{int16_t(r.x1 + dx), int16_t(r.y1 + dy), int16_t(r.x2 + dx), int16_t(r.y2 + dy)};
}
inline bool SameRect(const Rect& a, const Rect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline int RectWidth(const Rect& r) { return r.x2 - r.x1; }
inline int RectHeight(const Rect& r) { return r.y2 - r.y1; }

class WindowObject;

// What a HandleMouse found: nothing, an object that took the event, or "my window": a child
// that takes the event without becoming the capture itself lets its window be the taker.
class MouseResult {
 public:
  MouseResult() = default;
  MouseResult(WindowObject* object) : object_(object) {}  // NOLINT: null means nothing
  static MouseResult ForWindow() {
    MouseResult r;
    r.forWindow_ = true;
    return r;
  }
  explicit operator bool() const { return object_ || forWindow_; }
  bool ForWindowTaken() const { return forWindow_; }
  WindowObject* Object() const { return object_; }

 private:
  WindowObject* object_ = nullptr;
  bool forWindow_ = false;
};

class WindowObject {
 public:
  WindowObject();
  WindowObject(WindowObject* parent, int x, int y, int width, int height);
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;
  virtual ~WindowObject();

  virtual void SetFocus(int on);
  virtual void FocusByTab();
  virtual bool IsEnabled();
  virtual void SetEnabled(int on);
  virtual const char* GetStatusText();
  // Asks the parent to redraw the object's whole rectangle (the argument is not used here).
  virtual void Invalidate(const Rect* rect);
  // The screen rectangle to redraw (empty when none); clears the dirty flag.
  virtual Rect GetDirtyRect();
  // A child is about to take a new rectangle, which the parent may change in place. 1.
  virtual int ChildRectChanging(WindowObject* child, Rect* rect);
  virtual void SetRect(const Rect& rect);
  virtual Window* GetWindow();
  // Draws the object at origin (its parent's top-left corner on the screen).
  virtual void Draw(int surface, Point origin, const Rect* clip);
  // Points in the parent's coordinates.
  virtual MouseResult HandleMouse(int32_t kind, Point point, Point previous);
  virtual int HandleKey(int32_t key, int32_t shift);
  virtual void CaptureMouse(WindowObject* object);
  virtual int Drop(Point point, WindowObject* dragged, Point start);
  virtual void DropOutside(Point point, Point start);
  // Where the children's coordinates start, in the parent's coordinates.
  virtual Point GetPosition();

  int32_t id = 0;
  int32_t adviceTopic = 0;
  WindowObject* parent = nullptr;
  WindowObject* nextSibling = nullptr;
  WindowObject* firstChild = nullptr;  // owned
  std::string text;                    // the status text
  uint8_t focus = 0;
  uint8_t tabGroup = 1;
  Rect rect{0, 0, 0, 0};
  uint8_t dirty = 1;
  uint8_t enabled = 0;
};

using WindowCloseFn = int (*)(Window* window, int code);

class Window : public WindowObject {
 public:
  Window();
  Window(int x, int y, int width, int height, int colour, int closeBox, WindowCloseFn closeFn);
  ~Window() override;

  void Invalidate(const Rect* rect) override;
  Window* GetWindow() override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t key, int32_t shift) override;
  void CaptureMouse(WindowObject* object) override;
  // Asks to close: the close callback may refuse (0); else the window is marked and 1.
  virtual int Close();
  virtual void DrawWindow(int surface, const Rect* clip);

  uint8_t draggable = 1;
  uint8_t dragging = 0;
  uint8_t modal = 0;
  uint8_t colour = 0;
  uint8_t closeRequested = 0;
  WindowCloseFn closeFn = nullptr;
  Button* defaultButton = nullptr;
  Button* cancelButton = nullptr;
  // A pointer outside that names this window; cleared when the window is deleted while it
  // still names it (WinHoldIn).
  Window** holder = nullptr;
};

// Object tree.
void WinAddChild(WindowObject* parent, WindowObject* child);
int WinRemoveChild(WindowObject* parent, WindowObject* child);
void WinAppendSibling(WindowObject* first, WindowObject* object);
void WinInvalidateObject(WindowObject* object);
void WinUpdateFocus(WindowObject* object);
void WinFocusChild(WindowObject* window, WindowObject* child);
void WinSetText(WindowObject* object, const char* text);
void WinSetTextId(WindowObject* object, StringId id);
inline void WinSetId(WindowObject* o, int32_t id) { o->id = id; }
inline void WinSetAdviceTopic(WindowObject* o, int32_t topic) { o->adviceTopic = topic; }
inline int32_t WinGetId(const WindowObject* o) { return o->id; }
inline int32_t WinGetAdviceTopic(const WindowObject* o) { return o->adviceTopic; }
inline int WinHasFocus(const WindowObject* o) { return o->focus; }
inline WindowObject* WinFirstChild(const WindowObject* o) { return o->firstChild; }
inline WindowObject* WinNextSibling(const WindowObject* o) { return o->nextSibling; }
inline WindowObject* WinGetParent(const WindowObject* o) { return o->parent; }
Point WinParentOrigin(WindowObject* object);
Point WinScreenOrigin(WindowObject* object);
Rect WinRectToScreen(WindowObject* object, const Rect& rect);
Point WinToClient(WindowObject* object, Point point);

// Lookup; each returns the neutral value when something is missing.
WindowObject* WinFindControl(WindowObject* object, int32_t id);
WindowObject* WinFindChild(WindowObject* object, int32_t id);
Window* WinFindWindow(int32_t id);
WindowObject* WinFindInWindow(int32_t controlId, int32_t windowId);
const char* WinControlText(WindowObject* object, int32_t id);
int WinCopyControlText(WindowObject* object, int32_t id, char* buffer, int32_t size);
int32_t WinSpinValueById(WindowObject* object, int32_t id);
int WinSetSpinValueById(WindowObject* object, int32_t id, int32_t value);
int32_t WinControlKey(WindowObject* object, int32_t id);
int WinSelectKeyById(WindowObject* object, int32_t id, int32_t key);

// Windows.
Window* WinNewWindow(int x, int y, int width, int height, int colour, int closeBox,
                     WindowCloseFn closeFn);
Window* WinFirstWindow();
// Stores the window in *holder and keeps *holder from outliving it: deleting the window sets
// *holder to null while it still names the window. Null window: *holder becomes null.
void WinHoldIn(Window* window, Window** holder);
void WinPushWindow(Window* window);
void WinUnlinkWindow(Window* window);
void WinBringToFront(Window* window);
void WinMakeModal(Window* window);
using CloseBoxFn = int32_t (*)(Button* button, int32_t user);
void WinAddCloseBox(Window* window, CloseBoxFn action);
int32_t CloseBoxCallback(Button* button, int32_t user);
void WinRequestClose(Window* window);
void WinDeleteChildren(Window* window);
void WinDeleteChild(Window* window, int32_t id);
void WinMoveWindow(Window* window, Point delta);
void WinProcessCloseRequests();
void WinCloseAll();
void WinSetCapture(WindowObject* object);

// Redraw.
void WinUpdate(Window* window);
void WinUpdateAll();
void WinInvalidateAll();
void WinDrawAll(int surface);

// Input, called by the frame's dispatchers: 1 when the toolkit used the event.
int WinMouseEvent(int32_t kind, int32_t point, int32_t buttons);
int WinKeyEvent(int32_t ascii, int32_t scan, int32_t shift);
int WinShowAdvice(WindowObject* object);
int WinMouseHook(int32_t kind, int32_t point, int32_t buttons);

// Drag and drop.
void WinStartDrag(WindowObject* source, Point start, const Rect& rect);
void WinMoveDragRect(Point from, Point to);
void WinInvalidateDragRect();
void WinEndDrag(WindowObject* source);

// Deletes an object now, or, while an event is being dispatched, unlinks it at once and
// deletes it at the next close-request pass, so that the handler running on it stays safe.
void WinDeleteObject(WindowObject* object);

// The manager's state, for the screens and for tests.
Window* WinModalWindow();
WindowObject* WinCapture();
WindowObject* WinStatusObject();
WindowObject* WinDragSource();
bool WinDragActive();
Rect WinDragRect();
// The last child with the focus flag (the one keys go to), or null.
WindowObject* WinFocusedChild(WindowObject* object);
// Deletes every window without callbacks and forgets all manager state.
void WinResetAll();

// Defaults that callers pass by name.
constexpr int AutoWidth() { return -1; }
constexpr WindowCloseFn NoCloseFn() { return nullptr; }
constexpr CloseBoxFn ReturnZeroE() { return nullptr; }
constexpr int32_t NoButtonUser() { return 0; }
constexpr int32_t NoCheckBoxUser() { return 0; }
constexpr int32_t NoEditUser() { return 0; }
constexpr int32_t NoPanelValue() { return 0; }
constexpr const char* NoItemHelp() { return nullptr; }
constexpr WindowObject* NullObject() { return nullptr; }
constexpr int32_t OneValue() { return 1; }
