// Seven blocks in seat order. The length comes from the record, so it is checked against the
// block before anything is copied.
#include "ai/ai_state.h"

#include "engine/guarded.h"

namespace {
constexpr int32_t kAiSeats = 7;
AiStateBlock gBlocks[kAiSeats];
}  // namespace

AiStateBlock* GetAiStateBlock(int32_t seat) {
  if (seat < 0 || seat >= kAiSeats) return nullptr;
  return &gBlocks[seat];
}

int32_t ReceiveAiStateMessage(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply) return -1;
  AiStateBlock* block = GetAiStateBlock(CommandPlayerOf(record));
  const int32_t length = GetLeS32(record + kAiStateLengthOffset);
  if (!block || length < 0 || length > kAiStateMaxLength) return 0;
  CheckedCopy(block->data, record + kAiStateHeaderSize, length, __FILE__, __LINE__);
  block->length = length;
  return 0;
}
