// The world model's trees are built from the thing list in list order: a first walk over the
// things on the map, a second over everything (things inside containers too), each thing's node
// pushed at the front of its parent's children, a container's node created before the node of
// what it holds. The builder looks nodes up through an id index; the tree links alone keep the
// order, so the index changes nothing but the speed.
//
// Rings: for every top-level military node N of a root, the ring of a node is its distance to
// N (80 per cell) divided by a tenth of N's move range in cells, plus one; N's total strength
// is added there.
#include "ai/world_model.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "ai/colony_trade.h"
#include "ai/goal_classes.h"
#include "ai/strategic_record.h"
#include "ai/unit_requests.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/command_record.h"
#include "model/commodity_lot.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"
#include "rules/move_commands.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"

const AiNodeTag kBaseNodeTag{nullptr};
const AiNodeTag kRootNodeTag{&kBaseNodeTag};
const AiNodeTag kUnitNodeTag{&kBaseNodeTag};
const AiNodeTag kMilitaryNodeTag{&kUnitNodeTag};
const AiNodeTag kColonyNodeTag{&kBaseNodeTag};
const AiNodeTag kBuildingNodeTag{&kBaseNodeTag};

namespace {
AiRootNode gOwnRoot;
AiRootNode gForeignRoot;

constexpr int32_t kRingUnitsPerCell = 80;
constexpr int32_t kLeastMoveRange = 4000;
constexpr int32_t kFarAway = 1000000;
constexpr int32_t kHostileRingShift = 2;
constexpr int32_t kOwnRelation = 8;
constexpr int32_t kVillageFriendly = 100;
constexpr int32_t kVillageWarm = 120;
constexpr int32_t kExploreIdleFrames = 15;
constexpr int32_t kRetargetLimit = 4;
// A path request key that no unit has: a cost query never touches a unit's own route.
constexpr ThingId kCostQueryKey = -2;
// Containers deeper than this are taken for a loop in the thing list.
constexpr int32_t kMaxContainerDepth = 16;

Unit* UnitOf(const AiNode* node) {
  return node && node->thing && node->thing->kind == kKindUnit ? static_cast<Unit*>(node->thing)
                                                                 : nullptr;
}
bool IsTopLevelMilitary(const AiNode* n) { return IsKindOf(n, &kMilitaryNodeTag); }

// ISqrt of the squared cell distance x 6400: 80 per cell.
int32_t RingDistance(const AiNode* a, const AiNode* b) {
  const PackedCell ca = NodeCell(a), cb = NodeCell(b);
  const int64_t dx = PackedX(ca) - PackedX(cb), dy = PackedY(ca) - PackedY(cb);
  return int32_t(ISqrt64(uint64_t(dx * dx + dy * dy) * kRingUnitsPerCell * kRingUnitsPerCell));
}
int32_t MoveRange(const AiNode* n) {
  Unit* u = UnitOf(n);
  const int32_t allowance = u ? u->GetMoveAllowance() : 0;
  return allowance > kLeastMoveRange ? allowance : kLeastMoveRange;
}
// The ring of self as seen from the military node n.
int32_t RingOf(const AiNode* n, const AiNode* self) {
  if (n == self) return 0;
  return int32_t(RingDistance(n, self) / (int64_t(MoveRange(n)) * 10 / kWorldUnitsPerCell) + 1);
}

int32_t ComputerPlayer() { return GetStrategicRecord().player; }

// The builder's lookup of nodes by id in one tree.
struct TreeIndex {
  AiNode* root;
  std::unordered_map<ThingId, AiNode*> byId;

  explicit TreeIndex(AiNode* r) : root(r) { Add(r->firstChild); }
  void Add(AiNode* n) {
    for (; n; n = n->nextSibling) {
      byId.emplace(n->thingId, n);
      Add(n->firstChild);
    }
  }
  AiNode* Find(ThingId id) const {
    if (id == root->thingId) return root;
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
};

AiNode* NewNodeFor(Thing* thing, ThingId id, AiNode* parent) {
  if (thing->kind == kKindColony) return NewColonyNode(thing, id, parent);
  if (thing->kind == kKindUnit) {
    const int32_t unitClass = static_cast<Unit*>(thing)->unitClass;
    if (unitClass >= kClassInfantry && unitClass <= kClassShip)
      return NewMilitaryNode(thing, id, parent);
    return NewUnitNode(thing, id, parent);
  }
  return InitAiNode(new AiNode, thing, id, parent);
}

// AddThingNode over an index; depth guards against containers that hold each other.
AiNode* AddIndexedNode(Thing* thing, ThingId id, TreeIndex* index, int32_t depth) {
  if (depth > kMaxContainerDepth) return nullptr;
  AiNode* parent = index->root;
  if (thing->container != kNoThing) {
    parent = index->Find(thing->container);
    if (!parent) {
      Thing* holder = FindThing(thing->container);
      if (!holder) return nullptr;
      parent = AddIndexedNode(holder, thing->container, index, depth + 1);
      if (!parent) return nullptr;
    }
  }
  AiNode* node = NewNodeFor(thing, id, parent);
  index->byId.emplace(id, node);
  return node;
}

bool VillageLikesSeat(const Village* v, int32_t seat) {
  return uint32_t(seat) < uint32_t(kSeatCount) && v->attitude[seat] >= kVillageFriendly;
}

// Adds the thing's node to the own tree (the seat's things, refresh 0 only) or to the foreign
// tree (seen things), unless it has one there already.
void AddByRule(Thing* t, ThingId id, int32_t seat, int32_t refresh, TreeIndex* own,
               TreeIndex* foreign) {
  TreeIndex* index = nullptr;
  if (t->owner == seat) {
    if (refresh == 1) return;
    index = own;
  } else if (IsCellSeen(seat, CellOf(t->x), CellOf(t->y)) > 0) {
    index = foreign;
  }
  if (!index || index->Find(id)) return;
  AddIndexedNode(t, id, index, 0);
}
}  // namespace

// ---- nodes ----

AiNode::~AiNode() {
  while (AiNode* s = nextSibling) {
    nextSibling = s->nextSibling;
    s->nextSibling = nullptr;
    s->parent = nullptr;
    delete s;
  }
  delete firstChild;
  firstChild = nullptr;
}

bool AiNode::HasUnitClass(int32_t unitClass) {
  for (AiNode* c = firstChild; c; c = c->nextSibling)
    if (c->HasUnitClass(unitClass)) return true;
  return false;
}

int32_t AiNode::Level() { return thing ? thing->GetLevel() : 0; }

bool AiUnitNode::HasUnitClass(int32_t unitClass) {
  Unit* u = UnitOf(this);
  if (u && u->unitClass == unitClass) return true;
  return AiNode::HasUnitClass(unitClass);
}

int32_t AiMilitaryNode::Strength() {
  Unit* u = UnitOf(this);
  if (!u) return 0;
  if (u->unitClass == kClassShip) return bonus;
  return bonus + 1;
}

int32_t AiColonyNode::Level() { return cityCenter ? cityCenter->GetLevel() : 0; }

int32_t AiColonyNode::Strength() {
  if (!thing) return 0;
  if (const auto* v = dynamic_cast<const Village*>(thing)) return v->fullWarriors;
  return thing->GetLevel() + 5;
}

void AiNode::AccumulateRings(AiNode* root, int32_t side) {
  for (AiNode* n = root->firstChild; n; n = n->nextSibling) {
    if (!IsTopLevelMilitary(n)) continue;
    const int32_t ring = RingOf(n, this);
    if (ring < 0 || ring >= kRingCount) continue;
    if (side == 1)
      rings[ring].friendly += TotalStrength(n);
    else
      rings[ring].hostile += TotalStrength(n);
  }
}

void AiColonyNode::AccumulateRings(AiNode* root, int32_t side) {
  rings[0].friendly = TotalStrength(this);
  for (AiNode* n = root->firstChild; n; n = n->nextSibling) {
    if (!IsTopLevelMilitary(n)) continue;
    int32_t ring = RingOf(n, this);
    if (side == 0) {
      ring = ring > kHostileRingShift ? ring - kHostileRingShift : 0;
      if (ring < kRingCount) rings[ring].hostile += TotalStrength(n);
    } else if (ring >= 0 && ring < kRingCount) {
      rings[ring].friendly += TotalStrength(n);
    }
  }
}

bool IsKindOf(const AiNode* node, const AiNodeTag* tag) {
  if (!node) return false;
  for (const AiNodeTag* t = node->ClassTag(); t; t = t->parent)
    if (t == tag) return true;
  return false;
}

AiNode* OwnRootNode() { return &gOwnRoot; }
AiNode* ForeignRootNode() { return &gForeignRoot; }

// ---- tree operations ----

AiNode* InitAiNode(AiNode* node, Thing* thing, ThingId id, AiNode* parent) {
  node->thing = thing;
  node->thingId = thing ? id : kNoThing;
  node->bonus = 0;
  node->firstChild = node->parent = node->nextSibling = nullptr;
  ClearRings(node);
  if (parent) AddChildNode(parent, node);
  return node;
}

AiNode* NewRootNode() { return InitAiNode(new AiRootNode, nullptr, kNoThing, nullptr); }
// A node of the class N in the tree under parent.
template <class N>
N* NewNodeOf(Thing* thing, ThingId id, AiNode* parent) {
  auto* n = new N;
  InitAiNode(n, thing, id, parent);
  return n;
}
AiUnitNode* NewUnitNode(Thing* thing, ThingId id, AiNode* parent) {
  return NewNodeOf<AiUnitNode>(thing, id, parent);
}
AiMilitaryNode* NewMilitaryNode(Thing* thing, ThingId id, AiNode* parent) {
  return NewNodeOf<AiMilitaryNode>(thing, id, parent);
}
AiColonyNode* NewColonyNode(Thing* thing, ThingId id, AiNode* parent) {
  return NewNodeOf<AiColonyNode>(thing, id, parent);
}
AiBuildingNode* NewBuildingNode(Thing* thing, ThingId id, AiNode* parent) {
  return NewNodeOf<AiBuildingNode>(thing, id, parent);
}

void AddChildNode(AiNode* parent, AiNode* node) {
  node->nextSibling = parent->firstChild;
  parent->firstChild = node;
  node->parent = parent;
}

void UnlinkChildNode(AiNode* parent, AiNode* node) {
  for (AiNode** link = &parent->firstChild; *link; link = &(*link)->nextSibling) {
    if (*link != node) continue;
    *link = node->nextSibling;
    node->nextSibling = nullptr;
    node->parent = nullptr;
    return;
  }
}

namespace {
// Depth first, the node itself first.
template <class Match>
AiNode* FindNodeWhere(AiNode* node, const Match& match) {
  if (!node) return nullptr;
  if (match(node)) return node;
  for (AiNode* c = node->firstChild; c; c = c->nextSibling)
    if (AiNode* found = FindNodeWhere(c, match)) return found;
  return nullptr;
}
}  // namespace

AiNode* FindNodeById(AiNode* node, ThingId id) {
  return FindNodeWhere(node, [id](const AiNode* n) { return n->thingId == id; });
}

AiNode* FindNodeByThing(AiNode* node, const Thing* thing) {
  return FindNodeWhere(node, [thing](const AiNode* n) { return n->thing == thing; });
}

bool SubtreeHasKind(const AiNode* node, const AiNodeTag* tag) {
  if (IsKindOf(node, tag)) return true;
  for (const AiNode* c = node->firstChild; c; c = c->nextSibling)
    if (SubtreeHasKind(c, tag)) return true;
  return false;
}

AiUnitNode* AsUnitNode(AiNode* node) {
  return node && IsKindOf(node, &kUnitNodeTag) ? static_cast<AiUnitNode*>(node) : nullptr;
}

bool NodeAlive(const AiNode* node) {
  return node && node->thing && FindThing(node->thingId) == node->thing;
}

PackedCell NodeCell(const AiNode* node) {
  if (!node || !node->thing) return NoCell;
  return PackCell(CellOf(node->thing->x), CellOf(node->thing->y));
}

int32_t TotalStrength(AiNode* node) {
  int32_t sum = node->Strength();
  for (AiNode* c = node->firstChild; c; c = c->nextSibling) sum += TotalStrength(c);
  return sum;
}

int32_t RingScore(const AiNode* node) {
  int32_t score = 0;
  for (int32_t i = 0; i < kRingCount; ++i)
    score += (11 - i) * (node->rings[i].friendly - node->rings[i].hostile);
  return score;
}

void ClearRings(AiNode* node) {
  for (StrengthRing& r : node->rings) r = {0, 0};
  node->score = 0;
}

int32_t DistanceCells(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int16_t(x1 - x2), dy = int16_t(y1 - y2);
  return int32_t(ISqrt64(uint64_t(dx * dx + dy * dy)));
}

int32_t DistanceToCell(int32_t x, int32_t y, PackedCell cell) {
  return DistanceCells(x, y, PackedX(cell), PackedY(cell));
}

int32_t NodeDistance(const AiNode* a, const AiNode* b) {
  const PackedCell ca = NodeCell(a);
  return DistanceToCell(PackedX(ca), PackedY(ca), NodeCell(b));
}

AiNode* NearestNode(const AiNode* from, AiNode* root, const AiNodeTag* tag, AiNodeFilter filter,
                    void* arg) {
  AiNode* best = nullptr;
  int32_t bestDistance = kFarAway;
  for (AiNode* n = root->firstChild; n; n = n->nextSibling) {
    if (tag && !IsKindOf(n, tag)) continue;
    if (filter && !filter(n, arg)) continue;
    const int32_t d = NodeDistance(from, n);
    if (d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

std::vector<AiNode*> OwnShipsOnMap(int32_t unitClass) {
  auto ofClass = [unitClass](AiNode* n) {
    const Unit* u = UnitOf(n);
    return u && u->unitClass == unitClass && u->container == kNoThing;
  };
  std::vector<AiNode*> out;
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) {
    if (ofClass(n)) out.push_back(n);
    if (IsKindOf(n, &kColonyNodeTag))
      for (AiNode* c = n->firstChild; c; c = c->nextSibling)
        if (ofClass(c)) out.push_back(c);
  }
  return out;
}

AiNode* NearestShipOnMap(const AiNode* from, AiNodeFilter filter) {
  AiNode* best = nullptr;
  int32_t bestDistance = kFarAway;
  for (AiNode* n : OwnShipsOnMap()) {
    if (filter && !filter(n, nullptr)) continue;
    const int32_t d = NodeDistance(from, n);
    if (d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

int32_t IsShipNode(AiNode* node, void*) {
  Unit* u = UnitOf(node);
  return u && u->unitClass == kClassShip;
}

int32_t RelationLevelOfNode(const AiNode* node) {
  if (!node || !node->thing) return -1;
  const int32_t player = ComputerPlayer();
  const int32_t owner = node->thing->owner;
  if (owner == player) return kOwnRelation;
  if (owner < kSeatCount) return RelationLevel(DipRelation(player, owner));
  if (owner == kNativeOwner) {
    const auto* v = dynamic_cast<const Village*>(node->thing);
    if (!v || uint32_t(player) >= uint32_t(kSeatCount)) return -1;
    if (v->attitude[player] < kVillageFriendly) return 2;
    if (v->attitude[player] < kVillageWarm) return 4;
    return kOwnRelation;
  }
  return -1;
}

int32_t RouteCostToCell(AiNode* unitNode, PackedCell from, PackedCell to) {
  Unit* u = UnitOf(unitNode);
  if (!u) return kNoRouteCost;
  const UnitType* row = UnitTypeRow(FindUnitType(u->unitClass, unitNode->Level()));
  const int32_t moveClass = row ? row->moveClass : 0;
  if (!PathRequest(kRouteOfUnit, 0, 1, u->owner, kCostQueryKey, kNoThing, moveClass,
                   PackedX(from), PackedY(from), PackedX(to), PackedY(to)))
    return kNoRouteCost;
  int32_t state = PathRequestState(kCostQueryKey);
  while (state != kPathFound && state != kPathFailed && PathDrainStep())
    state = PathRequestState(kCostQueryKey);
  if (state != kPathFound) return kNoRouteCost;
  // The query's key names no unit: the found route stays with the path finder and is never sent.
  return RouteCost(moveClass, kCostQueryKey);
}

Unit* FindOtherUnitOfClass0(int32_t seat, ThingId id) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || e.thing->kind != kKindUnit || e.thing->owner != seat || e.id == id) continue;
    auto* u = static_cast<Unit*>(e.thing);
    if (u->unitClass == kClassLeader) return u;
  }
  return nullptr;
}

// ---- unit operations ----

bool IsUnitNodeFree(const AiNode* node) {
  const auto* u = IsKindOf(node, &kUnitNodeTag) ? static_cast<const AiUnitNode*>(node) : nullptr;
  return u && !u->currentGoal;
}

bool ColonyLaunchesShips(const Thing* colony) {
  const UnitType* row = UnitTypeRow(FindUnitType(kClassShip, 1));
  return colony && row && HasSpotToSetOut(row->moveClass, WorldInt(colony->x), WorldInt(colony->y));
}

bool IsUnitNodeMoving(AiNode* node) {
  AiUnitNode* n = AsUnitNode(node);
  Unit* unit = UnitOf(node);
  if (!n || !unit || !n->currentGoal) return false;
  const auto* goal = dynamic_cast<const UnitGoal*>(n->currentGoal);
  const int32_t kind = goal ? goal->action : kActNone;
  if (kind == kActNone) return false;
  const bool moving = unit->IsTravelling() != 0;
  if (kind != kActExploreDiscover && kind != kActExploreSettle && kind != kActExploreAround)
    return moving;
  if (moving) {
    n->idleCount = 0;
    return true;
  }
  if (unit->movesLeft <= 0) return false;
  if (n->idleCount <= kExploreIdleFrames) {
    ++n->idleCount;
    return true;
  }
  return false;
}

const char* UnitActionName(int32_t kind) {
  static const char* const kNames[] = {
      "None",    "Destroy", "Move to Defend",      "Aquire",            "Join",
      "Contain", "Retreat", "Move to",             "??",                "Explore to discover",
      "Explore to settle",  "Explore around",      "??",                "Committed",
      "Return home"};
  return kind >= 0 && kind <= kActReturnHome ? kNames[kind] : "??";
}

namespace {
// The leg of the route (from point j to point j + 1, a straight line of steps) that the cell
// lies on, or -1 when it lies on none.
int32_t RouteLegAt(const RouteRecord& route, int32_t x, int32_t y) {
  const int32_t count = route.count > kRoutePoints ? kRoutePoints : route.count;
  for (int32_t j = 0; j + 1 < count; ++j) {
    const int32_t ax = route.points[j][0], ay = route.points[j][1];
    const int32_t dx = route.points[j + 1][0] - ax, dy = route.points[j + 1][1] - ay;
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    if ((dx != 0 && std::abs(dx) != steps) || (dy != 0 && std::abs(dy) != steps)) continue;
    const int32_t sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const int32_t k = std::max(std::abs(x - ax), std::abs(y - ay));
    if (k <= steps && x == ax + k * sx && y == ay + k * sy) return j;
  }
  return -1;
}

// Takes up the route to the cell that the unit's last search in this turn found, still stored
// for it, when the unit stands on it: it follows it on from the leg it stands on. False when
// that search found none, the route is gone, the unit has left it or is inside another thing.
bool ResumeRouteTo(Unit* unit, PackedCell cell) {
  if (unit->container != kNoThing || PathRequestState(unit->GetId()) != kPathFound) return false;
  const RouteRecord* route = FindRoute(kRouteOfUnit, unit->GetId());
  if (!route || route->count == 0 || route->target != kNoThing || route->goalX != PackedX(cell) ||
      route->goalY != PackedY(cell))
    return false;
  const int32_t leg = RouteLegAt(*route, CellOf(unit->x), CellOf(unit->y));
  if (leg < 0) return false;
  // The orders as a search's move gives them (MoveTo, then the found route).
  unit->waypoint = uint8_t(leg);
  unit->SetTravellingFlag(1);
  unit->PushOrder(kOrderFollowRoute);
  unit->SetOrder(kOrderFollowRoute);
  unit->SetHasOrders(1);
  unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
  return true;
}
}  // namespace

int32_t UnitAction(AiNode* node, int32_t kind, AiNode* target, PackedCell cell) {
  AiUnitNode* n = AsUnitNode(node);
  Unit* unit = UnitOf(node);
  if (!n || !unit) return kind != kActNone;
  n->orderState = 0;
  n->idleCount = 0;
  unit->SetOrder(kOrderNone);
  // A move again to the cell searched for in this turn (an explorer sent on toward the same
  // unseen water between its own exploring) keeps the route found then: another search would
  // flood the same window for the same route.
  if (kind == kActMoveTo) {
    if (n->routedCell == cell && ResumeRouteTo(unit, cell)) return 1;
    n->routedCell = cell;
  }
  const PackedCell dest = target ? NodeCell(target) : cell;
  const int32_t destX = PackedX(dest), destY = PackedY(dest);
  switch (kind) {
    case kActDestroy:
    case kActAquire: {
      const int32_t attackKind = kind == kActDestroy ? kAttackAssault : kAttackCapture;
      char text[kIssueTextSize] = {};
      if (target &&
          IssueAttack(nullptr, 1, text, unit->owner, attackKind, n->thingId, target->thingId) == 0)
        IssueAttack(nullptr, 2, text, unit->owner, attackKind, n->thingId, target->thingId);
      else
        MoveTo(unit, kNoThing, destX, destY, 1, 0);
      break;
    }
    case kActMoveToDefend:
    case kActJoin:
    case kActRetreat:
    case kActReturnHome:
      // Into the target; without one there is nowhere to go.
      if (target) MoveTo(unit, target->thingId, destX, destY, 1, 0);
      break;
    case kActMoveTo:
      MoveTo(unit, kNoThing, PackedX(cell), PackedY(cell), 1, 0);
      break;
    case kActExploreDiscover:
    case kActExploreSettle:
      unit->SetOrder(kOrderAutomatic);
      break;
    case kActExploreAround:
      unit->SetHomeCell(PackedX(cell), PackedY(cell));
      break;
    default:
      break;
  }
  return kind != kActNone;
}

int32_t IssueUnitAction(AiNode* node, int32_t kind, AiNode* target, PackedCell cell) {
  if (!target && (kind == kActMoveToDefend || kind == kActJoin || kind == kActReturnHome))
    return kind;
  if (AiUnitNode* n = AsUnitNode(node)) n->idleCount = 0;
  return UnitAction(node, kind, target, cell);
}

bool MoveOutOfContainer(AiNode* node, PackedCell cell) {
  AiNode* parent = node->parent;
  if (!parent || !parent->thing) return true;
  Thing* t = node->thing;
  if (!t) return false;
  char text[kIssueTextSize] = {};
  // A moored ship stands on the map already: only its node leaves the colony's.
  const bool moored = t->container == kNoThing;
  if (!moored && MoveIntoContainer(1, text, t->owner, kNoThing, node->thingId) != 0) return false;
  UnlinkChildNode(parent, node);
  AddChildNode(OwnRootNode(), node);
  if (!moored) MoveIntoContainer(2, text, t->owner, kNoThing, node->thingId);
  // A unit goes to the cell only when it can stand there: a ship taken out of a carrier beside
  // land stays on the water next to it instead of being set onto the land cell.
  auto* unit = dynamic_cast<Unit*>(t);
  if (PackedX(cell) != -1 &&
      !(unit && UnitCellCost(unit, PackedX(cell), PackedY(cell)) >= kImpassableCost)) {
    t->x = (PackedX(cell) * kWorldUnitsPerCell) << 16;
    t->y = (PackedY(cell) * kWorldUnitsPerCell) << 16;
  }
  return true;
}

int32_t MoveChildrenOut(AiNode* node, PackedCell cell) {
  int32_t moved = 0;
  for (AiNode* c = node->firstChild; c;) {
    AiNode* next = c->nextSibling;
    if (MoveOutOfContainer(c, cell)) ++moved;
    c = next;
  }
  return moved;
}

bool UnloadAll(AiNode* container) {
  AiNode* up = container->parent;
  if (!up) return true;
  if (container->thing && container->thing->container == kNoThing && up->thing &&
      up->thing->kind == kKindColony) {
    // A moored ship: its passengers step ashore onto the colony's cell and go in.
    for (AiNode* c = container->firstChild; c;) {
      AiNode* next = c->nextSibling;
      if (MoveOutOfContainer(c, NodeCell(up))) LoadIntoNode(up, c);
      c = next;
    }
    return true;
  }
  const ThingId upId = up->thing ? up->thingId : kNoThing;
  while (AiNode* c = container->firstChild) {
    UnlinkChildNode(container, c);
    AddChildNode(up, c);
    if (c->thing) MoveIntoContainer(2, nullptr, c->thing->owner, upId, c->thingId);
  }
  return true;
}

bool LoadIntoNode(AiNode* container, AiNode* node) {
  if (!container->thing || !node->thing) return false;
  char text[kIssueTextSize] = {};
  const int32_t seat = container->thing->owner;
  if (MoveIntoContainer(1, text, seat, container->thingId, node->thingId) != 0) return false;
  if (node->parent) UnlinkChildNode(node->parent, node);
  AddChildNode(container, node);
  MoveIntoContainer(2, text, seat, container->thingId, node->thingId);
  return true;
}

int32_t ResumeAiExplorer(Unit* unit) {
  if (!unit) return 0;
  AiUnitNode* n = AsUnitNode(FindNodeByThing(OwnRootNode(), unit));
  if (!n) return 0;
  if (n->retargetCount <= kRetargetLimit) {
    ++n->retargetCount;
    if (auto* order = dynamic_cast<UnitOrder*>(n->currentGoal)) RetargetExplorer(order);
  }
  return 1;
}

int32_t ResumeAiExplorerById(ThingId unitId) { return ResumeAiExplorer(FindUnit(unitId)); }

// ---- builders ----

AiNode* AddThingNode(Thing* thing, ThingId id, AiNode* root) {
  TreeIndex index(root);
  return AddIndexedNode(thing, id, &index, 0);
}

void RebuildAiNodeTrees(int32_t seat, int32_t refresh) {
  if (refresh == 0) ReleaseAiNodeTrees();
  TreeIndex own(OwnRootNode()), foreign(ForeignRootNode());
  const bool federatedNatives = PlayerNation(seat) == kNativeNation &&
                                FindPlayerFeature(seat, kFeatureNativeFederation) >= 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    Thing* t = e.thing;
    if (!t) continue;
    if (t->kind == kKindUnit && t->owner == seat &&
        static_cast<Unit*>(t)->unitClass == kClassShip)
      if (auto* ship = dynamic_cast<Ship*>(t)) spendShipUpgradePoints(ship);
    if (t->container != kNoThing) continue;
    if (t->kind != kKindColony && t->kind != kKindUnit) continue;
    if (const auto* v = dynamic_cast<const Village*>(t)) {
      if (federatedNatives ? (v->villageFlags & kVillageFederated) != 0
                           : VillageLikesSeat(v, seat))
        continue;
    }
    AddByRule(t, e.id, seat, refresh, &own, &foreign);
  }
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    Thing* t = e.thing;
    if (!t) continue;
    if (t->owner == seat && t->kind == kKindBuilding) {
      auto* b = dynamic_cast<Building*>(t);
      if (b && b->type == kCityCenterType)
        if (auto* c = dynamic_cast<AiColonyNode*>(own.Find(t->container))) c->cityCenter = b;
      continue;
    }
    if (t->owner == seat && t->kind == kKindLot) {
      AiNode* holder = own.Find(t->container);
      if (holder && holder->thing && holder->thing->kind == kKindColony)
        if (auto* c = dynamic_cast<AiColonyNode*>(holder)) c->store = static_cast<CommodityLot*>(t);
      continue;
    }
    if (t->kind != kKindColony && t->kind != kKindUnit) continue;
    if (const auto* v = dynamic_cast<const Village*>(t))
      if (VillageLikesSeat(v, seat)) continue;
    AddByRule(t, e.id, seat, refresh, &own, &foreign);
  }
  ReparentAiNodes();
}

namespace {
constexpr int32_t kColonySideCells = 2;
// Whether the cell lies on the ring of cells around a colony's 2 x 2 cells.
bool BesideColonyCell(PackedCell at, PackedCell colony) {
  const int32_t dx = PackedX(at) - PackedX(colony), dy = PackedY(at) - PackedY(colony);
  return dx >= -1 && dx <= kColonySideCells && dy >= -1 && dy <= kColonySideCells;
}

// The holder the node belongs under: its thing's container, or the colony it is moored at.
ThingId HolderIdOf(AiNode* node) {
  if (node->thing->container != kNoThing) return node->thing->container;
  const AiNode* colony = MooringColony(node);
  return colony ? colony->thingId : kNoThing;
}
}  // namespace

AiNode* MooringColony(AiNode* node) {
  Unit* unit = UnitOf(node);
  if (!unit || (unit->unitClass != kClassShip && unit->unitClass != kClassLeader) ||
      unit->container != kNoThing || unit->IsTravelling())
    return nullptr;
  const PackedCell at = NodeCell(node);
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling)
    if (IsKindOf(n, &kColonyNodeTag) && n->thing && n->thing->owner == unit->owner &&
        BesideColonyCell(at, NodeCell(n)))
      return n;
  return nullptr;
}

void ReparentAiNodes() {
  AiNode* root = OwnRootNode();
  TreeIndex index(root);
  // The walk's order is taken first, so a node moved during it is looked at once.
  std::vector<AiNode*> order;
  for (AiNode* n = root->firstChild; n;) {
    order.push_back(n);
    if (n->firstChild) {
      n = n->firstChild;
      continue;
    }
    while (n && !n->nextSibling) {
      n = n->parent;
      if (n == root) n = nullptr;
    }
    if (n) n = n->nextSibling;
  }
  for (AiNode* n : order) {
    if (!n->thing || !n->parent) continue;
    const ThingId holderId = HolderIdOf(n);
    if (n->parent->thingId == holderId) continue;
    AiNode* holder = index.Find(holderId);
    if (!holder) continue;
    // Never under itself or something it holds.
    bool inside = false;
    for (AiNode* a = holder; a; a = a->parent)
      if (a == n) inside = true;
    if (inside) continue;
    UnlinkChildNode(n->parent, n);
    AddChildNode(holder, n);
  }
}

void ReleaseAiNodeTrees() {
  for (AiNode* root : {OwnRootNode(), ForeignRootNode()}) {
    delete root->firstChild;
    root->firstChild = nullptr;
  }
}

void UpdateStrengthRings() {
  AiNode* own = OwnRootNode();
  AiNode* foreign = ForeignRootNode();
  auto update = [](AiNode* n, AiNode* hostile, AiNode* friendly) {
    ClearRings(n);
    n->AccumulateRings(hostile, 0);
    n->AccumulateRings(friendly, 1);
    n->score = RingScore(n);
  };
  for (AiNode* n = own->firstChild; n; n = n->nextSibling)
    if (IsKindOf(n, &kColonyNodeTag)) update(n, foreign, own);
  for (AiNode* n = own->firstChild; n; n = n->nextSibling)
    if (IsKindOf(n, &kMilitaryNodeTag)) update(n, foreign, own);
  for (AiNode* n = foreign->firstChild; n; n = n->nextSibling)
    if (IsKindOf(n, &kMilitaryNodeTag)) update(n, own, foreign);
}
