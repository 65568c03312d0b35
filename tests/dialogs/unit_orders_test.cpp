// Orders from the map keys and the unit window: fortifying, unloading, the founding of a
// colony through its name dialog with the marker on the map, and the marker key.
#include "dialogs/unit_orders.h"

#include <gtest/gtest.h>

#include <utility>

#include "dialogs/advisor.h"
#include "dialogs/panel_selection.h"
#include "engine/byte_order.h"
#include "engine/input.h"
#include "mapview/map_view.h"
#include "model/colony_founding.h"
#include "model/model_state.h"
#include "model/thing_store.h"
#include "model/unit_commands.h"
#include "rules/move_commands.h"
#include "rules/unit_movement.h"
#include "tests/dialogs/object_windows_fixture.h"
#include "tests/support/host_relays.h"

namespace {

// Finds the founding dialog by id, or returns null when it is not open.
class UnitOrdersTest : public ObjectWindowTest {
 protected:
  static Window* FoundDialog() { return UiWindow(kFoundColonyDialogId); }
  // Opens the founding dialog from the settler's unit window.
  Window* OpenFounding(Unit* settler) {
    // A frame runs between opening the unit window and the click, so the button's enabled state is
    // current.
    OpenUnitWindow(settler);
    Frame();
    UiClickOn(Control(UnitWindow(), kFoundColonyButtonId));
    return FoundDialog();
  }
};

// Each class's own units, on the map or in a colony, get the automatic order. Another class,
// another seat's unit of the same class, and a settler keep none.
TEST_F(UnitOrdersTest, F9AndF10FortifyEveryOwnUnitOfTheirClassOnly) {
  for (int32_t unitClass : {kClassLeader, kClassExplorer}) {
    SCOPED_TRACE(unitClass);
    std::vector<Unit*> mine, untouched;
    // Each class gets its own id block (0x100 plus 0x10 times the class), so the two rounds never
    // reuse an id.
    const ThingId base = 0x100 + 0x10 * unitClass;
    mine.push_back(AddUnitOf(base, unitClass));
    mine.push_back(AddUnitOf(base + 1, unitClass, 0, kSite + 50, kSite + 50, kColonyId));
    untouched.push_back(AddUnitOf(base + 2, 1 - unitClass));
    // Id(1, base) is an id in seat 1's space for a unit owned by seat 1.
    untouched.push_back(AddUnitOf(Id(1, base), unitClass, 1));
    untouched.push_back(AddUnitOf(base + 3, kClassSettler));
    FortifyUnitsOfClass(unitClass);
    for (Unit* u : mine) EXPECT_EQ(u->GetOrder(), kOrderAutomatic);
    for (Unit* u : untouched) EXPECT_EQ(u->GetOrder(), kOrderNone);
    // The units are stopped so the first round leaves no order behind.
    for (Unit* u : mine) StopUnit(u);
  }
}

// The second unit is marked before the first, yet the order goes to the first alone. Advice topic
// 19 is shown, and a second call takes the order back off.
TEST_F(UnitOrdersTest, XTogglesFortifyingOfTheFirstSelectedUnit) {
  Unit* first = AddUnitOf(0x100, kClassInfantry);
  Unit* second = AddUnitOf(0x101, kClassInfantry);
  OrderFortifyOrFound(nullptr, kOrderAutomatic);  // nothing selected: nothing happens
  EXPECT_EQ(first->GetOrder(), kOrderNone);
  SetSelected(second, 1);
  SetSelected(first, 1);
  OrderFortifyOrFound(nullptr, kOrderAutomatic);
  EXPECT_EQ(first->GetOrder(), kOrderAutomatic);
  EXPECT_EQ(second->GetOrder(), kOrderNone);
  EXPECT_EQ(LastAdviceTopic(), 19);
  OrderFortifyOrFound(nullptr, kOrderAutomatic);
  EXPECT_EQ(first->GetOrder(), kOrderNone);
}

TEST_F(UnitOrdersTest, UnloadingSkipsWhatMayNotLeave) {
  Unit* leader = AddUnitOf(0x100, kClassLeader);
  Unit* free1 = AddUnitOf(0x101, kClassInfantry, 0, kSite, kSite, leader->GetId());
  Unit* engaged = AddUnitOf(0x102, kClassInfantry, 0, kSite, kSite, leader->GetId());
  Unit* founding = AddUnitOf(0x103, kClassSettler, 0, kSite, kSite, leader->GetId());
  Unit* free2 = AddUnitOf(0x104, kClassCavalry, 0, kSite, kSite, leader->GetId());
  engaged->unitFlags = kUnitEngaged;
  founding->unitFlags = kUnitFounding;
  char text[kIssueTextSize] = "";
  // The call must return nonzero before the unload is tried.
  ASSERT_NE(MoveIntoContainer(kPhaseApply, text, 0, kNoThing, engaged->GetId()), 0);
  SetSelected(leader, 1);
  // The free units are set down. The engaged one and the one founding stay inside the leader, and
  // advice topic 21 is shown.
  UnloadAll();
  EXPECT_EQ(free1->container, kNoThing);
  EXPECT_EQ(free2->container, kNoThing);
  EXPECT_EQ(engaged->container, leader->GetId());
  EXPECT_EQ(founding->container, leader->GetId());
  EXPECT_EQ(LastAdviceTopic(), 21);
}

// The cell is (coordinate - 64) / 128 on each axis: 191 gives 127 / 128 = 0, 192 gives 1, 12863
// gives 99, and 128 * 255 + 64 gives 255.
TEST_F(UnitOrdersTest, TheTargetClickGivesTheCellLessHalfACell) {
  const struct {
    int32_t x, y, cx, cy;
  } cases[] = {{64, 64, 0, 0}, {191, 192, 0, 1}, {12864, 12863, 100, 99}, {128 * 255 + 64, 64, 255, 0}};
  for (const auto& c : cases) {
    SetOrderTarget(c.x, c.y);
    // The outputs start at -9, so a call that writes nothing fails the test.
    int32_t cx = -9, cy = -9;
    GetOrderTargetCell(&cx, &cy);
    EXPECT_EQ(cx, c.cx) << c.x;
    EXPECT_EQ(cy, c.cy) << c.y;
  }
}

// A colony two cells away makes the founding button greyed. Calling the order directly with that
// button still opens no dialog and sets no marker.
TEST_F(UnitOrdersTest, ASettlerWhoseFoundingIsRefusedGetsNoDialog) {
  AddColonyAt(kColonyId, 0, kSite + 2, kSite, 1);
  Unit* settler = AddUnitOf(0x100, kClassSettler);
  OpenUnitWindow(settler);
  Frame();
  auto* found = static_cast<Button*>(Control(UnitWindow(), kFoundColonyButtonId));
  ASSERT_FALSE(UiEnabled(found));
  OrderFortifyOrFound(found, 5);
  EXPECT_EQ(FoundDialog(), nullptr);
  EXPECT_EQ(GetMapMarker().value, kMapMarkerOff);
}

// While the dialog is open it is modal, the rings stand on the settler's cell and advice 174 is
// shown. Each of the four ways to close it must take the rings away.
TEST_F(UnitOrdersTest, TheMarkerStandsWhileTheDialogIsOpenAndEveryCloseRemovesIt) {
  Unit* settler = AddUnitOf(0x100, kClassSettler);
  enum { kCancel, kCloseBox, kEsc, kOk };
  for (int way : {kCancel, kCloseBox, kEsc, kOk}) {
    SCOPED_TRACE(way);
    Window* dialog = OpenFounding(settler);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WinModalWindow(), dialog);
    EXPECT_EQ(GetMapMarker().value, kMapMarkerRings);
    EXPECT_EQ(GetMapMarker().x, kSite);
    EXPECT_EQ(GetMapMarker().y, kSite);
    EXPECT_EQ(LastAdviceTopic(), 174);
    switch (way) {
      case kCancel: UiClickOn(UiFindByText(dialog, "CANC")); break;
      case kCloseBox: {
        Button* box = nullptr;
        // The close box is told apart from the other buttons by its empty label.
        for (WindowObject* c = dialog->firstChild; c; c = c->nextSibling)
          if (auto* b = dynamic_cast<Button*>(c); b && b->label.empty()) box = b;
        ASSERT_NE(box, nullptr) << UiDump(dialog);
        UiClickOn(box);
        break;
      }
      case kEsc: UiEsc(); break;
      case kOk: UiClickOn(UiFindByText(dialog, "OKOK")); break;
    }
    Frame();
    EXPECT_EQ(FoundDialog(), nullptr);
    EXPECT_EQ(GetMapMarker().value, kMapMarkerOff);
  }
}

// The settler holds a lot with 900 of one good and 300 of another, and has 77 moves left. OK must
// queue exactly one found command and one place command, whose bodies are compared byte for byte
// with ones built here.
TEST_F(UnitOrdersTest, OkFoundsTheColonyAndPlacesItsTownHall) {
  Unit* settler = AddUnitOf(0x100, kClassSettler);
  settler->movesLeft = 77;
  CommodityLot* cargo = Add<CommodityLot>(kKindLot, 0x101, 0, Cell(kSite) + 64, Cell(kSite) + 64, 0x100);
  cargo->amount[kGold] = 900;
  cargo->amount[kWood] = 300;
  Window* dialog = OpenFounding(settler);
  ASSERT_NE(dialog, nullptr);
  UiTypeInto(Control(dialog, 902), "Newhaven");
  struct ScanWatch : DialogsHostRelay {
    // Counts each map-object scan request that reaches the watch, then passes it on.
    void RequestMapObjectScan() override {
      ++scans;
      DialogsHostRelay::RequestMapObjectScan();
    }
    int scans = 0;
  } watch;
  UiClickOn(UiFindByText(dialog, "OKOK"));
  Frame();
  const std::vector<QueuedCommand> founds = OfKind(1), places = OfKind(2);
  ASSERT_EQ(founds.size(), 1u);
  ASSERT_EQ(places.size(), 1u);
  Colony* colony = ColonyById(SelectedColonyId);
  ASSERT_NE(colony, nullptr);
  EXPECT_STREQ(colony->name, "Newhaven");
  // The expected body starts zeroed with the name at its front. Each field is written
  // little-endian at its command offset less 4.
  std::vector<uint8_t> found(kFoundColonySize - kCommandHeaderSize, 0);
  std::memcpy(found.data(), "Newhaven", 8);
  PutLe32(found.data() + kFoundColonyOffset - 4, uint32_t(colony->GetId()));
  PutLe32(found.data() + kFoundStoreOffset - 4, 0x101);  // the settler's cargo
  PutLe32(found.data() + kFoundUnitOffset - 4, 0x100);
  PutLe32(found.data() + kFoundMovesOffset - 4, 77);
  // The site is given in world units, 128 per cell.
  PutLe16(found.data() + kFoundXOffset - 4, uint16_t(kSite * 128));
  PutLe16(found.data() + kFoundYOffset - 4, uint16_t(kSite * 128));
  EXPECT_EQ(Hex(founds[0].body), Hex(found));
  Building* hall = colony->FindCityCenter();
  ASSERT_NE(hall, nullptr);
  std::vector<uint8_t> place(kPlaceBuildingSize - kCommandHeaderSize, 0);
  PutLe32(place.data() + kPlaceColonyOffset - 4, uint32_t(colony->GetId()));
  // The placed building is type 0, and its id must be the one FindCityCenter returns.
  PutLe16(place.data() + kPlaceTypeOffset - 4, 0);
  PutLe32(place.data() + kPlaceIdOffset - 4, uint32_t(hall->GetId()));
  PutLe16(place.data() + kPlaceXOffset - 4, uint16_t(kSite * 128));
  PutLe16(place.data() + kPlaceYOffset - 4, uint16_t(kSite * 128));
  EXPECT_EQ(Hex(places[0].body), Hex(place));
  EXPECT_EQ(watch.scans, 1);  // the map looks for the new colony's objects
}

// In the editor the found command carries kNoThing as its unit, even though the unit window id
// names an existing settler, and the town hall is still placed.
TEST_F(UnitOrdersTest, TheEditorFoundsWithoutAUnit) {
  objectHost_.editMode = 1;
  SetOrderTargetCell(kSite, kSite);
  SetUnitWindowUnitId(0x100);  // left over from an earlier window: not used in the editor
  AddUnitOf(0x100, kClassSettler);
  FoundColonyDialog(nullptr, 0);
  ASSERT_NE(FoundDialog(), nullptr);
  UiTypeInto(Control(FoundDialog(), 902), "Edit");
  UiClickOn(UiFindByText(FoundDialog(), "OKOK"));
  const std::vector<QueuedCommand> founds = OfKind(1);
  ASSERT_EQ(founds.size(), 1u);
  EXPECT_EQ(GetLeS32(founds[0].body.data() + kFoundUnitOffset - 4), kNoThing);
  EXPECT_EQ(OfKind(2).size(), 1u);
}

// The Z key's rings belong to the game they were set in: the map entered again in that game (as
// after each turn) keeps them and the key's toggle, the map of another game starts without them.
TEST_F(UnitOrdersTest, TheZKeysRingsStayWithTheirGameAndNotWithTheNext) {
  // The rings are tied to the save serial: entering the map again with the same serial keeps them,
  // and a new serial clears them.
  SetSaveSerial(0x1111);
  ToggleMapMarkerAt(5, 6);
  ForgetMapMarkerOfAnotherGame();  // the same game's map entered again
  EXPECT_EQ(GetMapMarker().value, kMapMarkerRings);
  EXPECT_EQ(std::make_pair(GetMapMarker().x, GetMapMarker().y), std::make_pair(5, 6));
  ToggleMapMarkerAt(5, 6);  // the toggle goes on from where it stood: the rings go off
  EXPECT_EQ(GetMapMarker().value, kMapMarkerOff);
  ToggleMapMarkerAt(5, 6);
  SetSaveSerial(0x2222);
  ForgetMapMarkerOfAnotherGame();  // another game's map
  EXPECT_EQ(GetMapMarker().value, kMapMarkerOff);
  ToggleMapMarkerAt(5, 6);  // one press shows the rings there
  EXPECT_EQ(GetMapMarker().value, kMapMarkerRings);
}

TEST_F(UnitOrdersTest, ZShowsAndHidesTheMarkerAndMovesItToAnotherCell) {
  // The pointer is fed to the mouse driver at eight times the coordinate. The position is then
  // turned to world units and divided by 128 to give its cell.
  auto pointerAt = [](int x, int y) {
    MouseDriverCallback(0, 0, x * 8, y * 8);
    int32_t wx = x, wy = y;
    MapScreenToWorld(&wx, &wy);
    return std::pair<int32_t, int32_t>(wx / 128, wy / 128);
  };
  const auto a = pointerAt(200, 200);
  ToggleMapMarker();
  EXPECT_EQ(GetMapMarker().value, kMapMarkerRings);
  EXPECT_EQ(std::make_pair(GetMapMarker().x, GetMapMarker().y), a);
  ToggleMapMarker();
  EXPECT_EQ(GetMapMarker().value, kMapMarkerOff);
  ToggleMapMarker();
  EXPECT_EQ(GetMapMarker().value, kMapMarkerRings);
  const auto b = pointerAt(520, 420);
  ASSERT_NE(a, b);
  // With the pointer on another cell, the key moves the rings there instead of hiding them.
  ToggleMapMarker();
  EXPECT_EQ(GetMapMarker().value, kMapMarkerRings);
  EXPECT_EQ(std::make_pair(GetMapMarker().x, GetMapMarker().y), b);
}

}  // namespace
