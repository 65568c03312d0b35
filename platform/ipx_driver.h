// The DOS IPX driver. The program reaches it as it would the real one: the
// presence test is interrupt 2Fh with AX = 7A00h (AL = FFh and the entry point in ES:DI), and
// the services are called by function number in BX through the entry point (DPMI 0301h) or
// interrupt 7Ah (DPMI 0300h), with event control blocks in DOS memory of the first megabyte.
// Packets travel as datagrams of a DatagramChannel: network 0, node = IPv4 address and UDP
// port (big-endian).
//
// Event control block (ECB), at the block's start:
//   0 link 4 | 4 service routine 4 | 8 in-use 1 | 9 completion 1 | 10 socket 2
//   12 IPX work 4 | 16 driver work 12 | 28 immediate address 6 | 34 fragment count 2
//   36 fragment address 4 (offset, segment) | 40 fragment size 2
// IPX header, at the fragment's start (30 bytes):
//   0 checksum 2 | 2 length 2 (big-endian) | 4 transport control 1 | 5 packet type 1
//   6 destination network 4, node 6, socket 2 | 18 source network 4, node 6, socket 2
//
// Nothing happens behind the program's back: listening blocks are filled and sends completed
// only when the driver is pumped (by its owner, or inside relinquish control).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/datagram.h"
#include "platform/dpmi.h"

namespace ipx {
constexpr uint16_t kFnOpenSocket = 0x00;
constexpr uint16_t kFnCloseSocket = 0x01;
constexpr uint16_t kFnSend = 0x03;
constexpr uint16_t kFnListen = 0x04;
constexpr uint16_t kFnGetAddress = 0x09;
constexpr uint16_t kFnRelinquish = 0x0A;

constexpr uint32_t kEcbInUse = 8;
constexpr uint32_t kEcbCompletion = 9;
constexpr uint32_t kEcbSocket = 10;
constexpr uint32_t kEcbImmediate = 28;
constexpr uint32_t kEcbFragCount = 34;
constexpr uint32_t kEcbFragAddress = 36;
constexpr uint32_t kEcbFragSize = 40;

constexpr uint32_t kHdrLength = 2;
constexpr uint32_t kHdrDestNet = 6;
constexpr uint32_t kHdrDestNode = 10;
constexpr uint32_t kHdrDestSocket = 16;
constexpr uint32_t kHdrSrcNet = 18;
constexpr uint32_t kHdrSrcNode = 22;
constexpr uint32_t kHdrSrcSocket = 28;
constexpr uint32_t kHeaderSize = 30;

constexpr int kMinPacket = 40;   // header, 2 zero bytes, type and sequence
constexpr int kMaxPacket = 576;
}  // namespace ipx

// Why the driver dropped a received datagram.
enum IpxDropReason : int {
  kIpxDropShort,        // below 40 bytes
  kIpxDropLong,         // above 576 bytes
  kIpxDropLengthField,  // the header's length is not the datagram's size
  kIpxDropSource,       // the header's source is not the sender's address
  kIpxDropReasons
};

class IpxDriver {
 public:
  explicit IpxDriver(std::unique_ptr<DatagramChannel> channel);
  ~IpxDriver();
  IpxDriver(const IpxDriver&) = delete;
  IpxDriver& operator=(const IpxDriver&) = delete;

  // The far entry point (segment << 16 | offset) at which this driver answers 0301h.
  uint32_t EntryPoint() const { return entry_; }
  // Fills posted listening blocks from the waiting datagrams.
  void Pump();
  // One service call: BX the function, the other registers as the real driver takes them.
  void Service(RealModeRegs* regs);

  int Dropped(IpxDropReason reason) const { return dropped_[reason]; }
  DatagramChannel* Channel() { return channel_.get(); }
  // Where dropped datagrams are reported, one line each (may be null).
  void SetLogger(void (*logLine)(const char*)) { logLine_ = logLine; }

 private:
  void Send(uint32_t ecb);
  bool Accept(const NetAddr& from, const uint8_t* bytes, int size);
  void Drop(IpxDropReason reason, const NetAddr& from, int size);

  std::unique_ptr<DatagramChannel> channel_;
  uint32_t entry_;
  uint16_t socket_ = 0;
  uint32_t posted_[16] = {};
  int postedCount_ = 0;
  int dropped_[kIpxDropReasons] = {};
  void (*logLine_)(const char*) = nullptr;
};

// The driver that the presence test and interrupt 7Ah answer for: the one of the network
// layer that is calling (null: no driver).
void IpxDriverSetCurrent(IpxDriver* driver);
IpxDriver* IpxDriverCurrent();

// Interrupt 2Fh (multiplex) and 7Ah, and 0301h by procedure address: 0 when served.
int IpxMultiplexInterrupt(RealModeRegs* regs);
int IpxDriverInterrupt(RealModeRegs* regs);
int IpxCallEntryPoint(RealModeRegs* regs);
