// The overview window: a small isometric picture of the map around the view, one pixel per
// half cell, coloured by terrain, with a frame around the part of the map on the screen.
// Clicking or dragging in it scrolls the map there. The picture is rendered row by row in the
// map screen's idle time into a back buffer and shown once complete.
#pragma once
#include <cstdint>

#include "dialogs/map_windows.h"
#include "engine/window.h"

constexpr int32_t kMinimapAdviceTopic = 329;
constexpr int kMinimapWidth = 128, kMinimapHeight = 96;
constexpr int kMinimapWindowWidth = 132, kMinimapWindowHeight = 112;
constexpr uint8_t kMinimapUnseen = 239;
constexpr uint8_t kMinimapFrameColour = 224;

// Palette indexes by terrain byte (variant x 8 + class); 63 stands for a built cell.
extern const uint8_t MinimapColours[64];

class MinimapView : public WindowObject {
 public:
  MinimapView();
  ~MinimapView() override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;

  uint8_t held = 0;  // the left button is held over the view: the picture waits
  uint8_t* front = nullptr;
  uint8_t* back = nullptr;
  int16_t width = 0, height = 0;
  int16_t renderRow = 0;  // rendering is complete when it equals height
  int16_t shownX = 0, shownY = 0;
  int16_t renderX = 0, renderY = 0;
};

class MinimapWindow : public Window {
 public:
  MinimapWindow(int x, int y, int w, int h);
  ~MinimapWindow() override;

  MinimapView* view = nullptr;
  int16_t centreX = -1, centreY = -1;
};

// Opens the overview window at (x, y) and sets the option "AutoMap".
MinimapWindow* MapOpenMinimap(int x, int y);
// The open overview window, or null.
MinimapWindow* MapFindMinimap();
// Opens the minimap window once and puts its frame on the view.
void OpenMiniMapWindow();
// The close box: clears "AutoMap" and closes the window.
int32_t MinimapCloseBox(Button* button, int32_t user);
// Restarts the rendering around the cell (x, y), the cell under the screen centre.
void MinimapSetCentre(MinimapWindow* window, int32_t x, int32_t y);
void MinimapSetRenderOrigin(MinimapView* view, int32_t x, int32_t y);
// One rendering step of about 10 ms; nonzero while rows remain (0 without a view).
int MinimapRenderStep(MinimapWindow* window);
int MinimapRenderRows(MinimapView* view);
MinimapView* WinAddMinimapView(WindowObject* parent, const Rect& rect);

// The time base the render steps read (the engine's Now unless a test gives its own clock).
using MinimapClockFn = uint32_t (*)();
void SetMinimapClock(MinimapClockFn clock);

// Pixel (column, row) of a picture shows the cell origin + MinimapViewToCell; the inverse
// gives the pixel of a cell offset.
void MinimapViewToCell(int32_t column, int32_t row, int32_t* dx, int32_t* dy);
void MinimapCellToView(int32_t dx, int32_t dy, int32_t* column, int32_t* row);
// The viewport frame's size in pixels at a zoom level; 0 x 0 at levels 1 to 3.
Point MinimapFrameSize(int zoom);
