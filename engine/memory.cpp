// Heap blocks start at their header; extender blocks keep the extender's 32-bit handle in the
// header, after the type byte. A tracking table of 150 entries records live blocks; it is
// only counted at shutdown. Beside it the allocator keeps the set of live blocks and the most
// recently freed ones, so that a second free or a foreign pointer is recognised without
// reading memory that is no longer the program's.
#include "engine/memory.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_set>

#include "engine/guarded.h"
#include "engine/pool.h"
#include "engine/startup.h"
#include "platform/dpmi.h"

namespace {
struct TrackEntry {
  void* block;
  int32_t tag;
};
TrackEntry gTrack[kMemTrackEntries];
constexpr int kHandleOffset = 4;
constexpr uint16_t kMinDpmiVersion = 0x5A;
constexpr size_t kRecentFrees = 4096;

std::unordered_set<const void*>& Live() {
  static std::unordered_set<const void*> live;
  return live;
}
std::unordered_set<const void*>& RecentlyFreed() {
  static std::unordered_set<const void*> freed;
  return freed;
}
std::deque<const void*>& RecentOrder() {
  static std::deque<const void*> order;
  return order;
}

void RememberFreed(const void* p) {
  if (RecentOrder().size() == kRecentFrees) {
    RecentlyFreed().erase(RecentOrder().front());
    RecentOrder().pop_front();
  }
  RecentOrder().push_back(p);
  RecentlyFreed().insert(p);
}

uint8_t* HeaderOf(const void* p) { return const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) - kMemHeaderSize; }

void Track(void* p, int32_t tag) {
  for (auto& e : gTrack) {
    if (!e.block) {
      e = {p, tag};
      return;
    }
  }
}
}  // namespace

void* MemAlloc(int32_t size, int32_t tag) {
  if (size == 0) return nullptr;
  if (size < 0) CheckedFill(&size, 0, size, __FILE__, __LINE__);  // implausible: stops
  uint8_t* header = nullptr;
  if (size < kMemExtenderThreshold) {
    header = static_cast<uint8_t*>(std::malloc(size_t(size) + kMemHeaderSize));
    if (header) header[0] = kMemTypeHeap;
  } else {
    uint32_t handle = 0;
    void* linear = nullptr;
    if (DpmiAllocBlock(uint32_t(size) + kMemHeaderSize, &handle, &linear) == 0) {
      header = static_cast<uint8_t*>(linear);
      header[0] = kMemTypeExtender;
      std::memcpy(header + kHandleOffset, &handle, 4);
    }
  }
  void* p = header ? header + kMemHeaderSize : nullptr;
  if (p) {
    Track(p, tag);
    Live().insert(p);
    RecentlyFreed().erase(p);
  }
  if (!p) FatalError(1, "Not enough Memory");
  CheckedFill(p, 0, size, __FILE__, __LINE__);
  return p;
}

int MemFree(void* p) {
  if (!p) return 1;
  if (Live().erase(p) == 0) {
    if (RecentlyFreed().count(p)) FatalError(89, "Double Free\n");
    FatalError(45, "Bad Memory Type\n");
  }
  RememberFreed(p);
  uint8_t* header = HeaderOf(p);
  uint8_t type = header[0];
  header[0] = kMemTypeFreed;
  if (type == kMemTypeExtender) {
    uint32_t handle;
    std::memcpy(&handle, header + kHandleOffset, 4);
    DpmiFreeBlock(handle);
  } else if (type == kMemTypeHeap) {
    std::free(header);
  } else if (type == kMemTypeFreed) {
    FatalError(89, "Double Free\n");
  } else {
    FatalError(45, "Bad Memory Type\n");
  }
  for (auto& e : gTrack) {
    if (e.block == p) {
      e = {nullptr, 0};
      break;
    }
  }
  return 0;
}

uint8_t MemBlockType(const void* p) { return HeaderOf(p)[0]; }

long RamAvailable() {
  uint32_t info[12];
  if (DpmiGetFreeMemInfo(info) != 0) return 0;
  return long(info[0]);
}

int LockRegion(const void* p, uint32_t n) { return DpmiLockLinear(p, n) == 0 ? 0 : 1; }
int UnlockRegion(const void* p, uint32_t n) { return DpmiUnlockLinear(p, n) == 0 ? 0 : 1; }

int MemoryInit() {
  ConsolePrintf("RAM available: %ld bytes ... ", RamAvailable());
  for (auto& e : gTrack) e = {nullptr, 0};
  PoolInit();
  uint16_t version = DpmiVersion();
  if (version < kMinDpmiVersion) {
    // No real-mode keyboard stands behind this machine's DPMI services, so the notice
    // is shown and start-up simply continues.
    ConsolePrintf("\nUnsupported DPMI Version : %X ", version);
    ConsolePrintf("Press any key to continue.\n");
  }
  return 0;
}

int MemoryShutdown() {
  PoolShutdown();
  (void)MemTrackedCount();
  return 0;
}

int MemTrackedCount() {
  int n = 0;
  for (auto& e : gTrack)
    if (e.block) ++n;
  return n;
}
