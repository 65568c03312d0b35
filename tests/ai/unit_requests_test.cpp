// Unit orders watching their actions, the requests handing units over, and the standing
// requests of every computer seat.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ai/unit_requests.h"
#include "model/model_state.h"
#include "rules/turn_update.h"
#include "tests/ai/planning_fixture.h"

namespace {

class OrderWatchTest : public PlanningTest {
 protected:
  // An order of the unit, already started (OrderIssued), under a probe root.
  UnitOrder* Started(AiNode* unit, int32_t action, AiNode* target, PackedCell cell) {
    root_ = AddProbeRoot();
    auto* order = target ? new UnitOrder(1, unit, action, target)
                         : new UnitOrder(1, unit, action, cell);
    AttachChild(root_, order);
    order->status = kGoalOrderIssued;
    return order;
  }
  // The path request slot of the key, or null.
  static PathRequestSlot* RequestOf(ThingId key) {
    for (PathRequestSlot& r : GetPathFinder().requests)
      if (r.key == key) return &r;
    return nullptr;
  }
  // A fresh seen map of sea with land from column 10 to 60 and an island from column 80 to 90,
  // the seat's colonies at their cells, a unit 100 with 77 points at the cell, and its order of
  // a request under a probe root (or under a goal below it when not standing), already started.
  UnitOrder* ExplorerWithNothingLeft(const std::vector<std::pair<ThingId, PackedCell>>& colonies,
                                     int32_t unitClass, PackedCell unitCell, int32_t action,
                                     bool standing) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    PathFinderInit();
    Flood();
    FillLand(10, 10, 60, 60);
    FillLand(80, 20, 90, 40);
    SeeAll();
    for (const auto& [id, cell] : colonies) builders::MakeColony(id, 0, PackedX(cell), PackedY(cell));
    Unit* u = UnitAt(100, unitClass, PackedX(unitCell), PackedY(unitCell), 77);
    u->SetOrder(kOrderAutomatic);
    RebuildAiNodeTrees(0, 0);
    AiGoal* holder = AddProbeRoot();
    if (!standing) holder = Attach(holder, new ProbeGoal(50));
    auto* request = Attach(holder, new OrderRequest(2, u->unitClass, action, nullptr, 0));
    auto* order = Attach(request, new UnitOrder(1, Node(100), action, PackedCell(0)));
    order->status = kGoalOrderIssued;
    return order;
  }
  ProbeGoal* root_ = nullptr;
};

TEST_F(OrderWatchTest, JoinEndsByWhereTheUnitIs) {
  struct Case {
    const char* what;
    bool inside;
    int32_t cellX;
    int32_t pass;
    int32_t status;
    int32_t changed;
  } cases[] = {
      {"inside the target", true, 30, 3, kGoalAchieved, 1},
      {"only on its cell", false, 30, 3, kGoalEnded, 1},
      {"on the way", false, 25, 3, kGoalOrderIssued, 0},
      {"on the way after pass 20", false, 25, 21, kGoalEnded, 1},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    ShipAt(300, 30, 30);
    Unit* u = UnitAt(100, kClassInfantry, c.cellX, 30);
    RebuildAiNodeTrees(0, 0);
    UnitOrder* order = Started(Node(100), kActJoin, Node(300), 0);
    if (c.inside) u->SetContainer(300);
    EXPECT_EQ(order->Think(c.pass), c.changed) << c.what;
    EXPECT_EQ(order->status, c.status) << c.what;
    if (c.inside) {
      EXPECT_EQ(Node(100)->parent, Node(300)) << c.what;
    }
  }
}

TEST_F(OrderWatchTest, MoveToWithoutCellGoesToTheTarget) {
  ShipAt(300, 40, 44);
  Unit* u = UnitAt(100, kClassInfantry, 30, 30);
  RebuildAiNodeTrees(0, 0);
  root_ = AddProbeRoot();
  auto* order = Attach(root_, new UnitOrder(1, Node(100), kActMoveTo, Node(300)));
  order->cell = 0;
  EXPECT_EQ(order->Think(1), 1);
  EXPECT_EQ(order->status, kGoalOrderIssued);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  ASSERT_NE(RequestOf(100), nullptr);
  EXPECT_EQ(RequestOf(100)->goalX, 40);
  EXPECT_EQ(RequestOf(100)->goalY, 44);
  Place(100, 40, 44);
  EXPECT_EQ(order->Think(2), 1);
  EXPECT_EQ(order->status, kGoalAchieved);
}

TEST_F(OrderWatchTest, FailedPathEndsTheMove) {
  Unit* u = UnitAt(100, kClassInfantry, 30, 30);
  RebuildAiNodeTrees(0, 0);
  UnitOrder* order = Started(Node(100), kActMoveTo, nullptr, PackCell(60, 60));
  ASSERT_TRUE(PathRequest(kRouteOfUnit, 0, 1, 0, 100, kNoThing, 0, 30, 30, 60, 60));
  ASSERT_NE(RequestOf(100), nullptr);
  RequestOf(100)->state = kPathFailed;
  ASSERT_EQ(PathRequestState(100), kPathFailed);
  EXPECT_EQ(order->Think(5), 1);
  EXPECT_EQ(order->status, kGoalEnded);
  // Without movement points it only waits.
  u->movesLeft = 0;
  order->status = kGoalOrderIssued;
  EXPECT_EQ(order->Think(5), 0);
  EXPECT_EQ(order->status, kGoalWaiting);
}

TEST_F(OrderWatchTest, ExplorerWithoutPointsIsAchieved) {
  UnitAt(100, kClassExplorer, 30, 30, 0);
  RebuildAiNodeTrees(0, 0);
  UnitOrder* order = Started(Node(100), kActExploreDiscover, nullptr, 0);
  EXPECT_EQ(order->Think(2), 1);
  EXPECT_EQ(order->status, kGoalAchieved);
  EXPECT_EQ(root_->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalAchieved}}));
}

TEST_F(OrderWatchTest, RetargetByParityUpToFive) {
  // Seen land around the explorer, unseen land beyond column 40.
  for (int32_t x = 0; x < 40; ++x)
    for (int32_t y = 0; y < kMapSide; ++y) See(0, x, y);
  struct Case {
    int32_t countBefore;
    int32_t countAfter;
    int32_t gameOrder;
  } cases[] = {
      {0, 1, kOrderFollowRoute},  // odd: a move to the new target
      {1, 2, kOrderAutomatic},    // even: its own exploration again
      {4, 5, kOrderFollowRoute},
      {5, 5, kOrderNone},  // no more retargets
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    PathFinderInit();
    Unit* u = UnitAt(100, kClassExplorer, 30, 30);
    RebuildAiNodeTrees(0, 0);
    auto* node = static_cast<AiUnitNode*>(Node(100));
    node->retargetCount = c.countBefore;
    UnitOrder* order = Started(node, kActExploreDiscover, nullptr, 0);
    u->SetOrder(kOrderNone);
    EXPECT_EQ(order->Think(3), c.countBefore < kRetargetMax ? 1 : 0) << c.countBefore;
    EXPECT_EQ(node->retargetCount, c.countAfter) << c.countBefore;
    EXPECT_EQ(u->GetOrder(), c.gameOrder) << c.countBefore;
    EXPECT_EQ(order->status, kGoalOrderIssued) << c.countBefore;
    if (c.gameOrder == kOrderFollowRoute) {
      // The first seen cell of the block around the unseen cell found.
      ASSERT_NE(RequestOf(100), nullptr) << c.countBefore;
      EXPECT_EQ(RequestOf(100)->goalX, 39) << c.countBefore;
    }
  }
}

// A carrier exploring heads for the unseen open sea nearest it, so that its route stays short:
// not for the first unseen cell a fill along its own row would meet.
TEST_F(OrderWatchTest, ACarrierRetargetsToTheNearestUnseenSea) {
  Flood();
  SeeAll();
  GetCellRef(150, 100)[kCellSeen] = 0;  // far, on the carrier's row
  GetCellRef(100, 96)[kCellSeen] = 0;   // four rows above it
  Unit* u = UnitAt(100, kClassLeader, 100, 100);
  RebuildAiNodeTrees(0, 0);
  UnitOrder* order = Started(Node(100), kActExploreDiscover, nullptr, 0);
  u->SetOrder(kOrderNone);
  EXPECT_EQ(order->Think(3), 1);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  // The first seen cell of the block around the unseen cell found.
  ASSERT_NE(RequestOf(100), nullptr);
  EXPECT_EQ(RequestOf(100)->goalX, 99);
  EXPECT_EQ(RequestOf(100)->goalY, 95);
}

TEST_F(OrderWatchTest, RetargetWithoutUnexploredCellStopsTheUnitOrSendsItHome) {
  // Everything is seen: land from column 10 to 60 and an island from column 80 to 90 in the sea.
  constexpr ThingId kNear = 500, kFar = 510, kIsland = 520;
  struct Case {
    const char* what;
    int32_t unitClass;
    int32_t action;
    bool standing;  // the order's request belongs to a root goal, else to a goal below one
    std::vector<ThingId> colonies;
    ThingId home;  // the colony it goes into; kNoThing: it stops
  } cases[] = {
      {"no colony: it stops", kClassExplorer, kActExploreDiscover, true, {}, kNoThing},
      {"into the nearest colony on its land", kClassExplorer, kActExploreDiscover, true,
       {kFar, kNear, kIsland}, kNear},
      {"exploring to settle, into the colony", kClassExplorer, kActExploreSettle, true, {kNear},
       kNear},
      {"a colony only across the sea: it stops", kClassExplorer, kActExploreDiscover, true,
       {kIsland}, kNoThing},
      {"a goal waits for its explorer: it stops", kClassExplorer, kActExploreSettle, false, {kNear},
       kNoThing},
      {"a settler: it stops", kClassSettler, kActExploreDiscover, true, {kNear}, kNoThing},
  };
  const std::map<ThingId, std::pair<int32_t, int32_t>> at = {
      {kNear, {36, 30}}, {kFar, {55, 40}}, {kIsland, {82, 30}}};
  for (const Case& c : cases) {
    std::vector<std::pair<ThingId, PackedCell>> colonies;
    for (ThingId id : c.colonies) colonies.push_back({id, PackCell(at.at(id).first, at.at(id).second)});
    UnitOrder* order =
        ExplorerWithNothingLeft(colonies, c.unitClass, PackCell(30, 30), c.action, c.standing);
    Unit* u = UnitOfNode(Node(100));
    EXPECT_EQ(RetargetExplorer(order), 0) << c.what;
    if (c.home == kNoThing) {
      EXPECT_EQ(u->GetOrder(), kOrderNone) << c.what;
      EXPECT_EQ(u->movesLeft, 0) << c.what;
      EXPECT_EQ(order->status, kGoalEnded) << c.what;
      continue;
    }
    EXPECT_EQ(order->status, kGoalOrderIssued) << c.what;
    EXPECT_EQ(order->action, kActReturnHome) << c.what;
    EXPECT_EQ(order->target, Node(c.home)) << c.what;
    EXPECT_EQ(u->movesLeft, 77) << c.what;
    EXPECT_EQ(u->GetOrder(), kOrderFollowRoute) << c.what;
    ASSERT_NE(RequestOf(100), nullptr) << c.what;
    EXPECT_EQ(RequestOf(100)->goalX, at.at(c.home).first) << c.what;
    // Once inside the colony the order is achieved.
    u->SetContainer(c.home);
    EXPECT_EQ(order->Think(3), 1) << c.what;
    EXPECT_EQ(order->status, kGoalAchieved) << c.what;
  }
}

TEST_F(OrderWatchTest, ACarrierWithNothingLeftToExploreSailsHomeAndMoors) {
  // Everything is seen: land from column 10 to 60, an island from column 80 to 90; the carrier
  // is at sea between them. A carrier enters nothing: it sails to the water right beside the
  // nearest own colony that has such water and moors there.
  constexpr ThingId kCoast = 500, kInland = 510, kIsland = 520;
  struct Case {
    const char* what;
    bool standing;
    std::vector<ThingId> colonies;
    ThingId home;  // kNoThing: it stops
    PackedCell water;
    bool lake;  // beside the coast colony, first in the ring, a lake the seat has not seen
  } cases[] = {
      {"no colony: it stops", true, {}, kNoThing, NoCell, false},
      {"only an inland colony: it stops", true, {kInland}, kNoThing, NoCell, false},
      {"the nearest colony on a coast", true, {kInland, kIsland, kCoast}, kCoast, PackCell(61, 29), false},
      {"the island's colony", true, {kInland, kIsland}, kIsland, PackCell(91, 29), false},
      {"a goal waits for its carrier: it stops", false, {kCoast}, kNoThing, NoCell, false},
      {"past water it has not seen", true, {kCoast, kIsland}, kCoast, PackCell(61, 31), true},
  };
  const std::map<ThingId, PackedCell> at = {
      {kCoast, PackCell(59, 30)}, {kInland, PackCell(36, 30)}, {kIsland, PackCell(89, 30)}};
  for (const Case& c : cases) {
    std::vector<std::pair<ThingId, PackedCell>> colonies;
    for (ThingId id : c.colonies) colonies.push_back({id, at.at(id)});
    UnitOrder* order = ExplorerWithNothingLeft(colonies, kClassLeader, PackCell(70, 30),
                                               kActExploreDiscover, c.standing);
    if (c.lake) {
      FillLand(61, 28, 62, 30);
      SetCellTerrain(kTerrainOcean, 61, 29);
      GetCellRef(61, 29)[kCellSeen] = 0;
    }
    Unit* u = UnitOfNode(Node(100));
    EXPECT_EQ(RetargetExplorer(order), 0) << c.what;
    if (c.home == kNoThing) {
      EXPECT_EQ(u->movesLeft, 0) << c.what;
      EXPECT_EQ(order->status, kGoalEnded) << c.what;
      continue;
    }
    EXPECT_EQ(order->status, kGoalOrderIssued) << c.what;
    EXPECT_EQ(order->action, kActMoveTo) << c.what;
    EXPECT_EQ(order->cell, c.water) << c.what;
    EXPECT_EQ(u->movesLeft, 77) << c.what;
    EXPECT_EQ(u->GetOrder(), kOrderFollowRoute) << c.what;
    // Arrived and lying still, it is moored in the colony and no longer stands on its own.
    u->x = (PackedX(c.water) * kWorldUnitsPerCell + 64) << 16;
    u->y = (PackedY(c.water) * kWorldUnitsPerCell + 64) << 16;
    u->unitFlags &= ~kUnitTravelling;
    EXPECT_EQ(order->Think(3), 1) << c.what;
    EXPECT_EQ(order->status, kGoalAchieved) << c.what;
    ReparentAiNodes();
    EXPECT_EQ(Node(100)->parent, Node(c.home)) << c.what;
  }
}

TEST_F(OrderWatchTest, CompleteUnitOrderClearsTheGameOrder) {
  Unit* u = UnitAt(100, kClassInfantry, 30, 30);
  u->SetOrder(kOrderAutomatic);
  RebuildAiNodeTrees(0, 0);
  UnitOrder* order = Started(Node(100), kActMoveTo, nullptr, PackCell(40, 40));
  EXPECT_EQ(CompleteUnitOrder(order), 1);
  EXPECT_EQ(u->GetOrder(), kOrderNone);
  EXPECT_EQ(order->status, kGoalEnded);
}

// ---- requests ----

TEST_F(PlanningTest, JoinRequestWithoutShipRefusesTheUnit) {
  UnitAt(100, kClassInfantry, 30, 30);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* r = Attach(root, new OrderRequest(1, kClassInfantry, kActJoin, nullptr, 0));
  EXPECT_EQ(r->OfferUnit(Node(100)), 0);
  EXPECT_EQ(r->children, nullptr);
  EXPECT_TRUE(IsUnitNodeFree(Node(100)));
  // With a ship the nearest one becomes the target.
  ShipAt(300, 50, 50);
  ShipAt(310, 33, 34);
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(r->OfferUnit(Node(100)), 1);
  auto* order = static_cast<UnitOrder*>(r->FirstChild());
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->target, Node(310));
  EXPECT_EQ(order->action, kActJoin);
}

TEST_F(PlanningTest, RefusedCommitRequestStaysQueued) {
  UnitAt(100, kClassLeader, 30, 30);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  root->accepts = [](AiNode*) { return 0; };
  auto* commit = Attach(root, new CommitRequest(1, kClassLeader, kScopeAnywhere, nullptr, 0));
  for (int32_t pass = 1; pass <= 2; ++pass) {
    EXPECT_EQ(RunPlanningPass(pass), 0) << pass;
    EXPECT_EQ(Queue(), std::vector<UnitRequest*>{commit}) << pass;
    EXPECT_EQ(commit->status, kGoalActive) << pass;
  }
  EXPECT_EQ(root->offered, (std::vector<ThingId>{100, 100}));
}

TEST_F(PlanningTest, CommitRequestHandsTheUnitToItsParent) {
  UnitAt(100, kClassLeader, 30, 30);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  UnitOrder* real = nullptr;
  root->onChild = [&](AiGoal* child, int32_t s) {
    if (child->role == 1 && s == kGoalAchieved)
      real = Attach(root, new UnitOrder(2, static_cast<UnitOrder*>(child)->unit, kActMoveTo,
                                        PackCell(40, 40)));
  };
  auto* commit = Attach(root, new CommitRequest(1, kClassLeader, kScopeAnywhere, nullptr, 0));
  EXPECT_NE(RunPlanningPass(1), 0);
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalAchieved}}));
  // The request and the Committed order were pruned; the real order keeps the unit.
  EXPECT_EQ(Legs(root), (std::vector<std::pair<int32_t, int32_t>>{{2, kGoalOrderIssued}}));
  EXPECT_EQ(static_cast<AiUnitNode*>(Node(100))->currentGoal, real);
  (void)commit;
}

TEST_F(PlanningTest, CommitRequestLeavesTheTreeRemoved) {
  UnitAt(100, kClassLeader, 30, 30);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* commit = Attach(root, new CommitRequest(1, kClassLeader, kScopeAnywhere, nullptr, 0));
  EXPECT_EQ(commit->OfferUnit(Node(100)), 1);
  EXPECT_EQ(commit->status, kGoalRemoved);
  EXPECT_EQ(commit->role, -1);
  ASSERT_NE(commit->handedOrder, nullptr);
  EXPECT_EQ(commit->handedOrder->Parent(), root);
  EXPECT_EQ(commit->handedOrder->action, kActCommitted);
  EXPECT_EQ(commit->handedOrder->status, kGoalAchieved);
}

TEST_F(PlanningTest, ShipHandedOverInAColonyUnloadsThere) {
  builders::MakeColony(200, 0, 30, 30);
  builders::AddShip(300, kPlain, At(30), At(30), 0)->SetContainer(200);
  UnitIn(101, kClassInfantry, 300);
  UnitIn(102, kClassSettler, 300);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* commit = Attach(root, new CommitRequest(1, kClassShip, kScopeSite, Node(200), 0));
  EXPECT_EQ(commit->OfferUnit(Node(300)), 1);
  for (ThingId id : {101, 102}) {
    EXPECT_EQ(FindThing(id)->container, 200) << id;
    EXPECT_EQ(Node(id)->parent, Node(200)) << id;
  }
  EXPECT_EQ(Node(300)->firstChild, nullptr);
}

TEST_F(PlanningTest, CommitRequestMinimumLevel) {
  UnitAt(100, kClassLeader, 30, 30);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  auto* commit =
      Attach(root, new CommitRequest(1, kClassLeader, kScopeAnywhere, nullptr, kPlain + 1));
  EXPECT_EQ(commit->OfferUnit(Node(100)), 0);
  EXPECT_TRUE(root->offered.empty());
  commit->minimumLevel = kPlain;
  EXPECT_EQ(commit->OfferUnit(Node(100)), 1);
}

// ---- standing requests ----

TEST_F(PlanningTest, StandingRequestsComeBack) {
  StandingRequests standing(kStandingPriority);
  std::vector<std::pair<int32_t, int32_t>> made;
  for (AiGoal* c = standing.FirstChild(); c; c = c->Next())
    made.emplace_back(c->role, static_cast<OrderRequest*>(c)->unitClass);
  EXPECT_EQ(made, (std::vector<std::pair<int32_t, int32_t>>{
                      {1, 0}, {2, 1}, {4, 3}, {4, 5}, {4, 4}, {4, 2}}));
  EXPECT_EQ(standing.GetPriority(), kStandingPriority);
  for (int32_t s : {kGoalEnded, kGoalAchieved}) {
    AiGoal* first = standing.FirstChild();
    SetGoalStatus(first, s);
    EXPECT_EQ(first->status, kGoalActive) << s;
    EXPECT_EQ(standing.status, kGoalWorking) << s;
  }
}

TEST_F(PlanningTest, StandingRequestsTakeOnlyUnitsOnTheMap) {
  builders::MakeColony(200, 0, 30, 30);
  UnitAt(100, kClassInfantry, 20, 20);
  UnitIn(101, kClassInfantry, 200);
  ShipAt(300, 10, 10);
  UnitIn(102, kClassInfantry, 300);
  RebuildAiNodeTrees(0, 0);
  StandingRequests standing(kStandingPriority);
  auto* r = static_cast<UnitRequest*>(standing.FirstChild());
  struct Case {
    ThingId id;
    int32_t accepted;
  } cases[] = {{100, 1}, {101, 0}, {102, 0}};
  for (const Case& c : cases) EXPECT_EQ(standing.AcceptsUnit(r, Node(c.id)), c.accepted) << c.id;
}

TEST_F(PlanningTest, IdleSoldiersAndSettlersBoardTheNearestShip) {
  ShipAt(300, 50, 50);
  ShipAt(310, 24, 24);
  UnitAt(100, kClassInfantry, 20, 20);
  UnitAt(101, kClassSettler, 21, 20);
  UnitAt(102, kClassCavalry, 22, 20);
  UnitAt(103, kClassArtillery, 23, 20);
  RebuildAiNodeTrees(0, 0);
  ASSERT_EQ(CreateRootGoals(), 1);
  EXPECT_NE(RunPlanningPass(1), 0);
  for (ThingId id : {100, 101, 102, 103}) {
    auto* order = dynamic_cast<UnitOrder*>(static_cast<AiUnitNode*>(Node(id))->currentGoal);
    ASSERT_NE(order, nullptr) << id;
    EXPECT_EQ(order->action, kActJoin) << id;
    EXPECT_EQ(order->target, Node(310)) << id;
    EXPECT_EQ(static_cast<Unit*>(FindThing(id))->GetOrder(), kOrderFollowRoute) << id;
  }
}

TEST_F(PlanningTest, CarrierExploresFromTheFirstPass) {
  Flood();
  FillLand(40, 40, 60, 60);
  for (int32_t x = 20; x < 70; ++x)
    for (int32_t y = 20; y < 70; ++y) See(0, x, y);
  // A turn after the first: the planner reads the map instead of planning the first landing.
  SetTurnNumber(2);
  Unit* carrier = CarrierAt(100, 30, 30);
  RebuildAiNodeTrees(0, 0);
  ASSERT_EQ(CreateRootGoals(), 1);
  EXPECT_NE(RunPlanningPass(1), 0);
  EXPECT_EQ(carrier->GetOrder(), kOrderAutomatic);
  auto* order = dynamic_cast<UnitOrder*>(static_cast<AiUnitNode*>(Node(100))->currentGoal);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->action, kActExploreDiscover);
  EXPECT_EQ(order->role, 1);
}

TEST_F(PlanningTest, TurnStartEmptiesThePathRequestRing) {
  // A human seat's turn left a request queued; the computer seat's turn starts with none.
  UnitAt(100, kClassInfantry, 20, 20);
  ASSERT_TRUE(PathRequest(kRouteOfUnit, 0, 1, 1, 555, kNoThing, 0, 5, 5, 9, 9));
  ASSERT_EQ(PathRequestState(555), kPathQueued);
  StartModelTurn(0);
  EXPECT_EQ(PathRequestState(555), 0);
  for (const PathRequestSlot& s : GetPathFinder().requests) EXPECT_EQ(s.key, -1);
}

}  // namespace
