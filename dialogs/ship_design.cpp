// The window keeps one total when it opens, the design value: the points already bought into
// the four attributes (at their costs) plus the unspent ones. The free points are that total
// less what the spinners now hold, and each spinner may rise only as far as the free points
// pay for.
#include "dialogs/ship_design.h"

#include <string>

#include "dialogs/build_menu.h"
#include "dialogs/colony_page.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "dialogs/text_ids.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/spinner.h"
#include "engine/window.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/debug_switches.h"
#include "model/host.h"
#include "model/players.h"
#include "model/random_names.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"
#include "rules/map_sites.h"

namespace {

constexpr int kColour = 239;
constexpr int32_t kWidth = 250;
// Index into the owner's skill levels that sets a new ship's points and the built ship's level.
constexpr int32_t kShipSkill = 6;
// A building of this type adds the owner's counted type-28 sites to the level and to the starting
// values in NewShipDesign.
constexpr int32_t kShipyardType = 10;

// The four rows in window order, with their costs and label texts.
struct Row {
  // cost is the number of points one step of the row's spinner uses; label is the row's text id,
  // formatted with that cost.
  int32_t id, cost;
  const char* label;
};
constexpr Row kRows[4] = {{kShipCapacityId, 2, "MSCB"}, {kShipFirstId, 5, "MSCC"},
                          {kShipMovementId, 3, "MSCD"}, {kShipFourthId, 2, "MSCE"}};

// Set when the window opens to the unspent points plus each opening value times its row cost. The
// spin callback and ReadDesign subtract what the spinners hold from it. Example: 10 points with
// capacity 5, first 3, movement 3 and fourth 0 gives 10 + 10 + 15 + 9 + 0 = 44.
int32_t gDesignValue = 0;

const char* Text(const char* id) { return GetString(TextId(id)); }
int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }

// Zero when the seat has no economy record.
int32_t ShipSkill(int32_t seat) {
  const PlayerEconomy* e = GetPlayerEconomy(seat);
  return e ? e->skillLevel[kShipSkill] : 0;
}

// Null when no control has the id or when that control is not a spinner.
NumberSpinner* Spinner(Window* w, int32_t id) { return dynamic_cast<NumberSpinner*>(WinFindControl(w, id)); }

// Adds the points the spinners now hold at their row costs; a missing spinner adds nothing.
int32_t Spent(Window* w) {
  int32_t spent = 0;
  for (const Row& r : kRows)
    if (NumberSpinner* s = Spinner(w, r.id)) spent += s->value * r.cost;
  return spent;
}

void ShowFreePoints(Label* label, int32_t free) {
  WinSetLabelText(label, DialogFormat(Text("MSC8"), free).c_str());
}

}  // namespace

// Starting values rise with the counted sites, and the points rise with the colony level plus
// sites and with the owner's skill. Example: default nation, level 3, a shipyard with 2 sites and
// skill 4 give level 5, points 2*4 + 8*5 = 48, capacity 7, first 5, movement 2 and fourth 2.
// Nation 5 gets 16*5 + 3*4 = 92 points, capacity 10 and first 6 instead. A building without a
// colony gives all zeros.
ShipDesign NewShipDesign(ThingId buildingId) {
  Building* b = BuildingById(buildingId);
  Colony* colony = b ? ColonyOfBuilding(b) : nullptr;
  if (!colony) return {0, 0, 0, 0, 0};
  const int32_t owner = b->owner;
  const int32_t skill = ShipSkill(owner);
  const int32_t sites = b->type == kShipyardType ? CountSitesType28(owner, 1) : 0;
  const int32_t level = colony->GetLevel() + sites;
  ShipDesign d{0, sites + 5, sites + 3, sites, sites};
  switch (PlayerNation(owner)) {
    case 4: d.points = 2 * skill + 9 * level; break;
    case 5:
      d.points = 16 * level + 3 * skill;
      d.capacity = sites + 8;
      d.first = sites + 4;
      break;
    default: d.points = 2 * skill + 8 * level; break;
  }
  // The debug switch doubles the points after the nation's formula has been applied.
  if (IsDebugSwitchOn(kDebugShipPoints)) d.points *= 2;
  return d;
}

void ShowShipDesign(ThingId shipId) {
  // -1 asks for a new ship of the selected building; the design is computed before the building is
  // checked, and a missing building opens nothing.
  if (shipId == kNoThing) {
    const ShipDesign d = NewShipDesign(SelectedBuildingId);
    if (!BuildingById(SelectedBuildingId)) return;
    OpenShipDesignWindow(kNoThing, d.points, d.capacity, d.first, d.movement, d.fourth);
    return;
  }
  auto* ship = dynamic_cast<Ship*>(FindThing(shipId));
  if (!ship) return;
  // A ship stores its attributes as first, capacity, movement, fourth; the window takes capacity
  // first and shows the first attribute with its bias added.
  OpenShipDesignWindow(shipId, ship->upgradePoints, ship->attributes[1],
                       ship->attributes[0] + Ship::kFirstAttributeBias, ship->attributes[2], ship->attributes[3]);
}

void OpenShipDesignWindow(ThingId shipId, int32_t points, int32_t capacity, int32_t first, int32_t movement,
                          int32_t fourth) {
  // Only one design window exists at a time: an open one is raised and the new arguments are
  // dropped, so gDesignValue stays in step with the spinners on screen.
  if (Window* old = WinFindWindow(kShipDesignWindowId)) {
    WinBringToFront(old);
    return;
  }
  Window* w = WinNewWindow(20, 30, kWidth, 260, 0, 0, nullptr);
  if (!w) return;
  WinMakeModal(w);
  WinSetId(w, kShipDesignWindowId);
  WinSetAdviceTopic(w, 547);
  const bool fresh = shipId == kNoThing;
  Label* title = WinAddLabel(w, Text(fresh ? "MSC9" : "MSCA"), 46, kColour, 0, 10, kWidth);
  // Rows start 10 below the title's text, counting 15 for its height when the label could not be
  // made.
  int y = 10 + (title ? RectHeight(WinLabelTextRect(title)) : 15) + 10;
  if (fresh) {
    // A new ship gets a name field prefilled with a random name for the playing seat, taking at
    // most one character less than the name buffer.
    char name[kRandomNameSize] = {};
    RandomShipName(name, PlayingSeat());
    if (EditField* field = WinAddEditField(w, name, 3, kColour, kRandomNameSize - 1, 65, y, 120,
                                           NoEditCallback(), 0)) {
      WinSetId(field, kShipNameFieldId);
      WinSetAdviceTopic(field, 548);
    }
    y += 25;
  }
  const int32_t values[4] = {capacity, first, movement, fourth};
  gDesignValue = points;
  for (int32_t i = 0; i < 4; ++i) {
    const Row& r = kRows[i];
    gDesignValue += values[i] * r.cost;
    WinAddLabel(w, DialogFormat(Text(r.label), r.cost).c_str(), 3, kColour, 10, y, 140);
    auto* s = new NumberSpinner(w, 11, kColour, 160, y, 60, 17, kSpinClamp, OnShipDesignSpin, 0);
    WinSetId(s, r.id);
    WinSetAdviceTopic(s, 549 + i);  // capacity, crew drill, speed, hull
    // The minimum is the opening value, so bought points cannot be taken back. The maximum spends
    // every free point on this row; for example, capacity 5 at cost 2 with 10 points gives 5 +
    // 10/2 = 10.
    WinSpinSetMin(s, values[i]);
    WinSpinSetMax(s, values[i] + points / r.cost);
    s->value = values[i];
    WinSetLabelText(s, std::to_string(values[i]).c_str());
    y += 22;
  }
  y += 5;
  // The spin callback finds this label by its id and returns early without it, so the maxima are
  // updated only while the label exists.
  Label* free = WinAddLabel(w, "", 139, kColour, 50, y, 150);
  if (free) {
    WinSetId(free, kShipFreePointsId);
    ShowFreePoints(free, points);
  }
  // A new ship's OK builds the ship; an existing ship's OK carries the ship id as the callback's
  // user value.
  Button* ok = fresh ? WinAddTextButton(w, "OK", 85, y + 20, 80, OnBuildShipOk, 0)
                     : WinAddTextButton(w, "OK", 85, y + 20, 80, OnShipUpgradeOk, shipId);
  if (ok) {
    WinSetId(ok, kShipDesignOkId);
    WinSetAdviceTopic(ok, 553);
    w->defaultButton = ok;
  }
  // The height follows the last row: the OK button at y + 20, plus its height and a margin.
  SetWindowHeight(w, y + 50);
}

// Each change re-derives every maximum from the shared total, so spending on one row lowers what
// the others may reach. Example with a total of 44: raising capacity to 7 spends 38 and leaves 6,
// so first's maximum drops to 3 + 6/5 = 4. A negative remainder counts as zero for the maxima but
// is shown as it is.
int32_t OnShipDesignSpin(NumberSpinner* /*spinner*/, int32_t /*user*/) {
  Window* w = WinFindWindow(kShipDesignWindowId);
  auto* free = w ? dynamic_cast<Label*>(WinFindControl(w, kShipFreePointsId)) : nullptr;
  // Returns 1 without changes when the window, the label or any spinner is missing.
  if (!free) return 1;
  for (const Row& r : kRows)
    if (!Spinner(w, r.id)) return 1;
  const int32_t left = gDesignValue - Spent(w);
  for (const Row& r : kRows) {
    NumberSpinner* s = Spinner(w, r.id);
    WinSpinSetMax(s, s->value + (left > 0 ? left : 0) / r.cost);
  }
  ShowFreePoints(free, left);
  return 1;
}

namespace {
// The four values in record order (first as shown, capacity, movement, fourth) and the free
// points; false when a control is missing.
bool ReadDesign(Window* w, uint8_t attributes[4], int32_t* free) {
  // Window rows run capacity, first, movement, fourth; the record puts first before capacity, so
  // this order swaps those two.
  const int32_t order[4] = {kShipFirstId, kShipCapacityId, kShipMovementId, kShipFourthId};
  for (int32_t i = 0; i < 4; ++i) {
    NumberSpinner* s = Spinner(w, order[i]);
    if (!s) return false;
    // Each value is truncated to a byte.
    attributes[i] = uint8_t(s->value);
  }
  *free = gDesignValue - Spent(w);
  return true;
}
}  // namespace

int32_t OnBuildShipOk(Button* /*button*/, int32_t /*user*/) {
  Window* w = WinFindWindow(kShipDesignWindowId);
  if (!w) return 0;
  uint8_t attributes[4];
  int32_t free = 0;
  if (!ReadDesign(w, attributes, &free)) return 0;
  const int32_t seat = PlayingSeat();
  const int32_t skill = ShipSkill(seat);
  // The built ship's level is one below the skill and never below zero; skill 4 gives 3.
  const int32_t shipLevel = skill > 0 ? skill - 1 : 0;
  char name[kRandomNameSize] = {};
  // Only a new ship reaches this handler, and only a new ship's window holds the name field.
  WinCopyControlText(w, kShipNameFieldId, name, kRandomNameSize);
  Building* b = BuildingById(SelectedBuildingId);
  if (Host().IsScenarioEditMode()) {
    // The editor places the ship at once where its shipyard stands, or else at the map view's
    // centre, at the palette's level.
    int32_t x = 0, y = 0;
    if (b) {
      x = WorldInt(b->x);
      y = WorldInt(b->y);
    } else {
      Host().GetMapViewCentre(&x, &y);
    }
    IssueBuildShip(kPhaseTurnUpdate, nullptr, seat, kNoThing, EditorColonySize, x, y, kNoThing, attributes,
                   shipLevel, free, name, 1, nullptr);
  } else if (b) {
    IssueBuildShip(kPhaseTurnUpdate, nullptr, seat, b->GetId(), b->level, -1, 0, kNoThing, attributes, shipLevel,
                   free, name, 0, nullptr);
  }
  RefreshColonyStockPanel();
  w->Close();
  return 0;
}

int32_t OnShipUpgradeOk(Button* /*button*/, int32_t shipId) {
  Window* w = WinFindWindow(kShipDesignWindowId);
  if (!w) return 0;
  uint8_t attributes[4];
  int32_t free = 0;
  if (!ReadDesign(w, attributes, &free)) return 0;
  // The unspent remainder is sent along with the attributes.
  IssueShipAttributes(kPhaseTurnUpdate, nullptr, shipId, free, attributes);
  w->Close();
  return 0;
}

void ShowCombatOdds(int32_t thingId) { ShowShipDesign(thingId); }
