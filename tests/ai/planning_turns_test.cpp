// Whole turns of one computer seat on small drawn maps, with units that really move: every
// turn gives the units their movement points and reads the orders back as a loaded state does
// (started orders become Active again, the nodes' retarget counts start from 0), then runs
// frames in which the path finder works, the units move and one planning pass runs, until a
// pass changes nothing (or pass 31), and lets the units finish their moves.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/travel.h"
#include "rules/routes.h"
#include "tests/ai/planning_fixture.h"

namespace {

class PlanningTurnsTest : public PlanningTest {
 protected:
  static constexpr int32_t kFoot = 0, kWater = 2;
  static constexpr int32_t kFramesPerPass = 6;
  static constexpr int32_t kFramesAfterPlanning = 400;
  static constexpr int32_t kStepBudget = 300;

  void SetUp() override {
    PlanningTest::SetUp();
    // Lowland 10 a step on foot, open sea 5 a step for carriers; nothing else passable.
    std::memset(gMoveCostTable, 255, sizeof gMoveCostTable);
    for (int32_t column = 8; column <= 12; ++column) gMoveCostTable[kFoot][column] = 10;
    gMoveCostTable[kWater][0] = 5;
    for (UnitType& row : gUnitTypes[kEuropeanTable])
      if (row.unitClass == kClassLeader) {
        row.moveClass = kWater;
        row.capacity = 4;
        row.maxContents = 4;
      }
    RebuildTypeIndexes();
  }

  static void ReadBack(AiGoal* g) {
    for (AiGoal* c = g->FirstChild(); c; c = c->Next()) {
      if (c->status == kGoalOrderIssued || c->status == kGoalWaiting) c->status = kGoalActive;
      ReadBack(c);
    }
  }
  static void MoveUnits(int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) {
      PathSearchStep();
      for (int32_t i = 0; i < GetThingCount(); ++i) {
        const ThingListEntry e = ThingListAt(i);
        if (e.thing && e.thing->kind == kKindUnit && e.thing->owner == 0)
          static_cast<Unit*>(e.thing)->UpdateMovement(e.id, kStepBudget);
      }
    }
  }
  // One turn of seat 0; the passes that ran.
  int32_t PlayTurn() {
    // Each turn starts with an empty command queue, as after a turn's hand-in.
    CommandQueueShutdown();
    CommandQueueInit();
    PathFinderInit();
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t && t->kind == kKindUnit && t->owner == 0) static_cast<Unit*>(t)->ResetMovePoints();
    }
    for (ListNode* n = RootGoals().head; n; n = n->next) ReadBack(reinterpret_cast<AiGoal*>(n->value));
    for (AiNode* n = OwnRootNode()->firstChild; n;) {
      if (IsKindOf(n, &kUnitNodeTag)) static_cast<AiUnitNode*>(n)->retargetCount = 0;
      if (n->firstChild) {
        n = n->firstChild;
        continue;
      }
      while (n && !n->nextSibling) n = n->parent == OwnRootNode() ? nullptr : n->parent;
      if (n) n = n->nextSibling;
    }
    int32_t pass = 1;
    for (; pass <= 31; ++pass) {
      if (!RunPlanningPass(pass)) break;
      MoveUnits(kFramesPerPass);
    }
    MoveUnits(kFramesAfterPlanning);
    return pass;
  }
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

}  // namespace
