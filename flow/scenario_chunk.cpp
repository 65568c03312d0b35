// The scenario record travels field by field; its texts are refused by length as every text of
// the save stream.
#include "flow/scenario_chunk.h"

#include <cstring>
#include <string>

#include "engine/byte_order.h"
#include "flow/game_info.h"
#include "flow/scenario_record.h"
#include "model/save_chunks.h"
#include "model/save_stream.h"

namespace {
// The name is copied into a buffer one byte longer than the field, so it is written terminated
// even when it fills all kScenarioNameSize bytes; the result is the byte count of the block.
int32_t SaveTextBlock(int32_t handle, const ScenarioTextBlock& block) {
  char name[kScenarioNameSize + 1] = {};
  std::memcpy(name, block.name, kScenarioNameSize);
  int32_t n = SaveS8(handle, block.language) + SaveString(handle, name);
  for (const std::string& t : block.texts) n += SaveString(handle, t.c_str());
  return n;
}
// The name goes through a local buffer and reaches the block only on a real read, so a counting
// pass (kCountOnly) leaves the block's name as it was.
int32_t LoadTextBlock(int32_t handle, ScenarioTextBlock* block, bool* bad) {
  int32_t n = LoadS8(handle, &block->language);
  char name[kScenarioNameSize] = {};
  n += LoadStringInto(handle, name, kScenarioNameSize, bad);
  if (handle != kCountOnly) std::memcpy(block->name, name, kScenarioNameSize);
  for (std::string& t : block->texts) n += LoadStringAlloc(handle, &t, bad);
  return n;
}
}  // namespace

// The field order here (text blocks, packed game info, European ships, native ships, two flags,
// independence values, three counts) is the order LoadScenarioRecord reads back; changing one
// means changing both.
int32_t SaveScenarioRecord(int32_t handle, const ScenarioRecord& r) {
  int32_t n = 0;
  // Every text block travels, not only the first textCount of them, so the chunk size does not
  // depend on the counts.
  for (const ScenarioTextBlock& b : r.blocks) n += SaveTextBlock(handle, b);
  uint8_t game[kGameInfoSize];
  PackGameInfo(r.game, game);
  n += SaveBytes(handle, game, kGameInfoSize);
  uint8_t ship[kScenarioShipSize];
  // Every arrival slot of both tables is written whatever europeanCount and nativeCount say; the
  // reader likewise reads kScenarioArrivals slots per table.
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
  // Four bytes per value, low byte first: 1 is written as 01 00 00 00.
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
  // The two tables are visited in the writer's order, European first, each read slot by slot
  // through the same packed layout.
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

int32_t WriteScenarioChunk(int32_t handle) {
  return SaveScenarioRecord(handle, GetScenarioRecord());
}

// The record is cleared before loading so a refused or short stream cannot leave values of an
// earlier scenario behind.
int32_t ReadScenarioChunk(int32_t handle) {
  ClearScenarioRecord();
  bool bad = false;
  const int32_t n = LoadScenarioRecord(handle, &GetScenarioRecord(), &bad);
  // A refused text length sets bad during the load; IsValidScenarioRecord then checks the loaded
  // record, and either failure clears it again before kRefuseChunk is returned.
  if (bad || !IsValidScenarioRecord(GetScenarioRecord())) {
    ClearScenarioRecord();
    return kRefuseChunk;
  }
  return n;
}
