// The status panel and the unit list, worked by clicks: the panel's buttons, the list's
// filters and nesting, the building list, dragging into and out of containers, the carrier
// button, the map selection and the row texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "dialogs/advisor.h"
#include "dialogs/map_events.h"
#include "dialogs/status_panel.h"
#include "dialogs/turn_menu.h"
#include "dialogs/unit_list.h"
#include "engine/scroll_pane.h"
#include "flow/scores.h"
#include "flow/turn_process.h"
#include "mapview/map_input.h"
#include "mapview/map_screen.h"
#include "mapview/map_screen_hooks.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/type_tables.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/open_game.h"

namespace {

// Forwards the model's unit-list calls to the list, as the program's host does.
class ListHost : public RecordingHost {
 public:
  // The base records the call before the list itself is refreshed, so a test can read both the
  // host's log and the rebuilt rows after one model call.
  void RefreshUnitListEntry(Thing* thing, int32_t rebuild) override {
    RecordingHost::RefreshUnitListEntry(thing, rebuild);
    ::RefreshUnitListEntry(thing, rebuild);
  }
};

// Each test starts with seat 0 named Anna, the list's filter boxes reset, no map placement armed,
// and a 16 by 16 field of terrain 1 whose move costs are all 100.
class UnitListTest : public DialogFixture {
 protected:
  // The host is installed before any thing is registered, so every refresh the model asks for
  // during the test reaches the list.
  void SetUp() override {
    DialogFixture::SetUp();
    // The fixture's strings stay loaded for the whole test; TearDown drops them before the base
    // fixture, and the advice test drops them early to read the game's own files.
    strings_.emplace();
    listHost_.currentPlayer = 0;
    SetModelHost(&listHost_);
    // The boxes are remembered from one opening of the list to the next (see the filter test), so
    // without this reset a test would inherit the boxes an earlier test left.
    ResetUnitListFilters();
    // No placement armed: a drop goes to the list, not to a map click an earlier test armed.
    TargetClickArmed = 0;
    UnitPlacementMode = 0;
    PlacementType = 0;
    AddNamedSeat(0, "Anna", 1);
    // Open land around the things, so a unit set down on the map finds a place.
    for (auto& row : gMoveCostTable) std::fill(std::begin(row), std::end(row), uint8_t(100));
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) SetCellTerrain(1, x, y);
  }
  // Positions are stored with the cell coordinate in the upper 16 bits, so the default 1000
  // becomes 1000 << 16 = 65536000. The container is set before registration, and a registration
  // that returns kNoThing fails the test.
  template <class T>
  T* Add(uint8_t kind, int32_t owner, ThingId container, int x = 1000, int y = 1000) {
    T* t = NewThing<T>();
    t->owner = uint8_t(owner);
    t->x = x << 16;
    t->y = y << 16;
    t->SetContainer(container);
    EXPECT_NE(RegisterThing(t, NewThingId(owner), kind), kNoThing);
    return t;
  }
  // A unit of seat 0 on the map unless a container or owner is given, with 100 moves left so no
  // move check refuses it.
  Unit* AddUnitOf(int32_t unitClass, ThingId container = kNoThing, int32_t owner = 0) {
    Unit* u = Add<Unit>(kKindUnit, owner, container);
    u->unitClass = uint8_t(unitClass);
    u->movesLeft = 100;
    return u;
  }
  // A name longer than the field is cut to one byte less than its size.
  Colony* AddColony(const char* name, int32_t owner = 0) {
    Colony* c = Add<Colony>(kKindColony, owner, kNoThing);
    std::strncpy(c->name, name, sizeof c->name - 1);
    return c;
  }
  // The rows as (depth, id), top to bottom.
  static std::vector<std::pair<int, int32_t>> Rows() {
    std::vector<std::pair<int, int32_t>> rows;
    UnitTree* tree = GetUnitTree();
    for (int32_t i = 0; tree; ++i) {
      TreeNode* n = WinTreeListNodeAt(tree, i);
      if (!n) break;
      int depth = 0;
      for (TreeNode* p = n->parentNode; p; p = p->parentNode) ++depth;
      rows.push_back({depth, n->nodeId});
    }
    return rows;
  }
  // UiStep runs first so the tree's screen rectangle is current. Rows are 15 pixels apart and the
  // point is 7 pixels into the row and 20 from the left: index 3 gives y1 + 52.
  static Point RowPoint(int32_t index) {
    UiStep();
    const Rect r = UiScreenRect(GetUnitTree());
    return Point{int16_t(r.x1 + 20), int16_t(r.y1 + 15 * index + 7)};
  }
  // The four filter boxes have consecutive ids from kFilterColonies, in the order colonies,
  // military, leaders, workers. Only a box whose state differs from the wish is clicked, because
  // each click toggles it.
  static void SetBoxes(bool a, bool b, bool c, bool d) {
    const bool want[4] = {a, b, c, d};
    for (int32_t i = 0; i < 4; ++i) {
      auto* box = dynamic_cast<CheckBox*>(WinFindControl(GetUnitListWindow(), kFilterColonies + i));
      ASSERT_NE(box, nullptr);
      if ((box->value != 0) != want[i]) UiClickOn(box);
    }
  }
  // The whole seat's list with every kind shown.
  void ShowAll() {
    // -1 asks for the whole seat rather than one container's contents, and 0 for units rather than
    // buildings.
    ShowUnitList(-1, 0);
    SetBoxes(true, true, true, true);
  }
  // The strings are dropped before the base fixture tears down.
  void TearDown() override {
    strings_.reset();
    DialogFixture::TearDown();
  }
  std::optional<FixtureStrings> strings_;
  ListHost listHost_;
};

TEST_F(UnitListTest, EachStatusPanelButtonDoesItsAction) {
  // Type 4 stands for any game that is not local: the panel must lack the PS16 button there.
  for (int32_t type : {kGameTypeLocal, 4}) {
    OpenGameOfType(type);
    OpenStatusPanel();
    Window* p = GetStatusPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(WinGetId(p), kStatusPanelId);
    EXPECT_EQ(UiText(WinFindControl(p, kStatusNameLabelId)), "Anna");
    EXPECT_NE(UiFindByText(p, "NS02"), nullptr);  // nation 1
    EXPECT_EQ(UiFindByText(p, "PS16") != nullptr, type == kGameTypeLocal);
    // All windows are closed so the next game type opens its panel fresh.
    WinResetAll();
  }
  OpenGameOfType(kGameTypeLocal);
  OpenStatusPanel();
  UiClickOn(UiFindByText(GetStatusPanel(), "MC44"));
  ASSERT_NE(GetUnitListWindow(), nullptr);
  // The list is closed and a step is run before the turn buttons are checked, so the panel is
  // looked up on its own.
  GetUnitListWindow()->Close();
  UiStep();
  // Each turn button carries its action in its user field rather than only in its text.
  const std::pair<const char*, int32_t> turnButtons[] = {
      {"MC42", kTurnEndAsk}, {"MC43", kTurnSuspend}, {"A330", kTurnSaveAsk}, {"PS16", kTurnLeaveAsk}};
  for (const auto& [text, action] : turnButtons) {
    auto* b = dynamic_cast<Button*>(UiFindByText(GetStatusPanel(), text));
    ASSERT_NE(b, nullptr) << text;
    EXPECT_EQ(b->user, action) << text;
  }
  UiClickOn(UiFindByText(GetStatusPanel(), "A330"));
  ASSERT_NE(UiWindow(kSaveWindowId), nullptr) << UiDump(UiFront());
  UiWindow(kSaveWindowId)->Close();
  UiStep();
  // No score sheet may be showing yet, so the count of 1 below comes from the click alone.
  ASSERT_EQ(UiWindowsShowing("EN12"), 0);
  UiClickOn(UiFindByText(GetStatusPanel(), "MC47"));
  EXPECT_EQ(UiWindowsShowing("EN12"), 1) << "the score sheet opens";
}

// Once the game is over, five of the nine buttons are greyed and the other four stay usable.
TEST_F(UnitListTest, AfterTheGameIsOverSomeButtonsAreDisabled) {
  SetGamePhase(kGamePhaseOver);
  OpenStatusPanel();
  for (const char* id : {"MC42", "MC43", "A330", "MC44", "MC45", "MC46", "MC47", "A331", "A332"}) {
    WindowObject* b = UiFindByText(GetStatusPanel(), id);
    ASSERT_NE(b, nullptr) << id;
    // Membership is a substring test on the space-separated ids: "MC44" is found, so that button
    // must be greyed, while "MC42" is not, so it must stay enabled.
    const bool off = std::string("MC43 A330 MC44 MC45 MC46").find(id) != std::string::npos;
    EXPECT_EQ(UiEnabled(b), !off) << id;
  }
  // The phase is reset at the end so later tests do not inherit the finished game.
  SetGamePhase(0);
}

// Each box alone lists only its kinds, and another seat's unit never shows. A raided colony is
// left out even with the colony box ticked.
TEST_F(UnitListTest, TheFilterBoxesChooseTheKindsAndAreRemembered) {
  Colony* col = AddColony("Port");
  Colony* raided = AddColony("Ash");
  raided->colonyFlags = kColonyRaided;
  Unit* soldier = AddUnitOf(3);
  Unit* ship = AddUnitOf(kClassShip);
  Unit* leader = AddUnitOf(kClassLeader);
  Unit* worker = AddUnitOf(1);
  Unit* settler = AddUnitOf(2);
  AddUnitOf(1, kNoThing, 1);  // another seat's
  ShowUnitList(-1, 0);
  struct Case {
    bool a, b, c, d;
    std::vector<int32_t> ids;
  };
  // The title row -1 is always first. The military box lists the soldier (class 3) and the ship,
  // the workers box lists classes 1 and 2.
  const Case cases[] = {
      {false, false, false, false, {-1}},
      {true, false, false, false, {-1, col->GetId()}},
      {false, true, false, false, {-1, soldier->GetId(), ship->GetId()}},
      {false, false, true, false, {-1, leader->GetId()}},
      {false, false, false, true, {-1, worker->GetId(), settler->GetId()}},
  };
  for (const Case& c : cases) {
    SetBoxes(c.a, c.b, c.c, c.d);
    std::vector<int32_t> ids;
    for (auto [depth, id] : Rows()) ids.push_back(id);
    EXPECT_EQ(ids, c.ids) << c.a << c.b << c.c << c.d;
  }
  // The military and workers boxes are left ticked, so after a close and reopen the list shows the
  // title plus two plus two rows, that is 5.
  SetBoxes(false, true, false, true);
  WinResetAll();
  ShowUnitList(-1, 0);
  EXPECT_EQ(Rows().size(), 5u);  // the boxes as they were left
}

// A list opened with its boxes clear shows no unit, and the boxes' advice says so in each language:
// a kind is listed once its box is ticked.
TEST_F(UnitListTest, TheBoxesAdviceSaysATickedKindIsListed) {
  // The soldier is what ticking the military box must bring into the list.
  Unit* soldier = AddUnitOf(3);
  struct Case {
    const char* file;
    const char* ticked;  // what the advice says of a ticked box
  };
  const Case cases[] = {{"ENGLISH.STR", "tick a kind to list its units"},
                        {"FRENCH.STR", "cochez un genre pour en lister les unit"},
                        {"GERMAN.STR", "Setzen Sie den Haken bei einer Art, um ihre Einheiten"}};
  // From here each case loads one language's file in place of the fixture's names.
  strings_.reset();  // the game's own files, not the fixture's names
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const GameStrings strings(c.file);
    WinResetAll();
    // Clearing the boxes leaves only the seat's title row.
    ResetUnitListFilters();
    ShowUnitList(-1, 0);
    EXPECT_EQ(Rows().size(), 1u);  // the seat's own row alone
    auto* box = dynamic_cast<CheckBox*>(WinFindControl(GetUnitListWindow(), kFilterMilitary));
    ASSERT_NE(box, nullptr);
    char body[5];
    // The advice body's string id is B followed by the box's topic in three digits, so topic 40
    // reads B040.
    std::snprintf(body, sizeof body, "B%03d", int(box->adviceTopic));
    EXPECT_NE(std::string(GetString(MakeStringId(body))).find(c.ticked), std::string::npos)
        << GetString(MakeStringId(body));
    // Ticking the military box puts the soldier one level under the title.
    UiClickOn(box);
    const std::vector<std::pair<int, int32_t>> listed = {{0, -1}, {1, soldier->GetId()}};
    EXPECT_EQ(Rows(), listed);
  }
}

// With only workers listed, the colony and ship that hold the worker still appear as its parents.
// The colony holding nothing is dropped, and the free worker follows the colony's subtree at depth
// 1.
TEST_F(UnitListTest, ContainersAreListedAboveWhatTheyHoldEvenWhenFilteredOut) {
  Colony* col = AddColony("Port");
  Unit* ship = AddUnitOf(kClassShip, col->GetId());
  Unit* worker = AddUnitOf(1, ship->GetId());
  Unit* onMap = AddUnitOf(1);
  AddColony("Other");
  ShowUnitList(-1, 0);
  SetBoxes(false, false, false, true);  // workers only
  const std::vector<std::pair<int, int32_t>> want = {
      {0, -1}, {1, col->GetId()}, {2, ship->GetId()}, {3, worker->GetId()}, {1, onMap->GetId()}};
  EXPECT_EQ(Rows(), want);
  WinResetAll();
  // A container's list puts the container itself at depth 0 and has no seat title row.
  ShowUnitList(col->GetId(), 0);  // a colony's list: only what it holds
  const std::vector<std::pair<int, int32_t>> inColony = {
      {0, col->GetId()}, {1, ship->GetId()}, {2, worker->GetId()}};
  EXPECT_EQ(Rows(), inColony);
}

// Type 2 comes before type 7. Within type 2 the plain building comes first, then the one waiting
// for an upgrade, then the one queued for demolition, whatever order they were added in. The unit
// in the colony is not listed.
TEST_F(UnitListTest, TheBuildingListIsSortedAndStaysABuildingListAfterAChange) {
  Colony* col = AddColony("Port");
  auto building = [&](uint8_t type, uint8_t flags) {
    Building* b = Add<Building>(kKindBuilding, 0, col->GetId());
    b->type = type;
    b->level = 1;
    b->buildingFlags = flags;
    return b;
  };
  Building* b7 = building(7, 0);
  Building* b2x = building(2, kBuildingDemolishQueued);
  Building* b2 = building(2, 0);
  Building* b2u = building(2, kBuildingUpgradeWaiting);
  AddUnitOf(1, col->GetId());
  ShowUnitList(col->GetId(), 1);
  const std::vector<std::pair<int, int32_t>> want = {
      {0, col->GetId()}, {1, b2->GetId()}, {1, b2u->GetId()}, {1, b2x->GetId()}, {1, b7->GetId()}};
  EXPECT_EQ(Rows(), want);
  // A full rebuild with no thing given must keep the building mode and keep the list without
  // filter boxes.
  RefreshUnitListEntry(nullptr, 1);
  UiStep();
  EXPECT_EQ(Rows(), want);
  EXPECT_EQ(WinFindControl(GetUnitListWindow(), kFilterColonies), nullptr);
}

// A leader's row is its name. The soldier's row is its name in ten columns, the number 2 in two,
// then two stars. A building's row shows its name and level plus marks that depend on its flags. A
// collapsed title row ends in three dots.
TEST_F(UnitListTest, RowTexts) {
  Colony* col = AddColony("Port");
  Unit* leader = AddUnitOf(kClassLeader);
  std::strcpy(leader->name, "Hale");
  Unit* soldier = AddUnitOf(3);
  soldier->level = 3;
  soldier->damage = 2;
  auto building = [&](uint8_t type, uint8_t level, uint8_t flags) {
    Building* b = Add<Building>(kKindBuilding, 0, col->GetId());
    b->type = type;
    b->level = level;
    b->buildingFlags = flags;
    return b;
  };
  // A level-2 building waiting for an upgrade shows its terrain yield as a percent before its mark
  // byte.
  Building* farm = building(2, 2, kBuildingUpgradeWaiting);
  // At level 0 the row has no percent, only the level and a different mark byte.
  Building* fresh = building(7, 0, kBuildingUpgradeWaiting);
  Building* doomed = building(8, 1, kBuildingDemolishQueued);
  ShowAll();
  UnitTree* tree = GetUnitTree();
  auto rowOf = [&](Thing* t) {
    return UnitNodeRowText(static_cast<UnitNode*>(WinTreeFindByData(tree->firstNode, t)));
  };
  EXPECT_EQ(rowOf(leader), "Hale");
  char soldierRow[64];
  std::snprintf(soldierRow, sizeof soldierRow, "%10s %2d**", soldier->GetName(), 2);
  EXPECT_EQ(rowOf(soldier), soldierRow);
  WinResetAll();
  ShowUnitList(col->GetId(), 1);
  tree = GetUnitTree();
  char farmRow[64];
  std::snprintf(farmRow, sizeof farmRow, "%s 2 %d%% \xC6 ", farm->GetName(), int(farm->GetTerrainYield()));
  EXPECT_EQ(rowOf(farm), farmRow);
  EXPECT_EQ(rowOf(fresh), std::string(fresh->GetName()) + " 0 \xA5 ");
  EXPECT_EQ(rowOf(doomed), std::string(doomed->GetName()) + " 1 X ");
  TreeNode* title = WinTreeListNodeAt(tree, 0);
  WinTreeNodeSetExpanded(title, 0);
  EXPECT_EQ(UnitNodeRowText(static_cast<UnitNode*>(title)), "Port...");
}

// Dropping a row onto a target goes through the model's move check: a refusal leaves the rows
// alone and writes the map tip, while an accepted move rebuilds the list. A drop off the tree sets
// the unit down on the map.
TEST_F(UnitListTest, DraggingMovesThroughTheModelAndARefusalGoesToTheMapTip) {
  Colony* col = AddColony("Port");
  // The ship has no room, so the first drag onto it must be refused.
  Unit* ship = AddUnitOf(kClassShip);  // no room in a ship without a type row
  Unit* worker = AddUnitOf(1);
  ShowAll();
  // Rows: title, colony, ship, worker.
  const auto before = Rows();
  ASSERT_EQ(before.size(), 4u);
  // Row 3 is the worker and row 2 the ship (the title is row 0).
  Point from = RowPoint(3), onShip = RowPoint(2);
  UiDrag(from.x, from.y, onShip.x, onShip.y);
  EXPECT_EQ(worker->container, kNoThing);
  EXPECT_STRNE(LastMapTip(), "");
  UiStep();
  EXPECT_EQ(Rows(), before);
  from = RowPoint(3);
  const Point onColony = RowPoint(1);
  UiDrag(from.x, from.y, onColony.x, onColony.y);
  EXPECT_EQ(worker->container, col->GetId());
  UiStep();  // rebuilt
  const std::vector<std::pair<int, int32_t>> inside = {
      {0, -1}, {1, col->GetId()}, {2, worker->GetId()}, {1, ship->GetId()}};
  EXPECT_EQ(Rows(), inside);
  from = RowPoint(2);
  // The point lies outside the tree, so the drop is treated as a map drop. That relies on SetUp's
  // disarmed placement and open land.
  UiDrag(from.x, from.y, 5, 400);  // out of the tree: onto the map
  EXPECT_EQ(worker->container, kNoThing) << LastMapTip();
  UiStep();
  ASSERT_EQ(Rows().size(), 4u);
  // Setting the container directly does not refresh the list, so the rebuild is asked for by hand
  // before the worker can be marked in its row.
  worker->SetContainer(col->GetId());
  RefreshUnitListEntry(nullptr, 1);
  UiStep();
  SetSelected(worker, 1);
  UiClickOn(UiFindByText(GetUnitListWindow(), "MC57"));
  EXPECT_EQ(worker->container, kNoThing);
  EXPECT_FALSE(IsSelected(worker));
}

// A leader never leaves its ship through the list: the button says why instead of doing
// nothing, and an allowed unit marked with it is still set down.
TEST_F(UnitListTest, UnloadSaysWhyALeaderStaysAboard) {
  Unit* ship = AddUnitOf(kClassShip);
  Unit* leader = AddUnitOf(kClassLeader, ship->GetId());
  Unit* worker = AddUnitOf(1, ship->GetId());
  ShowAll();
  SetSelected(leader, 1);
  SetSelected(worker, 1);
  UiClickOn(UiFindByText(GetUnitListWindow(), "MC57"));
  EXPECT_EQ(leader->container, ship->GetId());
  EXPECT_STREQ(LastMapTip(), GetString(MakeStringId("LN1e")));
  EXPECT_EQ(worker->container, kNoThing);
  EXPECT_FALSE(IsSelected(leader));
}

// The carrier button is labelled MC58 for a leader's list, and each step re-checks it. An engaged
// worker inside greys it, and clearing the flag brings it back on the next step.
TEST_F(UnitListTest, TheCarrierButtonFollowsTheFirstRow) {
  Unit* leader = AddUnitOf(kClassLeader);
  Unit* worker = AddUnitOf(1, leader->GetId());
  ShowUnitList(leader->GetId(), 0);
  Button* carrier = GetCarrierButton();
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->label, "MC58");
  UiStep();
  EXPECT_TRUE(UiEnabled(carrier));
  worker->unitFlags = kUnitEngaged;  // the check refuses it now
  UiStep();
  EXPECT_FALSE(UiEnabled(carrier));
  worker->unitFlags = 0;
  UiStep();
  EXPECT_TRUE(UiEnabled(carrier));
}

// The 40 workers give rows 1 to 40 under the title, so unit 30 is row 31. Marking it scrolls the
// pane so the row stands kUnitListMarkLines lines below the top. Unmarking it clears the row's
// focus.
TEST_F(UnitListTest, SelectingOnTheMapMarksTheRowAndScrollsItFiveLinesBelowTheTop) {
  std::vector<Unit*> units;
  for (int i = 0; i < 40; ++i) units.push_back(AddUnitOf(1));
  ShowAll();
  ScrollPane* pane = dynamic_cast<ScrollPane*>(WinFindControl(GetUnitListWindow(), kUnitListPaneId));
  ASSERT_NE(pane, nullptr);
  SetSelected(units[30], 1);  // row 31
  TreeNode* row = WinTreeFindByData(GetUnitTree()->firstNode, units[30]);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->focus);
  EXPECT_EQ(pane->offset.y / pane->lineHeight, 31 - kUnitListMarkLines);
  SetSelected(units[30], 0);
  EXPECT_FALSE(row->focus);
  // Unit 2 is row 3, which would need a negative offset, so the offset stays 0.
  SetSelected(units[2], 1);  // near the top: clamped
  EXPECT_EQ(pane->offset.y, 0);
  UiClickOn(UiFindByText(GetUnitListWindow(), "MC08"));  // centres on the marked unit
}

}  // namespace
