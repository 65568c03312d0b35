// The picture's pixel (c, r) shows the cell origin + (((c + 1) >> 1) - r, r + (c >> 1)): two
// columns right are one step (+1, +1), a row down one step (-1, +1), as on the map screen.
// The render origin keeps x + y odd, so every centre gives the same pixel pattern. Rendering
// stops after the row in which 10 ms have passed (and after the first row of a picture), and
// the back buffer is swapped in only when complete.
#include "mapview/minimap.h"

#include <algorithm>
#include <cstring>

#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/timebase.h"
#include "mapview/map_view.h"
#include "model/host.h"
#include "model/map_cells.h"

namespace {
constexpr int32_t kMinimapMemTag = 30;
constexpr int kWindowColour = 224;
constexpr int kTitleStyle = 105;
constexpr int kTitleColour = 239;
constexpr Rect kViewRect = {2, 14, 130, 110};
// The terrain value of a seen built cell, an index into the colour table.
constexpr int32_t kBuiltValue = 63;
constexpr uint32_t kSliceMs = 10;
// The time source for the render slice; SetMinimapClock can replace it.
MinimapClockFn gClock = Now;
}  // namespace

// A null clock restores Now.
void SetMinimapClock(MinimapClockFn clock) { gClock = clock ? clock : Now; }

// clang-format off
const uint8_t MinimapColours[64] = {
    239, 203, 199, 201, 239, 239, 239, 239,
    239, 203, 199, 201, 149, 149,  36, 239,
    239, 203, 199, 201, 153, 153,  36, 239,
    239, 203, 199, 201, 119, 119,  36, 239,
    239, 203, 199, 201, 165, 165,  36, 239,
    239, 203, 199, 201, 165, 165,  36, 239,
    239, 208, 208, 208, 208, 208, 208, 239,
    239, 203, 199, 201, 239, 239, 239,  52,
};
// clang-format on

void MinimapViewToCell(int32_t column, int32_t row, int32_t* dx, int32_t* dy) {
  *dx = ((column + 1) >> 1) - row;
  *dy = row + (column >> 1);
}

// Inverse of MinimapViewToCell: column 3, row 1 gives offset (1, 2), and (1, 2) gives column 3,
// row 1. Pixels and cell offsets correspond one to one.
void MinimapCellToView(int32_t dx, int32_t dy, int32_t* column, int32_t* row) {
  *column = dx + dy;
  *row = (dy - dx + 1) >> 1;
}

Point MinimapFrameSize(int zoom) {
  // Zooms below 4 have no frame; from 80 x 60 at zoom 4 the frame roughly halves with each zoom.
  static const Point kSizes[9] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {80, 60}, {40, 31}, {20, 15}, {10, 8}, {5, 4}};
  return zoom >= 0 && zoom <= 8 ? kSizes[zoom] : Point{0, 0};
}

MinimapView::MinimapView() = default;

MinimapView::~MinimapView() {
  if (front) MemFree(front);
  if (back) MemFree(back);
}

void MinimapView::Draw(int surface, Point origin, const Rect* clip) {
  const Rect area = OffsetRect(rect, origin.x, origin.y);
  Rect visible = clip ? RectIntersect(area, *clip) : area;
  visible = RectIntersect(visible, kScreenBounds);
  if (front && !RectIsEmpty(visible)) {
    for (int y = visible.y1; y < visible.y2; ++y)
      PutRow(surface, front + (y - area.y1) * width + (visible.x1 - area.x1), y, visible.x1,
             visible.x2 - visible.x1);
  }
  // MapScreenToCell on (0, 0) gives the cell under the map screen's top-left corner. It is placed
  // relative to shownX/shownY, the origin of the picture now shown, so the frame matches the
  // displayed picture even while a new one renders.
  const Point size = MinimapFrameSize(MapZoomLevel());
  if (size.x > 0 && !RectIsEmpty(visible)) {
    int32_t cx = 0, cy = 0;
    MapScreenToCell(&cx, &cy);
    int32_t column = 0, row = 0;
    MinimapCellToView(cx - shownX, cy - shownY, &column, &row);
    Rect frame{int16_t(area.x1 + column), int16_t(area.y1 + row), int16_t(area.x1 + column + size.x),
               int16_t(area.y1 + row + size.y)};
    frame = RectIntersect(frame, visible);
    if (!RectIsEmpty(frame)) FrameRect(surface, &frame, kMinimapFrameColour, &visible);
  }
  WindowObject::Draw(surface, origin, clip);
}

MouseResult MinimapView::HandleMouse(int32_t kind, Point point, Point) {
  // While the left button is held, MinimapRenderRows renders nothing.
  held = (kind & kMouseLeftHeld) ? 1 : 0;
  // A drag that leaves the view keeps the view as the capture, so that it still sees the
  // release and the picture does not stay paused.
  if (!PointInRect(point, rect)) return (kind & kMouseCaptured) && held ? this : nullptr;
  const int32_t what = kind & kMouseKindMask;
  // A release or a drag scrolls the map screen so that the cell under the pointer comes to its
  // centre.
  if (what == kMouseReleaseLeft || (kind & kMouseLeftHeld)) {
    int32_t dx = 0, dy = 0;
    MinimapViewToCell(point.x - rect.x1, point.y - rect.y1, &dx, &dy);
    MapScrollToCell(shownX + dx, shownY + dy);
  }
  return this;
}

MinimapView* WinAddMinimapView(WindowObject* parent, const Rect& r) {
  auto* view = new MinimapView();
  view->rect = r;
  view->width = int16_t(std::max(0, RectWidth(r)));
  view->height = int16_t(std::max(0, RectHeight(r)));
  // A zero-size view gets no buffers, and rendering and the picture copy then do nothing. The back
  // buffer is not cleared, since rendering writes every pixel before the swap.
  if (view->width && view->height) {
    const int32_t bytes = int32_t(view->width) * view->height;
    view->front = static_cast<uint8_t*>(MemAlloc(bytes, kMinimapMemTag));
    view->back = static_cast<uint8_t*>(MemAlloc(bytes, kMinimapMemTag));
    if (view->front) std::memset(view->front, kMinimapUnseen, size_t(bytes));
  }
  if (parent) {
    WinAddChild(parent, view);
    WinSetAdviceTopic(view, kMinimapAdviceTopic);
  }
  return view;
}

MinimapWindow::MinimapWindow(int x, int y, int w, int h) : Window(x, y, w, h, kWindowColour, 0, NoCloseFn()) {
  WinAddCloseBox(this, MinimapCloseBox);
  WinSetId(this, kMinimapWindowId);
  // An open overview window sets the automatic map option, and the close box clears it.
  SetOption(kOptAutoMap, 1);
}

MinimapWindow::~MinimapWindow() = default;

MinimapWindow* MapOpenMinimap(int x, int y) {
  auto* window = new MinimapWindow(x, y, kMinimapWindowWidth, kMinimapWindowHeight);
  WinAddLabelId(window, MakeStringId("A331"), kTitleStyle, kTitleColour, 0, 0, kMinimapWindowWidth);
  window->view = WinAddMinimapView(window, kViewRect);
  WinSetAdviceTopic(window, kMinimapAdviceTopic);
  return window;
}

MinimapWindow* MapFindMinimap() { return static_cast<MinimapWindow*>(WinFindWindow(kMinimapWindowId)); }

void OpenMiniMapWindow() {
  if (!MapFindMinimap()) {
    // Opens at the left edge, 50 pixels above the screen's bottom.
    if (MinimapWindow* m = MapOpenMinimap(0, kScreenHeight - 50))
      WinSetAdviceTopic(m, kMinimapAdviceTopic);
  }
  MapSyncMinimapFrame();
}

int32_t MinimapCloseBox(Button* button, int32_t) {
  SetOption(kOptAutoMap, 0);
  // Closes the button's window, or the open overview window when no button is given.
  if (Window* w = button ? button->GetWindow() : MapFindMinimap()) w->Close();
  return 0;
}

void MinimapSetRenderOrigin(MinimapView* view, int32_t x, int32_t y) {
  if (!view->front || !view->back) return;
  // Example: centre (40, 60) gives render origin (56, -21), sum 35; centre (41, 60) gives (57,
  // -20), sum 37. Resetting renderRow drops any partly rendered picture.
  view->renderX = int16_t(x + 16);
  view->renderY = int16_t(y - 81 + ((x + y) & 1));
  view->renderRow = 0;
}

void MinimapSetCentre(MinimapWindow* window, int32_t x, int32_t y) {
  if (window->view) MinimapSetRenderOrigin(window->view, x, y);
  // The centre is kept even when the window has no view.
  window->centreX = int16_t(x);
  window->centreY = int16_t(y);
}

int MinimapRenderRows(MinimapView* view) {
  // Returns 0 while the button is held, once the picture is complete, or without a back buffer.
  if (view->held || view->renderRow >= view->height || !view->back) return 0;
  const uint32_t start = gClock();
  const uint32_t tps = TicksPerSecond();
  const bool firstRow = view->renderRow == 0;
  const int32_t seat = Host().GetCurrentPlayer();
  while (view->renderRow < view->height) {
    const int32_t row = view->renderRow;
    uint8_t* out = view->back + row * view->width;
    for (int32_t c = 0; c < view->width; ++c) {
      int32_t dx = 0, dy = 0;
      MinimapViewToCell(c, row, &dx, &dy);
      const int32_t x = view->renderX + dx, y = view->renderY + dy;
      int32_t value = 0;
      // Off-map and unseen cells take value 0, seen built cells 63, and other seen cells their
      // terrain; the mask keeps the index inside the 64 colours.
      if (IsOnMap(x, y) && IsCellSeen(seat, x, y) > 0) value = IsCellBuilt(x, y) ? kBuiltValue : GetCellTerrain(x, y);
      out[c] = MinimapColours[value & 63];
    }
    ++view->renderRow;
    // Elapsed ticks x 1000 ≥ ticks per second x 10 means at least 10 ms. The unsigned difference
    // stays right across clock wraparound.
    if (firstRow || uint64_t(gClock() - start) * 1000 >= uint64_t(tps) * kSliceMs) break;
  }
  // Returns 1 while rows remain, so the caller keeps stepping.
  if (view->renderRow < view->height) return 1;
  // After the swap, renderRow equals height, so later calls return 0 until MinimapSetRenderOrigin
  // starts a new picture.
  std::memcpy(view->front, view->back, size_t(view->width) * size_t(view->height));
  view->shownX = view->renderX;
  view->shownY = view->renderY;
  WinInvalidateObject(view);
  return 0;
}

int MinimapRenderStep(MinimapWindow* window) { return window && window->view ? MinimapRenderRows(window->view) : 0; }
