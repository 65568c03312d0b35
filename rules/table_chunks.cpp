// Each reader refuses its table whole when a loaded count is out of range, so no rule walks a
// broken table.
#include "rules/table_chunks.h"

#include <cstring>

#include "engine/byte_order.h"
#include "model/commodity_lot.h"
#include "model/save_chunks.h"
#include "model/save_stream.h"
#include "model/trade_offers.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/routes.h"
#include "rules/shipments.h"

namespace {
// Serializes one side found at `base` inside the 813-byte image. Its fields run to base + 105 and
// resume at the tail, base + 385 to base + 401. With the sides at 11 and 412, the first tail ends
// exactly at 412 and the second at 813.
int32_t BattleSide(int32_t handle, uint8_t* b, int32_t base, bool save) {
  int32_t n = 0;
  n += save ? SaveBytes(handle, b + base, 60) : LoadBytes(handle, b + base, 60);
  n += save ? SaveBytes(handle, b + base + 60, 30) : LoadBytes(handle, b + base + 60, 30);
  n += save ? SaveBytes(handle, b + base + 90, 7) : LoadBytes(handle, b + base + 90, 7);
  n += save ? SaveLe32(handle, b + base + 97) : LoadLe32(handle, b + base + 97);
  n += save ? SaveLe32(handle, b + base + 101) : LoadLe32(handle, b + base + 101);
  const int32_t tail = base + 385;
  n += save ? SaveBytes(handle, b + tail, 2) : LoadBytes(handle, b + tail, 2);
  n += save ? SaveLe32(handle, b + tail + 2) : LoadLe32(handle, b + tail + 2);
  n += save ? SaveBytes(handle, b + tail + 6, 10) : LoadBytes(handle, b + tail + 6, 10);
  return n;
}

// The stream order is the 11-byte head, both sides, then the army entries interleaved, with entry
// i of the first army before entry i of the second. Save and load share this walk, so changing the
// order moves every later field.
int32_t Battle(int32_t handle, uint8_t* b, bool save) {
  int32_t n = 0;
  n += save ? SaveLe32(handle, b + 0) : LoadLe32(handle, b + 0);
  n += save ? SaveLe32(handle, b + 4) : LoadLe32(handle, b + 4);
  n += save ? SaveLe16(handle, b + 8) : LoadLe16(handle, b + 8);
  n += save ? SaveBytes(handle, b + 10, 1) : LoadBytes(handle, b + 10, 1);
  n += BattleSide(handle, b, 11, save);
  n += BattleSide(handle, b, 412, save);
  for (int32_t i = 0; i < kBattleArmyEntries; ++i)
    for (int32_t army : {116, 517}) {
      // Entries are 7 bytes apart and start 105 bytes after each side's base (11 + 105 = 116, 412
      // + 105 = 517). They begin right where the side's first run of fields ends.
      uint8_t* e = b + army + 7 * i;
      n += save ? SaveLe32(handle, e) : LoadLe32(handle, e);
      n += save ? SaveBytes(handle, e + 4, 3) : LoadBytes(handle, e + 4, 3);
    }
  return n;
}

// One template serves both directions, so the saved and loaded layouts stay the same. kSave picks
// the branch at compile time, and R is deduced const when saving.
template <bool kSave, class R>
int32_t Route(int32_t handle, R& r) {
  int32_t n = 0;
  if constexpr (kSave) {
    n += SaveU8(handle, r.count) + SaveU8(handle, r.kind) + SaveS32(handle, r.key) +
         SaveS32(handle, r.target) + SaveU8(handle, r.goalX) + SaveU8(handle, r.goalY);
    // Every element of points is written, whatever count says, so each route record has the same
    // size.
    for (const auto& p : r.points) n += SaveWaypoint(handle, p);
  } else {
    n += LoadU8(handle, &r.count) + LoadU8(handle, &r.kind) + LoadS32(handle, &r.key) +
         LoadS32(handle, &r.target) + LoadU8(handle, &r.goalX) + LoadU8(handle, &r.goalY);
    for (auto& p : r.points) n += LoadWaypoint(handle, p);
  }
  return n;
}

template <bool kSave, class S>
int32_t Site(int32_t handle, S& s) {
  int32_t n = 0;
  if constexpr (kSave) {
    n += SaveU8(handle, s.type) + SaveU8(handle, s.namer) + SaveS32(handle, s.value) +
         SaveBytes(handle, s.name, kSiteNameSize) + SaveS32(handle, s.count);
    // As with route points, all kSiteCells cells are written, independent of s.count.
    for (int32_t i = 0; i < kSiteCells; ++i) n += SaveU8(handle, s.x[i]) + SaveU8(handle, s.y[i]);
  } else {
    n += LoadU8(handle, &s.type) + LoadU8(handle, &s.namer) + LoadS32(handle, &s.value) +
         LoadBytes(handle, s.name, kSiteNameSize) + LoadS32(handle, &s.count);
    for (int32_t i = 0; i < kSiteCells; ++i) n += LoadU8(handle, &s.x[i]) + LoadU8(handle, &s.y[i]);
  }
  return n;
}
}  // namespace

int32_t SaveBattle(int32_t handle, const uint8_t* battle) {
  return Battle(handle, const_cast<uint8_t*>(battle), true);
}
int32_t LoadBattle(int32_t handle, uint8_t* battle) { return Battle(handle, battle, false); }
int32_t SaveRoute(int32_t handle, const RouteRecord& route) { return Route<true>(handle, route); }
int32_t LoadRoute(int32_t handle, RouteRecord* route) { return Route<false>(handle, *route); }
int32_t SaveSite(int32_t handle, const SiteRecord& site) { return Site<true>(handle, site); }
int32_t LoadSite(int32_t handle, SiteRecord* site) { return Site<false>(handle, *site); }

// The count comes first, then every site slot, used or not.
int32_t SaveSites(int32_t handle, const SiteTable& table) {
  int32_t n = SaveS32(handle, table.count);
  for (const SiteRecord& s : table.sites) n += SaveSite(handle, s);
  return n;
}
int32_t LoadSites(int32_t handle, SiteTable* table) {
  int32_t n = LoadS32(handle, &table->count);
  for (SiteRecord& s : table->sites) n += LoadSite(handle, &s);
  return n;
}

bool ValidRoute(const RouteRecord& route) { return route.count <= kRoutePoints; }

// Checks every slot, not only the first count. A site's cell count must lie in 0..kSiteCells, and
// its name must hold a zero within kSiteNameSize bytes.
bool ValidSites(const SiteTable& table) {
  if (table.count < 0 || table.count > kMaxSites) return false;
  for (const SiteRecord& s : table.sites)
    if (s.count < 0 || s.count > kSiteCells || std::memchr(s.name, 0, kSiteNameSize) == nullptr)
      return false;
  return true;
}

// Only slots not in kBattleFree are saved, in slot order, after their number. Battles in slots 2
// and 5 write 2 and then those two images.
int32_t WriteBattlesChunk(int32_t handle) {
  int32_t used = 0;
  for (int32_t i = 0; i < kBattleSlots; ++i)
    if (GetBattleState(i) != kBattleFree) ++used;
  int32_t n = SaveS32(handle, used);
  for (int32_t i = 0; i < kBattleSlots; ++i)
    if (GetBattleState(i) != kBattleFree) n += SaveBattle(handle, GetBattleRecord(i));
  return n;
}

// Records load into slots 0..count-1, so battles come back packed to the front: the slots 2 and 5
// example reloads into 0 and 1. A count outside 0..kBattleSlots is refused before any record is
// read.
int32_t ReadBattlesChunk(int32_t handle) {
  int32_t count = 0;
  int32_t n = LoadS32(handle, &count);
  if (count < 0 || count > kBattleSlots) return kRefuseChunk;
  for (int32_t i = 0; i < count; ++i) n += LoadBattle(handle, GetBattleRecord(i));
  // All records are loaded before any is checked, and one bad record clears every battle record.
  // The check runs only when the handle is not kCountOnly.
  for (int32_t i = 0; i < count; ++i)
    if (handle != kCountOnly && !BattleArmyCountsValid(GetBattleRecord(i))) {
      ClearBattleRecords();  // an army above 40 entries: no loop may trust it
      return kRefuseChunk;
    }
  // Loaded battles keep their contents but are not pending.
  for (int32_t i = 0; i < count; ++i) SetBattleState(i, kBattleFree);
  return n;
}

// Every offer and shipment slot is written, free or not. Each shipment passes through a
// kShipmentSize byte image first.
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
  // Every slot is read even after a failure, so the whole body is consumed. ok only remembers the
  // failure for the final verdict.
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

int32_t WritePathChunk(int32_t handle) {
  int32_t n = 0;
  for (int32_t i = 0; i < kRouteSlots; ++i) n += SaveRoute(handle, GetRouteTable()[i]);
  return n;
}

int32_t ReadPathChunk(int32_t handle) {
  int32_t n = 0;
  bool ok = true;
  // Once ok is false, ValidRoute is no longer called, but loading goes on to the last slot before
  // the table is cleared.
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

// On refusal, the table is reset to a value-initialized SiteTable, discarding everything just
// loaded.
int32_t ReadSitesChunk(int32_t handle) {
  const int32_t n = LoadSites(handle, &GetSiteTable());
  if (!ValidSites(GetSiteTable())) {
    GetSiteTable() = SiteTable{};
    return kRefuseChunk;
  }
  return n;
}
