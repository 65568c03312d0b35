// The serial link: the network layer's transport between exactly two machines over a cable
// (or a modem line). The other machine is always node 1. Each packet travels in a frame:
//   ESC 'B', [length n LE32, CRC-32 of the packet LE32, packet of n bytes] with every ESC
//   doubled, ESC 'E'
// The packet: node 0 (4), type (4), sequence (4), data length (4), data (0..536), little-endian.
// Between frames ESC 'p' is a ping (answered at once with ESC 'A') and ESC 'A' an
// acknowledgement. The two sides agree the line is up with an opening exchange of pings and
// acknowledgements, keep it alive with a ping about 100 ticks after each acknowledgement, and
// call it lost when a 2000-tick check saw no acknowledgement.
//
// Everything runs from SerialPoll and SerialSend on the main loop; bytes move through the
// serial library (platform/serial_port.h) only as far as its buffers allow.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/strings.h"
#include "flow/ipx.h"
#include "flow/modem.h"

class SerialPortObject;
class SerialLinkObject;
class SerialModemObject;

constexpr uint8_t kSerialEsc = 0x1B;
constexpr int kSerialSlots = 5;
constexpr int32_t kSerialSlotBytes = 624;
constexpr int32_t kSerialMaxPosition = 623;
constexpr int32_t kSerialPacketHeader = 16;
constexpr int32_t kSerialMaxData = 536;
constexpr int32_t kSerialMaxPacket = 584;      // what SerialSend accepts
constexpr int32_t kSerialMaxFramePacket = 552; // what the receiver accepts: header + 536
constexpr int32_t kSerialMaxQueued = 599;
constexpr int32_t kSerialMaxDeclared = 600;

constexpr uint32_t kSerialPingTicks = 100;
constexpr uint32_t kSerialCheckTicks = 2000;
constexpr uint32_t kSerialExchangePeriod = 50;
constexpr uint32_t kSerialExchangeWaitShown = 8;
constexpr uint32_t kSerialExchangeLimit = 400;
// The whole seconds (18.2 ticks each, rounded up) left of the opening exchange's limit.
constexpr int32_t SerialSecondsLeft(uint32_t elapsed) {
  return elapsed >= kSerialExchangeLimit ? 0 : int32_t(((kSerialExchangeLimit - elapsed) * 10 + 181) / 182);
}
constexpr int32_t kSerialDialTextMax = 80;
constexpr int32_t kSerialInitTextMax = 40;

// The error counters behind SerialErrorRate.
enum SerialErrorKind : int {
  kSerialErrQueueFull,    // the send queue held five packets
  kSerialErrPutLength,    // a packet outside 1..599 bytes offered to the send queue
  kSerialErrFrameLong,    // a frame of 624 bytes or more after escaping
  kSerialErrRxLength,     // a received frame declaring a length outside 16..552
  kSerialErrCrc,          // CRC mismatch
  kSerialErrRestart,      // a frame start while a frame was being collected
  kSerialErrOverflow,     // 623 bytes collected without a frame end
  kSerialErrBound,        // a buffer bound exceeded
  kSerialErrCrcLength,    // a CRC asked over a length outside 0..600
  kSerialErrCollected,    // fewer or more bytes collected than the frame declares
  kSerialErrInnerLength,  // the packet's own data length is not the frame's length - 16
  kSerialErrStrayEnd,     // a frame end outside any frame
  kSerialErrors
};

struct SerialStats {
  int32_t errors[kSerialErrors] = {};
  int32_t sent = 0;  // frames written
  int32_t good = 0;  // frames received that passed the check
  int32_t ErrorSum() const;
};

struct SerialSlot {
  uint8_t state = 0;  // send: 0 free, 2 packet, 1 framed and being written; receive: 0, 1 collecting, 2 packet
  int32_t length = 0;
  uint8_t data[kSerialSlotBytes] = {};
};

struct SerialQueue {
  uint8_t write = 0;
  uint8_t read = 0;
  uint8_t count = 0;
  int32_t position = 0;
  SerialSlot slots[kSerialSlots];
  uint8_t escape = 0;   // receive: the last byte was ESC
  uint8_t outside = 1;  // receive: between frames, plain bytes are ignored
};

struct SerialChannel {
  int32_t modemState = 0;
  uint32_t stateTimer = 0;
  int32_t port = 1;
  int32_t baud = 2400;
  int32_t irq = -1;
  char dialText[kSerialDialTextMax + 1] = {};
  char initText[kSerialInitTextMax + 1] = {};  // the init string field's text at connect
  SerialQueue send;
  SerialQueue receive;
  std::unique_ptr<SerialPortObject> portObject;
  std::unique_ptr<SerialLinkObject> link;  // also its line status
  std::unique_ptr<SerialModemObject> modem;  // modem links, from the first initialisation
  uint8_t connected = 0;
  uint8_t pingSeen = 0;
  uint8_t ackSeen = 0;
  uint8_t lost = 0;
  uint8_t modemLink = 0;
  uint8_t dialMode = 0;
  uint8_t modemConnected = 0;
  uint8_t okSeen = 0, ringSeen = 0, connectSeen = 0, busySeen = 0, noCarrierSeen = 0;
  uint8_t matchProgress[5] = {};  // the response matchers' places in their words
  uint32_t checkTick = 0;
  uint32_t pingDue = 0;
  // Bookkeeping of the timers: the keep-alive ping is out, the last exchange periods handled,
  // the exchange's matchers saw ESC.
  uint8_t pingOut = 0;
  int32_t pingPeriod = -1;
  int32_t waitPeriod = -1;
  uint8_t matchEsc = 0;

  SerialChannel();
  ~SerialChannel();
};

// The queue and frame steps, on their own for tests and benchmarks.
int SerialQueuePut(SerialQueue* queue, const uint8_t* packet, int32_t length, SerialStats* stats);
// Copies the oldest checked packet out (at most kSerialMaxFramePacket bytes); its length, 0 none.
int32_t SerialQueueGet(SerialQueue* queue, uint8_t* out);
// Turns a slot holding a packet into its frame in place; length 0 when it would be too long.
void SerialBuildFrame(SerialSlot* slot, SerialStats* stats);
// Checks the `collected` bytes of a slot as a frame's payload; on success the slot holds the
// packet and its length.
bool SerialCheckFrame(SerialSlot* slot, int32_t collected, SerialStats* stats);

// The link: one channel at a time. The program has one (the free functions below); tests may
// hold several, each on its own port backend.
class SerialLink {
 public:
  SerialLink();
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  int Send(int32_t node, uint32_t type, int32_t sequence, const uint8_t* data, int32_t length);
  void Poll(IpxReceiveFn callback, void* context);
  int32_t ByteTime() const;
  int32_t ErrorRate();
  int32_t QueueDepth() const;
  int Close();
  // Hangs the modem up (when there is one) and closes the link.
  void HangUp();

  // A new channel for the port (0..3), IRQ and baud, its port opened and the opening exchange
  // started: 0, or the status text's id telling why not ('LN39' no port, 'PS13' no IRQ,
  // 'LN3a' no memory, 'LN3b' the port did not open). A previous channel is closed first.
  StringId Connect(int32_t port, int32_t irq, int32_t baud);
  // The same for a modem link: the dial text (null: 'LN3d', no phone number field; at most
  // 80 characters are kept), the init string (empty for the usual one) and the dial mode
  // (1 dial, 0 answer). The modem steps start at the next poll.
  StringId ConnectModem(int32_t port, int32_t irq, int32_t baud, const char* dialText, const char* initText,
                        int32_t dialMode);

  // The inner steps.
  int OpenPort(SerialChannel* channel);
  void LinkService();
  // The modem's part of the service until CONNECT (flow/modem.cpp).
  void ModemService();
  void Pump();
  void WriteBytes(int32_t room);
  void ParseBytes(int32_t waiting);
  void ParseByte(uint8_t byte);
  // Closes the library objects and frees the channel.
  void Teardown();

  SerialChannel* Channel() { return channel_.get(); }
  SerialStats& Stats() { return stats_; }

  // What the link shows and calls: the status line (or the log when no dialog is open), the
  // dialog's controls, and this machine's node status broadcast.
  std::function<void(StringId)> showStatus;
  // While the opening exchange waits for the other machine's first answer: the whole seconds
  // left before it gives up.
  std::function<void(int32_t)> showSecondsLeft;
  std::function<void(int)> setLinkControls;
  std::function<void()> sendStatus;

  // The modem command the next modem step takes.
  int32_t pendingCommand = kModemContinue;

 private:
  void Exchange(uint32_t now);
  void Show(StringId id) {
    if (showStatus) showStatus(id);
  }

  std::unique_ptr<SerialChannel> channel_;
  SerialStats stats_;
  int32_t windowTotal_ = 0;
  int32_t windowErrors_ = 0;
  int32_t windowGood_ = 0;
  int32_t rate_ = 0;
};

// The program's link.
SerialLink& TheSerialLink();

int SerialSend(int32_t node, uint32_t type, int32_t sequence, const uint8_t* data, int32_t length);
// Hands each received packet to the callback, as IpxPoll does.
void SerialPoll(IpxReceiveFn callback, void* context);
// Ticks per byte on the line: 200000 / baud, 100 without a link.
int32_t SerialByteTime();
int32_t SerialErrorRate();
int32_t SerialQueueDepth();
int SerialClose();
