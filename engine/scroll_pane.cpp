// The bar repeats its held part once per mouse event (the input step sends one every frame);
// the pane scrolls a line per event while a press that began inside it is dragged just above
// or below it. A bar too short for a track (48 rows or less) has no thumb and no thumb drag.
// Pane and bar forget each other when either is deleted.
#include "engine/scroll_pane.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/sprite.h"

namespace {
// Implements the scroll bar and scroll pane widgets and the functions that tie them together. The
// bar maps its position in minimum..maximum onto a thumb that slides in the track between the two
// 16-row arrows. ScrollBarSetPos clamps the value, stores it, then calls the bar's callback, which
// moves the pane's offset through WinScrollPaneToLine. The pane sets the bar's maximum and page
// from its content's height in ChildRectChanging. It draws its first child shifted by GetPosition
// and passes mouse events on in the child's coordinates.
constexpr int kArrowRows = 16;
constexpr int kThumbRows = 16;
constexpr int kFrameInset = 2;
constexpr int kAutoScrollRows = 20;
constexpr int kBarColour = 215;
constexpr int kFocusFrameColour = 211;
constexpr int kIdleFrameColour = 218;
constexpr SpriteId kArrowUpSprite = MakeSpriteId(1, 4);
constexpr SpriteId kArrowDownSprite = MakeSpriteId(1, 6);

Rect Inset(const Rect& r, int n) {
  return Rect{int16_t(r.x1 + n), int16_t(r.y1 + n), int16_t(r.x2 - n), int16_t(r.y2 - n)};
}

void DrawArrowBox(int surface, const Rect& box, SpriteId sprite, const Rect* clip) {
  DrawBevelBox(surface, &box, kBarColour, 0, clip);
  DrawSprite(surface, sprite, (box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2, clip);
}
}  // namespace

// ---- ScrollBar ----

ScrollBar::ScrollBar() = default;

ScrollBar::ScrollBar(WindowObject* parentObject, int x, int y, int width, int height,
                     int32_t min, int32_t max, int32_t pos, int32_t pageIn, ScrollPane* paneIn,
                     ScrollFn callbackIn)
    : WindowObject(parentObject, x, y, width, height) {
  minimum = min;
  ScrollBarSetMax(this, max);
  page = pageIn < 1 ? 1 : pageIn;
  pane = paneIn;
  callback = callbackIn;
  ScrollBarSetPos(this, pos);
}

ScrollBar::~ScrollBar() {
  if (pane && pane->bar == this) pane->bar = nullptr;
}

Rect ScrollBar::Thumb() const {
  // While the thumb is being dragged, it follows the mouse rather than the position, so the drag
  // stays smooth between whole positions.
  if (pressedPart == 3) return dragThumb;
  int32_t track = Track();
  // Track is the height minus 48 rows (two arrows and the thumb). For example, a bar 48 rows high
  // or shorter has no room left for the thumb to move.
  if (track <= 0 || minimum >= maximum) return Rect{0, 0, 0, 0};
  // Example: height 148 gives a track of 100; with min 0, max 10 and position 5, top is y1+50 and
  // the thumb spans y1+66..y1+82. The 64-bit product keeps large ranges from overflowing.
  int32_t top = rect.y1 + int32_t(int64_t(track) * (position - minimum) / (maximum - minimum));
  return Rect{rect.x1, int16_t(top + kArrowRows), rect.x2, int16_t(top + kArrowRows + kThumbRows)};
}

int ScrollBar::PartAt(Point point) const {
  if (point.y <= rect.y1 + kArrowRows) return 1;
  if (point.y >= rect.y2 - kArrowRows) return 5;
  Rect thumb = Thumb();
  if (RectIsEmpty(thumb)) return 0;
  // During a thumb drag, any point between the arrows counts as the thumb, so a fast drag that
  // outruns it is not lost.
  if (pressedPart == 3 || PointInRect(point, thumb)) return 3;
  if (point.y < thumb.y1) return 2;
  if (point.y >= thumb.y2) return 4;
  return 0;
}

MouseResult ScrollBar::HandleMouse(int32_t kind, Point point, Point previous) {
  // Leaving the bar drops the held part, so coming back does not resume repeating.
  if (!PointInRect(point, rect)) {
    pressedPart = 0;
    return nullptr;
  }
  int32_t action = kind & kMouseKindMask;
  if (action == kMousePressLeft) {
    // The held part is cleared first so that Thumb below is computed from the position, not from a
    // stale dragThumb.
    pressedPart = 0;
    int part = PartAt(point);
    if (part == 3) dragThumb = Thumb();
    pressedPart = part;
    dirty = 1;
  } else if (action == kMouseReleaseLeft) {
    pressedPart = 0;
    dirty = 1;
  }
  if (kind & kMouseLeftHeld) {
    int part = PartAt(point);
    // Sliding off the held part stops the repeat until the next press.
    if (part != pressedPart) {
      pressedPart = 0;
    } else if (part == 1) {
      ScrollBarSetPos(this, position - 1);
    } else if (part == 2) {
      ScrollBarSetPos(this, position - page);
    } else if (part == 4) {
      ScrollBarSetPos(this, position + page);
    } else if (part == 5) {
      ScrollBarSetPos(this, position + 1);
    } else if (part == 3 && Track() > 0) {
      int32_t low = rect.y1 + kArrowRows, high = low + Track();
      // The thumb moves by the vertical mouse delta, clamped to the track.
      int32_t top = std::clamp<int32_t>(dragThumb.y1 + point.y - previous.y, low, high);
      dragThumb = Rect{dragThumb.x1, int16_t(top), dragThumb.x2, int16_t(top + kThumbRows)};
      // Example: a track of 100, range 0..10 and top-low of 50 give position 5.
      ScrollBarSetPos(this, int32_t(int64_t(maximum - minimum) * (top - low) / Track()) + minimum);
      dirty = 1;
    }
  }
  return this;
}

void ScrollBar::Draw(int surface, Point origin, const Rect* clip) {
  Rect r = OffsetRect(rect, origin.x, origin.y);
  if (focus || !IsEnabled()) {
    // The focus or disabled frame lies one pixel outside the bar's own rectangle.
    Rect outer = Inset(r, -1);
    FrameRect(surface, &outer, focus ? kFocusFrameColour : kIdleFrameColour, clip);
  }
  DrawBevelBox(surface, &r, kBarColour, 1, clip);
  DrawArrowBox(surface, Rect{r.x1, r.y1, r.x2, int16_t(r.y1 + kArrowRows)}, kArrowUpSprite, clip);
  DrawArrowBox(surface, Rect{r.x1, int16_t(r.y2 - kArrowRows), r.x2, r.y2}, kArrowDownSprite, clip);
  Rect thumb = Thumb();
  if (!RectIsEmpty(thumb)) {
    Rect t = OffsetRect(thumb, origin.x, origin.y);
    DrawBevelBox(surface, &t, kBarColour, 0, clip);
  }
}

void ScrollBarSetMax(ScrollBar* bar, int32_t value) {
  // The maximum is never below the minimum, and the position is pulled down with it.
  if (value < bar->minimum) value = bar->minimum;
  if (value == bar->maximum) return;
  bar->maximum = value;
  if (bar->position > value) bar->position = value;
  bar->dirty = 1;
}

void ScrollBarSetPage(ScrollBar* bar, int32_t value) {
  if (value <= 0) value = 1;
  if (value == bar->page) return;
  bar->page = value;
  bar->dirty = 1;
}

void ScrollBarSetPos(ScrollBar* bar, int32_t value) {
  // The std::max keeps the clamp bounds ordered even if the maximum is below the minimum.
  value = std::clamp(value, bar->minimum, std::max(bar->minimum, bar->maximum));
  if (value == bar->position) return;
  // Position is stored before the callback, so when WinScrollPaneToLine calls back into this
  // function with the same value, it returns at once.
  bar->position = value;
  if (bar->callback && bar->pane) bar->callback(bar->pane, value);
  bar->dirty = 1;
  if (bar->pane) bar->pane->dirty = 1;
}

// ---- ScrollPane ----

ScrollPane::ScrollPane() = default;

ScrollPane::ScrollPane(WindowObject* parentObject, int x, int y, int width, int height)
    : WindowObject(parentObject, x, y, width - kScrollBarWidth, height) {
  // If this allocation fails, bar stays null and the pane works without scrolling.
  bar = new (std::nothrow) ScrollBar(parentObject, x + width - kScrollBarWidth, y,
                                     kScrollBarWidth, height, 0, 0, 0, 1, this, ScrollPaneCallback);
  if (bar) bar->adviceTopic = kScrollBarAdviceTopic;
}

ScrollPane::ScrollPane(WindowObject* parentObject, int x, int y, int width, int height, int)
    : ScrollPane(parentObject, x, y, width, height) {}

ScrollPane::~ScrollPane() {
  if (bar) {
    // Clearing the callback as well as the link stops the surviving bar from calling into a
    // deleted pane.
    bar->pane = nullptr;
    bar->callback = nullptr;
  }
}

Rect ScrollPane::GetDirtyRect() {
  // Any dirty area in the content marks the whole pane dirty, since the content is only ever drawn
  // through the pane's clip.
  if (firstChild && !RectIsEmpty(firstChild->GetDirtyRect())) dirty = 1;
  return WindowObject::GetDirtyRect();
}

int ScrollPane::ChildRectChanging(WindowObject*, Rect* r) {
  if (!bar) return 1;
  // The 4 is the frame inset on both sides. Example: height 204 and line height 20 give 9 page
  // lines; content 400 high is 20 lines, so the maximum is 11.
  int32_t pageLines = (RectHeight(rect) - 4) / lineHeight - 1;
  int32_t max = std::max(0, RectHeight(*r) / lineHeight - pageLines);
  ScrollBarSetMax(bar, max);
  ScrollBarSetPage(bar, pageLines);
  return 1;
}

Point ScrollPane::GetPosition() {
  // The content's origin is the inside corner of the frame, moved up and left by the scroll
  // offset.
  return Point{int16_t(rect.x1 - offset.x + kFrameInset), int16_t(rect.y1 - offset.y + kFrameInset)};
}

void ScrollPane::Draw(int surface, Point origin, const Rect* clip) {
  Rect r = OffsetRect(rect, origin.x, origin.y);
  DrawBevelBox(surface, &r, kBarColour, 1, clip);
  if (!firstChild) return;
  Rect inner = Inset(r, kFrameInset);
  // The child is clipped to the inside of the frame, further limited by the caller's clip.
  if (clip) inner = RectIntersect(inner, *clip);
  if (RectIsEmpty(inner)) return;
  Point p = GetPosition();
  firstChild->Draw(surface, OffsetPoint(origin, p.x, p.y), &inner);
}

MouseResult ScrollPane::HandleMouse(int32_t kind, Point point, Point previous) {
  MouseResult result = this;
  Point p = SubtractPoint(point, GetPosition());
  Point pp = SubtractPoint(previous, GetPosition());
  int32_t action = kind & kMouseKindMask;
  if (action == kMouseReleaseLeft) pressed = 0;
  if (PointInRect(point, rect)) {
    if (action == kMousePressLeft) pressed = 1;
    if (firstChild) {
      MouseResult r = firstChild->HandleMouse(kind, p, pp);
      // The pane remembers which object the child reports handling the event.
      captured = r.Object();
    }
    return this;
  }
  bool inColumns = point.x >= rect.x1 && point.x < rect.x2;
  bool nearAbove = point.y < rect.y1 && point.y >= rect.y1 - kAutoScrollRows;
  bool nearBelow = point.y >= rect.y2 && point.y < rect.y2 + kAutoScrollRows;
  if (pressed && bar && inColumns && (nearAbove || nearBelow)) {
    ScrollBarSetPos(bar, bar->position + (nearAbove ? -1 : 1));
    return result;
  }
  pressed = 0;
  captured = nullptr;
  if (PointInRect(previous, rect) && firstChild)
    firstChild->HandleMouse(kind, Point{-1, -1}, pp);
  return nullptr;
}

int ScrollPane::HandleKey(int32_t key, int32_t shift) {
  return firstChild ? firstChild->HandleKey(key, shift) : 0;
}

void ScrollPane::CaptureMouse(WindowObject* object) {
  captured = object;
  if (parent) parent->CaptureMouse(this);
}

void WinScrollPaneSetLineHeight(ScrollPane* pane, int lineHeight) {
  if (lineHeight <= 0) lineHeight = 1;
  if (lineHeight == pane->lineHeight) return;
  pane->lineHeight = int16_t(lineHeight);
  // Only the page is updated here; the maximum keeps its old line count until the content's
  // rectangle changes again.
  if (pane->bar) ScrollBarSetPage(pane->bar, (RectHeight(pane->rect) - 4) / lineHeight - 1);
}

void WinScrollPaneToLine(ScrollPane* pane, int32_t line) {
  if (line < 0) line = 0;
  if (pane->bar && line > pane->bar->maximum) line = pane->bar->maximum;
  int16_t y = int16_t(line * pane->lineHeight);
  // The check compares pixel offsets, so a line already shown costs nothing.
  if (y == pane->offset.y) return;
  pane->offset.y = y;
  // Updating the bar re-enters this function through the callback, which stops at the check above
  // because the offset already matches.
  if (pane->bar) ScrollBarSetPos(pane->bar, line);
  pane->dirty = 1;
}

void ScrollPaneCallback(ScrollPane* pane, int32_t position) { WinScrollPaneToLine(pane, position); }
