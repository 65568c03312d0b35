// Creation functions add a centred title label at (0, 3) as wide as the window; windows are
// made in colour 215.
#include "engine/window_variants.h"

#include <new>

#include "engine/controls.h"
#include "engine/redraw.h"

namespace {
constexpr int kTitleY = 3;
constexpr int kPopupStart = 40;
constexpr int kSideWindowDefaultTop = 50;

// A null title adds no label; otherwise the label spans the whole window width, starting at x 0.
void AddTitle(Window* w, const char* title, int width) {
  if (title) WinAddLabel(w, title, kTitleStyle, kTitleColour, 0, kTitleY, width);
}

// Queues the old screen rectangle for redraw before moving, so the vacated area is repainted.
// Width and height are kept: with rect (10,20)-(110,70), MoveTo(w, 50, 5) gives (50,5)-(150,55).
void MoveTo(Window* w, int x, int y) {
  AddDirtyRect(&w->rect);
  w->rect = OffsetRect(w->rect, x - w->rect.x1, y - w->rect.y1);
  w->dirty = 1;
}
}  // namespace

// Writes itself into the owner variable, and the destructor nulls it, so the variable names the
// window exactly while it exists.
TrackedWindow::TrackedWindow(int x, int y, int width, int height, int colour, Window** owner,
                             WindowCloseFn closeFn)
    : Window(x, y, width, height, colour, 1, closeFn), ownerVar(owner) {
  if (ownerVar) *ownerVar = this;
}

TrackedWindow::~TrackedWindow() {
  if (ownerVar) *ownerVar = nullptr;
}

DataWindow::DataWindow(int x, int y, int width, int height, int colour, Window** owner,
                       WindowCloseFn closeFn)
    : TrackedWindow(x, y, width, height, colour, owner, closeFn) {}

SideWindow::SideWindow(int x, int y, int width, int height, int colour, SideNotifyFn notify,
                       WindowCloseFn closeFn)
    : Window(x, y, width, height, colour, 1, closeFn), notifyFn(notify) {}

// The notify callback runs with (0, 0) even when the close callback refused and Close returns 0.
int SideWindow::Close() {
  int result = Window::Close();
  if (notifyFn) notifyFn(0, 0);
  return result;
}

PopupWindow::PopupWindow(int x, int y, int width, int height, int colour, const Rect* anchorRect,
                         WindowCloseFn closeFn, int closeBox)
    : Window(x, y, width, height, colour, closeBox, closeFn), anchor(anchorRect) {
  WinMakeModal(this);
}

Window* NewTrackedWindow(int x, int y, int width, int height, int colour, Window** ownerVar,
                         WindowCloseFn closeFn) {
  return new (std::nothrow) TrackedWindow(x, y, width, height, colour, ownerVar, closeFn);
}

Window* NewDataWindow(int x, int y, int width, int height, int colour, Window** ownerVar,
                      WindowCloseFn closeFn) {
  return new (std::nothrow) DataWindow(x, y, width, height, colour, ownerVar, closeFn);
}

// If the owner variable already names a window, that window is raised and no second one is made.
// The result is then null, the same as when allocation fails.
Window* WinNewWindowWithTitle(WindowFactory factory, int x, int y, int width, int height,
                              const char* title, Window** ownerVar, WindowCloseFn closeFn) {
  if (ownerVar && *ownerVar) {
    WinBringToFront(*ownerVar);
    return nullptr;
  }
  Window* w = factory(x, y, width, height, kDialogWindowColour, ownerVar, closeFn);
  if (!w) return nullptr;
  AddTitle(w, title, width);
  return w;
}

Window* WinNewTitledWindow(int x, int y, int width, int height, const char* title,
                           Window** ownerVar, WindowCloseFn closeFn) {
  return WinNewWindowWithTitle(NewTrackedWindow, x, y, width, height, title, ownerVar, closeFn);
}

DataWindow* WinNewDataWindow(int x, int y, int width, int height, const char* title,
                             void* object, int32_t value, Window** ownerVar,
                             WindowCloseFn closeFn) {
  // The cast holds because the only factory passed here builds DataWindow objects.
  auto* w = static_cast<DataWindow*>(
      WinNewWindowWithTitle(NewDataWindow, x, y, width, height, title, ownerVar, closeFn));
  if (w) {
    w->object = object;
    w->value = value;
  }
  return w;
}

// Clears and detaches the owner variable before Close. The destructor then no longer writes to it,
// and a new window can be opened under the same variable at once. Returns Close's result, or 0 for
// a null window.
int WinCloseTracked(TrackedWindow* window) {
  if (!window) return 0;
  if (window->ownerVar) {
    *window->ownerVar = nullptr;
    window->ownerVar = nullptr;
  }
  return window->Close();
}

// The owner's window is asked to close, and the new window takes its top edge, or 50 when there is
// no owner. The new window's right edge is the screen's right edge.
SideWindow* WinNewSideWindow(WindowObject* owner, int width, int height, const char* title,
                             SideNotifyFn notifyFn, WindowCloseFn closeFn) {
  int top = kSideWindowDefaultTop;
  if (Window* ownerWindow = owner ? owner->GetWindow() : nullptr) {
    WinRequestClose(ownerWindow);
    top = ownerWindow->rect.y1;
  }
  auto* w = new (std::nothrow) SideWindow(kScreenWidth - width, top, width, height,
                                          kDialogWindowColour, notifyFn, closeFn);
  if (w) AddTitle(w, title, width);
  return w;
}

// Starts at (40, 40); it stays there when neither placement beside the anchor fits.
PopupWindow* WinNewPopup(int width, int height, const char* title, const Rect* anchor,
                         WindowCloseFn closeFn, int closeBox) {
  auto* w = new (std::nothrow) PopupWindow(kPopupStart, kPopupStart, width, height,
                                           kDialogWindowColour, anchor, closeFn, closeBox);
  if (!w) return nullptr;
  AddTitle(w, title, width);
  WinPlaceBesideAnchor(w, anchor);
  WinMakeModal(w);
  return w;
}

// Picks the side with more room, right on a tie, and gives 0 without trying the other side if the
// window does not fit. The top edge is aligned with the anchor's. Example: screen width 640,
// anchor x 100..180, window width 150: right room 460 beats 100, so x becomes 180.
int WinPlaceLeftOrRight(Window* window, const Rect* anchor) {
  if (!window || !anchor) return 0;
  int w = RectWidth(window->rect);
  int roomRight = kScreenWidth - anchor->x2, roomLeft = anchor->x1;
  if (roomLeft > roomRight) {
    if (roomLeft < w) return 0;
    MoveTo(window, anchor->x1 - w, anchor->y1);
  } else {
    if (roomRight < w) return 0;
    MoveTo(window, anchor->x2, anchor->y1);
  }
  return 1;
}

// The vertical counterpart: left edges are aligned, and a tie goes below.
int WinPlaceAboveOrBelow(Window* window, const Rect* anchor) {
  if (!window || !anchor) return 0;
  int h = RectHeight(window->rect);
  int roomBelow = kScreenHeight - anchor->y2, roomAbove = anchor->y1;
  if (roomAbove > roomBelow) {
    if (roomAbove < h) return 0;
    MoveTo(window, anchor->x1, anchor->y1 - h);
  } else {
    if (roomBelow < h) return 0;
    MoveTo(window, anchor->x1, anchor->y2);
  }
  return 1;
}

int WinPlaceAboveOrBelow(Window* window, Window* anchorWindow) {
  return anchorWindow ? WinPlaceAboveOrBelow(window, &anchorWindow->rect) : 0;
}

// Above or below is tried only when left or right fails; 0 means the window was not moved.
int WinPlaceBesideAnchor(Window* window, const Rect* anchor) {
  return WinPlaceLeftOrRight(window, anchor) || WinPlaceAboveOrBelow(window, anchor);
}
