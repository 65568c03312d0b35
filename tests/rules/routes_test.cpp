#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "model/command_table.h"
#include "rules/unit_movement.h"
#include "tests/rules/route_fixture.h"

namespace {

// A walled yard (19..40, 29..41) split by a wall at x 30 with one gap at (30, 35), and a pond.
const std::vector<std::string> kWallMap = {
    "######################",  // y 29
    "#..........#.........#",  // y 30
    "#..........#.........#",
    "#..........#.........#",
    "#..........#.........#",
    "#..........#.........#",
    "#....................#",  // y 35: the gap
    "#..........#.........#",
    "#..........#....~~~..#",
    "#..........#....~~~..#",
    "#..........#....~~~..#",
    "#..........#.........#",
    "######################",  // y 41
};

struct GoldenCase {
  const char* name;
  int32_t sx, sy, gx, gy, moveClass, allowUnseen, fresh;
  int32_t state;
  Points points;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class RouteGoldenTest : public RouteTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(RouteGoldenTest, GivesFixedRouteBytes) {
  const GoldenCase& c = GetParam();
  Draw(19, 29, kWallMap);
  AddWalker(900, c.sx, c.sy);  // the key names a unit of seat 0, so the route is installed
  ASSERT_EQ(PathRequest(kRouteOfUnit, c.allowUnseen, c.fresh, 0, 900, kNoThing, c.moveClass, c.sx,
                        c.sy, c.gx, c.gy),
            1);
  RunUntilSettled(900);
  ASSERT_EQ(PathRequestState(900), c.state);
  const RouteRecord* r = FindRoute(kRouteOfUnit, 900);
  if (c.state != kPathFound) {
    EXPECT_EQ(r, nullptr);
    return;
  }
  ASSERT_NE(r, nullptr);
  RouteRecord expected{};
  for (size_t i = 0; i < c.points.size(); ++i) {
    expected.points[i][0] = uint8_t(c.points[i].first);
    expected.points[i][1] = uint8_t(c.points[i].second);
  }
  expected.count = uint8_t(c.points.size());
  expected.kind = kRouteOfUnit;
  expected.key = 900;
  expected.target = kNoThing;
  expected.goalX = uint8_t(c.gx);
  expected.goalY = uint8_t(c.gy);
  EXPECT_EQ(PointsOf(*r), c.points);
  EXPECT_EQ(BytesOf(*r), BytesOf(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, RouteGoldenTest,
    ::testing::Values(
        GoldenCase{"StartIsGoal", 25, 32, 25, 32, 0, 0, 1, kPathFound, {{25, 32}}},
        GoldenCase{"Straight", 22, 31, 28, 31, 0, 0, 1, kPathFound, {{22, 31}, {28, 31}}},
        GoldenCase{"ThroughTheGap", 24, 31, 36, 31, 0, 0, 1, kPathFound,
                   {{24, 31}, {28, 35}, {30, 35}, {34, 31}, {36, 31}}},
        // The goal is rock: the route ends where its last straight leg starts.
        GoldenCase{"ImpassableGoal", 24, 31, 30, 33, 0, 0, 1, kPathFound,
                   {{24, 31}, {26, 33}, {29, 33}}},
        GoldenCase{"ShipOnThePond", 35, 37, 37, 39, 2, 0, 1, kPathFound, {{35, 37}, {37, 39}}},
        GoldenCase{"ShipOnLand", 24, 31, 36, 31, 2, 0, 1, kPathFailed, {}}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace

namespace {
// A goal whose cell and eight neighbours the class cannot enter has no route from anywhere
// else: the request fails in its first step, with no flood in a larger window and the grid
// left as the last flood made it, and the unit heads straight for the goal.
TEST_F(RouteTest, EnclosedGoalFailsAtOnceKeepsTheGridAndSendsTheUnitStraight) {
  // The goal (50, 50) and its eight neighbours are rock.
  Draw(48, 48, {"#####", "#####", "#####", "#####", "#####"});
  AddWalker(900, 40, 50);
  const Unit* u = AddWalker(901, 40, 50);
  AddWalker(902, 41, 50);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 900, kNoThing, kFoot, 40, 50, 44, 52), 1);
  RunUntilSettled(900);
  ASSERT_EQ(PathRequestState(900), kPathFound);
  const int32_t window = GetPathFinder().windowSize;
  const std::vector<uint16_t> before(GetPathFinder().grid, GetPathFinder().grid + 255 * 255);
  for (int32_t allowUnseen : {1, 0}) {
    ASSERT_EQ(PathRequest(kRouteOfUnit, allowUnseen, 1, 0, 901, kNoThing, kFoot, 40, 50, 50, 50), 1);
    EXPECT_EQ(PathSearchStep(), 1);
    EXPECT_EQ(PathRequestState(901), kPathFailed) << allowUnseen;
    EXPECT_EQ(GetPathFinder().windowSize, window) << allowUnseen;
    EXPECT_EQ(std::vector<uint16_t>(GetPathFinder().grid, GetPathFinder().grid + 255 * 255), before);
    EXPECT_EQ(PathSearchStep(), 0);
  }
  EXPECT_EQ(u->targetX, 50 * 128);
  EXPECT_EQ(u->targetY, 50 * 128);
  EXPECT_EQ(FindRoute(kRouteOfUnit, 901), nullptr);
  // The kept flood still serves a request to its goal.
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 0, 0, 902, kNoThing, kFoot, 41, 50, 44, 52), 1);
  EXPECT_EQ(PathSearchStep(), 1);
  EXPECT_EQ(PathRequestState(902), kPathFound);
}

// A route to the cell the unit stands in needs no way out: a request from a cell that, with
// every cell around it, is closed to the class (a ship inland) to itself is met, and the unit
// stays where it is instead of heading for the cell's corner as a failed request would send it.
TEST_F(RouteTest, ARequestFromAnEnclosedCellToItselfIsMet) {
  Draw(48, 48, {".....", ".....", ".....", ".....", "....."});
  Unit* u = AddWalker(930, 50, 50);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 930, kNoThing, kWater, 50, 50, 50, 50), 1);
  RunUntilSettled(930);
  EXPECT_EQ(PathRequestState(930), kPathFound);
  EXPECT_EQ(u->targetX, 50 * 128 + 64);
  EXPECT_EQ(u->targetY, 50 * 128 + 64);
}

TEST_F(RouteTest, RequestAtTheMapEdgeFailsAndHeadsStraight) {
  Unit* u = AddWalker(902, 100, 100);
  // A window of at most 254 cells cannot hold both column 0 and column 255.
  ASSERT_EQ(PathRequest(kRouteOfUnit, 1, 1, 0, 902, kNoThing, kFoot, 0, 100, 255, 100), 1);
  EXPECT_EQ(PathSearchStep(), 1);
  EXPECT_EQ(PathRequestState(902), kPathFailed);
  EXPECT_EQ(u->targetX, 255 * 128);
}

TEST_F(RouteTest, SecondRequestToTheSameGoalReusesTheFlood) {
  Draw(19, 29, kWallMap);
  // Units of seat 0 own the keys, so the found routes are installed.
  for (ThingId key : {903, 904, 905}) AddWalker(key, 24, 31);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 0, 0, 903, kNoThing, kFoot, 24, 31, 36, 31), 1);
  RunUntilSettled(903);
  ASSERT_EQ(PathRequestState(903), kPathFound);
  const std::vector<uint16_t> before(GetPathFinder().grid, GetPathFinder().grid + 255 * 255);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 0, 0, 904, kNoThing, kFoot, 24, 33, 36, 31), 1);
  EXPECT_EQ(PathSearchStep(), 1);  // the trace at once, no new flood
  EXPECT_EQ(PathRequestState(904), kPathFound);
  EXPECT_EQ(std::vector<uint16_t>(GetPathFinder().grid, GetPathFinder().grid + 255 * 255), before);
  // A fresh search floods again.
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 905, kNoThing, kFoot, 24, 33, 36, 31), 1);
  EXPECT_EQ(PathSearchStep(), 1);
  EXPECT_EQ(PathRequestState(905), kPathQueued);
  RunUntilSettled(905);
  EXPECT_EQ(PointsOf(*FindRoute(kRouteOfUnit, 905)), PointsOf(*FindRoute(kRouteOfUnit, 904)));
}

TEST_F(RouteTest, WalledInGoalFloodsNothingAndFails) {
  // A passable goal inside a ring of rock: the flood starts but cannot grow.
  Draw(48, 48, {"#####", "#####", "##.##", "#####", "#####"});
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 915, kNoThing, kFoot, 40, 50, 50, 50), 1);
  std::vector<int32_t> sizes;
  for (int32_t i = 0; i < 20 && PathRequestState(915) != kPathFailed; ++i) {
    PathSearchStep();
    sizes.push_back(GetPathFinder().windowSize);
  }
  EXPECT_EQ(sizes, (std::vector<int32_t>{20, 20, 60, 60, 180, 180, 254, 254}));
  EXPECT_EQ(PathRequestState(915), kPathFailed);
}

TEST_F(RouteTest, NewerRequestWithTheSameKeyIsTheOneReported) {
  Draw(48, 48, {"#####", "#####", "##.##", "#####", "#####"});
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 906, kNoThing, kFoot, 40, 50, 50, 50), 1);
  RunUntilSettled(906);
  ASSERT_EQ(PathRequestState(906), kPathFailed);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 906, kNoThing, kFoot, 40, 50, 44, 50), 1);
  EXPECT_EQ(PathRequestState(906), kPathQueued);
  RunUntilSettled(906);
  EXPECT_EQ(PathRequestState(906), kPathFound);
}

TEST_F(RouteTest, RingHoldsNinetyNineWaitingRequests) {
  for (int32_t i = 0; i < 98; ++i)
    ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 1000 + i, kNoThing, kFoot, 10, 10, 12, 12), 1);
  EXPECT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 2000, kNoThing, kFoot, 10, 10, 12, 12), 1);
  EXPECT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 2001, kNoThing, kFoot, 10, 10, 12, 12), 0);
  EXPECT_EQ(PathRequestState(2001), 0);
}

TEST_F(RouteTest, UnseenCellsCostTenStraightAndTwelveDiagonal) {
  UnseeAll();
  SetCellSeen(0, 60, 60);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 1, 1, 0, 907, kNoThing, kFoot, 64, 60, 60, 60), 1);
  RunUntilSettled(907);
  const PathFinder& f = GetPathFinder();
  auto at = [&](int32_t x, int32_t y) {
    return f.grid[(x - f.windowLeft) * kPathGridSide + (y - f.windowTop)];
  };
  EXPECT_EQ(at(60, 60), 1);
  EXPECT_EQ(at(61, 60), 11);
  EXPECT_EQ(at(61, 61), 13);
  EXPECT_EQ(at(62, 60), 21);
  // Without leave to cross unseen cells nothing is reachable from the seen goal.
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 908, kNoThing, kFoot, 64, 60, 60, 60), 1);
  RunUntilSettled(908);
  EXPECT_EQ(PathRequestState(908), kPathFailed);
}

TEST_F(RouteTest, HostileCellsAreNeverEnteredButTheStartIsFreed) {
  // A hostile band across the whole window but for the start cell.
  for (int32_t y = 0; y < kMapSide; ++y) GetCellRef(70, y)[kCellFlags] |= kCellHostile;
  AddWalker(910, 65, 70);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 909, kNoThing, kFoot, 70, 70, 75, 70), 1);
  RunUntilSettled(909);
  EXPECT_EQ(PathRequestState(909), kPathFound);
  EXPECT_EQ(GetCellRef(70, 70)[kCellFlags] & kCellHostile, 0);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 910, kNoThing, kFoot, 65, 70, 75, 70), 1);
  RunUntilSettled(910);
  EXPECT_EQ(PathRequestState(910), kPathFound);
  for (auto [x, y] : PointsOf(*FindRoute(kRouteOfUnit, 910))) EXPECT_NE(x, 70) << y;
}

TEST_F(RouteTest, LongRouteIsCutAtAHundredPoints) {
  // Terrain bytes alternate along the row: every step is a bend of the route.
  std::string row;
  for (int32_t i = 0; i < 160; ++i) row += (i % 2) ? ',' : '.';
  Draw(40, 120, {std::string(160, '#'), row, std::string(160, '#')});
  AddWalker(911, 40, 121);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 911, kNoThing, kFoot, 40, 121, 199, 121), 1);
  RunUntilSettled(911);
  EXPECT_EQ(PathRequestState(911), kPathFound);
  const RouteRecord* r = FindRoute(kRouteOfUnit, 911);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, kRoutePoints);
  EXPECT_EQ(r->points[0][0], 40);
  EXPECT_EQ(r->points[99][0], 139);
}

TEST_F(RouteTest, FloodFrontOverAThousandCellsStillFindsTheRoute) {
  // An open 254 window: the flood front outgrows the queue of 1,000 cells; cells that do not
  // fit are left out, and the retry with the full window finds the way.
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 912, kNoThing, kFoot, 10, 128, 245, 128), 1);
  const int32_t steps = RunUntilSettled(912);
  EXPECT_EQ(PathRequestState(912), kPathFound);
  EXPECT_GT(steps, 6);
}

TEST_F(RouteTest, RouteCostSumsTheLegs) {
  Draw(19, 29, kWallMap);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 913, kNoThing, kFoot, 22, 31, 28, 31), 1);
  RunUntilSettled(913);
  // One leg of 6 cells on lowland: 6 x 128 x 10 x 107 / 100.
  EXPECT_EQ(RouteCost(kFoot, 913), 6 * 128 * 10 * 107 / 100);
  EXPECT_EQ(RouteCost(kFoot, 999), -1);
  // The longest legs with the dearest costs stay exact.
  RouteRecord* r = GetRouteTable();
  *r = RouteRecord{};
  r->kind = kRouteOfUnit;
  r->key = 914;
  r->count = kRoutePoints;
  for (int32_t j = 0; j < kRoutePoints; ++j) {
    r->points[j][0] = uint8_t(j % 2 ? 255 : 0);
    r->points[j][1] = uint8_t(j % 2 ? 255 : 0);
  }
  SetCellTerrain(4 | 0x30, 0, 0);
  SetCellTerrain(4 | 0x30, 255, 255);
  gMoveCostTable[kFoot][12] = 199;
  EXPECT_EQ(RouteCost(kFoot, 914), int32_t(int64_t(99) * 360 * 128 * 199 * 107 / 100));
}

// The flood keeps each class's step costs worked out from the movement-cost table: a table
// changed between two searches (the rules of another game) is the one the next search uses.
TEST_F(RouteTest, ASearchUsesTheCostTableAsItIsNow) {
  Draw(27, 30, {"mmm", "mmm", "mmm"});
  auto search = [](ThingId key) {
    PathRequest(kRouteOfUnit, 0, 1, 0, key, kNoThing, kFoot, 22, 31, 28, 31);
    RunUntilSettled(key);
    return PathRequestState(key);
  };
  EXPECT_EQ(search(913), kPathFound);
  // Plain lowland impassable: the dear lowland around the goal is all the flood may enter.
  for (int32_t column = 8; column <= 11; ++column) gMoveCostTable[kFoot][column] = 255;
  EXPECT_EQ(search(914), kPathFailed);
  for (int32_t column = 8; column <= 11; ++column) gMoveCostTable[kFoot][column] = kLowlandCost;
  EXPECT_EQ(search(915), kPathFound);
}

TEST_F(RouteTest, MoveCostColumns) {
  struct Case {
    int32_t dx, dy, terrain, column;
  };
  const Case cases[] = {
      {0, 0, 1, 0},     {0, 0, 1 | 0x30, 5}, {0, 0, 2, 1},      {0, 0, 2 | 0x30, 6},
      {0, 0, 3 | 0x30, 7},
      // A river flowing toward smaller y: up the map with it, down against it.
      {0, -1, 3, 3},    {0, 1, 3, 2},        {1, 0, 3, 4},
      {1, 0, 3 | 0x08, 3}, {-1, 0, 3 | 0x08, 2}, {0, 1, 3 | 0x08, 4},
      {0, 1, 3 | 0x10, 3}, {0, -1, 3 | 0x10, 2}, {-1, 0, 3 | 0x18, 3}, {1, 0, 3 | 0x18, 2},
      {0, 0, 3 | 0x20, 4},
      {0, 0, 4, 8},     {0, 0, 4 | 0x10, 9}, {0, 0, 4 | 0x18, 10}, {0, 0, 4 | 0x28, 11},
      {0, 0, 4 | 0x30, 12}, {0, 0, 4 | 0x38, 8},
      {0, 0, 6, 13},    {0, 0, 6 | 0x10, 14}, {0, 0, 6 | 0x18, 15}, {0, 0, 6 | 0x28, 16},
      {0, 0, 6 | 0x30, 17},
      {0, 0, 0, -1},    {0, 0, 5, -1},       {0, 0, 7, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetMoveCostColumn(c.dx, c.dy, c.terrain), c.column)
        << c.dx << "," << c.dy << " terrain " << c.terrain;
}
}  // namespace

namespace {
TEST_F(RouteTest, FoundRouteGivesTheUnitItsOrderAndTravelsAsCommand27) {
  Unit* u = AddWalker(920, 22, 31);
  u->targetX = 0;
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 920, kNoThing, kFoot, 22, 31, 28, 31), 1);
  RunUntilSettled(920);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  EXPECT_TRUE(u->unitFlags & kUnitHasOrders);
  EXPECT_EQ(u->targetX, WorldInt(u->x));
  ASSERT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdRoute});
  const uint8_t* record = Queued()[0];
  EXPECT_EQ(record[1], 0);
  EXPECT_EQ(std::vector<uint8_t>(record + 4, record + 4 + kRouteRecordSize),
            BytesOf(*FindRoute(kRouteOfUnit, 920)));
}

TEST_F(RouteTest, ClearingAQueuedRouteRemovesItAndSendsNothing) {
  AddWalker(921, 22, 31);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 921, kNoThing, kFoot, 22, 31, 28, 31), 1);
  RunUntilSettled(921);
  ASSERT_NE(FindRoute(kRouteOfUnit, 921), nullptr);
  EXPECT_EQ(IssueRouteClear(0, 921), -1);
  EXPECT_EQ(FindRoute(kRouteOfUnit, 921), nullptr);
  EXPECT_TRUE(QueuedKinds().empty());
}

TEST_F(RouteTest, ClearingAStoredRouteSendsAClearingRecord) {
  AddWalker(922, 22, 31);
  ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 922, kNoThing, kFoot, 22, 31, 28, 31), 1);
  RunUntilSettled(922);
  ClearCommandQueue();  // the route went out with an earlier turn
  ASSERT_NE(FindRoute(kRouteOfUnit, 922), nullptr);
  IssueRouteClear(0, 922);
  EXPECT_EQ(FindRoute(kRouteOfUnit, 922), nullptr);  // its phase 1 ran here
  ASSERT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdRoute});
  RouteRecord sent;
  ReadRouteRecord(Queued()[0] + 4, &sent);
  EXPECT_EQ(sent.count, 0);
  EXPECT_EQ(sent.kind, kRouteFree);
  EXPECT_EQ(sent.key, 922);
}

TEST_F(RouteTest, RouteRecordsThatMustNotBeStored) {
  AddWalker(930, 10, 10, 0);
  AddWalker(931, 12, 10, 1);
  auto record = [](int32_t player, ThingId key, int32_t count, uint8_t kind = kRouteOfUnit) {
    std::vector<uint8_t> r(kRouteCommandSize, 0);
    SetCommandHeader(r.data(), kCmdRoute, player);
    RouteRecord route{};
    route.count = uint8_t(count);
    route.kind = kind;
    route.key = key;
    route.target = kNoThing;
    WriteRouteRecord(route, r.data() + 4);
    return r;
  };
  struct Case {
    const char* name;
    int32_t player;
    ThingId key;
    int32_t count, result;
    bool stored;
    uint8_t kind = kRouteOfUnit;
  };
  const Case cases[] = {
      {"own unit", 0, 930, 3, 1, true},
      {"own unit, 100 points", 0, 930, kRoutePoints, 1, true},
      {"a key that names nothing", 0, 5555, 3, -1, false},
      {"another seat's unit", 0, 931, 3, -1, false},
      {"count 101", 0, 930, kRoutePoints + 1, -1, false},
      {"count 255", 1, 931, 255, -1, false},
      {"a free kind with points", 0, 930, 3, -1, false, kRouteFree},
      {"kind 2", 0, 930, 3, -1, false, 2},
      {"clearing a key that names nothing", 0, 5555, 0, 1, false, kRouteFree},
      {"clearing another seat's unit", 0, 931, 0, -1, false, kRouteFree},
  };
  for (const Case& c : cases) {
    ClearRouteTable();
    std::vector<uint8_t> r = record(c.player, c.key, c.count, c.kind);
    EXPECT_EQ(OnRoute(1, r.data()), c.result) << c.name;
    EXPECT_EQ(FindRoute(kRouteOfUnit, c.key) != nullptr, c.stored) << c.name;
    EXPECT_EQ(OnRoute(2, r.data()), 0) << c.name;
  }
  // A clearing record of another seat leaves that seat's route alone.
  ClearRouteTable();
  std::vector<uint8_t> theirs = record(1, 931, 2);
  ASSERT_EQ(OnRoute(1, theirs.data()), 1);
  std::vector<uint8_t> clear = record(0, 931, 0, kRouteFree);
  EXPECT_EQ(OnRoute(1, clear.data()), -1);
  EXPECT_NE(FindRoute(kRouteOfUnit, 931), nullptr);
  // A full table stores nothing more (seat 1 takes its reserve last).
  ClearRouteTable();
  for (int32_t i = 0; i < kRouteSlots; ++i) {
    const int32_t seat = i < kRouteSlots - kRouteSeatReserve ? 0 : 1;
    AddWalker(6000 + i, 20 + i % 50, 20 + i / 50, seat);
    std::vector<uint8_t> r = record(seat, 6000 + i, 1);
    ASSERT_EQ(OnRoute(1, r.data()), 1);
  }
  std::vector<uint8_t> extra = record(0, 930, 1);
  EXPECT_EQ(OnRoute(1, extra.data()), 0);
  // A replacement frees the old slot first.
  std::vector<uint8_t> again = record(0, 6000, 2);
  EXPECT_EQ(OnRoute(1, again.data()), 1);
  EXPECT_EQ(FindRoute(kRouteOfUnit, 6000)->count, 2);
}

// A route command of two points for the unit 'key', sent by 'player'.
std::vector<uint8_t> UnitRouteCommand(int32_t player, ThingId key) {
  std::vector<uint8_t> r(kRouteCommandSize, 0);
  SetCommandHeader(r.data(), kCmdRoute, player);
  RouteRecord rec{};
  rec.count = 2;
  rec.kind = kRouteOfUnit;
  rec.key = key;
  rec.target = kNoThing;
  WriteRouteRecord(rec, r.data() + 4);
  return r;
}

TEST_F(RouteTest, OneSeatLeavesEveryOtherSeatItsReserveOfTheTable) {
  AddSeat(2, 0, kPlayerHuman);  // seats 0 and 1 are the fixture's
  // Seat 1 routes as many of its units as it can: two other seats keep their reserve.
  const int32_t mostOfOneSeat = kRouteSlots - 2 * kRouteSeatReserve;
  for (int32_t i = 0; i < kRouteSlots; ++i) {
    AddWalker(7000 + i, 20 + i % 50, 20 + i / 50, 1);
    std::vector<uint8_t> r = UnitRouteCommand(1, 7000 + i);
    EXPECT_EQ(OnRoute(1, r.data()), i < mostOfOneSeat ? 1 : -1) << i;
  }
  for (int32_t i = 0; i < kRouteSeatReserve; ++i) {
    AddWalker(8000 + i, 80 + i, 80, 0);
    AddWalker(8100 + i, 90 + i, 80, 2);
    std::vector<uint8_t> first = UnitRouteCommand(0, 8000 + i), third = UnitRouteCommand(2, 8100 + i);
    EXPECT_EQ(OnRoute(1, first.data()), 1) << i;
    EXPECT_EQ(OnRoute(1, third.data()), 1) << i;
  }
  // The table is full now; one more of seat 0 finds no slot.
  AddWalker(8010, 80, 90, 0);
  std::vector<uint8_t> more = UnitRouteCommand(0, 8010);
  EXPECT_EQ(OnRoute(1, more.data()), 0);
}

// A seat that holds its whole reserve takes no further slot while the free slots are all owed
// to another seat: its fifth route is refused, and the seat still owed gets its four.
TEST_F(RouteTest, ASeatAtItsFullReserveLeavesTheSlotsOwedToAnother) {
  AddSeat(2, 0, kPlayerHuman);  // seats 0 and 1 are the fixture's
  const int32_t mostOfOneSeat = kRouteSlots - 2 * kRouteSeatReserve;
  for (int32_t i = 0; i < mostOfOneSeat; ++i) {
    AddWalker(7000 + i, 20 + i % 50, 20 + i / 50, 1);
    std::vector<uint8_t> r = UnitRouteCommand(1, 7000 + i);
    ASSERT_EQ(OnRoute(1, r.data()), 1) << i;
  }
  for (int32_t i = 0; i <= kRouteSeatReserve; ++i) {
    AddWalker(8000 + i, 80 + i, 80, 0);
    std::vector<uint8_t> r = UnitRouteCommand(0, 8000 + i);
    EXPECT_EQ(OnRoute(1, r.data()), i < kRouteSeatReserve ? 1 : -1) << i;
  }
  EXPECT_EQ(FindRoute(kRouteOfUnit, 8000 + kRouteSeatReserve), nullptr);
  for (int32_t i = 0; i < kRouteSeatReserve; ++i) {
    AddWalker(8100 + i, 90 + i, 80, 2);
    std::vector<uint8_t> r = UnitRouteCommand(2, 8100 + i);
    EXPECT_EQ(OnRoute(1, r.data()), 1) << i;
  }
}

// A rough field for the drain tests: lowland of two costs, rock in strokes, ocean pools, and
// (on odd seeds) patches nobody has seen.
void DrawRoughField(uint32_t seed) {
  std::mt19937 random(seed);
  // Lowland variants of five costs, in patches, so that later waves often undercut a value.
  const int32_t variants[] = {0, 0x10, 0x18, 0x28, 0x30};
  gMoveCostTable[0][9] = 13;
  gMoveCostTable[0][10] = 17;
  gMoveCostTable[0][11] = 23;
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) {
      const uint32_t r = random() % 20;
      const bool stroke = (x + 2 * y) % 37 < 2 && y % 50 > 8;
      const int32_t patch = variants[(x / 3 * 7 + y / 4 * 13 + int32_t(random() % 2)) % 5];
      SetCellTerrain(stroke || r == 0 ? 6 : r == 1 ? 1 : (4 | patch), x, y);
      GetCellRef(x, y)[kCellSeen] = (seed % 2 && (x / 16 + y / 16) % 4 == 0) ? 0 : 1;
    }
}

struct SearchResult {
  int32_t state;
  Points points;
  int32_t cost;
  int32_t steps;
};

// Runs one cost query (its key names no unit) to its end with the step function given.
SearchResult RunQuery(int32_t (*step)(), ThingId key, int32_t allowUnseen, int32_t fresh, int32_t moveClass,
                      int32_t sx, int32_t sy, int32_t gx, int32_t gy) {
  EXPECT_EQ(PathRequest(kRouteOfUnit, allowUnseen, fresh, 0, key, kNoThing, moveClass, sx, sy, gx, gy), 1);
  SearchResult out{0, {}, -1, 0};
  while (PathRequestState(key) != kPathFound && PathRequestState(key) != kPathFailed && out.steps < 100000) {
    ++out.steps;
    if (step() == 0) break;
  }
  out.state = PathRequestState(key);
  const RouteRecord& r = GetPathFinder().traced;
  if (out.state == kPathFound && r.key == key)
    for (int32_t i = 0; i < r.count; ++i) out.points.push_back({r.points[i][0], r.points[i][1]});
  out.cost = RouteCost(moveClass, key);
  return out;
}

// A drain step ends the flood once the route is known: the same state, points and cost as the
// whole flood gives, in no more steps; and a request that then reuses the grid (not fresh, the
// same goal) gets the route it gets after the whole flood.
TEST_F(RouteTest, DrainStepsGiveTheWholeFloodsRoute) {
  struct Case {
    uint32_t seed;
    int32_t sx, sy, gx, gy, allowUnseen, moveClass;
  };
  std::vector<Case> cases = {
      {1, 40, 40, 60, 52, 1, kFoot},   {2, 100, 30, 20, 200, 0, kFoot}, {3, 128, 128, 131, 126, 1, kFoot},
      {4, 10, 10, 240, 245, 0, kFoot}, {5, 70, 70, 90, 100, 1, kFoot},  {6, 30, 200, 200, 30, 0, kFoot},
      {7, 5, 128, 250, 128, 1, kFoot}, {8, 60, 60, 75, 75, 0, kWater},  {9, 150, 90, 90, 150, 1, kWater},
  };
  // And many short and middling searches at random.
  std::mt19937 random(99);
  for (uint32_t i = 0; i < 40; ++i) {
    const int32_t sx = 20 + int32_t(random() % 200), sy = 20 + int32_t(random() % 200);
    cases.push_back({10 + i % 3, sx, sy, sx + int32_t(random() % 41) - 20, sy + int32_t(random() % 41) - 20,
                     int32_t(i % 2), kFoot});
  }
  int32_t fewer = 0;
  for (const Case& c : cases) {
    DrawRoughField(c.seed);
    const ThingId key = ThingId(5000 + 2 * (&c - cases.data()));
    const int32_t ox = c.sx + 3, oy = c.sy - 2;  // the reusing request's start
    PathFinderInit();
    const SearchResult whole = RunQuery(PathSearchStep, key, c.allowUnseen, 1, c.moveClass, c.sx, c.sy, c.gx, c.gy);
    const SearchResult wholeReuse = RunQuery(PathSearchStep, key + 1, c.allowUnseen, 0, c.moveClass,
                                             ox, oy, c.gx, c.gy);
    PathFinderInit();
    const SearchResult drained = RunQuery(PathDrainStep, key, c.allowUnseen, 1, c.moveClass, c.sx, c.sy, c.gx, c.gy);
    const SearchResult drainedReuse = RunQuery(PathSearchStep, key + 1, c.allowUnseen, 0, c.moveClass,
                                               ox, oy, c.gx, c.gy);
    EXPECT_EQ(drained.state, whole.state) << c.seed << " " << c.sx << "," << c.sy;
    EXPECT_EQ(drained.points, whole.points) << c.seed << " " << c.sx << "," << c.sy;
    EXPECT_EQ(drained.cost, whole.cost) << c.seed << " " << c.sx << "," << c.sy;
    EXPECT_LE(drained.steps, whole.steps) << c.seed << " " << c.sx << "," << c.sy;
    EXPECT_EQ(drainedReuse.state, wholeReuse.state) << c.seed << " " << c.sx << "," << c.sy;
    EXPECT_EQ(drainedReuse.points, wholeReuse.points) << c.seed << " " << c.sx << "," << c.sy;
    EXPECT_EQ(drainedReuse.steps, wholeReuse.steps) << c.seed << " " << c.sx << "," << c.sy;
    if (drained.steps < whole.steps) ++fewer;
  }
  // The point of the drain: most floods end early.
  EXPECT_GE(fewer, int32_t(cases.size()) / 2);
}

TEST_F(RouteTest, ACostQueryNeedsNoSlotOfTheTable) {
  for (int32_t i = 0; i < kRouteSlots; ++i) {
    RouteRecord& r = GetRouteTable()[i];
    r.kind = kRouteOfUnit;
    r.count = 1;
    r.key = 9000 + i;
  }
  Unit* u = AddWalker(950, 22, 31, 0);
  Unit* goal = AddWalker(951, 26, 31, 0);
  EXPECT_GT(RouteCostTo(u, goal), 0);
  EXPECT_TRUE(Queued().empty());
  for (int32_t i = 0; i < kRouteSlots; ++i) EXPECT_EQ(GetRouteTable()[i].key, 9000 + i);
}

TEST_F(RouteTest, RandomRouteRecordsNeverBreakTheTable) {
  AddWalker(940, 10, 10, 0);
  uint32_t seed = 17;
  for (int32_t i = 0; i < 2000; ++i) {
    std::vector<uint8_t> r(kRouteCommandSize);
    for (uint8_t& b : r) {
      seed = seed * 1103515245u + 12345u;
      b = uint8_t(seed >> 16);
    }
    r[0] = kCmdRoute;
    OnRoute(1, r.data());
  }
  for (int32_t i = 0; i < kRouteSlots; ++i) EXPECT_LE(GetRouteTable()[i].count, kRoutePoints);
}

TEST_F(RouteTest, IdleStepRunsOnlyForAHumanSeatOutsideTurnProcessing) {
  struct GateHost : RecordingHost {
    int32_t state = 0;
    bool computer = false;
    int32_t GetProcessState() override { return state; }
    int32_t IsComputerPlayer(int32_t) override { return computer; }
  } host;
  SetModelHost(&host);
  host.currentPlayer = 0;
  struct Case {
    int32_t state;
    bool computer;
    int32_t stepped;
  };
  for (const Case& c : {Case{0, false, 1}, Case{1, false, 0}, Case{0, true, 0}, Case{2, true, 0}}) {
    PathFinderInit();
    ASSERT_EQ(PathRequest(kRouteOfUnit, 0, 1, 0, 950, kNoThing, kFoot, 22, 31, 28, 31), 1);
    host.state = c.state;
    host.computer = c.computer;
    EXPECT_EQ(PathIdleStep(), c.stepped) << c.state << " " << c.computer;
    EXPECT_EQ(PathRequestState(950), kPathQueued);
    EXPECT_EQ(GetPathFinder().idle, c.stepped ? 0 : 1);
  }
  SetModelHost(&host_);
}
}  // namespace
