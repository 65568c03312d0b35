#include <gtest/gtest.h>

#include <vector>

#include "app/hooks.h"
#include "engine/random.h"
#include "rules/auto_behaviour.h"
#include "rules/host.h"
#include "tests/rules/route_fixture.h"

namespace {
constexpr int32_t Centre(int32_t cell) { return cell * 128 + 64; }

class AutoTest : public RouteTest {
 protected:
  // An automatic unit of the class at a cell, standing at its target.
  Unit* AutoUnit(ThingId id, int32_t unitClass, int32_t cellX, int32_t cellY) {
    SetUnitRow(3, {unitClass, 0, 0, {}, 100, 0, 0, 0});
    Unit* u = AddUnitOf(id, unitClass, 0, Centre(cellX), Centre(cellY));
    u->orders = kOrderAutomatic;
    u->unitFlags = kUnitHasOrders;
    u->movesLeft = 1000;
    return u;
  }
};

// Notes the greetings the rules ask for.
class GreetingHost : public RulesHost {
 public:
  std::vector<ThingId> greeted;
  void ShowNativeGreeting(ThingId unitId) override { greeted.push_back(unitId); }
};

TEST_F(AutoTest, FullyExploredOpenLandGivesNoTargetAndAGreeting) {
  GreetingHost host;
  SetRulesHost(&host);
  Unit* u = AutoUnit(700, 0, 50, 50);
  RunAutoBehaviour(u);
  InstallRulesHooks();
  EXPECT_EQ(u->targetX, Centre(50));
  EXPECT_EQ(u->targetY, Centre(50));
  EXPECT_FALSE(u->unitFlags & kUnitHasOrders);
  EXPECT_EQ(host.greeted, std::vector<ThingId>{700});
}

TEST_F(AutoTest, ScoresCountUnseenCellsWallsRiversAndCrowding) {
  Unit* u = AutoUnit(701, 1, 50, 50);
  UnseeAll();
  AutoClaimedTargets.count = 0;
  AutoHomeColony = nullptr;
  // All 25 around unseen and passable: 1000 + table (1) - distance 1.
  EXPECT_EQ(ScoreAutoTarget(u, 54, 50), 1000 + 1 - 1);
  SetCellTerrain(3 | 0x30, 54, 50);  // a river cell costs 255 for this class: not a target
  EXPECT_EQ(ScoreAutoTarget(u, 54, 50), 0);
  gMoveCostTable[kFoot][7] = kLowlandCost;
  EXPECT_EQ(ScoreAutoTarget(u, 54, 50), 1000 + 500 + 1 - 1);
  // Three unseen walls (cost exactly 200) next to it: 22 passable unseen, 3 walls.
  SetCellTerrain(4, 54, 50);
  gMoveCostTable[kFoot][13] = 200;
  Draw(53, 49, {"###"});
  EXPECT_EQ(ScoreAutoTarget(u, 54, 50), 1000 + 1 + 2 - 1);
  // Claimed targets: within 5 cells -5, under 2 cells -20 at once.
  AutoClaimedTargets.count = 1;
  AutoClaimedTargets.points[0][0] = int16_t(Centre(57));
  AutoClaimedTargets.points[0][1] = int16_t(Centre(50));
  EXPECT_EQ(ScoreAutoTarget(u, 54, 50), 1000 + 1 + 2 - 1 - 5);
  AutoClaimedTargets.points[0][0] = int16_t(Centre(54));
  EXPECT_EQ(ScoreAutoTarget(u, 54, 50), -20);
  // A seen cell with no unseen wall beside it scores nothing.
  AutoClaimedTargets.count = 0;
  SeeAll(0);
  EXPECT_EQ(ScoreAutoTarget(u, 54, 50), 0);
}

TEST_F(AutoTest, PickExploreTargetTakesTheBestBorderCellOfTheNearestRing) {
  Unit* u = AutoUnit(702, 1, 50, 50);
  // Unseen land beyond x 53: ring 2 sees only seen cells with no walls; ring 3 reaches it.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 53; x < kMapSide; ++x) GetCellRef(x, y)[kCellSeen] = 0;
  AutoPickExploreTarget(u);
  EXPECT_EQ(u->targetX, Centre(53));
  EXPECT_EQ(u->targetY, Centre(47));
  // Another automatic unit of the owner heading there pushes the choice elsewhere.
  Unit* other = AutoUnit(703, 1, 50, 52);
  other->SetMoveTarget(Centre(53), Centre(47));
  u->SetMoveTarget(Centre(50), Centre(50));
  AutoPickExploreTarget(u);
  EXPECT_EQ(AutoClaimedTargets.count, 1);
  EXPECT_NE(u->targetY, Centre(47));
  EXPECT_EQ(u->targetX, Centre(53));
}

TEST_F(AutoTest, WallFollowingVectors) {
  struct Case {
    int32_t dir, hand, fx, fy, sx, sy;
  };
  for (const Case& c : {Case{1, 0, 0, -1, -1, 0}, Case{2, 0, 1, 0, 0, -1}, Case{3, 0, 0, 1, 1, 0},
                        Case{4, 0, -1, 0, 0, 1}, Case{1, 1, 0, -1, 1, 0}, Case{3, 1, 0, 1, -1, 0}}) {
    int32_t fx, fy, sx, sy;
    WallFollowVectors(c.dir, c.hand, &fx, &fy, &sx, &sy);
    EXPECT_EQ(fx, c.fx);
    EXPECT_EQ(fy, c.fy);
    EXPECT_EQ(sx, c.sx) << c.dir << " " << c.hand;
    EXPECT_EQ(sy, c.sy) << c.dir << " " << c.hand;
  }
}

TEST_F(AutoTest, WallFollowingWalksAroundAnObstacleToUnseenLand) {
  // A rock block east of the unit; the land behind it unseen.
  Draw(51, 45, {"###", "###", "###", "###", "###", "###", "###", "###", "###", "###", "###"});
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 54; x < kMapSide; ++x) GetCellRef(x, y)[kCellSeen] = 0;
  Unit* u = AutoUnit(704, 0, 50, 50);
  u->heading = 64;  // east, facing the rock
  AutoFollowWall(u);
  EXPECT_FALSE(u->AtTarget());
  EXPECT_TRUE(IsStraightPathClear(u));
  // The target lies beside the block's end, toward the unseen land.
  const int32_t ty = u->targetY / 128;
  EXPECT_TRUE(ty <= 45 || ty >= 55) << ty;
}

TEST_F(AutoTest, WallFollowingWithOnlyItsOwnCellImpassableEnds) {
  // Only the unit's own cell is impassable: orienting never finds a wall, and gives up.
  Unit* u = AutoUnit(705, 0, 60, 60);
  SetCellTerrain(6, 60, 60);
  AutoFollowWall(u);
  EXPECT_TRUE(u->AtTarget());
}

TEST_F(AutoTest, NearestUnseenTakesTheFirstClearCellOfTheNearestRing) {
  Unit* u = AutoUnit(706, 1, 70, 70);
  GetCellRef(73, 72)[kCellSeen] = 0;
  GetCellRef(72, 73)[kCellSeen] = 0;
  AutoNearestUnseen(u);
  EXPECT_EQ(u->targetX, Centre(72));
  EXPECT_EQ(u->targetY, Centre(73));
  SeeAll(0);
  AutoNearestUnseen(u);
  EXPECT_TRUE(u->AtTarget());
}

TEST_F(AutoTest, ScoutingOnAFullySeenMapDoesNothing) {
  SeedRandom(&gMainRandom, 17);
  int32_t x = -1, y = -1;
  PickScoutTarget(0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  Unit* u = AutoUnit(707, 0, 80, 80);
  u->orders = kOrderExplore;
  ScoutRandomTarget(u);
  EXPECT_EQ(u->GetOrder(), kOrderExplore);
  EXPECT_EQ(PathRequestState(707), 0);
  // Other classes never scout.
  UnseeAll();
  Unit* v = AutoUnit(708, 3, 80, 80);
  v->orders = kOrderExplore;
  ScoutRandomTarget(v);
  EXPECT_EQ(PathRequestState(708), 0);
}

TEST_F(AutoTest, ScoutingOnAnUnseenMapSendsTheUnitDeepInside) {
  UnseeAll();
  SeedRandom(&gMainRandom, 17);
  Unit* u = AutoUnit(709, 0, 80, 80);
  u->orders = kOrderExplore;
  ScoutRandomTarget(u);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  EXPECT_NE(PathRequestState(709), 0);
}
}  // namespace
