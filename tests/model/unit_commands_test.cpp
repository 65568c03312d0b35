// Unit commands: renames, ship attributes, and the unit states a seat sends with its turn.
#include "model/unit_commands.h"

#include <vector>

#include "engine/compose.h"
#include "engine/byte_order.h"
#include "model/command_block.h"
#include "model/command_table.h"
#include "rules/move_commands.h"
#include "tests/model/unit_fixture.h"

namespace {
// Rows of the European unit table that SetUp fills; the tests then name units by class, not by
// row.
constexpr int32_t kInfantryRow = 0, kExplorerRow = 1, kLeaderRow = 2, kShipRow = 3,
                  kSettlerRow = 4;

class UnitCommandsTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    ClearMap();  // land everywhere, so a unit set down finds a spot
    // Fields follow Row: class, level, building type, costs, move allowance, capacity, load and
    // max contents; only the leader and ship rows carry capacity and contents.
    SetUnitRow(kInfantryRow, {kClassInfantry, 1, 7, {}, 100, 0, 4, 0});
    SetUnitRow(kExplorerRow, {kClassExplorer, 1, 9, {}, 100, 0, 1, 0});
    SetUnitRow(kLeaderRow, {kClassLeader, 1, 1, {}, 90, 20, 1, 6});
    SetUnitRow(kShipRow, {kClassShip, 1, 1, {}, 1000, 10, 1, 4});
    SetUnitRow(kSettlerRow, {kClassSettler, 1, 8, {}, 100, 0, 1, 0});
  }
};

// World coordinate of the centre of cell c, with cells 128 units wide: Cell(20) is 20 * 128 + 64 =
// 2624.
constexpr int32_t Cell(int32_t c) { return c * 128 + 64; }

// A rename for a unit that already has one queued replaces that record, and the name is cut to 29
// characters so the 30-byte field keeps its terminator.
TEST_F(UnitCommandsTest, TwoRenamesLeaveOneRecord) {
  Unit* u = AddUnitOf(10, kClassLeader, 1, 640, 640);
  IssueRenameUnit(2, nullptr, 0, 10, "First");
  IssueRenameUnit(2, nullptr, 0, 10, "A name far longer than the thirty bytes of the field");
  ASSERT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdRenameUnit});
  EXPECT_EQ(std::string(u->name), "A name far longer than the th");
}

// One record is sent for a unit, then a ship, then a colony; only the ship takes the name, the
// unit keeps its default text and the colony stays unnamed.
TEST_F(UnitCommandsTest, RenameShipRenamesOnlyOwnShips) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 640, 640);
  Ship* s = AddShip(11, 1, 640, 640);
  Colony* c = AddColony(20, 0, 640, 640);
  uint8_t record[kRenameSize] = {};
  SetCommandHeader(record, kCmdRenameShip, 0);
  std::memset(record + 8, 'x', 30);  // no terminator in the field
  for (ThingId id : {10, 11, 20}) {
    // The target id sits at offset 4, little-endian, after the header; the name field follows at
    // offset 8.
    PutLe32(record + 4, uint32_t(id));
    OnRenameShip(1, record);
  }
  EXPECT_EQ(std::string(u->name), Text("CM01"));
  // Thirty unterminated bytes still yield a 29-character name.
  EXPECT_EQ(std::string(s->name), std::string(29, 'x'));
  EXPECT_EQ(std::string(c->name), "");
  record[1] = 1;  // another seat
  std::memset(record + 8, 'y', 30);
  PutLe32(record + 4, 11);
  // The ship belongs to seat 0, so a record from seat 1 leaves its name as it was.
  OnRenameShip(1, record);
  EXPECT_EQ(s->name[0], 'x');
}

// Phase 1 only checks: 0 for the ship, 1 with the ATH6 text for infantry id 10; phase 2 then
// changes the ship.
TEST_F(UnitCommandsTest, ShipAttributes) {
  Ship* s = AddShip(11, 1, 640, 640);
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 640, 640);
  char text[kIssueTextSize];
  const uint8_t attributes[4] = {5, 6, 7, 8};
  EXPECT_EQ(IssueShipAttributes(1, text, 11, 0x1203, attributes), 0);
  EXPECT_EQ(IssueShipAttributes(1, text, 10, 0, attributes), 1);
  EXPECT_EQ(std::string(text), Text("ATH6"));
  EXPECT_EQ(IssueShipAttributes(2, text, 11, 0x1203, attributes), 0);
  EXPECT_EQ(s->upgradePoints, 3);
  // Attribute 0 ends as 2, not the array's 5, while attribute 3 takes the array's 8.
  EXPECT_EQ(s->attributes[0], 2);
  EXPECT_EQ(s->attributes[3], 8);
  (void)u;
}

// The queue after ReissuePlayerState: front records, the seat's other commands, unit states.
TEST_F(UnitCommandsTest, ReissueQueueLayoutForHumanAndComputerSeats) {
  // Each seat type starts from an empty queue, no things and the same three units, so each
  // expected layout is checked on its own.
  for (int32_t type : {kPlayerHuman, kPlayerComputer}) {
    ResetPlayers();
    AddSeat(0, 0, type);
    ClearCommandQueue();
    // Index 0 is read afresh each pass because unregistering removes the entry; the object is
    // destroyed only after it leaves the registry.
    while (GetThingCount() > 0) {
      Thing* t = ThingListAt(0).thing;
      UnregisterThing(ThingListAt(0).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
    AddUnitOf(10, kClassInfantry, 1, 640, 640);
    AddUnitOf(11, kClassInfantry, 1, 640, 640, kNoThing, 1);  // another seat's
    AddShip(12, 1, 640, 640);
    IssueRenameUnit(2, nullptr, 0, 10, "Name");
    ReissuePlayerState(0);
    ReissuePlayerState(0);  // a second hand-in replaces, never doubles
    // Only the human seat gets a turn-time record in front; the two unit states are for unit 10
    // and ship 12, since unit 11 belongs to seat 1.
    const std::vector<int32_t> human = {kCmdSetTurnTime, kCmdSetMapView, kCmdSetIdCounter,
                                        kCmdRenameUnit,  kCmdUnitState,  kCmdUnitState};
    const std::vector<int32_t> computer = {kCmdSetMapView, kCmdSetIdCounter, kCmdRenameUnit,
                                           kCmdUnitState, kCmdUnitState};
    EXPECT_EQ(QueuedKinds(), type == kPlayerHuman ? human : computer) << int(type);
  }
}

// Each machine replays the unit states; the result must be what the local moves gave.
TEST_F(UnitCommandsTest, ReplayedUnitStatesMatchTheLocalMoves) {
  // Three changes to replay: 101 boards ship 100, 102 (which starts inside 100) leaves it, and 103
  // stops mid-step with new moves and orders.
  Ship* ship = AddShip(100, 1, Cell(20), Cell(20));
  ship->attributes[1] = 4;
  Unit* boarding = AddUnitOf(101, kClassInfantry, 1, Cell(21), Cell(20));
  Unit* aboard = AddUnitOf(102, kClassInfantry, 1, Cell(20), Cell(20), 100);
  Unit* walking = AddUnitOf(103, kClassInfantry, 1, Cell(25), Cell(25));
  Unit* units[] = {ship, boarding, aboard, walking};
  struct State {
    int32_t x, y;
    int16_t tx, ty;
    ThingId container;
    int32_t moves;
    uint8_t flags, orders;
    bool operator==(const State&) const = default;
  };
  auto snapshot = [&] {
    std::vector<State> s;
    for (Unit* u : units)
      s.push_back({u->x, u->y, u->targetX, u->targetY, u->container, u->movesLeft, u->unitFlags,
                   u->orders});
    return s;
  };
  const std::vector<State> before = snapshot();

  ASSERT_EQ(MoveIntoContainer(2, nullptr, 0, 100, 101), kMoveDone);
  // kNoThing as the container takes 102 out of the ship.
  ASSERT_EQ(MoveIntoContainer(2, nullptr, 0, kNoThing, 102), kMoveDone);
  // Positions keep world units in the top 16 bits; this adds 40.5 units, and the reissue must drop
  // the half.
  walking->x += 0x8000 + (40 << 16);  // half-way through a step
  walking->movesLeft = 33;
  walking->orders = 0x64;
  ReissuePlayerState(0);
  const std::vector<State> local = snapshot();
  // (Cell(25) + 40) << 16 is 3304 whole units with no fraction, a value a replay can reproduce
  // exactly.
  EXPECT_EQ(walking->x, (Cell(25) + 40) << 16) << "stands on the recorded integer position";

  // Another machine: the same units as they were, then the records.
  for (size_t i = 0; i < before.size(); ++i) {
    // Rolls every unit back to its pre-move state, container included, as another machine would
    // still hold it.
    Unit* u = units[i];
    u->x = before[i].x;
    u->y = before[i].y;
    u->targetX = before[i].tx;
    u->targetY = before[i].ty;
    u->SetContainer(before[i].container);
    u->movesLeft = before[i].moves;
    u->unitFlags = before[i].flags;
    u->orders = before[i].orders;
  }
  for (uint8_t* r : Queued())
    if (CommandKindOf(r) == kCmdUnitState) RunCommandHandler(1, r);
  EXPECT_TRUE(snapshot() == local);
}

// Each refused record must return -1 and leave unit 10 at x 640 with no container.
TEST_F(UnitCommandsTest, UnitStateRecordsFromOutsideAreChecked) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 640, 640);
  Unit* inner = AddUnitOf(11, kClassInfantry, 1, 640, 640, 10);
  AddShip(12, 1, 640, 640);
  // Layout used here: unit id at 4, two 16-bit values at 8 and 10, container id at 16.
  auto record = [](int32_t player, ThingId id, ThingId container) {
    std::vector<uint8_t> r(kUnitStateSize, 0);
    SetCommandHeader(r.data(), kCmdUnitState, player);
    PutLe32(r.data() + 4, uint32_t(id));
    PutLe16(r.data() + 8, 2000);
    PutLe16(r.data() + 10, 3000);
    PutLe32(r.data() + 16, uint32_t(container));
    return r;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> r;
    int32_t phase;
  } refused[] = {
      {"another seat's unit", record(1, 10, kNoThing), 1},
      {"a missing container", record(0, 10, 999), 1},
      {"into itself", record(0, 10, 10), 1},
      {"into what it carries", record(0, 10, 11), 1},
      {"phase 2", record(0, 10, kNoThing), 2},
      {"not a unit", record(0, 999, kNoThing), 1},
  };
  for (Case& c : refused) {
    EXPECT_EQ(OnUnitState(c.phase, c.r.data()), -1) << c.what;
    EXPECT_EQ(WorldInt(u->x), 640) << c.what;
    EXPECT_EQ(u->container, kNoThing) << c.what;
  }
  // Moving 11 out of unit 10 into ship 12 is accepted; the 16-bit values come back as its world x
  // and targetY.
  std::vector<uint8_t> good = record(0, 11, 12);
  EXPECT_EQ(OnUnitState(1, good.data()), 0);
  EXPECT_EQ(inner->container, 12);
  EXPECT_EQ(WorldInt(inner->x), 2000);
  EXPECT_EQ(inner->targetY, 3000);
}

// Seats 7, -1 and 10 are refused; seat 3 is refused in phase 2, leaving its counter at 1, and
// accepted in phase 1.
TEST_F(UnitCommandsTest, SetIdCounterTakesSeatsOnly) {
  uint8_t record[kSetIdCounterSize] = {};
  PutLe32(record + 4, 77);
  for (int32_t player : {7, -1, 10}) {
    SetCommandHeader(record, kCmdSetIdCounter, player);
    EXPECT_EQ(OnSetIdCounter(1, record), -1);
  }
  SetCommandHeader(record, kCmdSetIdCounter, 3);
  EXPECT_EQ(OnSetIdCounter(2, record), -1);
  EXPECT_EQ(GetIdCounter(3), 1);
  EXPECT_EQ(OnSetIdCounter(1, record), 0);
  EXPECT_EQ(GetIdCounter(3), 77);
}

// The map-view record holds a 32-bit zoom at 4 and 16-bit view x and y at 8 and 10.
TEST_F(UnitCommandsTest, MapViewAndTurnTimeGoToTheSeat) {
  uint8_t view[kSetMapViewSize] = {};
  SetCommandHeader(view, kCmdSetMapView, 1);
  PutLe32(view + 4, 3);
  PutLe16(view + 8, 1200);
  PutLe16(view + 10, 900);
  EXPECT_EQ(OnSetMapView(1, view), 0);
  EXPECT_EQ(FindPlayer(1)->mapZoom, 3);
  EXPECT_EQ(FindPlayer(1)->viewX, 1200);
  EXPECT_EQ(FindPlayer(1)->viewY, 900);

  uint8_t time[kSetTurnTimeSize] = {};
  SetCommandHeader(time, kCmdSetTurnTime, 1);
  PutLe32(time + 4, 95);
  // Phase 2 refuses the turn time; only phase 1 stores it for the seat.
  EXPECT_EQ(OnSetTurnTime(2, time), -1);
  EXPECT_EQ(OnSetTurnTime(1, time), 0);
  EXPECT_EQ(GetSeatTurnSeconds(1), 95);
}

// A delete record run in phase 2 leaves unit 10 registered.
TEST_F(UnitCommandsTest, NeverIssuedKindsAreInertAndRefusedInBlocks) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 640, 640);
  uint8_t del[kDeleteThingSize] = {};
  SetCommandHeader(del, kCmdDeleteThing, 0);
  PutLe32(del + 4, 10);
  RunCommandHandler(2, del);
  EXPECT_EQ(FindThing(10), u);

  // Each block is one record sized from its command table entry; RenameShip is refused here
  // although its handler works when called directly above.
  for (uint8_t kind : {kCmdDeleteThing, kCmdStepUnit, kCmdSpare9, kCmdRenameShip}) {
    std::vector<uint8_t> block(size_t(GetCommandKindEntry(kind)->size), 0);
    SetCommandHeader(block.data(), kind, 2);
    EXPECT_EQ(ValidateCommandBlock(block.data(), int32_t(block.size()), 2, nullptr, 0),
              kBlockNeverIssued)
        << int(kind);
  }
}
}  // namespace
