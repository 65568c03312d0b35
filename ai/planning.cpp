// Unit allocation works on integer shares: a request's share of the free units of its class is
// its priority times the units still free over the demand still open, so the counts that
// earlier offers lowered decide the later shares. Units are offered in tree order.
#include "ai/planning.h"

#include <vector>

#include "ai/goal_classes.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "model/unit.h"

namespace {

AiGoal* GoalAt(const ListNode* n) { return reinterpret_cast<AiGoal*>(n->value); }

// Runs fn on every root that is not Removed, in list order; the results or-ed.
template <class Fn>
int32_t ForEachLiveRoot(Fn&& fn) {
  int32_t result = 0;
  for (ListNode* n = RootGoals().head; n; n = n->next)
    if (GoalAt(n)->status != kGoalRemoved) result |= fn(GoalAt(n));
  return result;
}

bool IsColonyNode(const AiNode* n) { return IsKindOf(n, &kColonyNodeTag); }

// The node after n in a depth-first walk below top that steps into n's children when `down`.
AiNode* NextInWalk(AiNode* n, const AiNode* top, bool down) {
  if (down && n->firstChild) return n->firstChild;
  while (n && n != top) {
    if (n->nextSibling) return n->nextSibling;
    n = n->parent;
  }
  return nullptr;
}

}  // namespace

int32_t UnitClassOfNode(const AiNode* node) {
  if (!node || !IsKindOf(node, &kUnitNodeTag) || !node->thing ||
      node->thing->kind != kKindUnit)
    return -1;
  return static_cast<const Unit*>(node->thing)->unitClass;
}

Unit* UnitOfNode(const AiNode* node) {
  return UnitClassOfNode(node) >= 0 ? static_cast<Unit*>(node->thing) : nullptr;
}

int32_t RunPlanningPass(int32_t pass) {
  int32_t result = 0;
  if (pass == 1) result |= PruneRootGoals();
  if (pass > 1) ReparentAiNodes();
  result |= ForEachLiveRoot([](AiGoal* g) { return g->BeginPass(); });
  ListFreeAll(&GetRequestList().list);
  ForEachLiveRoot([](AiGoal* g) { return g->CollectRequests(); });
  result |= AllocateUnits();
  result |= ForEachLiveRoot([pass](AiGoal* g) { return g->Think(pass); });
  if (result) {
    ReparentAiNodes();
    RebuildAiNodeTrees(GetStrategicRecord().player, 1);
  }
  result |= PruneRootGoals();
  return result;
}

void InsertRequest(UnitRequest* request) {
  NodeList* list = &GetRequestList().list;
  const int32_t fixed = request->IsFixed();
  const int32_t priority = request->GetPriority();
  ListCursor c;
  for (ListCursorStart(&c, list); c.cursor; ListCursorAdvance(&c)) {
    auto* queued = reinterpret_cast<UnitRequest*>(ListCursorValue(&c));
    const int32_t queuedFixed = queued->IsFixed();
    if (fixed > queuedFixed || (fixed == queuedFixed && priority >= queued->GetPriority())) break;
  }
  ListInsertAtCursor(&c, reinterpret_cast<intptr_t>(request));
}

int32_t AllocateUnits() {
  RequestList& r = GetRequestList();
  for (int32_t c = 0; c < kUnitClassCount; ++c)
    r.available[c] = r.demand[c] = r.unmetFixedCount[c] = r.unmetFixedPriority[c] = 0;

  auto validClass = [](int32_t c) { return c >= 0 && c < kUnitClassCount; };
  for (ListNode* n = r.list.head; n; n = n->next) {
    auto* q = reinterpret_cast<UnitRequest*>(n->value);
    if (!q->IsFixed() && validClass(q->unitClass)) r.demand[q->unitClass] += q->GetPriority();
  }
  AiNode* root = OwnRootNode();
  for (AiNode* n = root->firstChild; n;) {
    const int32_t c = UnitClassOfNode(n);
    if (validClass(c) && IsUnitNodeFree(n)) ++r.available[c];
    n = NextInWalk(n, root, IsColonyNode(n) || c == kClassShip);
  }
  int32_t savedAvailable[kUnitClassCount], savedDemand[kUnitClassCount];
  for (int32_t c = 0; c < kUnitClassCount; ++c) {
    savedAvailable[c] = r.available[c];
    savedDemand[c] = r.demand[c];
  }

  int32_t changed = 0;
  ListCursor cur;
  for (ListCursorStart(&cur, &r.list); cur.cursor; ListCursorAdvance(&cur)) {
    auto* q = reinterpret_cast<UnitRequest*>(ListCursorValue(&cur));
    const int32_t c = q->unitClass;
    if (!validClass(c)) continue;
    if (q->IsFixed()) {
      if (r.available[c] != 0) {
        if (OfferUnits(q, int16_t(q->FixedCount()))) {
          delete ListRemoveAtCursor(&cur);
          changed = 1;
        }
      } else {
        r.unmetFixedCount[c] += 1;
        r.unmetFixedPriority[c] += q->GetPriority();
      }
      continue;
    }
    if (r.demand[c] == 0 || r.available[c] == 0) continue;
    int64_t share = int64_t(q->GetPriority()) * r.available[c] / r.demand[c];
    if (share > r.available[c]) share = r.available[c];
    const int32_t priority = q->GetPriority();
    if (OfferUnits(q, int32_t(share))) {
      delete ListRemoveAtCursor(&cur);
      changed = 1;
      r.demand[c] -= priority;
    }
  }
  if (!changed)
    for (int32_t c = 0; c < kUnitClassCount; ++c) {
      r.available[c] = savedAvailable[c];
      r.demand[c] = savedDemand[c];
    }
  return changed;
}

int32_t OfferUnits(UnitRequest* request, int32_t count) {
  RequestList& r = GetRequestList();
  const int32_t wanted = request->unitClass;
  AiNode* root = OwnRootNode();
  AiNode* top = request->scope == kScopeSite ? request->site : root;
  if (!top) return 0;
  // The candidates are listed before the first offer: an accepted unit may set things moving
  // (a parent's new goal can take a unit out of its container), and the walk must neither miss
  // nor repeat a node because of it.
  std::vector<AiNode*> candidates;
  if (request->scope == kScopeOnMap) {
    for (AiNode* n = root->firstChild; n; n = n->nextSibling)
      if (UnitClassOfNode(n) == wanted) candidates.push_back(n);
  } else {
    for (AiNode* n = top->firstChild; n;) {
      if (UnitClassOfNode(n) == wanted) candidates.push_back(n);
      const bool down = IsColonyNode(n) ? (!request->site || n == request->site)
                                        : UnitClassOfNode(n) == kClassShip;
      n = NextInWalk(n, top, down);
    }
  }
  int32_t taken = 0;
  for (AiNode* n : candidates) {
    if (!IsUnitNodeFree(n)) continue;
    if (request->OfferUnit(n)) {
      --count;
      --r.available[wanted];
      taken = 1;
    }
    if (count == 0) break;
  }
  return taken;
}
