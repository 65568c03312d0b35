// The small windows that open when something happens to one of the playing seat's units on
// the map (an attack offered when a unit is dropped on a foreign thing, a site's information
// on a click on its label; the discovery and encounter windows live in site_discovery.h and
// encounter.h), and the services these and other dialogs share: centring the map on a thing,
// closing the window of a control, the minimap window, and a screen-fixed text object of the
// combat screen. Game changes leave only through the issue functions.
#pragma once
#include <cstdint>
#include <string>

#include "engine/buttons.h"

class Thing;
class Label;
class WindowObject;
struct DisplayObject;
struct DrawPrim;
using ThingId = int32_t;

constexpr int32_t kDragTaskShow = 1;
constexpr int32_t kDragTaskFree = 2;
constexpr int32_t kDragTaskIgnored = 3;
constexpr int32_t kDragTaskMove = 5;
constexpr uint8_t kDragTaskDrawMode = 3;

void CenterMapOnObject(Thing* thing);
void CloseParentWindow(WindowObject* control);
int32_t CloseParentButton(Button* control, int32_t user = 0);
// The y of the row below a label standing at y: `step` pixels lower, or lower still when the
// label's text takes more room than that.
int RowBelowLabel(Label* label, int y, int step);
// A button's action: centres the map on the thing whose id is the button's user value.
int32_t CentreOnThingButton(Button* control, int32_t thingId);
// The screen-fixed object carrying the primitive; null when no object is free.
DisplayObject* StartDragTask(DrawPrim* prim);
void DragTaskProcess(DisplayObject* object);
// How many bad messages the drag tasks met (tests).
int32_t DragTaskBadMessages();

// The attack offer of a unit dropped on the target at the world point.
void OpenAttackWindow(Thing* unit, ThingId target, int32_t worldX, int32_t worldY);
// Posts the attack of the kind (command 15) and closes the window.
int32_t OnAttackChoice(Button* control, int32_t attackKind);
// The information window of a site.
void ShowSiteInfo(int32_t site);
// The owner text of a site's owner value (seat names for seats, "None" for the rest).
std::string SiteOwnerText(int32_t owner);
