// The planning pass: the order of the request list and the sharing out of free units.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/model_state.h"
#include "ai/planning.h"
#include "tests/ai/planning_fixture.h"

namespace {

TEST_F(PlanningTest, InsertRequestOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<bool, int32_t>> inserted;  // fixed, priority, in insertion order
    std::vector<int32_t> order;                       // insertion indices, head first
  } cases[] = {
      {"fixed before any priority", {{false, 90}, {true, 5}, {false, 95}}, {1, 2, 0}},
      {"higher priority first", {{false, 10}, {false, 30}, {false, 20}}, {1, 2, 0}},
      {"later of equals first", {{false, 40}, {false, 40}, {false, 40}}, {2, 1, 0}},
      {"later fixed of equals first", {{true, 40}, {true, 40}, {false, 99}}, {1, 0, 2}},
      {"lower goes to the end", {{true, 40}, {false, 50}, {false, 10}}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    ListFreeAll(&GetRequestList().list);
    std::vector<UnitRequest*> made;
    for (auto [fixed, priority] : c.inserted) {
      UnitRequest* r = fixed ? static_cast<UnitRequest*>(
                                   new CommitRequest(1, kClassInfantry, kScopeAnywhere, nullptr, 0))
                             : new ClassRequest(1, kClassInfantry, 0);
      r->priority = priority;
      made.push_back(r);
      InsertRequest(r);
    }
    std::vector<UnitRequest*> expected;
    for (int32_t i : c.order) expected.push_back(made[i]);
    EXPECT_EQ(Queue(), expected) << c.what;
    ListFreeAll(&GetRequestList().list);
    for (UnitRequest* r : made) delete r;
  }
}

TEST_F(PlanningTest, FixedRequestServedFirstOrCountedUnmet) {
  UnitAt(100, kClassInfantry, 20, 20);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* wants = Attach(root, new OrderRequest(1, kClassInfantry, kActCommitted, nullptr, 0));
  wants->priority = 90;
  auto* commit = Attach(root, new CommitRequest(2, kClassInfantry, kScopeAnywhere, nullptr, 0));
  commit->priority = 10;
  auto* noSettler = Attach(root, new CommitRequest(3, kClassSettler, kScopeAnywhere, nullptr, 0));
  noSettler->priority = 7;
  root->CollectRequests();

  EXPECT_EQ(AllocateUnits(), 1);
  const RequestList& r = GetRequestList();
  // The one soldier went to the fixed request; the other waits in the list.
  EXPECT_EQ(commit->status, kGoalRemoved);
  EXPECT_EQ(commit->role, -1);
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{2, kGoalAchieved}}));
  EXPECT_EQ(wants->FirstChild(), nullptr);
  EXPECT_EQ(Queue(), (std::vector<UnitRequest*>{noSettler, wants}));
  EXPECT_EQ(r.unmetFixedCount[kClassSettler], 1);
  EXPECT_EQ(r.unmetFixedPriority[kClassSettler], 7);
  EXPECT_EQ(r.unmetFixedCount[kClassInfantry], 0);
  EXPECT_EQ(r.available[kClassInfantry], 0);
  EXPECT_EQ(r.demand[kClassInfantry], 90);
}

TEST_F(PlanningTest, ShareOfZeroTakesEveryAcceptedUnit) {
  // Three free soldiers and four requests of 40 each: the first share is 40 x 3 / 160 = 0, so
  // the request served first takes the first unit it accepts and every further one.
  for (ThingId id : {100, 101, 102}) UnitAt(id, kClassInfantry, 20, 20 + id % 10);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot(40);
  std::vector<OrderRequest*> requests;
  for (int32_t i = 0; i < 4; ++i)
    requests.push_back(Attach(root, new OrderRequest(i, kClassInfantry, kActMoveTo, nullptr, 0)));
  root->CollectRequests();
  EXPECT_EQ(Queue().front(), requests[3]);

  EXPECT_EQ(AllocateUnits(), 1);
  EXPECT_EQ(ListCount(requests[3]->children), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(requests[i]->children, nullptr) << i;
  EXPECT_EQ(GetRequestList().available[kClassInfantry], 0);
  EXPECT_EQ(GetRequestList().demand[kClassInfantry], 120);
  EXPECT_EQ(Queue().size(), 3u);
}

TEST_F(PlanningTest, ShareOfZeroStopsAtTheFirstRefusal) {
  for (ThingId id : {100, 101, 102}) UnitAt(id, kClassInfantry, 20, 20 + id % 10);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot(40);
  root->accepts = [](AiNode*) { return 0; };
  for (int32_t i = 0; i < 4; ++i)
    Attach(root, new OrderRequest(i, kClassInfantry, kActMoveTo, nullptr, 0));
  root->CollectRequests();
  EXPECT_EQ(AllocateUnits(), 0);
  // No request took a unit, so the demand stays 160 and every share is 0: one offer each.
  EXPECT_EQ(root->offered.size(), 4u);
  EXPECT_EQ(GetRequestList().available[kClassInfantry], 3);
}

TEST_F(PlanningTest, ClassRequestTakesEveryUnitOffered) {
  for (ThingId id : {100, 101}) UnitAt(id, kClassExplorer, 20, 20 + id % 10);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot(50);
  auto* r = Attach(root, new ClassRequest(1, kClassExplorer, 0));
  root->CollectRequests();
  EXPECT_EQ(AllocateUnits(), 1);
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(GetRequestList().available[kClassExplorer], 0);
  // Nothing was done with the units.
  EXPECT_EQ(r->children, nullptr);
  EXPECT_TRUE(IsUnitNodeFree(Node(100)));
}

TEST_F(PlanningTest, ScopesDecideWhereUnitsAreLookedFor) {
  // Soldiers: 100 on the map, 101 in colony 200, 102 in ship 300 on the map, 103 in colony 210,
  // 104 in ship 310 inside colony 200.
  builders::MakeColony(200, 0, 30, 30);
  builders::MakeColony(210, 0, 50, 50);
  UnitAt(100, kClassInfantry, 20, 20);
  UnitIn(101, kClassInfantry, 200);
  ShipAt(300, 10, 10);
  UnitIn(102, kClassInfantry, 300);
  UnitIn(103, kClassInfantry, 210);
  builders::AddShip(310, kPlain, At(30), At(30), 0)->SetContainer(200);
  UnitIn(104, kClassInfantry, 310);
  RebuildAiNodeTrees(0, 0);
  struct Case {
    int16_t scope;
    ThingId site;
    std::vector<ThingId> offered;  // sorted
  } cases[] = {
      {kScopeOnMap, kNoThing, {100}},
      {kScopeSite, 200, {101, 104}},
      {kScopeSite, 210, {103}},
      {kScopeAnywhere, kNoThing, {100, 101, 102, 103, 104}},
  };
  for (const Case& c : cases) {
    ListFreeAll(&GetRequestList().list);
    ProbeGoal* root = AddProbeRoot(50);
    root->accepts = [](AiNode*) { return 0; };
    auto* r = Attach(root, new OrderRequest(1, kClassInfantry, kActCommitted, nullptr, 0));
    r->scope = c.scope;
    r->site = c.site == kNoThing ? nullptr : Node(c.site);
    root->CollectRequests();
    EXPECT_EQ(AllocateUnits(), 0) << c.scope;
    std::sort(root->offered.begin(), root->offered.end());
    EXPECT_EQ(root->offered, c.offered) << c.scope << " " << c.site;
    // Every offer refused: the counts are those before the allocation.
    EXPECT_EQ(GetRequestList().available[kClassInfantry], 5) << c.scope;
    EXPECT_EQ(GetRequestList().demand[kClassInfantry], 50) << c.scope;
    DestroyRootGoals();
  }
}

TEST_F(PlanningTest, PassWithoutChangeAnswersZero) {
  // A seat whose only unit has no movement points left: the standing request that is offered
  // it cannot use it, and nothing else happens.
  // A turn after the first: the planner reads the map instead of planning the first landing.
  SetTurnNumber(2);
  UnitAt(100, kClassInfantry, 20, 20, 0);
  RebuildAiNodeTrees(0, 0);
  ASSERT_EQ(CreateRootGoals(), 1);
  EXPECT_EQ(RunPlanningPass(2), 0);
  EXPECT_EQ(RunPlanningPass(3), 0);
  // A free carrier with points changes things: the standing request sends it exploring.
  CarrierAt(110, 5, 5);
  RebuildAiNodeTrees(0, 0);
  EXPECT_NE(RunPlanningPass(4), 0);
  EXPECT_EQ(static_cast<Unit*>(FindThing(110))->GetOrder(), kOrderAutomatic);
}

}  // namespace
