#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dialogs/encounter.h"
#include "model/command_table.h"
#include "model/headings.h"
#include "model/unit_commands.h"
#include "rules/move_commands.h"
#include "rules/unit_movement.h"
#include "tests/rules/route_fixture.h"
#include "tests/support/posted_messages.h"

namespace {
constexpr int32_t Centre(int32_t cell) { return cell * 128 + 64; }

class MovementTest : public RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    for (int32_t column = 8; column <= 11; ++column) gMoveCostTable[1][column] = kLowlandCost;
    gMoveCostTable[1][13] = 250;
  }
  // A unit of the move class at a world point, with its target there and many points.
  Unit* Walker(ThingId id, int32_t moveClass, int32_t x, int32_t y, int32_t points = 10000) {
    SetUnitRow(0, {0, 0, 0, {}, 100, 0, 0, 0});
    gUnitTypes[kEuropeanTable][0].moveClass = moveClass;
    Unit* u = AddUnitOf(id, 0, 0, x, y);
    u->movesLeft = points;
    return u;
  }
};

struct AdvanceCase {
  const char* name;
  int32_t moveClass;
  int32_t x, y;            // start, integer world units
  int32_t tx, ty;          // target
  int32_t points, budget;
  uint8_t flags;
  int32_t order;
  std::vector<std::string> map;  // drawn at cell (20, 20)
  int32_t result;
  int32_t endX, endY;      // integer position after the call
  int32_t endTargetX, endTargetY;
  int32_t endPoints;
  bool travelling;
};

void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

class AdvanceTest : public MovementTest, public ::testing::WithParamInterface<AdvanceCase> {};

const std::vector<std::string> kOpen = {"....", "....", "....", "...."};

TEST_P(AdvanceTest, StepsTowardTheTarget) {
  const AdvanceCase& c = GetParam();
  Draw(20, 20, c.map);
  Unit* u = Walker(500, c.moveClass, c.x, c.y, c.points);
  u->targetX = int16_t(c.tx);
  u->targetY = int16_t(c.ty);
  u->unitFlags = uint8_t(c.flags | kUnitTravelling);
  u->orders = uint8_t(c.order);
  EXPECT_EQ(AdvanceAlongRoute(u, c.budget), c.result);
  EXPECT_EQ(WorldInt(u->x), c.endX);
  EXPECT_EQ(WorldInt(u->y), c.endY);
  EXPECT_EQ(u->targetX, c.endTargetX);
  EXPECT_EQ(u->targetY, c.endTargetY);
  EXPECT_EQ(u->movesLeft, c.endPoints);
  EXPECT_EQ((u->unitFlags & kUnitTravelling) != 0, c.travelling);
}

// Cell (20, 20) starts at world 2560; (21, 20) at 2688.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdvanceTest,
    ::testing::Values(
        AdvanceCase{"NoPoints", 0, 2600, 2600, 2650, 2600, 0, 50, 0, 0, kOpen, 0, 2600, 2600, 2650,
                    2600, 0, false},
        AdvanceCase{"Engaged", 0, 2600, 2600, 2650, 2600, 500, 50, kUnitEngaged, 0, kOpen, 0, 2600,
                    2600, 2650, 2600, 500, true},
        AdvanceCase{"AtTargetNoOrder", 0, 2600, 2600, 2600, 2600, 500, 50, 0, 0, kOpen, 1, 2600,
                    2600, 2600, 2600, 500, false},
        AdvanceCase{"AtTargetAutomatic", 0, 2600, 2600, 2600, 2600, 500, 50, 0, kOrderAutomatic,
                    kOpen, 1, 2600, 2600, 2600, 2600, 500, true},
        // 30 points cannot pay a 5-unit step on cost 10: they are lost for the turn.
        AdvanceCase{"PointsUsedUp", 1, 2600, 2600, 2650, 2600, 30, 50, 0, 0, kOpen, 0, 2600, 2600,
                    2600, 2600, 0, false},
        // Budget 50 pays one step (5 x 65536 / 50 x 50: just short of 5 units); the points
        // left stay above the budget.
        AdvanceCase{"OneStepAFrame", 1, 2600, 2600, 2650, 2600, 500, 50, 0, 0, kOpen, 2, 2604,
                    2600, 2650, 2600, 450, true},
        // Reaching the target with less points than the frame's budget ends the turn.
        AdvanceCase{"ArrivesWithFewPoints", 1, 2600, 2600, 2610, 2600, 120, 300, 0, 0, kOpen, 0,
                    2610, 2600, 2610, 2600, 0, false},
        // Rock at (21, 20): the diagonal and the x step are blocked; the unit slides down y
        // (the fractions of the uneven steps leave it just short), then creeps up to the rock
        // in steps of 1 and stops where it stands.
        AdvanceCase{"SlidesAlongAnObstacle", 1, 2685, 2624, 2705, 2644, 10000, 300, 0, 0,
                    {".#..", "....", "....", "...."}, 2, 2687, 2644, 2687, 2644, 9760, false},
        // On foot the unit keeps 50 units from a rock ahead: set back to +77 of its cell.
        AdvanceCase{"MarginAhead", 0, 2630, 2624, 2680, 2624, 10000, 300, 0, 0,
                    {".#..", "....", "....", "...."}, 2, 2560 + 77, 2624, 2560 + 77, 2624, 9950,
                    false},
        // And from a rock behind it when walking back: +51 of its cell.
        AdvanceCase{"MarginBehind", 0, 2700, 2624, 2690, 2624, 10000, 300, 0, 0,
                    {"#...", "....", "....", "...."}, 2, 2688 + 51, 2624, 2688 + 51, 2624, 10000,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovementTest, BlockedRouteIsPlannedAgainFromWhereTheUnitStands) {
  Draw(38, 36, {"..........", "..........", "..........", "....#.....", "....#.....",
                "....#.....", "..........", ".........."});
  Unit* u = Walker(501, 0, Centre(40), Centre(40));
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 501, kNoThing, kFoot, 40, 40, 46, 40), 1);
  // Plan on a map where the rock is not yet known to stand there.
  SetCellTerrain(4, 42, 39);
  SetCellTerrain(4, 42, 40);
  SetCellTerrain(4, 42, 41);
  RunUntilSettled(501);
  ASSERT_EQ(PointsOf(*FindRoute(kRouteOfUnit, 501)), (Points{{40, 40}, {46, 40}}));
  SetCellTerrain(6, 42, 39);
  SetCellTerrain(6, 42, 40);
  SetCellTerrain(6, 42, 41);
  u->SetMoveTarget(Centre(46), Centre(40));
  EXPECT_EQ(AdvanceAlongRoute(u, 10000), 2);
  // Stopped 50 units short of the rock, the old route gone, a new one toward the last point.
  EXPECT_EQ(WorldInt(u->x), 41 * 128 + 77);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  EXPECT_TRUE(QueuedKinds().empty());  // the old route never left this machine
  RunUntilSettled(501);
  const RouteRecord* r = FindRoute(kRouteOfUnit, 501);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->points[0][0], 41);
  EXPECT_EQ(r->points[r->count - 1][0], 46);
  EXPECT_EQ(r->points[r->count - 1][1], 40);
  for (auto [x, y] : PointsOf(*r)) EXPECT_FALSE(x == 42 && y >= 39 && y <= 41);
}

TEST_F(MovementTest, EnteringACellRevealsAroundItAndQueuesOneExploreRecord) {
  UnseeAll();
  Unit* u = Walker(502, 1, 30 * 128 + 120, Centre(30));
  u->targetX = 31 * 128 + 10;
  u->targetY = int16_t(Centre(30));
  host_.calls.clear();
  EXPECT_EQ(AdvanceAlongRoute(u, 10000), 2);
  ASSERT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdExplore});
  const uint8_t* record = Queued()[0];
  EXPECT_EQ(record[1], 0);
  EXPECT_EQ(record[4], 31);
  EXPECT_EQ(record[5], 30);
  EXPECT_EQ(DiscoveringUnitId, 502);
  EXPECT_EQ(NewlySeenRect.x1, 30);
  EXPECT_EQ(NewlySeenRect.y1, 29);
  EXPECT_EQ(NewlySeenRect.x2, 33);
  EXPECT_EQ(NewlySeenRect.y2, 32);
  for (int32_t y = 29; y <= 31; ++y)
    for (int32_t x = 30; x <= 32; ++x) EXPECT_TRUE(IsCellSeen(0, x, y)) << x << "," << y;
  // Back into a cell whose surroundings are all seen: nothing new, nothing queued.
  ClearCommandQueue();
  for (int32_t y = 29; y <= 31; ++y) SetCellSeen(0, 29, y);
  u->targetX = 30 * 128 + 120;
  EXPECT_EQ(AdvanceAlongRoute(u, 1000), 2);
  EXPECT_TRUE(QueuedKinds().empty());
  EXPECT_EQ(NewlySeenRect.x2, 0);
}

TEST_F(MovementTest, MovingUnitWithAnOwnerThatIsNoSeatIsFatal) {
  UnseeAll();
  Unit* u = Walker(503, 1, 30 * 128 + 120, Centre(30));
  u->owner = 9;
  u->targetX = 31 * 128 + 10;
  u->targetY = int16_t(Centre(30));
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        AdvanceAlongRoute(u, 10000);
      },
      ::testing::ExitedWithCode(18), "ERROR 18:Bad This Owned By");
}

TEST_F(MovementTest, DirectionOfAxesAndDiagonals) {
  struct Case {
    int32_t dx, dy, heading;
  };
  for (const Case& c : {Case{0, 0, 64}, Case{1, 0, 64}, Case{0, -1, 0}, Case{-1, 0, 191},
                        Case{0, 1, 127}, Case{1, 1, 95}, Case{1, -1, 32}, Case{-1, 1, 160},
                        Case{-1, -1, 223}, Case{1000, 0, 64}, Case{0, -30000, 0},
                        Case{-200, -200, 223}})
    EXPECT_EQ(DirectionOf(c.dx, c.dy), c.heading) << c.dx << "," << c.dy;
  // Every entry lies within one step of the arctangent.
  const double scale = 63 / std::atan2(1.0, 0.0);
  for (int32_t a = 1; a < 64; ++a)
    for (int32_t b = 1; b < 64; ++b) {
      const int32_t t = DirectionOf(a, b) - 64;
      EXPECT_NEAR(t, std::atan2(double(b), double(a)) * scale, 1.0) << a << "," << b;
    }
}

TEST_F(MovementTest, StraightPathTestSamplesEveryCellOfTheLine) {
  Unit* u = Walker(504, 0, Centre(10), Centre(10));
  u->SetMoveTarget(Centre(20), Centre(15));
  EXPECT_TRUE(IsStraightPathClear(u));
  SetCellTerrain(6, 16, 13);
  EXPECT_FALSE(IsStraightPathClear(u));
  // The longest line on the map stays exact.
  SetCellTerrain(4, 16, 13);
  Unit* far = Walker(505, 0, Centre(5), Centre(5));
  far->SetMoveTarget(Centre(250), Centre(250));
  EXPECT_TRUE(IsStraightPathClear(far));
  SetCellTerrain(6, 249, 249);
  EXPECT_FALSE(IsStraightPathClear(far));
}

TEST_F(MovementTest, UnitCellCostKeepsOffTheEdgeAndAutomaticUnitsOffHostileLand) {
  Unit* u = Walker(506, 0, Centre(10), Centre(10));
  GetCellRef(12, 12)[kCellFlags] |= kCellHostile;
  EXPECT_EQ(UnitCellCost(u, 3, 10), 201);
  EXPECT_EQ(UnitCellCost(u, 10, 253), 201);
  EXPECT_EQ(UnitCellCost(u, 4, 252), kLowlandCost);
  EXPECT_EQ(UnitCellCost(u, 12, 12), kLowlandCost);
  u->orders = kOrderAutomatic;
  EXPECT_EQ(UnitCellCost(u, 12, 12), 200);
}

TEST_F(MovementTest, MoveToFilesARequestOrGoesStraightThroughHostileLand) {
  Unit* u = Walker(507, 0, Centre(40), Centre(40));
  EXPECT_EQ(MoveToDefault(u, kNoThing, 50, 40), 1);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  EXPECT_TRUE(u->unitFlags & kUnitTravelling);
  EXPECT_EQ(PathRequestState(507), kPathQueued);
  RunUntilSettled(507);
  EXPECT_EQ(PathRequestState(507), kPathFound);

  Unit* v = Walker(508, 0, Centre(60), Centre(60));
  GetCellRef(65, 60)[kCellFlags] |= kCellHostile;
  ClearCommandQueue();
  EXPECT_EQ(MoveToDefault(v, kNoThing, 65, 60), 0);
  EXPECT_EQ(v->targetX, Centre(65));
  EXPECT_EQ(v->targetY, Centre(60));
  EXPECT_EQ(PathRequestState(508), 0);
  EXPECT_TRUE(QueuedKinds().empty());

  v->orders = 2;
  EXPECT_EQ(MoveToDefault(v, kNoThing, 70, 60), 2);
}

TEST_F(MovementTest, RouteCostToLeavesNoRouteBehind) {
  Unit* u = Walker(509, 0, Centre(40), Centre(40));
  Unit* other = Walker(510, 0, Centre(46), Centre(40));
  EXPECT_EQ(RouteCostTo(u, other), 6 * 128 * 10 * 107 / 100);
  for (int32_t i = 0; i < kRouteSlots; ++i) EXPECT_EQ(GetRouteTable()[i].kind, kRouteFree);
  EXPECT_TRUE(QueuedKinds().empty());
  // A thing walled in: no route, no cost.
  Unit* walledIn = Walker(519, 0, Centre(60), Centre(40));
  Draw(59, 39, {"###", "#.#", "###"});
  EXPECT_EQ(RouteCostTo(u, walledIn), -1);
  for (int32_t i = 0; i < kRouteSlots; ++i) EXPECT_EQ(GetRouteTable()[i].kind, kRouteFree);
}

TEST_F(MovementTest, NudgeTakesTheFirstFreePassableCandidate) {
  // Candidates run x -75, 0, +75 outside and y -75, 0, +75 inside, then the ring of 150.
  Unit* u = Walker(511, 0, Centre(50), Centre(50));
  EXPECT_EQ(NudgeToFreeSpot(u), 1);
  EXPECT_EQ(WorldInt(u->x), Centre(50) - 75);
  EXPECT_EQ(WorldInt(u->y), Centre(50) - 75);
  EXPECT_EQ(u->targetX, Centre(50) - 75);
  // The first candidate impassable, the second taken by another unit: the third is taken.
  Unit* v = Walker(512, 0, Centre(60), Centre(60));
  SetCellTerrain(6, 59, 59);
  Walker(513, 0, Centre(60) - 75, Centre(60));
  EXPECT_EQ(NudgeToFreeSpot(v), 1);
  EXPECT_EQ(WorldInt(v->x), Centre(60) - 75);
  EXPECT_EQ(WorldInt(v->y), Centre(60) + 75);
}

TEST_F(MovementTest, NudgeTakesTheFarCornerEvenWhenTaken) {
  Unit* u = Walker(514, 0, Centre(80), Centre(80));
  ThingId next = 520;
  // Every candidate but the far corner is taken; the far corner too.
  for (int32_t ring : {75, 150})
    for (int32_t ox = -ring; ox <= ring; ox += ring)
      for (int32_t oy = -ring; oy <= ring; oy += ring)
        Walker(next++, 0, Centre(80) + ox, Centre(80) + oy);
  EXPECT_EQ(NudgeToFreeSpot(u), 1);
  EXPECT_EQ(WorldInt(u->x), Centre(80) + 150);
  EXPECT_EQ(WorldInt(u->y), Centre(80) + 150);
}

TEST_F(MovementTest, NudgeWithNoFreeSpotTakesTheFirstPassableOne) {
  Draw(89, 89, {"###", "##.", "###"});  // only (91, 90) passable nearby
  for (int32_t y = 88; y <= 92; ++y)
    for (int32_t x = 88; x <= 92; ++x)
      if (!(x == 91 && y == 90) && (x < 89 || x > 91 || y < 89 || y > 91)) SetCellTerrain(6, x, y);
  Unit* u = Walker(515, 0, Centre(90), Centre(90));
  Walker(516, 0, Centre(90) + 75, Centre(90));
  Walker(519, 0, Centre(90) + 150, Centre(90));  // the same cell from the ring of 150
  EXPECT_EQ(NudgeToFreeSpot(u), 1);
  EXPECT_EQ(WorldInt(u->x), Centre(90) + 75);
  EXPECT_EQ(WorldInt(u->y), Centre(90));
  Unit* w = Walker(517, 0, Centre(100), Centre(100));
  Draw(97, 97, {"#######", "#######", "#######", "#######", "#######", "#######", "#######"});
  EXPECT_EQ(NudgeToFreeSpot(w), 0);
  EXPECT_EQ(WorldInt(w->x), Centre(100));
}

TEST_F(MovementTest, ASpotToSetOutIsOneThatNudgeWouldFind) {
  // Open land, one passable cell in the ring of 75, and walled in.
  Draw(89, 89, {"###", "##.", "###"});
  for (int32_t y = 88; y <= 92; ++y)
    for (int32_t x = 88; x <= 92; ++x)
      if (!(x == 91 && y == 90) && (x < 89 || x > 91 || y < 89 || y > 91)) SetCellTerrain(6, x, y);
  Draw(97, 97, {"#######", "#######", "#######", "#######", "#######", "#######", "#######"});
  EXPECT_TRUE(HasSpotToSetOut(0, Centre(50), Centre(50)));
  EXPECT_TRUE(HasSpotToSetOut(0, Centre(90), Centre(90)));
  EXPECT_FALSE(HasSpotToSetOut(0, Centre(100), Centre(100)));
}

TEST_F(MovementTest, LeavingAColonyWithNoFreeSpotIsRefused) {
  Draw(97, 97, {"#######", "#######", "#######", "#######", "#######", "#######", "#######"});
  Colony* c = AddColony(600, 0, Centre(100), Centre(100));
  SetUnitRow(2, {kClassInfantry, 0, 0, {}, 100, 0, 0, 0});
  Unit* u = AddUnitOf(518, kClassInfantry, 0, Centre(100), Centre(100), c->GetId());
  char text[kIssueTextSize] = {};
  EXPECT_NE(MoveIntoContainer(1, text, 0, kNoThing, 518), 0);
  EXPECT_EQ(std::string(text), Text("LN21"));
  EXPECT_EQ(u->container, c->GetId());
}

TEST_F(MovementTest, CarrierWithNoAllowanceLeavesNoPoints) {
  SetUnitRow(1, {kClassShip, 0, 0, {}, 0, 4, 0, 4});
  Ship* ship = AddShip(530, 0, Centre(10), Centre(10));
  ship->movesLeft = 0;
  Unit* u = Walker(531, 0, Centre(10), Centre(10));
  u->SetContainer(530);
  u->movesLeft = 90;
  EXPECT_EQ(ClampMovesToCarrier(531), 0);
  EXPECT_EQ(u->movesLeft, 0);
}

TEST_F(MovementTest, RefreshRestoresPointsHealsInColoniesAndEndsPassingAutomaticOrders) {
  Colony* c = AddColony(610, 0, Centre(20), Centre(20));
  Unit* inside = Walker(615, 0, Centre(20), Centre(20));
  inside->SetContainer(c->GetId());
  inside->damage = 2;
  inside->movesLeft = 0;
  Unit* outside = Walker(616, 0, Centre(30), Centre(30));
  outside->damage = 2;
  outside->orders = kOrderAutomatic;
  Unit* staying = Walker(617, 0, Centre(30), Centre(30));
  staying->orders = kOrderAutomatic;
  staying->unitFlags = kUnitStaysAuto;
  RefreshThingsForTurn();
  EXPECT_EQ(inside->movesLeft, inside->GetMoveAllowance());
  EXPECT_EQ(inside->damage, 1);
  EXPECT_EQ(outside->damage, 2);
  EXPECT_EQ(outside->GetOrder(), kOrderNone);
  EXPECT_EQ(staying->GetOrder(), kOrderAutomatic);
}

// A person's unit whose scouting order was not standing stops at the turn's end, and its owner
// is told (class and id); a standing order goes on without a word, and a computer seat, whose
// units the computer orders anew, is told nothing.
TEST_F(MovementTest, AScoutingOrderThatWasNotStandingEndsWithAMessageToItsOwner) {
  ClearPostedMessages();
  PlayerRecord computer{};
  computer.id = 2;
  computer.type = kPlayerComputer;
  std::strcpy(computer.name, "Computer");
  RegisterPlayer(&computer);
  SetUnitRow(1, {kClassExplorer, 0, 0, {}, 100, 0, 0, 0});
  Unit* passing = AddUnitOf(630, kClassExplorer, 0, Centre(30), Centre(30));
  passing->orders = kOrderAutomatic;
  Unit* staying = AddUnitOf(631, kClassExplorer, 0, Centre(31), Centre(30));
  staying->orders = kOrderAutomatic;
  staying->unitFlags = kUnitStaysAuto;
  Unit* idle = AddUnitOf(632, kClassExplorer, 0, Centre(32), Centre(30));
  Unit* computers = AddUnitOf((2 << 24) + 633, kClassExplorer, 0, Centre(33), Centre(30), kNoThing, 2);
  computers->orders = kOrderAutomatic;
  RefreshThingsForTurn();
  EXPECT_EQ(passing->GetOrder(), kOrderNone);
  EXPECT_EQ(staying->GetOrder(), kOrderAutomatic);
  EXPECT_EQ(idle->GetOrder(), kOrderNone);
  EXPECT_EQ(computers->GetOrder(), kOrderNone);
  const std::vector<PostedMessage> posted = PostedMessages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].seat, 0);
  EXPECT_EQ(posted[0].id, kMsgScoutingEnded);
  EXPECT_EQ(posted[0].ints, (std::vector<int32_t>{kClassExplorer, 630}));
  ClearPostedMessages();
}

TEST_F(MovementTest, UnitQueriesAndCounts) {
  Unit* u = Walker(620, 0, Centre(20), Centre(21));
  UnitInfo info{};
  EXPECT_EQ(GetUnitInfo(620, &info), 0);
  EXPECT_EQ(info.x, Centre(20));
  EXPECT_EQ(info.y, Centre(21));
  EXPECT_EQ(info.movesLeft, u->movesLeft);
  EXPECT_EQ(GetUnitInfo(9999, &info), -1);
  EXPECT_EQ(GetUnitMovesLeftRef(620), &u->movesLeft);
  EXPECT_EQ(GetUnitMovesLeftRef(9999), nullptr);
  EXPECT_EQ(IsInside(kNoThing, 620), 1);
  EXPECT_EQ(IsInside(kNoThing, 9999), -1);

  Colony* c = AddColony(630, 0, Centre(20), Centre(20));
  Unit* a = AddUnitOf(641, kClassInfantry, 0, 0, 0, c->GetId());
  AddUnitOf(642, kClassCavalry, 0, 0, 0, c->GetId());
  AddUnitOf(643, kClassArtillery, 0, 0, 0, 641);  // inside the infantry, one level down
  AddUnitOf(644, kClassInfantry, 0, 0, 0, 643);
  int32_t infantry = -1, cavalry = -1, artillery = -1;
  EXPECT_EQ(CountUnitKinds(c, &infantry, &cavalry, &artillery), 4);
  EXPECT_EQ(infantry, 2);
  EXPECT_EQ(cavalry, 1);
  EXPECT_EQ(artillery, 1);
  EXPECT_EQ(CountUnitKinds(a, nullptr, nullptr, nullptr), 3);
}

// A pass may skip a unit whose step would change nothing: the answer must match the step.
TEST_F(MovementTest, AnIdleStepChangesNothingAndEveryOtherStepChangesTheUnit) {
  struct Case {
    const char* name;
    bool inside;  // in a colony
    uint8_t flags;
    uint8_t orders;
    bool atTarget;
    int32_t points;
    int32_t request;  // the state of the unit's path request: none, queued or queued again
    bool idle;
    int32_t result;
  } cases[] = {
      {"inside", true, 0, 0, false, 100, 0, true, 0},
      {"inside, travelling", true, kUnitTravelling, 0, false, 100, 0, false, 0},
      {"no points", false, 0, 0, false, 0, 0, true, 0},
      {"no points, travelling", false, kUnitTravelling, 0, false, 0, 0, false, 0},
      {"no points, route queued", false, 0, 0, false, 0, kPathQueued, false, 0},
      {"no points, route queued again", false, 0, 0, false, 0, kPathRetry, false, 0},
      {"in battle, travelling", false, kUnitEngaged | kUnitTravelling, 0, false, 100, 0, true, 0},
      {"in battle", false, kUnitEngaged, 0, false, 100, 0, false, 0},
      {"at target", false, 0, 0, true, 100, 0, true, 1},
      {"at target, travelling", false, kUnitTravelling, 0, true, 100, 0, false, 0},
      {"at target, order 1", false, kUnitHasOrders | kUnitTravelling, 1, true, 100, 0, true, 1},
      {"at target, route queued", false, 0, 0, true, 100, kPathQueued, false, 0},
      {"at target, route queued again", false, 0, 0, true, 100, kPathRetry, false, 0},
      {"empty order", false, kUnitHasOrders, 0, false, 0, 0, false, 0},
      {"route order at target", false, kUnitHasOrders, kOrderFollowRoute, true, 100, 0, false, 0},
      {"explore order at target", false, kUnitHasOrders, kOrderExplore, true, 100, 0, false, 0},
      {"on its way", false, 0, 0, false, 100, 0, false, 0},
  };
  Colony* colony = AddColony(900, 0, 60 * 128, 60 * 128);
  // A passable cell walled in by rock: a request for it is queued again with a wider window.
  Draw(48, 48, {"#####", "#####", "##.##", "#####", "#####"});
  // Nothing is explored, so an explorer finds a new target.
  UnseeAll();
  ThingId id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathFinderInit();
    Unit* u = Walker(++id, kFoot, Centre(20), Centre(20), c.points);
    if (!c.atTarget) u->SetMoveTarget(Centre(23), Centre(20));
    if (c.inside) u->SetContainer(colony->GetId());
    u->unitFlags = c.flags;
    u->orders = c.orders;
    if (c.request == kPathQueued)
      PathRequest(kRouteOfUnit, 0, 0, 0, id, kNoThing, kFoot, 20, 20, 23, 20);
    if (c.request == kPathRetry) {
      PathRequest(kRouteOfUnit, 0, 1, 0, id, kNoThing, kFoot, 20, 20, 50, 50);
      while (PathRequestState(id) == kPathQueued) PathSearchStep();
    }
    ASSERT_EQ(PathRequestState(id), c.request);
    int32_t result = -1, lookedUp = -1;
    const bool idle = IsMovementIdle(u, id, PathRequestsPending(), &result);
    EXPECT_EQ(idle, c.idle);
    EXPECT_EQ(IsMovementIdle(u, id, true, &lookedUp), idle) << "looking the request up agrees";
    const auto* bytes = reinterpret_cast<const uint8_t*>(u);
    const std::vector<uint8_t> before(bytes, bytes + sizeof(Unit));
    const int32_t stepped = UpdateMovement(u, id, 50);
    const bool same = std::equal(before.begin(), before.end(), bytes);
    if (c.idle) {
      EXPECT_TRUE(same);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(stepped, c.result);
    } else {
      EXPECT_FALSE(same);
    }
  }
}

// A unit whose route request waits, queued or queued again for a wider search, is travelling
// after every step, though it has no points to move; once the request has failed, it is not.
TEST_F(MovementTest, AUnitWhoseRouteRequestWaitsStaysTravelling) {
  // A passable cell walled in by rock: no window holds a route to it.
  Draw(48, 48, {"#####", "#####", "##.##", "#####", "#####"});
  Unit* u = Walker(700, kFoot, Centre(20), Centre(20), 0);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 700, kNoThing, kFoot, 20, 20, 50, 50), 1);
  std::vector<int32_t> states;
  for (int32_t steps = 0; steps < 40; ++steps) {
    const int32_t state = PathRequestState(700);
    if (states.empty() || states.back() != state) states.push_back(state);
    u->SetTravellingFlag(1);
    UpdateMovement(u, 700, 50);
    EXPECT_EQ((u->unitFlags & kUnitTravelling) != 0, state == kPathQueued || state == kPathRetry)
        << "request state " << state;
    if (state == kPathFailed) break;
    PathSearchStep();
  }
  EXPECT_EQ(states, (std::vector<int32_t>{kPathQueued, kPathRetry, kPathFailed}));
}

// ...from the table loaded now: after the table is loaded again in another language, the names
// are that language's, not pointers into the freed table.
TEST_F(MovementTest, ShipNameTextsComeFromTheStringTable) {
  struct Case {
    int32_t language;
    const char* first;
  };
  for (const Case& c : {Case{kLanguageGerman, "Morgenstern"}, Case{kLanguageEnglish, "Morning Star"}}) {
    SCOPED_TRACE(c.first);
    StringsShutdown();
    TextLanguage = c.language;
    StringsInit();
    const char* const* names = LoadShipNameTexts();
    EXPECT_EQ(std::string(names[0]), c.first);
    EXPECT_EQ(std::string(names[9]), Text("LN0j"));
  }
}
// The per-frame step of a unit's order and stopping a unit.
class OrderStepTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    SetUnitRow(0, {kClassInfantry, 1, 7, {}, 100, 0, 4, 0});
    SetUnitRow(3, {kClassShip, 1, 1, {}, 1000, 10, 1, 4});
  }
};

// A route of three cells for unit 10 ending at the cell of (x, y) = (10, 10).
RouteRecord* PutRoute(ThingId key, ThingId target) {
  RouteRecord* r = &GetRouteTable()[0];
  *r = RouteRecord{};
  const uint8_t points[3][2] = {{8, 10}, {9, 10}, {10, 10}};
  for (int32_t i = 0; i < 3; ++i) {
    r->points[i][0] = points[i][0];
    r->points[i][1] = points[i][1];
  }
  r->count = 3;
  r->kind = kRouteOfUnit;
  r->key = key;
  r->target = target;
  return r;
}

TEST_F(OrderStepTest, RouteStepHeadsForTheNextPoint) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, Centre(8), Centre(10));
  u->unitFlags = kUnitHasOrders;
  u->orders = kOrderFollowRoute;
  u->movesLeft = 1000;  // a unit with no points stops travelling
  ClearMap();           // on land it can walk
  PutRoute(10, kNoThing);
  UpdateMovement(u, 10, 50);
  EXPECT_EQ(u->targetX, Centre(9));
  EXPECT_EQ(u->targetY, Centre(10));
  EXPECT_EQ(u->waypoint, 0);
  EXPECT_NE(u->IsTravelling(), 0);

  // Pushed off the route: it heads for the point after the last one it stood on.
  u->x = Centre(5) << 16;
  u->targetX = int16_t(Centre(5));
  u->targetY = int16_t(Centre(10));
  u->waypoint = 1;
  UpdateMovement(u, 10, 50);
  EXPECT_EQ(u->targetX, Centre(10));
}

TEST_F(OrderStepTest, RouteStepAtTheLastPointWithAVanishedTargetStops) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, Centre(10), Centre(10));
  u->unitFlags = kUnitHasOrders;
  u->orders = kOrderFollowRoute;
  PutRoute(10, 999);
  EXPECT_EQ(UpdateMovement(u, 10, 50), 0);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  EXPECT_TRUE(QueuedKinds().empty());
}

TEST_F(OrderStepTest, RouteStepIntoACityCenterEntersItsColony) {
  Colony* colony = AddColony(20, 0, 10 * 128, 10 * 128);
  Building* centre = AddBuilding(30, colony, kCityCenterType, 1, 10 * 128, 10 * 128);
  Unit* u = AddUnitOf(10, kClassInfantry, 1, Centre(10), Centre(10));
  u->unitFlags = kUnitHasOrders;
  u->orders = kOrderFollowRoute;
  PutRoute(10, centre->GetId());
  UpdateMovement(u, 10, 50);
  EXPECT_EQ(u->container, 20);  // the city center's colony
  EXPECT_EQ(FindRoute(kRouteOfUnit, 10), nullptr);
  EXPECT_EQ(u->GetOrder(), kOrderNone);
  EXPECT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdRoute});  // the route is cleared
}

TEST_F(OrderStepTest, UpdateMovementInsideAContainerOnlyStopsTravelling) {
  Ship* s = AddShip(20, 1, 640, 640);
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 640, 640, s->GetId());
  u->unitFlags = kUnitTravelling | kUnitHasOrders;
  EXPECT_EQ(UpdateMovement(u, 10, 50), 0);
  EXPECT_EQ(u->unitFlags, kUnitHasOrders);
}

TEST_F(OrderStepTest, AnEmptyOrderFallsBackToTheSavedOne) {
  Unit* u = AddUnitOf(10, kClassInfantry, 1, 640, 640);
  u->unitFlags = kUnitHasOrders | kUnitTravelling;
  u->orders = 0x70;  // saved explore, nothing current
  u->targetX = 700;  // not at the target, so no order runs
  UpdateMovement(u, 10, 50);
  EXPECT_EQ(u->orders, kOrderExplore);
  EXPECT_NE(u->unitFlags & kUnitHasOrders, 0);

  u->orders = 0;
  UpdateMovement(u, 10, 50);
  EXPECT_EQ(u->unitFlags & (kUnitHasOrders | kUnitTravelling), 0);
}

TEST_F(OrderStepTest, StopUnitByOrder) {
  struct Case {
    int32_t order;
    bool stops;
    bool clearsRoute;
  } cases[] = {{kOrderFollowRoute, true, true},
               {kOrderAutomatic, true, false},
               {kOrderNone, true, false},
               {kOrderExplore, false, false}};
  for (const Case& c : cases) {
    ClearCommandQueue();
    Unit* u = AddUnitOf(10 + c.order, kClassInfantry, 1, 640, 640);
    u->targetX = 900;
    u->unitFlags = kUnitHasOrders | kUnitTravelling;
    u->orders = uint8_t(c.order);
    StopUnit(u);
    EXPECT_EQ(u->targetX, c.stops ? 640 : 900) << c.order;
    EXPECT_EQ(u->IsTravelling() == 0, c.stops) << c.order;
    EXPECT_EQ(u->GetOrder(), c.stops ? kOrderNone : c.order) << c.order;
    EXPECT_EQ(QueuedKinds().size(), c.clearsRoute ? 1u : 0u) << c.order;
  }
}
}  // namespace
