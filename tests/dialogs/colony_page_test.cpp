// The colony page of a town hall's panel: stock and projected change, the raid notice, the
// abandon, planning, export, ship and build controls, the two pop-ups and the editor's page.
#include "dialogs/colony_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/ship_design.h"
#include "dialogs/status_panel.h"
#include "engine/byte_order.h"
#include "engine/strings.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"
#include "rules/colony_projection.h"
#include "rules/map_sites.h"
#include "tests/dialogs/object_windows_fixture.h"
#include "tests/support/fixture_strings.h"

namespace {

// Every test starts from one colony of seat 0 at kSite whose town hall type makes gold and costs
// wood, so the projected stock has a gain (gold), no change (metal) and a loss (wood) to show.
class ColonyPageTest : public ObjectWindowTest {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    // The town hall of level 2 makes gold and costs wood.
    BuildingType& hall = gBuildingTypes[0 * kBuildingLevelCount + 2];
    // The table is indexed as type times kBuildingLevelCount plus level, so this entry is type 0
    // at level 2, the level passed to AddColonyAt below.
    hall.output[kGold] = 40;
    hall.upkeep[kWood] = 7;
    // The five amounts fill the store one per commodity in order; the editor test reads 100 back
    // for kWood.
    colony_ = AddColonyAt(kColonyId, 0, kSite, kSite, 2, {1000, 300, 200, 100, 800});
    // Population 50 sets the editor page's housing figures: 200 of housing less 50 people shows a
    // surplus of 150.
    colony_->population = 50;
  }
  // Opens seat 0's building panel on the thing kColonyId + 2, which the editor test expects to
  // vanish with the colony. It returns the panel window, which the tests expect to be the colony
  // page.
  WindowObject* OpenPage() {
    ShowBuildingPanel(0, kColonyId + 2);
    return BuildingPanelWindow();
  }
  static std::string LabelText(WindowObject* page, int32_t id) {
    auto* l = dynamic_cast<Label*>(WinFindControl(page, id));
    return l ? l->labelText : "<none>";
  }
  Colony* colony_ = nullptr;
};

TEST_F(ColonyPageTest, StockAndChangeLabelsShowGainsNoneAndLossesAndExportHidesSurpluses) {
  CommodityLot projected;
  // The projection is computed once and used for both export states, since changing the export
  // flag does not change the expected signs.
  ProjectColonyStock(kColonyId, &projected);
  ASSERT_GT(projected.amount[kGold], 0);
  ASSERT_EQ(projected.amount[kMetal], 0);
  ASSERT_LT(projected.amount[kWood], 0);
  const std::vector<int32_t> store = Amounts(StoreOf(colony_));
  for (bool exports : {false, true}) {
    SCOPED_TRACE(exports);
    colony_->colonyFlags = exports ? kColonyExport : 0;
    WindowObject* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(WinGetId(page), kColonyPageId);
    for (int32_t c = 0; c < kCommodityCount; ++c) {
      SCOPED_TRACE(c);
      // Labels 40 + c hold the store amount of good c, and labels 50 + c hold its projected
      // change.
      EXPECT_EQ(LabelText(page, 40 + c), std::to_string(store[size_t(c)]));
      const int32_t change = projected.amount[c];
      // A loss is checked first, so it shows as "(-n)" even while exporting. A gain or a zero
      // change shows as "(+n)" ("(+0)" for metal) unless the export flag is set, in which case it
      // shows as "--  ".
      const std::string expected = change < 0 ? "(-" + std::to_string(-change) + ")"
                                   : exports  ? "--  "
                                              : "(+" + std::to_string(change) + ")";
      EXPECT_EQ(LabelText(page, 50 + c), expected);
    }
  }
}

TEST_F(ColonyPageTest, ARaidedColonyShowsItsNoticeAndTheRefreshLeavesThePageAlone) {
  WindowObject* page = OpenPage();
  const std::string gold = LabelText(page, 40 + kGold);
  colony_->colonyFlags = kColonyRaided;
  StoreOf(colony_)->amount[kGold] = 1;
  // Refreshing an open page while the raid flag is set leaves the old gold text in place, even
  // though the store now holds 1.
  RefreshColonyStockPanel();
  EXPECT_EQ(LabelText(page, 40 + kGold), gold);
  // Only a page opened after the raid shows the notice, and a later refresh keeps the notice
  // unchanged.
  page = OpenPage();
  const std::vector<std::string> notice = {"", "CD12(Harbour)", "CD13", "CD14", "CD15"};  // an empty title
  EXPECT_EQ(Labels(page), notice);
  RefreshColonyStockPanel();
  EXPECT_EQ(Labels(page), notice);
}

TEST_F(ColonyPageTest, OnlyALevel0ColonyCanBeAbandonedAndAbandoningReopensTheStatusPanel) {
  // The setup colony's page has no CD22 abandon button.
  EXPECT_EQ(UiFindByText(OpenPage(), "CD22"), nullptr);
  // A colony founded this turn, with its town hall placed.
  AddUnitOf(0x100, kClassSettler, 0, kSite + 30, kSite);
  // The lot is placed at the centre of its cell (64 is added to the cell origin) and lies in unit
  // 0x100, so the founding has goods to carry.
  CommodityLot* cargo = Add<CommodityLot>(kKindLot, 0x101, 0, Cell(kSite + 30) + 64, Cell(kSite) + 64, 0x100);
  cargo->amount[kGold] = 900;
  cargo->amount[kWood] = 300;
  char name[] = "Young";
  // Both calls run in the turn-update phase and return the ids of the new colony and its hall. The
  // hall must exist before its panel can be opened.
  const ThingId young = IssueFoundColony(kPhaseTurnUpdate, nullptr, 0, 0x100, name, kSite + 30, kSite);
  const ThingId hall = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, young, kCityCenterType, kSite + 30, kSite, 1);
  ASSERT_NE(BuildingById(hall), nullptr);
  ShowBuildingPanel(0, hall);
  WindowObject* abandon = UiFindByText(BuildingPanelWindow(), "CD22");
  ASSERT_NE(abandon, nullptr);
  UiClickOn(abandon);
  // The abandon click takes effect only after a frame: the panel closes and the status panel
  // opens.
  Frame();
  EXPECT_EQ(BuildingPanelWindow(), nullptr);
  EXPECT_NE(GetStatusPanel(), nullptr);
  EXPECT_EQ(FindThing(young), nullptr);  // taken back with what it holds
  EXPECT_EQ(FindThing(hall), nullptr);
  // No queued records of kinds 1 or 2 remain after abandoning.
  EXPECT_TRUE(OfKind(1).empty());
  EXPECT_TRUE(OfKind(2).empty());
  // The settler is no longer inside any container, and the colony made in SetUp still exists.
  EXPECT_EQ(FindUnit(0x100)->container, kNoThing);
  EXPECT_NE(FindThing(kColonyId), nullptr);
}

TEST_F(ColonyPageTest, ThePlanningButtonFirstSwitchesPlanningOffThenToggles) {
  WindowObject* page = OpenPage();
  WindowObject* plan = WinFindControl(page, kPlanningButtonId);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(UiText(plan), "A041");
  // The first click sets kColonyPlanning and clears kColonyAutomatic. It queues one kind-47 record
  // whose byte 4 is 0.
  UiClickOn(plan);
  EXPECT_TRUE(colony_->colonyFlags & kColonyPlanning);
  EXPECT_FALSE(colony_->colonyFlags & kColonyAutomatic);
  ASSERT_EQ(OfKind(47).size(), 1u);
  EXPECT_EQ(OfKind(47)[0].body[4], 0);
  EXPECT_EQ(UiText(plan), "CTRB");
  // Each later click only toggles kColonyAutomatic. The record's byte 4 and the button text follow
  // it: CTRA when the flag is on, CTRB when it is off.
  UiClickOn(plan);
  EXPECT_TRUE(colony_->colonyFlags & kColonyAutomatic);
  EXPECT_EQ(UiText(plan), "CTRA");
  EXPECT_EQ(OfKind(47).back().body[4], 1);
  UiClickOn(plan);
  EXPECT_FALSE(colony_->colonyFlags & kColonyAutomatic);
  EXPECT_EQ(UiText(plan), "CTRB");
}

// "In 0 units", "In 1 unit", "In 2 units": the count of units in the colony takes its number's
// form, the singular for one alone (the plural rule every count of the game follows).
TEST_F(ColonyPageTest, TheUnitsLineAgreesWithItsCount) {
  const struct {
    int32_t units;
    const char* shown;
    const char* notShown;
  } cases[] = {{0, "Amup(0)", "Amu1(0)"}, {1, "Amu1(1)", "Amup(1)"}, {2, "Amup(2)", "Amu1(2)"}};
  int32_t added = 0;
  for (const auto& c : cases) {
    // Because `added` carries over between cases, each case adds only the units the previous case
    // lacked, so the colony holds exactly c.units units.
    for (; added < c.units; ++added) AddUnitOf(0x100 + added, kClassInfantry, 0, kSite, kSite, kColonyId);
    // Closing every window means each case reads a freshly opened population pop-up.
    WinResetAll();
    OpenPage();
    UiClickOn(UiFindByText(BuildingPanelWindow(), "CD01"));
    Window* population = UiWindow(kPopulationPopupId);
    ASSERT_NE(population, nullptr);
    EXPECT_TRUE(HasLabel(population, c.shown)) << UiDump(population);
    EXPECT_FALSE(HasLabel(population, c.notShown));
  }
}

TEST_F(ColonyPageTest, ThePopUpsShowTheirLinesAndLeaveTheColonyAsItWas) {
  AddUnitOf(0x100, kClassInfantry, 0, kSite, kSite, kColonyId);
  const std::vector<int32_t> store = Amounts(StoreOf(colony_));
  OpenPage();
  UiClickOn(UiFindByText(BuildingPanelWindow(), "CD01"));
  Window* population = UiWindow(kPopulationPopupId);
  ASSERT_NE(population, nullptr);
  // Opening the pop-up must not change the store or the population.
  EXPECT_EQ(Amounts(StoreOf(colony_)), store);
  EXPECT_EQ(colony_->population, 50);
  for (const char* line : {"CD02(Harbour)", "Amlp", "Amu1(1)", "Amtp", "Ammp", "Amld", "Amrl", "CD03", "50", "1",
                           "51", "200", "6", "44"})
    EXPECT_TRUE(HasLabel(population, line)) << line << "\n" << UiDump(population);
  population->Close();
  // The frame processes the close before the economy pop-up is opened from the same panel.
  Frame();
  UiClickOn(UiFindByText(BuildingPanelWindow(), "CD04"));
  Window* economy = UiWindow(kEconomyPopupId);
  ASSERT_NE(economy, nullptr);
  EXPECT_EQ(Amounts(StoreOf(colony_)), store);
  EXPECT_EQ(colony_->population, 50);
  // "40" and "-7" match the hall's gold output and wood upkeep set in SetUp.
  for (const char* line : {"CD02(Harbour)", "CD05", "CD06", "CD07", "CD08", "CD09", "CTR5", "40", "-7"})
    EXPECT_TRUE(HasLabel(economy, line)) << line << "\n" << UiDump(economy);
  // The export box.
  CheckBox* box = nullptr;
  // Keeps the last CheckBox among the pop-up's direct children.
  for (WindowObject* c = economy->firstChild; c; c = c->nextSibling)
    if (auto* b = dynamic_cast<CheckBox*>(c)) box = b;
  ASSERT_NE(box, nullptr);
  UiClickOn(box);
  // One kind-42 record is queued: the colony id little-endian in bytes 0 to 3, then 1 in byte 4.
  // The export flag and the tick are set at once.
  ASSERT_EQ(OfKind(42).size(), 1u);
  EXPECT_EQ(GetLeS32(OfKind(42)[0].body.data()), kColonyId);
  EXPECT_EQ(OfKind(42)[0].body[4], 1);
  EXPECT_TRUE(colony_->colonyFlags & kColonyExport);
  EXPECT_TRUE(UiTicked(box));
}

TEST_F(ColonyPageTest, TheShipBoxWithdrawsAShipInProductionOrElseOpensTheDesignWindow) {
  FindPlayer(0)->nation = 0;
  SiteTable& sites = GetSiteTable();
  // Appends one zeroed site record of type 28 with its type-28 attribute byte set to 1.
  SiteRecord& site = sites.sites[sites.count++];
  site = SiteRecord{};
  site.type = 28;
  site.x[kSiteAttrFirstByte + kSiteAttrType28] = 1;
  Building* hall = AddBuildingAt(0x5a0, colony_, kGrowthType, 4, kSite + 4, kSite + 4);
  ShowBuildingPanel(0, hall->GetId());
  WindowObject* shipBox = Control(BuildingPanelWindow(), kShipBoxId);
  ASSERT_NE(shipBox, nullptr);
  // With no ship in production, a click opens the design window on a new ship's form.
  UiClickOn(shipBox);
  Window* design = UiWindow(kShipDesignWindowId);
  ASSERT_NE(design, nullptr);
  EXPECT_NE(Control(design, kShipNameFieldId), nullptr) << "a new ship's form";
  design->Close();
  Frame();
  ASSERT_EQ(UiWindow(kShipDesignWindowId), nullptr);
  const uint8_t attributes[4] = {1, 1, 1, 1};
  // Queues a ship build directly, leaving exactly one kind-38 record for the panel to find.
  ASSERT_EQ(IssueBuildShip(kPhaseTurnUpdate, nullptr, 0, hall->GetId(), 4, -1, 0, kNoThing, attributes, 0, 0, "Gull",
                           0, nullptr),
            kBuildQueued);
  ASSERT_EQ(OfKind(38).size(), 1u);
  // The reopened panel shows the box ticked. Clicking it removes the record without opening the
  // design window.
  ShowBuildingPanel(0, hall->GetId());
  shipBox = Control(BuildingPanelWindow(), kShipBoxId);
  EXPECT_TRUE(UiTicked(shipBox));
  UiClickOn(shipBox);
  EXPECT_TRUE(OfKind(38).empty());
  EXPECT_EQ(UiWindow(kShipDesignWindowId), nullptr);
  EXPECT_FALSE(UiTicked(shipBox));
}

TEST_F(ColonyPageTest, TheBuildButtonFollowsTheAnyBuildingCheck) {
  for (bool rich : {true, false}) {
    SCOPED_TRACE(rich);
    // The second pass empties every store amount so that the check fails.
    if (!rich) std::fill(StoreOf(colony_)->amount, StoreOf(colony_)->amount + kCommodityCount, 0);
    char text[kIssueTextSize] = "";
    // Run as a check in the apply phase on kAnyBuildingType, this writes its reason into text. The
    // button's enabled state and status line must match the result.
    const int32_t check = IssuePlaceBuilding(kPhaseApply, text, 0, kColonyId, kAnyBuildingType, kNoSite, 0, 0);
    ASSERT_EQ(check == kIssueAllowed, rich);
    WindowObject* build = UiFindByText(OpenPage(), "MM8b");
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(UiEnabled(build), rich);
    EXPECT_EQ(UiStatusText(build), text);
  }
}

TEST_F(ColonyPageTest, TheEditorsPageWritesStoreAndPopulationAndRemovesTheColonyAtOnce) {
  // Edit mode gives the editor's page under the same page id.
  objectHost_.editMode = 1;
  WindowObject* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(WinGetId(page), kColonyPageId);
  auto* wood = dynamic_cast<NumberSpinner*>(WinFindControl(page, kStoreSpinnerFirstId + kWood));
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(wood->value, 100);
  // Setting the spinner writes the store at once, with no command queued.
  WinSpinSetValue(wood, 345);
  EXPECT_EQ(StoreOf(colony_)->amount[kWood], 345);
  // Housing 200 for 50 people: a surplus, then a shortfall.
  EXPECT_EQ(LabelText(page, kHousingTextId), "DSSP");
  // 200 of housing less 50 people leaves a surplus of 150.
  EXPECT_EQ(LabelText(page, kHousingValueId), "150");
  auto* people = dynamic_cast<NumberSpinner*>(WinFindControl(page, kEditorPopulationId));
  ASSERT_NE(people, nullptr);
  WinSpinSetValue(people, 230);
  EXPECT_EQ(colony_->population, 230);
  EXPECT_EQ(LabelText(page, kHousingTextId), "Ex07");
  // 230 people on 200 of housing is a shortfall of 30, shown under Ex07.
  EXPECT_EQ(LabelText(page, kHousingValueId), "30");
  // In the editor, CD22 removes the colony and its hall after one frame, queues nothing and closes
  // the panel.
  UiClickOn(UiFindByText(page, "CD22"));
  Frame();
  EXPECT_EQ(FindThing(kColonyId), nullptr);
  EXPECT_EQ(FindThing(kColonyId + 2), nullptr);
  EXPECT_TRUE(QueuedCommands().empty());
  EXPECT_EQ(BuildingPanelWindow(), nullptr);
}

// Each stock row names its good with the language's colon: "Gold:" in English, "Or :" in French.
TEST_F(ColonyPageTest, TheStockRowsTakeTheLanguagesColon) {
  echo_.reset();
  for (const char* file : {"FRENCH.STR", "ENGLISH.STR"}) {
    // The strings object sets the language for this pass of the loop.
    GameStrings strings(file);
    WindowObject* page = OpenPage();
    ASSERT_NE(page, nullptr);
    std::vector<std::string> labels;
    // Collects the page's non-blank direct child labels with their leading spaces trimmed.
    for (WindowObject* o = WinFirstChild(page); o; o = WinNextSibling(o))
      if (auto* l = dynamic_cast<Label*>(o); l && l->labelText.find_first_not_of(' ') != std::string::npos)
        labels.push_back(l->labelText.substr(l->labelText.find_first_not_of(' ')));
    for (int32_t c = 0; c < kCommodityCount; ++c) {
      // The good names are CO00 plus c, in commodity order. French adds " :", every other file
      // ":".
      const std::string row = std::string(GetString(MakeStringId("CO00") + StringId(c))) +
                              (std::string(file) == "FRENCH.STR" ? " :" : ":");
      EXPECT_NE(std::find(labels.begin(), labels.end(), row), labels.end()) << file << " " << row;
    }
    // Closing all windows makes the next language open a fresh page.
    WinResetAll();
  }
}

}  // namespace
