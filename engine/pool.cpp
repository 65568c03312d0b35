// Free blocks of each order form a doubly linked ring through a sentinel. The links are
// 32-bit offsets from the arena's base kept in the block right after its header; the
// sentinel of order k is named by the offset kSentinel + k, which no block can have.
#include "engine/pool.h"

#include <cstring>

#include "engine/memory.h"
#include "engine/startup.h"

namespace {
constexpr int kOrders = kPoolMaxOrder + 1;
constexpr uint32_t kSentinel = 0xFFFFFF00u;
constexpr int kHeaderSize = 2;

uint8_t* gBase = nullptr;
// One flag per 16-byte step of the arena: a block (free or in use) starts there.
uint8_t gIsStart[kPoolSize / 16];
// Sentinel links per order: next and previous.
uint32_t gHeadNext[kOrders];
uint32_t gHeadPrev[kOrders];

bool IsSentinel(uint32_t off) { return off >= kSentinel; }

uint32_t LoadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

uint32_t NextOf(uint32_t off) {
  return IsSentinel(off) ? gHeadNext[off - kSentinel] : LoadU32(gBase + off + kHeaderSize);
}
uint32_t PrevOf(uint32_t off) {
  return IsSentinel(off) ? gHeadPrev[off - kSentinel] : LoadU32(gBase + off + kHeaderSize + 4);
}
void SetNext(uint32_t off, uint32_t v) {
  if (IsSentinel(off))
    gHeadNext[off - kSentinel] = v;
  else
    StoreU32(gBase + off + kHeaderSize, v);
}
void SetPrev(uint32_t off, uint32_t v) {
  if (IsSentinel(off))
    gHeadPrev[off - kSentinel] = v;
  else
    StoreU32(gBase + off + kHeaderSize + 4, v);
}

void Unlink(uint32_t off) {
  uint32_t n = NextOf(off), p = PrevOf(off);
  SetNext(p, n);
  SetPrev(n, p);
}

// Makes the block at `off` a free block of `order` at the front of its list.
void PushFree(uint32_t off, int order) {
  gIsStart[off / 16] = 1;
  gBase[off] = 1;
  gBase[off + 1] = uint8_t(order);
  uint32_t head = kSentinel + uint32_t(order);
  uint32_t first = gHeadNext[order];
  SetNext(off, first);
  SetPrev(off, head);
  SetPrev(first, off);
  gHeadNext[order] = off;
}
}  // namespace

void PoolInit() {
  if (!gBase) gBase = static_cast<uint8_t*>(MemAlloc(kPoolSize, 0));
  for (int k = 0; k < kOrders; ++k) gHeadNext[k] = gHeadPrev[k] = kSentinel + uint32_t(k);
  std::memset(gIsStart, 0, sizeof gIsStart);
  PushFree(0, kPoolMaxOrder);
}

void PoolShutdown() {
  if (!gBase) return;
  MemFree(gBase);
  gBase = nullptr;
}

void* PoolAlloc(int32_t size) {
  int64_t need = int64_t(size) + kHeaderSize;
  if (need < 16) need = 16;
  int k = kPoolMinOrder;
  for (int64_t rest = (need - 1) / 16; rest > 0; rest >>= 1) ++k;
  int j = k;
  while (j <= kPoolMaxOrder && IsSentinel(gHeadNext[j])) ++j;
  if (!gBase || size < 0 || j > kPoolMaxOrder) FatalError(4, "Out of Pool Space\n");
  uint32_t off = gHeadNext[j];
  Unlink(off);
  gBase[off] = 0;
  gBase[off + 1] = uint8_t(k);
  while (j > k) {
    --j;
    PushFree(off + (1u << j), j);
  }
  return gBase + off + kHeaderSize;
}

void PoolFree(void* p) {
  if (!p || !gBase) return;
  uint8_t* q = static_cast<uint8_t*>(p);
  if (q < gBase + kHeaderSize || q >= gBase + kPoolSize) return;
  uintptr_t payload = uintptr_t(q - gBase);
  if (payload & 1) return;
  uint32_t off = uint32_t(payload - kHeaderSize);
  int k = gBase[off + 1];
  if (k < kPoolMinOrder || k > kPoolMaxOrder) return;
  // Only the start of a block is a block.
  if ((off & ((1u << k) - 1)) || !gIsStart[off / 16]) return;
  if (gBase[off] != 0) return;
  gBase[off] = 1;
  while (k < kPoolMaxOrder) {
    uint32_t buddy = off ^ (1u << k);
    if (gBase[buddy] != 1 || gBase[buddy + 1] != k) break;
    Unlink(buddy);
    gIsStart[(off > buddy ? off : buddy) / 16] = 0;
    if (buddy < off) off = buddy;
    ++k;
  }
  PushFree(off, k);
}

uint32_t PoolOffset(const void* p) {
  if (!p || !gBase) return kNoPoolBlock;
  return uint32_t(static_cast<const uint8_t*>(p) - gBase);
}

void* PoolPointer(uint32_t offset) {
  if (offset == kNoPoolBlock || !gBase || offset >= uint32_t(kPoolSize)) return nullptr;
  return gBase + offset;
}

int PoolFreeCount(int order) {
  if (order < 0 || order >= kOrders) return 0;
  int n = 0;
  for (uint32_t off = gHeadNext[order]; !IsSentinel(off); off = NextOf(off)) ++n;
  return n;
}

int PoolBlockOrder(const void* p) { return static_cast<const uint8_t*>(p)[-kHeaderSize + 1]; }
