/*
 * Pins the two-word generator to exact values from seed 1, checks how RandomRange scales draws and
 * treats its edge counts, that reseeding replaces all earlier state, and that GameRandom draws the
 * main generator.
 */
#include <gtest/gtest.h>

#include "engine/random.h"

// Reference values computed by hand from the register steps.
TEST(Random, FirstDrawAfterSeedOne) {
  RandomState s;
  SeedRandom(&s, 1);
  // w0: 1 -> 0x48000000 -> 0x24000000; w1: 1 -> 0x48000000 -> 0x24000000 -> 0x12000000.
  EXPECT_EQ(NextRandom(&s), (0x24000000u << 1) ^ 0x12000000u);
  EXPECT_EQ(s.w0, 0x24000000u);
  EXPECT_EQ(s.w1, 0x12000000u);
}

TEST(Random, RawDrawsFromSeedOne) {
  // The first entry is the draw traced above: 0x48000000 ^ 0x12000000 = 0x5A000000.
  const uint32_t expected[] = {0x5A000000, 0x10400000, 0x04C80000, 0x01290000,
                               0x00492000, 0x00122400, 0x00048480, 0x00012090};
  RandomState s;
  SeedRandom(&s, 1);
  for (uint32_t e : expected) EXPECT_EQ(NextRandom(&s), e);
}

TEST(Random, RangeOfSixFromSeedOne) {
  // These match the low 16 bits of each raw draw times 6, shifted right by 16: the seventh draw's
  // low bits 0x8480 times 6 is 0x31B00, giving 3, and the fifth's 0x2000 times 6 is 0xC000, giving
  // 0.
  const uint32_t expected[] = {0, 0, 0, 0, 0, 0, 3, 0, 1, 0};
  RandomState s;
  SeedRandom(&s, 1);
  for (uint32_t e : expected) EXPECT_EQ(RandomRange(&s, 6), e);
}

TEST(Random, WorkedExampleOfRange) {
  RandomState s;
  SeedRandom(&s, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(RandomRange(&s, 6), 0u) << "call " << i + 1;
  EXPECT_EQ(RandomRange(&s, 6), 3u);
}

TEST(Random, FifthDrawLowBits) {
  RandomState s;
  SeedRandom(&s, 1);
  uint32_t r = 0;
  for (int i = 0; i < 5; ++i) r = NextRandom(&s);
  EXPECT_EQ(r & 0xFFFFu, 0x2000u);
}

TEST(Random, SeedZeroStaysZero) {
  RandomState s;
  SeedRandom(&s, 0);
  // With both words zero the shifts and exclusive-ors keep producing zero.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(NextRandom(&s), 0u);
}

TEST(Random, RangeEdgeCases) {
  RandomState a, b;
  SeedRandom(&a, 12345);
  SeedRandom(&b, 12345);
  // A count of 1 always gives 0 yet still uses exactly one draw, so both generators stay in step.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(RandomRange(&a, 1), 0u);
    NextRandom(&b);
    EXPECT_EQ(a.w0, b.w0);
    EXPECT_EQ(a.w1, b.w1);
  }
  RandomState c, d;
  SeedRandom(&c, 777);
  SeedRandom(&d, 777);
  for (int i = 0; i < 50; ++i) {
    // Counts above 65535 are expected to give 0 on every call.
    EXPECT_EQ(RandomRange(&c, 65536), 0u);
    EXPECT_EQ(RandomRange(&d, 65537), 0u);
  }
}

TEST(Random, RangeStaysInBounds) {
  RandomState s;
  SeedRandom(&s, 99);
  for (uint32_t n : {2u, 6u, 100u, 65535u})
    for (int i = 0; i < 1000; ++i) EXPECT_LT(RandomRange(&s, n), n);
}

TEST(Random, SameSeedSameSequenceWhateverCameBefore) {
  RandomState a, b;
  SeedRandom(&a, 5);
  for (int i = 0; i < 17; ++i) NextRandom(&a);
  SeedRandom(&a, 0xDEADBEEF);
  SeedRandom(&b, 0xDEADBEEF);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(NextRandom(&a), NextRandom(&b));
}

TEST(Random, GameRandomDrawsTheMainGenerator) {
  SeedRandom(&gMainRandom, 42);
  RandomState copy;
  SeedRandom(&copy, 42);
  EXPECT_EQ(GameRandom(__FILE__, __LINE__), NextRandom(&copy));
  EXPECT_EQ(gSecondRandom.w0, 1u);
}
