/*
 * Carries out unit orders from the map keys and the unit window, and runs the colony founding
 * dialog. One target cell, kept in this file, links the founding steps. It is set from a world
 * point or from the unit's map object, checked by an apply-phase founding command, and shown as a
 * ring marker while the name dialog is open. FoundColonyNow then uses it for the turn-update
 * founding and for placing the city centre. The dialog's OK button reads the name field and calls
 * FoundColonyNow, and closing or deleting the dialog turns the marker off.
 */
#include "dialogs/unit_orders.h"

#include <cstring>

#include "dialogs/advisor.h"
#include "dialogs/host.h"
#include "dialogs/map_marker.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/input.h"
#include "engine/objects.h"
#include "engine/window_variants.h"
#include "model/building.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/host.h"
#include "model/random_names.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/move_commands.h"
#include "rules/unit_movement.h"

namespace {

constexpr int kColour = 239;
constexpr int32_t kNameFieldId = 902;
// The order target cell, stored as 16-bit values, so SetOrderTargetCell truncates wider inputs.
// The founding check, the dialog's marker and FoundColonyNow all read it.
int16_t gTargetX = 0, gTargetY = 0;

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }

// Calls from a button act on the unit window's unit. Calls with a null button act on the first
// selected thing, or on nothing if that thing is not a unit.
Unit* OrderedUnit(Button* button) {
  if (button) return FindUnit(UnitWindowUnitId());
  Thing* t = FirstSelectedUnit();
  return t && t->kind == kKindUnit ? static_cast<Unit*>(t) : nullptr;
}

// Runs on both an asked close and a deletion, so the marker that FoundColonyDialog sets is removed
// however the dialog goes away.
int FoundDialogClosing(Window* /*w*/, int code) {
  if (code == kCloseAsked || code == kCloseDeleting) SetMapMarker(kMapMarkerOff, -1, -1);
  return 0;
}

// The user value is 1 for the OK button and 0 for Cancel, as FoundColonyDialog registers them. The
// name buffer is one byte longer than the field and zero-filled, so the copied text stays
// terminated.
int32_t OnFoundDialogButton(Button* button, int32_t ok) {
  Window* w = button->GetWindow();
  if (ok) {
    char name[kColonyNameField + 1] = {};
    WinCopyControlText(w, kNameFieldId, name, sizeof name);
    FoundColonyNow(name);
  }
  if (w) w->Close();
  return 0;
}

}  // namespace

// Walks the whole thing store, skips empty entries, and matches the argument against GetType() of
// the playing seat's units.
int32_t FortifyUnitsOfClass(int32_t unitClass) {
  const int32_t seat = PlayingSeat();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindUnit && t->owner == seat && t->GetType() == unitClass) t->SetOrder(kOrderAutomatic);
  }
  return 0;
}

int32_t OrderFortifyOrFound(Button* button, int32_t order) {
  Unit* unit = OrderedUnit(button);
  if (!unit) return 0;
  // Toggle: a unit already on this order is stopped, any other unit gets the order. The unit
  // window's fortify button then takes the label and status text for the new state, if the button
  // is found.
  if (order == kOrderAutomatic) {
    ShowAdvice(unit->unitClass == 1 ? 20 : 19);
    const char* label;
    const char* status;
    if (unit->GetOrder() == kOrderAutomatic) {
      StopUnit(unit);
      label = ColonyText("TM63");
      status = ColonyText("TM64");
    } else {
      unit->SetOrder(kOrderAutomatic);
      label = ColonyText("TM65");
      status = ColonyText("TM66");
    }
    if (auto* b = static_cast<Button*>(WinFindInWindow(kFortifyButtonId, kUnitWindowId))) {
      WinSetButtonText(b, label);
      WinSetText(b, status);
    }
    return 0;
  }
  // Founding: if the unit has a map object, the target cell comes from its position, using the
  // same conversion as SetOrderTarget. Otherwise the previous target cell stays.
  if (order == 5) {
    if (DisplayObject* o = DialogsHooks().FindThingObject(unit->GetId()))
      SetOrderTargetCell((o->x - 64) / kWorldUnitsPerCell, (o->y - 64) / kWorldUnitsPerCell);
    char text[kIssueTextSize] = "";
    // An apply-phase founding with no name only checks the cell, and a result of 0 opens the name
    // dialog. The button is disabled whatever that result is.
    if (IssueFoundColony(kPhaseApply, text, PlayingSeat(), unit->GetId(), nullptr, gTargetX, gTargetY) == 0)
      FoundColonyDialog(button, 0);
    if (button) button->SetEnabled(0);
    return 0;
  }
  unit->SetOrder(order);
  return 0;
}

// Each thing carried by this unit gets an apply-phase move to no container as a check. Only things
// that pass it are moved in the turn-update phase, and the button is disabled once any of them
// leaves.
int32_t UnloadAll(Button* button, int32_t /*unused*/) {
  Unit* unit = OrderedUnit(button);
  if (!unit) return 0;
  ShowAdvice(unit->unitClass == 0 ? 21 : 22);
  const ThingId self = unit->GetId();
  const int32_t seat = PlayingSeat();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry e = ThingListAt(i);
    if (!e.thing || e.thing->container != self) continue;
    if (MoveIntoContainer(kPhaseApply, nullptr, seat, kNoThing, e.id) != 0) continue;
    MoveIntoContainer(kPhaseTurnUpdate, nullptr, seat, kNoThing, e.id);
    if (button) button->SetEnabled(0);
  }
  return 0;
}

// World point to cell: subtract 64, then divide by the cell size using integer division.
int32_t SetOrderTarget(int32_t worldX, int32_t worldY) {
  SetOrderTargetCell((worldX - 64) / kWorldUnitsPerCell, (worldY - 64) / kWorldUnitsPerCell);
  return 0;
}
void SetOrderTargetCell(int32_t cellX, int32_t cellY) {
  gTargetX = int16_t(cellX);
  gTargetY = int16_t(cellY);
}
void GetOrderTargetCell(int32_t* cellX, int32_t* cellY) {
  *cellX = gTargetX;
  *cellY = gTargetY;
}

// The popup is anchored to the calling button's window when there is one. Its height is trimmed at
// the end to fit the controls that were added.
int32_t FoundColonyDialog(Button* button, int32_t /*mode*/) {
  Rect anchor{};
  const Rect* anchorPtr = nullptr;
  if (Window* from = button ? button->GetWindow() : nullptr) {
    anchor = from->rect;
    anchorPtr = &anchor;
  }
  PopupWindow* w = WinNewPopup(160, 90, ColonyText("TM67"), anchorPtr, FoundDialogClosing, 1);
  if (!w) return 0;
  WinSetId(w, kFoundColonyDialogId);
  WinSetAdviceTopic(w, 555);
  int32_t y = 30;
  WinAddLabel(w, ColonyText("TM68"), 139, kColour, 10, y, 140);
  y += 16;
  // Prefilled with a random name for the playing seat. The edit field limits input to
  // kColonyNameMax characters.
  char name[kColonyNameField] = {};
  RandomColonyName(name, PlayingSeat());
  if (EditField* field = WinAddEditField(w, name, 3, kColour, kColonyNameMax, 25, y, 110, NoEditCallback(), NoEditUser())) {
    WinSetId(field, kNameFieldId);
    WinSetAdviceTopic(field, 92);
  }
  y += 20;
  if (Button* ok = WinAddTextButton(w, ColonyText("OKOK"), 10, y, 60, OnFoundDialogButton, 1)) {
    WinSetAdviceTopic(ok, 93);
    w->defaultButton = ok;
  }
  if (Button* cancel = WinAddTextButton(w, ColonyText("CANC"), 80, y, 60, OnFoundDialogButton, 0)) {
    WinSetAdviceTopic(cancel, 94);
    w->cancelButton = cancel;
  }
  // Rings mark the target cell while the dialog is open; FoundDialogClosing clears them.
  SetMapMarker(kMapMarkerRings, gTargetX, gTargetY);
  ShowAdvice(174);
  // By this point y is 30 + 16 + 20 = 66, so the window's bottom becomes its top plus 84.
  Rect r = w->rect;
  r.y2 = int16_t(r.y1 + y + 18);
  w->SetRect(r);
  return 0;
}

// The name is cut to kColonyNameMax characters into a zeroed buffer, and a null name becomes
// empty.
int32_t FoundColonyNow(const char* name) {
  ShowAdvice(17);
  const int32_t seat = PlayingSeat();
  char buffer[kColonyNameField + 1] = {};
  std::strncpy(buffer, name ? name : "", kColonyNameMax);
  char text[kIssueTextSize] = "";
  ThingId colony;
  // In scenario edit mode the colony is founded without a unit (kNoThing). Otherwise the unit
  // window's unit founds it.
  if (Host().IsScenarioEditMode())
    colony = IssueFoundColony(kPhaseTurnUpdate, text, seat, kNoThing, buffer, gTargetX, gTargetY);
  else
    colony = IssueFoundColony(kPhaseTurnUpdate, nullptr, seat, UnitWindowUnitId(), buffer, gTargetX, gTargetY);
  // The returned id becomes the selected colony and the owner of the city centre. The city centre
  // is placed in the same two steps as elsewhere: an apply phase, then a turn update.
  SelectedColonyId = colony;
  IssuePlaceBuilding(kPhaseApply, text, seat, colony, kCityCenterType, gTargetX, gTargetY, 1);
  IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, seat, colony, kCityCenterType, gTargetX, gTargetY, 1);
  DialogsHooks().RequestMapObjectScan();
  return 0;
}

// Converts the pointer from screen to world, then to a cell by plain division, without the 64
// offset that SetOrderTarget subtracts.
int32_t ToggleMapMarker() {
  const Point p = MousePosition();
  int32_t wx = p.x, wy = p.y;
  DialogsHooks().MapScreenToWorld(&wx, &wy);
  ToggleMapMarkerAt(wx / kWorldUnitsPerCell, wy / kWorldUnitsPerCell);
  return 0;
}
