// The UDP channel on loopback and its rendezvous directory, which stands for broadcast.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/clock.h"
#include "platform/datagram.h"
#include "tests/support/harness.h"

namespace {
class UdpChannelTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    ::setenv("U5IPX", (dir_ + "/ipx").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("U5IPX");
    ScratchDirTest::TearDown();
  }
  static std::set<uint16_t> Ports(DatagramChannel& c) {
    std::set<uint16_t> out;
    for (const NetAddr& a : c.BroadcastTargets()) out.insert(a.port);
    return out;
  }
  void Entry(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/ipx/" + name) << text; }
};

TEST_F(UdpChannelTest, DatagramsTravelWholeAndReportTheirTrueSize) {
  auto a = OpenUdpChannel(), b = OpenUdpChannel();
  ASSERT_TRUE(a && b);
  std::vector<uint8_t> big(900, 7);
  ASSERT_EQ(a->Send(b->LocalAddress(), big.data(), big.size()), 0);
  ASSERT_EQ(a->Send(b->LocalAddress(), big.data(), 3), 0);
  uint8_t buffer[600];
  NetAddr from;
  int size = -1;
  for (int i = 0; i < 1000 && size < 0; ++i) size = b->Receive(&from, buffer, sizeof buffer);
  EXPECT_EQ(size, 900);  // longer than the buffer: its true size all the same
  EXPECT_EQ(from, a->LocalAddress());
  EXPECT_EQ(b->Receive(&from, buffer, sizeof buffer), 3);
  EXPECT_EQ(b->Receive(&from, buffer, sizeof buffer), -1);  // nothing waits: no blocking
}

TEST_F(UdpChannelTest, BroadcastGoesToListedLivePeersButNotToItself) {
  auto a = OpenUdpChannel();
  auto b = OpenUdpChannel();
  auto hidden = OpenUdpChannel(false);
  ASSERT_TRUE(a && b && hidden);
  Entry("junk", "1234\n");
  Entry("12-x", "12\n");
  Entry(std::to_string(getpid()) + "-4000", "4001\n");   // port and name disagree
  Entry("999999999-4002", "4002\n");                     // no such process
  Entry(std::to_string(getpid()) + "-4003", "4003\n");   // well-formed
  EXPECT_EQ(Ports(*a), (std::set<uint16_t>{b->LocalAddress().port, 4003}));
  EXPECT_EQ(std::filesystem::status(dir_ + "/ipx").permissions() & std::filesystem::perms::others_all,
            std::filesystem::perms::none);

  auto c = OpenUdpChannel();  // the listing is read again at most once a second
  EXPECT_EQ(Ports(*a).count(c->LocalAddress().port), 0u);
  ClockAdvanceMs(1000);
  EXPECT_EQ(Ports(*a).count(c->LocalAddress().port), 1u);

  uint16_t bPort = b->LocalAddress().port;
  b.reset();  // closing removes its entry
  ClockAdvanceMs(1000);
  EXPECT_EQ(Ports(*a).count(bPort), 0u);
}
}  // namespace
