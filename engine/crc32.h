// CRC-32 as IEEE 802.3 defines it (reflected, polynomial 0xEDB88320, complemented before and
// after), over buffers and over whole files as stored. Machines compare their saved games by
// it, so it must be bit-exact everywhere.
#pragma once
#include <cstdint>

// Continues `crc` over n bytes; start from 0. Crc32Update(Crc32Update(0, A), B) equals
// Crc32Update(0, A followed by B).
uint32_t Crc32Update(uint32_t crc, const void* buffer, int32_t n);

// The CRC-32 of a whole file's stored bytes, read in 4,096-byte pieces; 0 when the file cannot
// be opened or a piece comes back short (and, by the arithmetic, for an empty file).
uint32_t Crc32File(const char* name);
