// A container chain is walked through the registry with a step bound, so a loop that some
// damaged state holds cannot hang a check.
#include "model/record_checks.h"

#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/containers.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_store.h"

// Seats below kSeatCount plus owners 10 and 11; any other value is not an owner.
bool IsThingOwner(int32_t owner) {
  return (owner >= 0 && owner < kSeatCount) || owner == kNativeVillageOwner ||
         owner == kMotherCountryOwner;
}

bool IsWorldPointOnMap(int32_t x, int32_t y) {
  constexpr int32_t kWorldSide = kMapSide * kWorldUnitsPerCell;
  // Upper bounds are exclusive; the world side is the map side in cells times the units per cell.
  return x >= 0 && y >= 0 && x < kWorldSide && y < kWorldSide;
}

// No container always fits; otherwise the holder must exist, be a colony or unit, not be the thing
// itself or lie inside it, and belong to the same owner unless it is the current container.
bool IsFitContainer(ThingId container, ThingId thingId, int32_t owner, ThingId current) {
  if (container == kNoThing) return true;
  if (container == thingId) return false;
  Thing* holder = FindThing(container);
  if (!holder || (holder->kind != kKindColony && holder->kind != kKindUnit)) return false;
  if (FindThing(thingId) && IsInside(thingId, container) != 0) return false;
  return container == current || holder->owner == owner;
}

bool IsColonyStore(const Thing* thing, ThingId thingId) {
  if (!thing || thing->kind != kKindLot) return false;
  const Thing* holder = FindThing(thing->container);
  // The lot counts as a store only when it sits in a colony whose storeId names it.
  const auto* colony = holder && holder->kind == kKindColony ? dynamic_cast<const Colony*>(holder)
                                                             : nullptr;
  return colony && colony->storeId == thingId;
}

bool StoreCanPay(const Thing* store, const int32_t (&cost)[kCommodityCount]) {
  const auto* lot = dynamic_cast<const CommodityLot*>(store);
  if (!lot) return false;
  // A lot of the native owner pays any cost; otherwise only positive costs are compared with the
  // amounts.
  if (lot->owner == kNativeOwner) return true;
  for (int32_t c = 0; c < kCommodityCount; ++c)
    if (cost[c] > 0 && lot->amount[c] < cost[c]) return false;
  return true;
}
