// The pool is one block of kThingSlots slots of kThingSlotSize bytes with a parallel block of
// free flags (1 free, 0 in use); a thing keeps its slot, and so its address, for life. The
// list is an array of {id, thing} kept in registration order without gaps. The cache is only
// a shortcut: each entry holds one {thing, id}, two ids of the same entry displace each other,
// and a miss falls back to a search of the list. The id counters are kept as their raw
// little-endian block, so saving and loading it is a plain copy on any machine. The index of
// held things maps a holder id to its things, and each listed thing to its number of list
// entries, so a change of container moves exactly the entries the list walk would find.
#include "model/thing_store.h"

#include <unordered_map>
#include <vector>

#include "engine/guarded.h"
#include "engine/memory.h"
#include "engine/byte_order.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"

namespace {
struct CacheEntry {
  Thing* thing;
  ThingId id;
};

// Object message that makes a map object look at its thing again.
constexpr int32_t kObjectMessageRefresh = 3;
constexpr int32_t kOwnerShift = 24;
constexpr int32_t kHighestSeat = 6;

uint8_t* gPool = nullptr;       // kThingSlots x kThingSlotSize bytes
uint8_t* gSlotFree = nullptr;   // one flag per slot
int32_t gFirstFreeSlot = 0;     // no slot below it is free: the search for a free slot starts here
ThingListEntry* gList = nullptr;
int32_t gCount = 0;
CacheEntry gCache[kThingCacheEntries];
uint8_t gIdCounters[kIdCounterBlockSize];
std::unordered_map<ThingId, std::vector<Thing*>> gHeld;  // holder id -> the things it holds
std::unordered_map<const Thing*, int32_t> gListEntries;  // listed thing -> its list entries

void AddHeld(Thing* thing, ThingId holder, int32_t times) {
  if (holder == kNoThing || times <= 0) return;
  std::vector<Thing*>& held = gHeld[holder];
  held.insert(held.end(), size_t(times), thing);
}

void RemoveHeld(Thing* thing, ThingId holder, int32_t times) {
  if (holder == kNoThing || times <= 0) return;
  const auto found = gHeld.find(holder);
  if (found == gHeld.end()) return;
  // Order does not matter, so an entry is replaced by the last one; the last is already
  // looked at when the walk goes backwards.
  std::vector<Thing*>& held = found->second;
  for (size_t i = held.size(); i-- > 0 && times > 0;) {
    if (held[i] != thing) continue;
    held[i] = held.back();
    held.pop_back();
    --times;
  }
}

void ClearHeldIndex() {
  gHeld.clear();
  gListEntries.clear();
}

// The units of the list (all, or one owner's), rebuilt on the first request after the list or
// an owner changes, or for another owner.
ListedUnit gUnits[kThingListCapacity];
int32_t gUnitCount = 0;
int32_t gUnitsOwner = kAnyOwner;
bool gUnitsStale = true;

void ResetIdCounters() {
  for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) PutLe32(gIdCounters + seat * 4, 1);
}

bool IdTaken(ThingId id) {
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].id == id) return true;
  return false;
}
}  // namespace

void ThingStoreInit() {
  if (!gPool) gPool = static_cast<uint8_t*>(MemAlloc(kThingSlots * kThingSlotSize, 0));
  if (!gSlotFree) gSlotFree = static_cast<uint8_t*>(MemAlloc(kThingSlots, 0));
  if (!gList) {
    const int32_t bytes = kThingListCapacity * int32_t(sizeof(ThingListEntry));
    gList = static_cast<ThingListEntry*>(MemAlloc(bytes, 0));
  }
  ResetThingStore();
}

void ThingStoreShutdown() {
  MemFree(gList);
  MemFree(gSlotFree);
  MemFree(gPool);
  gList = nullptr;
  gSlotFree = nullptr;
  gPool = nullptr;
  gFirstFreeSlot = 0;
  gCount = 0;
  gUnitsStale = true;
  ClearThingCache();
  ClearHeldIndex();
}

void ResetThingStore() {
  if (gSlotFree) CheckedFill(gSlotFree, 1, kThingSlots, __FILE__, __LINE__);
  gFirstFreeSlot = 0;
  gCount = 0;
  gUnitsStale = true;
  ClearThingCache();
  ClearHeldIndex();
  ResetIdCounters();
}

void* AllocThingStorage(int32_t size) {
  if (!gPool || size > kThingSlotSize) return nullptr;
  // The lowest free slot, as a search from slot 0 finds it.
  for (int32_t i = gFirstFreeSlot; i < kThingSlots; ++i) {
    if (!gSlotFree[i]) continue;
    gSlotFree[i] = 0;
    gFirstFreeSlot = i + 1;
    uint8_t* slot = gPool + int64_t(i) * kThingSlotSize;
    CheckedFill(slot, 0, kThingSlotSize, __FILE__, __LINE__);
    return slot;
  }
  return nullptr;
}

void FreeThingStorage(Thing* thing) {
  const int32_t slot = ThingSlotIndex(thing);
  if (slot >= 0) {
    gSlotFree[slot] = 1;
    if (slot < gFirstFreeSlot) gFirstFreeSlot = slot;
  }
  Host().RefreshUnitListEntry(thing, 1);
}

int32_t ThingSlotIndex(const Thing* thing) {
  if (!gPool) return -1;
  const uintptr_t start = reinterpret_cast<uintptr_t>(gPool);
  const uintptr_t address = reinterpret_cast<uintptr_t>(thing);
  if (address < start || (address - start) % uintptr_t(kThingSlotSize) != 0) return -1;
  const uintptr_t index = (address - start) / uintptr_t(kThingSlotSize);
  return index < uintptr_t(kThingSlots) ? int32_t(index) : -1;
}

bool IsThingSlotInUse(int32_t slot) {
  return gSlotFree && slot >= 0 && slot < kThingSlots && gSlotFree[slot] == 0;
}

int32_t CountThingSlotsInUse() {
  int32_t used = 0;
  for (int32_t i = 0; gSlotFree && i < kThingSlots; ++i) used += gSlotFree[i] == 0 ? 1 : 0;
  return used;
}

int32_t IdCounterSeat(int32_t owner) {
  if (owner < 0) return -1;
  return owner > kHighestSeat ? kHighestSeat : owner;
}

bool IsIdOfOwnerRange(ThingId id, int32_t owner) {
  const int32_t seat = IdCounterSeat(owner);
  return seat >= 0 && id != kNoThing && (uint32_t(id) >> kOwnerShift) == uint32_t(seat);
}

ThingId NewThingId(int32_t owner) {
  owner = IdCounterSeat(owner);
  if (owner < 0) return kNoThing;
  uint8_t* counter = gIdCounters + owner * 4;
  const uint32_t value = GetLe32(counter);
  PutLe32(counter, value + 1);
  return ThingId((uint32_t(owner) << kOwnerShift) + value);
}

int32_t GetIdCounters(uint8_t** buffer, int32_t* size) {
  *buffer = gIdCounters;
  *size = kIdCounterBlockSize;
  return 0;
}

int32_t GetIdCounter(int32_t seat) {
  if (seat < 0 || seat >= kIdCounterSeats) return 0;
  return GetLeS32(gIdCounters + seat * 4);
}

void SetIdCounter(int32_t seat, int32_t value) {
  if (seat < 0 || seat >= kIdCounterSeats) return;
  PutLe32(gIdCounters + seat * 4, uint32_t(value));
}

ThingId RegisterThing(Thing* thing, ThingId wanted, uint8_t kind) {
  if (!thing || !gList || gCount >= kThingListCapacity || wanted == kNoThing) return kNoThing;
  if (gCount == 0) ClearThingCache();
  // Raising by one per clash and walking again gives the smallest free id at or above wanted;
  // a raise that would reach -1 or wrap past the largest id is refused.
  int64_t id = wanted;
  while (IdTaken(ThingId(id))) {
    ++id;
    if (id > INT32_MAX || id == kNoThing) return kNoThing;
  }
  gList[gCount++] = ThingListEntry{ThingId(id), thing};
  thing->kind = kind;
  gUnitsStale = true;
  CacheThing(ThingId(id), thing);
  ++gListEntries[thing];
  AddHeld(thing, thing->container, 1);
  return ThingId(id);
}

Thing* UnregisterThing(ThingId id) {
  for (int32_t i = 0; i < gCount; ++i) {
    if (gList[i].id != id) continue;
    Thing* thing = gList[i].thing;
    for (int32_t j = i + 1; j < gCount; ++j) gList[j - 1] = gList[j];
    --gCount;
    gUnitsStale = true;
    UncacheThing(id);
    if (const auto entries = gListEntries.find(thing); entries != gListEntries.end())
      if (--entries->second == 0) gListEntries.erase(entries);
    RemoveHeld(thing, thing->container, 1);
    return thing;
  }
  return nullptr;
}

int32_t GetThingCount() { return gCount; }

const ThingListEntry& ThingListAt(int32_t index) { return gList[index]; }

const ListedUnit* ListedUnits(int32_t owner, int32_t* count) {
  if (gUnitsStale || owner != gUnitsOwner) {
    gUnitCount = 0;
    for (int32_t i = 0; i < gCount; ++i) {
      Thing* t = gList[i].thing;
      if (t && t->kind == kKindUnit && (owner == kAnyOwner || t->owner == owner))
        gUnits[gUnitCount++] = ListedUnit{i, gList[i].id, t};
    }
    gUnitsOwner = owner;
    gUnitsStale = false;
  }
  *count = gUnitCount;
  return gUnits;
}

void NoteOwnerChanged() { gUnitsStale = true; }

Thing* LookupThing(ThingId id) {
  if (id == kNoThing) return nullptr;
  if (Thing* cached = LookupThingCache(id)) return cached;
  for (int32_t i = 0; i < gCount; ++i) {
    if (gList[i].id == id) {
      CacheThing(id, gList[i].thing);
      return gList[i].thing;
    }
  }
  return nullptr;
}

Thing* FindThing(ThingId id) { return LookupThing(id); }

Thing* ModelFindThing(const Model* /*model*/, ThingId id) { return LookupThing(id); }

int32_t HashThingId(ThingId id) { return (id & 0x3ff) | ((id >> 14) & 0x1c00); }

void ClearThingCache() {
  for (CacheEntry& e : gCache) e = CacheEntry{nullptr, kNoThing};
}

void CacheThing(ThingId id, Thing* thing) { gCache[HashThingId(id)] = CacheEntry{thing, id}; }

void UncacheThing(ThingId id) {
  CacheEntry& e = gCache[HashThingId(id)];
  if (e.id == id) e = CacheEntry{nullptr, kNoThing};
}

Thing* LookupThingCache(ThingId id) {
  if (id == kNoThing) return nullptr;
  const CacheEntry& e = gCache[HashThingId(id)];
  return e.id == id ? e.thing : nullptr;
}

void NextThingOfCategory(int32_t category, int32_t* cursor, ThingId* id) {
  for (int32_t i = *cursor; i < gCount; ++i) {
    const Thing* t = gList[i].thing;
    bool match = true;
    switch (category) {
      case kCategoryUnits: match = t->kind == kKindUnit; break;
      case kCategoryColonies: match = t->kind == kKindColony; break;
      case kCategoryBuildings: match = t->kind == kKindBuilding; break;
      case kCategoryUnitsOnMap: match = t->kind == kKindUnit && t->container == kNoThing; break;
      default: break;
    }
    if (match) {
      *id = gList[i].id;
      *cursor = i + 1;
      return;
    }
  }
  *id = kNoThing;
  *cursor = (*cursor > gCount ? *cursor : gCount) + 1;
}

const char* GetThingName(ThingId id) {
  Thing* t = LookupThing(id);
  return t ? t->GetName() : nullptr;
}

int32_t GetThingPosition(ThingId id, int32_t* x, int32_t* y) {
  Thing* t = LookupThing(id);
  if (!t) return -1;
  *x = WorldInt(t->x);
  *y = WorldInt(t->y);
  return 0;
}

int32_t IsThingSeenBy(Thing* thing, int32_t seat) {
  if (thing->container != kNoThing) return 0;
  const int32_t seen = IsCellSeen(seat, WorldInt(thing->x) / kWorldUnitsPerCell,
                                  WorldInt(thing->y) / kWorldUnitsPerCell);
  return seen > 0 ? seen : 0;
}

Thing* NullThing() { return nullptr; }

int32_t IsSelected(Thing* thing) { return thing->flags & kThingSelected; }

void SetSelected(Thing* thing, int32_t on) {
  const bool selected = (thing->flags & kThingSelected) != 0;
  if (on ? selected : !selected) return;
  if (on) {
    thing->flags = uint8_t(thing->flags | kThingSelected);
  } else {
    thing->flags = uint8_t(thing->flags & ~kThingSelected);
    Host().CloseObjectInfoWindow();
  }
  Host().SendThingObjectMessage(thing->GetId(), kObjectMessageRefresh);
  Host().RefreshUnitListEntry(thing, 0);
}

int32_t DeselectAll(int32_t kind) {
  for (int32_t i = 0; i < gCount; ++i) {
    Thing* t = gList[i].thing;
    if ((t->flags & kThingSelected) && (kind == 0 || t->kind == kind)) SetSelected(t, 0);
  }
  return 0;
}

int32_t DeselectBuildings() { return DeselectAll(kKindBuilding); }
int32_t DeselectUnits() { return DeselectAll(kKindUnit); }

Thing* FirstSelected() {
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].thing->flags & kThingSelected) return gList[i].thing;
  return nullptr;
}

Thing* FirstSelectedUnit() {
  for (int32_t i = 0; i < gCount; ++i) {
    Thing* t = gList[i].thing;
    if ((t->flags & kThingSelected) && t->kind == kKindUnit) return t;
  }
  return nullptr;
}

void DeleteAllThings() {
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].thing) DestroyThingObject(gList[i].thing, kDestroyFreeSlot);
  gCount = 0;
  gUnitsStale = true;
  ClearThingCache();
  ClearHeldIndex();
}

int32_t AppendLoadedThing(Thing* thing, ThingId id, uint8_t kind) {
  if (!thing || !gList || gCount >= kThingListCapacity) return -1;
  gList[gCount++] = ThingListEntry{id, thing};
  thing->kind = kind;
  gUnitsStale = true;
  CacheThing(id, thing);
  ++gListEntries[thing];
  AddHeld(thing, thing->container, 1);
  return 0;
}

std::span<Thing* const> HeldThings(ThingId holder) {
  if (holder == kNoThing) return {};
  const auto found = gHeld.find(holder);
  if (found == gHeld.end()) return {};
  return found->second;
}

void MoveHeldThing(Thing* thing, ThingId from, ThingId to) {
  const auto entries = gListEntries.find(thing);
  if (entries == gListEntries.end() || from == to) return;
  RemoveHeld(thing, from, entries->second);
  AddHeld(thing, to, entries->second);
}
