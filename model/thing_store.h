// Thing storage, registry and id lookup. Every game object lives in one of 5,000 fixed pool
// slots and is known by a ThingId = (owner seat << 24) + that seat's counter. The thing list
// holds every registered thing in registration order and is the authority on which things
// exist; an 8,192-entry cache in front of it turns an id into a thing in constant time.
//
// Walking the list: entries 0 .. GetThingCount() - 1 in order. A caller that destroys the
// thing of entry i (which unregisters it) visits index i again next, since later entries move
// down.
#pragma once
#include <cstdint>
#include <span>

#include "model/thing.h"

constexpr int32_t kThingSlots = 5000;
constexpr int32_t kThingListCapacity = 5000;
constexpr int32_t kThingCacheEntries = 8192;
constexpr int32_t kIdCounterSeats = 7;
constexpr int32_t kIdCounterBlockSize = kIdCounterSeats * 4;  // the IDCN block
// The values a seat's counter may take: it starts at 1, and past 2^24 - 1 it would draw ids
// of the next seat's range.
constexpr int32_t kLowestIdCounter = 1;
constexpr int32_t kHighestIdCounter = 0xffffff;

struct ThingListEntry {
  ThingId id;
  Thing* thing;
};

// The model's state record (its fields come with the model state).
struct Model;

// Makes the pool, the free flags and the list, all empty, and sets the counters to 1.
void ThingStoreInit();
// Frees them; the things in the pool must already be destroyed.
void ThingStoreShutdown();
// Marks every slot free, empties the list, the cache and the index of held things and sets the
// counters back to 1. Destroys nothing: the caller destroys the registered things first.
void ResetThingStore();

// A zero-filled slot for an object of `size` bytes, or null when the size exceeds a slot or
// no slot is free. The caller constructs the object in it.
void* AllocThingStorage(int32_t size);
// Returns the thing's slot to the pool (nothing for an address outside it or a free slot) and
// asks for the unit list to be rebuilt.
void FreeThingStorage(Thing* thing);

// The pool slot index of a thing's address, or -1 outside the pool; whether a slot is in use;
// the number of slots in use. For checks that the list and the pool agree.
int32_t ThingSlotIndex(const Thing* thing);
bool IsThingSlotInUse(int32_t slot);
int32_t CountThingSlotsInUse();

// A new id for an owner: seats 0..6 use their own counter, owners above 6 (the natives) seat
// 6's; a negative owner gets -1 and no counter changes.
ThingId NewThingId(int32_t owner);
// The seven counters as their raw block: 28 bytes, seat order, 32-bit little-endian each, for
// saving and loading the game state in place. Returns 0.
int32_t GetIdCounters(uint8_t** buffer, int32_t* size);
int32_t GetIdCounter(int32_t seat);             // 0 outside 0..6
void SetIdCounter(int32_t seat, int32_t value);  // ignored outside 0..6

// The seat whose counter draws the ids of an owner's things: the owner itself for 0..6, seat
// 6 for owners above 6, -1 for a negative owner.
int32_t IdCounterSeat(int32_t owner);
// Whether an id lies in the range NewThingId draws from for the owner: its top byte is the
// owner's counter seat. A record may create a thing only under such an id.
bool IsIdOfOwnerRange(ThingId id, int32_t owner);

// Registers a thing under the smallest free id at or above `wanted` and sets its kind; the
// thing's own id field is left alone. Returns the id given, or -1 when the list is full, when
// `wanted` is -1, or when raising it would reach -1 or wrap past the largest id (the caller
// then destroys the thing; no entry is left).
ThingId RegisterThing(Thing* thing, ThingId wanted, uint8_t kind);
// Takes the first entry with the id out of the list (later entries move down) and out of the
// cache; returns its thing, or null. The thing itself is not destroyed.
Thing* UnregisterThing(ThingId id);
int32_t GetThingCount();
// Entry `index` of the list; the caller keeps index within 0 .. GetThingCount() - 1.
const ThingListEntry& ThingListAt(int32_t index);
// A unit's entry of the list and its position there.
struct ListedUnit {
  int32_t position;
  ThingId id;
  Thing* thing;
};
// The registered units and ships in list order (only those of `owner`, or all of them for
// kAnyOwner), and their number in *count: a walk over units only. The array is valid until the
// list or any thing's owner next changes, or the next call for another owner.
constexpr int32_t kAnyOwner = -1;
const ListedUnit* ListedUnits(int32_t owner, int32_t* count);
// Called by ThingOwner when a thing's owner changes: the next ListedUnits call rebuilds.
void NoteOwnerChanged();

// The thing registered under the id, or null (also for -1): through the cache, else by a
// search of the list that then fills the cache.
Thing* LookupThing(ThingId id);
Thing* FindThing(ThingId id);
Thing* ModelFindThing(const Model* model, ThingId id);

// The cache's own operations. HashThingId is the entry of an id: the low 10 bits of the
// counter and the low three bits of the owner.
int32_t HashThingId(ThingId id);
void ClearThingCache();
void CacheThing(ThingId id, Thing* thing);
void UncacheThing(ThingId id);        // only when the entry holds that id
Thing* LookupThingCache(ThingId id);  // null for -1 and for an entry of another id

// Categories of NextThingOfCategory.
constexpr int32_t kCategoryUnits = 1;        // units and ships
constexpr int32_t kCategoryColonies = 2;     // colonies and villages
constexpr int32_t kCategoryBuildings = 3;
constexpr int32_t kCategoryUnitsOnMap = 4;   // units and ships not inside anything
// From list index *cursor on, finds the next thing of the category (any other value: every
// thing), stores its id into *id and leaves *cursor one past it; at the end stores -1 and
// still raises *cursor. Start with 0 and call until the id is -1.
void NextThingOfCategory(int32_t category, int32_t* cursor, ThingId* id);

// GetName of the thing, or null when the id names none.
const char* GetThingName(ThingId id);
// The integer world position; 0, or -1 when the id names no thing.
int32_t GetThingPosition(ThingId id, int32_t* x, int32_t* y);
// For a thing on the map, whether the seat has seen its cell (nonzero when seen); 0 for a
// thing inside a container or off the map.
int32_t IsThingSeenBy(Thing* thing, int32_t seat);
Thing* NullThing();

// Selection of things for the playing seat (bit 0 of flags).
int32_t IsSelected(Thing* thing);
// Changes the selection; a change tells the thing's map object (message 3) and the unit list,
// and a deselection also closes the object-information window.
void SetSelected(Thing* thing, int32_t on);
// Deselects every selected thing in list order, only of that kind when kind is not 0.
int32_t DeselectAll(int32_t kind);
int32_t DeselectBuildings();
int32_t DeselectUnits();
Thing* FirstSelected();
Thing* FirstSelectedUnit();

// The index of held things: for each holder id, the listed things whose container it is, one
// entry for each list entry of the thing, in no fixed order (so a count over it does not depend
// on the order). Registration, unregistration and Thing::SetContainer keep it exact; things on
// the map itself (container -1) are not indexed, so HeldThings(-1) is empty.
std::span<Thing* const> HeldThings(ThingId holder);
// Moves a thing's entries from the holder `from` to `to`; nothing for a thing not in the list.
// Only Thing::SetContainer calls it, after changing the field.
void MoveHeldThing(Thing* thing, ThingId from, ThingId to);

// Destroys every registered thing (returning its slot), empties the list, the cache and the
// index of held things; the id counters stay.
void DeleteAllThings();
// Appends a loaded thing under its saved id, without the search of RegisterThing: the loader
// has checked the id is new. Returns 0, or -1 when the list is full.
int32_t AppendLoadedThing(Thing* thing, ThingId id, uint8_t kind);
