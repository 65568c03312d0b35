// A computer player's saved state under random input: the inputs that once broke it, then
// seeded mutations of a real saved state (its strategic record, its goal records, cuts),
// decoded with the attitude update and, for some, played as a whole turn. Run under the
// sanitizers of the test build: a crash or a sanitizer report fails the test. The counts are
// kept small so that the run takes seconds; long runs go through tests/fuzz.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ai/strategic_record.h"
#include "engine/byte_order.h"
#include "tests/support/ai_state_fuzz.h"
#include "tests/support/harness.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr size_t kPersonalityAt = 10;  // after the version (2) and the reserved fields (8)
constexpr size_t kGoalsAt = 72;

class AiStateFuzz : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    seed_ = AiStateFuzzSeed();
    ASSERT_GT(seed_.size(), kGoalsAt) << "the seed carries goals";
    ASSERT_EQ(GetLe16(seed_.data()), 2);
  }
  // The game and its model end with the test: a later test starts a model of its own.
  void TearDown() override {
    AiStateFuzzEnd();
    ScratchDirTest::TearDown();
  }

  // The record as the last decoding left it lies within its ranges.
  static void ExpectRecordInRange() {
    const StrategicRecord& r = GetStrategicRecord();
    for (int32_t v : r.personality) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 100);
    }
    for (int32_t s = 0; s < kRecordSeats; ++s) {
      EXPECT_GE(r.hostility[s], 0);
      EXPECT_LE(r.hostility[s], 100);
      EXPECT_GE(r.trust[s], 0);
      EXPECT_LE(r.trust[s], 100);
    }
  }

  Bytes Mutate() {
    Bytes f = seed_;
    const int rounds = 1 + int(rng_() % 4);
    for (int i = 0; i < rounds; ++i) {
      switch (rng_() % 6) {
        case 0: {  // a personality value, extreme or anywhere
          const int32_t values[] = {INT32_MIN, INT32_MAX, -1, 101, 100, int32_t(rng_())};
          PutLe32(f.data() + kPersonalityAt + 4 * (rng_() % 5), uint32_t(values[rng_() % 6]));
          break;
        }
        case 1: {  // an attitude value
          const size_t at = kPersonalityAt + 20 + 2 * (rng_() % 21);
          PutLe16(f.data() + at, uint16_t(rng_()));
          break;
        }
        case 2:  // the version
          PutLe16(f.data(), uint16_t(rng_() % 4));
          break;
        default: {  // a byte of the goals
          const size_t at = kGoalsAt + rng_() % (f.size() - kGoalsAt);
          f[at] = rng_() % 3 == 0 ? uint8_t(rng_()) : uint8_t(f[at] + 1 + rng_() % 3);
        }
      }
    }
    if (rng_() % 8 == 0) f.resize(rng_() % f.size());  // cut short
    return f;
  }

  Bytes seed_;
  std::mt19937 rng_{71};
};

TEST_F(AiStateFuzz, DamagedStatesDecodeWithoutHarm) {
  // A version-2 record whose first personality value is 0x80000000, alone and in the real state.
  Bytes extreme(kGoalsAt, 0);
  PutLe16(extreme.data(), 2);
  PutLe32(extreme.data() + kPersonalityAt, 0x80000000u);
  Bytes seedExtreme = seed_;
  PutLe32(seedExtreme.data() + kPersonalityAt, 0x80000000u);
  const std::vector<Bytes> corpus = {{}, Bytes(1, 2), extreme, seedExtreme, seed_};
  for (const Bytes& f : corpus) {
    EXPECT_EQ(AiStateFuzzDecode(f.data(), f.size()), 1);
    ExpectRecordInRange();
  }
  for (int i = 0; i < 150; ++i) {
    const Bytes f = Mutate();
    EXPECT_EQ(AiStateFuzzDecode(f.data(), f.size()), 1);
    ExpectRecordInRange();
  }
  EXPECT_EQ(AiStateFuzzSeed(), seed_) << "the game's own saved state is as it was";
}

TEST_F(AiStateFuzz, WholeTurnsArePlayedFromDamagedStates) {
  EXPECT_EQ(AiStateFuzzPlay(seed_.data(), seed_.size()), 1);
  for (int i = 0; i < 30; ++i) {
    const Bytes f = Mutate();
    EXPECT_EQ(AiStateFuzzPlay(f.data(), f.size()), 1);
  }
}
}  // namespace
