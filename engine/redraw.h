// The per-frame redraw: the screen rectangles that changed are collected into a dirty list of
// at most 100 (overlapping ones merge when that does not grow the area covered); there the
// background (surface 1) is restored into the back buffer (surface 2), the display objects and
// then the windows are drawn over it, and only those rectangles are copied to the screen.
// Scrolling moves surface 1 and re-renders only the strips it uncovers.
#pragma once
#include <cstdint>

#include "engine/objects.h"
#include "engine/surface.h"

constexpr int kDirtyMax = 100;
constexpr int kMapScreenMode = 4;

// Adds a screen rectangle (empty ones are ignored).
void AddDirtyRect(const Rect* rect);
// The next redraw repaints the whole screen; forgets any scroll offset.
void RequestFullRedraw();
// Accumulates a scroll of the map view (mode 4); elsewhere, or once a whole screen was
// scrolled, a full redraw.
void ScrollView(int dx, int dy);
// The next redraw re-renders the terrain under the objects' terrain refresh rects.
void RequestFixedRefresh();
// The next RedrawObjects does nothing.
void SkipNextRedraw();
// Set by the map screen's enter routine, cleared by every screen-mode switch: surface 1 holds
// the map's terrain, re-rendered after scrolling.
void SetMapBackground(int on);
int RedrawObjects();
// The bounding box of the parts of rect that lie in dirty rectangles, or null.
const Rect* DirtyIntersection(const Rect* rect);
void ValidateDraw();
void ValidateUpdate();

// The union of the object's primitive bounds at its origin, cut to the screen.
Rect ComputeObjectBounds(DisplayObject* object);
void DrawObject(DisplayObject* object, int surface);

// Inspection: the dirty list as it stands, and forgetting it.
int DirtyRectCount();
const Rect* DirtyRects();
void ClearDirtyList();
// Back to the program's start: nothing dirty, no redraw to skip, no scroll or full redraw or
// terrain refresh pending, no map background.
void ResetRedraw();
