// The computer players' saved state: one block per seat, which travels between machines as
// game command 33 (+4 the data length, +8 the data).
#pragma once
#include <cstdint>

#include "model/command_record.h"

struct AiStateBlock {
  int32_t length;
  uint8_t data[kAiStateMaxLength];
};

// The block of a seat 0..6, or null.
AiStateBlock* GetAiStateBlock(int32_t seat);

// The handler of kind 33. Phase 1 copies the record's data into the block of the record's seat
// and sets the block's length; result 0. A record of no seat or with a length outside
// 0..7500 changes nothing. Other phases do nothing; result -1.
int32_t ReceiveAiStateMessage(int32_t phase, uint8_t* record);

// The body of the "AIAI" chunk: the seven blocks in seat order, each its length (32-bit
// little-endian) and its 7,500 data bytes, 52,528 bytes in all. The writer returns the bytes it
// wrote (only counting for the handle -1); the reader returns the bytes it read, or -1 when a
// block's length lies outside 0..7500 (every block is then emptied).
constexpr int32_t kAiStateChunkSize = 7 * (4 + kAiStateMaxLength);
int32_t WriteAiState(int32_t handle);
int32_t ReadAiState(int32_t handle);
// Empties the seven blocks and resets the strategic record (a new game).
void ClearAiState();
