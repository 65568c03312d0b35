// The network layer over the serial link, in process: two layers, each on its own end of the
// in-memory cable, on the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/byte_order.h"
#include "flow/serial.h"
#include "platform/serial_port.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/modem_lines.h"

namespace {

constexpr uint32_t kMsg = 3;

struct SerialNode {
  TestNode node;
  SerialLink link;
  explicit SerialNode() {
    NetLayer& layer = node.layer;
    layer.serial.byteTime = [this] { return link.ByteTime(); };
    layer.serial.errorRate = [this] { return link.ErrorRate(); };
    layer.serial.queueDepth = [this] { return link.QueueDepth(); };
    layer.serial.send = [this](int32_t n, uint32_t type, int32_t seq, const uint8_t* data, int32_t length) {
      return link.Send(n, type, seq, data, length);
    };
    layer.serial.poll = [this](IpxReceiveFn callback, void* context) { link.Poll(callback, context); };
    layer.serial.close = [this] { link.Close(); };
    layer.serial.openDialog = [](int32_t) {};
    // The node status goes out as a broadcast, as the program's does.
    static const uint8_t status[4] = {1, 2, 3, 4};
    layer.hooks.sendStatus = [this](int32_t to) { node.layer.Send(to, 17, status, 4); };
    link.sendStatus = [this] { node.layer.Send(kNetBroadcast, 17, status, 4); };
  }
};

class SerialNetTest : public ScratchDirTest {
  KeptSerialLines keptLines_;  // the ports, cables and folders it sets, put back at its end

 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    ResetSerialMemoryPairs();
    setenv("U5COM1", "mem:cable", 1);
    setenv("U5COM2", "mem:cable", 1);
  }
};

// Numbered messages each way arrive once and in order, through a cable that drops, damages
// and adds bytes.
TEST_F(SerialNetTest, NumberedMessagesCrossADamagingCableOnceAndInOrder) {
  SerialWireFaults faults;
  faults.flipEvery = 701;
  faults.dropEvery = 1303;
  faults.noiseEvery = 997;
  faults.seed = 5;
  SetSerialWireFaults("cable", 0, faults);
  faults.seed = 6;
  SetSerialWireFaults("cable", 1, faults);

  SerialNode a, b;
  ASSERT_EQ(a.node.layer.Open(kNetSerial), kNetSerial);
  ASSERT_EQ(b.node.layer.Open(kNetSerial), kNetSerial);
  ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
  ASSERT_EQ(b.link.Connect(1, 3, 115200), 0u);
  constexpr int kCount = 300;
  int sentA = 0, sentB = 0;
  for (int t = 0; t < 20000 && (a.node.Count(1, kMsg) < kCount || b.node.Count(1, kMsg) < kCount); ++t) {
    NextTick();
    for (SerialNode* n : {&a, &b}) {
      int& sent = n == &a ? sentA : sentB;
      if (sent < kCount && n->node.states[1] == 1 && n->node.layer.QueueFill() < 10) {
        uint8_t body[40] = {};
        PutLe32(body, uint32_t(sent));
        if (n->node.layer.Send(1, kMsg, body, int32_t(sizeof body)) == 0) ++sent;
      }
      n->node.layer.Poll();
      n->node.layer.Poll();
    }
  }
  for (SerialNode* n : {&a, &b}) {
    auto got = n->node.Messages(1, kMsg);
    ASSERT_EQ(got.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(GetLe32(got[size_t(i)].data()), uint32_t(i)) << i;
    EXPECT_GT(n->link.Stats().ErrorSum(), 0);  // the faults were felt and repaired
  }
  EXPECT_GT(a.link.ErrorRate() + b.link.ErrorRate(), 0);
}

// A cut cable: the other end is declared lost by the layer's resend limit.
TEST_F(SerialNetTest, CutCableLosesTheOtherNode) {
  SerialNode a, b;
  a.node.layer.Open(kNetSerial);
  b.node.layer.Open(kNetSerial);
  ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
  ASSERT_EQ(b.link.Connect(1, 3, 115200), 0u);
  for (int t = 0; t < 100; ++t) {
    NextTick();
    a.node.layer.Poll();
    b.node.layer.Poll();
  }
  ASSERT_EQ(a.node.states[1], 1);
  b.link.Close();
  uint8_t body[4] = {};
  a.node.layer.Send(1, kMsg, body, 4);
  int lostAt = -1;
  for (int t = 0; t < 2000 && lostAt < 0; ++t) {
    NextTick();
    a.node.layer.Poll();
    if (a.node.Count(1, kNetNodeLeft) > 0) lostAt = t;
  }
  EXPECT_GE(lostAt, 0);
  EXPECT_LT(lostAt, 1200);  // 54 resends 10 ticks apart, plus a little
}

}  // namespace
