// The building panel: withdrawing a new building, the alert, the production sections and
// their check boxes, the upgrade and demolish boxes, the ship box and the training button.
#include "dialogs/building_panel.h"

#include <gtest/gtest.h>

#include "dialogs/advisor.h"
#include "dialogs/training.h"
#include "engine/byte_order.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"
#include "rules/map_sites.h"
#include "tests/dialogs/object_windows_fixture.h"
#include "tests/support/sound_double.h"
#include "mapview/ambience.h"

namespace {

// Each test works on seat 0's colony at kSite, whose store starts from the amounts given here; a
// population of 50 is set before any panel opens.
class BuildingPanelTest : public ObjectWindowTest {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    colony_ = AddColonyAt(kColonyId, 0, kSite, kSite, 2, {5000, 500, 500, 500, 500});
    colony_->population = 50;
  }
  static WindowObject* Panel() { return BuildingPanelWindow(); }
  // The id is kColonyId + 0x10 plus a counter that only grows, so repeated calls within one test
  // never reuse an id, although every building goes to the same cell. The panel is shown for seat
  // 0 and the building is returned for later checks.
  Building* Open(int32_t type, int32_t level) {
    Building* b = AddBuildingAt(kColonyId + 0x10 + next_++, colony_, type, level, kSite + 3, kSite + 3);
    ShowBuildingPanel(0, b->GetId());
    return b;
  }
  // The labels under the title.
  static std::vector<std::string> Body() {
    // Labels must return at least the title; with none, begin() + 1 would pass end().
    std::vector<std::string> labels = Labels(Panel());
    return std::vector<std::string>(labels.begin() + 1, labels.end());
  }
  Colony* colony_ = nullptr;
  int32_t next_ = 0;
};

TEST_F(BuildingPanelTest, ANewBuildingOffersOnlyItsWithdrawalWhichGivesEverythingBack) {
  const std::vector<int32_t> before = Amounts(StoreOf(colony_));
  // The building is placed through the real command, so the store pays and the cells are marked;
  // the asserts confirm both before the panel is judged.
  const ThingId id = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, kColonyId, kCropsType, kSite + 3, kSite, 0);
  ASSERT_NE(id, kNoThing);
  ASSERT_NE(Amounts(StoreOf(colony_)), before);
  ASSERT_TRUE(IsCellBuilt(kSite + 4, kSite + 1));
  ShowBuildingPanel(0, id);
  WindowObject* withdraw = Control(Panel(), kWithdrawButtonId);
  ASSERT_NE(withdraw, nullptr) << UiDump(Panel());
  EXPECT_EQ(UiText(withdraw), "TM58");
  EXPECT_EQ(Control(Panel(), kUpgradeBoxId), nullptr);
  EXPECT_EQ(Control(Panel(), kDemolishBoxId), nullptr);
  // Clearing the host's calls leaves only the messages that the withdrawal itself produces.
  objectHost_.calls.clear();
  UiClickOn(withdraw);
  Frame();
  EXPECT_EQ(Amounts(StoreOf(colony_)), before);
  // The building covers two by two cells from kSite + 3, kSite; all four must be free again.
  for (int32_t dx = 0; dx < 2; ++dx)
    for (int32_t dy = 0; dy < 2; ++dy) EXPECT_FALSE(IsCellBuilt(kSite + 3 + dx, kSite + dy));
  std::vector<std::string> messages;
  // rfind with position 0 is a prefix test, so only calls starting with "message" are kept.
  for (const std::string& call : objectHost_.calls)
    if (call.rfind("message", 0) == 0) messages.push_back(call);
  EXPECT_EQ(messages, std::vector<std::string>{"message " + std::to_string(id) + " 3"});
  EXPECT_TRUE(OfKind(2).empty());
  EXPECT_EQ(FindThing(id), nullptr);
  EXPECT_EQ(Panel(), nullptr);
}

// Open adds the building directly at level 3, so in editor mode the withdraw button is expected
// even on a finished building, not only on one just placed.
TEST_F(BuildingPanelTest, InTheEditorEveryBuildingOffersItsWithdrawal) {
  objectHost_.editMode = 1;
  const std::vector<int32_t> before = Amounts(StoreOf(colony_));
  const ThingId id = Open(kWoodType, 3)->GetId();
  UiClickOn(Control(Panel(), kWithdrawButtonId));
  EXPECT_EQ(FindThing(id), nullptr);
  EXPECT_EQ(Amounts(StoreOf(colony_)), before);  // the editor pays nothing back
}

// Each iteration opens a new building of the next type while the colony is raided. The body must
// be exactly the four alert lines, and at most one Button may be among the panel's children.
TEST_F(BuildingPanelTest, UnderAlertEveryTypeShowsTheFourAlertLinesOnly) {
  colony_->colonyFlags = kColonyRaided;
  for (int32_t type = 0; type < Colony::kBuildingTypeCount; ++type) {
    SCOPED_TRACE(type);
    Open(type, 1);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Body(), (std::vector<std::string>{"CD12(Harbour)", "CD13", "CD14", "CD15"}));
    int32_t controls = 0;
    for (WindowObject* c = Panel()->firstChild; c; c = c->nextSibling) controls += dynamic_cast<Button*>(c) != nullptr;
    EXPECT_LE(controls, 1) << "the close box at most";
  }
}

// Every case must also show the colony header and "TM57(1)" for level 1, plus the upgrade and
// demolish boxes; labels must be present, ids must exist, and absent must not.
TEST_F(BuildingPanelTest, EachTypeShowsItsSection) {
  const struct {
    int32_t type;
    std::vector<std::string> labels;  // present among the panel's labels
    std::vector<int32_t> ids;         // controls present
    std::vector<int32_t> absent;
  } cases[] = {
      {1, {"TOM7"}, {}, {kUnitBoxId, kLevelChoiceId}},  // counted once the post stands
      {2, {"TM22", "TM23(0.00)", "TM24(0)", "TM25(500)"}, {}, {kUnitBoxId}},
      {3, {"TM47", "TM48", "TM49(0.00,0.00)", "TM51(500,5000)"}, {}, {kUnitBoxId}},
      {5, {"TM32", "TM25(500)"}, {}, {kUnitBoxId}},
      {6, {"TM35", "TM25(500)"}, {}, {kUnitBoxId}},
      {7, {"TOM4", "TM44", "TM45"}, {81, 82, 83, kLevelChoiceId}, {kUnitBoxId}},
      {8, {"TM38", "TM39(100)"}, {kUnitBoxId}, {81}},
      {9, {}, {kUnitBoxId}, {81}},
      {10, {"TM29", "TM30(10)"}, {}, {kLevelChoiceId}},
      {11, {}, {kTrainingButtonId}, {kUnitBoxId}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Open(c.type, 1);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(HasLabel(Panel(), "CD12(Harbour)"));
    EXPECT_TRUE(HasLabel(Panel(), "TM57(1)"));
    for (std::string l : c.labels) {
      // TOM7's numbers depend on the live unit count and cap for seat 0, so the expected text is
      // built at run time. l is a copy, so the table itself stays unchanged.
      if (l == "TOM7") l = DialogFormat("TOM7(%d,%d)", CountClass0Units(0), GetClass0UnitCap(0));
      EXPECT_TRUE(HasLabel(Panel(), l)) << l << "\n" << UiDump(Panel());
    }
    for (int32_t id : c.ids) EXPECT_NE(Control(Panel(), id), nullptr) << id;
    for (int32_t id : c.absent) EXPECT_EQ(Control(Panel(), id), nullptr) << id;
    EXPECT_NE(Control(Panel(), kUpgradeBoxId), nullptr);
    EXPECT_NE(Control(Panel(), kDemolishBoxId), nullptr);
  }
}

// m and b are the two numbers shown, rank selects the two-number form, and a nonzero site adds "
// [n%]", negative values included. For example, {-20,20} gives TM26, while {0,5} gives Tm28(0,5).
// With rank false, even m = 0 gives TM28(0) rather than TM26.
TEST_F(BuildingPanelTest, TheOutputLineNamesTheLandsBonusOrPenaltyAndTheRankAndSiteShares) {
  const struct {
    int32_t m, b;
    bool rank;
    int32_t site;
    const char* line;
  } cases[] = {
      {0, 0, true, 0, "TM26"},          {-20, 20, true, 0, "TM26"},        {30, 10, true, 0, "Tm27(30,10)"},
      {1, 5, true, 0, "Tm27(1,5)"},     {0, 5, true, 0, "Tm28(0,5)"},      {-40, 5, true, 0, "Tm28(-40,5)"},
      {25, 0, true, 0, "TM27(25)"},     {-25, 0, true, 0, "TM28(-25)"},    {0, 0, false, 0, "TM28(0)"},
      {12, 0, false, 0, "TM27(12)"},    {30, 10, true, 15, "Tm27(30,10) [15%]"},
      {0, 0, true, -5, "TM26 [-5%]"},   {-3, 0, false, 8, "TM28(-3) [8%]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProducerOutputLine(c.m, c.b, c.rank, c.site), c.line) << c.m << "/" << c.b << "/" << c.rank;
}

TEST_F(BuildingPanelTest, AProductionBoxOrdersWithdrawsAndAnotherClassReplaces) {
  const std::vector<int32_t> before = Amounts(StoreOf(colony_));
  Building* fort = Open(kDefenceType, 2);
  WindowObject* infantry = Control(Panel(), 81);
  ASSERT_TRUE(UiEnabled(infantry));
  UiClickOn(infantry);
  // The order's body holds the unit class as a 16-bit little-endian value at offset 0, the level 2
  // at offset 2, and the building's id as a 32-bit value at offset 12.
  std::vector<QueuedCommand> orders = OfKind(3);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(GetLeS16(orders[0].body.data()), kClassInfantry);
  EXPECT_EQ(GetLeS16(orders[0].body.data() + 2), 2);
  EXPECT_EQ(GetLeS32(orders[0].body.data() + 12), fort->GetId());
  EXPECT_TRUE(UiTicked(infantry));
  EXPECT_EQ(LastAdviceTopic(), 190);
  const std::vector<int32_t> paidInfantry = Amounts(StoreOf(colony_));
  EXPECT_NE(paidInfantry, before);
  // One ticked class disables the other two and the level choice.
  EXPECT_FALSE(UiEnabled(Control(Panel(), 82)));
  EXPECT_FALSE(UiEnabled(Control(Panel(), 83)));
  EXPECT_FALSE(UiEnabled(Control(Panel(), kLevelChoiceId)));
  // Another class replaces the order; the first one's costs come back.
  PostUnitProduction(kClassCavalry);
  orders = OfKind(3);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(GetLeS16(orders[0].body.data()), kClassCavalry);
  PostUnitProduction(kClassCavalry);  // the same class withdraws it
  EXPECT_TRUE(OfKind(3).empty());
  EXPECT_EQ(Amounts(StoreOf(colony_)), before);
}

TEST_F(BuildingPanelTest, ClearingTheTickedClassReenablesThoseWhoseCheckPasses) {
  // This price makes artillery's check fail at the fort's level, so box 83 starts disabled with a
  // reason in its status text.
  gUnitTypes[kEuropeanTable][4 * 5 + 2].cost[kGold] = 999999;  // artillery of level 2
  Open(kDefenceType, 2);
  EXPECT_FALSE(UiEnabled(Control(Panel(), 83)));
  EXPECT_FALSE(UiStatusText(Control(Panel(), 83)).empty());
  // Ticking and unticking 82 re-runs the checks: 81 and 82 come back, the level choice is enabled
  // again, and 83 stays disabled because its own check still fails.
  UiClickOn(Control(Panel(), 82));
  EXPECT_FALSE(UiEnabled(Control(Panel(), 81)));
  UiClickOn(Control(Panel(), 82));
  EXPECT_FALSE(UiTicked(Control(Panel(), 82)));
  EXPECT_TRUE(UiEnabled(Control(Panel(), 81)));
  EXPECT_TRUE(UiEnabled(Control(Panel(), 82)));
  EXPECT_FALSE(UiEnabled(Control(Panel(), 83)));
  EXPECT_TRUE(UiEnabled(Control(Panel(), kLevelChoiceId)));
}

TEST_F(BuildingPanelTest, TheUnitLevelChoiceIsWrittenIntoTheBuildingAndUsed) {
  Building* fort = Open(kDefenceType, 3);
  WindowObject* levels = Control(Panel(), kLevelChoiceId);
  const std::vector<UiItem> items = UiChoiceItems(levels);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].text, "TOM5(2)");
  // Choosing key 2 is stored in productionDetail, and the next order carries that 2 at body offset
  // 2 instead of the fort's own level 3.
  ASSERT_TRUE(UiChooseKey(levels, 2));
  EXPECT_EQ(fort->productionDetail, 2);
  UiClickOn(Control(Panel(), 81));
  const std::vector<QueuedCommand> orders = OfKind(3);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(GetLeS16(orders[0].body.data() + 2), 2);
  // At level 0 only "--", and the choice is disabled.
  Building* unfinished = AddBuildingAt(0x5ff, colony_, kDefenceType, 0, kSite + 5, kSite + 5);
  ShowBuildingPanel(0, unfinished->GetId());
  levels = Control(Panel(), kLevelChoiceId);
  ASSERT_EQ(UiChoiceItems(levels).size(), 1u);
  EXPECT_EQ(UiChoiceItems(levels)[0].text, "--");
  EXPECT_FALSE(UiEnabled(levels));
}

TEST_F(BuildingPanelTest, TheUpgradeAndDemolishBoxesQueueTheirOrdersWithTheirChecksTexts) {
  Building* farm = Open(kCropsType, 1);
  char upgradeText[kIssueTextSize] = "", demolishText[kIssueTextSize] = "";
  // In kPhaseApply the checks only write their texts here; the panel's status texts must match
  // them exactly.
  IssueUpgradeBuilding(kPhaseApply, upgradeText, 0, farm->GetId());
  IssueDemolishBuilding(kPhaseApply, demolishText, 0, farm->GetId());
  EXPECT_EQ(UiStatusText(Control(Panel(), kUpgradeBoxId)), upgradeText);
  EXPECT_EQ(UiStatusText(Control(Panel(), kDemolishBoxId)), demolishText);
  // Demolish queues kind 14 with the building's id at offset 0, and a second click removes it.
  // Upgrade then queues kind 13 the same way.
  UiClickOn(Control(Panel(), kDemolishBoxId));
  ASSERT_EQ(OfKind(14).size(), 1u);
  EXPECT_EQ(GetLeS32(OfKind(14)[0].body.data()), farm->GetId());
  EXPECT_TRUE(UiTicked(Control(Panel(), kDemolishBoxId)));
  EXPECT_EQ(UiTickedText(Control(Panel(), kDemolishBoxId)), "TM62");
  UiClickOn(Control(Panel(), kDemolishBoxId));
  EXPECT_TRUE(OfKind(14).empty());
  UiClickOn(Control(Panel(), kUpgradeBoxId));
  ASSERT_EQ(OfKind(13).size(), 1u);
  EXPECT_EQ(GetLeS32(OfKind(13)[0].body.data()), farm->GetId());
  EXPECT_TRUE(UiTicked(Control(Panel(), kUpgradeBoxId)));
}

// The level choice appears only with a qualifying site and the nation's level: for example, nation
// 5 at level 2 with a site shows it, while nation 0 needs level 4.
TEST_F(BuildingPanelTest, TheShipBoxNeedsTheRightLevelAndASiteOfType28) {
  for (int32_t nation : {5, 0}) {
    for (int32_t level : {2, 3, 4}) {
      for (bool site : {false, true}) {
        SCOPED_TRACE(std::to_string(nation) + "/" + std::to_string(level) + "/" + std::to_string(site));
        FindPlayer(0)->nation = uint8_t(nation);
        // The table is rebuilt on every iteration, so a site from an earlier case never leaks into
        // one without.
        ClearSiteTable();
        if (site) {
          SiteTable& sites = GetSiteTable();
          SiteRecord& r = sites.sites[sites.count++];
          r = SiteRecord{};
          r.type = 28;
          r.x[kSiteAttrFirstByte + kSiteAttrOwner] = 0;
          r.x[kSiteAttrFirstByte + kSiteAttrType28] = 1;
        }
        ASSERT_EQ(CountSitesType28(0, 1) > 0, site);
        Building* b = Open(kGrowthType, level);
        const bool present = site && level == (nation == 5 ? 2 : 4);
        EXPECT_EQ(Control(Panel(), kLevelChoiceId) != nullptr, present);
        // The building is removed before the next iteration, which opens another at the same cell.
        DestroyThingObject(UnregisterThing(b->GetId()), kDestroyFreeSlot);
      }
    }
  }
}

// At level 0 the button is disabled with TOM9 as its reason and no window opens; at level 1 a
// click opens the training window.
TEST_F(BuildingPanelTest, TheTrainingButtonWaitsForTheGrounds) {
  for (int32_t level : {0, 1}) {
    Open(kTrainingType, level);
    WindowObject* train = Control(Panel(), kTrainingButtonId);
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(UiEnabled(train), level > 0);
    if (level == 0) {
      EXPECT_EQ(UiStatusText(train), "TOM9");
    } else {
      UiClickOn(train);
    }
    EXPECT_EQ(UiWindow(kTrainingWindowId) != nullptr, level > 0);
  }
}

// RecordingSound captures sound calls; the last "open" call must name a sound, and after closing
// the window one Frame stops it.
TEST_F(BuildingPanelTest, OpeningPlaysTheTypesSoundAndClosingFadesIt) {
  RecordingSound sound;
  Open(kWoodType, 1);
  EXPECT_TRUE(IsBuildingSoundPlaying());
  std::string opened;
  for (const SoundCallRecord& call : sound.calls)
    if (call.op == "open") opened = call.name;
  EXPECT_FALSE(opened.empty());
  Panel()->GetWindow()->Close();
  Frame();
  EXPECT_FALSE(IsBuildingSoundPlaying());
}

TEST_F(BuildingPanelTest, AnIdThatNamesNoBuildingOpensNothing) {
  // Neither the colony's id, the next id, nor an unused id names a building, so no window at all
  // may appear.
  ShowBuildingPanel(0, kColonyId);
  ShowBuildingPanel(0, kColonyId + 1);
  ShowBuildingPanel(0, 0x7777);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(WinFirstWindow(), nullptr);
}

}  // namespace
