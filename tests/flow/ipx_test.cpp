// The IPX transport and its driver: delivery order, the peer table, the checks on
// received datagrams, broadcast, and DOS memory that cannot be had.
#include "flow/ipx.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/flow/net_fixture.h"
#include "engine/debug.h"
#include "platform/dpmi.h"

namespace {
// The message type every test sends; Order() keeps only this type, so joined and left notices stay
// out of the collected letters.
constexpr uint32_t kTest = 20;

// Each test starts with the test clock and one node on an in-memory bus with IPX open; `me` is
// that node's address, where every injected datagram is sent.
class IpxNet : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock(1000000000ull);
    node = std::make_unique<TestNode>(&bus);
    ASSERT_EQ(node->layer.Open(kNetIpx), kNetIpx);
    me = node->Addr();
  }
  // A datagram from `from` with one byte of data naming it.
  void Inject(const NetAddr& from, uint32_t type, int32_t seq, const char* data = "") {
    // The data length comes from strlen, so the default "" makes a header-only datagram, which the
    // 40-byte test delivers as an empty message.
    std::vector<uint8_t> p = IpxPacket(from, me, type, seq, data, std::strlen(data));
    bus.Inject(me, from, p.data(), p.size());
  }
  // Joins the one-letter payloads in delivery order, so the string shows the order in which the
  // datagrams were delivered.
  std::string Order() const {
    std::string s;
    for (const Delivery& d : node->got)
      if (d.type == kTest) s.append(d.data.begin(), d.data.end());
    return s;
  }
  MemoryBus bus;
  std::unique_ptr<TestNode> node;
  NetAddr me;
};

// All five datagrams wait before one Poll. Sorted by sequence: 0 "b", 2 "e", 3 "c", 7 "a". "d" has
// the same sequence 3 but a later block, so it is treated as a repeat and dropped, which gives
// "beca".
TEST_F(IpxNet, WaitingPacketsAreDeliveredLowestSequenceFirstTiesToTheLowerBlock) {
  NetAddr p = LoopbackAddr(41000);
  Inject(p, kTest, 7, "a");
  Inject(p, kTest, 0, "b");
  Inject(p, kTest, 3, "c");
  Inject(p, kTest, 3, "d");  // same sequence, later block: a repeat of "c"
  Inject(p, kTest, 2, "e");
  node->layer.Poll();
  ASSERT_FALSE(node->got.empty());
  // A new address first produces a joined notice.
  EXPECT_EQ(node->got[0].type, kNetNodeJoined);
  EXPECT_EQ(Order(), "beca");
}

TEST_F(IpxNet, AnAcknowledgementFromAStrangerIsNeitherLearnedNorDelivered) {
  Inject(LoopbackAddr(41000), kNetAck, 2);
  node->layer.Poll();
  EXPECT_TRUE(node->got.empty());
  // The next address then takes node 1, which shows that the acknowledging stranger was never
  // given a number.
  Inject(LoopbackAddr(41001), kTest, 0, "x");
  node->layer.Poll();
  EXPECT_EQ(node->Count(1, kTest), 1);  // the stranger took no node number
}

// 41000 becomes node 1 and 41001 node 2. After 41000 leaves, the new address 41002 takes number 1,
// so node 1 shows two test messages, the second one "r".
TEST_F(IpxNet, ANodeThatLeftGivesItsNumberToTheNextNewAddress) {
  Inject(LoopbackAddr(41000), kTest, 0, "p");
  Inject(LoopbackAddr(41001), kTest, 0, "q");
  node->layer.Poll();
  Inject(LoopbackAddr(41000), kNetNodeLeft, 2);
  node->layer.Poll();
  EXPECT_EQ(node->Count(1, kNetNodeLeft), 1);
  Inject(LoopbackAddr(41002), kTest, 0, "r");
  node->layer.Poll();
  ASSERT_EQ(node->Count(1, kTest), 2);
  EXPECT_EQ(node->Messages(1, kTest)[1], std::vector<uint8_t>{'r'});
}

TEST_F(IpxNet, A40BytePacketGivesAnEmptyMessage) {
  Inject(LoopbackAddr(41000), kTest, 0);
  node->layer.Poll();
  ASSERT_EQ(node->Count(1, kTest), 1);
  EXPECT_TRUE(node->Messages(1, kTest)[0].empty());
}

// Sending kIpxMaxData bytes returns 0 and leaves one datagram waiting at the other node. One byte
// more makes IpxSend return 1, and no second datagram arrives.
TEST_F(IpxNet, APacketOfTheLargestLengthGoesAndOneByteMoreIsRefused) {
  TestNode other(&bus);
  ASSERT_EQ(other.layer.Open(kNetIpx), kNetIpx);
  const NetAddr there = other.Addr();
  std::vector<uint8_t> data(kIpxMaxData + 1, 0x33);
  ASSERT_EQ(node->layer.Send(kNetBroadcast, kTest, data.data(), kIpxMaxData), 0);
  EXPECT_EQ(bus.Waiting(there), 1u);
  IpxLink* link = node->layer.Session()->ipx;
  EXPECT_EQ(IpxSend(link, -1, kTest, 0, data.data(), kIpxMaxData + 1), 1);
  EXPECT_EQ(bus.Waiting(there), 1u);
}

// Nine addresses fill the peer table, and the ninth is node 9. None of the forty flooding
// addresses is delivered, so Order() still shows only the nine "n".
TEST_F(IpxNet, AFullPeerTableTakesNoNewAddressUnlessANodeIsLostOrLeft) {
  for (uint16_t i = 0; i < 9; ++i) Inject(LoopbackAddr(uint16_t(41000 + i)), kTest, 0, "n");
  node->layer.Poll();
  ASSERT_EQ(node->Count(9, kTest), 1);
  for (uint16_t i = 0; i < 40; ++i) Inject(LoopbackAddr(uint16_t(42000 + i)), kTest, 0, "f");  // a flood
  while (bus.Waiting(me) > 0) node->layer.Poll();  // nine listening blocks a pass
  EXPECT_EQ(Order(), "nnnnnnnnn");
  // Marking slots 4 and 6 lost frees their numbers. The next new address takes 4, the lower one,
  // and node 4 then counts two messages and two joined notices.
  node->layer.Session()->slots[4].state = 2;  // node 4 was declared lost
  node->layer.Session()->slots[6].state = 2;
  Inject(LoopbackAddr(43000), kTest, 0, "z");
  node->layer.Poll();
  ASSERT_EQ(node->Count(4, kTest), 2);
  EXPECT_EQ(node->Messages(4, kTest)[1], std::vector<uint8_t>{'z'});
  EXPECT_EQ(node->Count(4, kNetNodeJoined), 2);
}

// Datagrams the driver must drop, each under its own reason.
struct Malformed {
  const char* name;
  IpxDropReason reason;
  // Takes a well-formed packet and returns a damaged copy.
  std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
};

TEST_F(IpxNet, MalformedDatagramsAreDroppedAndCountedByReason) {
  NetAddr p = LoopbackAddr(41000);
  // Bytes 2 and 3 hold the length field, high byte first. In the "577 bytes" case the field is set
  // to 0x0241 = 577, so the field matches and only the size is refused.
  const Malformed cases[] = {
      {"39 bytes", kIpxDropShort, [](std::vector<uint8_t> d) { d.resize(39); return d; }},
      {"577 bytes", kIpxDropLong, [](std::vector<uint8_t> d) { d.resize(577); d[2] = 2; d[3] = 0x41; return d; }},
      {"oversized", kIpxDropLong, [](std::vector<uint8_t> d) { d.resize(1500); return d; }},
      {"length field", kIpxDropLengthField, [](std::vector<uint8_t> d) { d[3] += 1; return d; }},
      {"length below 40", kIpxDropLengthField, [](std::vector<uint8_t> d) { d[2] = 0; d[3] = 10; return d; }},
      {"forged source", kIpxDropSource, [](std::vector<uint8_t> d) { d[27] ^= 1; return d; }},
      {"forged network", kIpxDropSource, [](std::vector<uint8_t> d) { d[18] = 1; return d; }},
  };
  // All reasons are checked after each case, which proves that each case adds exactly one drop to
  // its own reason and nothing to any other.
  int expected[kIpxDropReasons] = {};
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> d = c.damage(IpxPacket(p, me, kTest, 0, "abcd", 4));
    bus.Inject(me, p, d.data(), d.size());
    node->layer.Poll();
    ++expected[c.reason];
    for (int r = 0; r < kIpxDropReasons; ++r) EXPECT_EQ(node->layer.Driver()->Dropped(IpxDropReason(r)), expected[r]);
    EXPECT_TRUE(node->got.empty());
  }
  // After every drop, a well-formed datagram is still delivered.
  Inject(p, kTest, 0, "ok");  // and the link still works
  node->layer.Poll();
  EXPECT_EQ(Order(), "ok");
}

// Damage happens only on a's side of the faulty bus. Each of the 200 broadcasts must be either
// dropped under some reason or delivered intact, so the drops plus the deliveries add up to
// exactly 200.
TEST_F(IpxNet, DamageFromTheFaultChannelIsDroppedAtTheDoor) {
  MemoryBus faulty;
  TestNode a(&faulty), b(&faulty);
  FaultConfig config;
  ASSERT_TRUE(ParseFaultConfig("trunc=40,pad=30,forge=30,seed=3", &config));
  a.layer.hooks.openChannel = [&] { return MakeFaultChannel(faulty.NewEndpoint(), config); };
  ASSERT_EQ(a.layer.Open(kNetIpx), kNetIpx);
  ASSERT_EQ(b.layer.Open(kNetIpx), kNetIpx);
  for (int i = 0; i < 200; ++i) {
    a.layer.Send(kNetBroadcast, kTest, "abcdefgh", 8);
    b.layer.Poll();
  }
  IpxDriver* d = b.layer.Driver();
  int dropped = 0;
  for (int r = 0; r < kIpxDropReasons; ++r) dropped += d->Dropped(IpxDropReason(r));
  EXPECT_GT(d->Dropped(kIpxDropShort), 0);
  EXPECT_GT(d->Dropped(kIpxDropLong), 0);
  EXPECT_GT(d->Dropped(kIpxDropSource), 0);
  EXPECT_EQ(dropped + b.Count(1, kTest), 200);
  for (const auto& m : b.Messages(1, kTest)) EXPECT_EQ(m, std::vector<uint8_t>({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

// When allocation fails, Open reports kNetNone and leaves no driver behind.
TEST(IpxOpenTest, WithoutDosMemoryTheLinkStaysClosedAndTakesNothing) {
  UseTestClock();
  MemoryBus bus;
  TestNode node(&bus);
  DpmiSetAllocFails(true);
  EXPECT_EQ(node.layer.Open(kNetIpx), kNetNone);
  DpmiSetAllocFails(false);
  EXPECT_EQ(node.layer.Driver(), nullptr);

  // Room for three blocks only: they are taken, the fourth fails, and all three come back.
  constexpr uint16_t kAllDos = 0x9000;
  uint16_t segment, selector;
  // Leaving room for only three blocks makes the fourth allocation fail. Freeing and then
  // allocating all 0x9000 again succeeds only if the failed Open gave back the three blocks it
  // took.
  ASSERT_EQ(DpmiAllocDosMemory(kAllDos - 3 * 39, &segment, &selector), 0);
  EXPECT_EQ(node.layer.Open(kNetIpx), kNetNone);
  ASSERT_EQ(DpmiFreeDosMemory(selector), 0);
  ASSERT_EQ(DpmiAllocDosMemory(kAllDos, &segment, &selector), 0);
  EXPECT_NE(segment, 0);
  DpmiFreeDosMemory(selector);

  EXPECT_EQ(node.layer.Open(kNetIpx), kNetIpx);
  node.layer.Close();
  // Allocating everything again after Close shows that the successful Open's blocks were returned.
  ASSERT_EQ(DpmiAllocDosMemory(kAllDos, &segment, &selector), 0);  // closing gave all ten back
  DpmiFreeDosMemory(selector);
}

TEST(IpxOpenTest, WithoutADriverTheNetworkDoesNotOpen) {
  UseTestClock();
  TestNode node;
  // A hook that returns no channel stands for a missing driver.
  node.layer.hooks.openChannel = [] { return std::unique_ptr<DatagramChannel>(); };
  EXPECT_EQ(node.layer.Open(kNetIpx), kNetNone);
  EXPECT_EQ(node.layer.Send(3, kTest, nullptr, 0), 0);
}

TEST(FaultConfigTest, ParsesItsKeysAndRefusesOthers) {
  FaultConfig c;
  ASSERT_TRUE(ParseFaultConfig("loss=30,dup=10,shuffle=1,seed=7", &c));
  EXPECT_EQ(c.loss, 30);
  EXPECT_EQ(c.dup, 10);
  EXPECT_TRUE(c.shuffle);
  EXPECT_EQ(c.seed, 7u);
  // Refused inputs: a key without a value, an empty value, a non-number, an unknown key, a
  // trailing comma and a negative value.
  for (const char* bad : {"loss", "loss=", "loss=x", "speed=3", "loss=3,", "loss=-1"}) EXPECT_FALSE(ParseFaultConfig(bad, &c)) << bad;
}
}  // namespace

namespace {
class IpxDebugLog : public ScratchDirTest {};

TEST_F(IpxDebugLog, EachDroppedDatagramLeavesOneLineInTheDebugLog) {
  UseTestClock();
  ::setenv("VXDEBUG", "FILE", 1);
  ASSERT_EQ(DebugInit(), 0);
  MemoryBus bus;
  TestNode node(&bus);
  ASSERT_EQ(node.layer.Open(kNetIpx), kNetIpx);
  NetAddr me = node.Addr(), p = LoopbackAddr(41000);
  std::vector<uint8_t> d = IpxPacket(p, me, 20, 0);
  // Only 39 of the 40 header bytes are sent, so this datagram is dropped as short.
  bus.Inject(me, p, d.data(), 39);
  // The full 40 bytes, with byte 27 changed so that the source no longer matches the sender.
  d[27] ^= 1;
  bus.Inject(me, p, d.data(), d.size());
  node.layer.Poll();
  node.layer.Close();
  DebugShutdown();
  ::unsetenv("VXDEBUG");
  std::ifstream in(kDebugLogName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "IPX: dropped 39-byte datagram from 127.0.0.1:41000: shorter than 40 bytes");
  EXPECT_EQ(lines[1], "IPX: dropped 40-byte datagram from 127.0.0.1:41000: source differs from its sender");
}
}  // namespace
