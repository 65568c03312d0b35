// A chain longer than the thing list must loop, so every walk stops after that many steps.
#include "model/containers.h"

#include "model/host.h"
#include "model/thing_store.h"
#include "model/unit.h"

// The walk follows the container chain outward and returns 1 if containerId appears in it. Because
// the comparison comes first, containerId -1 gives 1 for any thing whose chain ends cleanly. The
// step limit ends a looping chain with 0.
int32_t IsInside(ThingId containerId, ThingId thingId) {
  Thing* t = FindThing(thingId);
  if (!t) return -1;
  ThingId current = t->container;
  for (int32_t steps = GetThingCount(); steps >= 0; --steps) {
    if (current == containerId) return 1;
    if (current == kNoThing) return 0;
    Thing* holder = FindThing(current);
    if (!holder) return 0;
    current = holder->container;
  }
  return 0;
}

int32_t MoveToContainerPosition(ThingId thingId) {
  Thing* t = FindThing(thingId);
  if (!t) return -1;
  if (t->kind == kKindBuilding || t->container == kNoThing) return 0;
  Thing* outer = t;
  // The loop walks to the outermost holder and returns -1 for a broken or looping chain.
  for (int32_t steps = GetThingCount(); outer->container != kNoThing; --steps) {
    if (steps < 0) return -1;
    outer = FindThing(outer->container);
    if (!outer) return -1;
  }
  constexpr int32_t kFraction = 0xffff;
  // The thing takes the outermost holder's integer position but keeps its own fraction.
  t->x = (WorldInt(outer->x) << 16) | (t->x & kFraction);
  t->y = (WorldInt(outer->y) << 16) | (t->y & kFraction);
  if (t->kind == kKindUnit) {
    auto* unit = static_cast<Unit*>(t);
    unit->targetX = int16_t(WorldInt(outer->x));
    unit->targetY = int16_t(WorldInt(outer->y));
  }
  return 0;
}

int32_t ClampMovesToCarrier(ThingId unitId) {
  Thing* t = FindThing(unitId);
  if (!t || t->kind != kKindUnit) return 0;
  // A unit that is its own outermost thing is not carried and is left alone.
  Thing* carrier = FindThing(t->GetOutermostId());
  if (!carrier || carrier == t || carrier->kind != kKindUnit) return 0;
  auto* unit = static_cast<Unit*>(t);
  const int32_t carrierAllowance = carrier->GetMoveAllowance();
  if (carrierAllowance <= 0) {
    // A carrier that cannot move takes nobody anywhere.
    if (unit->movesLeft > 0) Host().RequestNextUnitCheck();
    unit->movesLeft = 0;
    return 0;
  }
  // The limit scales the unit's allowance by the carrier's remaining share. For example, a carrier
  // with 6 of 12 moves left and a unit allowance of 8 give 6 * 8 / 12 = 4. The product is computed
  // in 64 bits so it cannot overflow.
  const int64_t limit = int64_t(static_cast<Unit*>(carrier)->movesLeft) *
                        unit->GetMoveAllowance() / carrierAllowance;
  if (unit->movesLeft > limit) {
    unit->movesLeft = int32_t(limit);
    Host().RequestNextUnitCheck();
  }
  return 0;
}
