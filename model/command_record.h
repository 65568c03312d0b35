// GameCommand: a little-endian record of variable size, the same in the queue, in turn files
// and on the wire:
//   +0  kind     8-bit, 0..49, a row of the command table
//   +1  player   8-bit, read signed: the issuing seat 0..6, 7 and above for issuers that are
//                not seats
//   +2  stamp    16-bit, the turn counter when the record was queued
//   +4  body     laid out by the kind's handler
// The total size comes from the command table, except kind 33, whose body begins with a
// 32-bit length of the data behind it (total = length + 8).
#pragma once
#include <cstdint>

#include "engine/byte_order.h"

constexpr int32_t kCommandKindCount = 50;
constexpr int32_t kCommandHeaderSize = 4;
constexpr int32_t kCommandKindOffset = 0;
constexpr int32_t kCommandPlayerOffset = 1;
constexpr int32_t kCommandStampOffset = 2;

// Kind 33 carries a computer player's state: +4 the data length, +8 the data.
constexpr uint8_t kAiStateKind = 33;
constexpr int32_t kAiStateLengthOffset = 4;
constexpr int32_t kAiStateHeaderSize = 8;
constexpr int32_t kAiStateMaxLength = 7500;  // the computer player's state block

// The phases in which handlers run: 1 when queued and when replayed, 2 in the turn update.
constexpr int32_t kPhaseApply = 1;
constexpr int32_t kPhaseTurnUpdate = 2;

// A handler: (phase, record in the queue) -> result, which no caller of the queue inspects.
using CommandHandler = int32_t (*)(int32_t phase, uint8_t* record);

inline uint8_t CommandKindOf(const uint8_t* record) { return record[kCommandKindOffset]; }
inline int32_t CommandPlayerOf(const uint8_t* record) {
  return int8_t(record[kCommandPlayerOffset]);
}
inline int32_t CommandStampOf(const uint8_t* record) {
  return int16_t(GetLe16(record + kCommandStampOffset));
}
// Writes kind and player; the stamp is the queue's.
inline void SetCommandHeader(uint8_t* record, uint8_t kind, int32_t player) {
  record[kCommandKindOffset] = kind;
  record[kCommandPlayerOffset] = uint8_t(player);
}
