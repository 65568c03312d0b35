// Reliable messaging. Every sequenced message carries the sender's next number for its
// destination; the receiver acknowledges with the number it has now, delivers a message once
// when it is the next one, re-acknowledges an exact repeat, and takes any other number as a
// fresh start. An unacknowledged message goes again every interval until the node is
// declared lost. Handlers run inside the service pass: a NetSend made there only queues,
// and the queue moves right after the pass.
#include "flow/network.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/debug.h"
#include "engine/timebase.h"
#include "flow/file_transfer.h"
#include "flow/host.h"
#include "flow/net_messages.h"
#include "flow/node_status.h"
#include "flow/serial.h"
#include "platform/clock.h"
#include "platform/datagram.h"
#include "platform/ipx_driver.h"
#include "platform/keyboard.h"

namespace {
// The number after a sequence number: it wraps from the largest back to 1, since 0 marks a
// message that is not sequenced.
int32_t NextSequence(int32_t sequence) {
  // The addition runs in unsigned arithmetic to avoid signed overflow: 2147483647 becomes
  // -2147483648, and -1 becomes 0, which is replaced by 1.
  const int32_t next = int32_t(uint32_t(sequence) + 1u);
  return next == 0 ? 1 : next;
}

// IPX resends every 4 ticks and declares a node lost after more than 200 resends.
constexpr int32_t kIpxResendInterval = 4;
constexpr int32_t kIpxResendLimit = 200;
// Serial links resend every max(byte time, 10) ticks, up to max(546 / interval, 20) times: a byte
// time of 15 gives 36 resends, and a byte time of 40 gives 20.
constexpr int32_t kSerialMinInterval = 10;
constexpr int32_t kSerialResendTicks = 546;  // about 30 seconds of resending
constexpr int32_t kSerialMinLimit = 20;
// Status goes out once per 150-tick period while the queue is under 20 percent full, or when
// forced while it is under 50 percent.
constexpr uint32_t kStatusPeriodTicks = 150;
constexpr int32_t kStatusGiveWayFill = 50;
constexpr int32_t kStatusForcedOnlyFill = 20;
constexpr uint64_t kDrainNapNs = 1000000;

// Makes a driver the one the presence test and interrupt 7Ah answer for, while a layer calls.
class DriverScope {
 public:
  explicit DriverScope(IpxDriver* driver) : previous_(IpxDriverCurrent()) { IpxDriverSetCurrent(driver); }
  ~DriverScope() { IpxDriverSetCurrent(previous_); }

 private:
  IpxDriver* previous_;
};

// Lets the IPX peer table reuse an entry only for a node whose slot is in state 2, which Receive
// sets on a node-left message and Service sets when resends run out.
int NodeGone(void* context, int32_t node) {
  NetSession* s = static_cast<NetLayer*>(context)->Session();
  return s && node >= 0 && node < kNetNodes && s->slots[node].state == 2;
}

bool IsNode(int32_t node) { return node >= 0 && node < kNetNodes; }
}  // namespace

// Binds the layer's hooks to program functions; the open-dialog hook picks the modem dialog for
// the modem transport and the serial dialog for anything else.
NetLayer::NetLayer() {
  hooks.deliver = NetDeliver;
  hooks.sendStatus = [](int32_t destination) { SendMyStatus(destination); };
  hooks.nodeState = [](int32_t node) { return int32_t(GetNodeStatus(node).state); };
  hooks.fileStep = [] { SendFileBlocks(); };
  hooks.resetTable = ResetNodeTable;
  hooks.nodeOpened = NameMeFromNode;
  hooks.openChannel = OpenNetworkChannel;
  serial.byteTime = SerialByteTime;
  serial.errorRate = SerialErrorRate;
  serial.queueDepth = SerialQueueDepth;
  serial.send = SerialSend;
  serial.poll = SerialPoll;
  serial.close = SerialClose;
  serial.openDialog = [](int32_t transport) {
    if (transport == kNetModem)
      FlowHooks().OpenModemDialog();
    else
      FlowHooks().OpenSerialDialog();
  };
}

NetLayer::~NetLayer() {
  if (session_) NetSessionClose();
}

// ---- send queue: records of destination 4, type 4, length 4, data, oldest first ----

void NetLayer::NetQueueAlloc() {
  // The buffer is allocated on the first open and kept; later opens only empty it.
  if (queue_.empty()) queue_.assign(kNetQueueSize, 0);
  queueUsed_ = 0;
}

void NetLayer::NetQueueFree() {
  queue_.clear();
  queueUsed_ = 0;
}

int NetLayer::NetQueueAppend(int32_t destination, uint32_t type, int32_t length, const void* data) {
  // Returns 1 without queueing when the buffer is absent, the length is out of range or the record
  // would not fit; a 10-byte message needs the record header plus 10 bytes.
  if (queue_.empty() || length < 0 || length > kNetMaxData) return 1;
  size_t need = size_t(kNetQueueRecordHeader + length);
  if (queueUsed_ + need > queue_.size()) return 1;
  uint8_t* r = queue_.data() + queueUsed_;
  PutLe32(r, uint32_t(destination));
  PutLe32(r + 4, type);
  PutLe32(r + 8, uint32_t(length));
  if (length > 0) std::memcpy(r + kNetQueueRecordHeader, data, size_t(length));
  queueUsed_ += need;
  return 0;
}

void NetLayer::NetQueueRemoveAt(size_t offset) {
  // The record's size comes from its stored length, and later records slide down in place, keeping
  // their order.
  size_t size = kNetQueueRecordHeader + GetLe32(queue_.data() + offset + 8);
  std::memmove(queue_.data() + offset, queue_.data() + offset + size, queueUsed_ - offset - size);
  queueUsed_ -= size;
}

void NetLayer::QueueDropNode(int32_t node) {
  size_t at = 0;
  // After a removal the next record sits at the same offset, so the offset only advances past
  // records that stay.
  while (at < queueUsed_) {
    if (GetLeS32(queue_.data() + at) == node)
      NetQueueRemoveAt(at);
    else
      at += kNetQueueRecordHeader + GetLe32(queue_.data() + at + 8);
  }
}

int NetLayer::NetQueuePeek(int32_t* destination, uint32_t* type, int32_t* length, const uint8_t** data) const {
  if (queueUsed_ == 0) return 1;
  const uint8_t* r = queue_.data();
  *destination = GetLeS32(r);
  *type = GetLe32(r + 4);
  *length = GetLeS32(r + 8);
  *data = r + kNetQueueRecordHeader;
  return 0;
}

int NetLayer::NetQueuePop() {
  if (queueUsed_ == 0) return 1;
  NetQueueRemoveAt(0);
  return 0;
}

int NetLayer::NetQueueHasNode(int32_t node) const {
  for (size_t at = 0; at < queueUsed_; at += kNetQueueRecordHeader + GetLe32(queue_.data() + at + 8))
    if (GetLeS32(queue_.data() + at) == node) return 1;
  return 0;
}

int32_t NetLayer::QueueFill() const { return int32_t(queueUsed_ * 100 / kNetQueueSize); }

// ---- opening and closing ----

int NetLayer::Open(int32_t transport) {
  // Any open session is closed first; when asked for no transport, the call stops there and
  // reports the type Close left.
  Close();
  if (transport == kNetNone) return type_;
  closing_ = false;
  NetQueueAlloc();
  if (NetSessionOpen(transport)) {
    type_ = transport;
    // Byte 4 onwards of the IPX address is its node part, after the 4-byte network number.
    if (link_ && hooks.nodeOpened) hooks.nodeOpened(link_->ownAddress + 4);
  } else {
    NetQueueFree();
    session_.reset();
  }
  if (hooks.resetTable) hooks.resetTable();
  return type_;
}

bool NetLayer::NetSessionOpen(int32_t transport) {
  session_ = std::make_unique<NetSession>();
  // Slot 0 is this machine, present and acknowledged from the start.
  session_->slots[0].state = 1;
  session_->slots[0].acked = 1;
  session_->type = transport;
  if (transport == kNetIpx) {
    std::unique_ptr<DatagramChannel> channel = hooks.openChannel ? hooks.openChannel() : nullptr;
    if (channel) {
      driver_ = std::make_unique<IpxDriver>(std::move(channel));
      driver_->SetLogger(DebugWriteLine);
    }
    link_ = std::make_unique<IpxLink>();
    link_->nodeGone = NodeGone;
    link_->nodeGoneContext = this;
    // The presence test inside IpxOpen answers for this layer's driver, which is absent when no
    // channel could be opened.
    DriverScope scope(driver_.get());
    IpxOpen(link_.get());
    session_->ipx = link_.get();
    session_->open = link_->open;
    // A link that failed to open is discarded with its driver, leaving the session closed.
    if (!session_->open) {
      link_.reset();
      driver_.reset();
      session_->ipx = nullptr;
    }
  } else if (transport == kNetSerial || transport == kNetModem) {
    if (serial.openDialog) serial.openDialog(transport);
    session_->open = 1;
  }
  return session_->open != 0;
}

// Keeps the session object and only marks it closed, and closes the serial side whatever the
// transport; Close then releases the object.
void NetLayer::NetSessionClose() {
  if (link_) {
    DriverScope scope(driver_.get());
    IpxClose(link_.get());
  }
  link_.reset();
  driver_.reset();
  if (serial.close) serial.close();
  if (session_) {
    session_->ipx = nullptr;
    session_->type = kNetNone;
    session_->open = 0;
  }
}

int NetLayer::Close() {
  if (type_ == kNetNone) return 0;
  // Node-left goes to every known node before the drain, so peers hear it while the link still
  // works.
  Send(kNetAllNodes, kNetNodeLeft, nullptr, 0);
  if (session_) {
    closing_ = true;
    // Records for a node that never made contact cannot leave before the session ends, and
    // every record behind them would wait too: the drain would never end.
    for (int32_t node = 1; node < kNetNodes; ++node)
      if (session_->slots[node].state == 0) QueueDropNode(node);
    // The drain polls with a 1 ms nap until nothing is queued or unacknowledged, and either Shift
    // key abandons it.
    while (IsBusy() && !(KbdShiftFlags() & (kShiftLeft | kShiftRight))) {
      Poll();
      ClockSleepNs(kDrainNapNs);
      if (hooks.drainIdle) hooks.drainIdle();
    }
    NetSessionClose();
    session_.reset();
  }
  // Every node with a non-zero status then gets a local node-left, including those the drain gave
  // up on.
  for (int32_t node = 0; node < kNetNodes; ++node)
    if (hooks.nodeState && hooks.nodeState(node) != 0 && hooks.deliver) hooks.deliver(node, kNetNodeLeft, nullptr, 0);
  NetQueueFree();
  type_ = kNetNone;
  closing_ = false;
  if (hooks.resetTable) hooks.resetTable();
  return 0;
}

// ---- sending ----

int NetLayer::CanSend(int32_t node) const {
  // For a single node, sending waits until the slot is known and its last message is acknowledged,
  // so each node has at most one unacknowledged message at a time; a broadcast skips the slot
  // check.
  if (!session_) return 0;
  if (node != kNetBroadcast) {
    if (!IsNode(node)) return 0;
    const NetNodeSlot& slot = session_->slots[node];
    if (slot.state == 0 || slot.acked == 0) return 0;
  }
  if (session_->type == kNetIpx) return session_->ipx ? IpxCanSend(session_->ipx, node) : 0;
  return session_->type == kNetSerial || session_->type == kNetModem ? 1 : 0;
}

int NetLayer::Send(int32_t destination, uint32_t type, const void* data, int32_t length) {
  if (length < 0 || length > kNetMaxData || (length > 0 && !data)) return 1;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // Destination 0 is delivered locally. With no network, a broadcast is delivered locally too, and
  // any other destination is dropped.
  if (type_ == kNetNone || destination == 0) {
    if ((destination == 0 || destination == kNetBroadcast) && hooks.deliver) hooks.deliver(0, type, bytes, length);
    return 0;
  }
  if (destination == kNetAllNodes) {
    // All nodes becomes one send per node with a non-zero status, node 0 included, which is
    // delivered locally.
    for (int32_t node = 0; node < kNetNodes; ++node)
      if (hooks.nodeState && hooks.nodeState(node) != 0) Send(node, type, data, length);
    return 0;
  }
  // Nothing could ever take a record for another destination: it would block the queue.
  if (destination != kNetBroadcast && !IsNode(destination)) return 0;
  if (!session_) return 0;
  // Queueing whenever anything is already queued keeps messages in order, and inside a service
  // pass everything queues.
  if (inService_ || !CanSend(destination) || queueUsed_ > 0) {
    if (NetQueueAppend(destination, type, length, data) != 0) return 1;
  } else {
    Transmit(destination, type, data, length);
  }
  // Each send also moves at most one queued record.
  FlushOne();
  return 0;
}

int NetLayer::Transmit(int32_t node, uint32_t type, const void* data, int32_t length) {
  if (!session_ || !session_->open) return 1;
  // Acknowledgements and resends skip the send check, since they go out while a message is
  // unacknowledged.
  if (type != kNetAck && type != kNetResend && !CanSend(node)) return 1;
  if (length < 0 || length > kNetMaxData) return 1;
  if (node != kNetBroadcast && !IsNode(node)) return 1;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  int32_t sequence = 0;
  if (node != kNetBroadcast) {
    NetNodeSlot& slot = session_->slots[node];
    uint32_t now = BiosTicks();
    if (type == kNetAck) {
      sequence = slot.rxSeq;
    } else if (type == kNetResend) {
      // A resend repeats the stored type, data and length under the same number and counts one
      // more retry.
      sequence = slot.txSeq;
      slot.sentTime = int32_t(now);
      ++slot.retries;
      InvalidateNetStatus();
      type = slot.lastType;
      bytes = slot.data;
      length = slot.lastLen;
    } else {
      // A new message takes the next number, is stored for resending and leaves the slot
      // unacknowledged.
      sequence = slot.txSeq = NextSequence(slot.txSeq);
      slot.lastType = type;
      slot.lastLen = length;
      if (length > 0) std::memcpy(slot.data, bytes, size_t(length));
      slot.acked = 0;
      slot.sentTime = int32_t(now);
      // The net status is invalidated only when a non-zero retry count drops to 0.
      if (slot.retries != 0) InvalidateNetStatus();
      slot.retries = 0;
    }
  }
  if (session_->type == kNetIpx) {
    DriverScope scope(driver_.get());
    IpxSend(session_->ipx, node, type, sequence, bytes, length);
  } else if (serial.send) {
    serial.send(node, type, sequence, bytes, length);
  }
  return 0;
}

void NetLayer::FlushOne() {
  int32_t destination = 0, length = 0;
  uint32_t type = 0;
  const uint8_t* data = nullptr;
  // Nothing moves during a service pass, and a record whose node cannot yet take it holds back
  // everything behind it.
  if (inService_ || NetQueuePeek(&destination, &type, &length, &data) != 0) return;
  if (!CanSend(destination)) return;
  // The record leaves the queue before it goes out: keep its data.
  uint8_t copy[kNetMaxData];
  if (length > 0) std::memcpy(copy, data, size_t(length));
  NetQueuePop();
  Transmit(destination, type, copy, length);
}

// ---- receiving ----

int NetLayer::Receive(const NetDeliverFn& deliver, int32_t node, uint32_t type, int32_t sequence,
                      const uint8_t* data, int32_t length) {
  // An out-of-range node gives -1; every other refusal gives 0.
  if (!IsNode(node)) return -1;
  if (!session_) return 0;
  // Made locally only; a peer must not fake them. A payload the layer could not have sent is
  // not taken either.
  if (type == kNetNodeJoined || type == kNetResend) return 0;
  if (length < 0 || length > kNetMaxData || (length > 0 && !data)) return 0;
  NetNodeSlot& slot = session_->slots[node];
  // A node that is not in state 1, whether new or after leaving, starts over with both numbers at
  // 1 and is reported as joined before its first message.
  if (slot.state != 1) {
    slot.rxSeq = 1;
    slot.txSeq = 1;
    slot.acked = 1;
    slot.state = 1;
    deliver(node, kNetNodeJoined, nullptr, 0);
  }
  passReceived_ = true;
  if (type == kNetAck) {
    // Only an acknowledgement naming the current number clears the wait.
    if (sequence == slot.txSeq && slot.acked == 0) slot.acked = 1;
    return 0;
  }
  if (sequence == 0) {
    deliver(node, type, data, length);
  } else {
    bool deliverIt = true;
    // With rxSeq 1, number 2 is delivered and becomes rxSeq, 1 again is only re-acknowledged, and
    // 7 is a fresh start that is delivered and becomes rxSeq. Each numbered message is
    // acknowledged either way.
    if (sequence == NextSequence(slot.rxSeq))
      slot.rxSeq = sequence;
    else if (sequence == slot.rxSeq)
      deliverIt = false;
    else
      slot.rxSeq = sequence;
    if (deliverIt) deliver(node, type, data, length);
    Transmit(node, kNetAck, nullptr, 0);
    if (!deliverIt) return 0;
  }
  // A node-left marks the slot as gone only after it was delivered; a repeat returns before this
  // point.
  if (type == kNetNodeLeft) {
    slot.acked = 1;
    slot.state = 2;
  }
  return 0;
}

void NetLayer::NetTransportReceive(void* self, int32_t node, uint32_t type, int32_t sequence, const uint8_t* data,
                                int32_t length) {
  NetLayer* layer = static_cast<NetLayer*>(self);
  if (!layer->passDeliver_) return;
  layer->Receive(*layer->passDeliver_, node, type, sequence, data, length);
}

int NetLayer::Service(const NetDeliverFn& deliver) {
  if (!session_ || !session_->open) return 1;
  passReceived_ = false;
  passDeliver_ = &deliver;
  if (session_->type == kNetIpx) {
    DriverScope scope(driver_.get());
    IpxPoll(session_->ipx, NetTransportReceive, this);
  } else if (serial.poll) {
    serial.poll(NetTransportReceive, this);
  }
  passDeliver_ = nullptr;
  // Resends wait while packets are arriving, and are skipped when the session is gone.
  if (passReceived_ || !session_) return 0;
  int32_t interval = kIpxResendInterval, limit = kIpxResendLimit;
  if (session_->type != kNetIpx) {
    interval = std::max(serial.byteTime ? serial.byteTime() : 0, kSerialMinInterval);
    limit = std::max(kSerialResendTicks / interval, kSerialMinLimit);
  }
  uint32_t now = BiosTicks();
  for (int32_t node = 1; node < kNetNodes && session_; ++node) {
    NetNodeSlot& slot = session_->slots[node];
    if (slot.state == 0 || slot.acked != 0) continue;
    // CanSend with the broadcast address checks only that the transport can send; the tick
    // difference is read as signed.
    if (!CanSend(kNetBroadcast) || int32_t(now - uint32_t(slot.sentTime)) < interval) continue;
    // A node becomes lost after more resends than the limit, and is reported with a local
    // node-left.
    if (slot.retries > limit) {
      slot.state = 2;
      slot.acked = 1;
      deliver(node, kNetNodeLeft, nullptr, 0);
    } else {
      Transmit(node, kNetResend, nullptr, 0);
    }
  }
  return 0;
}

int NetLayer::Poll() {
  // A handler that reaches the checkpoint must not start a second pass inside the first.
  if (type_ == kNetNone || !session_ || inService_) return 0;
  if (driver_) {
    DriverScope scope(driver_.get());
    driver_->Pump();
  }
  if (type_ == kNetSerial || type_ == kNetModem) {
    int32_t rate = serial.errorRate ? serial.errorRate() : 0;
    if (rate != lastErrorRate_) {
      InvalidateNetStatus();
      lastErrorRate_ = rate;
    }
  }
  if (!closing_) {
    uint32_t period = BiosTicks() / kStatusPeriodTicks;
    // The status destination alternates between broadcast and all nodes on each poll, whether or
    // not status goes out.
    toggle_ = !toggle_;
    int32_t fill = QueueFill();
    // At 30 percent fill, status goes out only when forced; at 60 percent it waits even when
    // forced.
    if ((period != lastPeriod_ || forceStatus_) && fill < kStatusGiveWayFill &&
        (fill < kStatusForcedOnlyFill || forceStatus_)) {
      if (hooks.sendStatus) hooks.sendStatus(toggle_ ? kNetBroadcast : kNetAllNodes);
      forceStatus_ = false;
    }
    lastPeriod_ = period;
  }
  // The pass delivers with sends queued, then one record moves, then the file step runs.
  inService_ = true;
  Service(hooks.deliver);
  inService_ = false;
  FlushOne();
  if (hooks.fileStep) hooks.fileStep();
  return 0;
}

int NetLayer::IsBusy() const {
  if (!session_) return 0;
  if ((session_->type == kNetSerial || session_->type == kNetModem) && serial.queueDepth && serial.queueDepth() > 0)
    return 1;
  for (int32_t node = 1; node < kNetNodes; ++node) {
    const NetNodeSlot& slot = session_->slots[node];
    // Busy means the serial queue holds bytes, or a present node has an unacknowledged message or
    // queued records.
    if (slot.state == 1 && (slot.acked == 0 || NetQueueHasNode(node))) return 1;
  }
  return 0;
}

int32_t NetLayer::NodeRetries(int32_t node) const {
  if (!session_ || !IsNode(node)) return 0;
  // The first two retries are not counted: 5 retries report 3, and 1 reports 0.
  return std::max(session_->slots[node].retries - 2, 0);
}

// ---- the program's instance ----

// Never destroyed: the platform's tables that closing a link needs may be gone at exit, and
// shutdown closes the network through the start-up table anyway.
NetLayer& TheNetLayer() {
  static NetLayer* layer = new NetLayer;
  return *layer;
}

int NetworkInit() { return NetOpen(kNetNone) != kNetNone ? 1 : 0; }
int NetOpen(int32_t transport) { return TheNetLayer().Open(transport); }
int NetClose() { return TheNetLayer().Close(); }
int32_t GetNetType() { return TheNetLayer().Type(); }
int NetSend(int32_t destination, uint32_t type, const void* data, int32_t length) {
  return TheNetLayer().Send(destination, type, data, length);
}
int NetPoll() { return TheNetLayer().Poll(); }
int32_t GetNetQueueFill() { return TheNetLayer().QueueFill(); }
int IsNetBusy() { return TheNetLayer().IsBusy(); }
int32_t GetNodeRetries(int32_t node) { return TheNetLayer().NodeRetries(node); }
void NetQueueDropNode(int32_t node) { TheNetLayer().QueueDropNode(node); }
void SetNetForceStatus() { TheNetLayer().ForceStatus(); }

void NetDeliver(int32_t node, uint32_t type, const uint8_t* data, int32_t length) {
  if (type == kNetNodeJoined) {
    OnNodeJoined(node);
  } else if (type == kNetNodeLeft) {
    // This machine never leaves its own table. For other nodes, queued records are dropped before
    // the leave is handled, so none wait for a node that is gone.
    if (node == 0) return;
    NetQueueDropNode(node);
    OnNodeLeft(node);
  } else {
    DispatchNetMessage(node, type, data, length);
  }
}
