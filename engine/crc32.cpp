// Table-driven, one byte at a time; the table is built at compile time. Files are read through
// the handle-file layer, unscrambled, so the CRC covers the bytes exactly as they lie on disk.
#include "engine/crc32.h"

#include <array>

#include "engine/handle_file.h"

namespace {
constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
constexpr int32_t kCrcFilePiece = 4096;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kCrcPolynomial : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* buffer, int32_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  crc = ~crc;
  for (int32_t i = 0; i < n; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Crc32File(const char* name) {
  int fd = FileOpen(name, kFileRead);
  if (fd < 0) return 0;
  uint32_t crc = 0;
  int32_t left = FileSize(fd);
  uint8_t piece[kCrcFilePiece];
  while (left > 0) {
    int32_t want = left < kCrcFilePiece ? left : kCrcFilePiece;
    if (FileRead(fd, piece, want) != want) {
      crc = 0;
      break;
    }
    crc = Crc32Update(crc, piece, want);
    left -= want;
  }
  FileClose(fd);
  return crc;
}
