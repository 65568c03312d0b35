// Seven blocks in seat order. The length comes from the record, so it is checked against the
// block before anything is copied.
#include "ai/ai_state.h"

#include "ai/strategic_record.h"
#include "engine/byte_order.h"
#include "engine/guarded.h"
#include "model/save_stream.h"

namespace {
constexpr int32_t kAiSeats = 7;
// One block per seat 0..6, indexed by seat number; GetAiStateBlock refuses any other seat with
// null.
AiStateBlock gBlocks[kAiSeats];
}  // namespace

AiStateBlock* GetAiStateBlock(int32_t seat) {
  if (seat < 0 || seat >= kAiSeats) return nullptr;
  return &gBlocks[seat];
}

int32_t ReceiveAiStateMessage(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply) return -1;
  AiStateBlock* block = GetAiStateBlock(CommandPlayerOf(record));
  // The length is read as signed, so a stored value above the signed range comes out negative and
  // the range check rejects it along with anything over the block size.
  const int32_t length = GetLeS32(record + kAiStateLengthOffset);
  if (!block || length < 0 || length > kAiStateMaxLength) return 0;
  CheckedCopy(block->data, record + kAiStateHeaderSize, length, __FILE__, __LINE__);
  block->length = length;
  return 0;
}

int32_t WriteAiState(int32_t handle) {
  int32_t n = 0;
  for (const AiStateBlock& b : gBlocks) {
    uint8_t length[4];
    PutLe32(length, uint32_t(b.length));
    // Each block writes its whole data array whatever its length, so the chunk always has the same
    // size.
    n += SaveBytes(handle, length, 4) + SaveBytes(handle, b.data, kAiStateMaxLength);
  }
  return n;
}

int32_t ReadAiState(int32_t handle) {
  int32_t n = 0;
  bool ok = true;
  for (AiStateBlock& b : gBlocks) {
    uint8_t length[4] = {};
    n += LoadBytes(handle, length, 4) + LoadBytes(handle, b.data, kAiStateMaxLength);
    b.length = GetLeS32(length);
    if (b.length < 0 || b.length > kAiStateMaxLength) ok = false;
  }
  // All seven blocks are read before the verdict, so the whole chunk is read even when an early
  // length is out of range.
  if (!ok) {
    ClearAiState();
    return -1;
  }
  return n;
}

void ClearAiState() {
  for (AiStateBlock& b : gBlocks) b = AiStateBlock{};
  ResetStrategicRecord(&GetStrategicRecord());
}

