/*
 * Builds the unit window and the information window, which share one window pointer, gShared, with
 * gShown recording which kind it holds. OpenUnitWindow closes whatever is open and picks a
 * position: the right edge for a new unit, otherwise the open window's spot or the one saved at
 * the last close. It then shows foreign units in the information window and builds the rest in
 * BuildOneUnit. Tick re-reads the unit to refresh the gauge and the found, fortify and unload
 * buttons. An asked close saves the position and issues a rename, and in the editor a unit is
 * deleted together with everything inside it.
 */
#include "dialogs/object_windows.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "dialogs/advisor.h"
#include "dialogs/host.h"
#include "dialogs/ship_design.h"
#include "dialogs/map_events.h"
#include "dialogs/status_panel.h"
#include "dialogs/unit_list.h"
#include "dialogs/unit_orders.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/window_variants.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/map_sites.h"
#include "rules/move_commands.h"
#include "rules/unit_movement.h"

namespace {

// Colour index passed to every label, edit field and check box these windows add.
constexpr int kColour = 239;
// The advice of the unit window's Troops and Cargo buttons: topics of their own, apart from
// 231 and 232, which explain two check boxes of the options window.
constexpr int32_t kTroopsListAdvice = 181;
constexpr int32_t kCargoListAdvice = 182;
// Which kind of window gShared holds; kPanel is set by the building panel through
// NoteObjectPanelOpened.
enum class Shown { kNone, kInfo, kUnit, kPanel };

// The one window pointer of the group; its address is given to each new window as its tracking
// slot.
Window* gShared = nullptr;
Shown gShown = Shown::kNone;

// The unit window's module state.
ThingId gUnitId = kNoThing;
// The unit the last single-unit window showed, or kNoThing after a window for several units; it
// decides whether a position is reused.
ThingId gLastUnit = kNoThing;
// Top-left corner of the unit window at its last asked close; starts at 50,50 and is reset there
// by ResetObjectWindows.
int16_t gSavedX = 50, gSavedY = 50;
// Cached id of the first unit inside the shown unit, used by the unload button so each tick need
// not scan the thing list.
ThingId gFirstCargoId = kNoThing;
// Movement gauge of the open unit window; it is nulled on an asked close and before each new
// window, so Tick only writes to a live gauge.
Gauge* gGauge = nullptr;
// Set by MarkUnitListChanged so the next tick looks up the cargo again.
bool gUnitListChanged = false;


int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }
bool Editor() { return Host().IsScenarioEditMode() != 0; }

void SetHeight(Window* w, int32_t height) { SetWindowHeight(w, height); }

// The NS01 string run is indexed by the seat's nation; a negative nation falls back to the first
// entry.
const char* NationName(int32_t seat) {
  const int32_t nation = PlayerNation(seat);
  return GetString(MakeStringId("NS01") + StringId(nation < 0 ? 0 : nation));
}

// The cell under a unit's position, less half a cell on each axis.
void UnitCell(const Unit* unit, int32_t* cx, int32_t* cy) {
  *cx = (WorldInt(unit->x) - 64) / kWorldUnitsPerCell;
  *cy = (WorldInt(unit->y) - 64) / kWorldUnitsPerCell;
}

// ---- The unit window's tick ----

void RefreshFoundButton(Window* w, Unit* unit) {
  // Runs the found-colony order in its apply phase as a check: the unit may found only when it
  // answers kIssueAllowed, and the text it writes becomes the button's text.
  auto* button = static_cast<Button*>(WinFindControl(w, kFoundColonyButtonId));
  if (!button) return;
  int32_t cx = 0, cy = 0;
  UnitCell(unit, &cx, &cy);
  SetOrderTargetCell(cx, cy);
  char text[kIssueTextSize] = "";
  const int32_t check = IssueFoundColony(kPhaseApply, text, PlayingSeat(), unit->GetId(), nullptr, cx, cy);
  button->SetEnabled(check == kIssueAllowed);
  WinSetText(button, text);
}

void RefreshUnloadButton(Window* w, Unit* unit) {
  auto* button = static_cast<Button*>(WinFindControl(w, kUnloadButtonId));
  if (!button) return;
  // The cargo lookup is redone only when the list changed, the cached thing is gone, or it has
  // left this unit.
  Thing* first = gFirstCargoId == kNoThing ? nullptr : FindThing(gFirstCargoId);
  if (gUnitListChanged || !first || first->container != unit->GetId()) {
    FirstUnitInside(unit->GetId(), &gFirstCargoId);
    gUnitListChanged = false;
  }
  // Unload is enabled only when there is cargo and moving the first cargo unit out to no container
  // passes the apply-phase check, which returns 0 when allowed.
  const bool can = gFirstCargoId != kNoThing &&
                   MoveIntoContainer(kPhaseApply, nullptr, PlayingSeat(), kNoThing, gFirstCargoId) == 0;
  button->SetEnabled(can);
}

// Refreshes the unit window from its unit; it also runs when a close is skipped and at the end of
// BuildOneUnit.
void Tick(Window* w) {
  Unit* unit = FindUnit(gUnitId);
  // A unit that is gone (lost, disbanded) or used up (a settler taken into the colony it
  // founds, until the turn update removes it) takes its window along.
  if (!unit || (unit->unitClass == kClassSettler && (unit->unitFlags & kUnitFounding))) {
    // Closes only while the shared pointer still holds this unit window for this unit, so a
    // leftover tick cannot close a different window.
    if (gLastUnit == gUnitId && gShared == w && gShown == Shown::kUnit) CloseObjectWindow();
    return;
  }
  if (gGauge) WinGaugeSetValue(gGauge, unit->movesLeft);
  RefreshFoundButton(w, unit);
  // A unit with no order gets the not-fortified label and text again, and the label is rewritten
  // only when it differs.
  if (auto* fortify = static_cast<Button*>(WinFindControl(w, kFortifyButtonId)); fortify && unit->GetOrder() == 0) {
    if (fortify->label != GetString(MakeStringId("TM63"))) WinSetButtonText(fortify, ColonyText("TM63"));
    WinSetText(fortify, ColonyText("TM64"));
  }
  RefreshUnloadButton(w, unit);
}

// Close callback of the unit window: a skipped close only refreshes, an asked close saves the
// position and commits a rename, and any other code is ignored. It always returns 0.
int UnitWindowClosing(Window* w, int code) {
  if (code == kCloseSkipped) {
    Tick(w);
    return 0;
  }
  if (code != kCloseAsked) return 0;
  gSavedX = w->rect.x1;
  gSavedY = w->rect.y1;
  gGauge = nullptr;
  if (Unit* unit = FindUnit(gUnitId)) {
    // Compares at most the name size, so an unchanged name issues no rename; the rename is issued
    // in the turn-update phase.
    const char* typed = WinControlText(w, kUnitNameFieldId);
    if (typed && std::strncmp(typed, unit->GetName(), Unit::kNameSize) != 0)
      IssueRenameUnit(kPhaseTurnUpdate, nullptr, PlayingSeat(), gUnitId, typed);
  }
  // Clears the kind only while the shared pointer still holds this window, since another window of
  // the group may already have taken it.
  if (gShared == w) gShown = Shown::kNone;
  return 0;
}

// Deletes, depth first, everything inside the thing and then the thing; a container loop is
// cut where it closes.
void DeleteDeep(ThingId id, std::set<ThingId>* seen) {
  // An id already in the set returns at once, which cuts container loops and repeat visits.
  if (!seen->insert(id).second) return;
  // After each deletion the scan starts over, since the thing list may have changed. It ends when
  // a full pass finds no unvisited content. For example, a ship holding a leader with two soldiers
  // loses the soldiers first, then the leader, then the ship.
  for (bool found = true; found;) {
    found = false;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry e = ThingListAt(i);
      if (e.thing && e.thing->container == id && !seen->count(e.id)) {
        DeleteDeep(e.id, seen);
        found = true;
        break;
      }
    }
  }
  Thing* t = FindThing(id);
  if (!t) return;
  // Units are destroyed through their own Destroy; other things are unregistered and their object
  // freed with its slot.
  if (t->kind == kKindUnit) {
    t->Destroy();
  } else {
    UnregisterThing(id);
    DestroyThingObject(t, kDestroyFreeSlot);
  }
}

// Editor delete button: the id is read before the window closes, then the unit and its whole
// contents are deleted and the map objects rescanned.
int32_t OnDeleteUnit(Button* /*button*/, int32_t /*user*/) {
  const ThingId id = gUnitId;
  CloseObjectWindow();
  Thing* t = FindThing(id);
  // Only a unit that still exists is deleted.
  if (!t || t->kind != kKindUnit) return 0;
  std::set<ThingId> seen;
  DeleteDeep(id, &seen);
  gUnitId = kNoThing;
  DialogsHooks().RequestMapObjectScan();
  return 0;
}

// The box's user value is the flag bit. It is toggled on the unit, the box is set from the new
// state, and 1 is returned.
int32_t OnUnitFlagBox(Button* box, int32_t bit) {
  Unit* unit = FindUnit(gUnitId);
  if (!unit) return 0;
  unit->unitFlags = uint8_t(unit->unitFlags ^ bit);
  static_cast<ToggleButton*>(box)->value = (unit->unitFlags & bit) ? 1 : 0;
  return 1;
}

int32_t OnFoundButton(Button* button, int32_t) {
  // Founding and fortifying share one order helper and are told apart by the order code passed.
  OrderFortifyOrFound(button, 5);
  return 0;
}
int32_t OnFortifyButton(Button* button, int32_t) {
  OrderFortifyOrFound(button, kOrderAutomatic);
  return 0;
}
int32_t OnUnloadButton(Button* button, int32_t) {
  UnloadAll(button, 0);
  return 0;
}
int32_t OnUnitListButton(Button*, int32_t) {
  ShowObjectUnitList();
  return 0;
}
int32_t OnShipUpgradeButton(Button*, int32_t) {
  ShowShipDesign(gUnitId);
  return 0;
}

// A label across the full window width, starting at x 0.
Label* AddLine(Window* w, const std::string& text, int style, int32_t y) {
  return WinAddLabel(w, text.c_str(), style, kColour, 0, y, RectWidth(w->rect));
}

// Lays out the single-unit window top to bottom, with y as the next free row. The height comes
// from the final y, and a closing Tick brings the buttons up to date.
void BuildOneUnit(Window* w, Unit* unit) {
  const int32_t width = kUnitWindowWidth;
  const bool ship = unit->unitClass == kClassShip;
  const bool leader = unit->unitClass == kClassLeader;
  int32_t y = 35;
  gUnitId = unit->GetId();
  WinSetAdviceTopic(w, ObjectAdviceTopic(unit));
  // Only ships and leaders get a name field; UnitWindowClosing reads it back through
  // kUnitNameFieldId.
  if (ship || leader) {
    WinAddLabel(w, ColonyText("TM72"), 147, kColour, 5, y, 40);
    EditField* name = WinAddEditField(w, unit->GetName(), 3, kColour, kColonyNameMax, 48, y, 117,
                                      NoEditCallback(), NoEditUser());
    if (name) {
      WinSetId(name, kUnitNameFieldId);
      WinSetAdviceTopic(name, ship ? 91 : 107);
    }
    y += 15;
  }
  y += 5;
  AddLine(w, DialogFormat(ColonyText("TM57"), unit->level), 139, y);
  y += 20;
  if (ship) {
    AddLine(w, DialogFormat(ColonyText("TM73"), unit->CountContents(), unit->GetMaxContents()), 139, y);
    y += 20;
  } else if (leader) {
    AddLine(w, DialogFormat(ColonyText("TM74"), unit->GetCapacity() - unit->GetCargoLoad(), unit->GetCapacity()), 139, y);
    y += 20;
    AddLine(w, DialogFormat(ColonyText("TOMA"), unit->damage, unit->level + 1), 139, y);
    y += 20;
  }
  AddLine(w, ColonyText("TM75"), 139, y);
  y += 15;
  // The gauge is centred at x 85 and its half width is the allowance in 1500ths, scaled by the
  // movement setting: 10/7 for setting 0, 10/15 for setting 2. For example, an allowance of 30000
  // gives 20, which becomes 28 under setting 0, so the gauge spans 57 to 113.
  const int32_t allowance = unit->GetMoveAllowance();
  int32_t half = allowance / 1500;
  const int32_t movement = LiveSettings().movement;
  if (movement == 0) half = half * 10 / 7;
  else if (movement == 2) half = half * 10 / 15;
  gGauge = new Gauge(w, 85 - half, y, 2 * half, 12, 52);
  // The maximum is kept at least 1 so a zero allowance still gives the gauge a range.
  gGauge->max = allowance > 0 ? allowance : 1;
  gGauge->value = unit->movesLeft;
  WinAddLabel(w, "0%", 3, kColour, 85 - half - 20, y, 20);
  WinAddLabel(w, "100", 3, kColour, 85 + half + 5, y, 35);
  y += 20;
  if (unit->IsMilitaryUnit()) {
    AddLine(w, ColonyText("TM76"), 139, y);
    y += 15;
    WinAddLabel(w, ColonyText("TM77"), 3, kColour, 30, y, 85);
    // Military rows show level + 1, and on the next row level − damage + 1.
    WinAddLabel(w, DialogFormat("%d", unit->level + 1).c_str(), 3, kColour, 120, y, 40);
    y += 15;
    WinAddLabel(w, ColonyText("TM78"), 3, kColour, 30, y, 85);
    WinAddLabel(w, DialogFormat("%d", unit->level - unit->damage + 1).c_str(), 3, kColour, 120, y, 40);
    y += 20;
  }
  if (ship) {
    auto* s = static_cast<Ship*>(unit);
    const int32_t seat = unit->owner;
    // Each ship row adds the owner's site bonus to an attribute, and the first also adds a fixed
    // bias; the ship level is shown as stored.
    const struct {
      const char* id;
      int32_t value;
    } rows[] = {
        {ColonyText("TM79"), s->attributes[0] + Ship::kFirstAttributeBias + SiteBonusType30(seat, 1)},
        {ColonyText("TOMC"), s->attributes[2] + SiteBonusType30(seat, 2)},
        {ColonyText("TOMD"), s->attributes[3] + SiteBonusType30(seat, 3)},
        {ColonyText("TOME"), s->shipLevel},
    };
    for (const auto& row : rows) {
      WinAddLabel(w, row.id, 19, kColour, 0, y, 120);
      WinAddLabel(w, DialogFormat(ColonyText("TOMB"), row.value).c_str(), 66, kColour, 126, y, 30);
      y += 15;
    }
    y += 10;
  }
  const int32_t order = unit->GetOrder();
  // Orders 1 and 2 show one note and an engaged unit another; the row's 20 pixels are taken either
  // way.
  if (order == 1 || order == 2) AddLine(w, ColonyText("TM80"), 139, y);
  else if (unit->unitFlags & kUnitEngaged) AddLine(w, ColonyText("TM81"), 139, y);
  y += 20;
  if (leader || ship) {
    Button* b = WinAddTextButton(w, leader ? ColonyText("MC50") : ColonyText("MC51"), 20, y, 130, OnUnitListButton, 0);
    if (b) WinSetAdviceTopic(b, leader ? kTroopsListAdvice : kCargoListAdvice);
    y += 17;
  }
  if (unit->unitClass == kClassSettler) {
    Button* b = WinAddTextButton(w, ColonyText("TM67"), 20, y, 130, OnFoundButton, 0);
    if (b) {
      WinSetAdviceTopic(b, 82);
      WinSetId(b, kFoundColonyButtonId);
    }
    y += 17;
  }
  if (unit->unitClass == kClassExplorer || leader) {
    const bool fortified = order == kOrderAutomatic;
    Button* b = WinAddTextButton(w, fortified ? ColonyText("TM65") : ColonyText("TM63"), 20, y, 130, OnFortifyButton, 0);
    if (b) {
      WinSetText(b, fortified ? ColonyText("TM66") : ColonyText("TM64"));
      WinSetAdviceTopic(b, leader ? 19 : 20);
      WinSetId(b, kFortifyButtonId);
    }
    y += 17;
  }
  if (leader || ship) {
    // The upgrade button appears only on a ship that has upgrade points.
    if (ship && static_cast<Ship*>(unit)->upgradePoints > 0) {
      Button* up = WinAddTextButton(w, ColonyText("TOMF"), 20, y, 130, OnShipUpgradeButton, 0);
      if (up) WinSetAdviceTopic(up, 318);
      y += 20;
    }
    Button* b = WinAddTextButton(w, leader ? ColonyText("TM87") : ColonyText("TM88"), 20, y, 130, OnUnloadButton, 0);
    if (b) {
      WinSetAdviceTopic(b, leader ? 21 : 22);
      WinSetId(b, kUnloadButtonId);
      // Enabled at build time when the unit holds any unit; the same lookup primes the cached
      // cargo id.
      b->SetEnabled(FirstUnitInside(unit->GetId(), &gFirstCargoId) != nullptr);
    }
    y += 20;
  }
  y += 10;
  // The editor deletes outright. In play the same text labels a check box for the remove flag,
  // with a second box for the stays-automatic flag.
  if (Editor()) {
    Button* b = WinAddTextButton(w, ColonyText("TOMG"), 5, y, 75, OnDeleteUnit, 0);
    if (b) WinSetAdviceTopic(b, 409);
  } else {
    WinAddLabel(w, ColonyText("TOMG"), 19, kColour, 25, y, 80);
    CheckBox* remove = WinAddCheckBox(w, kColour, 5, y, 15, 15, OnUnitFlagBox, kUnitRemove);
    if (remove) {
      remove->value = (unit->unitFlags & kUnitRemove) ? 1 : 0;
      WinSetAdviceTopic(remove, 409);
    }
    y += 18;
    WinAddLabel(w, ColonyText("TR54"), 19, kColour, 0, y, 145);
    CheckBox* stays = WinAddCheckBox(w, kColour, 150, y, 15, 15, OnUnitFlagBox, kUnitStaysAuto);
    if (stays) {
      stays->value = (unit->unitFlags & kUnitStaysAuto) ? 1 : 0;
      WinSetAdviceTopic(stays, 410);
    }
  }
  (void)width;
  // The window ends 25 pixels below the last row.
  SetHeight(w, y + 25);
  Tick(w);
}

}  // namespace

// Keeps the top edge and sets the bottom to top plus height through SetRect.
void SetWindowHeight(Window* window, int32_t height) {
  Rect r = window->rect;
  r.y2 = int16_t(r.y1 + height);
  window->SetRect(r);
}

// ---- The shared pointer ----

Window* ObjectWindow() { return gShared; }
Window** ObjectWindowSlot() { return &gShared; }

// The pointer and kind are cleared even when no window was open.
void CloseObjectWindow() {
  if (gShared) WinCloseTracked(static_cast<TrackedWindow*>(gShared));
  gShared = nullptr;
  gShown = Shown::kNone;
}

void CloseObjectInfoWindow() {
  if (gShared && gShown == Shown::kInfo) CloseObjectWindow();
}

void NoteObjectPanelOpened() { gShown = Shown::kPanel; }

UnitWindowMemory GetUnitWindowMemory() { return UnitWindowMemory{gLastUnit, gSavedX, gSavedY}; }

// Forgets the window pointer without closing it and restores every field to its starting value.
void ResetObjectWindows() {
  gShared = nullptr;
  gShown = Shown::kNone;
  gUnitId = gLastUnit = gFirstCargoId = kNoThing;
  gSavedX = gSavedY = 50;
  gGauge = nullptr;
  gUnitListChanged = false;
}

ThingId UnitWindowUnitId() { return gUnitId; }
void SetUnitWindowUnitId(ThingId id) { gUnitId = id; }
void MarkUnitListChanged() { gUnitListChanged = true; }

// Scans the thing list in order, so the result is the earliest listed unit in the container.
Unit* FirstUnitInside(ThingId containerId, ThingId* outId) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.thing && e.thing->kind == kKindUnit && e.thing->container == containerId) {
      if (outId) *outId = e.id;
      return static_cast<Unit*>(e.thing);
    }
  }
  if (outId) *outId = kNoThing;
  return nullptr;
}

// ---- Advice topics ----

int32_t ObjectAdviceTopic(Thing* thing) {
  // Foreign units get 326, own units a topic by class (14 for other military units), and own
  // buildings one from the table. Foreign buildings get 158 when native and 325 otherwise; any
  // found topic is also shown.
  if (!thing) return -1;
  int32_t topic = -1;
  const bool own = thing->owner == PlayingSeat();
  if (thing->kind == kKindUnit) {
    if (!own) {
      topic = 326;
    } else {
      switch (thing->GetType()) {
        case kClassLeader: topic = 11; break;
        case kClassExplorer: topic = 13; break;
        case kClassSettler: topic = 15; break;
        case kClassShip: topic = 12; break;
        default: topic = thing->IsMilitaryUnit() ? 14 : -1;
      }
    }
  } else if (thing->kind == kKindBuilding) {
    if (!own) {
      topic = thing->owner == kNativeOwner ? 158 : 325;
    } else {
      // Indexed by building type 0 to 11, with 18 for any other type; for example, type 3 gives
      // 25.
      static const int32_t kTopics[12] = {23, 27, 24, 25, 25, 26, 30, 31, 28, 29, 32, 518};
      const int32_t type = thing->GetType();
      topic = type >= 0 && type < 12 ? kTopics[type] : 18;
    }
  }
  if (topic != -1) ShowAdvice(topic);
  return topic;
}

// ---- The information window ----

int32_t ShowObjectInfo(Thing* thing) {
  // Any object window is closed first, so this window replaces a unit window or a panel.
  CloseObjectWindow();
  if (!thing) return 0;
  const int32_t width = kInfoWindowWidth;
  // A native-owned thing whose container is a village shows the village's summary instead of its
  // own.
  Colony* village = thing->owner == kNativeOwner ? ColonyById(thing->container) : nullptr;
  const bool native = village && dynamic_cast<Village*>(village);
  const char* title = native ? ColonyText("TOM1") : thing->GetTypeName();
  Window* w = WinNewTitledWindow(kScreenWidth - width, 70, width, 90, title ? title : "", &gShared, NoCloseFn());
  if (!w) return 0;
  gShown = Shown::kInfo;
  WinSetId(w, kInfoWindowId);
  int32_t y = 25;
  if (native) {
    auto* v = static_cast<Village*>(village);
    WinSetAdviceTopic(w, 327);
    y += 10;
    // Each row stands below the text above it, which may take several lines in a language.
    y = RowBelowLabel(AddLine(w, v->name, 140, y), y, 20);
    if (v->villageFlags & kVillageFederated) y = RowBelowLabel(AddLine(w, ColonyText("TOM2"), 139, y), y, 20);
    const int32_t seat = PlayingSeat();
    // A seat outside the attitude table counts as 100. Below 100 gives one mood, 120 and up
    // another, and anything between the third.
    const int32_t attitude = seat >= 0 && seat < kSeatCount ? v->attitude[seat] : 100;
    const char* mood = attitude < 100 ? ColonyText("TM01") : attitude >= 120 ? ColonyText("TM02") : ColonyText("TM03");
    y = RowBelowLabel(AddLine(w, mood, 139, y), y, 20);
    const int32_t warriors = v->fullWarriors;
    // Warrior bands are under 10, under 20, under 30, and the rest; for example, 25 warriors pick
    // nsz3.
    const char* size = warriors < 10   ? ColonyText("nsz1")
                       : warriors < 20 ? ColonyText("nsz2")
                       : warriors < 30 ? ColonyText("nsz3")
                                       : ColonyText("nsz4");
    y = RowBelowLabel(AddLine(w, DialogFormat("%s %s", ColonyText("nsiz"), size), 139, y), y, 20);
    SetHeight(w, y);
    return 0;
  }
  const bool nativeOwner = thing->owner == kNativeOwner;
  if (thing->kind == kKindBuilding) {
    Colony* colony = ColonyById(thing->container);
    y += 5;
    AddLine(w, DialogFormat(ColonyText("TM15"), colony ? colony->name : ""), 140, y);
    y += 20;
    AddLine(w, DialogFormat(ColonyText("TM16"), GetPlayerName(thing->owner)), 139, y);
    WinSetAdviceTopic(w, 325);
  } else {
    y += 5;
    AddLine(w, DialogFormat(ColonyText("TM14"), GetPlayerName(thing->owner)), 139, y);
    WinSetAdviceTopic(w, 326);
  }
  // Native-owned things get no nation row.
  if (!nativeOwner) {
    y += 15;
    AddLine(w, DialogFormat("%s %s", ColonyText("MC41"), NationName(thing->owner)), 139, y);
  }
  y += 18;
  const int32_t type = thing->GetType();
  // Only military units, ships and leaders list their troops by kind.
  if (thing->kind == kKindUnit && (thing->IsMilitaryUnit() || type == kClassShip || type == kClassLeader)) {
    int32_t infantry = 0, cavalry = 0, artillery = 0;
    const int32_t total = CountUnitKinds(thing, &infantry, &cavalry, &artillery);
    AddLine(w, DialogFormat(ColonyText("TM17"), total), 139, y);
    y += 15;
    // The kinds line can hold three parts and gets 30 pixels; with no troops only 20 are added.
    if (total != 0) {
      AddLine(w, DialogFormat(ColonyText("TM21"), infantry ? ColonyText("TM18") : "", cavalry ? ColonyText("TM19") : "",
                        artillery ? ColonyText("TM20") : ""),
              139, y);
      y += 30;
    } else {
      y += 20;
    }
  }
  SetHeight(w, y);
  return 0;
}

// ---- The unit window ----

void OpenUnitWindow(Thing* thing) {
  // With null, counts the selected units and keeps the last one found; with a thing, only a unit
  // opens a window.
  Unit* unit = nullptr;
  int32_t count = 0;
  if (!thing) {
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t && t->kind == kKindUnit && IsSelected(t)) {
        ++count;
        unit = static_cast<Unit*>(t);
      }
    }
    if (!unit) return;
  } else {
    if (thing->kind != kKindUnit) return;
    unit = static_cast<Unit*>(thing);
    count = 1;
  }
  if (IsStatusPanelOpen()) CloseStatusPanel();
  int32_t x = -1, y = -1;
  // An open window hands its position on before it closes.
  if (gShared) {
    x = gShared->rect.x1;
    y = gShared->rect.y1;
    CloseObjectWindow();
  }
  const char* title = "";
  if (count == 1) {
    // A different unit goes to the right edge. The same unit keeps the open window's spot, or the
    // saved one when nothing was open.
    if (unit->GetId() != gLastUnit) {
      x = kScreenWidth - kUnitWindowWidth;
      y = 50;
    } else if (y < 0) {
      x = gSavedX;
      y = gSavedY;
    }
    gLastUnit = unit->GetId();
    title = unit->GetTypeName();
  } else {
    // With several units there is no last unit, so the next single-unit window starts at the right
    // edge.
    gLastUnit = kNoThing;
    if (y < 0) {
      x = kScreenWidth - kUnitWindowWidth;
      y = 50;
    }
  }
  // A foreign unit gets the information window; gLastUnit has already been updated above.
  if (unit->owner != PlayingSeat()) {
    ShowObjectInfo(unit);
    return;
  }
  DataWindow* w = WinNewDataWindow(x, y, kUnitWindowWidth, 200, title ? title : "", unit, unit->GetId(), &gShared,
                                   UnitWindowClosing);
  if (!w) return;
  gShown = Shown::kUnit;
  WinSetId(w, kUnitWindowId);
  gUnitListChanged = false;
  gGauge = nullptr;
  // With several units only a count line is shown; the height is the label's bottom (45 when no
  // label came back) plus 10.
  if (count > 1) {
    Label* label = AddLine(w, DialogFormat(ColonyText("MM2a"), count), 139, 5);
    SetHeight(w, (label ? label->rect.y2 : 45) + 10);
    return;
  }
  BuildOneUnit(w, unit);
}
