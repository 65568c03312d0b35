// Fixture worlds for the planning pass, the requests and orders and the travel goals: the world
// model's seats and unit rows, a map drawn from a legend, and a probe goal that the tests put
// under a root of their own to watch what its children report and to accept or refuse units.
//
// Map legend: '.' lowland (class 4), '~' open sea (class 1), '#' rock (class 6).
#pragma once
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/goal_classes.h"
#include "ai/planning.h"
#include "ai/root_goals.h"
#include "model/command_queue.h"
#include "model/thing_store.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"
#include "tests/ai/world_model_fixture.h"

// A root goal that records what its children report, and answers AcceptsUnit by a rule.
class ProbeGoal : public AiGoal {
 public:
  explicit ProbeGoal(int32_t ownPriority) { priority = ownPriority; }
  int32_t AcceptsUnit(UnitRequest*, AiNode* unit) override {
    offered.push_back(unit->thingId);
    return accepts ? accepts(unit) : 1;
  }
  void OnChildStatus(AiGoal* child, int32_t newStatus) override {
    heard.emplace_back(child->role, newStatus);
    if (onChild) onChild(child, newStatus);
  }

  std::function<int32_t(AiNode*)> accepts;
  std::function<void(AiGoal*, int32_t)> onChild;
  std::vector<ThingId> offered;
  std::vector<std::pair<int32_t, int32_t>> heard;  // role, status
};

class PlanningTest : public WorldModelTest {
 protected:
  void SetUp() override {
    WorldModelTest::SetUp();
    ListFreeAll(&GetRequestList().list);
  }
  void TearDown() override {
    ListFreeAll(&GetRequestList().list);
    WorldModelTest::TearDown();
  }

 public:
  // A root of the test's own at the end of RootGoals.
  static ProbeGoal* AddProbeRoot(int32_t ownPriority = 50) {
    auto* root = new ProbeGoal(ownPriority);
    ListPushBack(&RootGoals(), reinterpret_cast<intptr_t>(root));
    return root;
  }
  template <class G>
  static G* Attach(AiGoal* parent, G* child) {
    AttachChild(parent, child);
    return child;
  }

  Unit* UnitAt(ThingId id, int32_t unitClass, int32_t cellX, int32_t cellY, int32_t moves = 100) {
    Unit* u = builders::AddUnitOf(id, unitClass, kPlain, At(cellX), At(cellY));
    u->movesLeft = moves;
    return u;
  }
  // A carrier (class 0) with room for four.
  Unit* CarrierAt(ThingId id, int32_t cellX, int32_t cellY, int32_t moves = 100) {
    return UnitAt(id, kClassLeader, cellX, cellY, moves);
  }
  static void Place(ThingId id, int32_t cellX, int32_t cellY) {
    Thing* t = FindThing(id);
    t->x = At(cellX) << 16;
    t->y = At(cellY) << 16;
  }
  // Destroys every thing and empties the command queue, for a table's next case.
  static void ClearThings() {
    for (int32_t i = GetThingCount() - 1; i >= 0; --i) {
      Thing* t = ThingListAt(i).thing;
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
    CommandQueueShutdown();
    CommandQueueInit();
  }
  static AiNode* Node(ThingId id) { return FindNodeById(OwnRootNode(), id); }

  // The thing ids of the requests queued, in order.
  static std::vector<UnitRequest*> Queue() {
    std::vector<UnitRequest*> out;
    for (ListNode* n = GetRequestList().list.head; n; n = n->next)
      out.push_back(reinterpret_cast<UnitRequest*>(n->value));
    return out;
  }
  // The goal's children that are not Removed, as (role, status) pairs.
  static std::vector<std::pair<int32_t, int32_t>> Legs(const AiGoal* goal) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (AiGoal* c = goal->FirstChild(); c; c = c->Next())
      if (c->status != kGoalRemoved) out.emplace_back(c->role, c->status);
    return out;
  }
  static UnitOrder* Leg(AiGoal* goal, int32_t role) {
    return static_cast<UnitOrder*>(FindChildGoal(goal, role));
  }
};

// Whole turns of seat 0 with units that really move: every turn gives the units their movement
// points and reads the orders back as a loaded state does (started orders become Active again,
// the nodes' retarget counts start from 0), then runs frames in which the path finder works,
// the units move and one planning pass runs, until a pass changes nothing (or pass 31), and
// lets the units finish their moves.
struct SeatTurns {
  static constexpr int32_t kFoot = 0, kWater = 2;
  static constexpr int32_t kFramesPerPass = 6;
  static constexpr int32_t kFramesAfterPlanning = 400;
  static constexpr int32_t kStepBudget = 300;

  // Lowland 10 a step on foot, open sea 5 a step for carriers and ships; nothing else passable.
  static void UseSeaAndLowland() {
    std::memset(gMoveCostTable, 255, sizeof gMoveCostTable);
    for (int32_t column = 8; column <= 12; ++column) gMoveCostTable[kFoot][column] = 10;
    gMoveCostTable[kWater][0] = 5;
    for (UnitType& row : gUnitTypes[kEuropeanTable]) {
      if (row.unitClass == kClassShip) row.moveClass = kWater;
      if (row.unitClass == kClassLeader) {
        row.moveClass = kWater;
        row.capacity = 4;
        row.maxContents = 4;
      }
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
          UpdateMovement(static_cast<Unit*>(e.thing), e.id, kStepBudget);
      }
    }
  }
  // One turn of seat 0; the passes that ran.
  static int32_t PlayTurn() {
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
