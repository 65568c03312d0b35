// Raw IPX packets for network tests, laid out as the driver sends them: the 30-byte header
// (length big-endian, destination and source network 0, node = IPv4 address and port,
// socket 0x1235 low byte first), 2 zero bytes, type and sequence (little-endian), data.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/datagram.h"

inline void PutIpxNode(uint8_t* at, const NetAddr& a) {
  std::memcpy(at, a.ip, 4);
  at[4] = uint8_t(a.port >> 8);
  at[5] = uint8_t(a.port);
}

inline std::vector<uint8_t> IpxPacket(const NetAddr& source, const NetAddr& to, uint32_t type, int32_t sequence,
                                      const void* data = nullptr, size_t length = 0) {
  std::vector<uint8_t> p(40 + length, 0);
  p[2] = uint8_t(p.size() >> 8);
  p[3] = uint8_t(p.size());
  PutIpxNode(p.data() + 10, to);
  p[16] = 0x35;
  p[17] = 0x12;
  PutIpxNode(p.data() + 22, source);
  p[28] = 0x35;
  p[29] = 0x12;
  for (int i = 0; i < 4; ++i) {
    p[32 + i] = uint8_t(type >> (8 * i));
    p[36 + i] = uint8_t(uint32_t(sequence) >> (8 * i));
  }
  if (length) std::memcpy(p.data() + 40, data, length);
  return p;
}

inline NetAddr LoopbackAddr(uint16_t port) {
  NetAddr a;
  a.ip[0] = 127;
  a.ip[3] = 1;
  a.port = port;
  return a;
}
