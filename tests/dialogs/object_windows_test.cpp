// The map-object windows: advice topics, the information window of foreign and native things,
// the unit window's controls, its tick and its close, and the one shared window pointer.
#include "dialogs/object_windows.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "dialogs/advisor.h"
#include "engine/byte_order.h"
#include "engine/strings.h"
#include "model/thing_store.h"
#include "model/unit_commands.h"
#include "rules/auto_behaviour.h"
#include "rules/unit_movement.h"
#include "tests/dialogs/object_windows_fixture.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/long_names.h"

namespace {

using ObjectWindowsTest = ObjectWindowTest;

// Language texts whose conversions do not match the arguments: each conversion without a
// fitting argument prints 0 (numbers) or nothing (texts), and nothing is read past them.
TEST(DialogFormat, ALanguageTextNeverReadsPastItsArguments) {
  // Each case is formatted when the table is built; its format string is kept for the failure
  // message.
  const struct Case {
    const char* format;
    std::string line;
  } cases[] = {
      {"%d/%d", DialogFormat("%d/%d", 3, 4)},
      {"a text where a number was passed", DialogFormat("%s of %d", 5)},
      {"more conversions than arguments", DialogFormat("%d %d %d", 1)},
      {"a number where a text was passed", DialogFormat("%d:%s", "abc", "def")},
  };
  // Arguments are taken by position. One that does not fit its conversion prints 0 or nothing and
  // is still used up. "%d:%s" with "abc" and "def" therefore gives "0:def", and "%s of %d" with 5
  // gives " of 0".
  const char* wanted[] = {"3/4", " of 0", "1 0 0", "0:def"};
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].line, wanted[i]) << cases[i].format;
  // The longest line is kept whole; a byte more is cut.
  const std::string longest(kDialogFormatSize - 1, 'x');
  EXPECT_EQ(DialogFormat("%s", longest.c_str()), longest);
  // The buffer holds kDialogFormatSize bytes with the terminator, so the "!" after a full line is
  // dropped.
  EXPECT_EQ(DialogFormat("%s!", longest.c_str()), longest);
}

TEST_F(ObjectWindowsTest, EveryKindOfObjectHasItsAdviceTopic) {
  Colony* own = AddColonyAt(kColonyId, 0, 50, 50, 1);
  Colony* foreign = AddColonyAt(Id(1, 0x10), 1, 60, 60, 1);
  // AddColonyAt also creates the store at id + 1 and the town hall at id + 2.
  Village* village = AddColonyAt<Village>(Id(10, 0x10), kNativeOwner, 70, 70, 1);
  const struct {
    const char* what;
    Thing* thing;
    int32_t topic;
  } cases[] = {
      {"leader", AddUnitOf(0x100, kClassLeader), 11},
      {"explorer", AddUnitOf(0x101, kClassExplorer), 13},
      {"settler", AddUnitOf(0x102, kClassSettler), 15},
      {"ship", AddUnitOf(0x103, kClassShip), 12},
      {"infantry", AddUnitOf(0x104, kClassInfantry), 14},
      {"cavalry", AddUnitOf(0x105, kClassCavalry), 14},
      {"town hall", AddBuildingAt(0x200, own, 0, 1, 52, 52), 23},
      {"trading post", AddBuildingAt(0x201, own, 1, 1, 53, 52), 27},
      {"farm", AddBuildingAt(0x202, own, 2, 1, 54, 52), 24},
      {"gold mine", AddBuildingAt(0x203, own, 3, 1, 55, 52), 25},
      {"iron works", AddBuildingAt(0x204, own, 4, 1, 56, 52), 25},
      {"lumber camp", AddBuildingAt(0x205, own, 5, 1, 57, 52), 26},
      {"workshop", AddBuildingAt(0x206, own, 6, 1, 58, 52), 30},
      {"fort", AddBuildingAt(0x207, own, 7, 1, 59, 52), 31},
      {"houses", AddBuildingAt(0x208, own, 8, 1, 60, 52), 28},
      {"survey office", AddBuildingAt(0x209, own, 9, 1, 61, 52), 29},
      {"meeting hall", AddBuildingAt(0x20a, own, 10, 1, 62, 52), 32},
      {"training ground", AddBuildingAt(0x20b, own, 11, 1, 63, 52), 518},
      {"type 12", AddBuildingAt(0x20c, own, 12, 1, 64, 52), 18},
      {"foreign unit", AddUnitOf(Id(1, 0x100), kClassSettler, 1), 326},
      {"foreign building", AddBuildingAt(Id(1, 0x200), foreign, 2, 1, 62, 62), 325},
      {"native building", AddBuildingAt(Id(10, 0x200), village, 2, 1, 72, 72), 158},
      {"colony", own, -1},
      {"lot", StoreOf(own), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t before = LastAdviceTopic();
    EXPECT_EQ(ObjectAdviceTopic(c.thing), c.topic);
    // Asking for a topic also records it as the last advice, except for -1, which leaves the last
    // one unchanged.
    EXPECT_EQ(LastAdviceTopic(), c.topic == -1 ? before : c.topic);
  }
}

TEST_F(ObjectWindowsTest, AVillageWindowTellsMoodSizeAndFederation) {
  Village* v = AddColonyAt<Village>(Id(10, 0x10), kNativeOwner, 70, 70, 1);
  std::strcpy(v->name, "Oakridge");
  // The town hall that AddColonyAt placed at id + 2.
  Building* hut = BuildingById(Id(10, 0x12));
  const struct {
    int32_t attitude, warriors;
    uint8_t flags;
    const char* mood;
    const char* size;
  } cases[] = {
      {99, 9, 0, "TM01", "nsz1"},  {100, 10, 0, "TM03", "nsz2"}, {119, 19, 1, "TM03", "nsz2"},
      {120, 20, 0, "TM02", "nsz3"}, {0, 29, 1, "TM01", "nsz3"},   {200, 30, 0, "TM02", "nsz4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.attitude) + " / " + std::to_string(c.warriors));
    v->attitude[0] = uint8_t(c.attitude);
    v->attitude[1] = uint8_t(200 - c.attitude);  // another seat's attitude is not read
    v->fullWarriors = uint8_t(c.warriors);
    v->villageFlags = c.flags;
    ShowObjectInfo(hut);
    Window* w = InfoWindow();
    ASSERT_NE(w, nullptr);
    // Title, name, then federation if present, mood and size, in this order.
    std::vector<std::string> expected = {"TOM1", "Oakridge"};
    if (c.flags) expected.push_back("TOM2");
    expected.push_back(c.mood);
    expected.push_back(std::string("nsiz ") + c.size);
    EXPECT_EQ(Labels(w), expected);
    EXPECT_EQ(WinGetAdviceTopic(w), 327);
  }
}

TEST_F(ObjectWindowsTest, AForeignCarrierShowsItsTroopsByKindWithoutNumbers) {
  const ThingId ship = Id(1, 0x100);
  AddUnitOf(ship, kClassShip, 1);
  AddUnitOf(Id(1, 0x101), kClassInfantry, 1, kSite, kSite, ship);
  AddUnitOf(Id(1, 0x102), kClassInfantry, 1, kSite, kSite, ship);
  AddUnitOf(Id(1, 0x103), kClassArtillery, 1, kSite, kSite, ship);
  ShowObjectInfo(FindThing(ship));
  const std::vector<std::string> labels = Labels(InfoWindow());
  // The title, then the owner, the nation and the troops.
  EXPECT_EQ(labels, (std::vector<std::string>{FindThing(ship)->GetTypeName(), "TM14(Boris)",
                                              "MC41 " + std::string(GetString(MakeStringId("NS01") + 1)),
                                              "TM17(3)", "TM21(TM18,,TM20)"}));
  // An empty foreign ship: the total only.
  ShowObjectInfo(AddUnitOf(Id(1, 0x110), kClassShip, 1));
  // An empty foreign ship still ends with its total, TM17(0).
  EXPECT_EQ(Labels(InfoWindow()).back(), "TM17(0)");
}

TEST_F(ObjectWindowsTest, TheUnitWindowsControlsFollowTheKindOfUnit) {
  const struct {
    int32_t unitClass;
    bool name, found, fortify, unload, military;
  } cases[] = {
      {kClassLeader, true, false, true, true, false},     {kClassExplorer, false, false, true, false, false},
      {kClassSettler, false, true, false, false, false},  {kClassInfantry, false, false, false, false, true},
      {kClassShip, true, false, false, true, false},
  };
  ThingId id = 0x100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unitClass);
    // A new unit for each case, so no earlier window state carries over.
    OpenUnitWindow(AddUnitOf(++id, c.unitClass));
    Window* w = UnitWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Control(w, kUnitNameFieldId) != nullptr, c.name);
    EXPECT_EQ(Control(w, kFoundColonyButtonId) != nullptr, c.found);
    EXPECT_EQ(Control(w, kFortifyButtonId) != nullptr, c.fortify);
    EXPECT_EQ(Control(w, kUnloadButtonId) != nullptr, c.unload);
    EXPECT_EQ(HasLabel(w, "TM76"), c.military);
    EXPECT_EQ(HasLabel(w, "TM79"), c.unitClass == kClassShip);
    // Outside the editor, TOMG labels the disband box, whatever the unit's class.
    EXPECT_EQ(HasLabel(w, "TOMG"), true);  // the disband box's label outside the editor
  }
}

TEST_F(ObjectWindowsTest, TheSameUnitReopensWhereItWasLeftAndAnotherAtTheTopRight) {
  Unit* a = AddUnitOf(0x100, kClassExplorer);
  Unit* b = AddUnitOf(0x101, kClassExplorer);
  OpenUnitWindow(a);
  Window* w = UnitWindow();
  ASSERT_NE(w, nullptr);
  // A first opening places the window at the right edge of the screen, 50 pixels down.
  EXPECT_EQ(w->rect.x1, kScreenWidth - kUnitWindowWidth);
  EXPECT_EQ(w->rect.y1, 50);
  // Moves by (-200, 100). The close and the frame let the close pass remove the window before it
  // is reopened.
  WinMoveWindow(w, Point{-200, 100});
  w->Close();
  Frame();
  OpenUnitWindow(a);
  // The same unit reopens where its window was left.
  EXPECT_EQ(UnitWindow()->rect.x1, kScreenWidth - kUnitWindowWidth - 200);
  EXPECT_EQ(UnitWindow()->rect.y1, 150);
  OpenUnitWindow(b);
  // A different unit goes back to the default place.
  EXPECT_EQ(UnitWindow()->rect.x1, kScreenWidth - kUnitWindowWidth);
  EXPECT_EQ(UnitWindow()->rect.y1, 50);
}

TEST_F(ObjectWindowsTest, SeveralSelectedUnitsShowTheirCountOnly) {
  SetSelected(AddUnitOf(0x100, kClassExplorer), 1);
  SetSelected(AddUnitOf(0x101, kClassInfantry), 1);
  SetSelected(AddUnitOf(0x102, kClassSettler), 1);
  // This unit is not selected, so the count stays at 3.
  AddUnitOf(0x103, kClassSettler);
  OpenUnitWindow(nullptr);
  Window* w = UnitWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Labels(w), (std::vector<std::string>{"", "MM2a(3)"}));  // an empty title
  WindowObject* label = UiFindByText(w, "MM2a(3)");
  // The window ends 10 pixels below the count label.
  EXPECT_EQ(RectHeight(w->rect), label->rect.y2 + 10);
  EXPECT_EQ(Control(w, kFortifyButtonId), nullptr);
  // Nothing selected: nothing opens.
  w->Close();
  Frame();
  DeselectUnits();
  OpenUnitWindow(nullptr);
  EXPECT_EQ(UnitWindow(), nullptr);
}

TEST_F(ObjectWindowsTest, ARenameIsQueuedOnCloseOnlyWhenTheTextChanged) {
  for (int32_t unitClass : {kClassLeader, kClassShip}) {
    SCOPED_TRACE(unitClass);
    // Each class starts with an empty queue, so OfKind(31) sees only its own renames.
    CommandQueueInit();
    Unit* u = AddUnitOf(0x100 + unitClass, unitClass);
    std::strcpy(u->name, "Mira");
    ASSERT_STREQ(u->GetName(), "Mira");
    OpenUnitWindow(u);
    UnitWindow()->Close();
    Frame();
    // Closing without an edit queues nothing.
    EXPECT_TRUE(OfKind(31).empty());
    OpenUnitWindow(u);
    UiTypeInto(Control(UnitWindow(), kUnitNameFieldId), "Orla");
    Frame();
    EXPECT_TRUE(OfKind(31).empty());  // not while the window is open
    UnitWindow()->Close();
    Frame();
    const std::vector<QueuedCommand> renames = OfKind(31);
    ASSERT_EQ(renames.size(), 1u);
    std::vector<uint8_t> body(kRenameSize - kCommandHeaderSize, 0);
    PutLe32(body.data(), u->GetId());
    std::memcpy(body.data() + 4, "Orla", 4);
    // The body is the unit id as 32-bit little-endian, then the name's bytes, with zeros up to
    // kRenameSize - kCommandHeaderSize.
    EXPECT_EQ(Hex(renames[0].body), Hex(body));
    EXPECT_EQ(renames[0].seat, 0);
  }
}

TEST_F(ObjectWindowsTest, TheLongestUnitNamesFillTheNameField) {
  for (int32_t unitClass : {kClassLeader, kClassShip}) {
    SCOPED_TRACE(unitClass);
    Unit* u = AddUnitOf(0x100 + unitClass, unitClass);
    OpenUnitWindow(u);
    auto* field = dynamic_cast<EditField*>(Control(UnitWindow(), kUnitNameFieldId));
    for (const char* name : {kLongestUnitName, kWidestOneWordUnitName}) {
      SCOPED_TRACE(name);
      ExpectFieldTakesWholeAndNoMore(field, name);
    }
    UnitWindow()->Close();
    Frame();
  }
}

TEST_F(ObjectWindowsTest, TheGaugeFollowsTheMovementPointsAndItsWidthTheSetting) {
  Unit* u = AddUnitOf(0x100, kClassExplorer);
  // The allowance follows the setting (4200, 6000, 9000); half of the gauge is allowance / 1500
  // taken x 10 / 7, x 1 and x 10 / 15, so that it stays near one width.
  const int32_t widths[] = {4, 8, 8};
  for (int32_t setting = 0; setting < 3; ++setting) {
    SCOPED_TRACE(setting);
    LiveSettings().movement = int16_t(setting);
    const int32_t allowance = u->GetMoveAllowance();
    u->movesLeft = allowance;
    OpenUnitWindow(u);
    Gauge* gauge = nullptr;
    for (WindowObject* c = UnitWindow()->firstChild; c; c = c->nextSibling)
      if (auto* g = dynamic_cast<Gauge*>(c)) gauge = g;
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(RectWidth(gauge->rect), widths[setting]);
    EXPECT_EQ(gauge->max, allowance);
    EXPECT_EQ(gauge->value, allowance);
    u->movesLeft = 1234;
    // The window's tick copies movesLeft into the gauge on each frame.
    Frame();
    EXPECT_EQ(gauge->value, 1234);
    u->movesLeft = 0;
    Frame();
    EXPECT_EQ(gauge->value, 0);
  }
}

TEST_F(ObjectWindowsTest, TheFoundButtonFollowsTheFoundingCheckAsTheSettlerMoves) {
  AddColonyAt(kColonyId, 0, kSite + 10, kSite, 1);
  // Twenty cells from the colony, which is far enough to found.
  Unit* settler = AddUnitOf(0x100, kClassSettler, 0, kSite - 10, kSite);
  OpenUnitWindow(settler);
  auto* found = static_cast<Button*>(Control(UnitWindow(), kFoundColonyButtonId));
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(UiEnabled(found)) << UiStatusText(found);
  // Into the other colony's radius and out again.
  settler->x = (Cell(kSite + 9) + 64) << 16;
  Frame();
  EXPECT_FALSE(UiEnabled(found));
  const std::string refusal = UiStatusText(found);
  EXPECT_FALSE(refusal.empty());
  int32_t cx = 0, cy = 0;
  // The order's target cell follows the settler to where it now stands.
  GetOrderTargetCell(&cx, &cy);
  EXPECT_EQ(cx, kSite + 9);
  EXPECT_EQ(cy, kSite);
  settler->x = (Cell(kSite - 10) + 64) << 16;
  Frame();
  EXPECT_TRUE(UiEnabled(found));
  // The status changes from the refusal back to a founding text.
  EXPECT_NE(UiStatusText(found), refusal);
}

TEST_F(ObjectWindowsTest, TheFortifyButtonFollowsTheOrderAlsoWhenItIsStoppedElsewhere) {
  Unit* u = AddUnitOf(0x100, kClassExplorer);
  OpenUnitWindow(u);
  auto* fortify = static_cast<Button*>(Control(UnitWindow(), kFortifyButtonId));
  ASSERT_NE(fortify, nullptr);
  EXPECT_EQ(UiText(fortify), "TM63");
  // A click gives the automatic order, changes the button's text and status, and records advice
  // topic 20.
  UiClickOn(fortify);
  EXPECT_EQ(u->GetOrder(), kOrderAutomatic);
  EXPECT_EQ(UiText(fortify), "TM65");
  EXPECT_EQ(UiStatusText(fortify), "TM66");
  EXPECT_EQ(LastAdviceTopic(), 20);
  StopUnit(u);
  // The unit was stopped outside the window. The tick brings the button back to TM63, and the
  // status becomes TM64.
  Frame();
  EXPECT_EQ(UiText(fortify), "TM63");
  EXPECT_EQ(UiStatusText(fortify), "TM64");
  UiClickOn(fortify);
  UiClickOn(fortify);
  // The first click gives the order and the second takes it back, leaving no order.
  EXPECT_EQ(u->GetOrder(), kOrderNone);
  EXPECT_EQ(UiText(fortify), "TM63");
}

// The texts of the scouting order's button and status (the window takes them by these ids, see
// TheFortifyButtonFollowsTheOrderAlsoWhenItIsStoppedElsewhere) as the player reads them in each
// language, before and after the order is given.
TEST_F(ObjectWindowsTest, TheScoutingButtonReadsItsOwnTextsInEveryLanguage) {
  const struct {
    const char* file;
    const char* scout;
    const char* scoutStatus;
    const char* stop;
    const char* stopStatus;
  } cases[] = {
      {"ENGLISH.STR", "Scout Around",
       "Let this unit roam on its own, each time to a nearby spot that overlooks unexplored land.",
       "Stop Scouting",
       "This unit roams on its own to spots that overlook unexplored land; press to stop it here."},
      {"FRENCH.STR", "\xc9" "clairer alentour",
       "Laisser cette unit\xe9 aller seule, chaque fois vers un lieu proche d'o\xf9 elle voit des "
       "terres inexplor\xe9" "es.",
       "Cesser d'\xe9" "clairer",
       "Cette unit\xe9 va seule vers des lieux proches d'o\xf9 elle voit des terres inexplor\xe9" "es ; "
       "cliquez pour l'arr\xea" "ter ici."},
      {"GERMAN.STR", "Umhersp\xe4" "hen",
       "Die Einheit zieht allein umher, jeweils zu einem nahen Ort mit Blick auf unerforschtes Land.",
       "Sp\xe4" "hen beenden",
       "Die Einheit zieht allein zu nahen Orten mit Blick auf unerforschtes Land; klicken Sie, um "
       "sie hier anzuhalten."},
  };
  // The texts as the fonts show them.
  auto shown = [](std::string iso) {
    // Each ISO byte is replaced by the font's character for it.
    for (char& c : iso) c = char(IsoToFontChar(uint8_t(c)));
    return iso;
  };
  // Without the echo table, GetString reads the loaded language file.
  echo_.reset();  // the game's own tables, not the fixture's
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    GameStrings strings(c.file);
    EXPECT_EQ(GetString(MakeStringId("TM63")), shown(c.scout));
    EXPECT_EQ(GetString(MakeStringId("TM64")), shown(c.scoutStatus));
    EXPECT_EQ(GetString(MakeStringId("TM65")), shown(c.stop));
    EXPECT_EQ(GetString(MakeStringId("TM66")), shown(c.stopStatus));
  }
}

// A scouting unit that finds no unexplored land within reach stops, and a window tells the
// player so, with a button that centres the map on the unit.
TEST_F(ObjectWindowsTest, AScoutWithNothingLeftToSeeTellsThePlayerItStopped) {
  // Every cell is seen, so there is nothing left to scout.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
  Unit* u = AddUnitOf(0x100, kClassExplorer);
  u->SetOrder(kOrderAutomatic);
  RunAutoBehaviour(u);
  // Orders for this turn are cleared, but the standing order stays.
  EXPECT_FALSE(u->unitFlags & kUnitHasOrders);
  EXPECT_EQ(u->GetOrder(), kOrderAutomatic);  // a standing order looks again next turn
  Window* told = WinFirstWindow();
  ASSERT_NE(told, nullptr);
  EXPECT_NE(UiFindByText(told, "Sct1"), nullptr) << UiDump(told);
  auto* centre = dynamic_cast<Button*>(UiFindByText(told, "MC08"));
  ASSERT_NE(centre, nullptr);
  // The centring button carries the unit's id in its user field.
  EXPECT_EQ(centre->user, u->GetId());
}

TEST_F(ObjectWindowsTest, TheUnloadButtonFollowsTheFirstCarriedUnit) {
  Unit* leader = AddUnitOf(0x100, kClassLeader);
  OpenUnitWindow(leader);
  auto* unload = Control(UnitWindow(), kUnloadButtonId);
  ASSERT_NE(unload, nullptr);
  EXPECT_FALSE(UiEnabled(unload));
  Unit* soldier = AddUnitOf(0x101, kClassInfantry, 0, kSite, kSite, leader->GetId());
  // Tells the window that the carried list changed, so the next tick reads it again.
  MarkUnitListChanged();
  Frame();
  EXPECT_TRUE(UiEnabled(unload));
  soldier->unitFlags |= kUnitEngaged;  // the move is refused now
  Frame();
  EXPECT_FALSE(UiEnabled(unload));
  soldier->unitFlags = 0;
  UiClickOn(unload);
  // Unloading takes the soldier out of the leader.
  EXPECT_EQ(soldier->container, kNoThing);
  Frame();
  // With nothing carried, the button is disabled again.
  EXPECT_FALSE(UiEnabled(unload));
}

TEST_F(ObjectWindowsTest, TheTwoBoxesSetOnlyTheirFlagBitsWhichTheUnitStateCarries) {
  Unit* u = AddUnitOf(0x100, kClassInfantry);
  // kUnitFounding and 0x40 are set beforehand. The boxes must leave these bits untouched.
  u->unitFlags = kUnitFounding | 0x40;
  OpenUnitWindow(u);
  std::vector<CheckBox*> boxes;
  for (WindowObject* c = UnitWindow()->firstChild; c; c = c->nextSibling)
    if (auto* box = dynamic_cast<CheckBox*>(c)) boxes.push_back(box);
  ASSERT_EQ(boxes.size(), 2u);
  UiClickOn(boxes[0]);
  EXPECT_EQ(u->unitFlags, kUnitFounding | 0x40 | kUnitRemove);
  UiClickOn(boxes[1]);
  EXPECT_EQ(u->unitFlags, kUnitFounding | 0x40 | kUnitRemove | kUnitStaysAuto);
  EXPECT_TRUE(UiTicked(boxes[0]) && UiTicked(boxes[1]));
  UiClickOn(boxes[0]);
  EXPECT_EQ(u->unitFlags, kUnitFounding | 0x40 | kUnitStaysAuto);
  // Clicking the boxes changes only the unit and queues no command.
  EXPECT_TRUE(QueuedCommands().empty());
  ReissuePlayerState(0);
  const std::vector<QueuedCommand> states = OfKind(7);
  ASSERT_EQ(states.size(), 1u);
  // Command kind 7 carries the flags at byte 25 of the whole command, counted after the header
  // here.
  EXPECT_EQ(states[0].body[25 - kCommandHeaderSize], u->unitFlags);
}

TEST_F(ObjectWindowsTest, TheEditorsDeleteRemovesTheUnitAndWhatItCarriesDepthFirst) {
  Unit* ship = AddUnitOf(0x100, kClassShip);
  Unit* leader = AddUnitOf(0x101, kClassLeader, 0, kSite, kSite, ship->GetId());
  AddUnitOf(0x102, kClassInfantry, 0, kSite, kSite, leader->GetId());
  AddUnitOf(0x103, kClassSettler, 0, kSite, kSite, ship->GetId());
  // Built as a tree: the ship carries the leader and the settler, the leader carries infantry, and
  // the settler holds a lot. Only 0x105 is outside it.
  Add<CommodityLot>(kKindLot, 0x104, 0, Cell(kSite), Cell(kSite), 0x103);
  AddUnitOf(0x105, kClassSettler);
  OpenUnitWindow(ship);
  EXPECT_TRUE(HasLabel(UnitWindow(), "TR54"));  // the boxes outside the editor
  objectHost_.editMode = 1;
  // In edit mode, reopening builds the window without the boxes.
  OpenUnitWindow(ship);
  EXPECT_FALSE(HasLabel(UnitWindow(), "TR54"));
  WindowObject* del = UiFindByText(UnitWindow(), "TOMG");
  ASSERT_NE(del, nullptr);
  // In the editor, TOMG is a button rather than a box's label.
  ASSERT_NE(dynamic_cast<Button*>(del), nullptr);
  UiClickOn(del);
  Frame();
  EXPECT_EQ(UnitWindow(), nullptr);
  std::vector<ThingId> left;
  for (int32_t i = 0; i < GetThingCount(); ++i) left.push_back(ThingListAt(i).id);
  // Everything in the ship's tree is gone, and only the separate settler is left.
  EXPECT_EQ(left, std::vector<ThingId>{0x105});
}

// A unit used up takes its window along: its tick asks to close it, and the next close pass
// removes it. A settler is used up as soon as the colony it founds stands (it waits inside
// the colony for the turn update), and a unit that is destroyed is gone. The window of a
// living unit stays.
TEST_F(ObjectWindowsTest, AUsedUpUnitsWindowCloses) {
  const struct {
    const char* how;
    void (*useUp)(Unit*);
  } cases[] = {
      {"founding", [](Unit* u) { u->unitFlags = uint8_t(u->unitFlags | kUnitFounding); }},
      {"destroyed", [](Unit* u) { u->Destroy(); }},
  };
  ThingId id = 0x100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Unit* settler = AddUnitOf(++id, kClassSettler);
    OpenUnitWindow(settler);
    Frame();
    ASSERT_NE(UnitWindow(), nullptr);
    c.useUp(settler);
    Frame();
    // The window is not gone until the second frame.
    Frame();
    EXPECT_EQ(UnitWindow(), nullptr);
    // The shared object-window pointer is cleared along with the window.
    EXPECT_EQ(ObjectWindow(), nullptr);
  }
  OpenUnitWindow(AddUnitOf(++id, kClassSettler));
  Frame();
  Frame();
  // A living unit's window survives the same two frames.
  EXPECT_NE(UnitWindow(), nullptr);
}

TEST_F(ObjectWindowsTest, OneWindowAtATimeAndADeselectionClosesOnlyTheInformationWindow) {
  Colony* own = AddColonyAt(kColonyId, 0, 50, 50, 1);
  Building* farm = AddBuildingAt(0x200, own, kCropsType, 1, 54, 52);
  Unit* mine = AddUnitOf(0x100, kClassExplorer);
  Unit* theirs = AddUnitOf(Id(1, 0x100), kClassExplorer, 1);
  OpenUnitWindow(mine);
  ShowObjectInfo(theirs);
  Frame();
  // Showing information replaces the unit window.
  EXPECT_EQ(UnitWindow(), nullptr);
  ASSERT_NE(InfoWindow(), nullptr);
  ShowBuildingPanel(0, farm->GetId());
  Frame();
  // The building panel in turn replaces the information window.
  EXPECT_EQ(InfoWindow(), nullptr);
  EXPECT_NE(BuildingPanelWindow(), nullptr);
  OpenUnitWindow(theirs);  // another seat's unit: the information window
  Frame();
  EXPECT_EQ(BuildingPanelWindow(), nullptr);
  ASSERT_NE(InfoWindow(), nullptr);
  SetSelected(theirs, 1);
  SetSelected(theirs, 0);
  Frame();
  // Deselecting the shown unit closes its information window.
  EXPECT_EQ(InfoWindow(), nullptr);
  for (int32_t which = 0; which < 2; ++which) {
    if (which == 0) OpenUnitWindow(mine);
    else ShowBuildingPanel(0, farm->GetId());
    SetSelected(mine, 1);
    SetSelected(mine, 0);
    Frame();
    // Neither the unit window nor the building panel closes when its unit is deselected.
    EXPECT_NE(ObjectWindow(), nullptr) << which;
  }
}

}  // namespace
