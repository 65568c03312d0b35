// The fault channel: what each fault does to datagrams on their way over the memory bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/datagram.h"

namespace {
// One datagram as the target endpoint received it, with its source address.
struct Seen {
  NetAddr from;
  std::vector<uint8_t> bytes;
};

// A fault setting string and the check run on what arrived after the first and second polls.
struct FaultCase {
  const char* config;
  std::function<void(const std::vector<Seen>& first, const std::vector<Seen>& later, const NetAddr& sender,
                     const NetAddr& third)>
      check;
};

// Twenty 40-byte datagrams, byte 0 numbering them, sent in one burst.
std::vector<uint8_t> Numbered(int i) {
  // Every byte but the first is 0xAB, so the forge check can spot rewritten bytes.
  std::vector<uint8_t> d(40, 0xAB);
  d[0] = uint8_t(i);
  return d;
}

// An empty datagram maps to -1, so a check never reads a byte that is missing.
std::vector<int> Numbers(const std::vector<Seen>& seen) {
  std::vector<int> out;
  for (const Seen& s : seen) out.push_back(s.bytes.empty() ? -1 : s.bytes[0]);
  return out;
}

// The order in which the twenty datagrams were sent: 0 to 19.
std::vector<int> Range(int n) {
  std::vector<int> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[size_t(i)] = i;
  return out;
}

TEST(FaultChannelTest, EachFaultDoesWhatItSays) {
  const FaultCase cases[] = {
      {"seed=1", [](auto& first, auto& later, auto&, auto&) {
         EXPECT_EQ(Numbers(first), Range(20));
         EXPECT_TRUE(later.empty());
       }},
      {"loss=100", [](auto& first, auto& later, auto&, auto&) { EXPECT_TRUE(first.empty() && later.empty()); }},
      {"dup=100", [](auto& first, auto&, auto&, auto&) {
         // Each duplicate follows its original, so positions 4 and 5 both carry number 2.
         ASSERT_EQ(first.size(), 40u);
         for (size_t i = 0; i < 40; ++i) EXPECT_EQ(first[i].bytes[0], i / 2);
       }},
      {"shuffle=1,seed=3", [](auto& first, auto&, auto&, auto&) {
         std::vector<int> n = Numbers(first);
         EXPECT_NE(n, Range(20));
         std::sort(n.begin(), n.end());
         EXPECT_EQ(n, Range(20));
       }},
      {"hold=100", [](auto& first, auto& later, auto&, auto&) {
         // Held datagrams are not released on the first poll, only on the second.
         EXPECT_TRUE(first.empty());  // held past the next burst
         EXPECT_EQ(Numbers(later), Range(20));
       }},
      {"trunc=100", [](auto& first, auto&, auto&, auto&) {
         ASSERT_EQ(first.size(), 20u);
         for (const Seen& s : first) EXPECT_LT(s.bytes.size(), 40u);
       }},
      {"pad=100", [](auto& first, auto&, auto&, auto&) {
         ASSERT_EQ(first.size(), 20u);
         // Padding takes each datagram past 576 bytes, up from 40.
         for (const Seen& s : first) EXPECT_GT(s.bytes.size(), 576u);
       }},
      {"forge=100", [](auto& first, auto&, auto&, auto&) {
         ASSERT_EQ(first.size(), 20u);
         for (const Seen& s : first) {
           // Forging rewrites bytes 18 to 27 of the payload, which were all 0xAB when sent.
           std::vector<uint8_t> source(s.bytes.begin() + 18, s.bytes.begin() + 28);
           EXPECT_NE(source, std::vector<uint8_t>(10, 0xAB));
         }
       }},
      {"third=100", [](auto& first, auto&, auto&, auto& third) {
         ASSERT_EQ(first.size(), 20u);
         for (const Seen& s : first) EXPECT_EQ(s.from, third);
       }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.config);
    // A fresh bus for each case keeps datagrams from one fault setting out of the next case.
    MemoryBus bus;
    FaultConfig config;
    ASSERT_TRUE(ParseFaultConfig(c.config, &config));
    auto target = bus.NewEndpoint();
    auto inner = bus.NewEndpoint();
    auto third = bus.NewEndpoint();
    // The addresses are read before the endpoints are moved into the fault channel.
    NetAddr sender = inner->LocalAddress(), thirdAddr = third->LocalAddress();
    auto faulty = MakeFaultChannel(std::move(inner), config, std::move(third));
    for (int i = 0; i < 20; ++i) {
      std::vector<uint8_t> d = Numbered(i);
      faulty->Send(target->LocalAddress(), d.data(), d.size());
    }
    auto drain = [&] {
      std::vector<Seen> out;
      uint8_t buffer[kDatagramMax];
      NetAddr from;
      // Receive returns a negative count once nothing is waiting, which ends the drain.
      for (int n; (n = target->Receive(&from, buffer, sizeof buffer)) >= 0;)
        out.push_back(Seen{from, std::vector<uint8_t>(buffer, buffer + n)});
      return out;
    };
    NetAddr ignored;
    uint8_t none[4];
    faulty->Receive(&ignored, none, sizeof none);  // the owner polls: the burst goes out
    std::vector<Seen> first = drain();
    // The second poll releases what the first held back, and the second drain collects it.
    faulty->Receive(&ignored, none, sizeof none);
    std::vector<Seen> later = drain();
    c.check(first, later, sender, thirdAddr);
  }
}
}  // namespace
