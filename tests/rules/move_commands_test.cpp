// The commands that move things: the container check and move, and direct moves.
#include "rules/move_commands.h"

#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/compose.h"
#include "model/command_table.h"
#include "model/map_cells.h"
#include "tests/model/unit_fixture.h"

namespace {
// Fixture for the move commands. Each test starts on an all-land map, and unit rows 0 to 4 are set
// for the classes the tests place.
class MoveCommandsTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    ClearMap();  // land everywhere, so a unit set down finds a spot
    SetUnitRow(0, {kClassInfantry, 1, 7, {}, 100, 0, 4, 0});
    SetUnitRow(1, {kClassExplorer, 1, 9, {}, 100, 0, 1, 0});
    SetUnitRow(2, {kClassLeader, 1, 1, {}, 90, 20, 1, 6});
    SetUnitRow(3, {kClassShip, 1, 1, {}, 1000, 10, 1, 4});
    SetUnitRow(4, {kClassSettler, 1, 8, {}, 100, 0, 1, 0});
  }
  // A text that names a thing.
  static std::string Named(const char (&id)[5], const char* name) {
    char text[kIssueTextSize];
    xsprintf(text, Text(id).c_str(), name);
    return text;
  }
};

// Cells are 128 world units wide, and Cell(c) is the centre of cell c. For example, Cell(20) = 20
// × 128 + 64 = 2624.
constexpr int32_t Cell(int32_t c) { return c * 128 + 64; }

// Phase 1 only checks. It returns 1 and writes a reason on refusal, and returns 0 with LN28 when
// the move is allowed. The text starts as "unchanged", so the cases expecting "" show that the
// call clears it even when it refuses without a reason.
TEST_F(MoveCommandsTest, MoveIntoContainerRefusals) {
  // A ship of seat 0 at cell (20, 20) with room for 10 load and 2 things; two infantry aboard.
  Ship* ship = AddShip(100, 1, Cell(20), Cell(20));
  ship->attributes[1] = 2;
  AddUnitOf(101, kClassInfantry, 1, Cell(20), Cell(20), 100);
  AddUnitOf(102, kClassInfantry, 1, Cell(20), Cell(20), 100);
  Ship* roomy = AddShip(110, 1, Cell(30), Cell(30));
  roomy->attributes[1] = 4;
  AddUnitOf(111, kClassInfantry, 1, Cell(30), Cell(30), 110);
  AddUnitOf(112, kClassInfantry, 1, Cell(30), Cell(30), 110);
  Ship* engaged = AddShip(120, 1, Cell(40), Cell(40));
  engaged->attributes[1] = 4;
  engaged->unitFlags = kUnitEngaged;

  Colony* colony = AddColony(200, 0, 50 * 128, 50 * 128);
  Colony* raided = AddColony(210, 0, 60 * 128, 60 * 128);
  raided->colonyFlags = 0x10;
  Building* building = AddBuilding(220, colony, 7, 1, 50 * 128, 50 * 128);

  // Three units aboard the ship fill its room for two things, so this unit cannot board it.
  Unit* crowd = AddUnitOf(300, kClassInfantry, 1, Cell(20), Cell(20));
  Unit* nearShip = AddUnitOf(311, kClassInfantry, 1, Cell(28), Cell(30));  // dx -2
  Unit* farShip = AddUnitOf(312, kClassInfantry, 1, Cell(27), Cell(30));   // dx -3
  Unit* explorer = AddUnitOf(302, kClassExplorer, 1, Cell(30), Cell(30));
  Unit* founding = AddUnitOf(303, kClassSettler, 1, Cell(30), Cell(30));
  founding->unitFlags = kUnitFounding;
  Unit* fighting = AddUnitOf(304, kClassInfantry, 1, Cell(30), Cell(30));
  fighting->unitFlags = kUnitEngaged;
  Unit* leader = AddUnitOf(305, kClassLeader, 1, Cell(30), Cell(30));
  Unit* foreign = AddUnitOf(306, kClassInfantry, 1, Cell(30), Cell(30), kNoThing, 1);
  // The colony's corner is at cell 50. Cell 49 is one cell outside it, and cell 51 is inside.
  Unit* leftOfColony = AddUnitOf(307, kClassInfantry, 1, 49 * 128 + 64, 50 * 128 + 64);
  Unit* inColonyCell = AddUnitOf(308, kClassInfantry, 1, 51 * 128 + 64, 51 * 128 + 64);
  Unit* byEngaged = AddUnitOf(309, kClassInfantry, 1, Cell(40), Cell(40));
  Unit* byRaided = AddUnitOf(310, kClassInfantry, 1, Cell(60), Cell(60));
  // A carrier inside the unit that would enter it.
  Unit* outer = AddUnitOf(320, kClassInfantry, 1, Cell(70), Cell(70));
  Unit* innerLeader = AddUnitOf(321, kClassLeader, 1, Cell(70), Cell(70), 320);
  CommodityLot* lot = Add<CommodityLot>(kKindLot, 330, 0, Cell(30), Cell(30));
  lot->amount[kWood] = 3;  // load 3; the roomy ship carries 1 + 4 + 4 = 9, its own load 1
  CommodityLot* fitting = Add<CommodityLot>(kKindLot, 331, 0, Cell(30), Cell(30));
  fitting->amount[kWood] = 2;  // exactly the room left: 8 + 2 = 10

  struct Case {
    const char* what;
    ThingId container, thing;
    int32_t result;
    std::string text;
  } cases[] = {
      {"no thing", 100, kNoThing, 1, Text("LN18")},
      {"an id that names nothing", 100, 999, 1, ""},
      {"a building is not movable", 200, 220, 1, ""},
      {"founding settler", 110, founding->GetId(), 1, Text("ATH7")},
      {"into itself", 300, 300, 1, Text("LN1b")},
      {"already there", kNoThing, 300, 1, Text("LN1c")},
      {"engaged", 110, fighting->GetId(), 1, Text("LN1d")},
      {"class 0", 110, leader->GetId(), 1, Text("LN1e")},
      {"a colony's store", kNoThing, colony->storeId, 1, Text("LN1f")},
      {"off the ship onto the map", kNoThing, 101, 0, Text("LN20")},
      {"no such container", 999, 300, 1, Text("LN2z")},
      {"class 1 into a ship", 110, explorer->GetId(), 1, Text("LN22")},
      {"another seat's ship", 110, foreign->GetId(), 1, ""},
      {"into a building", building->GetId(), 300, 1, Text("LN23")},
      {"raided colony", 210, byRaided->GetId(), 1, Text("ATH8")},
      {"engaged ship", 120, byEngaged->GetId(), 1, Text("LN24")},
      {"boarding at dx -2", 110, nearShip->GetId(), 0, Text("LN28")},
      {"three cells away", 110, farShip->GetId(), 1, Text("LN29")},
      {"no place left aboard", 100, crowd->GetId(), 1, Named("LN27", ship->GetName())},
      {"one cell left of a colony", 200, leftOfColony->GetId(), 1, Text("LN29")},
      {"inside the colony's cells", 200, inColonyCell->GetId(), 0, Text("LN28")},
      {"the container is inside the thing", 321, outer->GetId(), 1, Text("LN25")},
      {"a lot too heavy", 110, lot->GetId(), 1, Named("LN26", roomy->GetName())},
      {"a lot that exactly fills the room left", 110, fitting->GetId(), 0, Text("LN28")},
  };
  for (const Case& c : cases) {
    char text[kIssueTextSize] = "unchanged";
    EXPECT_EQ(MoveIntoContainer(1, text, 0, c.container, c.thing), c.result) << c.what;
    EXPECT_EQ(std::string(text), c.text) << c.what;
  }
  (void)innerLeader;
}

// Phase 1 must leave the unit where it is. Phase 2 performs the move.
TEST_F(MoveCommandsTest, TheCheckMovesNothingAndThePostingPhaseMoves) {
  host_.currentPlayer = 0;
  Ship* ship = AddShip(100, 1, Cell(20), Cell(20));
  ship->attributes[1] = 4;
  Unit* aboard = AddUnitOf(101, kClassInfantry, 1, Cell(5), Cell(5), 100);  // stale position
  Unit* walker = AddUnitOf(102, kClassInfantry, 1, Cell(30), Cell(20));

  EXPECT_EQ(MoveIntoContainer(1, nullptr, 0, kNoThing, 101), 0);
  // Positions are stored shifted left by 16. WorldInt converts them back to world units.
  EXPECT_EQ(aboard->x, Cell(5) << 16);
  EXPECT_EQ(aboard->container, 100);

  // Setting the unit down puts it on the map beside its ship rather than at its own stale
  // position.
  EXPECT_EQ(MoveIntoContainer(2, nullptr, 0, kNoThing, 101), kMoveDone);
  EXPECT_EQ(aboard->container, kNoThing);
  // The ship stands on its own spot: the unit takes the first free one beside it.
  EXPECT_EQ(WorldInt(aboard->x), Cell(20) - 75);
  EXPECT_EQ(aboard->targetX, Cell(20) - 75);
  EXPECT_NE(IsCellSeen(0, 19, 19), 0) << "seen by the playing seat";

  // The walker is ten cells from the ship. The check refuses it, yet phase 2 does not refuse: it
  // sends the unit walking and leaves it on the map.
  EXPECT_EQ(MoveIntoContainer(1, nullptr, 0, 100, 102), 1);
  EXPECT_EQ(MoveIntoContainer(2, nullptr, 0, 100, 102), kMoveSentWalking);
  EXPECT_EQ(walker->container, kNoThing);
}

// The posting phase trusts its caller's check, except that it never makes a container loop
// and never takes a colony's store out of its colony.
TEST_F(MoveCommandsTest, ThePostingPhaseKeepsContainersSound) {
  // Unit 12 sits in 11, which sits in 10. Moving 10 into itself, into 11 or into 12 would make a
  // loop.
  AddUnitOf(10, kClassInfantry, 1, Cell(5), Cell(5));
  AddUnitOf(11, kClassLeader, 1, Cell(5), Cell(5), 10);
  AddUnitOf(12, kClassInfantry, 1, Cell(5), Cell(5), 11);
  Colony* colony = AddColony(20, 0, 5 * 128, 5 * 128);
  AddShip(30, 1, Cell(5), Cell(5));
  struct Case {
    const char* what;
    ThingId container, thing;
  } cases[] = {{"into itself", 10, 10},
               {"into what it carries", 11, 10},
               {"two levels down", 12, 10},
               {"a store onto the map", kNoThing, colony->storeId},
               {"a store aboard a ship", 30, colony->storeId}};
  for (const Case& c : cases) {
    const ThingId before = FindThing(c.thing)->container;
    EXPECT_EQ(MoveIntoContainer(2, nullptr, 0, c.container, c.thing), kMoveImpossible) << c.what;
    EXPECT_EQ(FindThing(c.thing)->container, before) << c.what;
  }
}

// Phase 2 moves unit 10 toward (1000, 640). The flags drop to travelling plus has-orders, and the
// old 0xe0 bits are cleared. The order is kept.
TEST_F(MoveCommandsTest, ApplyMoveUnitDropsTheRouteAndKeepsTheOrder) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 640, 640);
  u->orders = kOrderFollowRoute;
  u->unitFlags = 0xe0 | kUnitHasOrders;
  EXPECT_EQ(ApplyMoveUnit(2, nullptr, 0, 10, 1000, 640), 0);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  EXPECT_EQ(u->unitFlags, kUnitTravelling | kUnitHasOrders);
  EXPECT_EQ(u->targetX, 1000);
  EXPECT_EQ(u->heading, 64);  // toward +x
  // The dropped route is reported as one kCmdRoute record, with the unit's id at byte 4 + 202.
  ASSERT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdRoute});
  EXPECT_EQ(GetLeS32(Queued()[0] + 4 + 202), 10);

  // Negative points and other seats' units are left alone.
  ApplyMoveUnit(2, nullptr, 0, 10, -5, 640);
  ApplyMoveUnit(2, nullptr, 1, 10, 300, 640);
  EXPECT_EQ(u->targetX, 1000);
}
}  // namespace
