// Turn files under random input: a fixed corpus of damaged files, then seeded mutations of a
// real turn file (its seat records, its settings, its command bytes, cuts and repeats), read
// by every reader of a turn file and, when the file reads, processed as a whole turn. Run under
// the sanitizers of the test build: a crash or a sanitizer report fails the test. The counts
// are kept small so that the run takes seconds; long runs go through tests/fuzz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/byte_order.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "tests/support/harness.h"
#include "tests/support/turn_fuzz.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr size_t kChunkHeader = 8;
constexpr size_t kRecordAt = kChunkHeader + kChunkHeader;  // "GAM ", then the "TGAM" body
constexpr size_t kSeatsAt = kRecordAt + kGameInfoSeatsOffset;
constexpr size_t kTurnAt = 39;  // the record's turn

class TurnFileFuzz : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    seed_ = TurnFileFuzzSeed();
    ASSERT_GT(seed_.size(), kRecordAt + kGameInfoSize + kChunkHeader) << "the seed carries commands";
  }
  // The game and its model end with the test: a later test starts a model of its own.
  void TearDown() override {
    TurnFileFuzzEnd();
    ScratchDirTest::TearDown();
  }

  // One mutation of the seed: seat records and settings stay close to sound ones, so the
  // record's check meets each field; command bytes change inside the blocks.
  Bytes Mutate() {
    Bytes f = seed_;
    const size_t commandsAt = kRecordAt + kGameInfoSize;
    const int rounds = 1 + int(rng_() % 4);
    for (int i = 0; i < rounds; ++i) {
      switch (rng_() % 8) {
        case 0: {  // a seat field: id, status, nation, type
          const size_t seat = kSeatsAt + kPlayerSeatSize * (rng_() % kGameInfoSeats);
          f[seat + 35 + rng_() % 4] = uint8_t(rng_() % 4 == 0 ? rng_() : rng_() % 10);
          break;
        }
        case 1:  // the seat count
          PutLe32(f.data() + kRecordAt + kGameInfoSeatCountOffset, uint32_t(int32_t(rng_() % 10) - 1));
          break;
        case 2: {  // the world size, near its limits or anywhere
          const int32_t sizes[] = {0, -1, kMaxWorldSize, kMaxWorldSize + 1, 544498021, int32_t(rng_())};
          PutLe32(f.data() + kRecordAt + kGameInfoSettingsOffset + 40, uint32_t(sizes[rng_() % 6]));
          break;
        }
        case 3: {  // a stretch of the commands repeated
          const size_t from = commandsAt + rng_() % (f.size() - commandsAt);
          const size_t n = std::min<size_t>(1 + rng_() % 64, f.size() - from);
          f.insert(f.begin() + long(from), f.begin() + long(from), f.begin() + long(from + n));
          break;
        }
        default: {  // a command byte
          const size_t at = commandsAt + rng_() % (f.size() - commandsAt);
          f[at] = rng_() % 3 == 0 ? uint8_t(rng_()) : uint8_t(f[at] + 1 + rng_() % 3);
        }
      }
    }
    if (rng_() % 8 == 0) f.resize(kRecordAt + rng_() % (f.size() - kRecordAt));  // cut short
    return f;
  }

  Bytes seed_;
  std::mt19937 rng_{59};
};

TEST_F(TurnFileFuzz, EveryReaderTakesDamagedTurnFilesWithoutHarm) {
  // Only "GAM " and "DONE": no game record.
  const Bytes noRecord = {'G', 'A', 'M', ' ', 0, 0, 0, 0, 'D', 'O', 'N', 'E', 0, 0, 0, 0};
  const std::vector<Bytes> corpus = {
      {}, Bytes(7, 0), Bytes(8, 0xFF), Bytes(seed_.begin(), seed_.begin() + long(kRecordAt + 10)),
      Bytes(seed_.begin(), seed_.begin() + long(kRecordAt + kGameInfoSize)), seed_, noRecord,
  };
  for (const Bytes& f : corpus) TurnFileFuzzRead(f.data(), f.size());
  EXPECT_EQ(TurnFileFuzzProcess(noRecord.data(), noRecord.size()), 0) << "a file without its record is refused";
  for (int i = 0; i < 150; ++i) {
    const Bytes f = Mutate();
    TurnFileFuzzRead(f.data(), f.size());
  }
  EXPECT_EQ(TurnFileFuzzSeed(), seed_) << "the game's own turn file is as it was";
}

TEST_F(TurnFileFuzz, WholeTurnsAreProcessedFromDamagedTurnFiles) {
  int processed = TurnFileFuzzProcess(seed_.data(), seed_.size());
  EXPECT_EQ(processed, 1);
  const int32_t turn = GetLeS32(seed_.data() + kRecordAt + kTurnAt);
  ASSERT_NE(CurrentGame(), nullptr);
  EXPECT_EQ(CurrentGame()->turn, turn + 1) << "the sound file's turn is processed";
  for (int i = 0; i < 30; ++i) {
    const Bytes f = Mutate();
    processed += TurnFileFuzzProcess(f.data(), f.size());
  }
  EXPECT_GT(processed, 1) << "some damaged files still read and drive a whole turn";
}
}  // namespace
