// Unit movement helpers: headings, container chains, the spot a unit takes when it leaves a
// container, and the step of a unit toward its target point (Unit::AdvanceAlongRoute).
#pragma once
#include <cstdint>

#include "model/thing.h"

// The heading 0..255 of the vector (dx, dy), turning clockwise from up the map: 0 toward -y,
// 64 toward +x (also for (0, 0)), 127 toward +y, 191 toward -x.
int32_t DirectionOf(int32_t dx, int32_t dy);
// 1 when the container chain of the thing reaches containerId (always for -1), 0 when it
// ends elsewhere or meets an id that names nothing; -1 when thingId names nothing.
int32_t IsInside(ThingId containerId, ThingId thingId);
// Puts a thing that is inside a container at the integer position of its outermost container
// (fractions stay; a unit's target follows). Buildings stay where they are. 0, or -1 when an
// id on the chain names nothing.
int32_t MoveToContainerPosition(ThingId thingId);
// Limits a unit's movement points to what its outermost carrier could still take it:
// carrier's points x the unit's allowance / the carrier's allowance. Returns 0.
int32_t ClampMovesToCarrier(ThingId unitId);
// Moves a thing that is put onto the map to a free passable spot near where it stands.
// 1 when it has a spot, 0 when none was found.
int32_t NudgeToFreeSpot(Thing* thing);

// The per-turn refresh of every thing's movement (no effect until the movement rules are
// built).
void RefreshThingsForTurn();
