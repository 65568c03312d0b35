// A sea transfer is a choreography of unit orders under one goal: the unit walks to the shore
// while the carrier sails to the pickup cell; whichever arrives first is parked as Held until
// the other is done; then the unit boards, the carrier sails to the landing cell and the unit
// is set ashore at the carrier's place.
#include "ai/travel.h"

#include <algorithm>

#include "ai/goal_classes.h"
#include "ai/large_land.h"
#include "ai/planning.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "model/map_cells.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {

// Terrain bit that HasLandBit tests. Water is searched in cells 3..252 and land in 3..253; the
// coast search steps four cells diagonally and shifts ten cells sideways when it leaves 5..250.
constexpr uint8_t kLandBit = 0x04;
constexpr int32_t kFirstCell = 3;
constexpr int32_t kLastWaterCell = 252;
constexpr int32_t kLastLandCell = 253;
// Starting best distance: a carrier at 10000 or farther is never chosen.
constexpr int32_t kNoCarrierDistance = 10000;
constexpr int32_t kCoastStep = 4;
constexpr int32_t kBorderShift = 10;
constexpr int32_t kBorderLow = 5;
constexpr int32_t kBorderHigh = 250;
// A coast search whose start has x + y below 255 begins on the forward side.
constexpr int32_t kForwardHalf = 255;
// Every cell settles within four restarts; the bound only guards against a corrupt waypoint.
constexpr int32_t kMaxCoastRestarts = 16;

int32_t Seat() { return GetStrategicRecord().player; }

// The cell's terrain byte carries the land bit (an unreadable cell does not).
bool HasLandBit(int32_t x, int32_t y) {
  const int32_t t = GetCellTerrain(x, y);
  // Negative terrain values are rejected first, so a border or unreadable cell never counts as
  // land.
  return t >= 0 && (t & kLandBit);
}

bool IsSeen(int32_t x, int32_t y) { return IsCellSeen(Seat(), x, y) > 0; }

// The carrier the node sits in, or null.
AiNode* CarrierHolding(const AiNode* unit) {
  AiNode* p = unit ? unit->parent : nullptr;
  // Only a parent of the leader class counts as a carrier; any other parent gives null.
  return UnitClassOfNode(p) == kClassLeader ? p : nullptr;
}

int32_t ActionOfNode(const AiNode* node) {
  if (!IsKindOf(node, &kUnitNodeTag)) return kActNone;
  // A current goal that is null or not a UnitGoal gives kActNone, the same as an idle unit.
  const auto* g = dynamic_cast<const UnitGoal*>(static_cast<const AiUnitNode*>(node)->currentGoal);
  return g ? g->action : kActNone;
}

void EndCurrentGoal(AiNode* node) {
  if (!IsKindOf(node, &kUnitNodeTag)) return;
  if (AiGoal* g = static_cast<AiUnitNode*>(node)->currentGoal) SetGoalStatus(g, kGoalEnded);
}

// The last leg of a journey: the goal's action into its target, or to its cell.
UnitOrder* LandOrder(const UnitGoal* goal, AiNode* unit) {
  // Role 2 is the last leg; TravelGoal::OnChildStatus treats its success as arrival.
  if (goal->target) return new UnitOrder(2, unit, goal->action, goal->target);
  return new UnitOrder(2, unit, goal->action, goal->cell);
}

}  // namespace

// ---- helpers ----

PackedCell FindCoastalWater(PackedCell cell) {
  const int32_t x = PackedX(cell), y = PackedY(cell);
  // Searches rings of growing radius. At r = 1 the inner bound is -1, so the centre cell (d = 0)
  // is tested too; at r = 2 only cells with squared distance 2..4 are tested, since d = 1 belonged
  // to ring 1.
  for (int32_t r = 1; r <= kCoastalWaterRadius; ++r) {
    // Cells of the smaller discs were looked at before: only the new ring is tested, in the
    // same order, which finds the same first cell.
    const int32_t outer = r * r, inner = r == 1 ? -1 : (r - 1) * (r - 1);
    const int32_t c0 = std::max(x - r, kFirstCell), c1 = std::min(x + r, kLastWaterCell);
    const int32_t k0 = std::max(y - r, kFirstCell), k1 = std::min(y + r, kLastWaterCell);
    for (int32_t c = c0; c <= c1; ++c)
      for (int32_t k = k0; k <= k1; ++k) {
        const int32_t d = (c - x) * (c - x) + (k - y) * (k - y);
        if (d > outer || d <= inner) continue;
        // The cell must be ocean, seen by the computer player's seat and next to a cell with the
        // land bit on one of its four sides.
        if ((GetCellTerrain(c, k) & kTerrainClassMask) != kTerrainOcean || !IsSeen(c, k)) continue;
        if (HasLandBit(c - 1, k) || HasLandBit(c, k - 1) || HasLandBit(c + 1, k) || HasLandBit(c, k + 1))
          return PackCell(c, k);
      }
  }
  return NoCell;
}

PackedCell FindSeenLandNear(PackedCell cell) {
  const int32_t x = PackedX(cell), y = PackedY(cell);
  const int32_t c0 = std::max(x - 1, kFirstCell), c1 = std::min(x + 1, kLastLandCell);
  const int32_t k0 = std::max(y - 1, kFirstCell), k1 = std::min(y + 1, kLastLandCell);
  // Scans the 3×3 block column by column and returns the first seen cell with the land bit.
  for (int32_t c = c0; c <= c1; ++c)
    for (int32_t k = k0; k <= k1; ++k)
      if (IsSeen(c, k) && HasLandBit(c, k)) return PackCell(c, k);
  return NoCell;
}

AiNode* FindIdleCarrier(PackedCell cell, int32_t minimumLevel, int32_t* costOut) {
  AiNode* best = nullptr;
  int32_t bestDistance = kNoCarrierDistance;
  for (AiNode* n : OwnShipsOnMap(kClassLeader)) {
    // A carrier with children is already holding units and is skipped.
    if (n->firstChild) continue;
    const int32_t action = ActionOfNode(n);
    // Only carriers that are idle or exploring may be taken.
    if (action != kActNone && action != kActExploreDiscover && action != kActExploreSettle &&
        action != kActExploreAround)
      continue;
    // A minimum level of 0 accepts every level.
    if (minimumLevel != 0 && n->Level() < minimumLevel) continue;
    const PackedCell at = NodeCell(n);
    const int32_t d = DistanceToCell(PackedX(at), PackedY(at), cell);
    // The strict comparison keeps the earlier carrier in list order when distances tie. The
    // straight-line distance chooses the carrier; only the winner's route cost is computed.
    if (d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  if (costOut) *costOut = best ? RouteCostToCell(best, NodeCell(best), cell) : kNoCarrierCost;
  return best;
}

// ---- travel ----

TravelGoal::TravelGoal(int32_t role, AiNode* unit, PackedCell cell)
    : UnitGoal(role, unit, kActMoveTo, cell) {
  PlanTravel(this, unit);
}

TravelGoal::TravelGoal(int32_t role, AiNode* unit, AiNode* target, int32_t action)
    : UnitGoal(role, unit, action, target) {
  PlanTravel(this, unit);
}

void PlanTravel(TravelGoal* goal, AiNode* unit) {
  if (!unit) {
    goal->status = kGoalAbortAsked;
    return;
  }
  bool far = false, blocked = false, aboard = false;
  // Carriers and ships sail: neither walks nor boards a carrier to get somewhere.
  const int32_t unitClass = UnitClassOfNode(unit);
  // Leaders and ships skip every test and go straight to the land order.
  if (unitClass != kClassLeader && unitClass != kClassShip) {
    if (CarrierHolding(unit)) {
      aboard = true;
    } else {
      const PackedCell at = NodeCell(unit);
      far = DistanceToCell(PackedX(at), PackedY(at), goal->cell) > kLandJourneyCells;
      // The over-land reachability test runs only for a unit within the land-journey range.
      if (!far) blocked = IsUnreachableOverLand(at, goal->cell) != 0;
    }
  }
  // A far or aboard unit whose transfer cannot be made falls through to the land order. A blocked
  // one is aborted below.
  if (far || blocked || aboard) {
    if (SeaTransferGoal* t = CreateSeaTransfer(1, unit, goal->cell, 0)) {
      AttachChild(goal, t);
      return;
    }
  }
  if (blocked) {
    goal->status = kGoalAbortAsked;
    return;
  }
  // Any container is left before the role-2 land order is attached.
  MoveOutOfContainer(unit, NoCell);
  AttachChild(goal, LandOrder(goal, unit));
}

void TravelGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus != kGoalEnded && newStatus != kGoalAchieved) return;
  // Role 1 is the sea transfer. Whether it was achieved or ended, a surviving unit goes on to the
  // land order.
  if (child->role == 1) {
    if (AiNode* u = UnitOfGoal(child))
      AttachChild(this, LandOrder(this, u));
    else
      SetGoalStatus(this, kGoalEnded);
  } else if (child->role == 2 && newStatus == kGoalAchieved) {
    SetGoalStatus(this, kGoalAchieved);
  }
}

int32_t TravelGoal::Think(int32_t pass) {
  int32_t result = AiGoal::Think(pass);
  // On pass 1, a goal with no children left ends itself. This covers a land order that ended
  // without success, which OnChildStatus ignores.
  if (pass == 1 && !children && status != kGoalEnded) {
    SetGoalStatus(this, kGoalEnded);
    result = 1;
  }
  return result;
}

// ---- sea transfer ----

SeaTransferGoal* CreateSeaTransfer(int32_t role, AiNode* unit, PackedCell destination,
                                   int32_t minimumLevel) {
  // The landing cell is coastal water near the destination; with none there is no transfer.
  const PackedCell landing = FindCoastalWater(destination);
  if (landing == NoCell) return nullptr;
  // A unit already aboard gives a transfer whose pickup and landing cells are the same. Its
  // carrier sails straight to the landing as leg 5.
  if (AiNode* carrier = CarrierHolding(unit)) {
    auto* t = new SeaTransferGoal(role, unit, destination);
    t->pickupCell = t->landingCell = landing;
    // The carrier's current goal is ended before it gets the new order.
    EndCurrentGoal(carrier);
    AttachChild(t, new UnitOrder(5, carrier, kActMoveTo, landing));
    return t;
  }
  const PackedCell pickup = FindCoastalWater(NodeCell(unit));
  if (pickup == NoCell) return nullptr;
  AiNode* carrier = FindIdleCarrier(pickup, minimumLevel, nullptr);
  if (!carrier) return nullptr;
  // The unit is on the map when its thing lies in no container.
  const bool onMap = unit->thing && unit->thing->container == kNoThing;
  const PackedCell shore = FindSeenLandNear(pickup);
  // A walk needs a shore cell to walk to.
  if (onMap && shore == NoCell) return nullptr;
  auto* t = new SeaTransferGoal(role, unit, destination);
  t->pickupCell = pickup;
  t->landingCell = landing;
  EndCurrentGoal(carrier);
  if (onMap) {
    AttachChild(t, new UnitOrder(2, unit, kActMoveTo, shore));
  } else {
    // A unit inside a container gets a Held placeholder with role -1, so no walk leg (role 2)
    // exists. OnChildStatus sees that the walk is missing when the carrier arrives.
    auto* held = new UnitOrder(-1, unit, kActCommitted, static_cast<AiNode*>(nullptr));
    held->status = kGoalHeld;
    AttachChild(t, held);
  }
  AttachChild(t, new UnitOrder(3, carrier, kActMoveTo, pickup));
  return t;
}

void SeaTransferGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  const int32_t leg = child->role;
  if (newStatus == kGoalEnded) {
    // A failed sail is retried: leg 5 becomes leg 6 to the landing cell, and leg 6 becomes leg 7
    // back to the pickup. A failed leg 7 or any other failed leg ends the transfer.
    if (leg == 5 || leg == 6) {
      AiNode* carrier = CarrierHolding(unit);
      if (!NodeAlive(unit) || !carrier) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      AttachChild(this, new UnitOrder(leg == 5 ? 6 : 7, carrier, kActMoveTo,
                                      leg == 5 ? landingCell : pickupCell));
      return;
    }
    SetGoalStatus(this, kGoalEnded);
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (leg) {
    case 2:
    case 3: {
      // The leg that arrives first parks as Held until the other one is done.
      child->status = kGoalHeld;
      // With no walk leg, the placeholder is removed and the unit is set out to walk to the shore.
      // That new walk is not Held yet, so the join below waits for it.
      if (!FindChildGoal(this, 2)) {
        const PackedCell shore = FindSeenLandNear(pickupCell);
        if (!unit || shore == NoCell) {
          SetGoalStatus(this, kGoalEnded);
          return;
        }
        if (IsKindOf(unit, &kUnitNodeTag))
          if (AiGoal* held = static_cast<AiUnitNode*>(unit)->currentGoal)
            held->status = kGoalRemoved;
        MoveOutOfContainer(unit, NoCell);
        AttachChild(this, new UnitOrder(2, unit, kActMoveTo, shore));
      }
      AiGoal* walk = FindChildGoal(this, 2);
      AiGoal* sail = FindChildGoal(this, 3);
      // Once both walk and sail are Held, the unit joins the carrier as leg 4.
      if (walk && sail && walk->status == kGoalHeld && sail->status == kGoalHeld) {
        walk->status = kGoalRemoved;
        AttachChild(this, new UnitOrder(4, unit, kActJoin, UnitOfGoal(sail)));
      }
      break;
    }
    case 4: {
      AiNode* carrier = CarrierHolding(unit);
      // The carrier from the sail leg is preferred over the unit's container, and that leg is
      // removed.
      if (AiGoal* sail = FindChildGoal(this, 3)) {
        carrier = UnitOfGoal(sail);
        sail->status = kGoalRemoved;
      }
      if (!carrier) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      AttachChild(this, new UnitOrder(5, carrier, kActMoveTo, landingCell));
      break;
    }
    case 5:
    case 6:
      // Legs 5 and 6 set the unit ashore at the landing; leg 7 sets it out at the pickup but ends
      // the transfer.
      if (unit) MoveOutOfContainer(unit, NoCell);
      SetGoalStatus(this, kGoalAchieved);
      break;
    case 7:
      if (unit) MoveOutOfContainer(unit, NoCell);
      SetGoalStatus(this, kGoalEnded);
      break;
    default:
      break;
  }
}

// ---- coast search ----

CoastSearchGoal::CoastSearchGoal(int32_t role, AiNode* carrier)
    : UnitGoal(role, carrier, kActNone, NodeCell(carrier)) {
  int32_t x = 0, y = 0;
  // Large land near the carrier becomes the target at once. Otherwise the first waypoint is
  // stepped from the carrier's cell.
  if (FindLargeLandNear(cell, &x, &y)) {
    cell = PackCell(x, y);
  } else {
    if (PackedX(cell) + PackedY(cell) < kForwardHalf) searchSide = kSideForward;
    StepAlongCoast(this);
  }
  AttachChild(this, new UnitOrder(searchSide, carrier, kActMoveTo, cell));
}

int32_t StepAlongCoast(CoastSearchGoal* goal) {
  int32_t x = PackedX(goal->cell), y = PackedY(goal->cell);
  int32_t restarts = 0;
  // Each border hit shifts the cell and flips the side. Example: forward from (250,100) gives
  // (254,104); x exceeds 250, so it becomes (244,114) going back, and the next step gives
  // (240,110), after one restart.
  for (; restarts <= kMaxCoastRestarts; ++restarts) {
    if (goal->searchSide == kSideBack) {
      x -= kCoastStep;
      y -= kCoastStep;
    } else {
      x += kCoastStep;
      y += kCoastStep;
    }
    if (y < kBorderLow) {
      y += kBorderShift;
      x -= kBorderShift;
      goal->searchSide = kSideForward;
    } else if (x < kBorderLow) {
      y -= kBorderShift;
      x += kBorderShift;
      goal->searchSide = kSideForward;
    } else if (y > kBorderHigh) {
      y -= kBorderShift;
      x += kBorderShift;
      goal->searchSide = kSideBack;
    } else if (x > kBorderHigh) {
      y += kBorderShift;
      x -= kBorderShift;
      goal->searchSide = kSideBack;
    } else {
      break;
    }
  }
  goal->cell = PackCell(x, y);
  return restarts;
}

void CoastSearchGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus != kGoalEnded && newStatus != kGoalAchieved) return;
  const PackedCell at = NodeCell(unit);
  // Role 1 is the explore order. If the diagonal cell ahead has no land bit, the search steps on
  // and sails. Otherwise exploring continues.
  if (child->role == 1) {
    const int32_t step = searchSide == kSideForward ? 1 : -1;
    if (!HasLandBit(PackedX(at) + step, PackedY(at) + step)) {
      StepAlongCoast(this);
      AttachChild(this, new UnitOrder(searchSide, unit, kActMoveTo, cell));
    } else {
      child->status = kGoalActive;
    }
    return;
  }
  int32_t x = 0, y = 0;
  if (!FindLargeLandNear(at, &x, &y)) {
    // A sail that failed (no route, or still under way late in the turn) moves on to the next
    // waypoint too: a waypoint the carrier cannot reach would hold it for the rest of the game.
    if (at == cell || newStatus == kGoalEnded) {
      StepAlongCoast(this);
      // The sail order is reused: its cell is moved to the new waypoint and it is set active
      // again.
      if (auto* sail = dynamic_cast<UnitGoal*>(child)) sail->cell = cell;
    }
    child->status = kGoalActive;
    return;
  }
  // Land smaller than kSettleLandCells is explored instead of chosen.
  if (LandMassSize(x, y, kSettleLandCells, 0) < kSettleLandCells) {
    AttachChild(this, new UnitOrder(1, unit, kActExploreDiscover, static_cast<AiNode*>(nullptr)));
    return;
  }
  cell = PackCell(x, y);
  SetGoalStatus(this, kGoalAchieved);
}

// ---- landing ----

LandingGoal::LandingGoal(int32_t role) : AiGoal(role) {
  // The request asks for one leader-class unit from anywhere as role 1.
  priority = 95;
  AttachChild(this, new CommitRequest(1, kClassLeader, kScopeAnywhere, nullptr, 0));
}

void LandingGoal::OnChildStatus(AiGoal* child, int32_t) {
  if (child->role == 1) {
    if (AiNode* carrier = UnitOfGoal(child))
      AttachChild(this, new CoastSearchGoal(2, carrier));
    else
      SetGoalStatus(this, kGoalEnded);
  } else if (child->role == 2) {
    auto* search = dynamic_cast<CoastSearchGoal*>(child);
    if (!search || !search->unit) {
      SetGoalStatus(this, kGoalEnded);
      return;
    }
    const PackedCell at = NodeCell(search->unit);
    // The carrier's position is stored as x and y halves. Its children are then moved out toward
    // the search's cell.
    landingCell[0] = int16_t(PackedX(at));
    landingCell[1] = int16_t(PackedY(at));
    MoveChildrenOut(search->unit, search->cell);
    SetGoalStatus(this, kGoalAchieved);
  }
}
