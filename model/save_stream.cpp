// Every primitive counts first and touches the file only for a real handle, so the counting
// pass and the writing pass visit the same fields with the same widths.
#include "model/save_stream.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/handle_file.h"
#include "model/players.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/routes.h"
#include "flow/scenario_record.h"

namespace {
template <int N>
int32_t SaveBig(int32_t handle, uint32_t v) {
  if (handle == kCountOnly) return N;
  uint8_t b[N];
  for (int i = 0; i < N; ++i) b[i] = uint8_t(v >> (8 * (N - 1 - i)));
  return SaveBytes(handle, b, N);
}
template <int N>
int32_t LoadBig(int32_t handle, uint32_t* v) {
  if (handle == kCountOnly) return N;
  uint8_t b[N] = {};
  const int32_t got = LoadBytes(handle, b, N);
  uint32_t r = 0;
  for (int i = 0; i < N; ++i) r = r << 8 | b[i];
  *v = r;
  return got;
}

// Little-endian fields of the in-memory byte images, moved big-endian.
int32_t SaveLe32(int32_t handle, const uint8_t* p) { return SaveU32(handle, GetLe32(p)); }
int32_t SaveLe16(int32_t handle, const uint8_t* p) { return SaveU16(handle, GetLe16(p)); }
int32_t LoadLe32(int32_t handle, uint8_t* p) {
  uint32_t v = GetLe32(p);
  const int32_t n = LoadU32(handle, &v);
  PutLe32(p, v);
  return n;
}
int32_t LoadLe16(int32_t handle, uint8_t* p) {
  uint16_t v = GetLe16(p);
  const int32_t n = LoadU16(handle, &v);
  PutLe16(p, v);
  return n;
}

// Reads a text length; false (with *bad set) for one outside 0..1000.
bool LoadLength(int32_t handle, int32_t* length, int32_t* moved, bool* bad) {
  *length = 0;
  *moved = LoadS32(handle, length);
  if (handle == kCountOnly) return false;
  if (*length < 0 || *length > kMaxStreamText) {
    if (bad) *bad = true;
    return false;
  }
  return true;
}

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
      uint8_t* e = b + army + 7 * i;
      n += save ? SaveLe32(handle, e) : LoadLe32(handle, e);
      n += save ? SaveBytes(handle, e + 4, 3) : LoadBytes(handle, e + 4, 3);
    }
  return n;
}

int32_t TradeOffer(int32_t handle, uint8_t* o, bool save) {
  int32_t n = 0;
  n += save ? SaveBytes(handle, o, 2) : LoadBytes(handle, o, 2);
  n += save ? SaveLe16(handle, o + 2) : LoadLe16(handle, o + 2);
  for (int32_t off = 4; off <= 20; off += 4) n += save ? SaveLe32(handle, o + off) : LoadLe32(handle, o + off);
  for (int32_t i = 0; i < kPlayerSeats; ++i) {
    n += save ? SaveLe32(handle, o + 24 + 4 * i) : LoadLe32(handle, o + 24 + 4 * i);
    n += save ? SaveLe32(handle, o + 52 + 4 * i) : LoadLe32(handle, o + 52 + 4 * i);
  }
  for (int32_t off : {80, 84, 88}) n += save ? SaveLe32(handle, o + off) : LoadLe32(handle, o + off);
  n += save ? SaveBytes(handle, o + 92, 1) : LoadBytes(handle, o + 92, 1);
  return n;
}

int32_t Shipment(int32_t handle, uint8_t* s, bool save) {
  int32_t n = save ? SaveBytes(handle, s, 1) : LoadBytes(handle, s, 1);
  for (int32_t off = 1; off <= 29; off += 4) n += save ? SaveLe32(handle, s + off) : LoadLe32(handle, s + off);
  return n;
}
}  // namespace

namespace {
int32_t gSectionLength = -1;
}  // namespace

int32_t ReadingSectionLength() { return gSectionLength; }
void SetReadingSectionLength(int32_t length) { gSectionLength = length; }

int32_t SaveBytes(int32_t handle, const void* buffer, int32_t n) {
  if (handle == kCountOnly) return n;
  return FileWrite(handle, buffer, n);
}

int32_t LoadBytes(int32_t handle, void* buffer, int32_t n) {
  if (handle == kCountOnly) return n;
  return FileRead(handle, buffer, n);
}

int32_t SaveU8(int32_t handle, uint8_t v) { return SaveBig<1>(handle, v); }
int32_t SaveS8(int32_t handle, int8_t v) { return SaveBig<1>(handle, uint8_t(v)); }
int32_t SaveU16(int32_t handle, uint16_t v) { return SaveBig<2>(handle, v); }
int32_t SaveS16(int32_t handle, int16_t v) { return SaveBig<2>(handle, uint16_t(v)); }
int32_t SaveU32(int32_t handle, uint32_t v) { return SaveBig<4>(handle, v); }
int32_t SaveS32(int32_t handle, int32_t v) { return SaveBig<4>(handle, uint32_t(v)); }

int32_t LoadU8(int32_t handle, uint8_t* v) {
  uint32_t r = *v;
  const int32_t n = LoadBig<1>(handle, &r);
  *v = uint8_t(r);
  return n;
}
int32_t LoadS8(int32_t handle, int8_t* v) {
  uint32_t r = uint8_t(*v);
  const int32_t n = LoadBig<1>(handle, &r);
  *v = int8_t(uint8_t(r));
  return n;
}
int32_t LoadU16(int32_t handle, uint16_t* v) {
  uint32_t r = *v;
  const int32_t n = LoadBig<2>(handle, &r);
  *v = uint16_t(r);
  return n;
}
int32_t LoadS16(int32_t handle, int16_t* v) {
  uint32_t r = uint16_t(*v);
  const int32_t n = LoadBig<2>(handle, &r);
  *v = int16_t(uint16_t(r));
  return n;
}
int32_t LoadU32(int32_t handle, uint32_t* v) { return LoadBig<4>(handle, v); }
int32_t LoadS32(int32_t handle, int32_t* v) {
  uint32_t r = uint32_t(*v);
  const int32_t n = LoadBig<4>(handle, &r);
  *v = int32_t(r);
  return n;
}

int32_t SaveI32Pair(int32_t handle, const int32_t pair[2]) {
  return SaveS32(handle, pair[0]) + SaveS32(handle, pair[1]);
}
int32_t LoadI32Pair(int32_t handle, int32_t pair[2]) {
  return LoadS32(handle, &pair[0]) + LoadS32(handle, &pair[1]);
}

int32_t SaveI16Pair(int32_t handle, int32_t v) {
  return SaveU16(handle, uint16_t(uint32_t(v))) + SaveU16(handle, uint16_t(uint32_t(v) >> 16));
}
int32_t LoadI16Pair(int32_t handle, int32_t* v) {
  uint16_t low = uint16_t(uint32_t(*v)), high = uint16_t(uint32_t(*v) >> 16);
  const int32_t n = LoadU16(handle, &low) + LoadU16(handle, &high);
  *v = int32_t(uint32_t(high) << 16 | low);
  return n;
}

int32_t SaveString(int32_t handle, const char* text) {
  int32_t length = text ? int32_t(std::strlen(text)) : 0;
  if (length > kMaxStreamText) length = kMaxStreamText - 1;
  return SaveS32(handle, length) + (length ? SaveBytes(handle, text, length) : 0);
}

int32_t LoadStringInto(int32_t handle, char* buffer, int32_t capacity, bool* bad) {
  int32_t length = 0, moved = 0;
  const bool ok = LoadLength(handle, &length, &moved, bad);
  if (handle == kCountOnly) return moved;
  buffer[0] = 0;
  if (!ok) return moved;
  const int32_t kept = length < capacity - 1 ? length : capacity - 1;
  int32_t got = LoadBytes(handle, buffer, kept);
  buffer[got > 0 ? got : 0] = 0;
  moved += got;
  for (int32_t rest = length - kept; rest > 0 && got == kept; --rest) {
    char skip;
    const int32_t one = LoadBytes(handle, &skip, 1);
    moved += one;
    if (one != 1) break;
  }
  return moved;
}

int32_t LoadStringAlloc(int32_t handle, std::string* out, bool* bad) {
  int32_t length = 0, moved = 0;
  const bool ok = LoadLength(handle, &length, &moved, bad);
  out->clear();
  if (!ok || length == 0) return moved;
  out->resize(size_t(length));
  const int32_t got = LoadBytes(handle, out->data(), length);
  out->resize(size_t(got > 0 ? got : 0));
  return moved + got;
}

int32_t AbsInt(int32_t v) { return v < 0 ? -v : v; }
int32_t SignOf(int32_t v) { return v < 0 ? -1 : 1; }

int32_t SaveBattle(int32_t handle, const uint8_t* battle) {
  return Battle(handle, const_cast<uint8_t*>(battle), true);
}
int32_t LoadBattle(int32_t handle, uint8_t* battle) { return Battle(handle, battle, false); }
int32_t SaveTradeOffer(int32_t handle, const uint8_t* offer) {
  return TradeOffer(handle, const_cast<uint8_t*>(offer), true);
}
int32_t LoadTradeOffer(int32_t handle, uint8_t* offer) { return TradeOffer(handle, offer, false); }
int32_t SaveShipment(int32_t handle, const uint8_t* shipment) {
  return Shipment(handle, const_cast<uint8_t*>(shipment), true);
}
int32_t LoadShipment(int32_t handle, uint8_t* shipment) {
  return Shipment(handle, shipment, false);
}

namespace {
template <bool kSave>
int32_t Economy(int32_t handle) {
  auto s32 = [&](int32_t* v) { return kSave ? SaveS32(handle, *v) : LoadS32(handle, v); };
  auto s8 = [&](int8_t* v) { return kSave ? SaveS8(handle, *v) : LoadS8(handle, v); };
  auto u8 = [&](uint8_t* v) { return kSave ? SaveU8(handle, *v) : LoadU8(handle, v); };
  int32_t n = 0;
  int32_t* trailer = GetEconomyTrailer();
  n += s32(&trailer[0]) + s32(&trailer[1]);
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    PlayerEconomy& e = *GetPlayerEconomy(seat);
    n += s32(&e.colonyTerm) + s32(&e.exploredLand) + s32(&e.combatTerm) + s32(&e.diplomacyTerm) +
         s32(&e.turnTimeTerm);
    for (int8_t& p : e.percent) n += s8(&p);
    for (int32_t i = 0; i < kFeatureSlots; ++i)
      n += u8(&e.featureKey[i]) + u8(&e.featureByte[i]) + s32(&e.featureValue[i]);
    for (int32_t i = 0; i < kSkillCount; ++i) n += u8(&e.skillLevel[i]) + s32(&e.skillPoints[i]);
    n += s32(&e.contractState) + s32(&e.tradeValue);
  }
  return n;
}

template <bool kSave, class R>
int32_t Route(int32_t handle, R& r) {
  int32_t n = 0;
  if constexpr (kSave) {
    n += SaveU8(handle, r.count) + SaveU8(handle, r.kind) + SaveS32(handle, r.key) +
         SaveS32(handle, r.target) + SaveU8(handle, r.goalX) + SaveU8(handle, r.goalY);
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
    for (int32_t i = 0; i < kSiteCells; ++i) n += SaveU8(handle, s.x[i]) + SaveU8(handle, s.y[i]);
  } else {
    n += LoadU8(handle, &s.type) + LoadU8(handle, &s.namer) + LoadS32(handle, &s.value) +
         LoadBytes(handle, s.name, kSiteNameSize) + LoadS32(handle, &s.count);
    for (int32_t i = 0; i < kSiteCells; ++i) n += LoadU8(handle, &s.x[i]) + LoadU8(handle, &s.y[i]);
  }
  return n;
}
}  // namespace

int32_t SavePlayerEconomy(int32_t handle) { return Economy<true>(handle); }
int32_t LoadPlayerEconomy(int32_t handle) { return Economy<false>(handle); }

int32_t SaveWaypoint(int32_t handle, const uint8_t point[2]) {
  return SaveU8(handle, point[0]) + SaveU8(handle, point[1]);
}
int32_t LoadWaypoint(int32_t handle, uint8_t point[2]) {
  return LoadU8(handle, &point[0]) + LoadU8(handle, &point[1]);
}
int32_t SaveRoute(int32_t handle, const RouteRecord& route) { return Route<true>(handle, route); }
int32_t LoadRoute(int32_t handle, RouteRecord* route) { return Route<false>(handle, *route); }
int32_t SaveSite(int32_t handle, const SiteRecord& site) { return Site<true>(handle, site); }
int32_t LoadSite(int32_t handle, SiteRecord* site) { return Site<false>(handle, *site); }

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

bool ValidSites(const SiteTable& table) {
  if (table.count < 0 || table.count > kMaxSites) return false;
  for (const SiteRecord& s : table.sites)
    if (s.count < 0 || s.count > kSiteCells || std::memchr(s.name, 0, kSiteNameSize) == nullptr)
      return false;
  return true;
}

namespace {
int32_t SaveTextBlock(int32_t handle, const ScenarioTextBlock& block) {
  char name[kScenarioNameSize + 1] = {};
  std::memcpy(name, block.name, kScenarioNameSize);
  int32_t n = SaveS8(handle, block.language) + SaveString(handle, name);
  for (const std::string& t : block.texts) n += SaveString(handle, t.c_str());
  return n;
}
int32_t LoadTextBlock(int32_t handle, ScenarioTextBlock* block, bool* bad) {
  int32_t n = LoadS8(handle, &block->language);
  char name[kScenarioNameSize] = {};
  n += LoadStringInto(handle, name, kScenarioNameSize, bad);
  if (handle != kCountOnly) std::memcpy(block->name, name, kScenarioNameSize);
  for (std::string& t : block->texts) n += LoadStringAlloc(handle, &t, bad);
  return n;
}
}  // namespace

int32_t SaveScenarioRecord(int32_t handle, const ScenarioRecord& r) {
  int32_t n = 0;
  for (const ScenarioTextBlock& b : r.blocks) n += SaveTextBlock(handle, b);
  uint8_t game[kGameInfoSize];
  PackGameInfo(r.game, game);
  n += SaveBytes(handle, game, kGameInfoSize);
  uint8_t ship[kScenarioShipSize];
  for (const ScenarioShip& s : r.european) {
    PackScenarioShip(s, ship);
    n += SaveBytes(handle, ship, kScenarioShipSize);
  }
  for (const ScenarioShip& s : r.native) {
    PackScenarioShip(s, ship);
    n += SaveBytes(handle, ship, kScenarioShipSize);
  }
  n += SaveS32(handle, r.earlyDiplomacy) + SaveS32(handle, r.reserved);
  // The independence values travel as they lie in memory, little-endian.
  uint8_t raw[4 * kScenarioIndependence];
  for (int32_t i = 0; i < kScenarioIndependence; ++i) PutLe32(raw + 4 * i, uint32_t(r.independence[i]));
  n += SaveBytes(handle, raw, sizeof(raw));
  n += SaveS32(handle, r.textCount) + SaveS32(handle, r.europeanCount) + SaveS32(handle, r.nativeCount);
  return n;
}

int32_t LoadScenarioRecord(int32_t handle, ScenarioRecord* r, bool* bad) {
  int32_t n = 0;
  for (ScenarioTextBlock& b : r->blocks) n += LoadTextBlock(handle, &b, bad);
  uint8_t game[kGameInfoSize] = {};
  n += LoadBytes(handle, game, kGameInfoSize);
  if (handle != kCountOnly) UnpackGameInfo(game, &r->game);
  uint8_t ship[kScenarioShipSize] = {};
  for (ScenarioShip* table : {r->european, r->native})
    for (int32_t i = 0; i < kScenarioArrivals; ++i) {
      n += LoadBytes(handle, ship, kScenarioShipSize);
      if (handle != kCountOnly) UnpackScenarioShip(ship, &table[i]);
    }
  n += LoadS32(handle, &r->earlyDiplomacy) + LoadS32(handle, &r->reserved);
  uint8_t raw[4 * kScenarioIndependence] = {};
  n += LoadBytes(handle, raw, sizeof(raw));
  for (int32_t i = 0; i < kScenarioIndependence; ++i) r->independence[i] = GetLeS32(raw + 4 * i);
  n += LoadS32(handle, &r->textCount) + LoadS32(handle, &r->europeanCount) +
       LoadS32(handle, &r->nativeCount);
  return n;
}

void PadName(char* text, int32_t width) {
  const size_t length = strnlen(text, size_t(width - 1));
  std::memset(text + length, 0, size_t(width) - length);
}
