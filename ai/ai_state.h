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
