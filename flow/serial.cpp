// The serial link: frames, queues, the byte parser, the opening exchange and the keep-alive.
#include "flow/serial.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/guarded.h"
#include "engine/timebase.h"
#include "flow/host.h"
#include "flow/node_status.h"
#include "platform/serial_modem.h"
#include "platform/serial_port.h"

namespace {
// ByteTime divides this by the baud rate: 2400 baud gives 200000 / 2400 = 83 ticks per byte, with
// the fraction dropped.
constexpr int32_t kByteTimeScale = 200000;
constexpr int32_t kNoLinkByteTime = 100;
// The receive and transmit buffer sizes handed to SerialPortObject::Open.
constexpr int32_t kRxBuffer = 4096;
constexpr int32_t kTxBuffer = 2048;
// ErrorRate recomputes only once more than this many packets, good or failed, have been counted
// since its last window.
constexpr int32_t kRateWindow = 50;
// The largest frame an escaped payload of 8 + 600 bytes can make.
constexpr int32_t kFrameScratch = 4 + 2 * (8 + kSerialMaxDeclared);

// The unsigned difference read as signed keeps the test right across a tick counter wrap: now 5
// and due 0xFFFFFFFB differ by 10, so due has passed. Equal ticks have not passed.
bool Passed(uint32_t now, uint32_t due) { return int32_t(now - due) > 0; }
}  // namespace

int32_t SerialStats::ErrorSum() const {
  int32_t sum = 0;
  for (int32_t e : errors) sum += e;
  return sum;
}

SerialChannel::SerialChannel() = default;
SerialChannel::~SerialChannel() = default;

// ---- queues and frames ----

int SerialQueuePut(SerialQueue* queue, const uint8_t* packet, int32_t length, SerialStats* stats) {
  // A full queue is counted before the length is looked at, so a bad length offered to a full
  // queue counts only as queue-full.
  if (queue->count >= kSerialSlots) {
    ++stats->errors[kSerialErrQueueFull];
    return 0;
  }
  if (length < 1 || length > kSerialMaxQueued) {
    ++stats->errors[kSerialErrPutLength];
    return 0;
  }
  SerialSlot& slot = queue->slots[queue->write];
  std::memcpy(slot.data, packet, size_t(length));
  slot.length = length;
  // State 2 is a packet not yet framed; WriteBytes frames it only when it reaches the read
  // position.
  slot.state = 2;
  queue->write = uint8_t((queue->write + 1) % kSerialSlots);
  ++queue->count;
  return 1;
}

int32_t SerialQueueGet(SerialQueue* queue, uint8_t* out) {
  if (queue->count == 0) return 0;
  SerialSlot& slot = queue->slots[queue->read];
  // A slot that is not a finished packet stops the read even when count is above zero.
  if (slot.state != 2) return 0;
  // The copy never exceeds kSerialMaxFramePacket bytes, the size Poll's buffer has.
  int32_t length = std::clamp(slot.length, int32_t(0), kSerialMaxFramePacket);
  std::memcpy(out, slot.data, size_t(length));
  slot.state = 0;
  slot.length = 0;
  queue->read = uint8_t((queue->read + 1) % kSerialSlots);
  --queue->count;
  return length;
}

void SerialBuildFrame(SerialSlot* slot, SerialStats* stats) {
  int32_t n = slot->length;
  if (n < 0 || n > kSerialMaxDeclared) {
    ++stats->errors[kSerialErrCrcLength];
    slot->length = 0;
    return;
  }
  // The 8-byte head holds the packet length and the CRC of the unescaped packet only; the head
  // itself is not covered by the CRC.
  uint8_t head[8];
  PutLe32(head, uint32_t(n));
  PutLe32(head + 4, Crc32Update(0, slot->data, n));
  uint8_t frame[kFrameScratch];
  int32_t size = 0;
  frame[size++] = kSerialEsc;
  frame[size++] = 'B';
  // Every ESC byte, in the head as well as the packet, is doubled so that the parser reads it as
  // data and not as a control code.
  auto put = [&](uint8_t b) {
    frame[size++] = b;
    if (b == kSerialEsc) frame[size++] = kSerialEsc;
  };
  for (uint8_t b : head) put(b);
  for (int32_t i = 0; i < n; ++i) put(slot->data[i]);
  frame[size++] = kSerialEsc;
  frame[size++] = 'E';
  // The frame must fit the slot with a byte to spare. A 16-byte packet whose head and data hold no
  // ESC makes 2 + 8 + 16 + 2 = 28 bytes.
  if (size >= kSerialSlotBytes) {
    ++stats->errors[kSerialErrFrameLong];
    slot->length = 0;
    return;
  }
  // The frame replaces the packet in place. A length of 0 left by either failure makes WriteBytes
  // drop the slot without counting it as sent.
  std::memcpy(slot->data, frame, size_t(size));
  slot->length = size;
}

bool SerialCheckFrame(SerialSlot* slot, int32_t collected, SerialStats* stats) {
  // collected is the count of unescaped bytes stored between ESC B and ESC E; fewer than 8 cannot
  // hold the head.
  if (collected < 8 || collected > kSerialMaxPosition) {
    ++stats->errors[kSerialErrCollected];
    return false;
  }
  uint32_t n = GetLe32(slot->data);
  uint32_t crc = GetLe32(slot->data + 4);
  if (n > uint32_t(kSerialMaxDeclared)) {
    ++stats->errors[kSerialErrRxLength];
    return false;
  }
  // With n at most 600 here, 8 + n cannot overflow.
  if (uint32_t(collected) != 8 + n) {
    ++stats->errors[kSerialErrCollected];
    return false;
  }
  if (n < uint32_t(kSerialPacketHeader) || n > uint32_t(kSerialMaxFramePacket)) {
    ++stats->errors[kSerialErrRxLength];
    return false;
  }
  // The regions overlap, so memmove shifts the packet to the start of the slot.
  std::memmove(slot->data, slot->data + 8, n);
  slot->length = int32_t(n);
  if (Crc32Update(0, slot->data, int32_t(n)) != crc) {
    ++stats->errors[kSerialErrCrc];
    return false;
  }
  // The packet's own data length at offset 12 must equal n - 16: a 20-byte packet must declare 4.
  // Poll relies on this check.
  if (GetLe32(slot->data + 12) != n - kSerialPacketHeader) {
    ++stats->errors[kSerialErrInnerLength];
    return false;
  }
  return true;
}

// ---- the link ----

SerialLink::SerialLink() = default;

SerialLink::~SerialLink() { Teardown(); }

// The node argument is ignored, since the other machine is always node 1.
int SerialLink::Send(int32_t, uint32_t type, int32_t sequence, const uint8_t* data, int32_t length) {
  if (length < 0 || kSerialPacketHeader + length > kSerialMaxPacket) return 0;
  if (!channel_ || !channel_->connected) return 0;
  uint8_t packet[kSerialMaxPacket];
  PutLe32(packet, 0);
  PutLe32(packet + 4, type);
  PutLe32(packet + 8, uint32_t(sequence));
  PutLe32(packet + 12, uint32_t(length));
  if (length > 0) std::memcpy(packet + kSerialPacketHeader, data, size_t(length));
  // Send returns 0 whether or not the queue took the packet; a refusal shows only in the error
  // counters.
  SerialQueuePut(&channel_->send, packet, kSerialPacketHeader + length, &stats_);
  return 0;
}

void SerialLink::Poll(IpxReceiveFn callback, void* context) {
  // Moving bytes first lets packets parsed in this poll reach the callback in the same poll.
  LinkService();
  uint8_t packet[kSerialMaxFramePacket];
  // The callback may close the link.
  while (channel_ && channel_->connected) {
    int32_t n = SerialQueueGet(&channel_->receive, packet);
    // Both an empty queue (0) and a packet shorter than the header end the delivery loop.
    if (n < kSerialPacketHeader) break;
    // The frame check made sure the data length is n - 16.
    callback(context, 1, GetLe32(packet + 4), GetLeS32(packet + 8), packet + kSerialPacketHeader,
             n - kSerialPacketHeader);
  }
}

int32_t SerialLink::ByteTime() const {
  if (!channel_ || channel_->baud <= 0) return kNoLinkByteTime;
  return kByteTimeScale / channel_->baud;
}

int32_t SerialLink::ErrorRate() {
  int32_t errors = stats_.ErrorSum();
  int32_t total = stats_.good + errors;
  // A total below the window's means the counters went back; ConnectModem zeroes the errors. The
  // window starts again and the rate reads 0.
  if (total < windowTotal_) {
    windowTotal_ = total;
    windowErrors_ = errors;
    windowGood_ = stats_.good;
    rate_ = 0;
  } else if (total - windowTotal_ > kRateWindow) {
    int32_t newPackets = total - windowTotal_;
    int32_t newErrors = errors - windowErrors_;
    // The percentage is rounded to nearest: 5 new errors in 51 new packets give (500 + 50) / 51 =
    // 10.
    if (newPackets > 0 && newErrors > 0) rate_ = std::clamp((newErrors * 100 + 50) / newPackets, 0, 100);
    windowTotal_ = total;
    windowErrors_ = errors;
    windowGood_ = stats_.good;
  }
  // Between windows the last computed rate is returned.
  return rate_;
}

// Counts packets still queued as well as the frame partly written.
int32_t SerialLink::QueueDepth() const { return channel_ ? channel_->send.count : 0; }

int SerialLink::Close() {
  Teardown();
  return 0;
}

void SerialLink::HangUp() {
  if (channel_ && channel_->modem) channel_->modem->HangUp();
  Teardown();
}

// The link object wraps the port object's pointer, so it is released before the port and after the
// modem.
void SerialLink::Teardown() {
  if (!channel_) return;
  channel_->modem.reset();
  channel_->link.reset();
  channel_->portObject.reset();
  channel_.reset();
}

StringId SerialLink::Connect(int32_t port, int32_t irq, int32_t baud) {
  // Empty texts and dial mode -1 make a cable link with no modem steps.
  return ConnectModem(port, irq, baud, "", "", -1);
}

StringId SerialLink::ConnectModem(int32_t port, int32_t irq, int32_t baud, const char* dialText,
                                  const char* initText, int32_t dialMode) {
  Teardown();
  if (port < 0 || port > 3) return MakeStringId("LN39");
  if (irq < 0 || irq == 255) return MakeStringId("PS13");
  // With nothrow, an allocation failure gives null rather than an exception.
  channel_.reset(new (std::nothrow) SerialChannel);
  if (!channel_) return MakeStringId("LN3a");
  // Only the error counters are reset; good and sent carry on across connections.
  for (int32_t& e : stats_.errors) e = 0;
  channel_->port = port;
  channel_->irq = irq;
  channel_->baud = baud;
  if (!OpenPort(channel_.get())) {
    channel_.reset();
    return MakeStringId("LN3b");
  }
  const bool modem = dialMode >= 0;
  if (modem) {
    if (!dialText) {
      channel_.reset();
      return MakeStringId("LN3d");
    }
    CheckedStrCpy(channel_->dialText, dialText, __FILE__, __LINE__);
    CheckedStrCpy(channel_->initText, initText ? initText : "", __FILE__, __LINE__);
    channel_->modemLink = 1;
    // Any nonzero dial mode is stored as 1 (dial).
    channel_->dialMode = uint8_t(dialMode != 0);
    pendingCommand = kModemContinue;
  }
  // Exchange measures its elapsed time, the 400-tick limit and the ping periods from this tick.
  channel_->checkTick = BiosTicks();
  Show(MakeStringId("LN3c"));
  // Success means the channel and port exist; the line is not up until the opening exchange
  // completes.
  return 0;
}

int SerialLink::OpenPort(SerialChannel* channel) {
  channel->link.reset();
  channel->portObject.reset();
  channel->portObject = SerialPortObject::Open(channel->port, 0, channel->irq, kRxBuffer, kTxBuffer);
  if (!channel->portObject) return 0;
  channel->link = std::make_unique<SerialLinkObject>(channel->portObject.get());
  // The line is set to the requested baud, no parity, 8 data bits and 1 stop bit; on failure both
  // objects are released and the port counts as not opened.
  if (channel->link->SetLine(channel->baud, 'N', 8, 1) != 0) {
    channel->link.reset();
    channel->portObject.reset();
    return 0;
  }
  return 1;
}

void SerialLink::LinkService() {
  if (!channel_) return;
  SerialChannel& c = *channel_;
  uint32_t now = BiosTicks();
  if (c.connected) {
    // One keep-alive ping per due time: pingOut blocks repeats until an acknowledgement clears it
    // and moves pingDue 100 ticks on.
    if (Passed(now, c.pingDue) && !c.pingOut) {
      c.link->WriteByte(kSerialEsc);
      c.link->WriteByte('p');
      c.pingOut = 1;
    }
    // At each 2000-tick check at least one acknowledgement must have arrived since the previous
    // check; the unsigned subtraction survives a wrap.
    if (now - c.checkTick > kSerialCheckTicks) {
      if (c.ackSeen) {
        c.ackSeen = 0;
        c.checkTick = now;
      } else {
        // Lost: the opening exchange starts again, from a clean receive side.
        c.lost = 1;
        c.connected = 0;
        c.checkTick = now;
        c.pingSeen = 0;
        c.pingOut = 0;
        // Setting -1 makes the next exchange's first period (0) send a ping at once.
        c.pingPeriod = c.waitPeriod = -1;
        c.matchEsc = 0;
        // A half-collected frame in the write slot is abandoned; packets already finished stay
        // queued.
        SerialSlot& collecting = c.receive.slots[c.receive.write];
        if (collecting.state == 1) collecting.state = 0;
        c.receive.position = 0;
        c.receive.escape = 0;
        c.receive.outside = 1;
        return;
      }
    }
    Pump();
    return;
  }
  if (c.modemLink && !c.modemConnected) {
    ModemService();  // the modem steps run first
    return;
  }
  Exchange(now);
}

void SerialLink::Exchange(uint32_t now) {
  SerialChannel& c = *channel_;
  // When both flags are already set on entry, the link comes up without reading a byte or showing
  // the connected status.
  if (c.pingSeen && c.ackSeen) {
    c.connected = 1;
    c.pingDue = now + kSerialPingTicks;
    c.lost = 0;
    return;
  }
  uint32_t elapsed = now - c.checkTick;
  // Moves the line both ways, so that answers go out while bytes still wait to be read.
  c.link->BufferStatus(nullptr, nullptr, nullptr);
  // Only one byte is read per call to the exchange.
  int b = c.link->ReadByte();
  if (b != kSerialNoByte) {
    // Only ESC followed by P or p counts as the other machine's ping, and it is answered with ESC
    // A at once.
    if (c.matchEsc && (b == 'P' || b == 'p')) {
      c.pingSeen = 1;
      Show(MakeStringId("LN63"));
      c.link->WriteByte(kSerialEsc);
      c.link->WriteByte('A');
    }
    // A bare 'A' counts as an acknowledgement even without a preceding ESC; a lowercase 'a' counts
    // only after ESC.
    if (b == 'A' || (c.matchEsc && b == 'a')) {
      c.ackSeen = 1;
      Show(MakeStringId("LN64"));
    }
    // A doubled ESC clears the flag, so ESC ESC p is not read as a ping.
    c.matchEsc = b == kSerialEsc && !c.matchEsc;
  }
  if (!c.ackSeen) {
    // Once in each 50-tick period (a poll that skips the period's first tick still counts).
    int32_t period = int32_t(elapsed / kSerialExchangePeriod);
    if (period != c.pingPeriod) {
      c.pingPeriod = period;
      Show(MakeStringId("LN65"));
      c.link->WriteByte(kSerialEsc);
      c.link->WriteByte('p');
    }
    if (elapsed >= kSerialExchangeWaitShown) {
      // From tick 8 on, one wait status per 50 ticks: elapsed 8 is wait 0, 58 is wait 1. At
      // elapsed 8 the seconds left are (3920 + 181) / 182 = 22.
      int32_t wait = int32_t((elapsed - kSerialExchangeWaitShown) / kSerialExchangePeriod);
      if (wait != c.waitPeriod) {
        c.waitPeriod = wait;
        Show(MakeStringId("LN66"));
        // Before the first connection the other machine has only so long to answer: say how long.
        if (!c.lost && showSecondsLeft) showSecondsLeft(SerialSecondsLeft(elapsed));
      }
    }
  }
  if (c.pingSeen && c.ackSeen) {
    Show(MakeStringId("LN51"));
    c.connected = 1;
    // The keep-alive starts 100 ticks after connecting, and the node status is broadcast.
    c.pingDue = now + kSerialPingTicks;
    c.pingOut = 0;
    c.lost = 0;
    if (sendStatus) sendStatus();
    return;
  }
  // The 400-tick limit applies only before the first connection; a lost link keeps trying until
  // closed.
  if (elapsed > kSerialExchangeLimit && !c.lost) {
    if (setLinkControls) setLinkControls(1);
    Show(MakeStringId("LN67"));
    Teardown();
    return;
  }
  // On a modem link, carrier loss during the exchange ends the link at any time, lost or not.
  if (c.modemLink) {
    c.link->RefreshLineStatus();
    if (!c.link->CarrierDetect()) {
      if (setLinkControls) setLinkControls(1);
      Show(MakeStringId("LN68"));
      Teardown();
    }
  }
}

void SerialLink::Pump() {
  int32_t txWaiting = 0, txSize = 0, rxWaiting = 0;
  channel_->link->BufferStatus(&txWaiting, &txSize, &rxWaiting);
  // The room passed on is the free space in the transmit buffer; the receive side is parsed after
  // the writes.
  WriteBytes(txSize - txWaiting);
  ParseBytes(rxWaiting);
}

void SerialLink::WriteBytes(int32_t room) {
  SerialQueue& q = channel_->send;
  while (room > 0 && q.count > 0) {
    SerialSlot& slot = q.slots[q.read];
    // Each packet is framed only when it reaches the head of the queue, and writing restarts from
    // the frame's first byte.
    if (slot.state == 2) {
      SerialBuildFrame(&slot, &stats_);
      slot.state = 1;
      q.position = 0;
    }
    if (slot.state != 1) break;
    while (room > 0 && q.position < slot.length) {
      // A refused byte ends this call with position kept, so the rest of the frame goes out at the
      // next pump.
      if (channel_->link->WriteByte(slot.data[q.position]) != 0) return;
      ++q.position;
      --room;
    }
    // A frame only partly written blocks the queue until it is finished.
    if (q.position < slot.length) break;
    if (slot.length > 0) ++stats_.sent;
    slot.state = 0;
    slot.length = 0;
    q.position = 0;
    q.read = uint8_t((q.read + 1) % kSerialSlots);
    --q.count;
  }
}

void SerialLink::ParseBytes(int32_t waiting) {
  // At most the number of bytes the library reported waiting is read; the loop stops early when
  // none comes back.
  for (int32_t i = 0; i < waiting && channel_; ++i) {
    int b = channel_->link->ReadByte();
    if (b == kSerialNoByte) break;
    ParseByte(uint8_t(b));
  }
}

void SerialLink::ParseByte(uint8_t b) {
  SerialQueue& q = channel_->receive;
  // All five slots hold packets: the byte is dropped.
  if (q.count >= kSerialSlots) return;
  SerialSlot& slot = q.slots[q.write];
  // Abandons the frame being collected and ignores plain bytes until the next ESC B.
  auto dropFrame = [&] {
    slot.state = 0;
    q.position = 0;
    q.outside = 1;
  };
  auto store = [&](uint8_t v) {
    if (q.outside) return;
    slot.data[q.position++] = v;
    // Collection stops at 623 unescaped bytes, even though a valid frame holds at most 8 + 552.
    if (q.position >= kSerialMaxPosition) {
      ++stats_.errors[kSerialErrOverflow];
      dropFrame();
    }
  };
  if (q.escape) {
    q.escape = 0;
    switch (b) {
      case kSerialEsc:
        store(kSerialEsc);
        break;
      case 'A':
      case 'a':
        // The acknowledgement feeds the 2000-tick check, clears pingOut and moves the next
        // keep-alive ping 100 ticks on.
        channel_->ackSeen = 1;
        channel_->pingDue = BiosTicks() + kSerialPingTicks;
        channel_->pingOut = 0;
        break;
      case 'B':
        // A restart is counted only when a frame was being collected; either way collection starts
        // over in the same slot.
        if (slot.state == 1 && !q.outside) ++stats_.errors[kSerialErrRestart];
        slot.state = 1;
        q.position = 0;
        q.outside = 0;
        break;
      case 'E':
        if (q.outside) {
          ++stats_.errors[kSerialErrStrayEnd];
          break;
        }
        // A checked frame becomes a packet (state 2) and the write position moves to the next
        // slot; a failed one leaves the slot free for the next frame.
        if (SerialCheckFrame(&slot, q.position, &stats_)) {
          slot.state = 2;
          q.write = uint8_t((q.write + 1) % kSerialSlots);
          ++q.count;
          ++stats_.good;
          q.position = 0;
          q.outside = 1;
        } else {
          dropFrame();
        }
        break;
      case 'P':
      case 'p':
        // The ping is answered at once, even in the middle of a frame, without disturbing the
        // collection.
        channel_->pingSeen = 1;
        if (channel_->link) {
          channel_->link->WriteByte(kSerialEsc);
          channel_->link->WriteByte('A');
        }
        break;
      // Other bytes after ESC are dropped.
      default:
        break;
    }
    return;
  }
  if (b == kSerialEsc) {
    q.escape = 1;
    return;
  }
  store(b);
}

// ---- the program's link ----

SerialLink& TheSerialLink() {
  // The link is a function-local static, built on the first call and destroyed at program exit.
  static SerialLink link;
  static bool hooked = false;
  // The hooks are installed once, on the first call, and route status text, countdown, controls
  // and the status broadcast to the flow host and node status.
  if (!hooked) {
    hooked = true;
    link.showStatus = [](StringId id) { FlowHooks().ShowLinkStatus(id); };
    link.showSecondsLeft = [](int32_t seconds) { FlowHooks().ShowLinkSecondsLeft(seconds); };
    link.setLinkControls = [](int enabled) { FlowHooks().SetLinkControls(enabled); };
    link.sendStatus = [] { SendMyStatus(-1); };
  }
  return link;
}

// The node is passed through unchanged; Send ignores it.
int SerialSend(int32_t node, uint32_t type, int32_t sequence, const uint8_t* data, int32_t length) {
  return TheSerialLink().Send(node, type, sequence, data, length);
}
void SerialPoll(IpxReceiveFn callback, void* context) { TheSerialLink().Poll(callback, context); }
int32_t SerialByteTime() { return TheSerialLink().ByteTime(); }
int32_t SerialErrorRate() { return TheSerialLink().ErrorRate(); }
int32_t SerialQueueDepth() { return TheSerialLink().QueueDepth(); }
int SerialClose() { return TheSerialLink().Close(); }
