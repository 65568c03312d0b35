// The IPX driver. ECB and packet addresses are real-mode (segment:offset) and lie in
// the emulated first megabyte. Every live driver has its own entry point, so several network
// layers of one test process each talk to their own driver.
#include "platform/ipx_driver.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {
// Entry points lie in segment F000h, starting at offset 1000h and 16 bytes apart: the first driver
// answers at F000:1000, the second at F000:1010.
constexpr uint16_t kEntrySegment = 0xF000;
constexpr uint16_t kFirstEntryOffset = 0x1000;
// The full 16-bit AX that the presence test must carry. Any other multiplex function is left
// unserved.
constexpr uint16_t kMultiplexIpx = 0x7A00;
constexpr uint8_t kPresent = 0xFF;
// Completion code for a failed send or listen. It is the same byte as kPresent but lands in the
// ECB, not in AL.
constexpr uint8_t kFailed = 0xFF;
// Completion code given to each posted listening block when the socket is closed.
constexpr uint8_t kCancelled = 0xFC;
constexpr uint8_t kListening = 0xFE;
// Every sent header carries this source socket, whatever socket the program opened.
constexpr uint8_t kSocketLow = 0x35, kSocketHigh = 0x12;  // 0x1235 as stored on the wire

// The driver that interrupts 2Fh and 7Ah answer for. The destructor clears it so it never points
// at a destroyed driver.
IpxDriver* gCurrent = nullptr;
uint16_t gNextEntryOffset = kFirstEntryOffset;
// Drivers keyed by far entry point (segment << 16 | offset), so a 0301h call can be routed by
// CS:IP. The function-local static is built on first use, before any constructor registers in it.
std::map<uint32_t, IpxDriver*>& Drivers() {
  static std::map<uint32_t, IpxDriver*> drivers;
  return drivers;
}

// Real-mode address segment * 16 + offset, e.g. 1234:0010 gives 12350h. Only the first byte is
// range-checked, so callers check the end of their span themselves.
uint8_t* Linear(uint16_t segment, uint16_t offset) {
  uint32_t at = (uint32_t(segment) << 4) + offset;
  return at < kFirstMegabyte ? DpmiFirstMegabyte() + at : nullptr;
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The node bytes of an address: IPv4 address and port, big-endian.
void NodeOf(const NetAddr& a, uint8_t node[6]) {
  std::memcpy(node, a.ip, 4);
  node[4] = uint8_t(a.port >> 8);
  node[5] = uint8_t(a.port);
}

NetAddr AddrOf(const uint8_t node[6]) {
  NetAddr a;
  std::memcpy(a.ip, node, 4);
  a.port = uint16_t(node[4] << 8 | node[5]);
  return a;
}

// Indexed by IpxDropReason, so the order must follow the enum.
constexpr const char* kDropNames[kIpxDropReasons] = {"shorter than 40 bytes", "longer than 576 bytes",
                                                     "length field differs from its size",
                                                     "source differs from its sender"};
}  // namespace

IpxDriver::IpxDriver(std::unique_ptr<DatagramChannel> channel) : channel_(std::move(channel)) {
  entry_ = uint32_t(kEntrySegment) << 16 | gNextEntryOffset;
  // The next driver takes the next 16-byte slot.
  gNextEntryOffset = uint16_t(gNextEntryOffset + 16);
  Drivers()[entry_] = this;
}

IpxDriver::~IpxDriver() {
  // Once unregistered, a call to this entry point finds nothing and returns 1.
  Drivers().erase(entry_);
  if (gCurrent == this) gCurrent = nullptr;
}

void IpxDriver::Drop(IpxDropReason reason, const NetAddr& from, int size) {
  ++dropped_[reason];
  // Drops are counted even without a logger.
  if (!logLine_) return;
  char line[128];
  std::snprintf(line, sizeof line, "IPX: dropped %d-byte datagram from %u.%u.%u.%u:%u: %s", size, from.ip[0],
                from.ip[1], from.ip[2], from.ip[3], unsigned(from.port), kDropNames[reason]);
  logLine_(line);
}

bool IpxDriver::Accept(const NetAddr& from, const uint8_t* bytes, int size) {
  using namespace ipx;
  if (size < kMinPacket) return Drop(kIpxDropShort, from, size), false;
  if (size > kMaxPacket) return Drop(kIpxDropLong, from, size), false;
  // The header length is big-endian: bytes 01 2C mean 300, so the datagram must be exactly 300
  // bytes.
  if ((bytes[kHdrLength] << 8 | bytes[kHdrLength + 1]) != size) return Drop(kIpxDropLengthField, from, size), false;
  // Expected source: network 0 followed by the sender's node, 10 bytes in all. The source socket
  // is not compared.
  uint8_t source[10] = {};
  NodeOf(from, source + 4);
  if (std::memcmp(bytes + kHdrSrcNet, source, sizeof source) != 0) return Drop(kIpxDropSource, from, size), false;
  return true;
}

void IpxDriver::Pump() {
  using namespace ipx;
  uint8_t buffer[kDatagramMax];
  // A datagram waits in the channel until a listening block is free to take it.
  while (postedCount_ > 0 && socket_ != 0) {
    NetAddr from;
    int size = channel_->Receive(&from, buffer, sizeof buffer);
    if (size < 0) break;
    // A rejected datagram is consumed but uses up no listening block.
    if (!Accept(from, buffer, size)) continue;
    // Blocks are filled oldest first. The rest of the list shifts down one place.
    uint32_t ecbAt = posted_[0];
    std::memmove(posted_, posted_ + 1, sizeof(uint32_t) * size_t(--postedCount_));
    uint8_t* ecb = DpmiFirstMegabyte() + ecbAt;
    // The fragment address is stored offset first, then segment.
    uint8_t* fragment = Linear(Le16(ecb + kEcbFragAddress + 2), Le16(ecb + kEcbFragAddress));
    int room = Le16(ecb + kEcbFragSize);
    if (!fragment || (fragment - DpmiFirstMegabyte()) + room > int(kFirstMegabyte)) {
      ecb[kEcbCompletion] = kFailed;
    } else {
      std::memcpy(fragment, buffer, size_t(size < room ? size : room));
      // A datagram larger than the fragment is cut to fit and completes with FDh, e.g. 100 bytes
      // into a 64-byte fragment copies 64.
      ecb[kEcbCompletion] = size <= room ? 0 : 0xFD;
    }
    // In-use is cleared after the completion code, so a program polling in-use finds the code
    // already set.
    ecb[kEcbInUse] = 0;
  }
}

void IpxDriver::Send(uint32_t ecbAt) {
  using namespace ipx;
  uint8_t* ecb = DpmiFirstMegabyte() + ecbAt;
  uint8_t* packet = Linear(Le16(ecb + kEcbFragAddress + 2), Le16(ecb + kEcbFragAddress));
  int size = Le16(ecb + kEcbFragSize);
  // In-use is cleared before any check, so even a rejected send completes at once.
  ecb[kEcbInUse] = 0;
  if (socket_ == 0 || !packet || size < int(kHeaderSize) || size > kMaxPacket ||
      (packet - DpmiFirstMegabyte()) + size > int(kFirstMegabyte)) {
    ecb[kEcbCompletion] = kFailed;
    return;
  }
  // The driver overwrites the length with the fragment size, and the source with network 0, its
  // own node and the fixed socket.
  packet[kHdrLength] = uint8_t(size >> 8);
  packet[kHdrLength + 1] = uint8_t(size);
  std::memset(packet + kHdrSrcNet, 0, 4);
  NodeOf(channel_->LocalAddress(), packet + kHdrSrcNode);
  packet[kHdrSrcSocket] = kSocketLow;
  packet[kHdrSrcSocket + 1] = kSocketHigh;
  static constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  int failed = 0;
  // An all-FF destination node goes to each broadcast target; a failure to any of them makes the
  // completion FFh. The destination network is never read.
  if (std::memcmp(packet + kHdrDestNode, kBroadcast, 6) == 0) {
    for (const NetAddr& to : channel_->BroadcastTargets()) failed |= channel_->Send(to, packet, size_t(size));
  } else {
    failed = channel_->Send(AddrOf(packet + kHdrDestNode), packet, size_t(size));
  }
  ecb[kEcbCompletion] = failed ? kFailed : 0;
}

void IpxDriver::Service(RealModeRegs* r) {
  using namespace ipx;
  // ECB address from ES:SI.
  uint32_t ecbAt = (uint32_t(r->es) << 4) + (r->esi & 0xFFFF);
  // 42 bytes covers the ECB up to and including the fragment size at offset 40.
  bool ecbFits = ecbAt + 42 <= kFirstMegabyte;
  switch (r->ebx & 0xFFFF) {
    case kFnOpenSocket:
      if (socket_ != 0) {
        r->eax = (r->eax & ~0xFFu) | kFailed;
        break;
      }
      socket_ = uint16_t(r->edx);
      // Socket 0 asks for a dynamic one and gets 4000h. DX returns the socket, AL 0.
      if (socket_ == 0) socket_ = 0x4000;
      r->eax &= ~0xFFu;
      r->edx = socket_;
      break;
    // DX is ignored: the one open socket closes and every posted block is cancelled.
    case kFnCloseSocket:
      socket_ = 0;
      for (int i = 0; i < postedCount_; ++i) {
        uint8_t* ecb = DpmiFirstMegabyte() + posted_[i];
        ecb[kEcbCompletion] = kCancelled;
        ecb[kEcbInUse] = 0;
      }
      postedCount_ = 0;
      break;
    case kFnSend:
      if (ecbFits) Send(ecbAt);
      break;
    case kFnListen: {
      // Fails if the ECB crosses the first megabyte, no socket is open, or all 16 slots are
      // posted.
      if (!ecbFits || socket_ == 0 || postedCount_ == int(sizeof posted_ / sizeof posted_[0])) {
        r->eax = (r->eax & ~0xFFu) | kFailed;
        break;
      }
      uint8_t* ecb = DpmiFirstMegabyte() + ecbAt;
      ecb[kEcbInUse] = kListening;
      ecb[kEcbCompletion] = 0;
      posted_[postedCount_++] = ecbAt;
      r->eax &= ~0xFFu;
      break;
    }
    case kFnGetAddress:
      // The reply is 10 bytes: network 0 and the node.
      if (ecbAt + 10 <= kFirstMegabyte) {
        uint8_t* reply = DpmiFirstMegabyte() + ecbAt;
        std::memset(reply, 0, 4);
        NodeOf(channel_->LocalAddress(), reply + 4);
      }
      break;
    case kFnRelinquish:
      // A program waiting in a relinquish loop is what drives reception.
      Pump();
      break;
    default:
      break;
  }
}

void IpxDriverSetCurrent(IpxDriver* driver) { gCurrent = driver; }
IpxDriver* IpxDriverCurrent() { return gCurrent; }

int IpxMultiplexInterrupt(RealModeRegs* r) {
  if ((r->eax & 0xFFFF) != kMultiplexIpx) return 1;
  // A zero return means the call was served, even though nothing answers here.
  if (!gCurrent) return 0;  // nobody answers: AL stays 00h
  r->eax = (r->eax & ~0xFFu) | kPresent;
  // ES:DI gets the entry point, e.g. F000:1000.
  r->es = uint16_t(gCurrent->EntryPoint() >> 16);
  r->edi = gCurrent->EntryPoint() & 0xFFFF;
  return 0;
}

int IpxDriverInterrupt(RealModeRegs* r) {
  if (!gCurrent) return 1;
  gCurrent->Service(r);
  return 0;
}

int IpxCallEntryPoint(RealModeRegs* r) {
  // 0301h goes to the driver registered at CS:IP, whichever driver is current.
  auto it = Drivers().find(uint32_t(r->cs) << 16 | r->ip);
  if (it == Drivers().end()) return 1;
  it->second->Service(r);
  return 0;
}
