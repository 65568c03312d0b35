// Container chains are walked at most as many steps as there are things, so a cycle (only
// possible in damaged data) ends the walk.
//
// Positions and points are integer arithmetic in a fixed order: computer-run seats move on
// every machine, so every machine must get the same steps.
#include "rules/unit_movement.h"

#include "engine/startup.h"
#include "engine/strings.h"
#include "model/building.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "model/message_lists.h"
#include "rules/auto_behaviour.h"
#include "rules/combat.h"
#include "rules/host.h"
#include "rules/map_sites.h"
#include "rules/move_commands.h"
#include "rules/native_attacks.h"
#include "rules/routes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

// Reset to empty at the start of each AdvanceAlongRoute call, then grown one cell at a time by
// AddSeenCell, so it covers only the cells that call revealed.
Rect NewlySeenRect = {0, 0, 0, 0};
// Set only when a step reveals a cell, just before the explore record for that unit is queued.
ThingId DiscoveringUnitId = kNoThing;

namespace {
// A cost at or above this blocks a step; UnitCellCost also returns it for hostile cells when the
// unit's order is automatic.
constexpr int32_t kImpassable = 200;
// Returned by UnitCellCost for any cell outside the band 4..252, so it counts as impassable too.
constexpr int32_t kOffEdgeCost = 201;
constexpr int32_t kEdgeLow = 4, kEdgeHigh = 252;      // cells a unit may stand on
constexpr int32_t kRevealLow = 2, kRevealHigh = 253;  // cells a unit may reveal
constexpr int32_t kStepLength = 5;                    // world units per step
constexpr int32_t kMargin = 50;                       // class 0 keeps clear of impassable cells
// Offsets inside the unit's own cell that a class-0 unit is set back to when the neighbour cell on
// that side is impassable: kMarginLow for the low side, kMarginHigh for the high side.
constexpr int32_t kMarginLow = 51, kMarginHigh = 77;
constexpr int32_t kMarginFar = kWorldUnitsPerCell - kMargin;
// Bytes of an explore record: the command header, then the cell x at byte 4 and the cell y at byte
// 5.
constexpr int32_t kExploreSize = 6;
constexpr int32_t kFractionMask = 0xffff;
// Route points are cells, so a unit following a route aims at the middle of each point's cell.
constexpr int32_t kCellCentre = kWorldUnitsPerCell / 2;
// Reason codes of SetTravelling, for the reader; they change nothing.
constexpr int32_t kTravelInContainer = 4;
// Passed with a set flag for a unit taking an order step, while kTravelInContainer goes with a
// cleared flag.
constexpr int32_t kTravelOrder = 1;

// The cost of the cell's terrain for a move class, looked up through the terrain's column in the
// move-cost table.
int32_t ClassCost(int32_t moveClass, int32_t cellX, int32_t cellY) {
  return MoveCost(moveClass, GetMoveCostColumn(0, 0, GetCellTerrain(cellX, cellY)));
}

// Sets the integer part of a 16.16 coordinate, keeping the fraction.
int32_t WithInteger(int32_t fixed, int32_t integer) {
  return int32_t(uint32_t(integer) << 16) | (fixed & kFractionMask);
}

// A one-cell rect from (x, y) to (x + 1, y + 1), merged into NewlySeenRect.
void AddSeenCell(int32_t x, int32_t y) {
  const Rect cell{int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
  RectUnion(&NewlySeenRect, &cell);
}

// Marks the 3 x 3 cells around a newly entered cell (and the footprints of buildings there)
// seen by the owner; true when any of them was new.
bool RevealAround(int32_t owner, int32_t cellX, int32_t cellY) {
  // The seen byte keeps one bit per seat, so the owner must index a bit below kSeenSeats or the
  // game stops with a fatal error.
  if (owner < 0 || owner >= kSeenSeats) FatalError(18, "Bad This Owned By\n");
  const uint8_t bit = uint8_t(1u << owner);
  bool any = false;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t x = cellX + dx, y = cellY + dy;
      // Cells outside 2..253 are never revealed, even when they lie next to a unit standing at the
      // edge.
      if (x < kRevealLow || x > kRevealHigh || y < kRevealLow || y > kRevealHigh) continue;
      uint8_t* cell = GetCellRef(x, y);
      // An already-seen cell is skipped as a whole, so a building's footprint is revealed only
      // when one of its cells is newly seen here.
      if (cell[kCellSeen] & bit) continue;
      SetSeenBit(cell, bit);
      AddSeenCell(x, y);
      any = true;
      // Only cells flagged as built can hold a building, which spares a building lookup on every
      // other cell.
      if (!(cell[kCellFlags] & kCellBuilt)) continue;
      Building* b = FindBuildingAtCell(x, y);
      int32_t width = 0, height = 0;
      if (!b || !BuildingFootprint(b->type, &width, &height)) continue;
      const int32_t bx = CellOf(b->x), by = CellOf(b->y);
      for (int32_t fy = by; fy < by + height; ++fy)
        for (int32_t fx = bx; fx < bx + width; ++fx)
          if (SetCellSeen(owner, fx, fy) == 0) AddSeenCell(fx, fy);
    }
  return any;
}
}  // namespace

// Cells are tested in order: off the edge gives 201, then a hostile cell blocks only a unit under
// the automatic order, and otherwise the move class's terrain cost applies. For example, cell (3,
// 10) gives 201 whatever the terrain.
int32_t UnitCellCost(Unit* unit, int32_t cellX, int32_t cellY) {
  if (cellX < kEdgeLow || cellX > kEdgeHigh || cellY < kEdgeLow || cellY > kEdgeHigh)
    return kOffEdgeCost;
  if (unit->GetOrder() == kOrderAutomatic && (GetCellRef(cellX, cellY)[kCellFlags] & kCellHostile))
    return kImpassable;
  return ClassCost(unit->GetMoveClass(), cellX, cellY);
}

// Samples n points on the line, where n is the integer square root of the squared cell distance.
// For cdx 3 and cdy 4, n is 5 and each sample adds a fifth of the offset. The start cell is never
// tested, and when the target shares the unit's cell n is 0 and the result is true.
bool IsStraightPathClear(Unit* unit) {
  const int32_t cdx = unit->targetX / kWorldUnitsPerCell - CellOf(unit->x);
  const int32_t cdy = unit->targetY / kWorldUnitsPerCell - CellOf(unit->y);
  const int64_t n = ISqrt64(uint64_t(int64_t(cdx) * cdx + int64_t(cdy) * cdy));
  for (int64_t i = 1; i <= n; ++i) {
    // In 64 bits: the 16.16 offset of a long line does not fit 32. Division truncates.
    const int64_t px = int64_t(unit->x) + (int64_t(cdx) * kWorldUnitsPerCell * 65536 * i) / n;
    const int64_t py = int64_t(unit->y) + (int64_t(cdy) * kWorldUnitsPerCell * 65536 * i) / n;
    const int32_t cx = int32_t((px >> 16) / kWorldUnitsPerCell);
    const int32_t cy = int32_t((py >> 16) / kWorldUnitsPerCell);
    if (UnitCellCost(unit, cx, cy) >= kImpassable) return false;
  }
  return true;
}

ThingId FindAcceptingColony(Unit* unit) { return FindHostileColony(unit, 0, 0); }

namespace {
// The offsets, in world units, around a position at which a thing set out onto the map may
// stand, nearest ring first; each one's cell is passable for the move class.
struct SpotCandidate {
  int32_t dx, dy;
};
// Two rings of 9 offsets each, centre included, so the offset (0, 0) appears once per ring.
constexpr int32_t kSpotCandidates = 18;
int32_t SpotCandidates(int32_t moveClass, int32_t wx, int32_t wy,
                       SpotCandidate out[kSpotCandidates]) {
  int32_t counted = 0;
  for (int32_t ring : {75, 150})
    for (int32_t ox = -ring; ox <= ring; ox += ring)
      for (int32_t oy = -ring; oy <= ring; oy += ring) {
        const int32_t px = wx + ox, py = wy + oy;
        // Negative world positions are skipped before dividing, since truncating division would
        // put -1 in cell 0.
        if (px < 0 || py < 0) continue;
        const int32_t cx = px / kWorldUnitsPerCell, cy = py / kWorldUnitsPerCell;
        if (!IsOnMap(cx, cy) || ClassCost(moveClass, cx, cy) >= kImpassable) continue;
        out[counted++] = {ox, oy};
      }
  return counted;
}
}  // namespace

// A thing that is not a unit is tested with move class 1. Only the integer parts of x and y
// change, and each keeps its fraction.
int32_t NudgeToFreeSpot(Thing* thing) {
  const int32_t moveClass = thing->kind == kKindUnit ? thing->GetMoveClass() : 1;
  const int32_t wx = WorldInt(thing->x), wy = WorldInt(thing->y);
  SpotCandidate candidates[kSpotCandidates];
  const int32_t counted = SpotCandidates(moveClass, wx, wy, candidates);
  // With no passable candidate the thing stays where it is.
  if (counted == 0) return 0;
  SpotCandidate chosen = candidates[0];
  for (int32_t i = 0; i < counted; ++i) {
    const SpotCandidate& c = candidates[i];
    // The first candidate with no thing found within 10 world units is chosen. Reaching the (150,
    // 150) corner ends the search even when it is occupied, and if the loop finds nothing the
    // first passable candidate is used.
    if (FindThingNear(wx + c.dx, wy + c.dy, 10) == kNoThing || (c.dx == 150 && c.dy == 150)) {
      chosen = c;
      break;
    }
  }
  thing->x = WithInteger(thing->x, wx + chosen.dx);
  thing->y = WithInteger(thing->y, wy + chosen.dy);
  if (thing->kind == kKindUnit) {
    auto* unit = static_cast<Unit*>(thing);
    unit->targetX = int16_t(wx + chosen.dx);
    unit->targetY = int16_t(wy + chosen.dy);
  }
  return 1;
}

bool HasSpotToSetOut(int32_t moveClass, int32_t worldX, int32_t worldY) {
  SpotCandidate candidates[kSpotCandidates];
  return SpotCandidates(moveClass, worldX, worldY, candidates) > 0;
}

int32_t AdvanceAlongRoute(Unit* unit, int32_t budget) {
  // Cleared before any early return, so a call that does not move leaves an empty rect.
  NewlySeenRect = Rect{0, 0, 0, 0};
  // With no points left the unit stops travelling and can do nothing more this turn.
  if (unit->movesLeft < 1) {
    unit->SetTravellingFlag(0);
    return 0;
  }
  // An engaged unit does not move but keeps its travelling flag set.
  if (unit->unitFlags & kUnitEngaged) {
    unit->SetTravellingFlag(1);
    return 0;
  }
  // At its target the unit stops travelling only when it has no order, so a unit with an order
  // keeps the flag for the next order step.
  if (unit->AtTarget()) {
    if (unit->GetOrder() == kOrderNone) unit->SetTravellingFlag(0);
    return 1;
  }
  const ThingId ownId = unit->GetId();
  const bool keepsMargin = unit->GetMoveClass() == 0;
  // step only shrinks (see below) and is not reset between loop passes, so once it is shortened
  // near the target it stays short for the rest of the call.
  int32_t step = kStepLength;
  while (!unit->AtTarget() && unit->movesLeft >= 1 && budget >= 1) {
    const int32_t oldCellX = CellOf(unit->x), oldCellY = CellOf(unit->y);
    int32_t cost = kImpassable, moveX = 0, moveY = 0;
    // Attempt 0 heads straight for the target, attempt 1 moves along x only, and attempt 2 along y
    // only, so a unit blocked on one axis can slide along the other.
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
      const int32_t dx = attempt == 2 ? 0 : unit->targetX - WorldInt(unit->x);
      const int32_t dy = attempt == 1 ? 0 : unit->targetY - WorldInt(unit->y);
      // The remaining distance in whole world units. When len is 0, step becomes 0 and the block
      // test below ends the walk.
      const int32_t len = int32_t(ISqrt64(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy)));
      if (len < step) step = len;
      // The 16.16 move is step / len of the offset. For example, with step 5, len 10, dx 6 and dy
      // 8, the factor is 32768, so moveX is 3.0 and moveY is 4.0 world units.
      moveX = len ? (step * 65536 / len) * dx : 0;
      moveY = len ? (step * 65536 / len) * dy : 0;
      const int32_t nx = WorldInt(unit->x + moveX), ny = WorldInt(unit->y + moveY);
      const int32_t cellX = nx / kWorldUnitsPerCell, cellY = ny / kWorldUnitsPerCell;
      cost = UnitCellCost(unit, cellX, cellY);
      if (keepsMargin) {
        // sideX is -1 within 50 world units of the cell's low edge when not moving right, and 1
        // past kMarginFar when not moving left; sideY works the same way.
        const int32_t rx = nx % kWorldUnitsPerCell, ry = ny % kWorldUnitsPerCell;
        const int32_t sideX = (rx < kMargin && dx <= 0) ? -1 : (rx > kMarginFar && dx >= 0) ? 1 : 0;
        const int32_t sideY = (ry < kMargin && dy <= 0) ? -1 : (ry > kMarginFar && dy >= 0) ? 1 : 0;
        if (sideX != 0 || sideY != 0) {
          const int32_t costX = sideX ? UnitCellCost(unit, cellX + sideX, cellY) : 0;
          const int32_t costY = sideY ? UnitCellCost(unit, cellX, cellY + sideY) : 0;
          // An impassable neighbour on a side the unit is close to blocks this attempt, and the
          // unit is set back inside its own cell on that axis. This happens even if a later
          // attempt goes through.
          if (costX >= kImpassable || costY >= kImpassable) cost = kImpassable;
          const int32_t ownX = CellOf(unit->x) * kWorldUnitsPerCell;
          const int32_t ownY = CellOf(unit->y) * kWorldUnitsPerCell;
          if (costX >= kImpassable)
            unit->x = WithInteger(unit->x, ownX + (sideX < 0 ? kMarginLow : kMarginHigh));
          if (costY >= kImpassable)
            unit->y = WithInteger(unit->y, ownY + (sideY < 0 ? kMarginLow : kMarginHigh));
        }
      }
      if (cost < kImpassable) break;
    }
    // The walk stops on a zero step, on a blocked cell, or when the step costs more than the
    // points left.
    if (step == 0 || cost >= kImpassable || cost * step > unit->movesLeft) {
      // Too costly: for example, cost 3 times step 5 is 15, which is more than 10 points left. The
      // unit's points go to 0, its target becomes where it stands, and the result is 0.
      if (cost * step > unit->movesLeft) {
        Host().RequestNextUnitCheck();
        unit->movesLeft = 0;
        unit->SetTravellingFlag(0);
        unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
        return 0;
      }
      unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
      // Only a unit following a route looks for its route; other blocked units just stop.
      RouteRecord* route =
          unit->GetOrder() == kOrderFollowRoute ? FindRoute(kRouteOfUnit, ownId) : nullptr;
      if (route) {
        // Blocked on a route: plan again from here to its last point.
        const int32_t count = route->count > kRoutePoints ? kRoutePoints : route->count;
        const int32_t lastX = count ? route->points[count - 1][0] : route->goalX;
        const int32_t lastY = count ? route->points[count - 1][1] : route->goalY;
        const ThingId target = route->target;
        unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
        // The order is popped and the route cleared before MoveTo, which pushes a fresh
        // follow-route order with a fresh search that may cross unseen land.
        unit->PopOrder();
        IssueRouteClear(unit->owner, ownId);
        MoveTo(unit, target, lastX, lastY, 1, 1);
        return 2;
      }
      // A blocked unit standing on a hostile cell has that mark cleared and keeps travelling; any
      // other blocked unit stops travelling.
      const int32_t cellX = CellOf(unit->x), cellY = CellOf(unit->y);
      if (IsOnMap(cellX, cellY) && (GetCellRef(cellX, cellY)[kCellFlags] & kCellHostile))
        ClearCellHostile(cellX, cellY);
      else
        unit->SetTravellingFlag(0);
      break;
    }
    // The same cost times step comes out of both the unit's points and the frame budget. For
    // example, cost 2 at step 5 spends 10.
    unit->x += moveX;
    unit->y += moveY;
    Host().RequestNextUnitCheck();
    unit->movesLeft -= cost * step;
    budget -= cost * step;
    const int32_t cellX = CellOf(unit->x), cellY = CellOf(unit->y);
    // Revealing, encounters and route checks run only when the step enters a new cell.
    if (cellX == oldCellX && cellY == oldCellY) continue;
    if (RevealAround(unit->owner, cellX, cellY)) {
      DiscoveringUnitId = ownId;
      uint8_t record[kExploreSize] = {};
      SetCommandHeader(record, kCmdExplore, unit->owner);
      record[4] = uint8_t(cellX);
      record[5] = uint8_t(cellY);
      QueueCommand(record);
      RulesHooks().RefreshMapMarkers();
    }
    // Entering a cell next to a hostile colony or village starts an encounter with it.
    const ThingId place = FindAcceptingColony(unit);
    if (place != kNoThing) StartEncounter(ownId, place);
    if ((unit->unitFlags & kUnitHasOrders) && unit->GetOrder() == kOrderFollowRoute) {
      const RouteRecord* route = FindRoute(kRouteOfUnit, ownId);
      Thing* target = route && route->target != kNoThing ? FindThing(route->target) : nullptr;
      // When the followed thing no longer stands at the route's goal cell, a new path is planned
      // toward it. Setting the target to the unit's own spot ends the step toward the old route.
      if (target && (CellOf(target->x) != route->goalX || CellOf(target->y) != route->goalY)) {
        // The thing followed has moved: plan toward where it stands now.
        MoveToDefault(unit, route->target, CellOf(target->x), CellOf(target->y));
        unit->SetMoveTarget(WorldInt(unit->x), WorldInt(unit->y));
      }
    }
  }
  // The unit's points ran out before the frame's budget did. For example, with budget 30 and 20
  // points, after 20 are spent the budget is 10 against 0 points, so the turn's moves end and the
  // result is 0.
  if (budget > unit->movesLeft) {
    Host().RequestNextUnitCheck();
    unit->movesLeft = 0;
    unit->SetTravellingFlag(0);
    return 0;
  }
  return 2;
}

int32_t MoveTo(Unit* unit, ThingId target, int32_t cellX, int32_t cellY, int32_t freshSearch,
               int32_t allowUnseen) {
  const int32_t order = unit->GetOrder();
  // Orders 1 and 2 are left untouched, and the order value itself is the result.
  if (order == 1 || order == 2) return order;
  const ThingId ownId = unit->GetId();
  char text[kIssueTextSize];
  // A first call in mode 1 checks whether the unit can enter the target now. Only when it reports
  // kMoveDone does the mode-2 call run, and that call's result is returned.
  if (MoveIntoContainer(1, text, unit->owner, target, ownId) == kMoveDone)
    return MoveIntoContainer(2, text, unit->owner, target, ownId);
  const int32_t ownX = CellOf(unit->x), ownY = CellOf(unit->y);
  // Either the unit's own cell or the goal cell being hostile sends the unit straight there, with
  // no path search.
  const bool hostile = (GetCellByte(kCellFlags, ownX, ownY) > 0 &&
                        (GetCellByte(kCellFlags, ownX, ownY) & kCellHostile)) ||
                       (GetCellByte(kCellFlags, cellX, cellY) > 0 &&
                        (GetCellByte(kCellFlags, cellX, cellY) & kCellHostile));
  if (hostile)
    return ApplyMoveUnit(2, text, unit->owner, ownId, cellX * kWorldUnitsPerCell + 64,
                         cellY * kWorldUnitsPerCell + 64);
  // The unit is set travelling and given the follow-route order before the request is filed.
  // PathSearchStep then runs one search step, and its result is returned.
  unit->SetTravellingFlag(1);
  unit->PushOrder(kOrderFollowRoute);
  PathRequest(kRouteOfUnit, allowUnseen, freshSearch, unit->owner, ownId, target,
              unit->GetMoveClass(), ownX, ownY, cellX, cellY);
  return PathSearchStep();
}

int32_t MoveToDefault(Unit* unit, ThingId target, int32_t cellX, int32_t cellY) {
  return MoveTo(unit, target, cellX, cellY, 1, 1);
}

int32_t RouteCostTo(Unit* unit, Thing* other) {
  if (!other) return -1;
  // A new thing id serves as the request key, so the query cannot collide with any unit's own
  // request.
  const ThingId key = NewThingId(unit->owner);
  const int32_t moveClass = unit->GetMoveClass();
  PathRequest(kRouteOfUnit, 0, 0, unit->owner, key, kNoThing, moveClass, CellOf(unit->x),
              CellOf(unit->y), CellOf(other->x), CellOf(other->y));
  // Drives the path finder until the request is found or fails, or until a drain step reports no
  // more work; in that last case the result is -1.
  for (;;) {
    const int32_t state = PathRequestState(key);
    if (state == kPathFound || state == kPathFailed) break;
    if (PathDrainStep() == 0) break;
  }
  // The fresh key names no unit, so the found route stays with the path finder: it never
  // enters the table nor travels.
  return PathRequestState(key) == kPathFound ? RouteCost(moveClass, key) : -1;
}

namespace {
// The route step of order 4 at the target; false when the frame must end without moving.
bool StepAlongRoute(Unit* unit, ThingId ownId) {
  RouteRecord* route = FindRoute(kRouteOfUnit, ownId);
  if (!route) return true;
  // The point count is clamped to the array size. A missing or empty route leaves the unit's
  // target as it is and lets movement go on.
  const int32_t count = route->count > kRoutePoints ? kRoutePoints : route->count;
  if (count == 0) return true;
  const int32_t cellX = CellOf(unit->x), cellY = CellOf(unit->y);
  int32_t at = -1;
  // The first point whose cell is the unit's cell wins, so a route that crosses itself is matched
  // at its earlier point.
  for (int32_t j = 0; j < count && at < 0; ++j)
    if (route->points[j][0] == cellX && route->points[j][1] == cellY) at = j;
  auto centreOf = [&](int32_t j) {
    unit->SetMoveTarget(route->points[j][0] * kWorldUnitsPerCell + kCellCentre,
                        route->points[j][1] * kWorldUnitsPerCell + kCellCentre);
  };
  if (at < 0) {
    // Off the route: head for the point after the last one stood on.
    const int32_t next = unit->waypoint + 1 < count ? unit->waypoint + 1 : count - 1;
    centreOf(next);
    return true;
  }
  if (at < count - 1) {
    centreOf(at + 1);
    // Recorded after aiming at the next point, so that an off-route unit can later resume from
    // here.
    unit->waypoint = uint8_t(at);
    return true;
  }
  // The last point: enter the route's target thing, if it has one, and end the route.
  if (route->target != kNoThing) {
    Thing* target = FindThing(route->target);
    // When the target thing is gone, the route and the order are kept and the frame ends without
    // moving.
    if (!target) return false;
    // A city-centre building is not entered itself; the unit enters the thing that contains it.
    if (target->kind == kKindBuilding && target->GetType() == kCityCenterType)
      route->target = target->container;
    char text[kIssueTextSize];
    // Here the mode-2 call runs only when the mode-1 check returns 0.
    if (MoveIntoContainer(1, text, unit->owner, route->target, ownId) == 0)
      MoveIntoContainer(2, text, unit->owner, route->target, ownId);
  }
  IssueRouteClear(unit->owner, ownId);
  unit->SetOrder(kOrderNone);
  return true;
}
}  // namespace

int32_t UpdateMovement(Unit* unit, ThingId ownId, int32_t budget) {
  // A carried unit never moves on its own, and its travelling flag is cleared.
  if (unit->container != kNoThing) {
    unit->SetTravelling(kTravelInContainer, 0);
    return 0;
  }
  if (unit->unitFlags & kUnitHasOrders) {
    if (unit->GetOrder() == kOrderNone) {
      // An empty order takes the next one from the unit's order stack. Only when that one is empty
      // too are the has-orders and travelling flags cleared.
      unit->PopOrder();
      if (unit->GetOrder() == kOrderNone) {
        unit->SetHasOrders(0);
        unit->SetTravellingFlag(0);
      }
    }
    if (unit->AtTarget()) {
      // The orders are checked one after another, so an order set by RunAutoBehaviour or
      // ScoutRandomTarget is acted on in this same frame.
      if (unit->GetOrder() == kOrderAutomatic) {
        unit->SetTravelling(kTravelOrder, 1);
        RunAutoBehaviour(unit);
      }
      if (unit->GetOrder() == kOrderExplore) ScoutRandomTarget(unit);
      if (unit->GetOrder() == kOrderFollowRoute) {
        unit->SetTravelling(kTravelOrder, 1);
        if (!StepAlongRoute(unit, ownId)) return 0;
      }
    }
  }
  const int32_t result = AdvanceAlongRoute(unit, budget);
  const int32_t request = PathRequestState(ownId);
  // A queued or retried path request keeps the unit travelling whatever AdvanceAlongRoute did.
  if (request == 1 || request == 2) unit->SetTravelling(kTravelOrder, 1);
  return uint16_t(result);
}

bool IsMovementIdle(Unit* unit, ThingId ownId, bool requestsPending, int32_t* result) {
  // Mirrors UpdateMovement branch by branch: each flag it would write must already hold.
  const bool travelling = (unit->unitFlags & kUnitTravelling) != 0;
  *result = 0;
  // In a container UpdateMovement only clears travelling, so the unit is idle when the flag is
  // already clear.
  if (unit->container != kNoThing) return !travelling;
  const int32_t order = unit->GetOrder();
  const bool atTarget = unit->AtTarget();
  if (unit->unitFlags & kUnitHasOrders) {
    // An empty order under has-orders would be popped, which is a change.
    if (order == kOrderNone) return false;
    if (atTarget && (order == kOrderAutomatic || order == kOrderExplore ||
                     order == kOrderFollowRoute))
      return false;
  }
  // The end of UpdateMovement sets a unit with a queued request travelling.
  bool mayStart = false;
  if (!travelling && requestsPending) {
    const int32_t request = PathRequestState(ownId);
    mayStart = request == kPathQueued || request == kPathRetry;
  }
  // With no points AdvanceAlongRoute only clears travelling, so the unit is idle when the flag is
  // clear and no request would set it again.
  if (unit->movesLeft < 1) return !travelling && !mayStart;
  // mayStart needs a cleared flag, so an engaged unit that is travelling has nothing pending.
  if (unit->unitFlags & kUnitEngaged) return travelling;
  if (!atTarget) return false;
  *result = 1;
  // At the target the result is 1, and only a unit with no order has its travelling flag cleared.
  return !(order == kOrderNone && travelling) && !mayStart;
}

void StopUnit(Unit* unit) {
  if (!unit) return;
  const int32_t order = unit->GetOrder();
  // A unit with order none still has its target reset and its travelling flag cleared. Its
  // has-orders flag is left as it is.
  if (order != kOrderFollowRoute && order != kOrderAutomatic && order != kOrderNone) return;
  if (order == kOrderFollowRoute) IssueRouteClear(unit->owner, unit->GetId());
  if (order != kOrderNone) {
    unit->SetHasOrders(0);
    unit->SetOrder(kOrderNone);
  }
  unit->targetX = int16_t(WorldInt(unit->x));
  unit->targetY = int16_t(WorldInt(unit->y));
  unit->SetTravellingFlag(0);
}

// The thing itself counts by its type. Then the whole thing list is scanned for units whose
// container is id, and each is counted recursively. Only contained units are followed, so units
// inside a contained non-unit thing are not reached. The return value is always 0.
int32_t CountUnitKindsInto(Thing* thing, ThingId id, int32_t* infantry, int32_t* cavalry,
                           int32_t* artillery) {
  if (!thing) return 0;
  if (thing->kind == kKindUnit) {
    const int32_t c = thing->GetType();
    if (c == kClassInfantry && infantry) ++*infantry;
    if (c == kClassCavalry && cavalry) ++*cavalry;
    if (c == kClassArtillery && artillery) ++*artillery;
  }
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.thing && e.thing != thing && e.thing->container == id && e.thing->kind == kKindUnit)
      CountUnitKindsInto(e.thing, e.id, infantry, cavalry, artillery);
  }
  return 0;
}

int32_t CountUnitKinds(Thing* thing, int32_t* infantry, int32_t* cavalry, int32_t* artillery) {
  int32_t counts[3] = {};
  // Counts go into locals first, so the outputs are overwritten rather than added to.
  if (thing) CountUnitKindsInto(thing, thing->GetId(), &counts[0], &counts[1], &counts[2]);
  if (infantry) *infantry = counts[0];
  if (cavalry) *cavalry = counts[1];
  if (artillery) *artillery = counts[2];
  return counts[0] + counts[1] + counts[2];
}

void RefreshThingsForTurn() {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    // Empty list entries and entries with no id are skipped.
    if (!t || ThingListAt(i).id == kNoThing) continue;
    t->ResetMovePoints();
    if (t->kind != kKindUnit) continue;
    auto* unit = static_cast<Unit*>(t);
    // A unit heals only when its outermost container is a colony other than itself, and then by
    // one point per turn.
    if (unit->damage > 0) {
      Thing* outer = FindThing(unit->GetOutermostId());
      if (outer && outer != unit && outer->kind == kKindColony) --unit->damage;
    }
    // Every automatic order without the stays-auto flag ends each turn, but only seats not run by
    // the computer get the message.
    if (unit->GetOrder() == kOrderAutomatic && !(unit->unitFlags & kUnitStaysAuto)) {
      unit->SetOrder(kOrderNone);
      if (!Host().IsComputerPlayer(unit->owner))
        PostSeatMessage(unit->owner, kMsgScoutingEnded, {unit->unitClass, ThingListAt(i).id});
    }
  }
}

int32_t GetUnitInfo(ThingId id, UnitInfo* info) {
  Unit* u = FindUnit(id);
  // Returns -1 when the id names no unit or when info is null.
  if (!u || !info) return -1;
  *info = UnitInfo{u->owner,
                   u->unitClass,
                   u->level,
                   u->container,
                   int16_t(WorldInt(u->x)),
                   int16_t(WorldInt(u->y)),
                   u->targetX,
                   u->targetY,
                   u->heading,
                   u->movesLeft,
                   UnitTypeMoveAllowance(u->owner, u->unitClass, u->level)};
  return 0;
}

int32_t* GetUnitMovesLeftRef(ThingId id) {
  Unit* u = FindUnit(id);
  return u ? &u->movesLeft : nullptr;
}

const char* const* LoadShipNameTexts() {
  // Looked up on every call: the texts live in the string table, which a new start or another
  // language loads again, so pointers kept from an earlier load would outlive their strings.
  static const char* texts[10] = {};
  static constexpr StringId kIds[10] = {
      MakeStringId("LN0a"), MakeStringId("LN0b"), MakeStringId("LN0c"), MakeStringId("LN0d"),
      MakeStringId("LN0e"), MakeStringId("LN0f"), MakeStringId("LN0g"), MakeStringId("LN0h"),
      MakeStringId("LN0i"), MakeStringId("LN0j")};
  for (int32_t i = 0; i < 10; ++i) texts[i] = GetString(kIds[i]);
  return texts;
}
