// Commodity lots: five amounts, one per commodity (kGold .. kCrops). A colony's store, a
// unit's cargo, or a plain value on the stack that is never registered.
//
// Lots are made and overwritten through two game commands (little-endian records):
//   kind 12, create (26 bytes): +1 player = low byte of the owner | +4 id of the new lot
//     +8 container id | +12 i16 x, +14 i16 y (integer world units) | +16 five u16 amounts
//   kind 11, overwrite (27 bytes): +1 player = the lot's owner | +4 lot id | +8 container id
//     +12 i16 x, +14 i16 y | +16 u8 owner | +17 five u16 amounts (unaligned)
// Amounts travel as unsigned 16-bit values, so the issuers refuse any amount outside 0..65535.
#pragma once
#include <cstdint>

#include "model/thing.h"

class CommodityLot : public Thing {
 public:
  static constexpr uint8_t kSaveCode = 4;
  static constexpr int32_t kCapacity = 10000000;
  CommodityLot();
  int32_t Write(int32_t file) override;
  int32_t Read(int32_t file) override;

  int32_t amount[kCommodityCount] = {};

  const char* GetTypeName() override;
  const char* GetName() override { return GetTypeName(); }
  int32_t GetCapacity() override { return kCapacity; }
  // Gold counts one tenth, rounded up for positive amounts: (gold + 9) / 10 + the others.
  int32_t GetLoad() override;
  int32_t GetTotalLoad() override { return GetLoad(); }
  int32_t GetGold() override { return amount[kGold]; }
  int32_t GetMetal() override { return amount[kMetal]; }
  int32_t GetCrops() override { return amount[kCrops]; }
  int32_t GetWood() override { return amount[kWood]; }
  int32_t GetGoods() override { return amount[kGoods]; }
  // 0 for a commodity outside 0..4.
  int32_t GetStock(int32_t commodity) override;
  // Unregisters the lot and returns its pool slot; 0.
  int32_t Destroy() override;
};

// A lot as callers outside the model describe it.
struct LotInfo {
  int32_t owner;      // seat 0..6, 10 the natives
  ThingId container;  // -1 none
  int16_t x;          // integer world position
  int16_t y;
  int32_t amount[kCommodityCount];  // by commodity; commands carry 0..65535
};

constexpr int32_t kCmdCreateLotSize = 26;
constexpr int32_t kCmdUpdateLotSize = 27;
// The largest amount a lot command can carry.
constexpr int32_t kMaxLotCommandAmount = 0xffff;
// Refusal texts written by the lot issuers hold at most this many bytes with the terminator.
constexpr int32_t kLotIssueTextSize = 200;

// 0 with out filled; -1 when the id names nothing or no lot.
int32_t GetLotInfo(ThingId lotId, LotInfo* out);

// Issues command 12. Phase 1 only checks: 0 allowed, 1 refused with the reason in text (when
// text is not null): an amount outside 0..65535 or an owner outside 0..255. Any other phase
// queues the command and returns the id reserved for the lot (owners above 6 take seat 6's
// counter); the lot exists after the command's second phase. The posting phase checks again
// and answers -1 for a refused description, reserving nothing, or for a record that the queue
// refuses, whose reserved id then goes unused.
ThingId IssueCreateLot(int32_t phase, char* text, const LotInfo& info);
// Issues command 11 with the lot's present state. -1 when the id names no lot; 1 refused (an
// amount outside 0..65535, with the reason in text; or the queue refused the record); else 0.
// Phase 1 only checks.
int32_t IssueUpdateLot(int32_t phase, char* text, ThingId lotId);

// Handlers. OnCreateLot acts in phase 2: constructs and registers the lot (-1 when the pool or
// the list is full). OnUpdateLot acts in phase 1: overwrites the lot's container, integer
// position and amounts (-1 when the id names no lot). Other phases: -1.
// Both refuse (-1, nothing changed) a record that names an owner that is no seat, the natives
// or owner 11 (12), an id outside the owner's counter range (12), a container that is missing,
// not a colony or unit, or another owner's (a lot's present container stays allowed), a point
// off the map, and (11) a player or owner byte that is not the lot's present owner, or a
// colony's store taken out of its colony.
int32_t OnCreateLot(int32_t phase, uint8_t* record);
// The checks of the handlers that need only the record (the block validator runs them too):
// kind 12's owner, id range and point; kind 11's owner byte equal to its player byte, and
// point.
bool CreateLotFieldsFit(const uint8_t* record);
bool UpdateLotFieldsFit(const uint8_t* record);
int32_t OnUpdateLot(int32_t phase, uint8_t* record);
