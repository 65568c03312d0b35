// The computer player's world model: the order of both trees, the rings, the queries over
// nodes, and the unit operations observed on the model (orders, moves, queued attacks).
#include "ai/world_model.h"

#include <cstring>
#include <functional>
#include <vector>

#include "ai/goal_classes.h"
#include "engine/byte_order.h"
#include "model/command_table.h"
#include "model/unit_commands.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"
#include "rules/move_commands.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"
#include "tests/ai/world_model_fixture.h"

namespace {

TEST_F(WorldModelTest, TreesFollowTheThingList) {
  // Own things: a colony with a soldier, a ship with a settler aboard, an explorer on the map,
  // and a soldier registered before the ship that holds it, which lies in the colony.
  builders::MakeColony(100, 0, 10, 10);
  UnitIn(110, kClassInfantry, 100);
  ShipAt(120, 20, 20);
  UnitIn(130, kClassSettler, 120);
  builders::AddUnitOf(140, kClassExplorer, kPlain, At(30), At(30));
  builders::AddUnitOf(150, kClassInfantry, kPlain, At(10), At(10), 170);
  ShipAt(170, 10, 10)->SetContainer(100);
  // Foreign things: a seen colony, an unseen and a seen soldier, a village that is hostile
  // toward seat 0 and one that is friendly.
  builders::MakeColony(200, 1, 40, 40);
  Soldier(210, 45, 45, 1);
  Soldier(220, 50, 50, 1);
  builders::MakeColony<Village>(300, kNativeOwner, 60, 60)->attitude[0] = 99;
  builders::MakeColony<Village>(310, kNativeOwner, 62, 62)->attitude[0] = 100;
  for (int32_t cell : {40, 50, 60, 62}) See(0, cell, cell);

  RebuildAiNodeTrees(0, 0);
  const std::string own =
      "1 140 unit\n"
      "1 120 military\n"
      "2 130 unit\n"
      "1 100 colony\n"
      "2 170 military\n"
      "3 150 military\n"
      "2 110 military\n";
  EXPECT_EQ(Dump(OwnRootNode()), own);
  EXPECT_EQ(Dump(ForeignRootNode()),
            "1 300 colony\n"
            "1 220 military\n"
            "1 200 colony\n");
  auto* colony = static_cast<AiColonyNode*>(FindNodeById(OwnRootNode(), 100));
  EXPECT_EQ(colony->cityCenter, FindThing(102));
  EXPECT_EQ(colony->store, FindThing(101));
  EXPECT_EQ(colony->Level(), 1);

  // A refresh adds the new foreign things only.
  Soldier(400, 30, 31);
  Soldier(410, 50, 50, 1);
  RebuildAiNodeTrees(0, 1);
  EXPECT_EQ(Dump(OwnRootNode()), own);
  EXPECT_EQ(Dump(ForeignRootNode()),
            "1 410 military\n"
            "1 300 colony\n"
            "1 220 military\n"
            "1 200 colony\n");
  // A rebuild from scratch takes everything in again.
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(Dump(OwnRootNode()), "1 400 military\n" + own);
}

TEST_F(WorldModelTest, VillagesLeftOut) {
  // Seat 2 is a native nation; with the federation feature it leaves out federated villages
  // whatever their attitude, and keeps the others even when they like it.
  struct Case {
    const char* what;
    int32_t seat;
    bool federation;
    uint8_t attitude;
    bool federated;
    bool kept;
  } cases[] = {
      {"hostile village", 0, false, 99, false, true},
      {"friendly village", 0, false, 100, false, false},
      {"federated village, European seat", 0, false, 99, true, true},
      {"federated village, federated natives", 2, true, 150, true, false},
      {"other village, federated natives", 2, true, 150, false, true},
      {"federated village, natives without the feature", 2, false, 150, true, false},
  };
  AddSeat(2, kNativeNation, kPlayerComputer);
  for (const Case& c : cases) {
    ReleaseAiNodeTrees();
    for (int32_t i = GetThingCount() - 1; i >= 0; --i) {
      Thing* t = ThingListAt(i).thing;
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
    GetPlayerEconomy(2)->featureKey[0] = c.federation ? kFeatureNativeFederation : 0;
    Village* v = builders::MakeColony<Village>(300, kNativeOwner, 60, 60);
    v->attitude[c.seat] = c.attitude;
    v->villageFlags = c.federated ? kVillageFederated : 0;
    See(c.seat, 60, 60);
    RebuildAiNodeTrees(c.seat, 0);
    EXPECT_EQ(Dump(ForeignRootNode()), c.kept ? "1 300 colony\n" : "") << c.what;
  }
}

TEST_F(WorldModelTest, SeenUnitInUnseenShipBringsTheShip) {
  ShipAt(500, 70, 70, 1);
  builders::AddUnitOf(510, kClassInfantry, kPlain, At(72), At(72), 500, 1);
  See(0, 72, 72);
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(Dump(ForeignRootNode()),
            "1 500 military\n"
            "2 510 military\n");
  // A container id that names nothing gives no node.
  builders::AddUnitOf(520, kClassInfantry, kPlain, At(72), At(72), 999, 1);
  RebuildAiNodeTrees(0, 1);
  EXPECT_EQ(FindNodeById(ForeignRootNode(), 520), nullptr);
}

TEST_F(WorldModelTest, ReparentAfterBoarding) {
  ShipAt(120, 20, 20);
  Soldier(130, 20, 20);
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(Dump(OwnRootNode()), "1 130 military\n1 120 military\n");
  ASSERT_EQ(MoveIntoContainer(1, nullptr, 0, 120, 130), 0);
  ASSERT_EQ(MoveIntoContainer(2, nullptr, 0, 120, 130), kMoveDone);
  ReparentAiNodes();
  EXPECT_EQ(Dump(OwnRootNode()), "1 120 military\n2 130 military\n");
  // And back onto the map.
  ASSERT_EQ(MoveIntoContainer(2, nullptr, 0, kNoThing, 130), kMoveDone);
  ReparentAiNodes();
  EXPECT_EQ(Dump(OwnRootNode()), "1 130 military\n1 120 military\n");
}

// No ship can sail into a colony (its cells are land): one lying still on the ring of cells
// around an own colony is moored there and stands under the colony in the own tree.
TEST_F(WorldModelTest, AShipLyingBesideAnOwnColonyIsMooredInIt) {
  builders::MakeColony(200, 0, 40, 40);
  builders::MakeColony(210, 1, 60, 60);
  ShipAt(120, 39, 40);  // left of the colony's cells
  ShipAt(121, 42, 41);  // right of them
  ShipAt(122, 43, 40);  // two cells off
  ShipAt(123, 59, 60);  // beside the other seat's colony
  ShipAt(124, 41, 39)->unitFlags |= kUnitTravelling;  // sailing past
  Soldier(130, 39, 40);
  ASSERT_EQ(MoveIntoContainer(2, nullptr, 0, 120, 130), kMoveDone);
  Soldier(131, 46, 40);
  RebuildAiNodeTrees(0, 0);
  auto node = [](ThingId id) { return FindNodeById(OwnRootNode(), id); };
  EXPECT_EQ(node(120)->parent, node(200));
  EXPECT_EQ(node(121)->parent, node(200));
  EXPECT_EQ(node(130)->parent, node(120));
  for (ThingId id : {122, 123, 124}) EXPECT_EQ(node(id)->parent, OwnRootNode()) << id;
  EXPECT_EQ(MooringColony(node(120)), node(200));
  EXPECT_EQ(MooringColony(node(123)), nullptr);
  EXPECT_EQ(FindThing(120)->container, kNoThing);
  // Moored ships still stand on the map for the searches that want one there.
  EXPECT_EQ(OwnShipsOnMap().size(), 5u);
  EXPECT_EQ(NearestShipOnMap(node(131), IsShipNode), node(122));
  EXPECT_EQ(NearestShipOnMap(node(130), IsShipNode), node(120));

  // Unloaded, its passengers step ashore into the colony.
  EXPECT_TRUE(UnloadAll(node(120)));
  EXPECT_EQ(FindThing(130)->container, 200);
  EXPECT_EQ(node(130)->parent, node(200));
  // Taken out, only its node leaves the colony; while it lies still it is moored again.
  const int32_t x = FindThing(120)->x;
  EXPECT_TRUE(MoveOutOfContainer(node(120), NoCell));
  EXPECT_EQ(node(120)->parent, OwnRootNode());
  EXPECT_EQ(FindThing(120)->x, x);
  ReparentAiNodes();
  EXPECT_EQ(node(120)->parent, node(200));
  static_cast<Unit*>(FindThing(120))->unitFlags |= kUnitTravelling;
  ReparentAiNodes();
  EXPECT_EQ(node(120)->parent, OwnRootNode());
}

TEST_F(WorldModelTest, StrengthRings) {
  struct Case {
    const char* what;
    std::function<void(WorldModelTest*)> build;
    const char* own;
    const char* foreign;
  } cases[] = {
      {"two soldiers on one cell lie in ring 1 of each other",
       [](WorldModelTest* t) {
         t->Soldier(1, 20, 20);
         t->Soldier(2, 20, 20);
       },
       "1 2 military 1/0,1/0 s=21\n1 1 military 1/0,1/0 s=21\n", ""},
      // 4 cells are 320 ring units; a range of 4000 gives 312 a ring, 8000 gives 625.
      {"a slow unit counts with the least move range",
       [](WorldModelTest* t) {
         t->Soldier(1, 20, 20);
         t->Soldier(2, 24, 20, 0, kSlow);
       },
       "1 2 military 1/0,0/0,1/0 s=20\n1 1 military 1/0,0/0,1/0 s=20\n", ""},
      {"a fast unit reaches further",
       [](WorldModelTest* t) {
         t->Soldier(1, 20, 20);
         t->Soldier(2, 24, 20, 0, kFast);
       },
       "1 2 military 1/0,0/0,1/0 s=20\n1 1 military 1/0,1/0 s=21\n", ""},
      // The colony (level 1: strength 6) with a soldier inside; hostile soldiers at 8 cells
      // (ring 3), 4 cells (ring 2) and on the colony's cell (ring 1).
      {"hostile units count two rings nearer a colony",
       [](WorldModelTest* t) {
         builders::MakeColony(10, 0, 30, 30);
         t->UnitIn(20, kClassInfantry, 10);
         t->Soldier(30, 38, 30, 1);
         t->Soldier(31, 34, 30, 1);
         t->Soldier(32, 30, 30, 1);
         for (int32_t x : {30, 34, 38}) t->See(0, x, 30);
       },
       "1 10 colony 7/2,0/1 s=45\n2 20 military\n",
       "1 32 military 1/0,0/0,1/0,1/0 s=28\n1 31 military 1/0,0/0,2/0 s=29\n"
       "1 30 military 1/0,0/0,1/0,1/0 s=28\n"},
  };
  for (const Case& c : cases) {
    ReleaseAiNodeTrees();
    for (int32_t i = GetThingCount() - 1; i >= 0; --i) {
      Thing* t = ThingListAt(i).thing;
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
    c.build(this);
    RebuildAiNodeTrees(0, 0);
    UpdateStrengthRings();
    EXPECT_EQ(Dump(OwnRootNode()), c.own) << c.what;
    EXPECT_EQ(Dump(ForeignRootNode()), c.foreign) << c.what;
  }
}

TEST_F(WorldModelTest, NearestNode) {
  ShipAt(1, 20, 20);
  Soldier(2, 21, 20);
  ShipAt(3, 20, 22);
  ShipAt(4, 22, 20);
  builders::MakeColony(10, 0, 40, 40);
  Soldier(20, 20, 20, 1);
  See(0, 20, 20);
  RebuildAiNodeTrees(0, 0);
  AiNode* from = FindNodeById(ForeignRootNode(), 20);
  // Ships 3 and 4 lie 2 cells away; 4 stands first in the list (newest first).
  EXPECT_EQ(NearestNode(from, OwnRootNode(), nullptr, IsShipNode, nullptr)->thingId, 1);
  AiNode* skipFirst = NearestNode(
      from, OwnRootNode(), &kMilitaryNodeTag,
      [](AiNode* n, void*) -> int32_t { return IsShipNode(n) && n->thingId != 1; }, nullptr);
  EXPECT_EQ(skipFirst->thingId, 4);
  EXPECT_EQ(NearestNode(from, OwnRootNode(), &kColonyNodeTag, nullptr, nullptr)->thingId, 10);
  EXPECT_EQ(NearestNode(from, OwnRootNode(), &kColonyNodeTag, IsShipNode, nullptr), nullptr);
  EXPECT_EQ(NearestNode(from, OwnRootNode(), &kBuildingNodeTag, nullptr, nullptr), nullptr);
}

TEST_F(WorldModelTest, RelationLevelOfNode) {
  DipRelation(0, 1)->level = 3;
  Soldier(1, 20, 20);
  Soldier(2, 21, 20, 1);
  See(0, 21, 20);
  const uint8_t attitudes[] = {99, 100, 119, 120};
  for (int32_t i = 0; i < 4; ++i) {
    builders::MakeColony<Village>(10 + 10 * i, kNativeOwner, 30 + i, 30)->attitude[0] =
        attitudes[i];
    See(0, 30 + i, 30);
  }
  // Villages that like seat 0 are left out of the trees; ask their nodes directly.
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(RelationLevelOfNode(FindNodeById(OwnRootNode(), 1)), 8);
  EXPECT_EQ(RelationLevelOfNode(FindNodeById(ForeignRootNode(), 2)), 3);
  const int32_t expected[] = {2, 4, 4, 8};
  for (int32_t i = 0; i < 4; ++i) {
    AiColonyNode* n = NewColonyNode(FindThing(10 + 10 * i), 10 + 10 * i, nullptr);
    EXPECT_EQ(RelationLevelOfNode(n), expected[i]) << int(attitudes[i]);
    delete n;
  }
}

// ---- unit operations ----

struct AttackRecord {
  int32_t seat, attacker, target, kind;
  bool operator==(const AttackRecord&) const = default;
};

class UnitActionTest : public WorldModelTest {
 protected:
  static std::vector<AttackRecord> Attacks() {
    std::vector<AttackRecord> out;
    for (uint8_t* r : Queued())
      if (CommandKindOf(r) == kCmdAttack)
        out.push_back({CommandPlayerOf(r), int32_t(GetLe32(r + 4)), int32_t(GetLe32(r + 8)),
                       int32_t(GetLe32(r + 16))});
    return out;
  }
  // Seen lowland from (10, 10) to (40, 30) at 10 a step for units on foot, everything else
  // impassable.
  void SeenLowland() {
    std::memset(gMoveCostTable, 255, sizeof gMoveCostTable);
    for (int32_t column = 8; column <= 12; ++column) gMoveCostTable[0][column] = 10;
    for (int32_t y = 10; y <= 30; ++y)
      for (int32_t x = 10; x <= 40; ++x) {
        SetCellTerrain(4, x, y);
        See(0, x, y);
      }
  }
  // The goal of the unit's path request, as cell x, y; {-1, -1} when it has none.
  static std::pair<int32_t, int32_t> PathGoal(ThingId unit) {
    for (const PathRequestSlot& r : GetPathFinder().requests)
      if (r.key == unit) return {r.goalX, r.goalY};
    return {-1, -1};
  }
};

TEST_F(UnitActionTest, KindTable) {
  // A soldier at (20, 20) with points to spare; a foreign colony next to it and one far away.
  struct Case {
    int32_t kind;
    bool target;  // the near colony as target node
    bool far;     // the far colony as target node instead
    int32_t order;
    std::pair<int32_t, int32_t> path;
    std::vector<AttackRecord> attacks;
    std::pair<int32_t, int32_t> home;
  } cases[] = {
      {kActNone, true, false, kOrderNone, {-1, -1}, {}, {0, 0}},
      {kActDestroy, true, false, kOrderNone, {-1, -1}, {{0, 100, 200, kAttackAssault}}, {0, 0}},
      {kActDestroy, false, true, kOrderFollowRoute, {60, 60}, {}, {0, 0}},
      {kActAquire, true, false, kOrderNone, {-1, -1}, {{0, 100, 200, kAttackCapture}}, {0, 0}},
      {kActMoveToDefend, false, true, kOrderFollowRoute, {60, 60}, {}, {0, 0}},
      {kActJoin, false, true, kOrderFollowRoute, {60, 60}, {}, {0, 0}},
      {kActContain, true, false, kOrderNone, {-1, -1}, {}, {0, 0}},
      {kActRetreat, false, true, kOrderFollowRoute, {60, 60}, {}, {0, 0}},
      {kActRetreat, false, false, kOrderNone, {-1, -1}, {}, {0, 0}},
      {kActMoveTo, true, false, kOrderFollowRoute, {33, 34}, {}, {0, 0}},
      {kActExploreDiscover, false, false, kOrderAutomatic, {-1, -1}, {}, {20, 20}},
      {kActExploreSettle, false, false, kOrderAutomatic, {-1, -1}, {}, {20, 20}},
      // The home cell is replaced by the unit's own cell while seat 0 has no colony.
      {kActExploreAround, false, false, kOrderAutomatic, {-1, -1}, {}, {20, 20}},
      {kActCommitted, true, false, kOrderNone, {-1, -1}, {}, {0, 0}},
      {kActReturnHome, false, true, kOrderFollowRoute, {60, 60}, {}, {0, 0}},
  };
  for (const Case& c : cases) {
    const std::string what = UnitActionName(c.kind);
    ReleaseAiNodeTrees();
    for (int32_t i = GetThingCount() - 1; i >= 0; --i) {
      Thing* t = ThingListAt(i).thing;
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
    CommandQueueShutdown();
    CommandQueueInit();
    PathFinderInit();
    Unit* u = Soldier(100, 20, 20);
    u->movesLeft = 4000;
    u->orders = kOrderExplore;
    builders::MakeColony(200, 1, 21, 20);
    builders::MakeColony(300, 1, 60, 60);
    See(0, 21, 20);
    See(0, 60, 60);
    RebuildAiNodeTrees(0, 0);
    AiNode* target =
        c.target ? FindNodeById(ForeignRootNode(), 200)
                 : c.far ? FindNodeById(ForeignRootNode(), 300) : nullptr;
    AiUnitNode* n = OwnUnitNode(100);
    n->idleCount = 7;
    n->retargetCount = 3;
    n->orderState = 2;
    EXPECT_EQ(UnitAction(n, c.kind, target, PackCell(33, 34)), c.kind != 0) << what;
    EXPECT_EQ(u->GetOrder(), c.order) << what;
    EXPECT_EQ(PathGoal(100), c.path) << what;
    EXPECT_EQ(Attacks(), c.attacks) << what;
    EXPECT_EQ(std::make_pair(int32_t(u->homeX), int32_t(u->homeY)), c.home) << what;
    EXPECT_EQ(n->idleCount, 0) << what;
    EXPECT_EQ(n->orderState, 0) << what;
    EXPECT_EQ(n->retargetCount, 3) << what;
  }
}

TEST_F(UnitActionTest, IssueWithoutTargetDoesNothing) {
  Unit* u = Soldier(100, 20, 20);
  u->orders = kOrderExplore;
  RebuildAiNodeTrees(0, 0);
  AiUnitNode* n = OwnUnitNode(100);
  for (int32_t kind : {kActMoveToDefend, kActJoin, kActReturnHome}) {
    n->idleCount = 5;
    EXPECT_EQ(IssueUnitAction(n, kind, nullptr, PackCell(30, 30)), kind);
    EXPECT_EQ(u->GetOrder(), kOrderExplore);
    EXPECT_EQ(n->idleCount, 5);
  }
  EXPECT_EQ(IssueUnitAction(n, kActMoveTo, nullptr, PackCell(30, 30)), 1);
  EXPECT_EQ(PathGoal(100), std::make_pair(30, 30));
}

TEST_F(UnitActionTest, ExploringIdleCount) {
  Unit* u = Soldier(100, 20, 20);
  u->movesLeft = 100;
  RebuildAiNodeTrees(0, 0);
  AiUnitNode* n = OwnUnitNode(100);
  EXPECT_FALSE(IsUnitNodeMoving(n));  // no goal
  UnitOrder order(1, n, kActExploreDiscover, PackCell(0, 0));
  for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(IsUnitNodeMoving(n)) << i;
  EXPECT_FALSE(IsUnitNodeMoving(n));
  // Travelling resets the count.
  u->unitFlags |= kUnitTravelling;
  EXPECT_TRUE(IsUnitNodeMoving(n));
  EXPECT_EQ(n->idleCount, 0);
  u->unitFlags &= uint8_t(~kUnitTravelling);
  EXPECT_TRUE(IsUnitNodeMoving(n));
  // Without movement points an idle explorer is done at once.
  u->movesLeft = 0;
  EXPECT_FALSE(IsUnitNodeMoving(n));
  // Other kinds follow the travelling flag alone.
  order.action = kActMoveTo;
  u->movesLeft = 100;
  EXPECT_FALSE(IsUnitNodeMoving(n));
  u->unitFlags |= kUnitTravelling;
  EXPECT_TRUE(IsUnitNodeMoving(n));
  order.action = kActNone;
  EXPECT_FALSE(IsUnitNodeMoving(n));
}

TEST_F(UnitActionTest, MovesInAndOutOfContainers) {
  // A full ship (room for two things, two aboard, one of them in a battle), a roomy ship, a
  // colony raided this turn.
  Ship* full = ShipAt(100, 20, 20);
  full->attributes[1] = 2;
  UnitIn(101, kClassInfantry, 100);
  UnitIn(102, kClassInfantry, 100)->unitFlags = kUnitEngaged;
  ShipAt(110, 30, 30);
  Colony* raided = builders::MakeColony(200, 0, 40, 40);
  raided->colonyFlags = kColonyRaided;
  Soldier(220, 40, 40);
  Soldier(300, 20, 20);
  Soldier(310, 30, 30);
  RebuildAiNodeTrees(0, 0);
  const std::string before = Dump(OwnRootNode());
  auto node = [](ThingId id) { return FindNodeById(OwnRootNode(), id); };

  EXPECT_FALSE(LoadIntoNode(node(100), node(300)));
  EXPECT_FALSE(LoadIntoNode(node(200), node(220)));
  EXPECT_FALSE(MoveOutOfContainer(node(102), PackCell(22, 23)));
  EXPECT_EQ(Dump(OwnRootNode()), before);
  EXPECT_EQ(FindThing(300)->container, kNoThing);
  EXPECT_EQ(FindThing(220)->container, kNoThing);
  EXPECT_EQ(FindThing(102)->container, 100);
  EXPECT_EQ(FindThing(102)->x, At(20) << 16);
  // On the map already: nothing to do.
  EXPECT_TRUE(MoveOutOfContainer(node(300), NoCell));
  EXPECT_EQ(Dump(OwnRootNode()), before);

  EXPECT_TRUE(LoadIntoNode(node(110), node(310)));
  EXPECT_EQ(FindThing(310)->container, 110);
  EXPECT_EQ(node(310)->parent, node(110));
  EXPECT_TRUE(MoveOutOfContainer(node(101), PackCell(22, 23)));
  EXPECT_EQ(FindThing(101)->container, kNoThing);
  EXPECT_EQ(FindThing(101)->x, (22 * 128) << 16);
  EXPECT_EQ(FindThing(101)->y, (23 * 128) << 16);
  EXPECT_EQ(node(101)->parent, OwnRootNode());
  EXPECT_EQ(OwnRootNode()->firstChild, node(101));

  // Unloading moves every child one level up, on the map here.
  EXPECT_TRUE(UnloadAll(node(110)));
  EXPECT_EQ(FindThing(310)->container, kNoThing);
  EXPECT_EQ(node(310)->parent, OwnRootNode());
  EXPECT_EQ(node(110)->firstChild, nullptr);
  EXPECT_EQ(MoveChildrenOut(node(100), NoCell), 0);
  static_cast<Unit*>(FindThing(102))->unitFlags = 0;
  EXPECT_EQ(MoveChildrenOut(node(100), NoCell), 1);
  EXPECT_EQ(FindThing(102)->container, kNoThing);
}

// A carrier at sea beside land unloads at a land cell: the soldier goes ashore there, the
// ship it also carries stays on the water beside the carrier.
TEST_F(UnitActionTest, TakenOutOntoLandAShipStaysOnTheWater) {
  constexpr int32_t kOnFoot = 0, kOnWater = 2;
  std::memset(gMoveCostTable, 255, sizeof gMoveCostTable);
  for (int32_t column = 8; column <= 12; ++column) gMoveCostTable[kOnFoot][column] = 10;
  gMoveCostTable[kOnWater][0] = 5;
  for (UnitType& row : gUnitTypes[kEuropeanTable])
    if (row.unitClass == kClassShip || row.unitClass == kClassLeader) row.moveClass = kOnWater;
  RebuildTypeIndexes();
  Flood();
  FillLand(21, 0, 60, 60);
  Unit* carrier = builders::AddUnitOf(100, kClassLeader, kPlain, At(20), At(20), kNoThing, 0);
  carrier->movesLeft = 100;
  Ship* ship = ShipAt(110, 20, 20);
  ship->SetContainer(100);
  UnitIn(120, kClassInfantry, 100);
  RebuildAiNodeTrees(0, 0);
  AiNode* node = FindNodeById(OwnRootNode(), 100);

  EXPECT_EQ(MoveChildrenOut(node, PackCell(23, 20)), 2);
  const Thing* soldier = FindThing(120);
  EXPECT_EQ(soldier->container, kNoThing);
  EXPECT_EQ(WorldInt(soldier->x) / kWorldUnitsPerCell, 23);
  EXPECT_EQ(ship->container, kNoThing);
  const int32_t shipX = WorldInt(ship->x) / kWorldUnitsPerCell;
  const int32_t shipY = WorldInt(ship->y) / kWorldUnitsPerCell;
  EXPECT_LT(shipX, 21) << "the ship stays off the land";
  EXPECT_EQ(GetCellTerrain(shipX, shipY) & kTerrainClassMask, kTerrainOcean);
}

TEST_F(UnitActionTest, ResumeExplorer) {
  Unit* u = Soldier(100, 20, 20);
  Unit* stranger = Soldier(110, 20, 20, 1);
  RebuildAiNodeTrees(0, 0);
  AiUnitNode* n = OwnUnitNode(100);
  UnitOrder order(1, n, kActExploreDiscover, PackCell(0, 0));
  for (int32_t i = 1; i <= 7; ++i) {
    EXPECT_EQ(ResumeAiExplorer(u), 1);
    EXPECT_EQ(n->retargetCount, i < 5 ? i : 5);
  }
  EXPECT_EQ(ResumeAiExplorer(stranger), 0);
  EXPECT_EQ(ResumeAiExplorerById(100), 1);
  EXPECT_EQ(ResumeAiExplorerById(999), 0);
}

TEST_F(UnitActionTest, RouteCostLeavesTheUnitAlone) {
  SeenLowland();
  Unit* u = Soldier(100, 20, 20);
  u->orders = kOrderExplore;
  RebuildAiNodeTrees(0, 0);
  AiNode* n = FindNodeById(OwnRootNode(), 100);
  const int32_t cost = RouteCostToCell(n, PackCell(20, 20), PackCell(26, 20));
  EXPECT_GT(cost, 0);
  EXPECT_LT(cost, kNoRouteCost);
  // Nothing of the query is left: no request, no route, no command; the unit keeps its order.
  EXPECT_EQ(PathRequestState(100), 0);
  EXPECT_EQ(u->GetOrder(), kOrderExplore);
  EXPECT_EQ(FindRoute(kRouteOfUnit, -2), nullptr);
  EXPECT_TRUE(Queued().empty());
  // A farther cell costs more.
  EXPECT_GT(RouteCostToCell(n, PackCell(20, 20), PackCell(32, 20)), cost);
  // Beyond the seen land there is no route.
  EXPECT_EQ(RouteCostToCell(n, PackCell(20, 20), PackCell(60, 20)), kNoRouteCost);
  EXPECT_EQ(FindRoute(kRouteOfUnit, -2), nullptr);
}

// A move again, in the same turn, to the cell a search found a route to takes that route up
// from the leg the unit stands on, without a new search; a unit off the route, a move to
// another cell, or a move in another turn (new node trees) searches anew.
TEST_F(UnitActionTest, AMoveAgainToTheSameCellTakesUpTheRouteFound) {
  SeenLowland();
  Unit* u = Soldier(100, 20, 20);
  RebuildAiNodeTrees(0, 0);
  const PackedCell goal = PackCell(30, 25);
  auto requests = [] { return GetPathFinder().ringWrite; };
  auto moveAgain = [&] {
    EXPECT_EQ(UnitAction(FindNodeById(OwnRootNode(), 100), kActMoveTo, nullptr, goal), 1);
    while (PathRequestState(100) == kPathQueued || PathRequestState(100) == kPathRetry)
      if (PathDrainStep() == 0) break;
  };
  auto standAt = [&](int32_t x, int32_t y) {
    u->x = At(x) << 16;
    u->y = At(y) << 16;
    u->SetOrder(kOrderAutomatic);  // it explored a while in between
    u->waypoint = 0;
  };
  moveAgain();
  ASSERT_EQ(PathRequestState(100), kPathFound);
  const RouteRecord route = *FindRoute(kRouteOfUnit, 100);
  ASSERT_GE(route.count, 3);  // a diagonal leg and a straight one
  // One step into the last leg.
  const int32_t leg = route.count - 2;
  const int32_t lx = route.points[leg][0], ly = route.points[leg][1];
  const int32_t sx = route.points[leg + 1][0] > lx ? 1 : route.points[leg + 1][0] < lx ? -1 : 0;
  const int32_t sy = route.points[leg + 1][1] > ly ? 1 : route.points[leg + 1][1] < ly ? -1 : 0;
  standAt(lx + sx, ly + sy);
  int32_t before = requests();
  moveAgain();
  EXPECT_EQ(requests(), before);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  EXPECT_TRUE(u->unitFlags & kUnitHasOrders);
  EXPECT_EQ(u->waypoint, leg);
  EXPECT_EQ(std::vector<uint8_t>(&route.points[0][0], &route.points[0][0] + 2 * route.count),
            std::vector<uint8_t>(&FindRoute(kRouteOfUnit, 100)->points[0][0],
                                 &FindRoute(kRouteOfUnit, 100)->points[0][0] + 2 * route.count));
  // Off the route: a new search.
  standAt(lx + sx, ly + sy + 3);
  before = requests();
  moveAgain();
  EXPECT_EQ(requests(), (before + 1) % kPathRequestSlots);
  EXPECT_EQ(PathRequestState(100), kPathFound);
  // In another turn the nodes are new: a new search, on the route or not.
  RebuildAiNodeTrees(0, 0);
  before = requests();
  moveAgain();
  EXPECT_EQ(requests(), (before + 1) % kPathRequestSlots);
  // Another cell: a new search.
  before = requests();
  EXPECT_EQ(UnitAction(FindNodeById(OwnRootNode(), 100), kActMoveTo, nullptr, PackCell(35, 25)), 1);
  EXPECT_EQ(requests(), (before + 1) % kPathRequestSlots);
}

TEST_F(UnitActionTest, FindOtherUnitOfClass0) {
  builders::AddUnitOf(100, kClassLeader, kPlain, At(1), At(1), kNoThing, 1);
  builders::AddUnitOf(110, kClassLeader, kPlain, At(1), At(1));
  Soldier(120, 1, 1);
  builders::AddUnitOf(130, kClassLeader, kPlain, At(1), At(1));
  EXPECT_EQ(FindOtherUnitOfClass0(0, 999), FindThing(110));
  EXPECT_EQ(FindOtherUnitOfClass0(0, 110), FindThing(130));
  EXPECT_EQ(FindOtherUnitOfClass0(1, 100), nullptr);
}

}  // namespace
