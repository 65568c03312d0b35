// Little-endian fields of records in files and in memory (data files, commands, the id
// counters), read and written byte by byte so that no record depends on the machine's layout
// or alignment.
#pragma once
#include <cstdint>

inline uint16_t GetLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int16_t GetLeS16(const uint8_t* p) { return int16_t(GetLe16(p)); }
inline int32_t GetLeS32(const uint8_t* p) { return int32_t(GetLe32(p)); }

inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
