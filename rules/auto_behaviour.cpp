// The stages only set a target point; the unit then walks straight to it. All tests of cells
// go through UnitCellCost, so an automatic unit treats hostile native land as impassable.
#include "rules/auto_behaviour.h"

#include <cstdlib>

#include "engine/random.h"
#include "model/colony.h"
#include "model/map_cells.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/host.h"
#include "rules/map_sites.h"
#include "rules/unit_movement.h"

// Rebuilt from zero by each AutoPickExploreTarget call and read by ScoreAutoTarget; entries are
// other units' target points in world units, not cells.
AutoClaims AutoClaimedTargets = {};
// ScoreAutoTarget measures distance from this colony only when the unit has no home point; null
// leaves that distance at 1.
Colony* AutoHomeColony = nullptr;

namespace {
// A cost of 200 or more counts as blocked; ScoreAutoTarget counts a cost of exactly 200 as a wall.
constexpr int32_t kImpassable = 200;
constexpr int32_t kCell = kWorldUnitsPerCell;
constexpr int32_t kCentre = kCell / 2;
constexpr int32_t kRight = 1, kLeft = 0;
constexpr int32_t kWallSteps = 200;
constexpr int32_t kOrientTurns = 4;
constexpr int32_t kTerrainRiver = 3, kTerrainHighland = 6;

// Indexed by j, the count of unseen passable cells in the 5 by 5 square (0 to 25). The wall tables
// are indexed by k, the unseen cells of cost 200 in the 3 by 3 square (0 to 9). Tables with the 0
// suffix serve class 0.
constexpr int32_t kUnseenPassable0[26] = {0, 5, 6, 7, 8, 6, 4, 2, 1, 1, 1, 1, 1,
                                          2, 4, 6, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int32_t kUnseenPassable[26] = {0, 5, 6, 7, 5, 4, 3, 2, 1, 1, 1, 1, 1,
                                         1, 2, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int32_t kUnseenWalls0[10] = {0, 6, 6, 7, 8, 8, 7, 5, 5, 0};
constexpr int32_t kUnseenWalls[10] = {0, 2, 3, 2, 1, 0, 0, 0, 0, 0};

bool Seen(int32_t owner, int32_t x, int32_t y) { return IsCellSeen(owner, x, y) != 0; }
bool Blocked(Unit* u, int32_t x, int32_t y) { return UnitCellCost(u, x, y) >= kImpassable; }

void TargetCell(Unit* u, int32_t x, int32_t y) { u->SetMoveTarget(x * kCell + kCentre, y * kCell + kCentre); }

// Calls f(x, y) for the border cells of the square of half-size r around (cx, cy), x in the
// outer loop; stops when f returns true.
template <class F>
bool ForRing(int32_t cx, int32_t cy, int32_t r, F&& f) {
  // Visits the 8r border cells column by column, so among equal scores in AutoPickExploreTarget
  // the first cell visited wins.
  for (int32_t ox = -r; ox <= r; ++ox)
    for (int32_t oy = -r; oy <= r; ++oy)
      if ((std::abs(ox) == r || std::abs(oy) == r) && f(cx + ox, cy + oy)) return true;
  return false;
}

struct Walker {
  int32_t x, y, dir;
};

// Directions wrap within 1 to 4: Turn(4, 1) = 8 % 4 + 1 = 1 and Turn(1, -1) = 3 % 4 + 1 = 4; the
// added 4 keeps the remainder non-negative.
int32_t Turn(int32_t dir, int32_t by) { return (dir - 1 + by + 4) % 4 + 1; }

// Turns clockwise until the side or back-side cell is impassable; false after four turns.
bool Orient(Unit* u, Walker& w, int32_t hand, bool* turned) {
  *turned = false;
  for (int32_t turns = 0;; ++turns) {
    int32_t fx, fy, sx, sy;
    WallFollowVectors(w.dir, hand, &fx, &fy, &sx, &sy);
    // The walker touches a wall when the hand-side cell or the cell diagonally behind it on that
    // side is blocked.
    if (Blocked(u, w.x + sx, w.y + sy) || Blocked(u, w.x + sx - fx, w.y + sy - fy)) return true;
    if (turns == kOrientTurns) return false;
    w.dir = Turn(w.dir, 1);
    *turned = true;
  }
}

// One wall-following step; true when the walker moved.
bool WallStep(Unit* u, Walker& w, int32_t hand) {
  int32_t fx, fy, sx, sy;
  WallFollowVectors(w.dir, hand, &fx, &fy, &sx, &sy);
  const int32_t toSide = hand == kRight ? 1 : -1;
  // An open side cell makes the walker turn into it and step there, rounding a corner. With side
  // and front both blocked it only turns away and reports no move.
  if (!Blocked(u, w.x + sx, w.y + sy)) {
    w.dir = Turn(w.dir, toSide);
    WallFollowVectors(w.dir, hand, &fx, &fy, &sx, &sy);
  } else if (Blocked(u, w.x + fx, w.y + fy)) {
    w.dir = Turn(w.dir, -toSide);
    return false;
  }
  w.x += fx;
  w.y += fy;
  return true;
}

bool UnseenAround(int32_t owner, int32_t x, int32_t y) {
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx)
      if (!Seen(owner, x + dx, y + dy)) return true;
  return false;
}

// steps counts every WallStep call, turns in place included; a failed walk has more than 200, so
// it compares as the longer one.
struct WallWalk {
  int32_t steps;
  int32_t x, y;
  bool turned;
  bool failed;
};

WallWalk Walk(Unit* u, int32_t startDir, int32_t hand) {
  Walker w{CellOf(u->x), CellOf(u->y), startDir};
  WallWalk result{0, w.x, w.y, false, false};
  if (!Orient(u, w, hand, &result.turned)) {
    result.failed = true;
    result.steps = kWallSteps + 1;
    return result;
  }
  for (;;) {
    const bool moved = WallStep(u, w, hand);
    ++result.steps;
    if (moved && UnseenAround(u->owner, w.x, w.y)) break;
    if (result.steps > kWallSteps) {
      result.failed = true;
      break;
    }
  }
  result.x = w.x;
  result.y = w.y;
  return result;
}

// Quarters of the 0 to 255 heading are centred on 0, 64, 128 and 192: heading 100 gives 132 / 64 +
// 1 = 3, and 240 wraps to 16, giving 1.
int32_t HeadingDir(const Unit* u) { return ((u->heading + 32) % 256) / 64 + 1; }

// Walks back from a wall walk's end with the other hand, retargeting at each cell, and stops at
// the first cell reachable in a straight line. After 200 steps the last cell tried stays the
// target, and a failed Orient leaves the target unchanged.
void Retrace(Unit* u, int32_t x, int32_t y, int32_t hand) {
  Walker w{x, y, HeadingDir(u)};
  bool turned = false;
  if (!Orient(u, w, hand, &turned)) return;
  for (int32_t i = 0; i < kWallSteps; ++i) {
    TargetCell(u, w.x, w.y);
    if (IsStraightPathClear(u)) return;
    WallStep(u, w, hand);
  }
}
}  // namespace

void WallFollowVectors(int32_t dir, int32_t hand, int32_t* fx, int32_t* fy, int32_t* sx,
                       int32_t* sy) {
  static constexpr int32_t kForward[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  static constexpr int32_t kLeftSide[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  const int32_t i = (dir - 1) & 3;
  const int32_t sign = hand == kRight ? -1 : 1;
  *fx = kForward[i][0];
  *fy = kForward[i][1];
  *sx = sign * kLeftSide[i][0];
  *sy = sign * kLeftSide[i][1];
}

int32_t ScoreAutoTarget(Unit* u, int32_t x, int32_t y) {
  if (Blocked(u, x, y)) return 0;
  const int32_t terrain = GetCellTerrain(x, y) & kTerrainClassMask;
  // Only units not of class 0 use this term and the distance.
  const int32_t terrainTerm = terrain == kTerrainRiver ? 500 : terrain == kTerrainHighland ? -50 : 0;
  int32_t distance = 1;
  if (u->homeX != 0) {
    distance = std::abs(x - u->homeX) + std::abs(y - u->homeY);
  } else if (AutoHomeColony) {
    distance = std::abs(x - CellOf(AutoHomeColony->x)) + std::abs(y - CellOf(AutoHomeColony->y));
  }
  // The seen test of IsCellSeen, with the editor's state asked once for the 25 cells.
  const bool editing = Host().IsScenarioEditMode() != 0;
  // An owner outside the seat range has no seen bit, so only off-map cells count as seen, or all
  // cells while editing. Off-map cells thus add to neither j nor k.
  const uint8_t seenBit = uint32_t(u->owner) < uint32_t(kSeenSeats) ? uint8_t(1u << u->owner) : 0;
  auto seen = [&](int32_t cx, int32_t cy) {
    return !IsOnMap(cx, cy) || editing || (GetCellRef(cx, cy)[kCellSeen] & seenBit) != 0;
  };
  int32_t j = 0, k = 0;
  for (int32_t dy = -2; dy <= 2; ++dy)
    for (int32_t dx = -2; dx <= 2; ++dx) {
      if (seen(x + dx, y + dy)) continue;
      const int32_t cost = UnitCellCost(u, x + dx, y + dy);
      if (cost < kImpassable) ++j;
      if (std::abs(dx) <= 1 && std::abs(dy) <= 1 && cost == kImpassable) ++k;
    }
  int32_t crowding = 0;
  for (int32_t i = 0; i < AutoClaimedTargets.count; ++i) {
    // d is measured to the cell's corner: a claim at the same cell's centre is kCell / 2 off on
    // each axis, so d = 1 and the score is -20.
    const int32_t d = (std::abs(AutoClaimedTargets.points[i][0] - kCell * x) +
                       std::abs(AutoClaimedTargets.points[i][1] - kCell * y)) /
                      kCell;
    if (d < 2) return -20;
    if (d < 5) crowding = -5;
  }
  // A seen cell scores only beside an unseen wall; an unseen passable cell always scores, being
  // among its own j cells.
  if (k == 0 && seen(x, y)) return 0;
  if (u->unitClass == 0) return 1000 + kUnseenPassable0[j] + kUnseenWalls0[k] + crowding;
  // Example: a river cell with j = 3, k = 1, no crowding and distance 4 scores 1000 + 500 + 7 + 2
  // - 4 = 1505.
  return 1000 + terrainTerm + kUnseenPassable[j] + kUnseenWalls[k] + crowding - distance;
}

void AutoPickExploreTarget(Unit* u) {
  const int32_t cx = CellOf(u->x), cy = CellOf(u->y);
  AutoClaimedTargets.count = 0;
  for (int32_t i = 0; i < GetThingCount() && AutoClaimedTargets.count < kAutoClaimedMax; ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || e.thing == u || e.thing->kind != kKindUnit || e.thing->owner != u->owner) continue;
    auto* other = static_cast<Unit*>(e.thing);
    if (other->GetOrder() != kOrderAutomatic) continue;
    // Only units whose target lies within 8 cells (Manhattan) of this one are claimed, at most 40
    // of them.
    if (std::abs(other->targetX / kCell - cx) + std::abs(other->targetY / kCell - cy) > 8) continue;
    AutoClaimedTargets.points[AutoClaimedTargets.count][0] = other->targetX;
    AutoClaimedTargets.points[AutoClaimedTargets.count][1] = other->targetY;
    ++AutoClaimedTargets.count;
  }
  AutoHomeColony = u->FindNearestOwnColony();
  // The first ring from radius 2 outward with any positive score wins, so a near cell beats a
  // better one farther out. After radius 7 the target stays unchanged.
  for (int32_t r = 2; r <= 7; ++r) {
    int32_t best = 0, bx = -1, by = -1;
    ForRing(cx, cy, r, [&](int32_t x, int32_t y) {
      const int32_t s = ScoreAutoTarget(u, x, y);
      if (s > best) {
        best = s;
        bx = x;
        by = y;
      }
      return false;
    });
    if ((GetCellTerrain(cx, cy) & kTerrainClassMask) == kTerrainHighland) {
      const int32_t peak = ClimbToPeak(cx, cy);
      // ClimbToPeak packs x in the low 16 bits and y above them; 0 means no peak. An unseen peak
      // within 5r on each axis replaces the ring's result when that result scored below 1000.
      const int32_t px = peak & 0xffff, py = peak >> 16;
      if (peak != 0 && !Seen(u->owner, px, py) && std::abs(px - cx) <= 5 * r &&
          std::abs(py - cy) <= 5 * r && 1000 > best) {
        best = 1000;
        bx = px;
        by = py;
      }
    }
    if (bx >= 0) {
      TargetCell(u, bx, by);
      return;
    }
  }
}

void AutoFollowWall(Unit* u) {
  const int32_t cx = CellOf(u->x), cy = CellOf(u->y);
  bool nearObstacle = false;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) nearObstacle = nearObstacle || Blocked(u, cx + dx, cy + dy);
  // The scan runs column by column and skips cells within two of the map border; with no match the
  // target stays as it was.
  if (!nearObstacle) {
    // In the open: head for a seen cell beside an obstacle nobody has looked behind.
    for (int32_t ox = -5; ox <= 5; ++ox)
      for (int32_t oy = -5; oy <= 5; ++oy) {
        const int32_t x = cx + ox, y = cy + oy;
        if (x < 2 || x > 254 || y < 2 || y > 254 || !Seen(u->owner, x, y)) continue;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx)
            if (Blocked(u, x + dx, y + dy) && !Seen(u->owner, x + dx, y + dy)) {
              TargetCell(u, x, y);
              return;
            }
      }
    return;
  }
  const int32_t dir = HeadingDir(u);
  const WallWalk right = Walk(u, dir, kRight);
  const WallWalk left = Walk(u, dir, kLeft);
  // A failed left walk ends the stage whatever the right walk found.
  if (left.failed) return;
  // The shorter walk wins, and its end is retraced with the opposite hand, back along the wall
  // toward the unit.
  if (left.steps < right.steps) {
    Retrace(u, left.x, left.y, kRight);
  } else if (left.steps > right.steps) {
    Retrace(u, right.x, right.y, kLeft);
  } else if (!left.turned || right.turned) {
    // Equal walks: the left one when it needed no turn, and when both did.
    Retrace(u, left.x, left.y, kRight);
  } else {
    Retrace(u, right.x, right.y, kLeft);
  }
}

void AutoNearestUnseen(Unit* u) {
  const int32_t cx = CellOf(u->x), cy = CellOf(u->y);
  // A candidate's target stays set even when its path is blocked, and the search goes on. With
  // nothing found within 20 cells the unit targets its own position.
  for (int32_t r = 1; r <= 20; ++r) {
    const bool found = ForRing(cx, cy, r, [&](int32_t x, int32_t y) {
      if (!IsOnMap(x, y) || Seen(u->owner, x, y) || Blocked(u, x, y)) return false;
      TargetCell(u, x, y);
      return IsStraightPathClear(u);
    });
    if (found) return;
  }
  u->SetMoveTarget(WorldInt(u->x), WorldInt(u->y));
}

void PickScoutTarget(int32_t player, int32_t* outX, int32_t* outY) {
  static constexpr int32_t kRays[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                          {0, 1},   {1, -1}, {1, 0},  {1, 1}};
  int32_t best = 0, bx = 0, by = 0;
  for (int32_t attempt = 0; attempt < 20; ++attempt) {
    const int32_t x = int32_t(NextRandom(&gMainRandom) % 245 + 5);
    const int32_t y = int32_t(NextRandom(&gMainRandom) % 245 + 5);
    // Rays close at the map edge or at a seen cell that is not ocean; unseen cells and seen ocean
    // let them grow. contact is the first radius that meets the edge or any seen cell.
    bool open[8] = {true, true, true, true, true, true, true, true};
    bool anyOpen = true, edge = false;
    int32_t contact = 0;
    for (int32_t r = 1; anyOpen; ++r) {
      anyOpen = false;
      for (int32_t i = 0; i < 8; ++i) {
        if (!open[i]) continue;
        const int32_t px = x + kRays[i][0] * r, py = y + kRays[i][1] * r;
        if (!IsOnMap(px, py)) {
          open[i] = false;
          edge = true;
          if (contact == 0) contact = r;
          continue;
        }
        if (IsCellSeen(player, px, py)) {
          if (contact == 0) contact = r;
          if ((GetCellTerrain(px, py) & kTerrainClassMask) != kTerrainOcean) {
            open[i] = false;
            continue;
          }
        }
        anyOpen = true;
      }
    }
    // Only candidates with a ray reaching the map edge count, and the first of equal contacts is
    // kept. Contact must reach 5, or (0, 0) signals none.
    if (edge && contact > best) {
      best = contact;
      bx = x;
      by = y;
    }
  }
  if (best <= 4) bx = by = 0;
  *outX = bx;
  *outY = by;
}

void RunAutoBehaviour(Unit* unit) {
  using Stage = void (*)(Unit*);
  static constexpr Stage kOnFoot[3] = {AutoFollowWall, AutoPickExploreTarget, AutoNearestUnseen};
  static constexpr Stage kOthers[3] = {AutoPickExploreTarget, AutoFollowWall, AutoNearestUnseen};
  // Class 0 tries wall following first and the others try the scored targets first; both end with
  // the nearest-unseen search.
  for (Stage stage : unit->unitClass == 0 ? kOnFoot : kOthers) {
    stage(unit);
    // A stage succeeds by leaving the unit away from its target on a clear straight path; later
    // stages run only after earlier ones fail.
    if (!unit->AtTarget() && IsStraightPathClear(unit)) return;
  }
  unit->SetHasOrders(0);
  RulesHooks().ShowNativeGreeting(unit->GetId());
}

void ScoutRandomTarget(Unit* unit) {
  if (unit->unitClass != 0) return;
  int32_t x = 0, y = 0;
  PickScoutTarget(unit->owner, &x, &y);
  // 0 means no target was found, since found cells start at 5.
  if (x == 0) return;
  if (unit->GetOrder() == kOrderExplore) unit->PushOrder(kOrderNone);
  MoveToDefault(unit, kNoThing, x, y);
}
