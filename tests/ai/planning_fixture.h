// Fixture worlds for the planning pass, the requests and orders and the travel goals: the world
// model's seats and unit rows, a map drawn from a legend, and a probe goal that the tests put
// under a root of their own to watch what its children report and to accept or refuse units.
//
// Map legend: '.' lowland (class 4), '~' open sea (class 1), '#' rock (class 6).
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ai/goal_classes.h"
#include "ai/planning.h"
#include "ai/root_goals.h"
#include "model/command_queue.h"
#include "model/thing_store.h"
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
  // Every cell becomes open sea.
  static void Flood() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(kTerrainOcean, x, y);
  }
  static void FillLand(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t y = y0; y <= y1; ++y) SetCellTerrain(kClearedTerrain, x, y);
  }
  static void SeeAll() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
  }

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
