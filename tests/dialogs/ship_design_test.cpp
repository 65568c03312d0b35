// The ship design window by clicks: the points a new ship gets from its shipyard, the free
// points and maxima as the spinners move, the opening values as lower bounds, the way out
// through "OK" only, and the BuildShip and ShipAttributes commands it sends.
#include "dialogs/ship_design.h"

#include <gtest/gtest.h>

#include "dialogs/build_menu.h"
#include "dialogs/panel_selection.h"
#include "engine/byte_order.h"
#include "engine/spinner.h"
#include "model/debug_switches.h"
#include "model/players.h"
#include "model/random_names.h"
#include "rules/map_sites.h"
#include "tests/dialogs/object_windows_fixture.h"

namespace {

// Each test starts with a size-2 colony of seat 0 and a level-1 building of kGrowthType inside it.
// That building is set as SelectedBuildingId, and the new-ship tests open the window with
// kNoThing, so it stands as the new ship's yard.
class ShipDesignTest : public ObjectWindowTest {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    GetSiteTable() = SiteTable{};
    colony_ = AddColonyAt(kColonyId, 0, kSite, kSite, 2, {5000, 500, 500, 500, 500});
    yard_ = AddBuildingAt(kColonyId + 0x10, colony_, kGrowthType, 1, kSite + 3, kSite + 3);
    SelectedBuildingId = yard_->GetId();
  }
  // The doubling row sets gDebugSwitches; clearing them and the site table here keeps both out of
  // the next test.
  void TearDown() override {
    gDebugSwitches = DebugSwitches{};
    GetSiteTable() = SiteTable{};
    ObjectWindowTest::TearDown();
  }
  // Appends a site of type 28 whose owner byte is the seat and whose kSiteAttrType28 byte is 1.
  // The first test counts only seat 0's sites, so adding one for seat 1 changes nothing.
  static void AddHeldSite(int32_t seat) {
    SiteTable& sites = GetSiteTable();
    SiteRecord& site = sites.sites[sites.count++];
    site = SiteRecord{};
    site.type = 28;
    site.x[kSiteAttrFirstByte + kSiteAttrOwner] = uint8_t(seat);
    site.x[kSiteAttrFirstByte + kSiteAttrType28] = 1;
  }
  static Window* Win() { return UiWindow(kShipDesignWindowId); }
  // dynamic_cast gives null when the control is missing or is not a NumberSpinner, which Spin's
  // assertion catches.
  static NumberSpinner* Spinner(int32_t id) { return dynamic_cast<NumberSpinner*>(Control(Win(), id)); }
  // Clicks the middle of the up or down arrow, converted to screen coordinates. An ASSERT inside
  // this void helper returns only from the helper, so the calling test goes on after a missing
  // spinner.
  static void Spin(int32_t id, bool up) {
    NumberSpinner* s = Spinner(id);
    ASSERT_NE(s, nullptr) << id;
    UiStep();
    const Rect arrow = WinRectToScreen(s, up ? s->upArrow : s->downArrow);
    UiClick((arrow.x1 + arrow.x2) / 2, (arrow.y1 + arrow.y2) / 2);
  }
  static std::string Free() { return UiText(Control(Win(), kShipFreePointsId)); }
  Ship* AddOwnShip(ThingId id) {
    auto* ship = static_cast<Ship*>(AddUnitOf(id, kClassShip));
    std::strcpy(ship->name, "Old Gull");
    return ship;
  }
  Colony* colony_ = nullptr;
  Building* yard_ = nullptr;
};

// In every row, movement and fourth equal the number of sites seat 0 holds. The doubled row is
// twice the 22 of the same nation, sites and skill, while capacity and first stay at 5 and 3.
TEST_F(ShipDesignTest, ANewShipsPointsFollowTheNationTheColonyAndTheHeldSites) {
  struct Case {
    int32_t nation, sites, skill;
    bool doubled;
    ShipDesign expected;
  };
  const Case cases[] = {
      {5, 1, 0, false, {48, 9, 5, 1, 1}},   // the natives: 16 L + 3 S, capacity and first raised
      {5, 0, 2, false, {38, 8, 4, 0, 0}},
      {4, 1, 3, false, {33, 6, 4, 1, 1}},   // 2 S + 9 L
      {0, 0, 3, false, {22, 5, 3, 0, 0}},   // every other nation: 2 S + 8 L
      {2, 2, 1, false, {34, 7, 5, 2, 2}},
      {0, 0, 3, true, {44, 5, 3, 0, 0}},    // the debug switch doubles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "nation " << c.nation << " sites " << c.sites << " skill " << c.skill);
    FindPlayer(0)->nation = uint8_t(c.nation);
    GetPlayerEconomy(0)->skillLevel[6] = uint8_t(c.skill);
    // Each row clears the site table and the switches first, so no row's sites or doubling reach
    // the next row.
    GetSiteTable() = SiteTable{};
    for (int32_t i = 0; i < c.sites; ++i) AddHeldSite(0);
    AddHeldSite(1);  // another seat's site counts for nothing
    gDebugSwitches = DebugSwitches{};
    if (c.doubled) {
      // Only the doubled row sets firstUse to 0, the kDebugShipPoints switch and a local game type
      // together; the other rows keep the switches at their defaults.
      gDebugSwitches.firstUse = 0;
      gDebugSwitches.value[kDebugShipPoints] = 1;
      SetSharedGameType(kGameTypeLocal);
    }
    const ShipDesign d = NewShipDesign(yard_->GetId());
    EXPECT_EQ(d.points, c.expected.points);
    EXPECT_EQ(d.capacity, c.expected.capacity);
    EXPECT_EQ(d.first, c.expected.first);
    EXPECT_EQ(d.movement, c.expected.movement);
    EXPECT_EQ(d.fourth, c.expected.fourth);
  }
  // Runs on the table the last row left, which holds only seat 1's site, with nation 5, skill 0
  // and default switches; the result is 32 points and capacity 8.
  yard_->type = 9;  // only a shipyard counts the sites
  FindPlayer(0)->nation = 5;
  GetPlayerEconomy(0)->skillLevel[6] = 0;
  gDebugSwitches = DebugSwitches{};
  const ShipDesign d = NewShipDesign(yard_->GetId());
  EXPECT_EQ(d.points, 32);
  EXPECT_EQ(d.capacity, 8);
}

TEST_F(ShipDesignTest, SpinnersShareTheFreePointsAndNeverGoBelowTheirOpeningValues) {
  FindPlayer(0)->nation = 5;
  AddHeldSite(0);
  ShowShipDesign(kNoThing);
  ASSERT_NE(Win(), nullptr);
  // Nation 5 with one held site opens with 48 free points; the label's text carries the count in
  // parentheses.
  EXPECT_EQ(Free(), "MSC8(48)");
  // Each maximum is the current value plus the free points over that attribute's step cost:
  // capacity costs 2 (9 + 48/2) and first costs 5 (5 + 48/5 = 5 + 9).
  EXPECT_EQ(UiSpinner(Spinner(kShipCapacityId)).max, 9 + 24);
  EXPECT_EQ(UiSpinner(Spinner(kShipFirstId)).max, 5 + 9);
  Spin(kShipCapacityId, true);
  EXPECT_EQ(Spinner(kShipCapacityId)->value, 10);
  EXPECT_EQ(Free(), "MSC8(46)");
  EXPECT_EQ(UiSpinner(Spinner(kShipFirstId)).max, 5 + 9);   // 46 / 5
  // With 46 free, movement at cost 3 allows 46/3 = 15 more, fourth at cost 2 allows 23, and
  // capacity, now 10, allows 23.
  EXPECT_EQ(UiSpinner(Spinner(kShipMovementId)).max, 1 + 15);
  EXPECT_EQ(UiSpinner(Spinner(kShipFourthId)).max, 1 + 23);
  EXPECT_EQ(UiSpinner(Spinner(kShipCapacityId)).max, 10 + 23);
  for (int i = 0; i < 3; ++i) Spin(kShipFirstId, true);  // 15 more points
  EXPECT_EQ(Free(), "MSC8(31)");
  // Three steps of first cost 15, leaving 31; movement's maximum falls to 1 + 31/3 = 1 + 10.
  EXPECT_EQ(UiSpinner(Spinner(kShipMovementId)).max, 1 + 10);
  for (int i = 0; i < 5; ++i) Spin(kShipMovementId, false);
  EXPECT_EQ(Spinner(kShipMovementId)->value, 1) << "the opening value is the floor";
  // Capacity can drop only from 10 back to its opening 9, so only 2 points come back: 31 + 2 = 33.
  for (int i = 0; i < 3; ++i) Spin(kShipCapacityId, false);
  EXPECT_EQ(Spinner(kShipCapacityId)->value, 9);
  EXPECT_EQ(Free(), "MSC8(33)");
}

TEST_F(ShipDesignTest, OnlyOkLeavesAndANewShipGoesOutAsBuildShip) {
  FindPlayer(0)->nation = 5;
  AddHeldSite(0);
  // Nation 5, one held site and skill 3 give 57 points; 0x37 in the body below is that total.
  GetPlayerEconomy(0)->skillLevel[6] = 3;  // 57 points, the ship's level 2
  ShowShipDesign(kNoThing);
  ASSERT_NE(Win(), nullptr);
  for (WindowObject* c = Win()->firstChild; c; c = c->nextSibling) {
    auto* b = dynamic_cast<Button*>(c);
    if (b) { EXPECT_EQ(UiText(b), "OK") << "no close box, only OK"; }
  }
  // The window has no close box, so Esc followed by a UI step must leave it open.
  UiEsc();
  UiStep();
  ASSERT_NE(Win(), nullptr);
  WindowObject* name = Control(Win(), kShipNameFieldId);
  ASSERT_NE(name, nullptr);
  const std::string suggested = UiText(name);
  EXPECT_FALSE(suggested.empty());
  EXPECT_FALSE(IsNameTaken(suggested.c_str()));
  Spin(kShipFourthId, true);
  UiClickOn(UiFindByText(Win(), "OK"));
  Frame();
  EXPECT_EQ(Win(), nullptr);
  // Body layout: 30 name bytes, then level 2 bytes, x and y 2 each, new id 4, building 4,
  // container 4, points 4, four attribute bytes, and ship level 1, for 57 in all.
  ASSERT_EQ(OfKind(38).size(), 1u);
  const std::vector<uint8_t> body = OfKind(38)[0].body;
  ASSERT_EQ(body.size(), 57u);
  // Bytes 32 to 39 are copied from the body itself, so place and new id are not fixed by this
  // check. The attributes 05 09 01 02 show fourth raised from 1 to 2 by the one click.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data())), suggested);
  // After the name: level, x, y, new id, building, container, points, attributes, ship level.
  EXPECT_EQ(Hex(std::vector<uint8_t>(body.begin() + 30, body.end())),
            "0100" + Hex(std::vector<uint8_t>(body.begin() + 32, body.begin() + 40)) +  // place, id
                "10050000" "ffffffff" "37000000" "05090102" "02");
  EXPECT_NE(GetLe16(body.data() + 32), 0xffff) << "the building's place";
}

// The stored attributes 0, 4, 1, 2 belong to a ship with 12 upgrade points. First is shown 3 above
// what is stored, and that shown value is also its floor.
TEST_F(ShipDesignTest, AnExistingShipSpendsItsPointsThroughShipAttributes) {
  Ship* ship = AddOwnShip(Id(0, 0x40));
  ship->upgradePoints = 12;
  ship->attributes[0] = 0;
  ship->attributes[1] = 4;
  ship->attributes[2] = 1;
  ship->attributes[3] = 2;
  ShowShipDesign(ship->GetId());
  ASSERT_NE(Win(), nullptr);
  EXPECT_EQ(Control(Win(), kShipNameFieldId), nullptr);
  EXPECT_TRUE(HasLabel(Win(), "MSCA"));
  EXPECT_EQ(Spinner(kShipFirstId)->value, 3) << "stored 0, shown + 3";
  EXPECT_EQ(Spinner(kShipFirstId)->min, 3);
  // Two movement steps at 3 points each take movement from 1 to 3 and spend 6 of the 12. The body
  // sends the ship id, 6, and the shown values 3 4 3 2, while attributes[0] stays 0 as stored.
  Spin(kShipMovementId, true);
  Spin(kShipMovementId, true);
  UiClickOn(UiFindByText(Win(), "OK"));
  Frame();
  EXPECT_EQ(Win(), nullptr);
  ASSERT_EQ(OfKind(39).size(), 1u);
  EXPECT_EQ(Hex(OfKind(39)[0].body), "40000000" "0600" "03040302" "00");
  EXPECT_EQ(ship->upgradePoints, 6);
  EXPECT_EQ(ship->attributes[0], 0);
  EXPECT_EQ(ship->attributes[2], 3);
}

// With editMode set, OK creates the ship directly and no kind-38 command is sent.
TEST_F(ShipDesignTest, TheEditorBuildsTheShipAtOnce) {
  objectHost_.editMode = 1;
  EditorColonySize = 2;
  FindPlayer(0)->nation = 0;
  GetPlayerEconomy(0)->skillLevel[6] = 0;
  ShowShipDesign(kNoThing);
  ASSERT_NE(Win(), nullptr);
  const std::string name = UiText(Control(Win(), kShipNameFieldId));
  Spin(kShipCapacityId, true);
  UiClickOn(UiFindByText(Win(), "OK"));
  Frame();
  EXPECT_TRUE(OfKind(38).empty());
  Ship* made = nullptr;
  // Keeps the last Ship found in the thing list as the one that was made.
  for (int32_t i = 0; i < GetThingCount(); ++i)
    if (auto* s = dynamic_cast<Ship*>(ThingListAt(i).thing)) made = s;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::string(made->name), name);
  EXPECT_EQ(made->attributes[0], 0);  // shown 3
  // Nation 0 opens capacity at 5, and the one click makes it 6. upgradePoints is 16 less the 2
  // that step cost.
  EXPECT_EQ(made->attributes[1], 6);
  EXPECT_EQ(made->attributes[2], 0);
  EXPECT_EQ(made->shipLevel, 0);
  EXPECT_EQ(made->upgradePoints, 16 - 2);
}

}  // namespace
