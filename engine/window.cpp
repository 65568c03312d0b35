// The manager keeps its state in plain globals: the window list (front first, linked through
// nextSibling), the modal window, the mouse capture, the status object, the previous pointer
// position and the drag. Objects deleted while an event is dispatched are unlinked at once and
// deleted at the next close-request pass, and every destructor clears the manager's references
// to the object, so a handler that deletes its own control never leaves the manager holding a
// freed object.
#include "engine/window.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/frame_step.h"
#include "engine/host.h"
#include "engine/redraw.h"
#include "engine/spinner.h"

namespace {
// A pending drag becomes active once the pointer moves more than this many pixels from the press
// on either axis.
constexpr int kDragThreshold = 2;
constexpr int kDragColour = 52;
constexpr int kFrameColour = 239;
constexpr int kCloseBoxSize = 15;
constexpr int kCloseBoxPos = 2;
// Windows moved by WinMoveWindow are kept inside this area.
constexpr Rect kWindowArea = {0, kWindowAreaTop, kScreenWidth, kScreenHeight};

// The source is set by WinStartDrag. The drag stays inactive until the threshold is passed. rect
// is the framed band drawn on screen, and last is the point it was last moved to.
struct DragState {
  WindowObject* source = nullptr;
  Rect rect{0, 0, 0, 0};
  Point start{0, 0};
  Point last{0, 0};
  bool active = false;
};

// Head of the window list; later windows in the chain lie behind earlier ones.
Window* gFront = nullptr;
Window* gModal = nullptr;
// The object that receives mouse events while a button is held, with coordinates taken relative to
// its parent.
WindowObject* gCapture = nullptr;
WindowObject* gStatus = nullptr;
// The status text last put on the tip line, and whether the line still holds it: the line
// follows the text when the control changes it, and is cleared once the control is gone.
std::string gStatusText;
bool gStatusShown = false;
Point gPrevious{-1, -1};
DragState gDrag;
// Non-zero while a mouse or key event is being dispatched; WinDeleteObject defers deletions while
// it is.
int gDispatchDepth = 0;
uint32_t gDeletions = 0;  // objects destroyed so far
// Objects already unlinked and forgotten, waiting for FlushPendingDeletes.
std::vector<WindowObject*> gPendingDelete;

// The button that the last left press went to, for as long as the press lasts. When a screen
// rebuilds its window between the press and the release, the button under the pointer is a
// new object: the press is handed on to it when it is the same control (same kind, id, label
// and place on the screen), so the person's click is not lost.
struct PressRecord {
  WindowObject* object = nullptr;  // the pressed button while it exists
  bool lost = false;               // it was deleted with the press still held
  // Identity of the pressed button, compared by FindSameButton against candidates in a rebuilt
  // window.
  const std::type_info* kind = nullptr;
  int32_t id = 0;
  std::string label;
  Rect screenRect{0, 0, 0, 0};
};
PressRecord gPress;

// True when object is root or lies below it (through parent links).
bool IsWithin(WindowObject* object, WindowObject* root) {
  // Climbs parent links; a null object is never within.
  for (WindowObject* o = object; o; o = o->parent)
    if (o == root) return true;
  return false;
}

// Forgets every manager reference to root and the objects below it.
void ForgetSubtree(WindowObject* root) {
  // The press counts as lost only when the pressed button also held the capture, meaning the press
  // was still going on it.
  if (gPress.object && IsWithin(gPress.object, root)) {
    gPress.lost = gPress.object == gCapture;
    gPress.object = nullptr;
  }
  if (IsWithin(gCapture, root)) gCapture = nullptr;
  if (IsWithin(gStatus, root)) gStatus = nullptr;
  // A drag whose source lies in the subtree is ended, not just forgotten, so its frame is redrawn
  // away.
  if (gDrag.source && IsWithin(gDrag.source, root)) WinEndDrag(gDrag.source);
  for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) {
    // Default and cancel buttons are checked in every window, not only the one the subtree belongs
    // to.
    if (w->defaultButton && IsWithin(w->defaultButton, root)) w->defaultButton = nullptr;
    if (w->cancelButton && IsWithin(w->cancelButton, root)) w->cancelButton = nullptr;
  }
}

bool Reachable(WindowObject* root, WindowObject* target) {
  // Searches root's sibling chain and every descendant. Called with gFront, it covers all windows
  // in the list.
  for (WindowObject* o = root; o; o = o->nextSibling) {
    if (o == target) return true;
    if (o->firstChild && Reachable(o->firstChild, target)) return true;
  }
  return false;
}

// An object handed back by a handler is still in a window's tree (a handler may have deleted
// it). Checked only when something was deleted meanwhile.
bool StillLive(WindowObject* object, uint32_t deletionsBefore) {
  // When nothing was destroyed since the count was taken, the tree search is skipped.
  if (!object || gDeletions == deletionsBefore) return object != nullptr;
  return Reachable(gFront, object);
}

// The buttons whose press may be handed on: the plain kinds, whose press and release mean the
// same in every window; choices and lists keep their own press handling.
bool CarriesPress(WindowObject* o) {
  const std::type_info& t = typeid(*o);
  // Exact type match, so classes derived from these do not carry a press.
  return t == typeid(Button) || t == typeid(ToggleButton) || t == typeid(CheckBox);
}

Rect ScreenHotRect(Button* b) {
  // hotRect is in the button's parent coordinates; the parent's screen origin makes it a screen
  // rect.
  const Point origin = WinParentOrigin(b);
  return OffsetRect(b->hotRect, origin.x, origin.y);
}

// Notes the button that a left press went to.
void NotePress(WindowObject* taker) {
  // The record is cleared first, so a press that reaches anything other than a pressed plain
  // button leaves it empty.
  gPress = PressRecord{};
  if (!taker || !CarriesPress(taker)) return;
  auto* b = static_cast<Button*>(taker);
  if (!b->pressed) return;
  gPress.object = b;
  gPress.kind = &typeid(*b);
  gPress.id = b->id;
  gPress.label = b->label;
  gPress.screenRect = ScreenHotRect(b);
}

// The topmost button under root that is the pressed one rebuilt and lies under the point.
Button* FindSameButton(WindowObject* root, Point point) {
  std::vector<WindowObject*> children;
  for (WindowObject* c = root->firstChild; c; c = c->nextSibling) children.push_back(c);
  // Children are tried last first, because later children are drawn over earlier ones. A child of
  // the wrong kind is still searched below.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    WindowObject* c = *it;
    if (typeid(*c) == *gPress.kind) {
      auto* b = static_cast<Button*>(c);
      const Rect r = ScreenHotRect(b);
      if (b->id == gPress.id && b->label == gPress.label && SameRect(r, gPress.screenRect) &&
          PointInRect(point, r) && b->IsEnabled())
        return b;
    }
    if (Button* b = FindSameButton(c, point)) return b;
  }
  return nullptr;
}

// A press whose button was deleted while held goes to the same button rebuilt in the window
// that now lies under the pointer. Leaving the button's place ends the press, as it would have.
void CarryLostPress(Point point) {
  // Works only while a lost press waits and nothing holds the capture. Once the pointer leaves the
  // old button's screen rect, the press is dropped.
  if (!gPress.lost || gCapture) return;
  if (!PointInRect(point, gPress.screenRect)) {
    gPress = PressRecord{};
    return;
  }
  for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) {
    // Windows are tried front to back, and only the modal one counts while there is one. The first
    // window under the pointer decides, whether or not a match is found in it.
    if ((gModal && gModal != w) || !PointInRect(point, w->rect)) continue;
    if (Button* b = FindSameButton(w, point)) {
      // The rebuilt button takes over as if pressed here: it is drawn pressed and receives the
      // events until release.
      b->pressed = 1;
      b->dirty = 1;
      gCapture = b;
      gPress.object = b;
      gPress.lost = false;
    }
    return;
  }
}

struct DispatchScope {
  // Decrements on every return path of the dispatching function.
  DispatchScope() { ++gDispatchDepth; }
  ~DispatchScope() { --gDispatchDepth; }
};

void FlushPendingDeletes() {
  while (!gPendingDelete.empty()) {
    // Each object leaves the list before it is deleted, and deleting it also deletes its children.
    WindowObject* o = gPendingDelete.back();
    gPendingDelete.pop_back();
    delete o;
  }
}
}  // namespace

// ---- WindowObject ----

WindowObject::WindowObject() = default;

WindowObject::WindowObject(WindowObject* parentObject, int x, int y, int width, int height)
    : rect{int16_t(x), int16_t(y), int16_t(x + width), int16_t(y + height)} {
  if (parentObject) WinAddChild(parentObject, this);
}

WindowObject::~WindowObject() {
  // References are forgotten before the children are unlinked, because IsWithin finds descendants
  // through the parent links cleared below.
  ++gDeletions;
  ForgetSubtree(this);
  WindowObject* c = firstChild;
  firstChild = nullptr;
  while (c) {
    WindowObject* next = c->nextSibling;
    c->nextSibling = nullptr;
    c->parent = nullptr;
    delete c;
    c = next;
  }
}

void WindowObject::SetFocus(int on) { focus = uint8_t(on != 0); }
void WindowObject::FocusByTab() {}

// While a modal window exists, objects of any other window report disabled, and so do detached
// ones (no window).
bool WindowObject::IsEnabled() {
  if (gModal && GetWindow() != gModal) return false;
  return enabled != 0;
}

void WindowObject::SetEnabled(int on) {
  dirty = 1;
  enabled = uint8_t(on != 0);
  // Disabling drops focus. WinUpdateFocus then gives it to an enabled child when this object is a
  // tab group.
  if (!on) SetFocus(0);
  WinUpdateFocus(this);
}

const char* WindowObject::GetStatusText() { return text.c_str(); }

void WindowObject::Invalidate(const Rect*) {
  // Passes its own rect to the parent, whatever r is; Window::Invalidate turns it into a screen
  // rect.
  if (parent) parent->Invalidate(&rect);
}

Rect WindowObject::GetDirtyRect() {
  // A clean object becomes dirty when any child is. The search stops at the first dirty child,
  // whose flag that call clears.
  if (firstChild && !dirty) {
    for (WindowObject* c = firstChild; c; c = c->nextSibling) {
      if (!RectIsEmpty(c->GetDirtyRect())) {
        dirty = 1;
        break;
      }
    }
  }
  // Returns an empty rect when clean; otherwise it clears the flag and returns the rect in screen
  // coordinates.
  if (!dirty) return Rect{0, 0, 0, 0};
  dirty = 0;
  return WinRectToScreen(this, rect);
}

int WindowObject::ChildRectChanging(WindowObject*, Rect*) { return 1; }

void WindowObject::SetRect(const Rect& newRect) {
  Rect r = newRect;
  // The parent may adjust r before it is applied.
  if (parent) parent->ChildRectChanging(this, &r);
  if (SameRect(r, rect)) return;
  // Both the old and the new area are invalidated, so the uncovered area is redrawn too.
  WinInvalidateObject(this);
  rect = r;
  WinInvalidateObject(this);
}

// Window overrides this to return itself; a chain with no window gives null.
Window* WindowObject::GetWindow() { return parent ? parent->GetWindow() : nullptr; }

void WindowObject::Draw(int surface, Point origin, const Rect* clip) {
  if (!firstChild) return;
  // Children draw clipped to this object's area, offset by its position.
  Rect area = OffsetRect(rect, origin.x, origin.y);
  if (clip) area = RectIntersect(area, *clip);
  Point position = GetPosition();
  Point inner = OffsetPoint(origin, position.x, position.y);
  for (WindowObject* c = firstChild; c; c = c->nextSibling) c->Draw(surface, inner, &area);
}

MouseResult WindowObject::HandleMouse(int32_t kind, Point point, Point previous) {
  if (!PointInRect(point, rect) || !firstChild) return nullptr;
  Point p = SubtractPoint(point, GetPosition());
  Point pp = SubtractPoint(previous, GetPosition());
  // The children are copied so a handler that relinks siblings cannot upset the loop. They are
  // tried last first, topmost first, with coordinates made local to this object.
  std::vector<WindowObject*> children;
  for (WindowObject* c = firstChild; c; c = c->nextSibling) children.push_back(c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    MouseResult r = (*it)->HandleMouse(kind, p, pp);
    if (r) return r;
  }
  return nullptr;
}

int WindowObject::HandleKey(int32_t, int32_t) { return 0; }

void WindowObject::CaptureMouse(WindowObject* object) {
  if (parent) parent->CaptureMouse(object);
}

int WindowObject::Drop(Point point, WindowObject* dragged, Point start) {
  // Returns 1 for any point inside, whether or not a child took the drop.
  if (!PointInRect(point, rect)) return 0;
  Point p = SubtractPoint(point, GetPosition());
  for (WindowObject* c = firstChild; c; c = c->nextSibling)
    if (c->Drop(p, dragged, start)) break;
  return 1;
}

void WindowObject::DropOutside(Point, Point) {}

Point WindowObject::GetPosition() { return Point{rect.x1, rect.y1}; }

// ---- Object tree ----

void WinAddChild(WindowObject* parent, WindowObject* child) {
  if (!parent || !child) return;
  // The child goes to the end of the chain and keeps an existing parent link. Focus in the parent
  // is then checked again.
  child->nextSibling = nullptr;
  if (!parent->firstChild) {
    parent->firstChild = child;
  } else {
    WinAppendSibling(parent->firstChild, child);
  }
  if (!child->parent) child->parent = parent;
  WinUpdateFocus(parent);
}

int WinRemoveChild(WindowObject* parent, WindowObject* child) {
  if (!parent || !child) return 0;
  WindowObject** link = &parent->firstChild;
  while (*link && *link != child) link = &(*link)->nextSibling;
  if (!*link) return 0;
  // Invalidated before unlinking, while the parent link still leads to whoever must redraw.
  WinInvalidateObject(child);
  *link = child->nextSibling;
  child->nextSibling = nullptr;
  child->parent = nullptr;
  return 1;
}

void WinAppendSibling(WindowObject* first, WindowObject* object) {
  if (!first) return;
  WindowObject* last = first;
  while (last->nextSibling) last = last->nextSibling;
  if (object) {
    last->nextSibling = object;
  } else {
    first->nextSibling = nullptr;
  }
}

void WinInvalidateObject(WindowObject* object) {
  if (object && object->parent) object->parent->Invalidate(&object->rect);
}

// Only tab groups are managed. When exactly one child has focus, nothing changes. Otherwise all
// focus is cleared and the first enabled child gets it; with two focused children, both lose it
// before the first enabled one is focused.
void WinUpdateFocus(WindowObject* object) {
  if (!object || !object->tabGroup) return;
  int focused = 0;
  for (WindowObject* c = object->firstChild; c; c = c->nextSibling) focused += c->focus ? 1 : 0;
  if (focused == 1) return;
  for (WindowObject* c = object->firstChild; c; c = c->nextSibling)
    if (c->focus) c->SetFocus(0);
  for (WindowObject* c = object->firstChild; c; c = c->nextSibling) {
    if (c->IsEnabled()) {
      c->SetFocus(1);
      break;
    }
  }
}

void WinFocusChild(WindowObject* window, WindowObject* child) {
  // Acts only on a direct child of a tab group. The child gets focus first, then all its siblings
  // lose theirs.
  if (!window || !child || child->parent != window || !window->tabGroup) return;
  child->SetFocus(1);
  for (WindowObject* c = window->firstChild; c; c = c->nextSibling)
    if (c != child && c->focus) c->SetFocus(0);
}

void WinSetText(WindowObject* object, const char* text) {
  // A null text leaves the object's text unchanged.
  if (object && text) object->text = text;
}

void WinSetTextId(WindowObject* object, StringId id) { WinSetText(object, GetString(id)); }

Point WinParentOrigin(WindowObject* object) {
  // Screen position of the object's parent; an object with no parent is at (0, 0). A control
  // inside a window whose rect starts at (100, 40) gets origin (100, 40).
  if (!object || !object->parent) return Point{0, 0};
  return WinScreenOrigin(object->parent);
}

Point WinScreenOrigin(WindowObject* object) {
  Point base = WinParentOrigin(object);
  Point p = object->GetPosition();
  return OffsetPoint(base, p.x, p.y);
}

// r is taken in the object's parent coordinates.
Rect WinRectToScreen(WindowObject* object, const Rect& r) {
  Point o = WinParentOrigin(object);
  return OffsetRect(r, o.x, o.y);
}

Point WinToClient(WindowObject* object, Point point) {
  return SubtractPoint(point, WinParentOrigin(object));
}

// ---- Lookup ----

WindowObject* WinFindControl(WindowObject* object, int32_t id) {
  // Depth-first search that includes object itself; the first match wins.
  if (!object) return nullptr;
  if (object->id == id) return object;
  for (WindowObject* c = object->firstChild; c; c = c->nextSibling)
    if (WindowObject* found = WinFindControl(c, id)) return found;
  return nullptr;
}

WindowObject* WinFindChild(WindowObject* object, int32_t id) {
  if (!object) return nullptr;
  // Looks at direct children only.
  for (WindowObject* c = object->firstChild; c; c = c->nextSibling)
    if (c->id == id) return c;
  return nullptr;
}

Window* WinFindWindow(int32_t id) {
  for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling))
    if (w->id == id) return w;
  return nullptr;
}

WindowObject* WinFindInWindow(int32_t controlId, int32_t windowId) {
  return WinFindControl(WinFindWindow(windowId), controlId);
}

namespace {
template <typename T>
T* FindInWindowOf(WindowObject* object, int32_t id) {
  // Searches the object's whole window. dynamic_cast gives null when the id belongs to a control
  // of another kind, so callers fall back to their defaults.
  if (!object) return nullptr;
  return dynamic_cast<T*>(WinFindControl(object->GetWindow(), id));
}
}  // namespace

const char* WinControlText(WindowObject* object, int32_t id) {
  EditField* f = FindInWindowOf<EditField>(object, id);
  return f ? f->buffer.c_str() : "";
}

int WinCopyControlText(WindowObject* object, int32_t id, char* buffer, int32_t size) {
  // Copies at most size − 1 characters and always terminates. With size 4 and text "abcdef", the
  // buffer gets "abc". A missing control yields "" and still returns 1.
  if (!buffer || size <= 0) return 0;
  const char* t = WinControlText(object, id);
  std::strncpy(buffer, t, size_t(size) - 1);
  buffer[size - 1] = 0;
  return 1;
}

int32_t WinSpinValueById(WindowObject* object, int32_t id) {
  NumberSpinner* s = FindInWindowOf<NumberSpinner>(object, id);
  return s ? WinSpinValue(s) : 0;
}

int WinSetSpinValueById(WindowObject* object, int32_t id, int32_t value) {
  NumberSpinner* s = FindInWindowOf<NumberSpinner>(object, id);
  if (!s) return 0;
  WinSpinSetValue(s, value);
  return 1;
}

int32_t WinControlKey(WindowObject* object, int32_t id) {
  ChoiceButton* c = FindInWindowOf<ChoiceButton>(object, id);
  return c ? WinChoiceKey(c) : 0;
}

int WinSelectKeyById(WindowObject* object, int32_t id, int32_t key) {
  ChoiceButton* c = FindInWindowOf<ChoiceButton>(object, id);
  if (!c) return 0;
  WinChoiceSelectKey(c, key);
  return 1;
}

// ---- Window ----

Window::Window() { WinPushWindow(this); }

Window::Window(int x, int y, int width, int height, int colourIndex, int closeBox,
               WindowCloseFn close)
    : WindowObject(nullptr, x, y, width, height) {
  closeFn = close;
  // Joins the window list before its rect is clamped. A negative x or y becomes 0, and a window
  // running past the right or bottom edge is shifted back left or up.
  WinPushWindow(this);
  int nx = x < 0 ? 0 : x, ny = y < 0 ? 0 : y;
  if (nx + width > kScreenWidth) nx = kScreenWidth - width;
  if (ny + height > kScreenHeight) ny = kScreenHeight - height;
  rect = Rect{int16_t(nx), int16_t(ny), int16_t(nx + width), int16_t(ny + height)};
  if (closeBox) WinAddCloseBox(this, nullptr);
  colour = uint8_t(colourIndex);
  // The close box goes in first, ahead of any controls added later.
  WinSetTextId(this, MakeStringId("Wn02"));
}

Window::~Window() {
  // When the modal window closes, the first other window marked modal in the list takes over, is
  // brought forward, and all windows are redrawn.
  if (gModal == this) {
    gModal = nullptr;
    for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) {
      if (w != this && w->modal) {
        gModal = w;
        break;
      }
    }
    if (gModal) WinBringToFront(gModal);
    WinInvalidateAll();
  }
  WinUnlinkWindow(this);
  AddDirtyRect(&rect);
  // Clears the pointer registered through WinHoldIn, so no holder keeps a deleted window.
  if (holder && *holder == this) *holder = nullptr;
}

void WinHoldIn(Window* window, Window** holder) {
  // Records holder on the window so its destructor can null it; a null window just sets *holder to
  // null.
  if (!holder) return;
  *holder = window;
  if (window) window->holder = holder;
}

void Window::Invalidate(const Rect* r) {
  if (!r) return;
  // r is in window-local coordinates and is shifted to the screen.
  Rect s = OffsetRect(*r, rect.x1, rect.y1);
  AddDirtyRect(&s);
}

Window* Window::GetWindow() { return this; }

MouseResult Window::HandleMouse(int32_t kind, Point point, Point previous) {
  // While the window is being dragged, it follows the pointer by the move delta until the left
  // button is released, and it takes every event.
  if (dragging) {
    if ((kind & kMouseKindMask) == kMouseReleaseLeft) {
      dragging = 0;
    } else {
      WinMoveWindow(this, SubtractPoint(point, previous));
    }
    return this;
  }
  if (gModal && gModal != this) return nullptr;
  // The event is accepted when either the current or the previous point is inside, so a move that
  // leaves the window still reaches it.
  if (!PointInRect(point, rect) && !PointInRect(previous, rect)) return nullptr;
  Point p = SubtractPoint(point, Point{rect.x1, rect.y1});
  Point pp = SubtractPoint(previous, Point{rect.x1, rect.y1});
  dragging = 0;
  MouseResult taker;
  WindowObject* takerChild = nullptr;
  uint32_t deletions = gDeletions;
  // Captured events addressed to the window itself skip its children.
  if (!(kind & kMouseCaptured)) {
    std::vector<WindowObject*> children;
    for (WindowObject* c = firstChild; c; c = c->nextSibling) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      taker = (*it)->HandleMouse(kind, p, pp);
      if (taker) {
        takerChild = *it;
        break;
      }
    }
  }
  bool press = (kind & kMouseKindMask) == kMousePressLeft;
  // A left press moves focus to the child that took it, as long as that child still exists, is not
  // focused already and is enabled.
  if (press && taker && StillLive(takerChild, deletions) && !takerChild->focus &&
      takerChild->IsEnabled())
    WinFocusChild(this, takerChild);
  // A press on an empty part of a draggable window starts moving the window.
  if (press && !taker && draggable) dragging = 1;
  // When no child took the event, the window takes it itself.
  if (!taker || taker.ForWindowTaken()) return this;
  return taker;
}

int Window::HandleKey(int32_t key, int32_t shift) {
  // While a modal window exists, other windows swallow keys.
  if (gModal && gModal != this) return 1;
  WindowObject* focused = WinFocusedChild(this);
  if (tabGroup && focused && (key == kKeyTab || key == kKeyShiftTab)) {
    dirty = 1;
    WindowObject *next = nullptr, *previous = nullptr, *first = nullptr, *last = nullptr;
    bool after = false;
    // Tab goes to the next enabled child after the focused one and Shift+Tab to the previous one,
    // wrapping around. With A, B (focused) and a disabled C, Tab gives A and so does Shift+Tab.
    for (WindowObject* c = firstChild; c; c = c->nextSibling) {
      if (c == focused) {
        after = true;
        continue;
      }
      if (!c->IsEnabled()) continue;
      if (!first) first = c;
      last = c;
      if (after && !next) next = c;
      if (!after) previous = c;
    }
    if (!next) next = first;
    if (!previous) previous = last;
    WindowObject* target = key == kKeyTab ? next : previous;
    if (target) {
      focused->SetFocus(0);
      target->SetFocus(1);
      target->FocusByTab();
    }
    return 1;
  }
  if (focused && focused->HandleKey(key, shift)) return 1;
  if (key == kKeyEnter && defaultButton) {
    defaultButton->Activate();
    return 1;
  }
  if (key == kKeyEsc && cancelButton) {
    cancelButton->Activate();
    return 1;
  }
  // Keys nobody used are swallowed while a modal window is open.
  return gModal ? 1 : 0;
}

void Window::CaptureMouse(WindowObject* object) { WinSetCapture(object); }

int Window::Close() {
  // A close function returning non-zero vetoes the close. Otherwise the window is only marked, and
  // WinProcessCloseRequests deletes it later.
  if (closeFn && closeFn(this, kCloseAsked)) return 0;
  WinRequestClose(this);
  return 1;
}

void Window::DrawWindow(int surface, const Rect* clip) {
  PatternFill(surface, &rect, 0, clip);
  FrameRect(surface, &rect, kFrameColour, clip);
  Point origin{rect.x1, rect.y1};
  for (WindowObject* c = firstChild; c; c = c->nextSibling) c->Draw(surface, origin, clip);
}

Window* WinNewWindow(int x, int y, int width, int height, int colour, int closeBox,
                     WindowCloseFn closeFn) {
  // Gives null when allocation fails.
  return new (std::nothrow) Window(x, y, width, height, colour, closeBox, closeFn);
}

Window* WinFirstWindow() { return gFront; }

// A window opens in front of the others, but behind the modal window: the window that takes the
// clicks is drawn on top of those it blocks.
void WinPushWindow(Window* window) {
  // The search runs only when a modal window exists and is not this one. The new window is then
  // linked right behind the modal window; otherwise it becomes the front window.
  Window* modal = nullptr;
  for (Window* w = gFront; w && gModal && gModal != window; w = static_cast<Window*>(w->nextSibling))
    if (w == gModal) modal = w;
  if (modal) {
    window->nextSibling = modal->nextSibling;
    modal->nextSibling = window;
    return;
  }
  window->nextSibling = gFront;
  gFront = window;
}

void WinUnlinkWindow(Window* window) {
  Window** link = &gFront;
  while (*link && *link != window) link = reinterpret_cast<Window**>(&(*link)->nextSibling);
  // A window that is not in the list only has its next link cleared.
  if (*link) *link = static_cast<Window*>(window->nextSibling);
  window->nextSibling = nullptr;
}

void WinBringToFront(Window* window) {
  if (!window) return;
  // Under a modal window this lands behind it, not at the very front.
  WinUnlinkWindow(window);
  WinPushWindow(window);
  window->dirty = 1;
}

void WinMakeModal(Window* window) {
  window->modal = 1;
  // gModal is set before the move, so WinPushWindow puts this window at the very front rather than
  // behind the previous modal window.
  gModal = window;
  WinBringToFront(window);
  WinInvalidateAll();
}

void WinAddCloseBox(Window* window, CloseBoxFn action) {
  // Does nothing when a cancel button exists. The close box becomes the cancel button, so Esc
  // presses it too.
  if (!window || window->cancelButton) return;
  Button* b = WinAddButton(window, "", 0, 0, kCloseBoxPos, kCloseBoxPos, kCloseBoxSize,
                           kCloseBoxSize, action ? action : CloseBoxCallback, 0);
  if (!b) return;
  WinSetTextId(b, MakeStringId("Wn01"));
  b->adviceTopic = kCloseBoxAdviceTopic;
  window->cancelButton = b;
}

int32_t CloseBoxCallback(Button* button, int32_t) {
  // Goes through Window::Close, so the window's close function can still veto.
  if (Window* w = button ? button->GetWindow() : nullptr) w->Close();
  return 0;
}

void WinRequestClose(Window* window) {
  if (window) window->closeRequested = 1;
}

void WinDeleteObject(WindowObject* object) {
  if (!object) return;
  // Outside any dispatch the object is deleted at once. During one it is unlinked, forgotten and
  // counted, so StillLive sees the change, and it is deleted at the next close-request pass.
  if (gDispatchDepth == 0) {
    delete object;
    return;
  }
  if (object->parent) WinRemoveChild(object->parent, object);
  ForgetSubtree(object);
  ++gDeletions;
  gPendingDelete.push_back(object);
}

void WinDeleteChildren(Window* window) {
  if (!window) return;
  // Each child is unlinked and forgotten before deletion. The default and cancel pointers are then
  // cleared, and the whole window is redrawn.
  while (WindowObject* c = window->firstChild) {
    window->firstChild = c->nextSibling;
    c->nextSibling = nullptr;
    c->parent = nullptr;
    ForgetSubtree(c);
    WinDeleteObject(c);
  }
  window->defaultButton = nullptr;
  window->cancelButton = nullptr;
  AddDirtyRect(&window->rect);
}

void WinDeleteChild(Window* window, int32_t id) {
  if (!window) return;
  // The window is marked for redraw even when no child has the id.
  AddDirtyRect(&window->rect);
  WindowObject* c = WinFindChild(window, id);
  if (!c) return;
  WinRemoveChild(window, c);
  ForgetSubtree(c);
  WinDeleteObject(c);
}

void WinMoveWindow(Window* window, Point delta) {
  if (delta.x == 0 && delta.y == 0) return;
  // The old and new areas are both dirtied, and the new rect is kept inside kWindowArea.
  AddDirtyRect(&window->rect);
  Rect r = OffsetRect(window->rect, delta.x, delta.y);
  RectKeepInside(&r, &kWindowArea);
  window->rect = r;
  AddDirtyRect(&window->rect);
  window->dirty = 1;
}

void WinProcessCloseRequests() {
  // Deferred objects go first. The scan then restarts from the front after each window is deleted,
  // because deletion and close functions can change the list. Windows not marked are told they
  // were skipped on each pass, so they may be told more than once.
  FlushPendingDeletes();
  for (;;) {
    bool deleted = false;
    for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) {
      if (!w->closeRequested) {
        if (w->closeFn) w->closeFn(w, kCloseSkipped);
        continue;
      }
      if (w->closeFn) w->closeFn(w, kCloseDeleting);
      delete w;
      deleted = true;
      break;
    }
    FlushPendingDeletes();
    if (!deleted) break;
  }
}

void WinCloseAll() {
  for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) w->closeRequested = 1;
  WinProcessCloseRequests();
}

void WinSetCapture(WindowObject* object) { gCapture = object; }

// ---- Redraw ----

void WinUpdate(Window* window) {
  // Each child's dirty area is collected; a dirty window adds its whole rect.
  for (WindowObject* c = window->firstChild; c; c = c->nextSibling) {
    Rect r = c->GetDirtyRect();
    if (!RectIsEmpty(r)) AddDirtyRect(&r);
  }
  if (window->dirty) AddDirtyRect(&window->rect);
}

void WinUpdateAll() {
  for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) WinUpdate(w);
}

void WinInvalidateAll() {
  for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) w->dirty = 1;
}

void WinDrawAll(int surface) {
  std::vector<Window*> order;
  for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) order.push_back(w);
  // Drawn back to front so front windows paint over the ones behind. A dirty window is drawn in
  // full, and the others only where they meet the dirty region. The drag frame is drawn last, on
  // top.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Window* w = *it;
    if (w->dirty) {
      w->DrawWindow(surface, nullptr);
    } else if (const Rect* c = DirtyIntersection(&w->rect)) {
      Rect clip = *c;
      w->DrawWindow(surface, &clip);
    }
    w->dirty = 0;
  }
  if (gDrag.active) {
    if (const Rect* c = DirtyIntersection(&gDrag.rect)) {
      Rect clip = *c;
      FrameRect(surface, &gDrag.rect, kDragColour, &clip);
    }
  }
}

// ---- Input ----

int WinMouseHook(int32_t, int32_t, int32_t) { return 0; }

int WinShowAdvice(WindowObject* object) {
  if (!object) return 0;
  EngineHooks().ShowForcedAdvice(object->adviceTopic);
  return 1;
}

int WinMouseEvent(int32_t kind, int32_t pointValue, int32_t buttons) {
  Point point = PointFromValue(pointValue);
  // Mouse events go elsewhere while the map is dragging (unless a window drag is active) or
  // picking.
  if (!gDrag.active && EngineHooks().MapDragging()) return 0;
  if (EngineHooks().MapPicking()) return 0;
  if (WinMouseHook(kind, pointValue, buttons)) return 0;
  DispatchScope scope;
  int taken = 1;
  // Bit 0 of buttons is the left button and bit 1 the right one; they become the held flags on
  // kind.
  if (buttons & 1) kind |= kMouseLeftHeld;
  if (buttons & 2) kind |= kMouseRightHeld;
  // The first event seeds the previous point with the current one.
  if (gPrevious.x == -1) gPrevious = point;
  int32_t action = kind & kMouseKindMask;

  // A pending drag ends on release, or becomes active once the pointer passes the threshold.
  if (gDrag.source && !gDrag.active) {
    if (action == kMouseReleaseLeft) {
      WinEndDrag(gDrag.source);
    } else if (std::abs(point.x - gDrag.start.x) > kDragThreshold ||
               std::abs(point.y - gDrag.start.y) > kDragThreshold) {
      gDrag.active = true;
      WinMoveDragRect(gDrag.start, point);
    }
  }
  bool dropped = false;
  if (gDrag.active) {
    if (action == kMouseReleaseLeft) {
      WindowObject* source = gDrag.source;
      Point start = gDrag.start;
      bool took = false;
      // The drop is offered to windows front to back until one takes it. Otherwise the source, if
      // still dragged, is told it was dropped outside.
      for (Window* w = gFront; w && !took; w = static_cast<Window*>(w->nextSibling))
        took = w->Drop(point, source, start) != 0;
      // A drop handler may have deleted the source, which ends the drag.
      if (!took && gDrag.source == source && source) source->DropOutside(point, start);
      WinEndDrag(gDrag.source);
      // The release ends the press: the capture goes too, or the next press would reach it.
      if (!(buttons & 3)) gCapture = nullptr;
      dropped = true;
    } else if (point.x != gDrag.last.x || point.y != gDrag.last.y) {
      WinMoveDragRect(gDrag.last, point);
    }
  }

  if (!dropped) {
    bool deletedTaker = false;
    // A left press starts a fresh record; while the button is held or released, a lost press may
    // be handed on.
    if (action == kMousePressLeft)
      gPress = PressRecord{};
    else if ((kind & kMouseLeftHeld) || action == kMouseReleaseLeft)
      CarryLostPress(point);
    uint32_t deletions = gDeletions;
    if (!gCapture) {
      WindowObject* found = nullptr;
      for (Window* w = gFront; w; w = static_cast<Window*>(w->nextSibling)) {
        MouseResult r = w->HandleMouse(kind, point, gPrevious);
        if (r) {
          // A window reporting ForWindowTaken captures itself. A taker deleted during dispatch is
          // dropped, and deletedTaker then keeps the event counted as taken.
          found = r.ForWindowTaken() ? w : r.Object();
          break;
        }
      }
      if (found && !StillLive(found, deletions)) {
        found = nullptr;
        deletedTaker = true;
      }
      gCapture = found;
      // Holding a button brings the captured object's window forward.
      if (gCapture && buttons) WinBringToFront(gCapture->GetWindow());
    } else {
      WindowObject* capture = gCapture;
      // Coordinates are made relative to the capture's parent, and kMouseCaptured marks the event.
      Point p = WinToClient(capture, point);
      Point pp = WinToClient(capture, gPrevious);
      MouseResult r = capture->HandleMouse(kind | kMouseCaptured, p, pp);
      WindowObject* next = r.ForWindowTaken() ? nullptr : r.Object();
      if (r.ForWindowTaken() && StillLive(capture, deletions)) next = capture->GetWindow();
      if (next && !StillLive(next, deletions)) {
        next = nullptr;
        deletedTaker = true;
      }
      gCapture = next;
    }
    if (!gCapture) {
      if (gStatusShown) EngineHooks().ShowMapTip("");
      gStatus = nullptr;
      gStatusShown = false;
      // The event passes on (returns 0) only when nobody took it, no modal window exists, and the
      // taker was not deleted.
      if (!gModal && !deletedTaker) taken = 0;
    }
    if (gCapture) {
      const char* text = gCapture->GetStatusText();
      if (!text) text = "";
      // The tip line is rewritten only when the object or its text changed.
      if (gCapture != gStatus || gStatusText != text) {
        EngineHooks().ShowMapTip(text);
        gStatus = gCapture;
        gStatusText = text;
        gStatusShown = true;
      }
    }
    if (action == kMouseReleaseRight) WinShowAdvice(gCapture);
    if (action == kMousePressLeft) NotePress(gCapture);
    // Releasing the left button forgets the press; releasing both buttons ends the capture.
    if (!(buttons & 1)) gPress = PressRecord{};
    if (!(buttons & 3)) gCapture = nullptr;
  }

  gPrevious = point;
  // Map edge scrolling runs only for events a window took, and only on the map screen.
  if (taken && GetGameMode() == kMapScreenMode) EngineHooks().MapEdgeScroll(kind, pointValue, buttons);
  return taken;
}

int WinKeyEvent(int32_t ascii, int32_t scan, int32_t shift) {
  DispatchScope scope;
  int32_t key = ascii ? ascii : ExtendedKey(scan);
  // Windows are tried front to back and the first non-zero result ends the search. Only windows
  // whose bottom lies below kKeyWindowMinBottom are asked. The next window is read before the
  // call, because a handler may relink the current one.
  for (Window* w = gFront; w;) {
    Window* next = static_cast<Window*>(w->nextSibling);
    if (w->rect.y2 > kKeyWindowMinBottom) {
      if (int r = w->HandleKey(key, shift)) return r;
    }
    w = next;
  }
  return 0;
}

// ---- Drag and drop ----

void WinStartDrag(WindowObject* source, Point start, const Rect& r) {
  // The drag stays inactive until WinMouseEvent sees the pointer pass the threshold.
  gDrag.source = source;
  gDrag.start = start;
  gDrag.last = start;
  gDrag.rect = r;
  gDrag.active = false;
}

void WinMoveDragRect(Point from, Point to) {
  // Both the old and the new band are dirtied, so the frame is erased and redrawn.
  AddDirtyRect(&gDrag.rect);
  gDrag.rect = OffsetRect(gDrag.rect, to.x - from.x, to.y - from.y);
  gDrag.last = to;
  AddDirtyRect(&gDrag.rect);
}

void WinInvalidateDragRect() { AddDirtyRect(&gDrag.rect); }

void WinEndDrag(WindowObject* source) {
  // A null source ends any drag; any other source that is not the current one is ignored.
  if (source && source != gDrag.source) return;
  if (gDrag.active) AddDirtyRect(&gDrag.rect);
  gDrag.active = false;
  gDrag.source = nullptr;
}

// ---- State ----

Window* WinModalWindow() { return gModal; }
WindowObject* WinCapture() { return gCapture; }
WindowObject* WinStatusObject() { return gStatus; }
WindowObject* WinDragSource() { return gDrag.source; }
bool WinDragActive() { return gDrag.active; }
Rect WinDragRect() { return gDrag.rect; }

WindowObject* WinFocusedChild(WindowObject* object) {
  WindowObject* focused = nullptr;
  for (WindowObject* c = object ? object->firstChild : nullptr; c; c = c->nextSibling)
    if (c->focus) focused = c;
  return focused;
}

void WinResetAll() {
  FlushPendingDeletes();
  while (gFront) delete gFront;
  gModal = nullptr;
  gCapture = nullptr;
  gPress = PressRecord{};
  gStatus = nullptr;
  gStatusText.clear();
  gStatusShown = false;
  gPrevious = Point{-1, -1};
  gDrag = DragState{};
}
