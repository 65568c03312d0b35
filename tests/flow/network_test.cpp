// The network layer: sequence handling, the send queue, resend timing, routing, the status
// broadcast and closing, over a stubbed serial link or the memory bus on the virtual clock.
#include "flow/network.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/flow/net_fixture.h"
#include "platform/keyboard.h"

namespace {
constexpr uint32_t kApp = 5;  // an application message type

class SerialNet : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock(1000000000ull);
    // The stub is attached before Open. The assertion expects Open to report the serial transport
    // it was asked for.
    stub.Attach(node.layer);
    ASSERT_EQ(node.layer.Open(kNetSerial), kNetSerial);
  }
  NetNodeSlot& Slot(int32_t n) { return node.layer.Session()->slots[n]; }
  // Puts slot n into the in-contact state with nothing outstanding (acked 1). It also sets the
  // node table's state. With txSeq at 1, the next message to n carries sequence 2, which is why
  // later tests acknowledge with 2 and then 3.
  void Connect(int32_t n) {
    Slot(n).state = 1;
    Slot(n).acked = 1;
    Slot(n).rxSeq = Slot(n).txSeq = 1;
    node.states[n] = 1;
  }
  TestNode node;
  SerialStub stub;
};

// ---- NetReceive ----

struct ReceiveCase {
  const char* name;
  int32_t state, rxSeq, txSeq, acked;  // the slot before
  int32_t node;
  uint32_t type;
  int32_t sequence, length;
  // delivered: whether the message reaches the deliver hook; joinedFirst: whether a kNetNodeJoined
  // delivery comes before it.
  bool delivered, joinedFirst;
  int32_t ackSequence;  // -1: no acknowledgement
  // The slot's expected fields after the call, and Receive's return value.
  int32_t rxAfter, stateAfter, ackedAfter, result;
};

// Sequenced messages are accepted whenever they differ from rxSeq (gap, restart at 2, an older 5
// after 6) and acknowledged with their own sequence. An exact repeat is acknowledged again but not
// delivered. Sequence 0 is delivered unacknowledged and leaves rxSeq alone. An ack sets acked only
// when it matches txSeq. A node on state 2 is rejoined by new traffic, and node 10 is refused with
// -1.
const ReceiveCase kReceiveCases[] = {
    {"first contact", 0, 0, 0, 0, 3, kApp, 2, 4, true, true, 2, 2, 1, 1, 0},
    {"next in order", 1, 4, 7, 1, 3, kApp, 5, 4, true, false, 5, 5, 1, 1, 0},
    {"repeat", 1, 4, 7, 1, 3, kApp, 4, 4, false, false, 4, 4, 1, 1, 0},
    {"gap", 1, 4, 7, 1, 3, kApp, 9, 4, true, false, 9, 9, 1, 1, 0},
    {"restart at 2", 1, 40, 7, 1, 3, kApp, 2, 4, true, false, 2, 2, 1, 1, 0},
    {"held back past newer", 1, 6, 7, 1, 3, kApp, 5, 4, true, false, 5, 5, 1, 1, 0},
    {"unsequenced", 1, 4, 7, 1, 3, kApp, 0, 4, true, false, -1, 4, 1, 1, 0},
    {"ack of the outstanding", 1, 4, 7, 0, 3, kNetAck, 7, 0, false, false, -1, 4, 1, 1, 0},
    {"ack of another", 1, 4, 7, 0, 3, kNetAck, 6, 0, false, false, -1, 4, 1, 0, 0},
    {"node left", 1, 4, 7, 0, 3, kNetNodeLeft, 5, 0, true, false, 5, 5, 2, 1, 0},
    {"lost node heard again", 2, 9, 9, 1, 3, kApp, 2, 4, true, true, 2, 2, 1, 1, 0},
    {"node 10", 1, 4, 7, 1, 10, kApp, 5, 4, false, false, -1, 4, 1, 1, -1},
    {"length 537", 1, 4, 7, 1, 3, kApp, 5, 537, false, false, -1, 4, 1, 1, 0},
    {"joined from the wire", 1, 4, 7, 1, 3, kNetNodeJoined, 5, 0, false, false, -1, 4, 1, 1, 0},
    {"resend from the wire", 1, 4, 7, 1, 3, kNetResend, 5, 0, false, false, -1, 4, 1, 1, 0},
    // Any machine may send the largest number: what follows it wraps, skipping 0.
    {"largest after a start", 1, 4, 7, 1, 3, kApp, 0x7FFFFFFF, 4, true, false, 0x7FFFFFFF, 0x7FFFFFFF, 1, 1, 0},
    {"any after the largest", 1, 0x7FFFFFFF, 7, 1, 3, kApp, 6, 4, true, false, 6, 6, 1, 1, 0},
    {"repeat of the largest", 1, 0x7FFFFFFF, 7, 1, 3, kApp, 0x7FFFFFFF, 4, false, false, 0x7FFFFFFF, 0x7FFFFFFF, 1, 1, 0},
    {"the largest next in order", 1, 0x7FFFFFFE, 7, 1, 3, kApp, 0x7FFFFFFF, 4, true, false, 0x7FFFFFFF, 0x7FFFFFFF, 1, 1, 0},
    {"next after -1 is 1", 1, -1, 7, 1, 3, kApp, 1, 4, true, false, 1, 1, 1, 1, 0},
};

TEST_F(SerialNet, ReceiveCases) {
  for (const ReceiveCase& c : kReceiveCases) {
    SCOPED_TRACE(c.name);
    NetNodeSlot& slot = Slot(3);
    // A fresh slot for every case, so nothing from the previous case leaks into the next.
    slot = NetNodeSlot{};
    slot.state = c.state;
    slot.rxSeq = c.rxSeq;
    slot.txSeq = c.txSeq;
    slot.acked = c.acked;
    node.got.clear();
    stub.sent.clear();
    std::vector<uint8_t> data(size_t(c.length), 0x42);
    // Called directly with the layer's own deliver hook, as if the frame had just come off the
    // wire from c.node.
    int result = node.layer.Receive(node.layer.hooks.deliver, c.node, c.type, c.sequence, data.data(), c.length);
    EXPECT_EQ(result, c.result);
    size_t at = 0;
    // First contact and a lost node heard again report kNetNodeJoined before the message itself,
    // so the message sits at index 1.
    if (c.joinedFirst) {
      ASSERT_GE(node.got.size(), 1u);
      EXPECT_EQ(node.got[0].type, kNetNodeJoined);
      at = 1;
    }
    EXPECT_EQ(node.got.size(), at + (c.delivered ? 1 : 0));
    if (c.delivered && node.got.size() > at) {
      EXPECT_EQ(node.got[at].type, c.type);
      EXPECT_EQ(node.got[at].data.size(), size_t(c.length));
    }
    if (c.ackSequence < 0) {
      EXPECT_EQ(stub.CountType(kNetAck), 0);
    } else {
      // When an acknowledgement is expected it must be the only frame sent, and it must carry the
      // received sequence.
      ASSERT_EQ(stub.sent.size(), 1u);
      EXPECT_EQ(stub.sent[0].type, kNetAck);
      EXPECT_EQ(stub.sent[0].sequence, c.ackSequence);
    }
    // Node 10 is out of range, so slot 3 is not expected to hold anything meaningful for it.
    if (c.node == 3) {
      EXPECT_EQ(slot.rxSeq, c.rxAfter);
      EXPECT_EQ(slot.state, c.stateAfter);
      EXPECT_EQ(slot.acked, c.ackedAfter);
    }
  }
}

// ---- the send queue ----

TEST_F(SerialNet, QueueTakesARecordEndingAtItsEndAndRefusesOneByteMore) {
  std::vector<uint8_t> data(kNetMaxData, 1);
  // Node 5 was never heard from, so everything for it waits in the queue.
  for (int i = 0; i < 18; ++i) ASSERT_EQ(node.layer.Send(5, kApp, data.data(), kNetMaxData), 0);
  // Each record takes 548 bytes: the data plus the record header. 18 × 548 = 9864 bytes, and the
  // fill percentage is the used share rounded down.
  EXPECT_EQ(node.layer.NetQueueUsed(), 18 * 548);
  EXPECT_EQ(node.layer.QueueFill(), 98);  // 98.64 rounds down
  // rest is the largest payload whose record ends exactly at the queue's end. One byte more
  // returns 1 and queues nothing.
  int32_t rest = kNetQueueSize - node.layer.NetQueueUsed() - kNetQueueRecordHeader;
  EXPECT_EQ(node.layer.Send(5, kApp, data.data(), rest + 1), 1);
  EXPECT_EQ(node.layer.Send(5, kApp, data.data(), rest), 0);
  EXPECT_EQ(node.layer.NetQueueUsed(), kNetQueueSize);
  // Even an empty message needs a header, so a full queue refuses it too.
  EXPECT_EQ(node.layer.Send(5, kApp, nullptr, 0), 1);
  EXPECT_EQ(node.layer.QueueFill(), 100);
  EXPECT_EQ(node.layer.Send(5, kApp, data.data(), kNetMaxData + 1), 1);
}

// Only one message awaits its acknowledgement at a time. Node 2's message is queued behind node
// 1's second message and goes only after ack 3, even though node 2 has nothing outstanding.
TEST_F(SerialNet, AMessageAwaitingItsAcknowledgementHoldsBackLaterOnesForIdleNodes) {
  Connect(1);
  Connect(2);
  node.layer.Send(1, 7, nullptr, 0);
  node.layer.Send(1, 8, nullptr, 0);
  node.layer.Send(2, 9, nullptr, 0);
  ASSERT_EQ(stub.sent.size(), 1u);
  EXPECT_EQ(stub.sent[0].type, 7u);
  stub.inbox.push_back({1, kNetAck, 2, {}});
  node.layer.Poll();
  ASSERT_EQ(stub.sent.size(), 2u);
  EXPECT_EQ(stub.sent[1].type, 8u);  // node 2's message still waits behind it
  stub.inbox.push_back({1, kNetAck, 3, {}});
  node.layer.Poll();
  ASSERT_EQ(stub.sent.size(), 3u);
  EXPECT_EQ(stub.sent[2].node, 2);
  EXPECT_EQ(stub.sent[2].type, 9u);
}

TEST_F(SerialNet, DroppingANodeRemovesOnlyItsRecords) {
  // No node has been heard from yet, so all five records wait in the queue.
  for (int32_t n : {1, 2, 1, 3, 1}) node.layer.Send(n, uint32_t(10 + n), nullptr, 0);
  EXPECT_TRUE(node.layer.NetQueueHasNode(1));
  node.layer.QueueDropNode(1);
  EXPECT_FALSE(node.layer.NetQueueHasNode(1));
  // The two records left are for nodes 2 and 3, with empty payloads, so only their headers remain.
  EXPECT_EQ(node.layer.NetQueueUsed(), 2 * kNetQueueRecordHeader);
  Connect(2);
  Connect(3);
  node.layer.Poll();
  node.layer.Poll();
  // After contact, the two remaining records go out in queue order: node 2 before node 3.
  ASSERT_EQ(stub.sent.size(), 2u);
  EXPECT_EQ(stub.sent[0].node, 2);
  EXPECT_EQ(stub.sent[1].node, 3);
}

// ---- resend timing ----

struct SerialTiming {
  // interval is the expected tick spacing between resends; limit is how many resends the test
  // expects before the last one, after which the node is declared lost.
  int32_t baud, interval, limit;
};

TEST_F(SerialNet, SerialResendIntervalAndLimitFollowTheLineSpeed) {
  for (const SerialTiming& t : {SerialTiming{115200, 10, 54}, {9600, 20, 27}, {2400, 83, 20}}) {
    SCOPED_TRACE(t.baud);
    // Integer division gives byteTime 1, 20 and 83 for the three speeds.
    stub.byteTime = 200000 / t.baud;
    Connect(1);
    Slot(1).retries = 0;
    stub.sent.clear();
    node.got.clear();
    node.layer.Send(1, kApp, nullptr, 0);
    std::vector<uint32_t> at;
    uint32_t start = BiosTickCounterNow();
    // The original send happens before the loop, so every entry in at is a resend. For 9600 baud
    // the entries are 28 resends at ticks 20, 40, … 560.
    for (int i = 0; i < 20000 && node.Count(1, kNetNodeLeft) == 0; ++i) {
      NextTick();
      size_t before = stub.sent.size();
      node.layer.Poll();
      if (stub.sent.size() > before) at.push_back(BiosTickCounterNow() - start);
    }
    ASSERT_EQ(int32_t(at.size()), t.limit + 1);
    EXPECT_EQ(at[0], uint32_t(t.interval));
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], uint32_t(t.interval));
    // Loss is reported to the node table exactly once, and the slot moves to state 2.
    EXPECT_EQ(node.Count(1, kNetNodeLeft), 1);
    EXPECT_EQ(Slot(1).state, 2);
  }
}

// ---- routing ----

TEST(NetRouting, WithoutANetworkOnlyThisMachineIsReached) {
  UseTestClock();
  TestNode node;
  // Without an Open there is no transport: two of the four destinations arrive locally from node
  // 0, and nothing is queued.
  for (int32_t to : {0, -1, 100, 3}) node.layer.Send(to, kApp, "x", 1);
  ASSERT_EQ(node.got.size(), 2u);
  EXPECT_EQ(node.got[0].node, 0);
  EXPECT_EQ(node.got[1].node, 0);
  EXPECT_EQ(node.layer.NetQueueUsed(), 0);
}

TEST_F(SerialNet, AllNodesIncludesThisMachineAndStrangeDestinationsAreDropped) {
  Connect(1);
  Connect(2);
  // kNetAllNodes delivers one copy here, from node 0, and one frame to each node in contact, in
  // node order.
  node.layer.Send(kNetAllNodes, kApp, "ab", 2);
  ASSERT_EQ(node.got.size(), 1u);
  EXPECT_EQ(node.got[0].node, 0);
  ASSERT_EQ(stub.sent.size(), 2u);
  EXPECT_EQ(stub.sent[0].node, 1);
  EXPECT_EQ(stub.sent[1].node, 2);
  // Sequence 2 acknowledges the first message to each node, so nothing is left outstanding.
  stub.inbox.push_back({1, kNetAck, 2, {}});
  stub.inbox.push_back({2, kNetAck, 2, {}});
  node.layer.Poll();
  // Unknown destinations still return 0 but are dropped, as NetQueueUsed stays 0.
  EXPECT_EQ(node.layer.Send(42, kApp, nullptr, 0), 0);
  EXPECT_EQ(node.layer.Send(-7, kApp, nullptr, 0), 0);
  EXPECT_EQ(node.layer.NetQueueUsed(), 0);
  node.layer.Send(1, kApp, nullptr, 0);
  EXPECT_EQ(stub.sent.size(), 3u);  // went out at once: nothing holds the queue
}

TEST_F(SerialNet, AHandlersSendOnlyQueuesUntilThePassEndsAndASendToThisMachineArrivesAtOnce) {
  Connect(1);
  bool queuedInside = false;
  int localInside = 0;
  // Inside a delivery pass, a send to node 1 only adds a header-sized record and puts nothing on
  // the wire. A send to node 0 is delivered to this machine before Send returns.
  node.onDeliver = [&](int32_t from, uint32_t type) {
    if (from == 1 && type == kApp) {
      node.layer.Send(1, 6, nullptr, 0);
      queuedInside = node.layer.NetQueueUsed() == kNetQueueRecordHeader && stub.CountType(6) == 0;
      node.layer.Send(0, 7, nullptr, 0);
      localInside = node.Count(0, 7);
    }
  };
  stub.inbox.push_back({1, kApp, 2, {}});
  node.layer.Poll();
  EXPECT_TRUE(queuedInside);
  EXPECT_EQ(localInside, 1);
  EXPECT_EQ(stub.CountType(6), 1);  // the queue moved right after the pass
  EXPECT_EQ(node.layer.NetQueueUsed(), 0);
}

// ---- the status broadcast ----

void ToNextPeriod() {
  // Status periods are 150 ticks long. This ticks until the counter crosses into the next multiple
  // of 150.
  uint32_t period = BiosTickCounterNow() / 150;
  while (BiosTickCounterNow() / 150 == period) NextTick();
}

TEST_F(SerialNet, StatusGoesOncePerPeriodAlternatingAndGivesWayToTraffic) {
  // The first Poll may broadcast a status; clearing afterwards leaves only the four measured
  // periods.
  node.layer.Poll();
  node.statusTo.clear();
  for (int period = 0; period < 4; ++period) {
    ToNextPeriod();
    // Three polls per period, yet exactly one status per period is expected.
    for (int i = 0; i < 3; ++i) {
      node.layer.Poll();
      NextTick();
    }
  }
  // Status destinations alternate between kNetBroadcast and kNetAllNodes.
  ASSERT_EQ(node.statusTo.size(), 4u);
  EXPECT_NE(node.statusTo[0], node.statusTo[1]);
  EXPECT_EQ(node.statusTo[0], node.statusTo[2]);
  EXPECT_EQ(node.statusTo[1], node.statusTo[3]);
  for (int32_t to : node.statusTo) EXPECT_TRUE(to == kNetBroadcast || to == kNetAllNodes);

  // Each record takes 548 − 48 = 500 bytes, so six records are 3000 of the 9864 + 136 queue bytes,
  // which is 30 %.
  std::vector<uint8_t> data(kNetMaxData - 48);
  for (int i = 0; i < 6; ++i) node.layer.Send(5, kApp, data.data(), int32_t(data.size()));  // 30 % full
  ASSERT_EQ(node.layer.QueueFill(), 30);
  node.statusTo.clear();
  ToNextPeriod();
  node.layer.Poll();
  // At 30 % fill the periodic status gives way to traffic. ForceStatus still makes the next Poll
  // send one.
  EXPECT_TRUE(node.statusTo.empty());
  node.layer.ForceStatus();
  node.layer.Poll();
  EXPECT_EQ(node.statusTo.size(), 1u);
  for (int i = 0; i < 4; ++i) node.layer.Send(5, kApp, data.data(), int32_t(data.size()));  // 50 %
  ASSERT_EQ(node.layer.QueueFill(), 50);
  node.layer.ForceStatus();
  ToNextPeriod();
  node.layer.Poll();
  // The count stays at the earlier 1: at 50 % fill neither the forced status nor the new period
  // sends another.
  EXPECT_EQ(node.statusTo.size(), 1u);
}

// ---- over the memory bus ----

class BusNet : public ::testing::Test {
 protected:
  // Three layers share one memory bus, each opened on IPX. In A's table, B is node 1 and C is node
  // 2, as the next test asserts.
  void SetUp() override {
    UseTestClock(1000000000ull);
    for (auto& n : nodes) {
      n = std::make_unique<TestNode>(&bus);
      ASSERT_EQ(n->layer.Open(kNetIpx), kNetIpx);
    }
  }
  TestNode& A() { return *nodes[0]; }
  TestNode& B() { return *nodes[1]; }
  TestNode& C() { return *nodes[2]; }
  MemoryBus bus;
  std::unique_ptr<TestNode> nodes[3];
};

TEST_F(BusNet, ResendEveryFourTicksThenTheNodeIsLostAndTheQueueMovesOn) {
  Introduce(A(), B());
  Introduce(A(), C());
  ASSERT_EQ(A().Count(1, kNetNodeJoined), 1);
  ASSERT_EQ(A().Count(2, kNetNodeJoined), 1);
  A().layer.Send(1, kApp, "to b", 4);  // B never polls again
  A().layer.Send(1, kApp, "more", 4);
  A().layer.Send(2, kApp, "to c", 4);
  // B never polls, so A's frames pile up in B's endpoint; each growth of the pile marks a resend.
  size_t waitingAtB = bus.Waiting(B().Addr());
  std::vector<uint32_t> resentAt;
  uint32_t start = BiosTickCounterNow();
  for (int i = 0; i < 2000 && A().Count(1, kNetNodeLeft) == 0; ++i) {
    NextTick();
    A().layer.Poll();
    if (bus.Waiting(B().Addr()) > waitingAtB) {
      resentAt.push_back(BiosTickCounterNow() - start);
      waitingAtB = bus.Waiting(B().Addr());
    }
    C().layer.Poll();
  }
  // 201 resends at ticks 4, 8, … 804, then B is lost. NodeRetries shows 201 − 2 = 199.
  ASSERT_EQ(resentAt.size(), 201u);
  for (size_t i = 0; i < resentAt.size(); ++i) EXPECT_EQ(resentAt[i], 4 * (i + 1));
  EXPECT_EQ(A().Count(1, kNetNodeLeft), 1);
  EXPECT_EQ(A().layer.Session()->slots[1].state, 2);
  EXPECT_EQ(A().layer.NodeRetries(1), 199);  // shown less the first two
  EXPECT_EQ(A().layer.NodeRetries(2), 0);
  EXPECT_EQ(A().layer.NodeRetries(10), 0);
  // Losing node 1 drops its records, so C's message, held behind them, goes on the next poll.
  EXPECT_FALSE(A().layer.NetQueueHasNode(1));
  A().layer.Poll();
  C().layer.Poll();
  ASSERT_EQ(C().Count(1, kApp), 1);
  EXPECT_EQ(C().Messages(1, kApp)[0], std::vector<uint8_t>({'t', 'o', ' ', 'c'}));
}

TEST_F(BusNet, APeerThatSendsEveryPollPostponesAllResends) {
  Introduce(A(), B());
  Introduce(A(), C());
  A().layer.Send(1, kApp, nullptr, 0);  // for B, which never answers
  size_t waiting = bus.Waiting(B().Addr());
  // C broadcasts on every tick, and A postpones its resends to B each time. Only C's 40 broadcasts
  // reach B.
  for (int i = 0; i < 40; ++i) {
    NextTick();
    C().layer.Send(kNetBroadcast, 99, nullptr, 0);
    A().layer.Poll();
  }
  EXPECT_EQ(bus.Waiting(B().Addr()), waiting + 40);  // C's broadcasts only
  for (int i = 0; i < 8; ++i) {
    NextTick();
    A().layer.Poll();
  }
  // Eight quiet ticks give two resends, at the usual four-tick spacing.
  EXPECT_EQ(bus.Waiting(B().Addr()), waiting + 42);  // now A sends again every 4 ticks
}

TEST_F(BusNet, MessagesArriveOnceAndInOrderDespiteLossDuplicationAndShuffling) {
  MemoryBus faulty;
  TestNode a(&faulty), b(&faulty);
  FaultConfig config;
  ASSERT_TRUE(ParseFaultConfig("loss=30,dup=10,shuffle=1,seed=7", &config));
  // Only a's channel is wrapped in the fault channel, so loss, duplication and shuffling affect
  // what a sends and receives.
  a.layer.hooks.openChannel = [&] { return MakeFaultChannel(faulty.NewEndpoint(), config); };
  ASSERT_EQ(a.layer.Open(kNetIpx), kNetIpx);
  ASSERT_EQ(b.layer.Open(kNetIpx), kNetIpx);
  // Introductions can be lost, so they are repeated until each side has seen the other join.
  for (int i = 0; i < 50 && (a.Count(1, kNetNodeJoined) == 0 || b.Count(1, kNetNodeJoined) == 0); ++i) {
    Introduce(a, b);
    Introduce(b, a);
  }
  ASSERT_EQ(a.Count(1, kNetNodeJoined), 1);
  ASSERT_EQ(b.Count(1, kNetNodeJoined), 1);
  constexpr int kMessages = 150;
  int sentA = 0, sentB = 0;
  for (int i = 0; i < 200000 && (a.Count(1, kApp) < kMessages || b.Count(1, kApp) < kMessages); ++i) {
    // Each side sends its next counter value only once its queue is empty, i.e. once the previous
    // message was acknowledged.
    if (sentA < kMessages && a.layer.NetQueueUsed() == 0) a.layer.Send(1, kApp, &sentA, 4), ++sentA;
    if (sentB < kMessages && b.layer.NetQueueUsed() == 0) b.layer.Send(1, kApp, &sentB, 4), ++sentB;
    a.layer.Poll();
    b.layer.Poll();
    // Ticking every third iteration lets resend timers expire for lost frames.
    if (i % 3 == 0) NextTick();
  }
  for (TestNode* n : {&a, &b}) {
    std::vector<std::vector<uint8_t>> got = n->Messages(1, kApp);
    ASSERT_EQ(got.size(), size_t(kMessages));
    for (int k = 0; k < kMessages; ++k) {
      int value;
      std::memcpy(&value, got[size_t(k)].data(), 4);
      // Exactly 150 messages carrying 0 to 149 in order means no loss, duplicate or reordering got
      // through.
      EXPECT_EQ(value, k);
    }
    EXPECT_EQ(n->Count(1, kNetNodeLeft), 0);
  }
}

TEST_F(BusNet, CloseSaysGoodbyeAndWaitsForTheAcknowledgement) {
  Introduce(A(), B());
  // Marks B as present in A's node table, so Close has a node to say goodbye to.
  A().states[1] = 1;
  // While Close waits, drainIdle polls B, which lets B's acknowledgement come back.
  A().layer.hooks.drainIdle = [&] { B().layer.Poll(); };
  uint64_t before = ClockNowNs();
  EXPECT_EQ(A().layer.Close(), 0);
  // Done in under 0.1 s of the test clock, well before any resend limit.
  EXPECT_LT(ClockNowNs() - before, 100000000ull);
  EXPECT_EQ(B().Count(1, kNetNodeLeft), 1);
  EXPECT_EQ(A().Count(1, kNetNodeLeft), 1);  // the node table hears of every node
  EXPECT_EQ(A().layer.Type(), kNetNone);
  EXPECT_EQ(B().layer.Session()->slots[1].state, 2);
}

// A record for a node that never made contact waits at the head of the queue (it would go
// once the node appears); closing gives it up rather than wait for it, and the records behind
// it still go out.
TEST_F(BusNet, CloseGivesUpRecordsForANodeNeverHeardFrom) {
  Introduce(A(), B());
  A().states[1] = 1;
  A().layer.hooks.drainIdle = [&] { B().layer.Poll(); };
  // Node 5 was never heard from, so its record sits at the queue's head, ahead of the one for B.
  A().layer.Send(5, kApp, "nobody", 6);
  A().layer.Send(1, kApp, "to b", 4);
  ASSERT_TRUE(A().layer.NetQueueHasNode(5));
  uint64_t before = ClockNowNs();
  EXPECT_EQ(A().layer.Close(), 0);
  EXPECT_LT(ClockNowNs() - before, 100000000ull);
  EXPECT_EQ(B().Count(1, kApp), 1);
  EXPECT_EQ(B().Count(1, kNetNodeLeft), 1);
}

TEST_F(BusNet, CloseStopsDrainingWhileShiftIsHeld) {
  Introduce(A(), B());
  A().states[1] = 1;
  KbdSetShiftFlags(kShiftLeft);
  uint64_t before = ClockNowNs();
  A().layer.Close();
  KbdSetShiftFlags(0);
  // With shift held, Close does not wait at all (the clock is unchanged), yet it still closes the
  // layer.
  EXPECT_EQ(ClockNowNs(), before);
  EXPECT_EQ(A().layer.Type(), kNetNone);
}

TEST_F(BusNet, CloseTowardAVanishedPeerEndsWhenItIsDeclaredLost) {
  Introduce(A(), B());
  A().states[1] = 1;
  // Destroying B leaves A nothing that can acknowledge the goodbye.
  nodes[1].reset();  // the machine is gone without a word
  uint64_t before = ClockNowNs();
  A().layer.Close();
  uint64_t waited = ClockNowNs() - before;
  // 201 × 4 = 804 ticks of resending; the bounds place that between 40 and 50 seconds.
  EXPECT_GT(waited, 40000000000ull);  // 201 resends 4 ticks apart, on the virtual clock
  EXPECT_LT(waited, 50000000000ull);
  EXPECT_EQ(A().Count(1, kNetNodeLeft), 1);
}

TEST_F(BusNet, ABroadcastReachesEveryOtherPeerButNotTheSender) {
  // Neither A nor C has been introduced, so A is first contact, node 1, on both B and C.
  A().layer.Send(kNetBroadcast, 30, "hi", 2);
  PollAll({&A(), &B(), &C()});
  EXPECT_EQ(B().Count(1, 30), 1);
  EXPECT_EQ(C().Count(1, 30), 1);
  EXPECT_EQ(A().Count(0, 30) + A().Count(1, 30), 0);
}

TEST_F(BusNet, ARestartedPeerJoinsAgainAsANewNodeAndItsSequencesRestart) {
  Introduce(A(), B());
  A().layer.Send(1, kApp, "1", 1);
  B().layer.Poll();
  A().layer.Poll();
  // The new B gets a new endpoint, so A treats it as a node it has never met.
  nodes[1] = std::make_unique<TestNode>(&bus);  // a new process on a new port
  ASSERT_EQ(B().layer.Open(kNetIpx), kNetIpx);
  Introduce(B(), A());
  EXPECT_EQ(A().Count(2, kNetNodeJoined), 1);
  B().layer.Send(1, kApp, "2", 1);
  A().layer.Poll();
  EXPECT_EQ(A().Count(2, kApp), 1);
  // The new node's first message carries sequence 2, like the first message after Connect.
  EXPECT_EQ(A().layer.Session()->slots[2].rxSeq, 2);
}
}  // namespace
