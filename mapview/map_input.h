// The map screen's keys and mouse: selecting units and buildings, dragging selected units to
// a destination or an attack target, double clicks for a thing's window, right clicks for
// advice, the armed target click that places buildings and editor units, naming sites,
// scrolling at the screen edges and by keys, zooming, and the letter and function keys that
// open the game's dialogs.
#pragma once
#include <cstdint>

#include "engine/objects.h"
#include "engine/surface.h"

class Thing;

// MapScrollCommand's commands.
constexpr int32_t kScrollUp = 1, kScrollRight = 2, kScrollDown = 3, kScrollLeft = 4, kScrollZoomOut = 5,
                  kScrollZoomIn = 6;
constexpr int32_t kFineScrollStep = 32, kCoarseScrollStep = 128;

// The cell under the pointer, for the route lines: (255, 224) seen, (0, 52) seen in hostile
// native territory, (0, 215) unseen, (0, 218) off the map.
extern uint8_t MapHoverColours[2];
// Set by the building menu, the colony order and the editor palettes: the next left press on
// the map chooses a place. PlacementType: the building type (0 a colony), or the unit class
// while the unit-placement flag is set.
extern int32_t& TargetClickArmed;  // the window toolkit reads it as MapPickMode
extern int32_t PlacementType;
extern int32_t UnitPlacementMode;

void MapScreenKey(int32_t ascii, int32_t scan, int32_t shift);
void MapScreenMouse(int32_t kind, int32_t point, int32_t buttons);
void MapEdgeScroll(int32_t kind, int32_t point, int32_t buttons);
void MapScrollCommand(int32_t command, int32_t coarse);
DisplayObject* MapPick(Point point, int32_t ownFirst);
int32_t MapTargetClick(Point point);
int32_t MapDragOrder(Point point);
int32_t CountSelectedOwn();
Thing* SetThingHighlight(Thing* thing, int32_t on);
void DisarmTargetClick();
// The naming flags of the sites: thin names over the site selection (rules/place_names.h).
// ClearPlaceNameFlags answers whether any site was selected before it cleared them.
int32_t SetSiteFlag(int32_t site, int32_t on);
int32_t GetSiteFlag(int32_t site);
int32_t ClearPlaceNameFlags();
void NextPlaceToName(int32_t show);
// The x at and beyond which the top edge does not scroll (320, 640 once the bar is built).
void SetTopEdgeLimit(int32_t x);
int32_t TopEdgeLimit();
// The input state back to that of a fresh screen (entry does this too).
void ResetMapInput();
