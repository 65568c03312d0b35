// A request never moves a unit itself: it gives it a unit order (or hands it to its parent), and
// the order is the leaf of every plan. An order claims its unit node while it exists, so a unit
// with an order is never offered to another request.
#include "ai/unit_requests.h"

#include "ai/goal_classes.h"
#include "ai/planning.h"
#include "ai/travel.h"
#include "ai/world_model.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/routes.h"

namespace {

int32_t gThinkPass = 0;

bool IsExploring(int32_t action) {
  return action == kActExploreDiscover || action == kActExploreSettle ||
         action == kActExploreAround;
}

// A NearestNode filter: a colony that the land unit at the cell (arg) can walk to.
int32_t IsColonyOnFoot(AiNode* node, void* arg) {
  return IsUnreachableOverLand(*static_cast<const PackedCell*>(arg), NodeCell(node)) == 0;
}

// The first open water its owner has seen on the ring of cells around the colony's 2 x 2 cells,
// where a carrier moors (MooringColony); NoCell when there is none.
PackedCell MooringWater(const AiNode* colony) {
  const PackedCell c = NodeCell(colony);
  for (int32_t dx = -1; dx <= 2; ++dx)
    for (int32_t dy = -1; dy <= 2; ++dy) {
      const int32_t x = PackedX(c) + dx, y = PackedY(c) + dy;
      if ((dx == 0 || dx == 1) && (dy == 0 || dy == 1)) continue;
      if (IsOnMap(x, y) && (GetCellTerrain(x, y) & kTerrainClassMask) == kTerrainOcean &&
          IsCellSeen(colony->thing->owner, x, y) > 0)
        return PackCell(x, y);
    }
  return NoCell;
}

// Where a carrier starts from, and its seat.
struct SeaStart {
  PackedCell from;
  int32_t seat;
};
// A colony with mooring water that the carrier reaches over water its seat has seen.
int32_t IsColonyBySea(AiNode* node, void* arg) {
  const auto* start = static_cast<const SeaStart*>(arg);
  const PackedCell water = MooringWater(node);
  return water != NoCell && IsReachableWithinExplored(start->from, water, start->seat, 1);
}

// An explorer order of a request that a root goal keeps for good (the standing explorer
// requests), not of a goal that waits for its explorer's end.
bool IsStandingExplorerOrder(const UnitOrder* order) {
  const AiGoal* request = order->Parent();
  return (order->action == kActExploreDiscover || order->action == kActExploreSettle) && request &&
         request->Parent() && !request->Parent()->Parent();
}

// A unit of a standing explore request with nothing left to explore goes home instead of
// standing idle on the map: an explorer on foot into the nearest own colony on its land, where a
// scout voyage can take it; a carrier, which enters nothing, to the water beside the nearest own
// colony it reaches, where it moors. False when it has no such home.
bool SendExplorerHome(UnitOrder* order, Unit* u, PackedCell at) {
  if (!IsStandingExplorerOrder(order)) return false;
  AiNode* home = nullptr;
  int32_t action = kActReturnHome;
  PackedCell cell = NoCell;
  if (u->unitClass == kClassExplorer) {
    PackedCell from = at;
    home = NearestNode(order->unit, OwnRootNode(), &kColonyNodeTag, IsColonyOnFoot, &from);
    if (home) cell = NodeCell(home);
  } else if (u->unitClass == kClassLeader) {
    SeaStart start{at, u->owner};
    home = NearestNode(order->unit, OwnRootNode(), &kColonyNodeTag, IsColonyBySea, &start);
    action = kActMoveTo;
    if (home) cell = MooringWater(home);
  }
  if (!home) return false;
  order->action = action;
  order->target = action == kActReturnHome ? home : nullptr;
  order->cell = cell;
  IssueUnitAction(order->unit, action, order->target, cell);
  return true;
}

// A ship beside a colony's 2 x 2 cells stands within this many cells of the colony's cell.
constexpr int32_t kBesideColony = 2;

// A move that has not arrived: ends on a failed route or after the last move pass, and also
// when the unit stopped with points left right beside a destination it may not enter (a carrier
// sent to a land cell of the coast, within a cell of it; a ship sent into a colony whose cells
// are all land, within a cell of its 2 x 2 cells): it is as near as it gets.
int32_t EndStalledMove(UnitOrder* order, Unit* unit, PackedCell dest, int32_t beside) {
  if (unit->movesLeft <= 0) return 0;
  const int32_t state = PathRequestState(order->unit->thingId);
  const PackedCell at = NodeCell(order->unit);
  const bool blockedBeside =
      dest != NoCell && state == kPathFound && !unit->IsTravelling() &&
      DistanceCells(PackedX(at), PackedY(at), PackedX(dest), PackedY(dest)) <= beside;
  if (state != kPathFailed && gThinkPass <= kLastMovePass && !blockedBeside) return 0;
  SetGoalStatus(order, kGoalEnded);
  return 1;
}

// The node's own goal as a unit order (null when it has none or another goal).
UnitOrder* CurrentOrder(AiNode* node) {
  if (!IsKindOf(node, &kUnitNodeTag)) return nullptr;
  return dynamic_cast<UnitOrder*>(static_cast<AiUnitNode*>(node)->currentGoal);
}

}  // namespace

// ---- requests ----

int32_t ClassRequest::CollectRequests() {
  AiGoal::CollectRequests();
  InsertRequest(this);
  return 1;
}

int32_t OrderRequest::CollectRequests() {
  if (status != kGoalActive) return 0;
  return ClassRequest::CollectRequests();
}

int32_t OrderRequest::Think(int32_t pass) {
  const int32_t result = AiGoal::Think(pass);
  if (status == kGoalOrderIssued && !children) SetGoalStatus(this, kGoalAchieved);
  return result;
}

void OrderRequest::OnChildStatus(AiGoal*, int32_t newStatus) {
  if (newStatus != kGoalEnded && newStatus != kGoalAchieved) return;
  for (AiGoal* c = FirstChild(); c; c = c->Next())
    if (!IsFinished(c->status)) return;
  SetGoalStatus(this, kGoalAchieved);
}

int32_t OrderRequest::OfferUnit(AiNode* unit) {
  if (!unit) {
    SetGoalStatus(this, kGoalEnded);
    return 1;
  }
  if (parent && !Parent()->AcceptsUnit(this, unit)) return 0;
  SetGoalStatus(this, kGoalOrderIssued);
  Unit* u = UnitOfNode(unit);
  if (action != kActCommitted && (!u || u->movesLeft <= 0)) return 0;
  AiNode* aim = target;
  if (!aim) {
    if (action == kActJoin || action == kActReturnHome)
      aim = NearestShipOnMap(unit, IsShipNode);
    else if (action == kActMoveToDefend)
      aim = NearestNode(unit, OwnRootNode(), &kColonyNodeTag, nullptr, nullptr);
    if (!aim && (action == kActJoin || action == kActReturnHome || action == kActMoveToDefend))
      return 0;
  }
  AttachChild(this, new UnitOrder(1, unit, action, aim));
  return 1;
}

int32_t CommitRequest::OfferUnit(AiNode* unit) {
  if (unit && minimumLevel != 0 && unit->Level() < minimumLevel) return 0;
  if (unit && parent && !Parent()->AcceptsUnit(this, unit)) return 0;
  auto* order = new UnitOrder(role, unit, kActCommitted, static_cast<AiNode*>(nullptr));
  handedOrder = order;
  if (UnitClassOfNode(unit) == kClassShip && IsKindOf(unit->parent, &kColonyNodeTag))
    UnloadAll(unit);
  AttachChild(parent ? Parent() : this, order);
  status = kGoalRemoved;
  role = -1;
  SetGoalStatus(order, unit ? kGoalAchieved : kGoalEnded);
  return 1;
}

// ---- orders ----

int32_t UnitOrder::Think(int32_t pass) {
  gThinkPass = pass;
  const int32_t result = AiGoal::Think(pass);
  if (status == kGoalActive && unit) {
    SetGoalStatus(this, kGoalOrderIssued);
    if (action != kActNone) {
      // A "Move to" without a cell of its own goes to its target.
      const PackedCell dest = action == kActMoveTo && PackedX(cell) == 0 && target
                                  ? NodeCell(target)
                                  : cell;
      IssueUnitAction(unit, action, target, dest);
    }
    return 1;
  }
  if (status == kGoalOrderIssued && unit && CheckOrderProgress(this)) return 1;
  return result;
}

int32_t CheckOrderProgress(UnitOrder* order) {
  Unit* u = UnitOfNode(order->unit);
  if (!u || order->action == kActNone) return 0;
  int32_t changed = 0;
  if (order->status == kGoalOrderIssued || order->status == kGoalActive) {
    switch (order->action) {
      case kActExploreDiscover:
      case kActExploreSettle:
      case kActExploreAround:
        if (u->movesLeft <= 0) {
          SetGoalStatus(order, kGoalAchieved);
          changed = 1;
        }
        break;
      case kActMoveToDefend:
      case kActJoin:
      case kActReturnHome: {
        AiNode* target = order->target;
        if (!NodeAlive(target)) {
          SetGoalStatus(order, kGoalEnded);
          changed = 1;
        } else if (u->container == target->thingId || MooringColony(order->unit) == target) {
          ReparentAiNodes();
          SetGoalStatus(order, kGoalAchieved);
          changed = 1;
        } else if (NodeCell(order->unit) == NodeCell(target)) {
          SetGoalStatus(order, kGoalEnded);
          changed = 1;
        } else {
          const bool ship = u->unitClass == kClassShip || u->unitClass == kClassLeader;
          changed = EndStalledMove(order, u, ship ? NodeCell(target) : NoCell, kBesideColony);
        }
        break;
      }
      case kActMoveTo: {
        const PackedCell dest =
            PackedX(order->cell) == 0 && order->target ? NodeCell(order->target) : order->cell;
        if (NodeCell(order->unit) == dest) {
          SetGoalStatus(order, kGoalAchieved);
          changed = 1;
        } else {
          changed = EndStalledMove(order, u, dest, 1);
        }
        break;
      }
      default:
        break;
    }
  }
  if (order->status == kGoalOrderIssued && IsExploring(order->action)) {
    auto* node = static_cast<AiUnitNode*>(order->unit);
    if (node->retargetCount < kRetargetMax) {
      ++node->retargetCount;
      if (UnitOrder* own = CurrentOrder(node)) RetargetExplorer(own);
      changed = 1;
    }
  }
  if (order->status == kGoalOrderIssued && u->movesLeft <= 0) SetGoalStatus(order, kGoalWaiting);
  return changed;
}

int32_t RetargetExplorer(UnitOrder* order) {
  Unit* u = UnitOfNode(order->unit);
  if (!u) return 0;
  const PackedCell at = NodeCell(order->unit);
  const PackedCell found =
      FindUnexploredCell(PackedX(at), PackedY(at), u->unitClass == kClassLeader ? 1 : 0);
  if (PackedX(found) == 0) {
    u->SetOrder(kOrderNone);
    if (SendExplorerHome(order, u, at)) return 0;
    u->movesLeft = 0;
    SetGoalStatus(order, kGoalEnded);
    return 0;
  }
  PackedCell aim = found;
  bool seen = false;
  for (int32_t x = PackedX(found) - 1; x <= PackedX(found) + 1 && !seen; ++x)
    for (int32_t y = PackedY(found) - 1; y <= PackedY(found) + 1 && !seen; ++y)
      if (IsCellSeen(u->owner, x, y) > 0) {
        aim = PackCell(x, y);
        seen = true;
      }
  u->SetOrder(kOrderNone);
  const auto* node = static_cast<const AiUnitNode*>(order->unit);
  if (node->retargetCount % 2 == 1)
    UnitAction(order->unit, kActMoveTo, nullptr, aim);
  else
    UnitAction(order->unit, order->action, nullptr, order->cell);
  return 1;
}

int32_t CompleteUnitOrder(UnitOrder* order) {
  if (Unit* u = UnitOfNode(order->unit)) u->SetOrder(kOrderNone);
  SetGoalStatus(order, kGoalEnded);
  return 1;
}
