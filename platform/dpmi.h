// The DOS extender's DPMI services that the engine calls: extender memory blocks
// (0501h/0502h), the free-memory information (0500h), locking of linear regions (0600h/0601h),
// the version (0400h) and the first megabyte of real-mode memory (BIOS data area, text
// memory), here an emulated block. Results follow the services: 0 for success, nonzero for a
// failure (the carry flag).
#pragma once
#include <cstdint>

// 0501h: allocates `size` bytes; stores the block handle and its linear address.
int DpmiAllocBlock(uint32_t size, uint32_t* handle, void** linear);
// 0502h: frees the block with the given handle.
int DpmiFreeBlock(uint32_t handle);

// 0500h: fills the 48-byte free-memory information; the first 32-bit field is the largest
// block that could be allocated now.
int DpmiGetFreeMemInfo(uint32_t info[12]);

// 0600h / 0601h: lock or unlock the linear range [p, p + n).
int DpmiLockLinear(const void* p, uint32_t n);
int DpmiUnlockLinear(const void* p, uint32_t n);

// 0400h: the version as major * 256 + minor.
uint16_t DpmiVersion();

// The first megabyte as the program sees it through the low-memory base.
constexpr uint32_t kFirstMegabyte = 0x100000;
uint8_t* DpmiFirstMegabyte();

// The real-mode register block of 0300h, in its layout.
struct RealModeRegs {
  uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
  uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};

// 0300h: simulates real-mode interrupt `vector` with the given registers, which receive the
// results. 0 when the interrupt was served; 1 when no real-mode handler answers it. Served
// here: 10h (the video BIOS), 2Fh (the multiplex presence test of the IPX driver)
// and 7Ah (the IPX driver's services).
int DpmiSimulateRealModeInt(uint8_t vector, RealModeRegs* regs);

// 0301h: calls the real-mode procedure at regs->cs:regs->ip with a far return frame. 0 when a
// procedure answers there (here: an IPX driver's entry point), 1 otherwise.
int DpmiCallRealModeProc(RealModeRegs* regs);

// 0100h / 0101h: conventional memory below 640 KB, in paragraphs of 16 bytes. The block lies
// at segment x 16 in the first megabyte; the selector names it for the free.
int DpmiAllocDosMemory(uint16_t paragraphs, uint16_t* segment, uint16_t* selector);
int DpmiFreeDosMemory(uint16_t selector);

// Test controls: make the next allocations or locks fail, override the version.
void DpmiSetAllocFails(bool fail);
void DpmiSetLockResult(int result);
void DpmiSetVersion(uint16_t version);
// Fixes the free memory that DpmiGetFreeMemInfo reports; a negative value reports the real one.
void DpmiSetFreeMemory(int64_t bytes);
// Number of extender blocks currently allocated.
int DpmiLiveBlocks();
// Number of conventional memory blocks currently allocated.
int DpmiLiveDosBlocks();
