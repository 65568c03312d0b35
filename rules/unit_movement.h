// Unit movement: ordering a move (MoveTo), the per-frame step of a unit's order
// (UpdateMovement) and its step toward its target point (AdvanceAlongRoute), stopping a unit,
// the passability of cells for a unit, the spot a unit takes when it leaves a container, and
// the per-turn refresh of all things.
#pragma once
#include <cstdint>

#include "engine/surface.h"
#include "model/containers.h"
#include "model/thing.h"

class Unit;

// The cells that the last AdvanceAlongRoute call marked seen (cell coordinates; the map
// view redraws them), and the unit that last queued an explore record.
extern Rect NewlySeenRect;
extern ThingId DiscoveringUnitId;

// The per-frame step of the unit's order, for the playing seat's units: ownId is the unit's
// id, budget the movement points this frame may spend. Returns AdvanceAlongRoute's result.
int32_t UpdateMovement(Unit* unit, ThingId ownId, int32_t budget);
// Whether UpdateMovement(unit, ownId, any budget) would change nothing at all; *result then
// holds what it would return. requestsPending is PathRequestsPending(): when false, no path
// request can set the unit travelling and its own state need not be looked up.
bool IsMovementIdle(Unit* unit, ThingId ownId, bool requestsPending, int32_t* result);
// Moves the unit toward its target point, spending at most budget points: 0 it can do
// nothing more this turn, 1 it stands at its target with no order, 2 it moved or goes on.
int32_t AdvanceAlongRoute(Unit* unit, int32_t budget);
// Orders a move to the cell, or into the target thing (-1 none): the unit enters the target
// when it may at once, goes straight there when its cell or the goal is hostile, and else
// files a path request and takes the order to follow the route. A unit under order 1 or 2
// keeps it and gets it back as the result.
int32_t MoveTo(Unit* unit, ThingId target, int32_t cellX, int32_t cellY, int32_t freshSearch,
               int32_t allowUnseen);
// MoveTo with a fresh search that may cross unseen land: the move the map view, the dialogs
// and the computer players order.
int32_t MoveToDefault(Unit* unit, ThingId target, int32_t cellX, int32_t cellY);
// The cost of the unit's path to the other thing's cell, or -1 when it has none. The query's
// route stays with the path finder and never travels.
int32_t RouteCostTo(Unit* unit, Thing* other);
// Stops a unit by its order: a route is cancelled, an automatic order ends, and the unit's
// target becomes where it stands. Units with other orders are left alone.
void StopUnit(Unit* unit);
// Moves a thing that is put onto the map to a free passable spot near where it stands.
// 1 when it has a spot, 0 when no passable spot was found.
int32_t NudgeToFreeSpot(Thing* thing);
// Whether a thing of the move class put onto the map at the world position (integer world
// units) would find a passable spot there: a ship finds none in a colony far from the water.
bool HasSpotToSetOut(int32_t moveClass, int32_t worldX, int32_t worldY);

// The cost per world unit of a cell for the unit; 200 and above is impassable.
int32_t UnitCellCost(Unit* unit, int32_t cellX, int32_t cellY);
// Whether every cell on the straight line from the unit's cell to its target cell is
// passable for it.
bool IsStraightPathClear(Unit* unit);
// The first colony or village of another owner that is hostile to the unit where it stands,
// or -1 (at once for a unit of a computer-run seat).
ThingId FindAcceptingColony(Unit* unit);
// Units of class 3, 5 and 4 in the thing and everything inside it; null outputs are skipped.
int32_t CountUnitKinds(Thing* thing, int32_t* infantry, int32_t* cavalry, int32_t* artillery);
// The recursive step: counts the thing (id) and what lies inside it into the outputs.
int32_t CountUnitKindsInto(Thing* thing, ThingId id, int32_t* infantry, int32_t* cavalry,
                           int32_t* artillery);
// The message to a person's seat that a unit's scouting order ended with the turn because it
// was not a standing order: integers the unit's class and id.
constexpr int32_t kMsgScoutingEnded = 5045;

// Once per turn: every thing's movement points; damaged units in a colony or village heal a
// point; automatic orders that do not stay end, and a person's seat hears of each
// (kMsgScoutingEnded).
void RefreshThingsForTurn();

struct UnitInfo {
  int32_t owner;
  int32_t unitClass;
  int32_t level;
  ThingId container;
  int16_t x, y;
  int16_t targetX, targetY;
  int32_t heading;
  int32_t movesLeft;
  int32_t allowance;
};
// 0, or -1 when the id names no unit.
int32_t GetUnitInfo(ThingId id, UnitInfo* info);
// The unit's movement points, or null.
int32_t* GetUnitMovesLeftRef(ThingId id);
// The ten ship-name texts 'LN0a'..'LN0j' of the string table now loaded (valid until it is
// loaded again).
const char* const* LoadShipNameTexts();
