// The seven state blocks: the "AIAI" chunk body written field by field and read back, bad
// lengths in a file, and command 33 records that no sender of ours produces.
#include "ai/ai_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/byte_order.h"
#include "model/command_record.h"
#include "tests/support/chunk_files.h"
#include "tests/support/harness.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int32_t kBlockBytes = 4 + kAiStateMaxLength;

class AiStateTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    ClearAiState();
  }
  static Bytes Written() { return SavedChunk(WriteAiState); }
  static int32_t Read(const Bytes& bytes) { return LoadedChunk(bytes, ReadAiState); }
  // A command 33 record of the seat with `length` data bytes of value `fill`.
  static Bytes Record(int32_t seat, int32_t length, uint8_t fill) {
    Bytes r(size_t(kAiStateHeaderSize + kAiStateMaxLength), fill);
    SetCommandHeader(r.data(), kAiStateKind, seat);
    PutLe32(r.data() + kAiStateLengthOffset, uint32_t(length));
    return r;
  }
};

TEST_F(AiStateTest, TheChunkHoldsEveryBlockLittleEndian) {
  EXPECT_EQ(WriteAiState(-1), 52528);
  GetAiStateBlock(0)->length = 3;
  GetAiStateBlock(6)->length = kAiStateMaxLength;
  GetAiStateBlock(6)->data[kAiStateMaxLength - 1] = 0x5a;
  GetAiStateBlock(2)->data[0] = 0x11;
  const Bytes bytes = Written();
  ASSERT_EQ(bytes.size(), size_t(52528));
  EXPECT_EQ(GetLeS32(bytes.data()), 3);
  EXPECT_EQ(GetLeS32(bytes.data() + 6 * kBlockBytes), kAiStateMaxLength);
  EXPECT_EQ(bytes[6 * kBlockBytes + 4 + kAiStateMaxLength - 1], 0x5a);
  EXPECT_EQ(bytes[2 * kBlockBytes + 4], 0x11);
  ClearAiState();
  EXPECT_EQ(Read(bytes), 52528);
  EXPECT_EQ(GetAiStateBlock(0)->length, 3);
  EXPECT_EQ(GetAiStateBlock(6)->data[kAiStateMaxLength - 1], 0x5a);
  EXPECT_EQ(GetAiStateBlock(2)->data[0], 0x11);
}

// A block length outside 0..7,500 refuses the chunk and leaves every block empty.
TEST_F(AiStateTest, BadLengthsInTheChunkAreRefused) {
  for (int32_t length : {9000, -1, kAiStateMaxLength + 1}) {
    GetAiStateBlock(1)->length = 5;
    Bytes bytes = Written();
    PutLe32(bytes.data() + 3 * kBlockBytes, uint32_t(length));
    EXPECT_EQ(Read(bytes), -1) << length;
    for (int32_t seat = 0; seat < 7; ++seat) EXPECT_EQ(GetAiStateBlock(seat)->length, 0) << length;
  }
  EXPECT_EQ(GetAiStateBlock(-1), nullptr);
  EXPECT_EQ(GetAiStateBlock(7), nullptr);
}

// Records of no seat or of a length beyond the block copy nothing; a sound one copies its
// length and leaves the block's tail as it was.
TEST_F(AiStateTest, StateRecords) {
  struct Case {
    int32_t seat;
    int32_t length;
    int32_t phase;
    int32_t result;
    bool copied;
  } const cases[] = {
      {-1, 10, 1, 0, false}, {7, 10, 1, 0, false},    {2, 9000, 1, 0, false},
      {2, -1, 1, 0, false},  {2, 10, 2, -1, false},    {2, 10, 1, 0, true},
      {6, kAiStateMaxLength, 1, 0, true},
  };
  for (const Case& c : cases) {
    ClearAiState();
    for (int32_t seat = 0; seat < 7; ++seat) std::memset(GetAiStateBlock(seat)->data, 0xee, 20);
    Bytes r = Record(c.seat, c.length, 0x42);
    EXPECT_EQ(ReceiveAiStateMessage(c.phase, r.data()), c.result) << c.seat << " " << c.length;
    for (int32_t seat = 0; seat < 7; ++seat) {
      const AiStateBlock* b = GetAiStateBlock(seat);
      const bool mine = c.copied && seat == c.seat;
      EXPECT_EQ(b->length, mine ? c.length : 0) << seat;
      EXPECT_EQ(b->data[0], mine ? 0x42 : 0xee) << seat;
      if (mine && c.length < 20) {
        EXPECT_EQ(b->data[c.length], 0xee);  // the stale tail stays
      }
    }
  }
}

}  // namespace
