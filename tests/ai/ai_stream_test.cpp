#include "ai/ai_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ai/strategic_record.h"

namespace {

constexpr uint32_t kLimit = 7500;

// A write is stored only when the count it reaches stays below the limit; the count grows all
// the same.
TEST(AiStream, WritesStopShortOfTheLimit) {
  struct Case {
    uint32_t before;  // bytes already written
    int32_t width;
    bool stored;
  } const cases[] = {{7498, 1, true},  {7499, 1, false}, {7497, 2, true}, {7498, 2, false},
                     {7495, 4, true},  {7496, 4, false}, {7500, 1, false}, {0, 4, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(kLimit + 8, 0xee);
    AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
    for (uint32_t i = 0; i < c.before; ++i) StreamPutByte(&s, 0x11);
    const uint32_t cursor = s.cursor;
    if (c.width == 1) StreamPutByte(&s, 0x7a);
    if (c.width == 2) StreamPutShort(&s, 0x7a7a);
    if (c.width == 4) StreamPutInt(&s, 0x7a7a7a7a);
    EXPECT_EQ(s.count, c.before + uint32_t(c.width)) << c.before << "+" << c.width;
    EXPECT_EQ(s.cursor, c.stored ? cursor + uint32_t(c.width) : cursor) << c.before;
    EXPECT_EQ(buffer[cursor], c.stored ? 0x7a : 0xee) << c.before;
    EXPECT_EQ(buffer[kLimit], 0xee);  // nothing at or past the limit, ever
  }
  std::vector<uint8_t> buffer(kLimit, 0);
  AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
  for (uint32_t i = 0; i < kLimit + 10; ++i) StreamPutByte(&s, 1);
  EXPECT_EQ(s.cursor, kLimit - 1);  // at most 7,499 bytes kept
  EXPECT_EQ(s.count, kLimit + 10);
}

TEST(AiStream, RoomAndOverflow) {
  uint8_t buffer[16] = {};
  AiStream s = OpenAiStream(buffer, 16, 2);
  for (int32_t i = 0; i < 13; ++i) StreamPutByte(&s, i);
  EXPECT_EQ(StreamHasRoom(&s, 2), 1);  // 15 < 16
  EXPECT_EQ(StreamHasRoom(&s, 3), 0);
  EXPECT_EQ(StreamOverflowed(&s), 0);
  StreamPutInt(&s, 1);  // count 17
  EXPECT_EQ(StreamOverflowed(&s), 1);
  s.count = 16;
  EXPECT_EQ(StreamOverflowed(&s), 0);  // only beyond the limit
}

TEST(AiStream, ZeroFromClearsUpToTheLimitOnly) {
  uint8_t buffer[12];
  std::fill(std::begin(buffer), std::end(buffer), 0x55);
  AiStream s = OpenAiStream(buffer, 10, 2);
  StreamZeroFrom(&s, 6);
  const uint8_t expected[12] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0, 0x55, 0x55};
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 12),
            std::vector<uint8_t>(expected, expected + 12));
  StreamZeroFrom(&s, 10);
  StreamZeroFrom(&s, 4000);
  EXPECT_EQ(buffer[10], 0x55);
}

// Numbers are little-endian both ways; bytes at or past the limit read as 0 while the cursor
// and the count go on.
TEST(AiStream, ReadsTakeBytesPastTheLimitAsZero) {
  uint8_t buffer[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xff, 0xff};
  AiStream s = OpenAiStream(buffer, 6, 2);
  EXPECT_EQ(StreamGetInt(&s), 0x04030201);
  EXPECT_EQ(StreamGetInt(&s), 0x00000605);  // the two bytes past the limit are not read
  EXPECT_EQ(StreamGetShort(&s), 0);
  EXPECT_EQ(StreamGetByte(&s), 0);
  EXPECT_EQ(s.cursor, 11u);
  EXPECT_EQ(s.count, 11u);

  uint8_t out[8] = {};
  AiStream w = OpenAiStream(out, 8, 2);
  StreamPutShort(&w, -2);
  StreamPutInt(&w, 0x11223344);
  const uint8_t expected[8] = {0xfe, 0xff, 0x44, 0x33, 0x22, 0x11, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(expected, expected + 8));
}

// Streams of random bytes and random lengths, read as a strategic record of either version,
// never read outside their buffer (the sanitizers watch) and always read the record's length.
TEST(AiStream, RandomStreamsReadSafely) {
  for (uint32_t seed : {1u, 7u, 99u, 2024u}) {
    std::mt19937 rng(seed);
    for (int32_t round = 0; round < 200; ++round) {
      const uint32_t size = rng() % 80;
      std::vector<uint8_t> bytes(size);
      for (uint8_t& b : bytes) b = uint8_t(rng());
      AiStream s = OpenAiStream(bytes.empty() ? nullptr : bytes.data(), size, int32_t(rng() % 4));
      StrategicRecord r;
      ResetStrategicRecord(&r);
      ReadStrategicRecord(&r, &s);
      EXPECT_EQ(s.count, s.version >= 2 ? 70u : 8u);
    }
  }
}

}  // namespace
