// The base class's own algorithms. Everything that walks the model goes through the thing list
// in list order, so ties are broken the same way on every machine. Distances are exact integer
// square roots of 64-bit sums. Containers are followed at most as many steps as there are
// things, so a container cycle (only possible through damaged data) ends instead of looping.
// Counting what a thing holds reads the store's index of held things and sorts each level, so
// its cost follows the container and no order is involved.
#include "model/thing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/model_text.h"
#include "model/thing_store.h"
#include "model/type_tables.h"

namespace {
// The footprint of a colony or village, in cells, for distances.
constexpr int32_t kColonyFootprint = 2;
// A building footprint side outside 0..kMaxFootprint counts as one cell.
constexpr int32_t kMaxFootprint = 3;
}  // namespace

ThingOwner& ThingOwner::operator=(uint8_t seat) {
  if (seat != seat_) {
    seat_ = seat;
    NoteOwnerChanged();
  }
  return *this;
}

Thing::Thing() = default;

// The head's save form belongs to the save stream; until it exists nothing is written.

int32_t Thing::Select() {
  DeselectAll(0);
  SetSelected(this, 1);
  return 0;
}

const char* Thing::GetDescription() { return ModelString(MakeStringId("CM03")); }

ThingId Thing::GetId() {
  if (id != kNoThing) return id;
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.thing == this) {
      id = e.id;
      return id;
    }
  }
  return kNoThing;
}

ThingId Thing::GetOutermostId() {
  ThingId current = GetId();
  Thing* t = LookupThing(current);
  if (!t) return kNoThing;
  for (int32_t steps = GetThingCount(); t->container != kNoThing; --steps) {
    if (steps <= 0) return kNoThing;  // a container cycle
    current = t->container;
    t = LookupThing(current);
    if (!t) return kNoThing;
  }
  return current;
}

Thing* Thing::FindNearestOwnThing() {
  Thing* best = nullptr;
  int32_t bestDistance = 0;
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->owner != owner) continue;
    const int32_t d = IntDistance(int64_t(WorldInt(t->x)) - WorldInt(x),
                                  int64_t(WorldInt(t->y)) - WorldInt(y));
    if (!best || d < bestDistance) {
      best = t;
      bestDistance = d;
    }
  }
  return best;
}

int32_t Thing::CountContents() { return CountContentsWithin(GetThingCount()); }

void Thing::SetContainer(ThingId holder) {
  const ThingId from = container;
  container.id_ = holder;
  MoveHeldThing(this, from, holder);
}

namespace {
// The ids of the things one level further down: every registered thing held by an id of
// `level` (lots left out), once for each time its holder appears there, sorted. Read from the
// index of held things, so the cost follows what the level holds, not the whole list.
std::vector<ThingId> NextLevel(const std::vector<ThingId>& level) {
  std::vector<ThingId> next;
  for (size_t i = 0; i < level.size();) {
    // `level` is sorted: a run of equal ids is one holder appearing `times` times.
    const ThingId holder = level[i];
    size_t times = 1;
    while (i + times < level.size() && level[i + times] == holder) ++times;
    i += times;
    for (Thing* t : HeldThings(holder))
      if (t->kind != kKindLot) next.insert(next.end(), times, t->GetId());
  }
  std::sort(next.begin(), next.end());
  return next;
}
}  // namespace

// Counts level by level: the things held directly, then those they hold, and so on down to
// `depth` levels. A level is a function of the one above it, so once a level repeats an earlier
// one (a container cycle, only possible through damaged data) the rest repeats too and is
// summed without walking it.
int32_t Thing::CountContentsWithin(int32_t depth) {
  const ThingId self = GetId();
  if (self == kNoThing || depth <= 0) return 0;
  std::vector<std::vector<ThingId>> levels;
  std::vector<ThingId> level = NextLevel({self});
  int64_t total = 0;
  for (int32_t k = 0; !level.empty(); ++k) {
    const auto seen = std::find(levels.begin(), levels.end(), level);
    if (seen != levels.end()) {
      // Levels from `seen` on come round again every `period` levels until depth runs out.
      const size_t first = size_t(seen - levels.begin()), period = levels.size() - first;
      const size_t left = size_t(depth - k);
      int64_t round = 0;
      for (size_t j = first; j < levels.size(); ++j) round += int64_t(levels[j].size());
      total += int64_t(left / period) * round;
      for (size_t j = 0; j < left % period; ++j) total += int64_t(levels[first + j].size());
      return int32_t(total);
    }
    total += int64_t(level.size());
    if (k + 1 >= depth) break;
    levels.push_back(std::move(level));
    level = NextLevel(levels.back());
  }
  return int32_t(total);
}

int32_t Thing::DistanceTo(Thing* other) {
  const int64_t sx = WorldInt(x), sy = WorldInt(y);
  const int64_t tx = WorldInt(other->x), ty = WorldInt(other->y);
  int32_t w = 0, h = 0;
  if (other->kind == kKindBuilding) {
    const int32_t index = FindBuildingType(other->GetType(), other->GetLevel());
    const BuildingType* row = BuildingTypeRow(index);
    w = row ? row->width : 1;
    h = row ? row->height : 1;
    if (w < 0 || w > kMaxFootprint || h < 0 || h > kMaxFootprint) w = h = 1;
  } else if (other->kind == kKindColony) {
    w = h = kColonyFootprint;
  }
  if (w == 0 && h == 0) return IntDistance(tx - sx, ty - sy);
  // The corners of the footprint, one unit up and left of its top-left point.
  int32_t best = -1;
  for (int32_t i = 0; i <= 1; ++i) {
    for (int32_t j = 0; j <= 1; ++j) {
      const int64_t cx = tx - 1 + int64_t(i) * w * kWorldUnitsPerCell;
      const int64_t cy = ty - 1 + int64_t(j) * h * kWorldUnitsPerCell;
      const int32_t d = IntDistance(cx - sx, cy - sy);
      if (best < 0 || d < best) best = d;
    }
  }
  return best;
}

int32_t Thing::GetTerrainModifier2(int32_t commodity) {
  switch (commodity & 0xff) {
    case kGold: return GetGoldTerrainModifier2();
    case kMetal: return GetMetalTerrainModifier2();
    case kGoods: return GetGoodsTerrainModifier2();
    case kWood: return GetWoodTerrainModifier2();
    case kCrops: return GetCropsTerrainModifier2();
    default: return 0;
  }
}

int32_t Thing::SetFlagBit(uint8_t bit, int32_t on) {
  flags = uint8_t(flags & ~bit);
  if (on) flags = uint8_t(flags | bit);
  return 0;
}

void DestroyThingObject(Thing* thing, int32_t flags) {
  if (!thing) return;
  thing->~Thing();
  if (flags & kDestroyFreeSlot) FreeThingStorage(thing);
}
