// The terminal's key decoder under random input: the inputs that once broke it, then seeded
// random bytes with Escapes and digits in plenty, fed with gaps that let lone Escapes time out.
// Run under the sanitizers of the test build; long runs go through tests/fuzz.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/key_fuzz.h"

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(KeyDecoderFuzz, EveryInputGivesWholeKeys) {
  const std::vector<Bytes> corpus = {
      {},
      {0x0d, 0x1b, 0x5b, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x34, 0x7e},
      Of("\x1b[4294967298~"),
      Of("\x1b[1;4294967298A"),
      Of("\x1b[99999999999999;99999999999999~"),
      Of("\x1bO99999999999999P"),
      Of("\x1b[5;6~\x1b[1;2P\x1bx\x1b\x1b"),
  };
  for (const Bytes& b : corpus) EXPECT_EQ(KeyDecoderFuzz(b.data(), b.size()), 1);
  std::mt19937 rng(83);
  const char pieces[] = "\x1b[O;0123456789~ABCDFHPQRS\x80\x83";
  for (int i = 0; i < 2000; ++i) {
    Bytes b(1 + rng() % 40);
    for (uint8_t& c : b) c = rng() % 3 == 0 ? uint8_t(rng()) : uint8_t(pieces[rng() % (sizeof pieces - 1)]);
    EXPECT_EQ(KeyDecoderFuzz(b.data(), b.size()), 1) << i;
  }
}
}  // namespace
