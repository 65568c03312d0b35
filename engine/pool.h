// The pool: a 256 KB arena of power-of-two blocks (a buddy system) for small blocks that
// live a frame or so. A block of order k is 2^k bytes (k from 4 to 18) and starts with a
// two-byte header {free flag, order}; the caller's pointer is 2 bytes in.
#pragma once
#include <cstdint>

constexpr int32_t kPoolSize = 262144;
constexpr int kPoolMinOrder = 4;
constexpr int kPoolMaxOrder = 18;

void PoolInit();
void PoolShutdown();
void* PoolAlloc(int32_t size);
void PoolFree(void* p);

// 32-bit names of pool blocks, for pool-held records that link to each other: the payload's
// offset from the pool's base. kNoPoolBlock names no block.
constexpr uint32_t kNoPoolBlock = 0xFFFFFFFFu;
uint32_t PoolOffset(const void* p);
void* PoolPointer(uint32_t offset);

// Inspection for tests: the number of free blocks of an order, and a block's order.
int PoolFreeCount(int order);
int PoolBlockOrder(const void* p);
