// Trade agreements: the command handlers.
#pragma once
#include <cstdint>

class Thing;

// A trade agreement, 25 bytes, little-endian, no gaps:
//   +0 i32 id | +4 u8 type | +5 u8 player A | +6 i32 thing A | +10 u8 check result
//   +11 u8 player B | +12 i32 thing B | +16 i16 amount A | +18 u8 good A | +19 i16 amount B
//   +21 u8 good B | +22 u8 flags | +23 i16 transit turns of its shipments
#pragma pack(push, 1)
struct TradeAgreement {
  int32_t id;
  uint8_t type;
  uint8_t playerA;
  int32_t thingA;
  uint8_t checkResult;
  uint8_t playerB;
  int32_t thingB;
  int16_t amountA;
  uint8_t goodA;
  int16_t amountB;
  uint8_t goodB;
  uint8_t flags;
  int16_t transitTurns;
};
#pragma pack(pop)
static_assert(sizeof(TradeAgreement) == 25);

// The trade capacity of the thing that no agreement uses yet; 0 for a missing thing.
int32_t GetFreeTradeCapacity(Thing* thing);

int32_t OnNewAgreement(int32_t phase, uint8_t* record);     // kind 44
int32_t OnCancelAgreement(int32_t phase, uint8_t* record);  // kind 45
int32_t OnAgreementAnswer(int32_t phase, uint8_t* record);  // kind 46

// The body of the "FTRD" chunk (the agreements table; empty until the trade rules are built).
// The writer returns its byte count (only counting for the handle -1), the reader what it read.
int32_t WriteAgreementsChunk(int32_t handle);
int32_t ReadAgreementsChunk(int32_t handle);
// Empties the agreements table (nothing to empty until the trade rules are built).
void ClearAgreements();
