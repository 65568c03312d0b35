// Things are saved in thing-list order and loaded back into the same order, so the next
// turn walks them as the saving machine did.
#include "model/save_chunks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/byte_order.h"
#include "engine/frame_step.h"
#include "flow/scenario_record.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/players.h"
#include "model/save_stream.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/routes.h"
#include "rules/shipments.h"
#include "rules/trade_offers.h"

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

int32_t WriteBattlesChunk(int32_t handle) {
  int32_t used = 0;
  for (int32_t i = 0; i < kBattleSlots; ++i)
    if (GetBattleState(i) != kBattleFree) ++used;
  int32_t n = SaveS32(handle, used);
  for (int32_t i = 0; i < kBattleSlots; ++i)
    if (GetBattleState(i) != kBattleFree) n += SaveBattle(handle, GetBattleRecord(i));
  return n;
}

int32_t ReadBattlesChunk(int32_t handle) {
  int32_t count = 0;
  int32_t n = LoadS32(handle, &count);
  if (count < 0 || count > kBattleSlots) return kRefuseChunk;
  for (int32_t i = 0; i < count; ++i) n += LoadBattle(handle, GetBattleRecord(i));
  for (int32_t i = 0; i < count; ++i)
    if (handle != kCountOnly && !BattleArmyCountsValid(GetBattleRecord(i))) {
      ClearBattleRecords();  // an army above 40 entries: no loop may trust it
      return kRefuseChunk;
    }
  // Loaded battles keep their contents but are not pending.
  for (int32_t i = 0; i < count; ++i) SetBattleState(i, kBattleFree);
  return n;
}

int32_t WriteTradeChunk(int32_t handle) {
  int32_t n = 0;
  for (int32_t i = 0; i < kTradeOfferSlots; ++i) n += SaveTradeOffer(handle, GetTradeOffer(i));
  for (int32_t i = 0; i < kShipmentSlots; ++i) {
    uint8_t bytes[kShipmentSize];
    ShipmentToBytes(*GetShipment(i), bytes);
    n += SaveShipment(handle, bytes);
  }
  return n;
}

// A used offer or shipment must name a commodity: the rules index stores with it.
int32_t ReadTradeChunk(int32_t handle) {
  int32_t n = 0;
  bool ok = true;
  for (int32_t i = 0; i < kTradeOfferSlots; ++i) {
    uint8_t* offer = GetTradeOffer(i);
    n += LoadTradeOffer(handle, offer);
    const int32_t good = GetLeS32(offer + kOfferGoodOffset);
    if (GetLeS32(offer + kOfferTargetOffset) != kFreeOffer && (good < 0 || good >= kCommodityCount))
      ok = false;
  }
  for (int32_t i = 0; i < kShipmentSlots; ++i) {
    Shipment* s = GetShipment(i);
    uint8_t bytes[kShipmentSize] = {};
    n += LoadShipment(handle, bytes);
    ShipmentFromBytes(bytes, s);
    if (s->tag != kFreeShipment && (s->good < 0 || s->good >= kCommodityCount)) ok = false;
  }
  return ok ? n : kRefuseChunk;
}

int32_t WriteScoreChunk(int32_t handle) { return SavePlayerEconomy(handle); }
int32_t ReadScoreChunk(int32_t handle) { return LoadPlayerEconomy(handle); }

int32_t WritePathChunk(int32_t handle) {
  int32_t n = 0;
  for (int32_t i = 0; i < kRouteSlots; ++i) n += SaveRoute(handle, GetRouteTable()[i]);
  return n;
}

int32_t ReadPathChunk(int32_t handle) {
  int32_t n = 0;
  bool ok = true;
  for (int32_t i = 0; i < kRouteSlots; ++i) {
    n += LoadRoute(handle, &GetRouteTable()[i]);
    ok = ok && ValidRoute(GetRouteTable()[i]);
  }
  if (!ok) {
    ClearRouteTable();
    return kRefuseChunk;
  }
  return n;
}

int32_t WriteSitesChunk(int32_t handle) { return SaveSites(handle, GetSiteTable()); }

int32_t ReadSitesChunk(int32_t handle) {
  const int32_t n = LoadSites(handle, &GetSiteTable());
  if (!ValidSites(GetSiteTable())) {
    GetSiteTable() = SiteTable{};
    return kRefuseChunk;
  }
  return n;
}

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

int32_t WriteScenarioChunk(int32_t handle) {
  return SaveScenarioRecord(handle, GetScenarioRecord());
}

int32_t ReadScenarioChunk(int32_t handle) {
  ClearScenarioRecord();
  bool bad = false;
  const int32_t n = LoadScenarioRecord(handle, &GetScenarioRecord(), &bad);
  if (bad || !IsValidScenarioRecord(GetScenarioRecord())) {
    ClearScenarioRecord();
    return kRefuseChunk;
  }
  return n;
}

int32_t WriteTutorialChunk(int32_t handle) {
  return SaveBytes(handle, GetAdviceFlagBlock(), kAdviceBlockSize);
}
int32_t ReadTutorialChunk(int32_t handle) {
  return LoadBytes(handle, GetAdviceFlagBlock(), kAdviceBlockSize);
}
