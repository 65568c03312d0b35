// The delta table and its encoder: the table's fixed entries and symmetry, and the encoder
// picking the nearest reachable value for every running value and sample.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "media/delta_table.h"
#include "tools/writers/delta_encoder.h"

// Each listed code is checked against its fixed entry. The loop then checks the symmetry for codes
// 129 to 255: each entry is the negative of the one at 256 minus the code, so code 255 mirrors
// code 1 and code 137 mirrors code 119.
TEST(DeltaCode, TableEntries) {
  struct Case {
    int code;
    int16_t value;
  };
  const Case cases[] = {{0, 0},     {43, 43},     {44, 47},      {119, 32589}, {120, -29973},
                        {127, -1},  {128, 1},     {129, 1},      {130, 5481},  {136, 29973},
                        {137, -32589}, {212, -47}, {213, -43}, {255, -1}};
  for (const Case& k : cases) EXPECT_EQ(SndDeltaTable[size_t(k.code)], k.value) << k.code;
  for (int i = 129; i < 256; ++i) EXPECT_EQ(SndDeltaTable[size_t(i)], -SndDeltaTable[size_t(256 - i)]);
}

TEST(DeltaCode, DecodesWithWrapAround) {
  EXPECT_EQ(DeltaDecode({1, 1, 255}, 1), (std::vector<int16_t>{1, 2, 1}));
  // The running value wraps in 16 bits. For example, 32589 + 32589 = 65178, which wraps to 65178 -
  // 65536 = -358, with no clamping to 32767.
  EXPECT_EQ(DeltaDecode({119, 119}, 1), (std::vector<int16_t>{32589, int16_t(65178 - 65536)}));
  std::vector<int16_t> last;
  // With two channels, codes alternate left and right, each side keeping its own running value.
  // The odd last code 7 forms no pair and is dropped, and last receives the final pair of running
  // values.
  EXPECT_EQ(DeltaDecode({10, 20, 1, 255, 7}, 2, &last), (std::vector<int16_t>{10, 20, 11, 19}));
  EXPECT_EQ(last, (std::vector<int16_t>{11, 19}));
}

TEST(DeltaCode, EncoderTakesTheNearestCode) {
  std::mt19937 rng(4545);
  for (int round = 0; round < 3000; ++round) {
    int16_t running = int16_t(rng());
    // Two rounds in three aim within 100 of the running value. Every third round takes any 16-bit
    // target, so targets that can only be reached by wrapping are also tried.
    int16_t target = round % 3 ? int16_t(running + int(rng() % 200) - 100) : int16_t(rng());
    uint8_t code = DeltaNearestCode(running, target);
    int best = 1 << 30;
    // Every code is stepped from the same running value to find the smallest reachable distance.
    // The check compares distances rather than codes, so a tie between two codes passes either
    // way.
    for (int c = 0; c < 256; ++c)
      best = std::min(best, std::abs(int(SndDeltaStep(running, uint8_t(c))) - int(target)));
    EXPECT_EQ(std::abs(int(SndDeltaStep(running, code)) - int(target)), best)
        << running << " -> " << target;
  }
}

TEST(DeltaCode, EncodedSoundDecodesCloseToTheSamples) {
  std::vector<int16_t> samples;
  for (int i = 0; i < 4000; ++i) samples.push_back(int16_t(8000 * ((i / 50) % 2 ? 1 : -1) + (i % 50) * 30));
  std::vector<int16_t> back = DeltaDecode(DeltaEncodeMono(samples), 1);
  ASSERT_EQ(back.size(), samples.size());
  for (size_t i = 1; i < samples.size(); ++i) EXPECT_LT(std::abs(back[i] - samples[i]), 2000) << i;
  std::vector<int16_t> stereo = {100, -100, 200, -200, 7};
  // Five stereo samples hold two whole pairs, so the odd fifth sample is lost and four values
  // decode.
  EXPECT_EQ(DeltaDecode(DeltaEncodeStereo(stereo), 2).size(), 4u);
}
