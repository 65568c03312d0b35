// The received-datagram path under random input: a fixed corpus of edge cases, then 100,000
// datagrams from a seeded generator, most of them well-formed enough to pass the driver's
// checks so that the layer and the dispatch see them. Run under the sanitizers of the test
// build; a crash or a sanitizer report fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "tests/flow/net_fixture.h"
#include "flow/node_status.h"
#include "tests/support/net_fuzz.h"

namespace {
uint64_t Next(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A packet the entry point takes as coming from its claimed source (first byte even).
std::vector<uint8_t> Claimed(uint16_t port, uint32_t type, int32_t seq, size_t length, uint8_t fill) {
  std::vector<uint8_t> data(length, fill);
  std::vector<uint8_t> p = IpxPacket(LoopbackAddr(port), LoopbackAddr(50000), type, seq, data.data(), length);
  return p;
}

// Each test sends to a layer of its own, closed at its end with the memory it took.
class NetFuzz : public ::testing::Test {
 protected:
  void TearDown() override { NetFuzzClose(); }
};

TEST_F(NetFuzz, FixedCorpusAndSeededDatagramsRunWithoutHarm) {
  UseTestClock(1000000000ull);
  PlayersInit();
  std::vector<std::vector<uint8_t>> corpus = {
      {},
      std::vector<uint8_t>(1, 0),
      std::vector<uint8_t>(39, 0),
      std::vector<uint8_t>(40, 0),
      std::vector<uint8_t>(577, 0xFF),
      std::vector<uint8_t>(2000, 0x41),
      Claimed(41000, 17, 0, 28, 0x41),
      Claimed(41000, 17, 0, 1, 0x07),
      Claimed(41000, kNetNodeLeft, 2, 0, 0),
      Claimed(41000, kNetNodeJoined, 0, 0, 0),
      Claimed(41000, kNetResend, 5, 536, 0),
      Claimed(41001, kNetAck, 2, 0, 0),
      Claimed(41002, 0x7FFFFFFF, -1, 12, 1),
      Claimed(41003, 13, int32_t(0x80000000), 401, 2),
      Claimed(41004, 0, 3, 519, 3),
  };
  for (auto& d : corpus) NetFuzzDatagram(d.data(), d.size());

  uint64_t seed = 24;
  const uint32_t types[] = {0, 1, 2, 3, 4, 5, 6, 9, 13, 14, 15, 16, 17, 17, 17, 18, 99, kNetAck, kNetAck,
                            kNetResend, kNetNodeJoined, kNetNodeLeft, 0xFFFFFFFF};
  for (int i = 0; i < 100000; ++i) {
    uint64_t r = Next(seed);
    uint16_t port = uint16_t(41000 + r % 14);
    uint32_t type = types[(r >> 8) % (sizeof types / sizeof types[0])];
    int32_t seq = int32_t((r >> 16) % 8) - 1;
    size_t length = (r >> 24) % 4 == 0 ? (r >> 28) % 600 : (r >> 28) % 30;
    std::vector<uint8_t> d = Claimed(port, type, seq, length, uint8_t(r >> 40));
    switch ((r >> 48) % 8) {
      case 0:  // a byte anywhere changed
        if (!d.empty()) d[(r >> 52) % d.size()] ^= uint8_t(1 + (r >> 56) % 255);
        break;
      case 1:  // cut short
        d.resize((r >> 52) % d.size());
        break;
      case 2:  // the fixed sender instead of the claimed one
        d[0] |= 1;
        break;
      default:
        break;
    }
    NetFuzzDatagram(d.data(), d.size());
  }
  // The table still holds sane records: names ended, states as sent.
  int heard = 0;
  for (int32_t node = 0; node < kNetNodes; ++node) {
    EXPECT_LE(std::strlen(GetNodeStatus(node).name), 10u);
    heard += node > 0 && GetNodeStatus(node).name[0] != 0;
  }
  EXPECT_GT(heard, 0);  // status messages got through the door and into the table
}
// Sequence numbers from the whole 32-bit range, the largest and the smallest above all, and
// the numbers around what each sender sent last: the layer's counting must never overflow.
TEST_F(NetFuzz, SequenceNumbersOfTheWholeRangeRunWithoutHarm) {
  UseTestClock(1000000000ull);
  PlayersInit();
  const int32_t edges[] = {INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, -1, 0, 1, 2};
  for (uint16_t port = 42000; port < 42004; ++port)
    for (int32_t seq : edges) {
      std::vector<uint8_t> d = Claimed(port, 17, seq, 4, 0x11);
      NetFuzzDatagram(d.data(), d.size());
    }
  uint64_t seed = 59;
  int32_t last[6] = {};
  for (int i = 0; i < 20000; ++i) {
    const uint64_t r = Next(seed);
    const int32_t peer = int32_t(r % 6);
    int32_t seq;
    switch ((r >> 8) % 4) {
      case 0: seq = edges[(r >> 16) % 8]; break;
      case 1: seq = int32_t(uint32_t(r >> 32)); break;
      default: seq = int32_t(uint32_t(last[peer]) + uint32_t((r >> 16) % 3)); break;
    }
    last[peer] = seq;
    const uint32_t type = (r >> 24) % 5 == 0 ? kNetAck : 17;
    std::vector<uint8_t> d = Claimed(uint16_t(42100 + peer), type, seq, (r >> 40) % 20, uint8_t(r >> 48));
    NetFuzzDatagram(d.data(), d.size());
  }
}
}  // namespace
