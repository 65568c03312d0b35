// Things are saved in thing-list order and loaded back into the same order, so the next
// turn walks them as the saving machine did.
#include "model/save_chunks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/byte_order.h"
#include "engine/frame_step.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/players.h"
#include "model/save_stream.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"

namespace {
uint8_t KindOfSaveCode(uint8_t code) {
  switch (code) {
    case Ship::kSaveCode: return kKindUnit;
    case Village::kSaveCode: return kKindColony;
    case TrainingBuilding::kSaveCode: return kKindBuilding;
    default: return code;
  }
}

bool Terminated(const char* name, int32_t width) {
  return std::memchr(name, 0, size_t(width)) != nullptr;
}
}  // namespace

uint8_t SaveCodeOf(const Thing* t) {
  // The code names the class whose body follows, so it is taken from the object itself: a
  // ship is a unit of class 6, a village a colony of owner 10, a training building a building
  // of type 11, and a plain object that only looks like one keeps its own class's code.
  if (dynamic_cast<const Ship*>(t)) return Ship::kSaveCode;
  if (dynamic_cast<const Village*>(t)) return Village::kSaveCode;
  if (dynamic_cast<const TrainingBuilding*>(t)) return TrainingBuilding::kSaveCode;
  return t->kind;
}

int32_t WriteThingsChunk(int32_t handle) {
  int16_t count = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i)
    if (ThingListAt(i).id != kNoThing) ++count;
  int32_t n = SaveS16(handle, count);
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.id == kNoThing) continue;
    Checkpoint("LN2b");
    n += SaveU8(handle, SaveCodeOf(e.thing)) + SaveS32(handle, e.id) + e.thing->Write(handle);
  }
  return n;
}

int32_t ReadThingsChunk(int32_t handle) {
  DeleteAllThings();
  int16_t count = 0;
  int32_t n = LoadS16(handle, &count);
  if (count < 0 || count > kThingListCapacity) return kRefuseChunk;
  std::vector<ThingId> ids;
  ids.reserve(size_t(count));
  bool ok = true;
  for (int32_t i = 0; i < count && ok; ++i) {
    uint8_t code = 0;
    ThingId id = kNoThing;
    n += LoadU8(handle, &code) + LoadS32(handle, &id);
    Thing* thing = NewThingOfSaveCode(code);
    if (!thing || id == kNoThing) {
      if (thing) DestroyThingObject(thing, kDestroyFreeSlot);
      ok = false;
      break;
    }
    const uint8_t kind = KindOfSaveCode(code);
    AppendLoadedThing(thing, id, kind);
    ids.push_back(id);
    n += thing->Read(handle);
    // The head's kind must be the class's, or the rules would treat it as another class.
    if (thing->kind != kind) ok = false;
  }
  std::sort(ids.begin(), ids.end());
  if (ok && std::adjacent_find(ids.begin(), ids.end()) != ids.end()) ok = false;
  if (ok) {
    ClearThingCache();
    ok = CheckLoadedThings();
  }
  if (!ok) {
    DeleteAllThings();
    return kRefuseChunk;
  }
  return n;
}

bool CheckLoadedThings() {
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t->kind == kKindColony) {
      auto* c = static_cast<Colony*>(t);
      if (!Terminated(c->name, Colony::kNameSize)) return false;
      Thing* store = FindThing(c->storeId);
      if (!store || store->kind != kKindLot) return false;
    }
    if (t->kind == kKindUnit && !Terminated(static_cast<Unit*>(t)->name, Unit::kNameSize))
      return false;
    // Units belong to seats; moving one of any other owner would stop the game.
    if (t->kind == kKindUnit && t->owner >= kPlayerSeats) return false;
    // A chain longer than the list must loop.
    ThingId holder = t->container;
    for (int32_t steps = 0; holder != kNoThing; ++steps) {
      Thing* h = FindThing(holder);
      if (!h || steps > count) return false;
      holder = h->container;
    }
  }
  return true;
}

int32_t WriteScoreChunk(int32_t handle) { return SavePlayerEconomy(handle); }
int32_t ReadScoreChunk(int32_t handle) { return LoadPlayerEconomy(handle); }

int32_t WritePlayerTimeChunk(int32_t handle) {
  int32_t n = SaveU32(handle, uint32_t(GetAverageTurnTime()));
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat)
    n += SaveU32(handle, uint32_t(GetSeatTurnSeconds(seat)));
  return n;
}

int32_t ReadPlayerTimeChunk(int32_t handle) {
  uint32_t value = 0;
  int32_t n = LoadU32(handle, &value);
  SetAverageTurnTime(int32_t(value));
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    value = 0;
    n += LoadU32(handle, &value);
    SetSeatTurnSeconds(seat, int32_t(value));
  }
  return n;
}

int32_t WriteTutorialChunk(int32_t handle) {
  return SaveBytes(handle, GetAdviceFlagBlock(), kAdviceBlockSize);
}
int32_t ReadTutorialChunk(int32_t handle) {
  return LoadBytes(handle, GetAdviceFlagBlock(), kAdviceBlockSize);
}
