// The IPX transport of the network layer: one socket, ten 620-byte packet blocks in locked DOS
// memory (block 0 sends, blocks 1 to 9 listen), and a peer table that turns addresses into
// node numbers in the order they are first heard (entry 0 = this machine).
//
// Packet block (620 bytes):
//   0 event control block 42 | 42 zero 2 | 44 IPX header 30 | 74 zero 2
//   76 message type 4 (LE) | 80 sequence 4 (LE, signed) | 84 data 0..536
// On the wire: header, 2 zero bytes, type, sequence, data: 40..576 bytes.
#pragma once
#include <cstdint>

constexpr int kIpxBlocks = 10;
constexpr int kIpxPeers = 10;
constexpr int kIpxAddressSize = 12;  // network 4, node 6, socket 2
constexpr int32_t kIpxMaxData = 536;
constexpr uint16_t kIpxSocket = 0x1235;

// Receives one packet: node, type, sequence, data (valid during the call), length.
using IpxReceiveFn = void (*)(void* context, int32_t node, uint32_t type, int32_t sequence, const uint8_t* data,
                              int32_t length);

struct IpxLink {
  uint8_t ownAddress[kIpxAddressSize] = {};
  uint16_t socket = 0;
  uint32_t lastSend = 0;
  uint16_t segments[kIpxBlocks] = {};
  uint16_t selectors[kIpxBlocks] = {};
  uint8_t peers[kIpxPeers][kIpxAddressSize] = {};
  uint8_t open = 0;
  uint32_t entryPoint = 0;  // the driver's far entry point, from the presence test
  uint8_t receive[kIpxMaxData] = {};
  // Asked when the peer table is full: 1 when the network layer holds the node lost or left,
  // so that a new address may take its entry.
  int (*nodeGone)(void* context, int32_t node) = nullptr;
  void* nodeGoneContext = nullptr;
};

IpxLink* IpxOpen(IpxLink* link);
void IpxClose(IpxLink* link);
int IpxCanSend(IpxLink* link, int32_t node);
int IpxSend(IpxLink* link, int32_t node, uint32_t type, int32_t sequence, const void* data, int32_t length);
int IpxPoll(IpxLink* link, IpxReceiveFn callback, void* context);
