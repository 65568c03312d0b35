// Container chains: things inside other things (units aboard ships, lots carried by units),
// where such a thing stands and how far it may still move with its carrier.
#pragma once
#include <cstdint>

#include "model/thing.h"

// 1 when the container chain of the thing reaches containerId (always for -1), 0 when it
// ends elsewhere or meets an id that names nothing; -1 when thingId names nothing.
int32_t IsInside(ThingId containerId, ThingId thingId);
// Puts a thing that is inside a container at the integer position of its outermost container
// (fractions stay; a unit's target follows). Buildings stay where they are. 0, or -1 when an
// id on the chain names nothing.
int32_t MoveToContainerPosition(ThingId thingId);
// Limits a unit's movement points to what its outermost carrier could still take it:
// carrier's points x the unit's allowance / the carrier's allowance (0 when the carrier has
// no allowance). Returns 0.
int32_t ClampMovesToCarrier(ThingId unitId);
