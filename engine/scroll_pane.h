// The scroll pane shows one content object (its first child) through a window of fixed size,
// shifted up by line x line height, inside a sunken frame; its vertical scroll bar stands 16
// pixels to its right as a sibling. Bar and pane keep each other informed: the bar's position
// is the pane's line.
#pragma once
#include <cstdint>

#include "engine/window.h"

class ScrollPane;
using ScrollFn = void (*)(ScrollPane* pane, int32_t position);

// The advice topic of every pane's scroll bar: a right click on it explains scrolling.
constexpr int32_t kScrollBarAdviceTopic = 533;

// Parts of the bar: 0 none, 1 upper arrow, 2 trough above the thumb, 3 thumb, 4 trough below,
// 5 lower arrow.
class ScrollBar : public WindowObject {
 public:
  ScrollBar();
  ScrollBar(WindowObject* parent, int x, int y, int width, int height, int32_t minimum,
            int32_t maximum, int32_t position, int32_t page, ScrollPane* pane, ScrollFn callback);
  ~ScrollBar() override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t, int32_t) override { return 0; }
  // The thumb in the parent's coordinates; empty when there is none.
  Rect Thumb() const;
  int PartAt(Point point) const;
  int32_t Track() const { return RectHeight(rect) - 48; }

  int32_t maximum = 0;
  int32_t minimum = 0;
  int32_t position = 0;
  int32_t page = 1;
  ScrollPane* pane = nullptr;
  ScrollFn callback = nullptr;
  int32_t pressedPart = 0;
  Rect dragThumb{0, 0, 0, 0};
};

class ScrollPane : public WindowObject {
 public:
  ScrollPane();
  ScrollPane(WindowObject* parent, int x, int y, int width, int height);
  // The form some screens use: the spacing of their rows, which the content lays out itself.
  ScrollPane(WindowObject* parent, int x, int y, int width, int height, int rowSpacing);
  ~ScrollPane() override;
  Rect GetDirtyRect() override;
  int ChildRectChanging(WindowObject* child, Rect* rect) override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t key, int32_t shift) override;
  void CaptureMouse(WindowObject* object) override;
  Point GetPosition() override;

  WindowObject* captured = nullptr;
  Point offset{0, 0};
  int16_t lineHeight = 1;
  int16_t pressed = 0;
  ScrollBar* bar = nullptr;  // not owned: a child of the pane's parent
};

void WinScrollPaneSetLineHeight(ScrollPane* pane, int lineHeight);
void WinScrollPaneToLine(ScrollPane* pane, int32_t line);
void ScrollPaneCallback(ScrollPane* pane, int32_t position);
void ScrollBarSetMax(ScrollBar* bar, int32_t value);
void ScrollBarSetPage(ScrollBar* bar, int32_t value);
void ScrollBarSetPos(ScrollBar* bar, int32_t value);
inline int32_t ScrollBarGetPos(const ScrollBar* bar) { return bar->position; }
inline int32_t ScrollBarGetMax(const ScrollBar* bar) { return bar->maximum; }

constexpr int kScrollBarWidth = 16;
