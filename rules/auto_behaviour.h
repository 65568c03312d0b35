// Automatic unit behaviours: units under the automatic order (6) pick nearby targets from
// which they see unexplored land; explorers (order 7, class 0) pick distant targets deep in
// unexplored land. RunAutoBehaviour and ScoutRandomTarget carry them out.
#pragma once
#include <cstdint>

#include "model/thing.h"

class Unit;

constexpr int32_t kAutoClaimedMax = 40;

// The target points (integer world units) of the other automatic units of the same owner
// near the unit that chose last, and that unit's nearest own colony.
struct AutoClaims {
  int16_t points[kAutoClaimedMax][2];
  int32_t count;
};
extern AutoClaims AutoClaimedTargets;
extern Colony* AutoHomeColony;

// Order 6 at its target point: the unit's stages pick a new target in turn until one lies on
// a clear straight path; when none does, the unit's orders end.
void RunAutoBehaviour(Unit* unit);
// Order 7 at its target point: a unit of class 0 is sent toward a distant unseen cell.
void ScoutRandomTarget(Unit* unit);
// The three stages: each sets at most the unit's target point and heading.
void AutoPickExploreTarget(Unit* unit);
void AutoFollowWall(Unit* unit);
void AutoNearestUnseen(Unit* unit);
// The score of a cell for AutoPickExploreTarget.
int32_t ScoreAutoTarget(Unit* unit, int32_t x, int32_t y);
// Forward and side unit vectors of direction 1 north, 2 east, 3 south, 4 west for hand 0
// (left) or 1 (right).
void WallFollowVectors(int32_t dir, int32_t hand, int32_t* fx, int32_t* fy, int32_t* sx,
                       int32_t* sy);
// A cell deep inside land the player has not seen; (0, 0) when none was found. Draws 40
// numbers from the main generator.
void PickScoutTarget(int32_t player, int32_t* x, int32_t* y);
