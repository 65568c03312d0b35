// Extender blocks come from the C heap and are named by 32-bit handles kept in a map; the
// first megabyte is one zero-filled static block. Locking has nothing to do on this machine
// and reports success unless a test asks otherwise.
#include "platform/dpmi.h"

#include <sys/sysinfo.h>

#include <cstdlib>
#include <map>

namespace {
std::map<uint32_t, void*>& Blocks() {
  static std::map<uint32_t, void*> blocks;
  return blocks;
}
uint32_t gNextHandle = 1;
bool gAllocFails = false;
int gLockResult = 0;
uint16_t gVersion = 0x0100;  // DPMI 1.0
alignas(16) uint8_t gFirstMegabyte[kFirstMegabyte];
}  // namespace

int DpmiAllocBlock(uint32_t size, uint32_t* handle, void** linear) {
  if (gAllocFails || size == 0) return 1;
  void* p = std::malloc(size);
  if (!p) return 1;
  uint32_t h = gNextHandle++;
  if (gNextHandle == 0) gNextHandle = 1;
  Blocks()[h] = p;
  *handle = h;
  *linear = p;
  return 0;
}

int DpmiFreeBlock(uint32_t handle) {
  auto it = Blocks().find(handle);
  if (it == Blocks().end()) return 1;
  std::free(it->second);
  Blocks().erase(it);
  return 0;
}

int DpmiGetFreeMemInfo(uint32_t info[12]) {
  for (int i = 0; i < 12; ++i) info[i] = 0xFFFFFFFFu;
  struct sysinfo si;
  if (sysinfo(&si) != 0) return 1;
  uint64_t freeBytes = uint64_t(si.freeram) * si.mem_unit;
  info[0] = freeBytes > 0x7FFFFFFFull ? 0x7FFFFFFFu : uint32_t(freeBytes);
  return 0;
}

int DpmiLockLinear(const void*, uint32_t) { return gLockResult; }
int DpmiUnlockLinear(const void*, uint32_t) { return gLockResult; }

uint16_t DpmiVersion() { return gVersion; }

uint8_t* DpmiFirstMegabyte() { return gFirstMegabyte; }

void DpmiSetAllocFails(bool fail) { gAllocFails = fail; }
void DpmiSetLockResult(int result) { gLockResult = result; }
void DpmiSetVersion(uint16_t version) { gVersion = version; }
int DpmiLiveBlocks() { return int(Blocks().size()); }
