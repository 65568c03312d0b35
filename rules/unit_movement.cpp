// Container chains are walked at most as many steps as there are things, so a cycle (only
// possible in damaged data) ends the walk. The heading table holds the angle of every vector
// (a, b) with 0 <= a, b < 64 in 64ths of a quarter turn; headings only turn sprites and never
// reach the shared game, so the table may be computed with the arctangent.
//
// Stepping along routes and the search for a free spot come with the movement rules; until
// then a unit does not move by itself and a thing put onto the map keeps the spot it is given.
#include "rules/unit_movement.h"

#include <cmath>
#include <cstdlib>

#include "model/host.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {
constexpr int32_t kHeadingSide = 64;
constexpr int32_t kQuarterTurn = 64;
constexpr int32_t kHeadingSteps = 63;  // the largest angle of the table
constexpr int32_t kHeadingDiagonal = 31;

struct HeadingTable {
  uint8_t angle[kHeadingSide][kHeadingSide];
  HeadingTable() {
    const double scale = kHeadingSteps / std::atan2(1.0, 0.0);
    for (int32_t a = 0; a < kHeadingSide; ++a)
      for (int32_t b = 0; b < kHeadingSide; ++b)
        angle[a][b] = b == 0   ? 0
                      : a == 0 ? kHeadingSteps
                      : a == b ? kHeadingDiagonal
                               : uint8_t(std::lround(std::atan2(double(b), double(a)) * scale));
  }
};

const HeadingTable& Headings() {
  static const HeadingTable table;
  return table;
}
}  // namespace

int32_t DirectionOf(int32_t dx, int32_t dy) {
  const int32_t sx = int16_t(dx), sy = int16_t(dy);
  int32_t a = std::abs(sx), b = std::abs(sy);
  while (a >= kHeadingSide || b >= kHeadingSide) {
    a >>= 1;
    b >>= 1;
  }
  const int32_t t = Headings().angle[a][b];
  if (sx >= 0) return sy >= 0 ? t + kQuarterTurn : kQuarterTurn - 1 - t;
  return sy >= 0 ? 3 * kQuarterTurn - 1 - t : t + 3 * kQuarterTurn;
}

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
  for (int32_t steps = GetThingCount(); outer->container != kNoThing; --steps) {
    if (steps < 0) return -1;
    outer = FindThing(outer->container);
    if (!outer) return -1;
  }
  constexpr int32_t kFraction = 0xffff;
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
  Thing* carrier = FindThing(t->GetOutermostId());
  if (!carrier || carrier == t || carrier->kind != kKindUnit) return 0;
  auto* unit = static_cast<Unit*>(t);
  const int32_t carrierAllowance = carrier->GetMoveAllowance();
  if (carrierAllowance <= 0) return 0;
  const int64_t limit = int64_t(static_cast<Unit*>(carrier)->movesLeft) *
                        unit->GetMoveAllowance() / carrierAllowance;
  if (unit->movesLeft > limit) {
    unit->movesLeft = int32_t(limit);
    Host().RequestNextUnitCheck();
  }
  return 0;
}

int32_t NudgeToFreeSpot(Thing* /*thing*/) { return 1; }

int32_t Unit::AdvanceAlongRoute(int32_t /*budget*/) { return 0; }

int32_t Unit::IsMilitaryUnit() {
  return unitClass >= kClassInfantry && unitClass <= kClassCavalry;
}
void RefreshThingsForTurn() {}
