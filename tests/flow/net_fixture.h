// Network layers in one process: each TestNode is a network layer with its own IPX driver on
// a shared memory bus, its own small node-state table and a record of what it delivered.
// All of them read the same virtual clock, which tests move tick by tick.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "flow/network.h"
#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/datagram.h"
#include "platform/ipx_driver.h"
#include "tests/support/harness.h"
#include "tests/support/net_packets.h"

struct Delivery {
  int32_t node;
  uint32_t type;
  std::vector<uint8_t> data;
};

// A sent packet as a stubbed serial link sees it.
struct SentPacket {
  int32_t node;
  uint32_t type;
  int32_t sequence;
  int32_t length;
};

struct TestNode {
  NetLayer layer;
  std::vector<Delivery> got;
  std::vector<int32_t> statusTo;
  int32_t states[kNetNodes] = {1};
  std::function<void(int32_t, uint32_t)> onDeliver;  // runs inside the delivery

  explicit TestNode(MemoryBus* bus = nullptr) {
    if (bus) layer.hooks.openChannel = [bus] { return bus->NewEndpoint(); };
    layer.hooks.deliver = [this](int32_t node, uint32_t type, const uint8_t* data, int32_t length) {
      got.push_back(Delivery{node, type, std::vector<uint8_t>(data, data + length)});
      if (type == kNetNodeJoined) states[node] = 1;
      if (type == kNetNodeLeft && node != 0) {
        layer.QueueDropNode(node);
        states[node] = 0;
      }
      if (onDeliver) onDeliver(node, type);
    };
    layer.hooks.sendStatus = [this](int32_t to) { statusTo.push_back(to); };
    layer.hooks.nodeState = [this](int32_t node) { return states[node]; };
    layer.hooks.fileStep = [] {};
    layer.hooks.resetTable = [this] {
      for (int32_t n = 1; n < kNetNodes; ++n) states[n] = 0;
    };
  }
  NetAddr Addr() { return layer.Driver()->Channel()->LocalAddress(); }
  // The application messages of one type delivered from a node, in order.
  std::vector<std::vector<uint8_t>> Messages(int32_t node, uint32_t type) const {
    std::vector<std::vector<uint8_t>> out;
    for (const Delivery& d : got)
      if (d.node == node && d.type == type) out.push_back(d.data);
    return out;
  }
  int Count(int32_t node, uint32_t type) const { return int(Messages(node, type).size()); }
};

// Opens a node on the serial transport with a stubbed link: sends are recorded, received
// packets come from `inbox` at the next poll. The layer's own calls and hooks come back when
// the stub goes (the program's layer outlives every test).
struct SerialStub {
  SerialStub() = default;
  SerialStub(const SerialStub&) = delete;
  SerialStub& operator=(const SerialStub&) = delete;
  ~SerialStub() {
    if (!attached_) return;
    attached_->hooks = savedHooks_;
    attached_->serial = savedSerial_;
  }
  std::vector<SentPacket> sent;
  struct In {
    int32_t node;
    uint32_t type;
    int32_t sequence;
    std::vector<uint8_t> data;
  };
  std::vector<In> inbox;
  int32_t byteTime = 20;
  // Once attached, the layer's hooks set afterwards are put back with the serial calls.
  void Attach(NetLayer& layer) {
    if (!attached_) {
      attached_ = &layer;
      savedHooks_ = layer.hooks;
      savedSerial_ = layer.serial;
    }
    layer.serial.send = [this](int32_t node, uint32_t type, int32_t seq, const uint8_t*, int32_t length) {
      sent.push_back(SentPacket{node, type, seq, length});
      return 0;
    };
    layer.serial.poll = [this](IpxReceiveFn callback, void* context) {
      std::vector<In> now;
      now.swap(inbox);
      for (const In& p : now)
        callback(context, p.node, p.type, p.sequence, p.data.data(), int32_t(p.data.size()));
    };
    layer.serial.byteTime = [this] { return byteTime; };
    layer.serial.errorRate = [] { return 0; };
    layer.serial.queueDepth = [] { return 0; };
    layer.serial.close = [] {};
    layer.serial.openDialog = [](int32_t) {};
  }
  int CountType(uint32_t type) const {
    int n = 0;
    for (const SentPacket& p : sent) n += p.type == type;
    return n;
  }

 private:
  NetLayer* attached_ = nullptr;
  NetHooks savedHooks_;
  NetSerialOps savedSerial_;
};

// Moves the virtual clock to the start of the next BIOS tick.
inline void NextTick() {
  uint32_t t = BiosTickCounterNow();
  while (BiosTickCounterNow() == t) AdvanceClockMs(1);
}

// Every node polls once.
inline void PollAll(std::initializer_list<TestNode*> nodes) {
  for (TestNode* n : nodes) n->layer.Poll();
}

// Two nodes on the bus learn each other: each broadcasts once and the other polls.
inline void Introduce(TestNode& a, TestNode& b) {
  a.layer.Send(kNetBroadcast, 99, nullptr, 0);
  b.layer.Poll();
  b.layer.Send(kNetBroadcast, 99, nullptr, 0);
  a.layer.Poll();
}
