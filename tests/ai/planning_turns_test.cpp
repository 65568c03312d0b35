// Whole turns of one computer seat on small drawn maps, with units that really move
// (SeatTurns, tests/ai/planning_fixture.h).
#include <gtest/gtest.h>

#include "ai/travel.h"
#include "tests/ai/planning_fixture.h"

namespace {

class PlanningTurnsTest : public PlanningTest {
 protected:
  void SetUp() override {
    PlanningTest::SetUp();
    SeatTurns::UseSeaAndLowland();
  }
  static int32_t PlayTurn() { return SeatTurns::PlayTurn(); }
};

TEST_F(PlanningTurnsTest, AJourneyOverLandArrives) {
  Flood();
  FillLand(10, 10, 60, 40);
  SeeAll();
  UnitAt(100, kClassInfantry, 15, 20);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* travel = Attach(root, new TravelGoal(1, Node(100), PackCell(38, 25)));
  ASSERT_NE(FindChildGoal(travel, 2), nullptr);
  for (int32_t turn = 0; turn < 20 && root->heard.empty(); ++turn) PlayTurn();
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalAchieved}}));
  EXPECT_EQ(NodeCell(Node(100)), PackCell(38, 25));
}

TEST_F(PlanningTurnsTest, AJourneyToTheIslandIsCarried) {
  Flood();
  FillLand(10, 10, 60, 40);
  FillLand(80, 10, 100, 30);
  SeeAll();
  UnitAt(100, kClassInfantry, 20, 20);
  CarrierAt(110, 5, 45);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* travel = Attach(root, new TravelGoal(1, Node(100), PackCell(90, 20)));
  auto* transfer = static_cast<SeaTransferGoal*>(FindChildGoal(travel, 1));
  ASSERT_NE(transfer, nullptr);
  bool boarded = false;
  for (int32_t turn = 0; turn < 30 && root->heard.empty(); ++turn) {
    PlayTurn();
    if (FindThing(100)->container == 110) boarded = true;
  }
  EXPECT_TRUE(boarded);
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalAchieved}}));
  EXPECT_EQ(FindThing(100)->container, kNoThing);
  EXPECT_EQ(NodeCell(Node(100)), PackCell(90, 20));
}

TEST_F(PlanningTurnsTest, TheStandingRequestsSendTheCarrierExploring) {
  Flood();
  FillLand(60, 60, 120, 120);
  for (int32_t x = 36; x <= 44; ++x)
    for (int32_t y = 36; y <= 44; ++y) See(0, x, y);
  CarrierAt(110, 40, 40);
  RebuildAiNodeTrees(0, 0);
  ASSERT_EQ(CreateRootGoals(), 1);
  auto seenCells = [] {
    int32_t n = 0;
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) n += IsCellSeen(0, x, y) > 0;
    return n;
  };
  int32_t seen = seenCells();
  for (int32_t turn = 0; turn < 5; ++turn) {
    const PackedCell before = NodeCell(Node(110));
    PlayTurn();
    EXPECT_NE(NodeCell(Node(110)), before) << turn;
    EXPECT_GT(seenCells(), seen) << turn;
    seen = seenCells();
  }
}

TEST_F(PlanningTurnsTest, ACarrierSentOntoLandStopsBesideIt) {
  // A carrier may not enter land: once it stands beside the land cell it was sent to, with
  // points left, the move is as near as it gets and ends.
  Flood();
  FillLand(40, 40, 70, 70);
  SeeAll();
  CarrierAt(110, 34, 55);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  Attach(root, new UnitOrder(1, Node(110), kActMoveTo, PackCell(40, 55)));
  for (int32_t turn = 0; turn < 3 && root->heard.empty(); ++turn) PlayTurn();
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalEnded}}));
  const PackedCell at = NodeCell(Node(110));
  EXPECT_EQ(DistanceCells(PackedX(at), PackedY(at), 40, 55), 1);
}

TEST_F(PlanningTurnsTest, AShipSentIntoAColonyOnLandMoorsBesideIt) {
  // A ship enters a colony only from a cell of the colony's own 2 x 2 cells; when they are all
  // land, the ship that stopped beside them is moored there: home, and its order is achieved.
  Flood();
  FillLand(40, 40, 70, 70);
  SeeAll();
  builders::MakeColony(500, 0, 40, 55);  // its 2 x 2 cells all land, on the coast
  ShipAt(110, 34, 55);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  Attach(root, new UnitOrder(1, Node(110), kActJoin, Node(500)));
  for (int32_t turn = 0; turn < 4 && root->heard.empty(); ++turn) PlayTurn();
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalAchieved}}));
  EXPECT_EQ(FindThing(110)->container, kNoThing);
  EXPECT_EQ(Node(110)->parent, Node(500));
  const PackedCell at = NodeCell(Node(110));
  EXPECT_LE(DistanceCells(PackedX(at), PackedY(at), 40, 55), 2);
}

}  // namespace
