/*
 * Builds the colony page in a city centre's building panel, its editor version and the population
 * and economy pop-ups, and turns their buttons and boxes into issued commands. ShowColonyPage lays
 * out the stock rows as empty labels with fixed ids (40 + commodity, 50 + commodity), plus the
 * upgrade box, the ship box and the planning button. RefreshColonyStockPanel then finds those
 * controls by id in the panel and fills them, so it only works once the page has been built. The
 * handlers call it again after each command they issue. In the scenario editor, EditorPage builds
 * spinners whose callbacks write the colony's store and population directly, with
 * ControlsUnderConstruction set while they are being made.
 */
#include "dialogs/colony_page.h"

#include <algorithm>
#include <string>

#include "dialogs/build_menu.h"
#include "dialogs/building_panel.h"
#include "dialogs/host.h"
#include "dialogs/panel_selection.h"
#include "dialogs/ship_design.h"
#include "dialogs/object_windows.h"
#include "dialogs/map_events.h"
#include "dialogs/status_panel.h"
#include "dialogs/unit_list.h"
#include "dialogs/trade_agreements.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/spinner.h"
#include "engine/window_variants.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/thing_store.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"
#include "rules/colony_projection.h"

int32_t ControlsUnderConstruction = 0;

namespace {

constexpr int kColour = 239;
// The value of the unit-class bits (buildingFlags masked by kBuildingUnitClassMask, shifted right
// by 4) that marks a ship in production; the ship box is ticked only when they equal 7.
constexpr int32_t kShipNibble = 7;
constexpr int32_t kStockLabelFirstId = 40;   // 40 + commodity
constexpr int32_t kChangeLabelFirstId = 50;  // 50 + commodity
// The commodity names before the stock figures, clear of the window's left edge.
constexpr int kCommodityLabelX = 5, kCommodityLabelWidth = 66;

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }
bool Editor() { return Host().IsScenarioEditMode() != 0; }
// Commodity names have consecutive string ids from "CO00", so commodity c's name is at that id
// plus c.
const char* CommodityName(int32_t c) { return GetString(MakeStringId("CO00") + StringId(c)); }

// The page colony comes from SelectedColonyId, not from the building passed to ShowColonyPage, so
// the pop-ups and spinner callbacks depend on the selection matching the page.
Colony* PageColony() { return ColonyById(SelectedColonyId); }

// The height a label's text takes, all its lines.
int32_t TextHeight(Label* label) { return label ? RectHeight(WinLabelTextRect(label)) : 0; }

// Every line of page text goes through here in colour 239. The label is returned so that callers
// can give it an id or measure its text height.
Label* Line(WindowObject* w, const std::string& text, int style, int x, int32_t y, int32_t width) {
  return WinAddLabel(w, text.c_str(), style, kColour, x, y, width);
}

// Whether the colony is the first of its owner's colonies in the thing list.
bool IsFirstColony(const Colony* colony) {
  // Walks the thing list in order and stops at the first colony of the same owner: the result is
  // true only if that colony is this one, and false when no colony of that owner is listed.
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.thing && e.thing->kind == kKindColony && e.thing->owner == colony->owner) return e.thing == colony;
  }
  return false;
}

// A stock's row label: the name set right in six places, with the language's colon.
std::string StockLabel(const char* name) { return DialogFormat(ColonyText("LBL1"), DialogFormat("%6s", name).c_str()); }
// Always signed and in parentheses: 5 gives "(+5)", 0 gives "(+0)", -3 gives "(-3)".
std::string Change(int32_t v) { return v >= 0 ? DialogFormat("(+%d)", v) : DialogFormat("(-%d)", -v); }

int32_t OnBuildButton(Button* button, int32_t) {
  OpenBuildMenu(button->GetWindow(), 0);
  return 0;
}
int32_t OnPopulationButton(Button* button, int32_t) { return ShowColonyPopulation(button); }
int32_t OnEconomyButton(Button* button, int32_t) { return ShowColonyEconomy(button); }
int32_t OnTradeButton(Button*, int32_t) {
  OpenTradeDialog();
  return 0;
}
int32_t OnUnitListButton(Button*, int32_t) {
  ShowObjectUnitList();
  return 0;
}
int32_t OnBuildingListButton(Button* button, int32_t colonyId) { return ShowBuildingList(button, colonyId); }
// After the upgrade call, the box's value is read back from the building's own upgrade state
// rather than left as clicked, so the tick shows what the building is actually doing.
int32_t OnUpgradeBoxOfPage(Button* box, int32_t) {
  UpgradeSelectedBuilding(box, 0);
  if (Building* b = BuildingById(SelectedBuildingId)) static_cast<ToggleButton*>(box)->value = b->IsUpgrading();
  return 1;
}
// As with the upgrade box, the tick is recomputed from the building's unit-class bits after the
// call, and is set only when they equal kShipNibble.
int32_t OnShipBoxOfPage(Button* box, int32_t) {
  OnShipBox(box);
  if (Building* b = BuildingById(SelectedBuildingId))
    static_cast<ToggleButton*>(box)->value = ((b->buildingFlags & kBuildingUnitClassMask) >> 4) == kShipNibble;
  return 1;
}

// ---- The editor page ----

void RefreshHousingLines(WindowObject* page, Colony* colony) {
  // Balance is housing minus total population. With housing 80 and population 100 the balance is
  // -20, so the page shows text Ex07 and "20"; with a balance of 0 or more it shows DSSP and the
  // balance itself.
  const int32_t balance = colony->GetHousing() - colony->GetTotalPopulation();
  if (auto* text = dynamic_cast<Label*>(WinFindControl(page, kHousingTextId)))
    WinSetLabelText(text, balance < 0 ? ColonyText("Ex07") : ColonyText("DSSP"));
  if (auto* value = dynamic_cast<Label*>(WinFindControl(page, kHousingValueId)))
    WinSetLabelText(value, DialogFormat("%d", balance < 0 ? -balance : balance).c_str());
}

// The user value is the commodity index. The new value goes straight into the store without
// issuing a command; nothing is written while the page is being built or when the colony has no
// store.
int32_t OnStoreSpinner(NumberSpinner* spinner, int32_t commodity) {
  if (ControlsUnderConstruction) return 1;
  if (CommodityLot* store = ColonyStore(PageColony())) store->amount[commodity] = spinner->value;
  return 1;
}

int32_t OnPopulationSpinner(NumberSpinner* spinner, int32_t) {
  if (ControlsUnderConstruction) return 1;
  Colony* colony = PageColony();
  if (!colony) return 1;
  // Population is written directly, and the housing lines are redrawn because their balance
  // depends on it.
  colony->population = spinner->value;
  RefreshHousingLines(spinner->GetWindow(), colony);
  return 1;
}

// The windows are closed before AbandonColony, and both selections are cleared afterwards so
// nothing keeps pointing at the removed colony. The map is then asked to rescan its objects.
int32_t OnEditorRemoveColony(Button* button, int32_t colonyId) {
  CloseParentWindow(button);
  CloseObjectWindow();
  AbandonColony(colonyId);
  SelectedColonyId = SelectedBuildingId = kNoThing;
  DialogsHooks().RequestMapObjectScan();
  return 0;
}

// Lays out the editor rows from y downwards: the title, the name and the level, then one row of 15
// per commodity with the label in the left half and a spinner in the right. Then come the
// population spinner, the housing lines and three centred buttons. It returns the y below the last
// button.
int32_t EditorPage(Window* panel, Colony* colony, Building* b, int32_t y, int32_t width) {
  const int32_t half = width / 2;
  ControlsUnderConstruction = 1;
  Line(panel, IsFirstColony(colony) ? ColonyText("CD16") : ColonyText("CD17"), 46, 0, y, width);
  y += 20;
  Line(panel, colony->name, 46, 0, y, width);
  y += 20;
  Line(panel, DialogFormat(ColonyText("TM57"), b->level), 139, 0, y, width);
  y += 18;
  CommodityLot* store = ColonyStore(colony);
  // Each spinner gets the id 30 + c and the user value c, so that OnStoreSpinner knows which
  // amount to set. Values run from 0 to CommodityLot::kCapacity with a page step of 100, and a
  // negative stored amount is shown as 0.
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    Line(panel, StockLabel(CommodityName(c)), 147, 0, y, half);
    auto* spin = new NumberSpinner(panel, 19, kColour, half + 5, y, half - 15, 12, kSpinNoNegative, OnStoreSpinner, c);
    WinSetId(spin, kStoreSpinnerFirstId + c);
    WinSetAdviceTopic(spin, 557);
    WinSpinSetMax(spin, CommodityLot::kCapacity);
    WinSpinSetPageStep(spin, 100);
    WinSpinSetValue(spin, std::max(0, store ? store->amount[c] : 0));
    y += 15;
  }
  Line(panel, StockLabel(ColonyText("Ex08")), 147, 0, y, half);
  auto* people = new NumberSpinner(panel, 19, kColour, half + 5, y, half - 15, 12, kSpinNoNegative, OnPopulationSpinner, 0);
  WinSetId(people, kEditorPopulationId);
  WinSetAdviceTopic(people, 558);
  WinSpinSetMax(people, CommodityLot::kCapacity);
  WinSpinSetPageStep(people, 100);
  WinSpinSetValue(people, std::max(0, colony->population));
  y += 18;
  // The housing lines start empty with their ids and are filled by RefreshHousingLines, the same
  // function that updates them whenever the population spinner changes.
  WinSetId(Line(panel, "", 139, 0, y, half + 20), kHousingTextId);
  WinSetId(Line(panel, "", 19, half + 25, y, half - 30), kHousingValueId);
  RefreshHousingLines(panel, colony);
  y += 20;
  // The three editor buttons carry the colony id as their user value, which their handlers
  // receive.
  const int32_t id = colony->GetId();
  if (Button* remove = WinAddTextButton(panel, ColonyText("CD22"), half - 55, y, 110, OnEditorRemoveColony, id))
    WinSetAdviceTopic(remove, 559);
  y += 17;
  if (Button* units = WinAddTextButton(panel, ColonyText("MC59"), half - 55, y, 110, OnUnitListButton, id))
    WinSetAdviceTopic(units, 560);
  y += 17;
  if (Button* buildings = WinAddTextButton(panel, ColonyText("XX10"), half - 55, y, 110, OnBuildingListButton, id))
    WinSetAdviceTopic(buildings, 561);
  y += 20;
  ControlsUnderConstruction = 0;
  return y;
}

// Makes a 120-wide button centred on half. The advice topic is set only when the button was
// created, and the result may be null, so callers check it before using it further.
Button* PageButton(Window* panel, const char* text, int32_t half, int32_t y, ButtonFn action, int32_t user,
                   int32_t topic) {
  Button* b = WinAddTextButton(panel, text, half - 60, y, 120, action, user);
  if (b) WinSetAdviceTopic(b, topic);
  return b;
}

}  // namespace

// Adds nothing and returns y unchanged unless the building exists and its colony can be found. The
// panel id is set before the editor branch, and RefreshColonyStockPanel checks that id before
// filling anything.
int32_t ShowColonyPage(Window* panel, ThingId buildingId, int32_t y, int32_t width) {
  Building* b = BuildingById(buildingId);
  Colony* colony = b ? ColonyOfBuilding(b) : nullptr;
  if (!colony) return y;
  WinSetId(panel, kColonyPageId);
  if (Editor()) return EditorPage(panel, colony, b, y, width);
  const int32_t half = width / 2;
  const int32_t id = colony->GetId();
  // A raided colony shows only the CD12 heading and three lines of text: no stock rows, upgrade
  // box or command buttons. RefreshColonyStockPanel also returns early for raided colonies.
  if (colony->colonyFlags & kColonyRaided) {
    Line(panel, DialogFormat(ColonyText("CD12"), colony->name), 139, 0, y, width);
    y += 12;
    for (const char* line : {ColonyText("CD13"), ColonyText("CD14"), ColonyText("CD15")}) {
      Line(panel, line, 139, 0, y, width);
      y += 12;
    }
    y += 8;
  } else {
    Line(panel, IsFirstColony(colony) ? ColonyText("CD16") : ColonyText("CD17"), 46, 0, y, width);
    y += 20;
    Line(panel, colony->name, 46, 0, y, width);
    y += 20;
    Line(panel, DialogFormat(ColonyText("CD18"), b->level), 140, 0, y, width - 10);
    if (CheckBox* upgrade = WinAddCheckBox(panel, kColour, half + 60, y + 3, 14, 14, OnUpgradeBoxOfPage, 0)) {
      WinSetId(upgrade, kUpgradeBoxId);
      WinSetAdviceTopic(upgrade, 67);
      WinSetCheckedText(upgrade, ColonyText("CD19"));
    }
    y += 20;
    // The stock rows stand below the column captions, which may take two lines in a language.
    const int32_t stockHead = TextHeight(Line(panel, ColonyText("CD20"), 139, 20, y, half - 20));
    const int32_t changeHead = TextHeight(Line(panel, ColonyText("CD21"), 139, half + 20, y, half - 20));
    // With caption heights of 12 and 24, y moves down by max(14, 24 + 2) = 26; with both at 10 it
    // moves down by the minimum of 14.
    y += std::max(14, std::max(stockHead, changeHead) + 2);
    for (int32_t c = 0; c < kCommodityCount; ++c) {
      Line(panel, StockLabel(CommodityName(c)), 147, kCommodityLabelX, y, kCommodityLabelWidth);
      // The value labels are created empty at half - 29 (stock) and half + 25 (change), and
      // RefreshColonyStockPanel fills them by id.
      WinSetId(Line(panel, "", 19, half - 29, y, 34), kStockLabelFirstId + c);
      WinSetId(Line(panel, "", 19, half + 25, y, half - 45), kChangeLabelFirstId + c);
      y += 12;
    }
    y += 8;
    Button* build = PageButton(panel, ColonyText("MM8b"), half, y, OnBuildButton, 0, 68);
    if (build) {
      // The build command is only asked here, in kPhaseApply with a text buffer, for any building
      // type and no site. The button is enabled only on kIssueAllowed, and the text the check
      // writes is set on the button; commands are actually issued in kPhaseTurnUpdate.
      char text[kIssueTextSize] = "";
      build->SetEnabled(IssuePlaceBuilding(kPhaseApply, text, PlayingSeat(), id, kAnyBuildingType, kNoSite, 0, 0) ==
                        kIssueAllowed);
      WinSetText(build, text);
    }
    y += 17;
    PageButton(panel, ColonyText("CD01"), half, y, OnPopulationButton, 0, 37);
    y += 17;
    PageButton(panel, ColonyText("CD04"), half, y, OnEconomyButton, 0, 38);
    y += 17;
    PageButton(panel, ColonyText("CD08"), half, y, OnTradeButton, 0, 39);
    // Abandoning is offered only while the colony's level is 0.
    if (colony->GetLevel() == 0) {
      y += 17;
      PageButton(panel, ColonyText("CD22"), half, y, OnAbandonColonyButton, id, 40);
    }
    y += 17;
    // The planning button gets an id so that RefreshColonyStockPanel can relabel it from the
    // colony's flags.
    if (Button* plan = PageButton(panel, ColonyText("CD23"), half, y, OnPlanColonyButton, id, 41))
      WinSetId(plan, kPlanningButtonId);
  }
  // The unit list, building list and ship rows follow in both the raided and the normal layout,
  // using the half and id worked out above.
  y += 17;
  PageButton(panel, ColonyText("MC59"), half, y, OnUnitListButton, id, 320);
  y += 17;
  PageButton(panel, ColonyText("XX10"), half, y, OnBuildingListButton, id, 488);
  y += 45;
  Line(panel, ColonyText("CD24"), 147, 0, y, half + 66);
  if (CheckBox* ship = WinAddCheckBox(panel, kColour, width - 20, y, 14, 14, OnShipBoxOfPage, 0)) {
    WinSetId(ship, kShipBoxId);
    WinSetAdviceTopic(ship, 69);
    WinSetCheckedText(ship, ColonyText("CD25"));
  }
  // Fills the page just built. The refresh does nothing unless the selected building is a city
  // centre and the panel already has kColonyPageId.
  RefreshColonyStockPanel();
  return y + 20;
}

void RefreshColonyStockPanel() {
  if (Editor()) return;
  WindowObject* panel = BuildingPanelWindow();
  Building* b = BuildingById(SelectedBuildingId);
  // Returns without changes if there is no panel, the selected building is not a city centre, or
  // the panel holds some other page.
  if (!panel || !b || b->type != kCityCenterType || WinGetId(panel) != kColonyPageId) return;
  Colony* colony = ColonyOfBuilding(b);
  if (!colony || (colony->colonyFlags & kColonyRaided)) return;
  CommodityLot projected;
  // projected holds each commodity's expected change for the next turn, and only its amounts are
  // read.
  ProjectColonyStock(colony->GetId(), &projected);
  CommodityLot* store = ColonyStore(colony);
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    if (auto* stock = dynamic_cast<Label*>(WinFindControl(panel, kStockLabelFirstId + c)))
      WinSetLabelText(stock, DialogFormat("%d", store ? store->amount[c] : 0).c_str());
    const int32_t change = projected.amount[c];
    // With the export flag set, a change of 12 shows as "--  " while -4 still shows as "(-4)";
    // without the flag, 12 shows as "(+12)".
    const std::string text = change >= 0 && (colony->colonyFlags & kColonyExport) ? "--  " : Change(change);
    if (auto* label = dynamic_cast<Label*>(WinFindControl(panel, kChangeLabelFirstId + c)))
      WinSetLabelText(label, text.c_str());
  }
  const int32_t seat = PlayingSeat();
  char text[kIssueTextSize] = "";
  if (auto* upgrade = dynamic_cast<CheckBox*>(WinFindControl(panel, kUpgradeBoxId))) {
    upgrade->value = b->IsUpgrading();
    const bool allowed = IssueUpgradeBuilding(kPhaseApply, text, seat, b->GetId()) == kIssueAllowed;
    WinSetText(upgrade, text);
    // The box stays enabled while an upgrade is running even if a new one would not be allowed, so
    // a running upgrade can still be unticked.
    upgrade->SetEnabled(allowed || upgrade->value);
  }
  if (auto* ship = dynamic_cast<CheckBox*>(WinFindControl(panel, kShipBoxId))) {
    ship->value = ((b->buildingFlags & kBuildingUnitClassMask) >> 4) == kShipNibble;
    // A trial ship with attributes of 5 at the building's level, used only to ask whether a ship
    // may be built. The text buffer is cleared because the upgrade check may already have written
    // into it.
    const uint8_t attributes[4] = {5, 5, 5, 5};
    text[0] = '\0';
    const bool allowed = IssueBuildShip(kPhaseApply, text, seat, b->GetId(), b->level, -1, 0, kNoThing, attributes, 5, 5,
                                        "", 0, nullptr) == kIssueAllowed;
    WinSetText(ship, text);
    ship->SetEnabled(allowed || ship->value);
  }
  if (auto* plan = dynamic_cast<Button*>(WinFindControl(panel, kPlanningButtonId))) {
    // The label is A041 when the colony is not planning, CTRA when it is planning and automatic,
    // and CTRB when it is planning but not automatic.
    const char* label = ColonyText("A041");
    if (colony->colonyFlags & kColonyPlanning)
      label = (colony->colonyFlags & kColonyAutomatic) ? ColonyText("CTRA") : ColonyText("CTRB");
    WinSetButtonText(plan, label);
  }
}

int32_t OnAbandonColonyButton(Button* button, int32_t colonyId) {
  // The abandon command goes into the turn update and its result is not checked. The windows are
  // then closed, the map's target click is disarmed and the status panel opens.
  IssueAbandonColony(kPhaseTurnUpdate, nullptr, PlayingSeat(), colonyId);
  CloseParentWindow(button);
  CloseObjectWindow();
  DialogsHooks().DisarmTargetClick();
  OpenStatusPanel();
  return 0;
}

int32_t OnPlanColonyButton(Button* button, int32_t colonyId) {
  Colony* colony = ColonyById(colonyId);
  if (!colony) return 0;
  const int32_t seat = PlayingSeat();
  // The first press sets the planning flag locally and issues automatic off. Later presses issue
  // automatic on or off as the opposite of the current flag.
  if (colony->colonyFlags & kColonyPlanning) {
    IssueSetColonyAutomatic(kPhaseTurnUpdate, nullptr, seat, colonyId, (colony->colonyFlags & kColonyAutomatic) ? 0 : 1);
  } else {
    // colonyFlags is 8 bits wide, hence the cast after the OR.
    colony->colonyFlags = uint8_t(colony->colonyFlags | kColonyPlanning);
    IssueSetColonyAutomatic(kPhaseTurnUpdate, nullptr, seat, colonyId, 0);
  }
  char report[kColonyTextSize] = "";
  // The colony AI steps write a report that becomes the button's text and a map tip. When the
  // panel holds the colony page, the refresh below then relabels the same button by its flags.
  DialogsHooks().RunColonyAiSteps(report, colony);
  WinSetButtonText(button, report);
  DialogsHooks().ShowMapTip(report);
  RefreshColonyStockPanel();
  return 0;
}

int32_t OnShipBox(WindowObject* /*box*/) {
  Building* b = BuildingById(SelectedBuildingId);
  if (!b) return 1;
  // Any nonzero unit-class bits count as production in progress, not only the ship value.
  // Withdrawing issues a build with level 0 and all-zero attributes.
  if (b->buildingFlags & kBuildingUnitClassMask) {
    const uint8_t attributes[4] = {0, 0, 0, 0};
    IssueBuildShip(kPhaseTurnUpdate, nullptr, PlayingSeat(), b->GetId(), 0, -1, 0, kNoThing, attributes, 0, 0, "", 0,
                   nullptr);
    RefreshColonyStockPanel();
  } else {
    ShowShipDesign(kNoThing);
  }
  return 1;
}

int32_t OnShipDesignButton(Button* /*button*/, ThingId shipId) {
  ShowShipDesign(shipId);
  return 0;
}

int32_t ShowColonyPopulation(Button* button) {
  Colony* colony = PageColony();
  if (!colony) return 0;
  // When there is a button, the pop-up is anchored to its window's rectangle; without one, no
  // anchor is passed.
  const Rect anchor = button ? button->GetWindow()->rect : Rect{0, 0, 0, 0};
  PopupWindow* w = WinNewPopup(265, 200, ColonyText("CD01"), button ? &anchor : nullptr, NoCloseFn(), 1);
  if (!w) return 0;
  WinSetId(w, kPopulationPopupId);
  WinSetAdviceTopic(w, 97);
  int32_t y = 30;
  Line(w, DialogFormat(ColonyText("CD02"), colony->name), 140, 10, y, 245);
  y += 20;
  auto row = [&](const std::string& label, int32_t value, const std::string& change) {
    Line(w, label, 3, 10, y, 150);
    Line(w, DialogFormat("%d", value), 19, 160, y, 50);
    if (!change.empty()) Line(w, change, 3, 215, y, 40);
    y += 12;
  };
  // The change is reckoned on a copy of the crops, so the store stays as it is.
  CommodityLot* store = ColonyStore(colony);
  int32_t crops = store ? store->amount[kCrops] : 0;
  char explanation[kColonyTextSize] = "";
  const int32_t change = colony->ComputePopulationChange(&crops, explanation);
  row(ColonyText("Amlp"), colony->population, Change(change));
  const int32_t units = colony->CountUnitsInside();
  // Text Amu1 is used for exactly one unit inside and Amup for any other count, including 0.
  row(DialogFormat(ColonyText(units == 1 ? "Amu1" : "Amup"), units), colony->GetUnitPopulation(), "");
  // The rule is drawn 4 above the current y, in the previous row's lower space, and the total row
  // starts 4 further down.
  Line(w, "-----", 19, 160, y - 4, 50);
  y += 4;
  row(ColonyText("Amtp"), colony->GetTotalPopulation(), "");
  row(ColonyText("Ammp"), colony->GetHousing(), Change(colony->GetHousingGain()));
  row(ColonyText("Amld"), colony->GetJobs(), DialogFormat("(+%d)", colony->GetJobsGain()));
  // Population minus jobs, which is negative when there are more jobs than people.
  row(ColonyText("Amrl"), colony->population - colony->GetJobs(), "");
  // Worked: a population of 250 shows 3, and a population of 0 shows 1.
  row(ColonyText("CD03"), colony->population / 100 + 1, "");
  y += 8;
  Line(w, explanation, 11, 5, y, 255);
  return 0;
}

int32_t ShowColonyEconomy(Button* button) {
  Colony* colony = PageColony();
  if (!colony) return 0;
  const Rect anchor = button ? button->GetWindow()->rect : Rect{0, 0, 0, 0};
  PopupWindow* w = WinNewPopup(455, 200, ColonyText("CD04"), button ? &anchor : nullptr, NoCloseFn(), 1);
  if (!w) return 0;
  WinSetId(w, kEconomyPopupId);
  WinSetAdviceTopic(w, 98);
  int32_t y = 30;
  Line(w, DialogFormat(ColonyText("CD02"), colony->name), 140, 5, y, 270);
  Line(w, ColonyText("CD05"), 140, 285, y, 80);
  y += 20;
  Line(w, ColonyText("CD06"), 139, 65, y, 120);
  Line(w, ColonyText("CD07"), 139, 185, y, 100);
  Line(w, ColonyText("CD08"), 139, 285, y, 80);
  Line(w, ColonyText("CD09"), 139, 365, y, 80);
  y += 16;
  // Everything is reckoned on copies: opening the window changes nothing in the colony.
  CommodityLot* store = ColonyStore(colony);
  int32_t crops = store ? store->amount[kCrops] : 0;
  const int32_t before = crops;
  colony->ComputePopulationChange(&crops, nullptr);
  // The crops eaten are the copy's drop: 500 before and 420 after gives 80, which is added to the
  // crops upkeep column.
  const int32_t eaten = before - crops;
  CommodityLot stock, upkeep, output, trade, projected;
  // The stock copy takes the store's amounts only when a store exists.
  if (store) std::copy(std::begin(store->amount), std::end(store->amount), std::begin(stock.amount));
  colony->ComputeProduction(&stock, &upkeep, &output);
  ProjectTradeBalance(colony, &trade);
  ProjectColonyStock(colony->GetId(), &projected);
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    Line(w, CommodityName(c), 3, 5, y, 60);
    Line(w, DialogFormat("%d", output.amount[c]), 19, 15, y, 100);
    Line(w, DialogFormat(ColonyText("CD10"), colony->GetOutput(c)), 3, 122, y, 33);
    // Upkeep is shown negated: crops upkeep of 30 with 80 eaten shows -110.
    Line(w, DialogFormat("%d", -upkeep.amount[c] - (c == kCrops ? eaten : 0)), 19, 155, y, 100);
    Line(w, DialogFormat("%d", trade.amount[c]), 11, 285, y, 80);
    const int32_t change = projected.amount[c];
    // Zero or more gets an explicit plus, so 0 shows as "+0" and -7 as "-7".
    Line(w, DialogFormat(change >= 0 ? "+%d" : "%d", change), 11, 365, y, 80);
    y += 12;
  }
  y += 20;
  Line(w, ColonyText("CTR5"), 147, 0, y, 267);
  if (CheckBox* exportBox = WinAddCheckBox(w, kColour, 272, y, 14, 14, OnExportBox, 0)) {
    exportBox->value = (colony->colonyFlags & kColonyExport) ? 1 : 0;
    WinSetAdviceTopic(exportBox, 562);
  }
  y += 18;
  Line(w, DialogFormat(ColonyText("CTR6"), GetColonyWealth(colony->GetId())), 11, 5, y, 445);
  return 0;
}

int32_t OnExportBox(Button* box, int32_t /*user*/) {
  Colony* colony = PageColony();
  if (!colony) return 0;
  // Issues the export flag's opposite. The box is then set from the flag as it stands after the
  // call rather than simply flipped, and the refresh redraws the change column, where export hides
  // gains.
  IssueSetColonyExport(kPhaseTurnUpdate, nullptr, PlayingSeat(), colony->GetId(),
                       (colony->colonyFlags & kColonyExport) ? 0 : 1);
  if (box) static_cast<ToggleButton*>(box)->value = (colony->colonyFlags & kColonyExport) ? 1 : 0;
  RefreshColonyStockPanel();
  return 1;
}
