// The IPX transport over the driver's services. Every driver call passes its registers in a
// real-mode register block: through the driver's entry point (DPMI 0301h), or, when that call
// fails, as interrupt 7Ah (DPMI 0300h). Received blocks are delivered lowest sequence first,
// and each block's length is checked before anything is copied out of it.
#include "flow/ipx.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "flow/network.h"
#include "platform/dpmi.h"
#include "platform/ipx_driver.h"

namespace {
constexpr uint16_t kBlockSize = 620;
constexpr uint16_t kBlockParagraphs = (kBlockSize + 15) / 16;  // 39
constexpr uint16_t kHeaderOffset = 44;
constexpr uint16_t kTypeOffset = 76;
constexpr uint16_t kSequenceOffset = 80;
constexpr uint16_t kDataOffset = 84;
constexpr uint16_t kListenFragment = 576;
constexpr uint8_t kShortLivedSocket = 0x00;
constexpr uint8_t kDriverPresent = 0xFF;
constexpr uint32_t kSendWaitTicks = 18;
constexpr uint8_t kNodeBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

uint8_t* LowMem() { return gLowMemBase ? gLowMemBase : DpmiFirstMegabyte(); }
uint8_t* Block(const IpxLink* link, int i) { return LowMem() + uint32_t(link->segments[i]) * 16; }

// One driver service; ES:SI points at `segment`:`offset`. The registers come back in `r`.
int DriverCall(IpxLink* link, RealModeRegs* r, uint16_t function, uint16_t segment = 0, uint16_t offset = 0) {
  r->ebx = function;
  r->es = segment;
  r->esi = offset;
  r->cs = uint16_t(link->entryPoint >> 16);
  r->ip = uint16_t(link->entryPoint);
  if (DpmiCallRealModeProc(r) == 0) return 0;
  return DpmiSimulateRealModeInt(0x7A, r);
}

bool DriverPresent(IpxLink* link) {
  RealModeRegs r{};
  r.eax = 0x7A00;
  if (DpmiSimulateRealModeInt(0x2F, &r) != 0 || (r.eax & 0xFF) != kDriverPresent) return false;
  link->entryPoint = uint32_t(r.es) << 16 | (r.edi & 0xFFFF);
  return true;
}

// Posts block i for listening; false when the driver refuses.
bool Listen(IpxLink* link, int i) {
  RealModeRegs r{};
  Block(link, i)[ipx::kEcbInUse] = 0xFF;
  DriverCall(link, &r, ipx::kFnListen, link->segments[i], 0);
  return (r.eax & 0xFF) == 0;
}

void FreeBlocks(IpxLink* link) {
  for (int i = 0; i < kIpxBlocks; ++i) {
    if (link->segments[i] == 0) continue;
    DpmiUnlockLinear(Block(link, i), kBlockSize);
    DpmiFreeDosMemory(link->selectors[i]);
    link->segments[i] = 0;
    link->selectors[i] = 0;
  }
}

void PutSocket(uint8_t* p, uint16_t socket) { PutLe16(p, socket); }  // low byte first

bool EntryFree(const uint8_t* entry) {
  for (int i = 0; i < kIpxAddressSize; ++i)
    if (entry[i]) return false;
  return true;
}

// The node for a packet's source; a new address takes the first free entry (or, with the
// table full, the lowest entry of a node the network layer holds lost or left) unless `learn`
// is false. -1 when there is none.
int32_t NodeFor(IpxLink* link, const uint8_t* source, bool learn) {
  for (int32_t n = 0; n < kIpxPeers; ++n)
    if (!EntryFree(link->peers[n]) && std::memcmp(link->peers[n], source, 10) == 0) return n;
  if (!learn) return -1;
  for (int32_t n = 0; n < kIpxPeers; ++n)
    if (EntryFree(link->peers[n])) {
      std::memcpy(link->peers[n], source, kIpxAddressSize);
      return n;
    }
  for (int32_t n = 1; n < kIpxPeers; ++n)
    if (link->nodeGone && link->nodeGone(link->nodeGoneContext, n)) {
      std::memcpy(link->peers[n], source, kIpxAddressSize);
      return n;
    }
  return -1;
}
}  // namespace

IpxLink* IpxOpen(IpxLink* link) {
  link->open = 1;
  link->socket = 0;
  if (!DriverPresent(link)) {
    link->open = 0;
    return link;
  }
  RealModeRegs r{};
  r.eax = kShortLivedSocket;
  r.edx = kIpxSocket;
  DriverCall(link, &r, ipx::kFnOpenSocket);
  if ((r.eax & 0xFF) != 0) {
    link->open = 0;
    return link;
  }
  link->socket = uint16_t(r.edx);
  std::memset(link->peers, 0, sizeof link->peers);
  for (int i = 0; i < kIpxBlocks && link->open; ++i) {
    uint16_t segment = 0, selector = 0;
    if (DpmiAllocDosMemory(kBlockParagraphs, &segment, &selector) != 0 || segment == 0) {
      link->open = 0;
      break;
    }
    link->segments[i] = segment;
    link->selectors[i] = selector;
    uint8_t* b = Block(link, i);
    DpmiLockLinear(b, kBlockSize);
    if (i == 0) {
      DriverCall(link, &r, ipx::kFnGetAddress, segment, 0);
      std::memcpy(link->ownAddress, b, 10);
      PutSocket(link->ownAddress + 10, kIpxSocket);
      bool anyByte = false;
      for (int k = 4; k < 10; ++k) anyByte |= link->ownAddress[k] != 0;
      if (!anyByte) {
        link->open = 0;
        break;
      }
    }
    std::memset(b, 0, kBlockSize);
    PutSocket(b + ipx::kEcbSocket, kIpxSocket);
    PutLe16(b + ipx::kEcbFragCount, 1);
    PutLe16(b + ipx::kEcbFragAddress, kHeaderOffset);
    PutLe16(b + ipx::kEcbFragAddress + 2, segment);
    PutLe16(b + ipx::kEcbFragSize, kListenFragment);
    if (i == 0) {
      std::memcpy(b + kHeaderOffset + ipx::kHdrDestNet, link->ownAddress, kIpxAddressSize);
    } else if (!Listen(link, i)) {
      link->open = 0;
    }
  }
  if (!link->open) {
    IpxClose(link);
    return link;
  }
  link->lastSend = BiosTicks();
  std::memcpy(link->peers[0], link->ownAddress, kIpxAddressSize);
  return link;
}

void IpxClose(IpxLink* link) {
  if (link->socket != 0 && link->entryPoint != 0) {
    RealModeRegs r{};
    r.edx = link->socket;
    DriverCall(link, &r, ipx::kFnCloseSocket);
  }
  FreeBlocks(link);
  link->socket = 0;
  link->open = 0;
}

int IpxCanSend(IpxLink* link, int32_t node) {
  if (!link || !link->open || link->segments[0] == 0) return 0;
  if (Block(link, 0)[ipx::kEcbInUse]) return 0;
  if (node == -1) return 1;
  return node >= 0 && node < kIpxPeers && !EntryFree(link->peers[node]) ? 1 : 0;
}

int IpxSend(IpxLink* link, int32_t node, uint32_t type, int32_t sequence, const void* data, int32_t length) {
  // A packet longer than a datagram is not sent, and so not reported as sent.
  if (length < 0 || length > kIpxMaxData || !link || !link->open || !IpxCanSend(link, node)) return 1;
  uint8_t* b = Block(link, 0);
  uint8_t* header = b + kHeaderOffset;
  if (node == -1)
    std::memcpy(header + ipx::kHdrDestNode, kNodeBroadcast, 6);
  else
    std::memcpy(header + ipx::kHdrDestNet, link->peers[node], kIpxAddressSize);
  std::memcpy(b + ipx::kEcbImmediate, header + ipx::kHdrDestNode, 6);
  PutLe16(b + ipx::kEcbFragSize, uint16_t(length + ipx::kMinPacket));
  PutLe32(b + kTypeOffset, type);
  PutLe32(b + kSequenceOffset, uint32_t(sequence));
  if (length > 0) std::memcpy(b + kDataOffset, data, size_t(length));
  link->lastSend = BiosTicks();
  RealModeRegs r{};
  b[ipx::kEcbInUse] = 0xFF;
  DriverCall(link, &r, ipx::kFnSend, link->segments[0], 0);
  uint32_t start = BiosTicks();
  while (b[ipx::kEcbInUse]) {
    if (BiosTicks() - start > kSendWaitTicks) return 1;
    DriverCall(link, &r, ipx::kFnRelinquish);
  }
  return b[ipx::kEcbCompletion] != 0 ? 1 : 0;
}

int IpxPoll(IpxLink* link, IpxReceiveFn callback, void* context) {
  if (!link || !link->open) return 1;
  for (;;) {
    int best = -1;
    int32_t bestSeq = 0;
    for (int i = 1; i < kIpxBlocks; ++i) {
      const uint8_t* b = Block(link, i);
      if (b[ipx::kEcbInUse]) continue;
      int32_t seq = GetLeS32(b + kSequenceOffset);
      if (best < 0 || seq < bestSeq) {
        best = i;
        bestSeq = seq;
      }
    }
    if (best < 0) return 0;
    uint8_t* b = Block(link, best);
    const uint8_t* header = b + kHeaderOffset;
    int size = header[ipx::kHdrLength] << 8 | header[ipx::kHdrLength + 1];
    bool sound = b[ipx::kEcbCompletion] == 0 && size >= ipx::kMinPacket && size <= ipx::kMaxPacket;
    int32_t length = size - ipx::kMinPacket;
    uint32_t type = GetLe32(b + kTypeOffset);
    int32_t node = -1;
    if (sound) {
      std::memcpy(link->receive, b + kDataOffset, size_t(length));
      node = NodeFor(link, header + ipx::kHdrSrcNet, type != kNetAck);
    }
    if (!Listen(link, best)) {
      // The driver refused the block: keep it out of the search until the link reopens.
      b[ipx::kEcbInUse] = 0xFF;
    }
    if (node < 0) continue;
    callback(context, node, type, bestSeq, link->receive, length);
    if (type == kNetNodeLeft && node > 0 && node < kIpxPeers) std::memset(link->peers[node], 0, kIpxAddressSize);
  }
}
