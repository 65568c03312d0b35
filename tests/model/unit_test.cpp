// Units and ships: allowances, movement points, orders, selection and removal.
#include "model/unit.h"

#include "engine/random.h"
#include "model/command_table.h"
#include "model/unit_commands.h"
#include "tests/model/unit_fixture.h"

namespace {
// Row indexes into the unit type table that SetUp fills and that later tests read back through
// UnitTypeRow and gUnitTypes.
constexpr int32_t kInfantryRow = 0, kExplorerRow = 1, kLeaderRow = 2, kShipRow = 3,
                  kCavalryRow = 4, kLeader0Row = 5;

// Each test starts from the same six unit type rows, so a test that edits gUnitTypes must not rely
// on values other tests set.
class UnitTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    // The fifth value of each row is what the tests expect as an unmodified allowance: 100 for
    // infantry, 90 for leaders, 1000 for ships.
    SetUnitRow(kInfantryRow, {kClassInfantry, 1, 7, {}, 100, 0, 4, 0});
    SetUnitRow(kExplorerRow, {kClassExplorer, 1, 9, {}, 100, 0, 1, 0});
    SetUnitRow(kLeaderRow, {kClassLeader, 3, 1, {}, 90, 20, 1, 6});
    SetUnitRow(kShipRow, {kClassShip, 1, 1, {}, 1000, 10, 1, 4});
    SetUnitRow(kCavalryRow, {kClassCavalry, 1, 7, {}, 200, 0, 4, 0});
    SetUnitRow(kLeader0Row, {kClassLeader, 0, 1, {}, 90, 20, 1, 6});
  }
};

TEST_F(UnitTest, MoveAllowanceLadder) {
  AddSeat(2, 4, kPlayerHuman);  // the nation whose explorers move further
  struct Case {
    const char* what;
    int32_t owner, unitClass, level, thirdAttribute;
    uint8_t feature;
    int32_t expected;
  } cases[] = {
      {"plain infantry", 0, kClassInfantry, 1, 0, 0, 100},
      {"ship, three ladder steps", 0, kClassShip, 1, 3, 0, 1000 + 5000 + 4000 + 3000},
      {"ship, ladder floor", 0, kClassShip, 1, 7, 0, 1000 + 15000 + 1000 + 1000},
      {"nation 4 explorer", 2, kClassExplorer, 1, 0, 0, 2600},
      {"nation 4 infantry", 2, kClassInfantry, 1, 0, 0, 100},
      {"feature 5 on troops", 0, kClassInfantry, 1, 0, 5, 125},
      {"feature 5 on a ship after the ladder", 0, kClassShip, 1, 1, 5, 7500},
      {"feature 5 skips class 0", 0, kClassLeader, 3, 0, 5, 90},
      {"feature 6 on class 0", 0, kClassLeader, 3, 0, 6, 112},
      {"feature 6 skips troops", 0, kClassInfantry, 1, 0, 6, 100},
      {"owner without a seat record", 3, kClassInfantry, 1, 0, 5, 100},
  };
  // Ids start at 10 and grow, so each case adds a fresh thing rather than reusing one from an
  // earlier case.
  ThingId next = 10;
  for (const Case& c : cases) {
    // Clearing first keeps a feature added for one case from raising the allowance in the next.
    ClearPlayerEconomies();
    if (c.feature) AddPlayerFeature(c.owner, c.feature, 1);
    Unit* u;
    if (c.unitClass == kClassShip) {
      Ship* s = AddShip(next++, c.level, 640, 640, c.owner);
      // The third attribute drives the ship ladder: 3 expects 1000 + 5000 + 4000 + 3000 = 13000,
      // while 7 expects 1000 + 15000 + 1000 + 1000 = 18000.
      s->attributes[2] = uint8_t(c.thirdAttribute);
      u = s;
    } else {
      u = AddUnitOf(next++, c.unitClass, c.level, 640, 640, kNoThing, c.owner);
    }
    // Features 5 and 6 match adding a quarter: 100 becomes 125, and 90 becomes 112 once the half
    // is dropped. Owner 3 has no seat, so its feature 5 changes nothing.
    EXPECT_EQ(u->GetMoveAllowance(), c.expected) << c.what;
  }
}

TEST_F(UnitTest, ResetMovePoints) {
  struct Case {
    const char* what;
    int32_t row;
    int32_t level, damage;
    uint8_t flags;
    int32_t carriedClass;  // -1: nothing aboard
    int32_t expected;
  } cases[] = {
      {"undamaged leader", kLeaderRow, 3, 0, 0, -1, 90},
      {"damaged leader", kLeaderRow, 3, 1, 0, -1, 70},
      {"damage above the level never goes below 0", kLeaderRow, 3, 5, 0, -1, 0},
      {"level 0 counts as undamaged", kLeader0Row, 0, 2, 0, -1, 90},
      {"engaged", kInfantryRow, 1, 0, kUnitEngaged, -1, 0},
      {"damage slows only class 0", kInfantryRow, 1, 1, 0, -1, 100},
      {"empty ship", kShipRow, 1, 0, 0, -1, 1400},
      {"ship with cavalry only", kShipRow, 1, 0, 0, kClassCavalry, 1400},
      {"ship with infantry", kShipRow, 1, 0, 0, kClassInfantry, 1000},
  };
  ThingId next = 10;
  for (const Case& c : cases) {
    const UnitType* row = UnitTypeRow(c.row);
    Unit* u = row->unitClass == kClassShip
                  ? AddShip(next++, c.level, 640, 640)
                  : AddUnitOf(next++, row->unitClass, c.level, 640, 640);
    u->damage = uint8_t(c.damage);
    u->unitFlags = c.flags;
    // Passing the ship's id as the container puts the new unit aboard; only infantry aboard cuts
    // the ship from 1400 to 1000, while cavalry leaves it unchanged.
    if (c.carriedClass >= 0) AddUnitOf(next++, c.carriedClass, 1, 640, 640, u->GetId());
    u->ResetMovePoints();
    // Leader cases match subtracting the row's 20 per point of damage, giving 90 - 20 = 70, with
    // 90 - 100 clamped to 0, except that at level 0 damage is ignored.
    EXPECT_EQ(u->movesLeft, c.expected) << c.what;
  }
}

TEST_F(UnitTest, OrderNibbles) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 1000, 2000);
  // The current order sits in the low nibble and the saved order in the high one; PopOrder returns
  // the low nibble and shifts the saved one down.
  u->orders = 0x64;  // saved 6, current 4
  EXPECT_EQ(u->PopOrder(), 4);
  EXPECT_EQ(u->orders, 0x06);
  // PushOrder moves the current order 6 up to the saved nibble and keeps only the 4 of 0x14.
  u->PushOrder(0x14);  // only the low nibble is taken
  EXPECT_EQ(u->orders, 0x64);
  u->SetOrder(7);
  EXPECT_EQ(u->orders, 0x67);  // the saved order stays

  u->StartOrder(kOrderNone);
  EXPECT_EQ(u->unitFlags & kUnitHasOrders, 0);
  // StartOrder with no order leaves the target at the x the unit was placed at.
  EXPECT_EQ(u->targetX, 1000);
  u->StartOrder(kOrderAutomatic);
  EXPECT_NE(u->unitFlags & kUnitHasOrders, 0);
}

TEST_F(UnitTest, SetOrderSixTakesTheHomeCellOnlyWithoutAColony) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 1000, 2000);
  u->SetOrder(kOrderAutomatic);
  // The home cell is the world position divided by 128: 1000 / 128 = 7 and 2000 / 128 = 15.
  EXPECT_EQ(u->homeX, 1000 / 128);
  EXPECT_EQ(u->homeY, 2000 / 128);
  EXPECT_NE(u->unitFlags & kUnitHasOrders, 0);

  Unit* v = AddUnitOf(11, kClassInfantry, 1, 1000, 2000);
  v->homeX = 3;
  v->homeY = 4;
  // Any colony, even this far one, stops SetOrder from overwriting the home cell.
  AddColony(20, 0, 5000, 5000);
  v->SetOrder(kOrderAutomatic);
  EXPECT_EQ(v->homeX, 3);
  EXPECT_EQ(v->homeY, 4);
}

TEST_F(UnitTest, OwnUnitsGatherIntoOneSelection) {
  host_.currentPlayer = 0;
  Unit* a = AddUnitOf(10, kClassInfantry, 1, 640, 640);
  Unit* b = AddUnitOf(11, kClassInfantry, 1, 640, 640);
  Unit* foreign = AddUnitOf(12, kClassInfantry, 1, 640, 640, kNoThing, 1);
  Colony* colony = AddColony(20, 0, 640, 640);
  Building* building = AddBuilding(30, colony, 7, 1, 640, 640);

  // Select returns the unit's index in the selection: a is 0, then b joins it as 1.
  EXPECT_EQ(a->Select(), 0);
  EXPECT_EQ(b->Select(), 1);
  EXPECT_TRUE(IsSelected(a) && IsSelected(b));

  // Selecting another owner's unit starts the selection over, dropping a and b.
  EXPECT_EQ(foreign->Select(), 0);
  EXPECT_FALSE(IsSelected(a) || IsSelected(b));

  SetSelected(foreign, 0);
  SetSelected(building, 1);
  // An own unit replaces a selection made of a foreign unit and a building instead of joining it.
  EXPECT_EQ(a->Select(), 0);
  EXPECT_FALSE(IsSelected(building));
  EXPECT_TRUE(IsSelected(a));
}

TEST_F(UnitTest, RemoveFlaggedUnitsTakesTheirCargoAlong) {
  Ship* s = AddShip(10, 1, 640, 640);
  AddUnitOf(11, kClassInfantry, 1, 640, 640, s->GetId());
  Add<CommodityLot>(kKindLot, 12, 0, 640, 640, s->GetId());
  AddUnitOf(13, kClassInfantry, 1, 640, 640);
  Unit* flagged = AddUnitOf(14, kClassInfantry, 1, 640, 640);
  // Flagging the ship removes it, but its passenger 11 and lot 12 stay on the map; with 14 also
  // gone, five things become three, still in id order.
  s->unitFlags = kUnitRemove;
  flagged->unitFlags = kUnitRemove;
  RemoveFlaggedUnits();
  // The ship's passengers and lot stay on the map where it lay; the flagged unit is gone.
  ASSERT_EQ(GetThingCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ThingListAt(i).id, 11 + i);
    EXPECT_EQ(ThingListAt(i).thing->container, kNoThing);
  }
}

TEST_F(UnitTest, ASunkShipSetsItsPassengersDownWhereItLay) {
  Ship* s = AddShip(10, 1, 900, 700);
  // Positions are 16.16 fixed point, so the half-cell fraction still reads as 900 through
  // WorldInt.
  s->x = (900 << 16) + 0x8000;
  // Passengers start at other coordinates so the test can show they end at the ship's position.
  Unit* u = AddUnitOf(11, kClassInfantry, 1, 100, 100, 10);
  Add<CommodityLot>(kKindLot, 12, 0, 200, 200, 10);
  EXPECT_EQ(s->Destroy(), 0);
  EXPECT_EQ(FindThing(10), nullptr);
  ASSERT_EQ(FindThing(11), u);
  EXPECT_EQ(u->container, kNoThing);
  EXPECT_EQ(WorldInt(u->x), 900);
  EXPECT_EQ(WorldInt(u->y), 700);
  Thing* lot = FindThing(12);
  ASSERT_NE(lot, nullptr);
  EXPECT_EQ(lot->container, kNoThing);
  EXPECT_EQ(WorldInt(lot->x), 900);
}

TEST_F(UnitTest, AShipDestroyedInAColonyLeavesItsPassengersInTheColony) {
  Colony* c = AddColony(20, 0, 640, 640);
  Ship* s = AddShip(10, 1, 640, 640);
  s->SetContainer(20);
  Unit* leader = AddUnitOf(11, kClassLeader, 2, 0, 0, 10);
  Unit* inLeader = AddUnitOf(12, kClassInfantry, 1, 0, 0, 11);
  s->Destroy();
  EXPECT_EQ(FindThing(10), nullptr);
  EXPECT_EQ(leader->container, c->GetId());
  // Only the ship's direct passengers move into the colony; the infantry inside the leader keeps
  // the leader as its container.
  EXPECT_EQ(inLeader->container, 11);  // only the direct passengers move
  EXPECT_EQ(WorldInt(leader->x), 640);
}

TEST_F(UnitTest, ALeaderTakesItsContentsAlongAtAnyDepth) {
  Unit* outside = AddUnitOf(9, kClassInfantry, 1, 640, 640);
  Unit* leader = AddUnitOf(10, kClassLeader, 3, 640, 640);
  AddShip(11, 1, 640, 640)->SetContainer(10);
  AddUnitOf(12, kClassInfantry, 1, 640, 640, 11);
  AddUnitOf(13, kClassLeader, 1, 640, 640, 11);
  AddUnitOf(14, kClassCavalry, 1, 640, 640, 13);
  Add<CommodityLot>(kKindLot, 15, 0, 640, 640, 14);
  AddUnitOf(16, kClassInfantry, 1, 640, 640, 10);
  // Unlike a ship, a destroyed leader removes everything nested in it: ship 11, units 12 to 14 and
  // 16, and lot 15, leaving only unit 9 in both the list and the slots.
  leader->Destroy();
  ASSERT_EQ(GetThingCount(), 1);
  EXPECT_EQ(ThingListAt(0).thing, outside);
  EXPECT_EQ(CountThingSlotsInUse(), 1);
}

TEST_F(UnitTest, UnloadingAnUnknownCarrierChangesNothing) {
  Ship* s = AddShip(10, 1, 640, 640);
  AddUnitOf(11, kClassInfantry, 1, 100, 100, 10);
  // An unknown id and kNoThing both return -1 and move no passenger.
  EXPECT_EQ(UnloadDestroyedCarrier(99), -1);
  EXPECT_EQ(FindThing(11)->container, s->GetId());
  EXPECT_EQ(UnloadDestroyedCarrier(kNoThing), -1);
  AddUnitOf(12, kClassLeader, 1, 100, 100);
  AddUnitOf(13, kClassInfantry, 1, 100, 100, 12);
  // A known leader returns 0, yet its passenger stays inside it.
  EXPECT_EQ(UnloadDestroyedCarrier(12), 0);
  EXPECT_EQ(FindThing(13)->container, 12);
}

TEST_F(UnitTest, CargoLoadPeopleAndUnitCounts) {
  Ship* s = AddShip(10, 1, 640, 640);
  Unit* leader = AddUnitOf(11, kClassLeader, 3, 640, 640, s->GetId());
  AddUnitOf(12, kClassInfantry, 1, 640, 640, leader->GetId());
  CommodityLot* lot = Add<CommodityLot>(kKindLot, 13, 0, 640, 640, s->GetId());
  lot->amount[kWood] = 3;
  // These population costs feed GetTotalPeople: 2 for the infantry plus 1 for the leader gives 3.
  gUnitTypes[kEuropeanTable][kInfantryRow].cost[kPopulationCostIndex] = 2;
  gUnitTypes[kEuropeanTable][kLeaderRow].cost[kPopulationCostIndex] = 1;
  // The infantry nested in the leader is counted in every total here, including the two units
  // counted by CountUnits.
  EXPECT_EQ(s->GetTotalLoad(), 1 + (1 + 4) + 3);
  EXPECT_EQ(s->GetCargoLoad(), 8);
  EXPECT_EQ(s->CountUnits(), 2);
  EXPECT_EQ(s->GetTotalPeople(), 3);
  EXPECT_EQ(s->SumLevelsOfClass(kClassLeader), 3);
}

TEST_F(UnitTest, ShipAttributesDrawTwiceFromTheMainGenerator) {
  Ship* s = AddShip(10, 2, 640, 640);
  s->attributes[2] = 9;
  s->upgradePoints = 4;
  SeedRandom(&gMainRandom, 1234);
  // Drawing on a copy with the same ranges gives the values InitShipAttributes must take; for
  // level 2 the first range is (10 + 20) / 10 = 3.
  RandomState copy = gMainRandom;
  const uint32_t first = RandomRange(&copy, (5 * 2 + 20) / 10);
  const uint32_t second = RandomRange(&copy, 3);
  s->InitShipAttributes();
  EXPECT_EQ(s->attributes[0], 2 + first);
  EXPECT_EQ(s->attributes[1], 2 + 6 + second);
  EXPECT_EQ(s->attributes[2], 9);
  // InitShipAttributes resets upgradePoints to 0 but leaves attributes[2] as it was.
  EXPECT_EQ(s->upgradePoints, 0);
  // The main generator ending where the copy did proves exactly two draws were made.
  EXPECT_EQ(gMainRandom.w0, copy.w0);
  EXPECT_EQ(gMainRandom.w1, copy.w1);
}

TEST_F(UnitTest, NamesAndTypeNames) {
  Unit* leader = AddUnitOf(10, kClassLeader, 3, 640, 640);
  Unit* cavalry = AddUnitOf(11, kClassCavalry, 1, 640, 640);
  Ship* ship = AddShip(12, 1, 640, 640);
  EXPECT_EQ(std::string(leader->GetName()), Text("CM01"));
  EXPECT_EQ(std::string(cavalry->GetName()), Text("Aulf"));
  EXPECT_EQ(std::string(ship->GetTypeName()), Text("Aull"));
  EXPECT_EQ(std::string(ship->GetName()), Text("CM02"));
}
}  // namespace
