// Travel goals, sea transfers, the coast search and the landing, on small drawn maps. The
// tests move units by hand (the unit is put where its leg leads) and run the goals' Think, so
// that what is checked is the goals' choreography, not the routes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ai/large_land.h"
#include "ai/travel.h"
#include "tests/ai/planning_fixture.h"

namespace {

// The tests place things first and then call RebuildAiNodeTrees, because goals take their units as
// Node(id) from those trees.
class TravelTest : public PlanningTest {
 protected:
  // The sea with a continent (columns 10..80, rows 10..60) and an island (100..120, 10..30),
  // everything seen.
  void DrawWorld() {
    Flood();
    FillLand(10, 10, 80, 60);
    FillLand(100, 10, 120, 30);
    SeeAll();
  }
  // One step of the goals: routes are not what these tests look at, so the finder is emptied.
  void Step(AiGoal* goal, int32_t pass) {
    PathFinderInit();
    goal->Think(pass);
  }
};

TEST_F(TravelTest, LongOrBlockedJourneysAskForASeaTransfer) {
  struct Case {
    const char* what;
    int32_t fromX;
    int32_t destX, destY;
    bool carrier;                       // an idle carrier at sea
    std::vector<std::pair<int32_t, int32_t>> legs;  // the travel goal's children
    // Legs reports (child id, status) pairs; child 1 is the sea transfer and child 2 the walk.
    int32_t status;
  } cases[] = {
      {"25 cells over open land", 20, 45, 20, true, {{2, kGoalActive}}, kGoalWorking},
      {"26 cells", 20, 46, 20, true, {{1, kGoalWorking}}, kGoalWorking},
      {"26 cells without a carrier", 20, 46, 20, false, {{2, kGoalActive}}, kGoalWorking},
      {"to the near island", 78, 100, 20, true, {{1, kGoalWorking}}, kGoalWorking},
      {"to the near island without a carrier", 78, 100, 20, false, {}, kGoalAbortAsked},
      {"to the far island without a carrier", 20, 110, 20, false, {{2, kGoalActive}},
       kGoalWorking},
  };
  // From column 20, a 25-cell walk to 45 stays a walk, and 26 cells brings in the transfer only
  // when a carrier exists. From column 78, the near island needs a carrier; without one, no leg is
  // made and the goal asks for an abort. From column 20, the far island is walked to when there is
  // no carrier.
  for (const Case& c : cases) {
    // Each case tears down goals, node trees and things and draws the world again, so no carrier
    // or goal carries over between cases.
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    DrawWorld();
    UnitAt(100, kClassInfantry, c.fromX, 20);
    if (c.carrier) CarrierAt(110, 5, 40);
    RebuildAiNodeTrees(0, 0);
    TravelGoal travel(1, Node(100), PackCell(c.destX, c.destY));
    EXPECT_EQ(Legs(&travel), c.legs) << c.what;
    EXPECT_EQ(travel.status, c.status) << c.what;
  }
}

TEST_F(TravelTest, WithoutCoastalWaterTheUnitWalks) {
  // Without Flood every cell is land, so there is no coastal water; the 40-cell journey stays a
  // walk even though an idle carrier exists.
  SeeAll();  // land everywhere
  CarrierAt(110, 5, 40);
  UnitAt(100, kClassInfantry, 20, 20);
  RebuildAiNodeTrees(0, 0);
  TravelGoal travel(1, Node(100), PackCell(60, 20));
  EXPECT_EQ(Legs(&travel), (std::vector<std::pair<int32_t, int32_t>>{{2, kGoalActive}}));
  EXPECT_EQ(Leg(&travel, 2)->cell, PackCell(60, 20));
}

TEST_F(TravelTest, NoTransferWithoutASeenShoreToWalkTo) {
  // The sea is seen, the continent's shore near the pickup cell is not: there is no cell for the
  // walk to the shore, so the unit walks the whole way and the carrier stays free.
  Flood();
  FillLand(10, 10, 80, 60);
  // Only cells without terrain bit 4 are seen: the sea around the continent is known, its land is
  // not.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      if (!(GetCellTerrain(x, y) & 4)) See(0, x, y);
  UnitAt(100, kClassInfantry, 20, 20);
  CarrierAt(110, 5, 40);
  RebuildAiNodeTrees(0, 0);
  // The coast search itself succeeds; the transfer is still refused, and the carrier is left
  // unreserved.
  ASSERT_EQ(FindCoastalWater(PackCell(20, 20)), PackCell(9, 20));
  TravelGoal travel(1, Node(100), PackCell(46, 20));
  EXPECT_EQ(Legs(&travel), (std::vector<std::pair<int32_t, int32_t>>{{2, kGoalActive}}));
  EXPECT_TRUE(IsUnitNodeFree(Node(110)));
}

TEST_F(TravelTest, ACarrierTravelsAlone) {
  DrawWorld();
  CarrierAt(110, 5, 40);
  CarrierAt(111, 90, 40);
  RebuildAiNodeTrees(0, 0);
  // A travelling carrier gets a single walk leg run by itself; no transfer is made, and carrier
  // 111 is not used.
  TravelGoal travel(1, Node(110), PackCell(99, 50));
  EXPECT_EQ(Legs(&travel), (std::vector<std::pair<int32_t, int32_t>>{{2, kGoalActive}}));
  EXPECT_EQ(Leg(&travel, 2)->unit, Node(110));
}

TEST_F(TravelTest, AUnitAboardIsCarriedByItsCarrier) {
  DrawWorld();
  CarrierAt(110, 5, 40);
  UnitIn(101, kClassSettler, 110);
  CarrierAt(111, 95, 20);  // idle and nearer the island: not used
  RebuildAiNodeTrees(0, 0);
  TravelGoal travel(1, Node(101), PackCell(110, 20));
  auto* transfer = static_cast<SeaTransferGoal*>(FindChildGoal(&travel, 1));
  ASSERT_NE(transfer, nullptr);
  // A unit already aboard needs no pickup, so the pickup cell equals the landing cell and only leg
  // 5, the sail, is made; it uses the container 110, not the nearer idle 111.
  EXPECT_EQ(transfer->pickupCell, transfer->landingCell);
  EXPECT_EQ(transfer->landingCell, PackCell(99, 20));
  EXPECT_EQ(Legs(transfer), (std::vector<std::pair<int32_t, int32_t>>{{5, kGoalActive}}));
  EXPECT_EQ(Leg(transfer, 5)->unit, Node(110));
  EXPECT_EQ(Leg(transfer, 5)->cell, PackCell(99, 20));
}

TEST_F(TravelTest, TransferToTheIsland) {
  DrawWorld();
  UnitAt(100, kClassInfantry, 20, 20);
  CarrierAt(110, 5, 40);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* travel = Attach(root, new TravelGoal(1, Node(100), PackCell(110, 20)));
  auto* transfer = static_cast<SeaTransferGoal*>(FindChildGoal(travel, 1));
  ASSERT_NE(transfer, nullptr);
  // Pickup (9, 20) is the coastal water found from (20, 20). Landing (99, 20) is the sea cell west
  // of the island's first column, 100.
  EXPECT_EQ(transfer->pickupCell, PackCell(9, 20));
  EXPECT_EQ(transfer->landingCell, PackCell(99, 20));
  using Legs_ = std::vector<std::pair<int32_t, int32_t>>;
  // Legs 2 and 3 run together: the unit walks to the land cell (10, 19) next to the pickup while
  // the carrier sails to (9, 20).
  EXPECT_EQ(Leg(transfer, 2)->cell, PackCell(10, 19));
  EXPECT_EQ(Leg(transfer, 3)->cell, PackCell(9, 20));
  Step(root, 1);
  EXPECT_EQ(Legs(transfer), (Legs_{{2, kGoalOrderIssued}, {3, kGoalOrderIssued}}));

  // The unit reaches the shore first and waits for the carrier.
  Place(100, 10, 19);
  Step(root, 2);
  // An arrived leg is held, not achieved, until the other side arrives; repeating the pass changes
  // nothing.
  EXPECT_EQ(Legs(transfer), (Legs_{{2, kGoalHeld}, {3, kGoalOrderIssued}}));
  Step(root, 3);
  EXPECT_EQ(Legs(transfer), (Legs_{{2, kGoalHeld}, {3, kGoalOrderIssued}}));
  // The carrier arrives: the boarding starts.
  Place(110, 9, 20);
  Step(root, 4);
  // Boarding is leg 4, a join order that targets the carrier, while leg 3 stays held so the
  // carrier waits.
  EXPECT_EQ(Legs(transfer), (Legs_{{3, kGoalHeld}, {4, kGoalOrderIssued}}));
  EXPECT_EQ(Leg(transfer, 4)->target, Node(110));
  EXPECT_EQ(Leg(transfer, 4)->action, kActJoin);
  Step(root, 5);
  // On board: the carrier sails to the landing cell.
  FindThing(100)->SetContainer(110);
  Step(root, 6);
  EXPECT_EQ(Node(100)->parent, Node(110));
  EXPECT_EQ(Legs(transfer), (Legs_{{4, kGoalAchieved}, {5, kGoalOrderIssued}}));
  EXPECT_EQ(Leg(transfer, 5)->unit, Node(110));
  Step(root, 7);
  // With the carrier on the landing cell, pass 8 unloads the passenger and finishes the transfer
  // in the same pass.
  Place(110, 99, 20);
  Step(root, 8);
  // Set ashore at the carrier's place; the last leg goes by land.
  EXPECT_EQ(transfer->status, kGoalAchieved);
  EXPECT_EQ(FindThing(100)->container, kNoThing);
  // The model nudges it to a free spot beside the carrier.
  EXPECT_LE(DistanceToCell(99, 20, NodeCell(Node(100))), 1);
  // After the transfer, the travel goal makes a new walk leg 2 from the landing place to the
  // destination.
  UnitOrder* last = Leg(travel, 2);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->unit, Node(100));
  EXPECT_EQ(last->cell, PackCell(110, 20));
  Step(root, 9);
  Place(100, 110, 20);
  Step(root, 10);
  EXPECT_EQ(travel->status, kGoalAchieved);
  // The root hears a single report, the travel goal's id 1 as achieved; the legs report only to
  // their own parents.
  EXPECT_EQ(root->heard, (Legs_{{1, kGoalAchieved}}));
}

TEST_F(TravelTest, CarrierFirstThenTheWalk) {
  DrawWorld();
  UnitAt(100, kClassInfantry, 20, 20);
  CarrierAt(110, 5, 40);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* travel = Attach(root, new TravelGoal(1, Node(100), PackCell(110, 20)));
  auto* transfer = static_cast<SeaTransferGoal*>(FindChildGoal(travel, 1));
  ASSERT_NE(transfer, nullptr);
  using Legs_ = std::vector<std::pair<int32_t, int32_t>>;
  Step(root, 1);
  Place(110, 9, 20);
  Step(root, 2);
  // With the carrier there first, leg 3 is held at the pickup while leg 2 is under way; boarding
  // starts in the pass the unit arrives.
  EXPECT_EQ(Legs(transfer), (Legs_{{2, kGoalOrderIssued}, {3, kGoalHeld}}));
  Place(100, 10, 19);
  Step(root, 3);
  EXPECT_EQ(Legs(transfer), (Legs_{{3, kGoalHeld}, {4, kGoalOrderIssued}}));
}

TEST_F(TravelTest, AFailedLegEndsTheTransferAndTheUnitWalks) {
  DrawWorld();
  UnitAt(100, kClassInfantry, 20, 20);
  CarrierAt(110, 5, 40);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* travel = Attach(root, new TravelGoal(1, Node(100), PackCell(110, 20)));
  auto* transfer = static_cast<SeaTransferGoal*>(FindChildGoal(travel, 1));
  Step(root, 1);
  // Ending the carrier leg ends the whole transfer at once, inside SetGoalStatus, with no further
  // pass.
  SetGoalStatus(Leg(transfer, 3), kGoalEnded);
  EXPECT_EQ(transfer->status, kGoalEnded);
  // The travel goal falls back to a walk to the destination and makes it the unit's current goal.
  // Pruning root goals leaves that walk in place, and the carrier is released.
  UnitOrder* walk = Leg(travel, 2);
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->cell, PackCell(110, 20));
  EXPECT_EQ(static_cast<AiUnitNode*>(Node(100))->currentGoal, walk);
  PruneRootGoals();
  EXPECT_EQ(static_cast<AiUnitNode*>(Node(100))->currentGoal, walk);
  EXPECT_TRUE(IsUnitNodeFree(Node(110)));
}

TEST_F(TravelTest, FindIdleCarrierRules) {
  DrawWorld();
  CarrierAt(110, 5, 40);           // idle, 11 cells from (9, 30)... farther than 111
  CarrierAt(111, 9, 33);           // idle, 3 cells
  CarrierAt(112, 9, 31);           // carrying something
  UnitIn(120, kClassSettler, 112);
  CarrierAt(113, 9, 30);           // moving somewhere
  RebuildAiNodeTrees(0, 0);
  // Making this order on node 113 is what makes it busy; with kActMoveTo it is skipped. Carrier
  // 112 is skipped while it carries unit 120, so the nearest idle carrier, 111, is returned.
  UnitOrder busy(1, Node(113), kActMoveTo, PackCell(40, 40));
  int32_t cost = 0;
  EXPECT_EQ(FindIdleCarrier(PackCell(9, 30), 0, nullptr), Node(111));
  // An exploring carrier counts as idle.
  busy.action = kActExploreDiscover;
  // Carrier 113 stands on the searched cell itself, so it now beats 111.
  EXPECT_EQ(FindIdleCarrier(PackCell(9, 30), 0, nullptr), Node(113));
  // With kPlain + 1 as the second argument no carrier qualifies: nullptr comes back, and the cost
  // is set to kNoCarrierCost.
  EXPECT_EQ(FindIdleCarrier(PackCell(9, 30), kPlain + 1, &cost), nullptr);
  EXPECT_EQ(cost, kNoCarrierCost);
}

TEST_F(TravelTest, FindSeenLandNear) {
  Flood();
  FillLand(50, 50, 60, 60);
  EXPECT_EQ(FindSeenLandNear(PackCell(49, 49)), NoCell);  // nothing seen
  See(0, 50, 50);
  See(0, 50, 49);
  // (50, 49) is seen but is sea, so the seen land cell (50, 50) is returned.
  EXPECT_EQ(FindSeenLandNear(PackCell(49, 49)), PackCell(50, 50));
  // (50, 50) is seen, yet it is not found from (52, 52), two cells away on both axes.
  EXPECT_EQ(FindSeenLandNear(PackCell(52, 52)), NoCell);
}

// The first seen open-sea cell with a land neighbour, rescanning every disc whole.
PackedCell CoastalWaterByDiscs(PackedCell cell) {
  const int32_t x = PackedX(cell), y = PackedY(cell);
  // A neighbour counts as land only when its terrain is not negative and has bit 4.
  auto land = [](int32_t c, int32_t k) {
    const int32_t t = GetCellTerrain(c, k);
    return t >= 0 && (t & 4);
  };
  // Radii 1..89 give the same 89-cell reach as FindCoastalWater. Within a radius, columns are
  // tried from the left and rows from the top, so "first" means the smallest column, then the
  // smallest row, of the smallest disc holding a match. Columns and rows stay within 3..252.
  for (int32_t r = 1; r <= 89; ++r)
    for (int32_t c = std::max(x - r, 3); c <= std::min(x + r, 252); ++c)
      for (int32_t k = std::max(y - r, 3); k <= std::min(y + r, 252); ++k)
        if ((c - x) * (c - x) + (k - y) * (k - y) <= r * r && IsCellSeen(0, c, k) > 0 &&
            (GetCellTerrain(c, k) & 7) == 1 &&
            (land(c - 1, k) || land(c, k - 1) || land(c + 1, k) || land(c, k + 1)))
          return PackCell(c, k);
  return NoCell;
}

TEST_F(TravelTest, FindCoastalWaterFindsTheFirstCellOfTheSmallestDisc) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    // Five fixed seeds each draw 40 land patches of 1..6 cells a side and 20000 random sightings,
    // then compare 30 random start cells with the disc-by-disc reference.
    std::mt19937 rng(seed);
    Flood();
    for (int32_t i = 0; i < 40; ++i) {
      const int32_t x = int32_t(rng() % 250), y = int32_t(rng() % 250);
      FillLand(x, y, x + int32_t(rng() % 6), y + int32_t(rng() % 6));
    }
    for (int32_t i = 0; i < 20000; ++i) See(0, int32_t(rng() % 256), int32_t(rng() % 256));
    for (int32_t i = 0; i < 30; ++i) {
      const PackedCell from = PackCell(int32_t(rng() % 256), int32_t(rng() % 256));
      EXPECT_EQ(FindCoastalWater(from), CoastalWaterByDiscs(from)) << seed << " " << i;
    }
  }
}

TEST_F(TravelTest, FindCoastalWaterLooksNoFurtherThan89Cells) {
  Flood();
  SeeAll();
  FillLand(200, 100, 210, 110);
  // From column 110, the sea cell (199, 100) beside land starting at column 200 is 89 cells away
  // and is found; from 109 it is 90 cells away, and nothing is returned.
  EXPECT_EQ(FindCoastalWater(PackCell(110, 100)), PackCell(199, 100));  // 89 cells
  EXPECT_EQ(FindCoastalWater(PackCell(109, 100)), NoCell);             // 90 cells
}

TEST_F(TravelTest, FindLargeLandNearNeedsMoreThan300Cells) {
  struct Case {
    const char* what;
    int32_t probeX;
    bool extraCell;
    int32_t found;
  } cases[] = {
      {"300 cells within 3", 100, false, 0},
      {"301 cells within 3", 100, true, 1},
      {"301 cells 4 away", 99, true, 0},
  };
  // The 15 x 20 block holds 300 land cells, and cell (118, 100) makes 301. From column 100 the
  // block's edge at 103 is 3 away and counts; from 99 it is 4 away and does not. When found, the
  // reported cell is the block's corner (103, 100).
  for (const Case& c : cases) {
    Flood();
    FillLand(103, 100, 117, 119);  // 15 x 20
    if (c.extraCell) SetCellTerrain(kClearedTerrain, 118, 100);
    int32_t x = -1, y = -1;
    EXPECT_EQ(FindLargeLandNear(PackCell(c.probeX, 100), &x, &y), c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(PackCell(x, y), PackCell(103, 100)) << c.what;
    }
  }
}

TEST_F(TravelTest, StepAlongCoastTurnsAtTheBorder) {
  struct Case {
    int32_t x, y, side;
    int32_t toX, toY, toSide;
  } cases[] = {
      {100, 100, kSideBack, 96, 96, kSideBack},
      {100, 100, kSideForward, 104, 104, kSideForward},
      {20, 8, kSideBack, 10, 18, kSideForward},    // top border
      {8, 20, kSideBack, 18, 10, kSideForward},    // left border
      {8, 8, kSideBack, 12, 12, kSideForward},     // the corner
      {240, 248, kSideForward, 250, 238, kSideBack},  // bottom border
      {248, 240, kSideForward, 238, 250, kSideBack},  // right border
  };
  // Away from the border, a step moves 4 cells along the diagonal, back or forward. Near a border
  // the side flips, and in the four border cases the new cell keeps x + y (20 + 8 = 10 + 18 = 28).
  // The corner (8, 8) goes to (12, 12).
  for (const Case& c : cases) {
    CoastSearchGoal g;
    g.cell = PackCell(c.x, c.y);
    g.searchSide = c.side;
    StepAlongCoast(&g);
    EXPECT_EQ(g.cell, PackCell(c.toX, c.toY)) << c.x << "," << c.y;
    EXPECT_EQ(g.searchSide, c.toSide) << c.x << "," << c.y;
  }
}

TEST_F(TravelTest, StepAlongCoastEndsFromEveryCell) {
  // Every cell of the map, on both sides, must finish with at most 4 restarts and a cell within
  // 5..250 on each axis.
  for (int32_t side : {kSideForward, kSideBack})
    for (int32_t x = 0; x < kMapSide; ++x)
      for (int32_t y = 0; y < kMapSide; ++y) {
        CoastSearchGoal g;
        g.cell = PackCell(x, y);
        g.searchSide = side;
        const int32_t restarts = StepAlongCoast(&g);
        ASSERT_LE(restarts, 4) << x << "," << y << " side " << side;
        ASSERT_GE(PackedX(g.cell), 5);
        ASSERT_LE(PackedX(g.cell), 250);
        ASSERT_GE(PackedY(g.cell), 5);
        ASSERT_LE(PackedY(g.cell), 250);
      }
}

// A small island (360 cells) beside the diagonal and a large land (961 cells) on it.
class CoastSearchTest : public TravelTest {
 protected:
  // The island spans 18 x 20 = 360 cells and the large land 31 x 31 = 961; a carrier at (40, 40)
  // lies on the diagonal toward the large land's corner (70, 70).
  void SetUp() override {
    TravelTest::SetUp();
    Flood();
    FillLand(55, 30, 72, 49);
    FillLand(70, 70, 100, 100);
    SeeAll();
  }
  // Runs passes, putting the carrier where its sailing order leads and ending its exploring
  // orders; the waypoints it sailed to and the cells where it explored.
  // Stops once the root heard of a finished child.
  void Sail(ThingId carrier, ProbeGoal* root, int32_t passes) {
    // Passes start at 2 and stop once the root has heard a report, so no pass runs after the
    // search ends.
    for (int32_t pass = 2; pass < 2 + passes && root->heard.empty(); ++pass) {
      PathFinderInit();
      RunPlanningPass(pass);
      auto* node = static_cast<AiUnitNode*>(Node(carrier));
      auto* order = dynamic_cast<UnitOrder*>(node->currentGoal);
      // Only an order of the carrier that has just been issued is acted on; held or finished
      // orders are left to the goals.
      if (!order || order->status != kGoalOrderIssued) continue;
      if (order->action == kActMoveTo) {
        sailed.push_back(order->cell);
        Place(carrier, PackedX(order->cell), PackedY(order->cell));
      } else if (order->action == kActExploreDiscover) {
        explored.push_back(NodeCell(node));
        // The pass is repeated with no moves left, which finishes the explore order; 100 moves are
        // given back before the next sail.
        static_cast<Unit*>(FindThing(carrier))->movesLeft = 0;
        PathFinderInit();
        RunPlanningPass(pass);
        static_cast<Unit*>(FindThing(carrier))->movesLeft = 100;
      }
    }
  }
  std::vector<PackedCell> sailed, explored;
};

TEST_F(CoastSearchTest, PassesTheSmallIslandAndStopsAtLargeLand) {
  CarrierAt(110, 40, 40);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* search = Attach(root, new CoastSearchGoal(1, Node(110)));
  // The first waypoint is 4 cells down the diagonal from the carrier: (40, 40) + 4 = (44, 44).
  EXPECT_EQ(search->searchSide, kSideForward);
  EXPECT_EQ(search->cell, PackCell(44, 44));
  PackedCell landing = NoCell;
  // The root records the search's cell at the moment it reports, which is where the landing is
  // made.
  root->onChild = [&](AiGoal* child, int32_t) {
    landing = static_cast<CoastSearchGoal*>(child)->cell;
  };
  Sail(110, root, 30);
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalAchieved}}));
  EXPECT_EQ(landing, PackCell(70, 70));
  // The small island is passed with a single exploration at (52, 52); the carrier sails on in
  // steps of 4 to (68, 68) and the search reports the large land's corner (70, 70).
  EXPECT_EQ(explored, std::vector<PackedCell>{PackCell(52, 52)});
  EXPECT_EQ(sailed, (std::vector<PackedCell>{PackCell(44, 44), PackCell(48, 48), PackCell(52, 52),
                                             PackCell(56, 56), PackCell(60, 60), PackCell(64, 64),
                                             PackCell(68, 68)}));
}

TEST_F(CoastSearchTest, AFailedSailMovesOnToTheNextWaypoint) {
  CarrierAt(110, 40, 40);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* search = Attach(root, new CoastSearchGoal(1, Node(110)));
  UnitOrder* sail = Leg(search, kSideForward);
  ASSERT_NE(sail, nullptr);
  // Arrived short of the waypoint and the route failed.
  Place(110, 42, 42);
  SetGoalStatus(sail, kGoalEnded);
  EXPECT_EQ(search->cell, PackCell(48, 48));
  EXPECT_EQ(sail->cell, PackCell(48, 48));
  EXPECT_EQ(sail->status, kGoalActive);
  // An order that arrived short without failing is sent on to the same waypoint.
  SetGoalStatus(sail, kGoalAchieved);
  EXPECT_EQ(search->cell, PackCell(48, 48));
  EXPECT_EQ(sail->status, kGoalActive);
}

TEST_F(CoastSearchTest, LandingTakesACarrierAndSetsItsPassengersAshore) {
  CarrierAt(110, 40, 40);
  UnitIn(101, kClassSettler, 110);
  UnitIn(102, kClassInfantry, 110);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* landing = Attach(root, new LandingGoal(0));
  // The landing goal reports priority 95 and, in its first pass, starts a coast search as child 2
  // with the loaded carrier.
  EXPECT_EQ(landing->GetPriority(), 95);
  PathFinderInit();
  EXPECT_NE(RunPlanningPass(1), 0);
  auto* search = static_cast<CoastSearchGoal*>(FindChildGoal(landing, 2));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->unit, Node(110));
  Sail(110, root, 30);
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{0, kGoalAchieved}}));
  // Both passengers are unloaded at the found cell (70, 70), and the root hears the landing goal's
  // own id, 0.
  for (ThingId id : {101, 102}) {
    EXPECT_EQ(FindThing(id)->container, kNoThing) << id;
    EXPECT_EQ(NodeCell(Node(id)), PackCell(70, 70)) << id;
  }
}

}  // namespace
