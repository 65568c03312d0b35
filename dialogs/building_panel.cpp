/*
 * Opens and updates the panel for one building of a colony. ShowBuildingPanel resolves the
 * building and its colony, stores both in SelectedBuildingId and SelectedColonyId, and closes the
 * status panel and any earlier object window. It then opens a window in ObjectWindowSlot with
 * PanelClosing as its close function. ProductionSection picks the part for the building's type.
 * Every control callback looks the building up again through SelectedBuildingId, so that id must
 * be set before any control can fire. A callback posts its order in the turn-update phase, reads
 * its tick back from the building, and then calls RefreshProductionChoices, which runs the
 * apply-phase checks again to enable or disable the other controls.
 */
#include "dialogs/building_panel.h"

#include <algorithm>
#include <string>

#include "dialogs/advisor.h"
#include "dialogs/host.h"
#include "dialogs/map_windows.h"
#include "dialogs/panel_selection.h"
#include "dialogs/training.h"
#include "dialogs/colony_page.h"
#include "dialogs/object_windows.h"
#include "dialogs/map_events.h"
#include "dialogs/status_panel.h"
#include "dialogs/unit_list.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/window_variants.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_commands.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/colony_founding.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/players.h"
#include "model/terrain_yield.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"
#include "rules/map_sites.h"

namespace {

constexpr int kColour = 239;
// A Nibble value at or above this ticks the ship box, while the unit boxes tick on an exact class
// + 1.
constexpr int32_t kShipNibble = 7;
// The military rows in their order, with their box ids 81, 82, 83.
constexpr int32_t kMilitaryClasses[3] = {kClassInfantry, kClassCavalry, kClassArtillery};

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }
bool Editor() { return Host().IsScenarioEditMode() != 0; }
// Every box compares this field with class + 1 to tell whether that class is the one ordered.
int32_t Nibble(const Building* b) { return (b->buildingFlags & kBuildingUnitClassMask) >> 4; }

// The level a unit ordered at the building gets: the chosen unit level of a type-7 building,
// else (and while none is chosen) the building's level.
int32_t UnitLevelOf(const Building* b) {
  if (b->type == kDefenceType && b->productionDetail != 0) return b->productionDetail;
  return b->level;
}

// Only tests the order in kPhaseApply: text receives the explanation, and the result equals
// kIssueAllowed when the order could be given.
int32_t CheckBuildUnit(char* text, Building* b, int32_t unitClass) {
  return IssueBuildUnit(kPhaseApply, text, PlayingSeat(), b->GetId(), unitClass, UnitLevelOf(b), -1, 0, kNoThing, 0,
                        nullptr);
}

// For example, 1234 gives "12.34" and 5 gives "0.05".
std::string Hundredths(int32_t v) { return DialogFormat("%d.%02d", v / 100, v % 100); }

// Pixels a line across the whole panel keeps from each side.
constexpr int kEdge = 2;

Label* Line(WindowObject* w, const std::string& text, int style, int x, int32_t y) {
  // A line that starts left of kEdge is pushed in and trimmed by kEdge on both sides. With a width
  // of 200, x = 0 gives a label from 2 to 198, 196 wide, and x = 48 gives one from 48 to 200, 152
  // wide.
  const int32_t right = RectWidth(w->rect) - (x < kEdge ? kEdge : 0);
  return WinAddLabel(w, text.c_str(), style, kColour, std::max(x, kEdge), y, right - std::max(x, kEdge));
}

// The height a label's text takes beyond its first line, when it wraps in its width.
int32_t ExtraLines(const Label* label) {
  // A label that failed to be added adds no height.
  if (!label) return 0;
  const TextBlock block{0, 0, label->width, uint8_t(kColour), label->style, label->labelText.c_str()};
  const Rect* r = MeasureText(&block);
  // For example, a text measuring 30 pixels high with a 10-pixel line height gives 20.
  return r ? std::max(0, RectHeight(*r) - FontLineHeight(label->style)) : 0;
}

// A line placed at y; y then moves past it by the step and by the lines its text wraps onto. A
// text that wraps keeps a whole line's height under its last line, so that the next line's
// letters do not run into its own.
void Place(WindowObject* w, const std::string& text, int style, int x, int32_t* y, int32_t step) {
  // For example, with a step of 12, a line height of 10 and 10 extra, y grows by max(12, 10) + 10
  // = 22. A text that does not wrap moves y by 12 only.
  const int32_t extra = ExtraLines(Line(w, text, style, x, *y));
  *y += (extra > 0 ? std::max(step, int32_t(FontLineHeight(style))) : step) + extra;
}

// Without the rank, the bonus passed is 0, which is how the goods building's line is made.
std::string OutputLine(Building* b, int32_t commodity, bool withRank) {
  return ProducerOutputLine(b->GetTerrainModifier(commodity), withRank ? ComputeRankBonus(b) : 0, withRank,
                            b->GetSiteBonus());
}

// When the building is gone this returns null, and every callback then does nothing and returns 0.
Building* PanelBuilding() { return BuildingById(SelectedBuildingId); }

int32_t OnProductionBox(Button* box, int32_t unitClass) {
  Building* b = PanelBuilding();
  if (!b) return 0;
  if (b->type == kDefenceType) ShowAdvice(190);
  PostUnitProduction(unitClass);
  // The tick is read back from the building after the order, so it shows what the order actually
  // left, not the click.
  static_cast<ToggleButton*>(box)->value = Nibble(b) == unitClass + 1;
  RefreshProductionChoices(box->GetWindow(), unitClass);
  RefreshColonyStockPanel();
  return 1;
}

int32_t OnLevelChoice(Button* choice, int32_t /*user*/) {
  Building* b = PanelBuilding();
  if (!b) return 0;
  // The chosen level is written straight into the building, with no order. UnitLevelOf then uses
  // it in every later check and order.
  b->productionDetail = uint8_t(WinChoiceKey(static_cast<ChoiceButton*>(choice)));
  return RefreshProductionChoices(choice->GetWindow(), 0);
}

int32_t OnDemolishBox(Button* box, int32_t /*user*/) {
  Building* b = PanelBuilding();
  if (!b) return 0;
  IssueDemolishBuilding(kPhaseTurnUpdate, nullptr, PlayingSeat(), b->GetId());
  // The tick follows the building's demolish-queued flag after the order has run.
  static_cast<ToggleButton*>(box)->value = (b->buildingFlags & kBuildingDemolishQueued) ? 1 : 0;
  RefreshProductionChoices(box->GetWindow(), 0);
  return 1;
}

int32_t OnUpgradeBox(Button* box, int32_t /*user*/) {
  // A non-null control keeps the current selection and makes UpgradeSelectedBuilding refresh this
  // panel.
  UpgradeSelectedBuilding(box, 0);
  if (Building* b = PanelBuilding()) static_cast<ToggleButton*>(box)->value = b->IsUpgrading();
  return 1;
}

int32_t OnTrainingButton(Button* /*button*/, int32_t /*user*/) {
  ShowTrainingDialog(SelectedBuildingId);
  return 0;
}

int32_t OnShipProductionBox(Button* box, int32_t /*user*/) {
  OnShipBox(box);
  // The tick is read back from the building's nibble after OnShipBox has run.
  if (Building* b = PanelBuilding()) static_cast<ToggleButton*>(box)->value = Nibble(b) >= kShipNibble;
  return 1;
}

// Withdraws a building placed this turn: its order leaves the queue, its level-0 costs go back
// to the store, its cells are freed and it is gone.
int32_t OnWithdrawButton(Button* button, int32_t /*user*/) {
  Building* b = PanelBuilding();
  if (!b) return 0;
  // The placement order for this building is found by its id at kPlaceIdOffset. In the editor
  // there may be none, and the building is still withdrawn.
  uint8_t* queued = FindQueuedRecord(kCmdPlaceBuilding, kPlaceIdOffset, b->GetId());
  if (!queued && !Editor()) return 0;
  // Only outside the editor is each commodity's level-0 cost added back to the colony's store.
  if (!Editor())
    if (Colony* colony = ColonyOfBuilding(b))
      for (int32_t c = 0; c < kCommodityCount; ++c)
        AddToColonyStore(colony, c, BuildingTypeCost(b->owner, b->type, 0, c));
  Host().SendThingObjectMessage(b->GetId(), 3);
  if (queued) RemoveCommand(queued);
  b->Destroy();
  // The selection is cleared before the windows close, so no later callback finds the withdrawn
  // building.
  SelectedBuildingId = kNoThing;
  CloseParentWindow(button);
  CloseObjectWindow();
  return 0;
}

// A production check box with its check: enabled when the order may be given or is given.
CheckBox* ProductionBox(Window* w, const char* label, int32_t y, int32_t id, int32_t unitClass, Building* b,
                        const char* tickedText) {
  CheckBox* box = WinAddCheckBoxLabel(w, label, 10, y, RectWidth(w->rect) - 15, OnProductionBox, unitClass);
  if (!box) return nullptr;
  if (id) WinSetId(box, id);
  // A box stays enabled while it is ticked even if the check now refuses, so a given order can
  // always be unticked.
  box->value = Nibble(b) == unitClass + 1;
  char text[kIssueTextSize] = "";
  const bool allowed = CheckBuildUnit(text, b, unitClass) == kIssueAllowed;
  box->SetEnabled(allowed || box->value);
  WinSetText(box, text);
  WinSetCheckedText(box, tickedText);
  return box;
}

// Only crops, wood, goods, gold and metal buildings reach this. The first three each match one
// table row, and gold and metal fall through to the combined mines part.
int32_t ProducerSection(Window* w, Building* b, Colony* colony, int32_t y) {
  const int32_t type = b->type;
  CommodityLot* store = ColonyStore(colony);
  // A colony without a store shows 0 of each commodity.
  auto stock = [&](int32_t c) { return store ? store->amount[c] : 0; };
  // The last value line takes a step of 20, which leaves a gap before the output line.
  auto value = [&](const std::string& text, bool last) { Place(w, text, 66, 48, &y, last ? 20 : 12); };
  struct Producer {
    int32_t type, commodity;
    const char *header, *building, *colony;
  };
  static const Producer kSingles[] = {
      {kCropsType, kCrops, "TM22", "TM23", "TM24"},
      {kWoodType, kWood, "TM32", "TM33", "TM34"},
      {kGoodsType, kGoods, "TM35", "TM36", "TM37"},
  };
  for (const Producer& p : kSingles) {
    if (p.type != type) continue;
    Line(w, ColonyText(p.header), 140, 0, y);
    y += 18;
    value(DialogFormat(ColonyText(p.building), Hundredths(b->GetOutputX100(p.commodity)).c_str()), false);
    // The colony's output is truncated to whole units, so 1250 shows as 12, while the building's
    // output keeps its hundredths.
    value(DialogFormat(ColonyText(p.colony), colony->GetOutputX100(p.commodity) / 100), false);
    value(DialogFormat(ColonyText("TM25"), stock(p.commodity)), true);
    Place(w, OutputLine(b, p.commodity, type != kGoodsType), 139, 0, &y, 18);
    return y;
  }
  // The mines: metal and gold together.
  Line(w, ColonyText("TM47"), 140, 0, y);
  y += 18;
  Line(w, ColonyText("TM48"), 194, 30, y);
  y += 18;
  value(DialogFormat(ColonyText("TM49"), Hundredths(b->GetOutputX100(kMetal)).c_str(),
                     Hundredths(b->GetOutputX100(kGold)).c_str()),
        false);
  value(DialogFormat(ColonyText("TM50"), colony->GetOutputX100(kMetal) / 100, colony->GetOutputX100(kGold) / 100),
        false);
  value(DialogFormat(ColonyText("TM51"), stock(kMetal), stock(kGold)), true);
  // The output line is that of the building's own product, and both products' figures are shown
  // above it.
  Place(w, OutputLine(b, type == kMetalType ? kMetal : kGold, true), 139, 0, &y, 18);
  return y;
}

int32_t MilitarySection(Window* w, Building* b, Colony* colony, int32_t y) {
  const int32_t seat = PlayingSeat();
  const int32_t width = RectWidth(w->rect);
  // Shows the seat's military unit count against its cap.
  Line(w, DialogFormat(ColonyText("TOM3"), CountMilitaryUnits(seat), GetMilitaryUnitCap(seat)), 139, 0, y);
  y += 25;
  Line(w, ColonyText("TOM4"), 139, 0, y);
  DropDown* levels = WinAddDropDown(w, width / 2 - 35, y + 16, 70, OnLevelChoice);
  if (levels) {
    WinSetId(levels, kLevelChoiceId);
    WinSetAdviceTopic(levels, 556);
    // A building at level 0 offers only "--" with key 0. From level 1 up, items 1 to level are
    // listed and the key shown is the stored productionDetail.
    if (b->level < 1) {
      WinChoiceAddItem(levels, "--", 0, NoItemHelp());
    } else {
      for (int32_t i = 1; i <= b->level; ++i)
        WinChoiceAddItem(levels, DialogFormat(ColonyText("TOM5"), i).c_str(), i, NoItemHelp());
    }
    WinChoiceSetKey(levels, b->level < 1 ? 0 : b->productionDetail);
  }
  y += 40;
  Line(w, ColonyText("TM44"), 139, 0, y);
  y += 15;
  // The class names' column is as wide as its widest name; the counts and the header's figures
  // move right with it.
  int32_t names = 60;
  for (int32_t unitClass : kMilitaryClasses) {
    // The very wide block keeps a name from wrapping, so its measured width is its full length.
    const TextBlock block{0, 0, 10000, uint8_t(kColour), 66, GetString(MakeStringId("Aula") + StringId(unitClass))};
    if (const Rect* r = MeasureText(&block)) names = std::max(names, int32_t(RectWidth(*r)) + 2);
  }
  // For example, a widest name of 80 pixels makes the column 82. With a panel 230 wide the column
  // never exceeds 115, and it is never below 60.
  names = std::min(names, width / 2);
  Line(w, ColonyText("TM45"), 66, 10 + names - 60, y);
  y += 15;
  CheckBox* boxes[3] = {};
  for (int32_t row = 0; row < 3; ++row) {
    const int32_t unitClass = kMilitaryClasses[row];
    WinAddLabel(w, GetString(MakeStringId("Aula") + StringId(unitClass)), 66, kColour, 13, y, names);
    // Shows the colony's units of the class at levels 1 to 4, in that order.
    WinAddLabel(w,
                DialogFormat("%2d  %2d  %2d  %2d", colony->CountUnitsOfType(unitClass, 1),
                             colony->CountUnitsOfType(unitClass, 2), colony->CountUnitsOfType(unitClass, 3),
                             colony->CountUnitsOfType(unitClass, 4))
                    .c_str(),
                66, kColour, 13 + names, y, width - 53 - names);
    CheckBox* box = WinAddCheckBox(w, kColour, width - 40, y, 15, 15, OnProductionBox, unitClass);
    if (box) {
      WinSetId(box, kMilitaryBoxFirstId + row);
      WinSetAdviceTopic(box, 84);
      box->value = Nibble(b) == unitClass + 1;
      char text[kIssueTextSize] = "";
      box->SetEnabled(CheckBuildUnit(text, b, unitClass) == kIssueAllowed || box->value);
      WinSetText(box, text);
      WinSetCheckedText(box, DialogFormat(ColonyText("TM46"), GetString(MakeStringId("Aula") + StringId(unitClass))).c_str());
    }
    boxes[row] = box;
    y += 15;
  }
  // Once any row is ticked, the other rows are disabled, so at most one military class is on order
  // at a time.
  for (int32_t row = 0; row < 3; ++row)
    if (boxes[row] && boxes[row]->value)
      for (int32_t other = 0; other < 3; ++other)
        if (other != row && boxes[other]) boxes[other]->SetEnabled(0);
  // The refresh applies the same rule across all the panel's boxes and sets the level drop-down.
  RefreshProductionChoices(w, 0);
  return y + 10;
}

int32_t GrowthSection(Window* w, Building* b, Colony* colony, int32_t y) {
  Line(w, ColonyText("TM29"), 140, 0, y);
  y += 18;
  // For example, level 3 with a bonus of 5 shows 35.
  Place(w, DialogFormat(ColonyText("TM30"), b->level * 10 + b->GetGrowthBonus()), 66, 48, &y, 12);
  Place(w, DialogFormat(ColonyText("TM31"), colony->GetType10Levels() * 10 + colony->GetGrowthBonus()), 66, 48, &y,
        12);
  if (const int32_t bonus = b->GetGrowthBonus(); bonus != 0)
    Place(w, DialogFormat(ColonyText("d001"), bonus), 66, 48, &y, 12);
  y += 8;
  // The ship row appears only when CountSitesType28 finds at least one for the owner, and only at
  // level 2 for the native nation or level 4 for the others.
  if (CountSitesType28(b->owner, 1) > 0) {
    y += 20;
    const bool native = PlayerNation(b->owner) == kNativeNation;
    if (b->level == (native ? 2 : 4)) {
      WinAddLabel(w, ColonyText("ds04"), 147, kColour, 10, y, RectWidth(w->rect) - 40);
      CheckBox* box = WinAddCheckBox(w, kColour, RectWidth(w->rect) - 25, y, 14, 14, OnShipProductionBox, 0);
      if (box) {
        WinSetId(box, kLevelChoiceId);
        WinSetAdviceTopic(box, 483);
        WinSetCheckedText(box, ColonyText("CD25"));
        box->value = Nibble(b) >= kShipNibble;
        char text[kIssueTextSize] = "";
        // Fixed attributes and arguments serve only the apply-phase test. The real ship order is
        // given through OnShipBox.
        const uint8_t attributes[4] = {5, 5, 5, 5};
        const bool allowed = IssueBuildShip(kPhaseApply, text, PlayingSeat(), b->GetId(), b->level, -1, 0, kNoThing,
                                            attributes, 5, 5, "", 0, nullptr) == kIssueAllowed;
        box->SetEnabled(allowed || box->value);
        WinSetText(box, text);
      }
      y += 20;
    }
  }
  return y;
}

int32_t ProductionSection(Window* w, Building* b, Colony* colony, int32_t y) {
  const int32_t seat = PlayingSeat();
  const int32_t width = RectWidth(w->rect);
  switch (b->type) {
    case kTradingPostType: {
      // Shows the seat's count of class-0 units against its cap.
      Line(w, DialogFormat(ColonyText("TOM7"), CountClass0Units(seat), GetClass0UnitCap(seat)), 139, 0, y);
      y += 30;
      CheckBox* box = ProductionBox(w, ColonyText("TM54"), y, 0, kClassLeader, b, ColonyText("TM55"));
      if (box) {
        WinSetAdviceTopic(box, 86);
        // At level 0 the box is disabled and both of its texts are replaced, overriding the
        // check's explanation.
        if (b->level < 1) {
          box->SetEnabled(0);
          WinSetText(box, ColonyText("TM56"));
          WinSetCheckedText(box, ColonyText("TM56"));
        }
      }
      return y + 20;
    }
    case kCropsType:
    case kGoldType:
    case kMetalType:
    case kWoodType:
    case kGoodsType:
      return ProducerSection(w, b, colony, y);
    case kDefenceType:
      return MilitarySection(w, b, colony, y);
    case kHousingType: {
      Line(w, ColonyText("TM38"), 140, 0, y);
      y += 18;
      Place(w, DialogFormat(ColonyText("TM39"), b->GetHousing()), 66, 48, &y, 12);
      Place(w, DialogFormat(ColonyText("TM40"), colony->GetHousing()), 66, 48, &y, 12);
      Place(w, DialogFormat(ColonyText("TM41"), colony->GetTotalPopulation()), 66, 48, &y, 20);
      if (CheckBox* box = ProductionBox(w, ColonyText("TM42"), y, kUnitBoxId, kClassSettler, b, ColonyText("TM43")))
        WinSetAdviceTopic(box, 83);
      return y + 20;
    }
    case 9: {
      Line(w, DialogFormat(ColonyText("TOM6"), CountClass1Units(seat), GetClass1UnitCap(seat)), 139, 0, y);
      y += 25;
      if (CheckBox* box = ProductionBox(w, ColonyText("TM52"), y, kUnitBoxId, kClassExplorer, b, ColonyText("TM53")))
        WinSetAdviceTopic(box, 85);
      return y + 20;
    }
    case kGrowthType:
      return GrowthSection(w, b, colony, y);
    case kTrainingType: {
      Button* train = WinAddTextButton(w, ColonyText("TOM8"), width / 2 - 60, y + 20, 120, OnTrainingButton, 0);
      if (train) {
        WinSetId(train, kTrainingButtonId);
        WinSetAdviceTopic(train, 519);
        // At level 0 the training button is disabled and gets its own explanation.
        if (b->level == 0) {
          train->SetEnabled(0);
          WinSetText(train, ColonyText("TOM9"));
        }
      }
      return y + 40;
    }
    default:
      // Other types add no production part and keep y unchanged.
      return y;
  }
}

int PanelClosing(Window* w, int code) {
  if (code == kCloseAsked) DialogsHooks().StopBuildingSounds();
  // The slot is cleared only when it still holds this window, so ObjectWindow never returns a
  // panel that is closing.
  if (code == kCloseAsked && ObjectWindow() == w) *ObjectWindowSlot() = nullptr;
  return 0;
}

// The upgrade and demolish boxes of a standing building, on one row under their captions.
void AddChangeBoxes(Window* w, Building* b, int32_t y, int32_t half) {
  WinAddLabel(w, ColonyText("TM60"), 139, kColour, 0, y, half);
  WinAddLabel(w, ColonyText("TM59"), 139, kColour, half, y, half);
  y += 16;
  char text[kIssueTextSize] = "";
  // Each box is 15 wide and is moved 8 left of the centre of its half: upgrade on the right,
  // demolish on the left.
  if (CheckBox* upgrade = WinAddCheckBox(w, kColour, half + half / 2 - 8, y, 15, 15, OnUpgradeBox, 0)) {
    WinSetId(upgrade, kUpgradeBoxId);
    WinSetAdviceTopic(upgrade, 87);
    upgrade->value = b->IsUpgrading();
    const bool allowed = IssueUpgradeBuilding(kPhaseApply, text, PlayingSeat(), b->GetId()) == kIssueAllowed;
    upgrade->SetEnabled(allowed || upgrade->value);
    WinSetText(upgrade, text);
    WinSetCheckedText(upgrade, ColonyText("TM61"));
  }
  // Cleared so that a check which writes nothing does not leave the upgrade's text on the demolish
  // box.
  text[0] = '\0';
  if (CheckBox* demolish = WinAddCheckBox(w, kColour, half / 2 - 8, y, 15, 15, OnDemolishBox, 0)) {
    WinSetId(demolish, kDemolishBoxId);
    WinSetAdviceTopic(demolish, 88);
    demolish->value = (b->buildingFlags & kBuildingDemolishQueued) ? 1 : 0;
    const bool allowed = IssueDemolishBuilding(kPhaseApply, text, PlayingSeat(), b->GetId()) == kIssueAllowed;
    demolish->SetEnabled(allowed || demolish->value);
    WinSetText(demolish, text);
    WinSetCheckedText(demolish, ColonyText("TM62"));
  }
}

}  // namespace

std::string ProducerOutputLine(int32_t m, int32_t bonus, bool withRank, int32_t site) {
  std::string line;
  // The choice is made in this order: with a rank and m + bonus of 0, the zero text; with a
  // non-zero bonus, the Tm27 or Tm28 pair showing both numbers; otherwise TM27 or TM28 with m
  // alone. An m of 1 or more takes the 27 variant.
  if (withRank && m + bonus == 0) line = ColonyText("TM26");
  else if (bonus != 0) line = DialogFormat(m >= 1 ? ColonyText("Tm27") : ColonyText("Tm28"), m, bonus);
  else line = DialogFormat(m >= 1 ? ColonyText("TM27") : ColonyText("TM28"), m);
  // For example, a site bonus of 15 appends " [15%]" to the line.
  if (site != 0) line = DialogFormat("%s [%d%%]", line.c_str(), site);
  return line;
}

WindowObject* BuildingPanelWindow() {
  Window* w = ObjectWindow();
  // The panel is recognised by its close function, so any other object window gives null.
  return w && w->closeFn == PanelClosing ? w : nullptr;
}

int32_t ShowBuildingPanel(int32_t /*unused*/, ThingId buildingId) {
  Building* b = BuildingById(buildingId);
  if (!b) return 0;
  Colony* colony = ColonyOfBuilding(b);
  // Without a colony nothing opens and the selection is left unchanged.
  if (!colony) return 0;
  // Set before any control exists, because every callback finds the building through this id.
  SelectedBuildingId = buildingId;
  SelectedColonyId = colony->GetId();
  const int32_t topic = ObjectAdviceTopic(b);
  if (IsStatusPanelOpen()) CloseStatusPanel();
  CloseObjectWindow();
  const int32_t type = b->type;
  // A trading post gets 220, gold and metal 210, defence 230 and the rest 200. The window is flush
  // with the screen's right edge.
  const int32_t width = type == kTradingPostType ? 220 : (type == kGoldType || type == kMetalType) ? 210
                        : type == kDefenceType                                                  ? 230
                                                                                                : 200;
  const int32_t half = width / 2;
  const char* title = type == kCityCenterType ? "" : b->GetName();
  // A town hall's panel takes the screen's right side for itself: every window but the status
  // panel, the control bar and the minimap is asked to close.
  if (type == kCityCenterType)
    for (Window* other = WinFirstWindow(); other; other = static_cast<Window*>(other->nextSibling))
      if (other->id != kControlBarId && other != WinFindWindow(kMinimapWindowId)) other->Close();
  // Opens 300 high. SetWindowHeight later trims it to the final y.
  Window* w = WinNewTitledWindow(kScreenWidth - width, 50, width, 300, title ? title : "", ObjectWindowSlot(),
                                 PanelClosing);
  if (!w) return 0;
  NoteObjectPanelOpened();
  WinSetAdviceTopic(w, topic);
  int32_t y = 30;
  // A raided colony's panel shows only its notes, with no controls or sound.
  if (colony->colonyFlags & kColonyRaided) {
    y += 18;
    Line(w, DialogFormat(ColonyText("CD12"), colony->name), 139, 0, y);
    y += 22;
    Place(w, ColonyText("CD13"), 139, 0, &y, 12);
    Place(w, ColonyText("CD14"), 139, 0, &y, 12);
    Place(w, ColonyText("CD15"), 139, 0, &y, 20);
    SetWindowHeight(w, y);
    return 0;
  }
  if (type != kCityCenterType) {
    Line(w, DialogFormat(ColonyText("CD12"), colony->name), 140, 0, y);
    y += 15;
    Line(w, DialogFormat(ColonyText("TM57"), b->level), 139, 0, y);
    y += 18;
    // A building at level 0, or any building in the editor, gets the withdraw button instead of
    // the upgrade and demolish boxes.
    if (b->level == 0 || Editor()) {
      Button* withdraw = WinAddTextButton(w, ColonyText("TM58"), half - 80, y + 2, 160, OnWithdrawButton, 0);
      if (withdraw) {
        WinSetId(withdraw, kWithdrawButtonId);
        WinSetAdviceTopic(withdraw, 81);
      }
    } else {
      AddChangeBoxes(w, b, y, half);
      y += 16;
    }
    y += 25;
    y = ProductionSection(w, b, colony, y);
  } else {
    // The city centre's height comes back from the colony page.
    WinSetId(w, kColonyPageId);
    y = ShowColonyPage(w, buildingId, y, width);
  }
  DialogsHooks().PlayBuildingSound(type, PlayerNation(b->owner) == kNativeNation);
  SetWindowHeight(w, y);
  return 0;
}

int32_t ShowSelectedBuildingPanel() { return ShowBuildingPanel(0, SelectedBuildingId); }

int32_t UpgradeSelectedBuilding(Button* control, int32_t /*unused*/) {
  const int32_t seat = PlayingSeat();
  if (!control) {
    SelectedBuildingId = kNoThing;
    // Every own selected building overwrites the id in turn, so the last one in the thing list
    // wins.
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (e.thing && e.thing->kind == kKindBuilding && e.thing->owner == seat && IsSelected(e.thing))
        SelectedBuildingId = e.id;
    }
  }
  Building* b = BuildingById(SelectedBuildingId);
  if (!b) return 0;
  IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, seat, b->GetId());
  RefreshColonyStockPanel();
  // Only the panel's own box passes a control, so the key path refreshes nothing.
  if (control) RefreshProductionChoices(control->GetWindow(), 0);
  return 1;
}

int32_t RefreshProductionChoices(WindowObject* panel, int32_t unitClass) {
  Building* b = PanelBuilding();
  if (!panel || !b) return 1;
  int32_t ticked = 0;
  // The last ticked id from 81 to 86 wins, and this includes the demolish and upgrade boxes.
  for (int32_t id = kMilitaryBoxFirstId; id <= kUpgradeBoxId; ++id) {
    auto* box = dynamic_cast<ToggleButton*>(WinFindControl(panel, id));
    if (box && box->value) ticked = id;
  }
  if (auto* levels = dynamic_cast<DropDown*>(WinFindControl(panel, kLevelChoiceId)))
    levels->SetEnabled(ticked == 0 && b->level != 0);
  const int32_t level = UnitLevelOf(b);
  for (int32_t id = kMilitaryBoxFirstId; id <= kUpgradeBoxId; ++id) {
    auto* box = dynamic_cast<ToggleButton*>(WinFindControl(panel, id));
    // The ticked box is left alone, which keeps it enabled so it can be unticked.
    if (!box || id == ticked) continue;
    box->SetEnabled(ticked == 0);
    char text[kIssueTextSize] = "";
    if (id <= kUnitBoxId) {
      // The single box of a type produces its own class, whatever the caller passed.
      const int32_t boxClass = id < kUnitBoxId ? kMilitaryClasses[id - kMilitaryBoxFirstId]
                                               : (unitClass != 0 ? unitClass : box->user);
      const int32_t check = IssueBuildUnit(kPhaseApply, text, PlayingSeat(), b->GetId(), boxClass, level, -1, 0,
                                           kNoThing, 0, nullptr);
      // With nothing ticked, a unit box follows its check, and a box whose class works out to 0
      // keeps the plain enabling above.
      if (boxClass != 0 && ticked == 0) box->SetEnabled(check == kIssueAllowed);
      WinSetText(box, text);
    } else if (ticked == 0) {
      const int32_t check = id == kUpgradeBoxId ? IssueUpgradeBuilding(kPhaseApply, text, PlayingSeat(), b->GetId())
                                                : IssueDemolishBuilding(kPhaseApply, text, PlayingSeat(), b->GetId());
      if (check != kIssueAllowed) {
        WinSetText(box, text);
        box->SetEnabled(0);
      }
    }
  }
  return 1;
}

int32_t PostUnitProduction(int32_t unitClass) {
  Building* b = BuildingById(SelectedBuildingId);
  if (!b) return 0;
  // Posts the real order in the turn-update phase with no text buffer. The result is dropped and 0
  // is returned either way.
  IssueBuildUnit(kPhaseTurnUpdate, nullptr, PlayingSeat(), b->GetId(), unitClass, UnitLevelOf(b), -1, 0, kNoThing, 0,
                 nullptr);
  return 0;
}
