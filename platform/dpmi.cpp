// Extender blocks come from the C heap and are named by 32-bit handles kept in a map; the
// first megabyte is one zero-filled static block. Locking has nothing to do on this machine
// and reports success unless a test asks otherwise.
#include "platform/dpmi.h"

#include <sys/sysinfo.h>

#include <cstdlib>
#include <map>

#include "platform/bios.h"
#include "platform/ipx_driver.h"
#include "platform/vga.h"

namespace {
std::map<uint32_t, void*>& Blocks() {
  static std::map<uint32_t, void*> blocks;
  return blocks;
}
uint32_t gNextHandle = 1;
bool gAllocFails = false;
int gLockResult = 0;
int64_t gFixedFreeMemory = -1;
uint16_t gVersion = 0x0100;  // DPMI 1.0
alignas(16) uint8_t gFirstMegabyte[kFirstMegabyte];

// Conventional memory handed out by 0100h: segments 0x1000 up to the video memory at 0xA000,
// first fit; the selector of a block is its segment.
constexpr uint16_t kDosFirstSegment = 0x1000;
constexpr uint16_t kDosEndSegment = 0xA000;
std::map<uint16_t, uint16_t>& DosBlocks() {  // segment -> paragraphs
  static std::map<uint16_t, uint16_t> blocks;
  return blocks;
}
constexpr uint8_t kVideoBiosVector = 0x10;

// The BIOS data area's video fields start out describing text mode 3, 80 x 25.
struct VideoDataArea {
  VideoDataArea() {
    gFirstMegabyte[kBiosVideoModeAddr] = kTextMode;
    gFirstMegabyte[kBiosColumnsAddr] = kTextColumns;
    gFirstMegabyte[kBiosRowsAddr] = kTextRows - 1;
  }
} gVideoDataArea;
constexpr uint8_t kMultiplexVector = 0x2F;
constexpr uint8_t kIpxVector = 0x7A;
}  // namespace

int DpmiSimulateRealModeInt(uint8_t vector, RealModeRegs* regs) {
  if (!regs) return 1;
  if (vector == kVideoBiosVector) {
    VideoBiosInterrupt(regs);
    return 0;
  }
  if (vector == kMultiplexVector) return IpxMultiplexInterrupt(regs);
  if (vector == kIpxVector) return IpxDriverInterrupt(regs);
  return 1;
}

int DpmiCallRealModeProc(RealModeRegs* regs) { return regs ? IpxCallEntryPoint(regs) : 1; }

int DpmiAllocDosMemory(uint16_t paragraphs, uint16_t* segment, uint16_t* selector) {
  if (gAllocFails || paragraphs == 0) return 1;
  uint32_t candidate = kDosFirstSegment;
  for (const auto& [seg, size] : DosBlocks()) {
    if (candidate + paragraphs <= seg) break;
    candidate = uint32_t(seg) + size;
  }
  if (candidate + paragraphs > kDosEndSegment) return 1;
  DosBlocks()[uint16_t(candidate)] = paragraphs;
  *segment = uint16_t(candidate);
  *selector = uint16_t(candidate);
  return 0;
}

int DpmiFreeDosMemory(uint16_t selector) { return DosBlocks().erase(selector) == 1 ? 0 : 1; }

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
  if (gFixedFreeMemory >= 0) {
    info[0] = gFixedFreeMemory > 0x7FFFFFFF ? 0x7FFFFFFFu : uint32_t(gFixedFreeMemory);
    return 0;
  }
  struct sysinfo si;
  if (sysinfo(&si) != 0) return 1;
  uint64_t freeBytes = uint64_t(si.freeram) * si.mem_unit;
  info[0] = freeBytes > 0x7FFFFFFFull ? 0x7FFFFFFFu : uint32_t(freeBytes);
  return 0;
}

void DpmiSetFreeMemory(int64_t bytes) { gFixedFreeMemory = bytes; }

int DpmiLockLinear(const void*, uint32_t) { return gLockResult; }
int DpmiUnlockLinear(const void*, uint32_t) { return gLockResult; }

uint16_t DpmiVersion() { return gVersion; }

uint8_t* DpmiFirstMegabyte() { return gFirstMegabyte; }

void DpmiSetAllocFails(bool fail) { gAllocFails = fail; }
void DpmiSetLockResult(int result) { gLockResult = result; }
void DpmiSetVersion(uint16_t version) { gVersion = version; }
int DpmiLiveBlocks() { return int(Blocks().size()); }
int DpmiLiveDosBlocks() { return int(DosBlocks().size()); }
