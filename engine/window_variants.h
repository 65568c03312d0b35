// Top-level window variants and their creation: a titled window kept once per owner (the
// owner's variable holds it while it is open), a window carrying a data pointer for its
// dialog's callbacks, a side panel at the right screen edge that replaces the window it was
// opened from, and a modal pop-up placed beside the rectangle that asked for it.
#pragma once
#include <cstdint>

#include "engine/window.h"

class TrackedWindow : public Window {
 public:
  TrackedWindow(int x, int y, int width, int height, int colour, Window** ownerVar,
                WindowCloseFn closeFn);
  ~TrackedWindow() override;
  Window** ownerVar = nullptr;
};

class DataWindow : public TrackedWindow {
 public:
  DataWindow(int x, int y, int width, int height, int colour, Window** ownerVar,
             WindowCloseFn closeFn);
  void* object = nullptr;
  int32_t value = 0;
};

using SideNotifyFn = void (*)(int32_t, int32_t);

class SideWindow : public Window {
 public:
  SideWindow(int x, int y, int width, int height, int colour, SideNotifyFn notifyFn,
             WindowCloseFn closeFn);
  int Close() override;
  SideNotifyFn notifyFn = nullptr;
};

class PopupWindow : public Window {
 public:
  PopupWindow(int x, int y, int width, int height, int colour, const Rect* anchor,
              WindowCloseFn closeFn, int closeBox);
  const Rect* anchor = nullptr;
};

using WindowFactory = Window* (*)(int x, int y, int width, int height, int colour,
                                  Window** ownerVar, WindowCloseFn closeFn);

Window* NewTrackedWindow(int x, int y, int width, int height, int colour, Window** ownerVar,
                         WindowCloseFn closeFn);
Window* NewDataWindow(int x, int y, int width, int height, int colour, Window** ownerVar,
                      WindowCloseFn closeFn);
// Null both when the allocation fails and when the owner's window was only brought to front.
Window* WinNewWindowWithTitle(WindowFactory factory, int x, int y, int width, int height,
                              const char* title, Window** ownerVar, WindowCloseFn closeFn);
Window* WinNewTitledWindow(int x, int y, int width, int height, const char* title,
                           Window** ownerVar, WindowCloseFn closeFn);
DataWindow* WinNewDataWindow(int x, int y, int width, int height, const char* title,
                             void* object, int32_t value, Window** ownerVar,
                             WindowCloseFn closeFn);
// Untracks the window (even when the close is then refused) and asks it to close.
int WinCloseTracked(TrackedWindow* window);
SideWindow* WinNewSideWindow(WindowObject* owner, int width, int height, const char* title,
                             SideNotifyFn notifyFn, WindowCloseFn closeFn);
PopupWindow* WinNewPopup(int width, int height, const char* title, const Rect* anchor,
                         WindowCloseFn closeFn, int closeBox);
// Placement beside an anchor rectangle: 1 after moving the window, 0 when there is no anchor
// or the window does not fit.
int WinPlaceLeftOrRight(Window* window, const Rect* anchor);
int WinPlaceAboveOrBelow(Window* window, const Rect* anchor);
int WinPlaceAboveOrBelow(Window* window, Window* anchorWindow);
int WinPlaceBesideAnchor(Window* window, const Rect* anchor);

constexpr int kTitleStyle = 46;
constexpr int kTitleColour = 239;
