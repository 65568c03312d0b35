// The tagged allocator and memory locking. MemAlloc hands out zero-filled blocks: payloads
// below 4,092 bytes from the runtime heap (type 'W'), larger ones from the extender ('V').
// Each block carries a header whose first byte is its type; a freed block's type is 0xDD.
#pragma once
#include <cstdint>

constexpr uint8_t kMemTypeHeap = 'W';
constexpr uint8_t kMemTypeExtender = 'V';
constexpr uint8_t kMemTypeFreed = 0xDD;
// The header keeps payloads 16-byte aligned; the block's type is its first byte.
constexpr int kMemHeaderSize = 16;
// Payloads at or above this size come from the extender.
constexpr int32_t kMemExtenderThreshold = 4092;
constexpr int kMemTrackEntries = 150;

void* MemAlloc(int32_t size, int32_t tag);
int MemFree(void* p);
long RamAvailable();
int LockRegion(const void* p, uint32_t n);
int UnlockRegion(const void* p, uint32_t n);
int MemoryInit();
int MemoryShutdown();

// The type byte of a block handed out by MemAlloc.
uint8_t MemBlockType(const void* p);
// Tracking entries in use (the leak count at shutdown).
int MemTrackedCount();
