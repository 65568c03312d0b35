// The screen is reached through the video BIOS (interrupt 10h, simulated through DPMI with a
// 4 KB real-mode buffer for the calls that return blocks) and the VGA ports. The frame buffer
// lies behind a 64 KB window at segment A000h: pixel (x, y) is at offset y x bytes per line
// + x, in bank offset >> 16; the window is moved in units of the BIOS's granularity, so bank b
// is window position b x (64 / granularity). Window A's bank is cached; rows are copied top to
// bottom, so a rectangle selects each bank once, plus once for a row that straddles two.
// Palette components are 8-bit in memory and 6-bit in the DAC.
#include "engine/screen.h"

#include <cstring>

#include "engine/cursor.h"
#include "engine/frame_step.h"
#include "engine/guarded.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "engine/picture.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/vga.h"

namespace {
constexpr int32_t kScreenTag = 0;
constexpr uint8_t kVideoInt = 0x10;
constexpr uint16_t kRealBufferParagraphs = 256;  // 4,096 bytes
constexpr int kInfoBlockBytes = 256;
constexpr uint32_t kBankBytes = 0x10000;
constexpr int kBankShift = 16;
constexpr uint32_t kBankMask = 0xFFFF;
constexpr int kWindowKb = 64;
constexpr uint16_t kModeListEnd = 0xFFFF;
constexpr int kMaxModeListEntries = 1024;
constexpr uint16_t kFiftyLinePageSize = 8000;
constexpr uint8_t kModeAttributesNeeded = 0x19;  // supported, colour, graphics
constexpr uint8_t kWindowAttributesNeeded = 7;   // exists, readable, writable
constexpr uint8_t kWindowWriteOnly = 5;
constexpr uint8_t kWindowReadOnly = 3;
constexpr uint16_t kWindowSegment = 0xA000;
constexpr uint16_t kTextBlank = 0x0920;  // AH 09h: write character ' ' with attribute
constexpr int kTextCells25 = 2000;
constexpr int kTextCells50 = 4000;
constexpr int kMsPerSecond = 1000;
constexpr uint32_t kFadeFull = 256;
constexpr int kDacShift = 2;

struct ScreenState {
  int32_t bytesPerLine = kScreenWidth;
  int32_t bankMultiplier = 1;
  int32_t currentBank = -1;
  bool separateRead = false;
  uint16_t realSegment = 0;
  uint16_t realSelector = 0;
  bool haveRealBuffer = false;
  bool initialised = false;
  uint8_t textAttribute = 0;
  bool fiftyLines = false;
} gScreen;

uint8_t gWorking[kPaletteBytes];
uint8_t gDisplayed[kPaletteBytes];
uint8_t gCycle[2 * kCycleCount * 3];
int gCyclePhase = 0;
bool gCycleUnread = true;

uint8_t* LowMem() { return gLowMemBase ? gLowMemBase : DpmiFirstMegabyte(); }
uint8_t* WriteWindow() { return LowMem() + kVgaWindowAddress; }
const uint8_t* ReadWindow() { return VgaReadWindow(); }
uint8_t* RealBuffer() { return LowMem() + uint32_t(gScreen.realSegment) * 16; }
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

RealModeRegs VideoCall(uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0,
                       bool withBuffer = false) {
  RealModeRegs r{};
  r.eax = ax;
  r.ebx = bx;
  r.ecx = cx;
  r.edx = dx;
  if (withBuffer) r.es = gScreen.realSegment;
  DpmiSimulateRealModeInt(kVideoInt, &r);
  return r;
}

bool VesaOk(const RealModeRegs& r) { return uint16_t(r.eax) == kVesaOk; }

// The window to read through: B when it is separate, else A.
int ReadWindowNumber() { return gScreen.separateRead ? 1 : 0; }

// Writes n bytes at screen offset `offset`, selecting the next bank where the window ends.
void CopyToScreen(uint32_t offset, const uint8_t* src, int n) {
  int bank = int(offset >> kBankShift);
  uint32_t in = offset & kBankMask;
  SetBank(bank, 0);
  int first = int(kBankBytes - in) < n ? int(kBankBytes - in) : n;
  std::memcpy(WriteWindow() + in, src, size_t(first));
  if (n > first) {
    SetBank(bank + 1, 0);
    std::memcpy(WriteWindow(), src + first, size_t(n - first));
  }
}

void CopyFromScreen(uint32_t offset, uint8_t* dst, int n) {
  int bank = int(offset >> kBankShift);
  uint32_t in = offset & kBankMask;
  SetBank(bank, ReadWindowNumber());
  int first = int(kBankBytes - in) < n ? int(kBankBytes - in) : n;
  std::memcpy(dst, ReadWindow() + in, size_t(first));
  if (n > first) {
    SetBank(bank + 1, ReadWindowNumber());
    std::memcpy(dst + first, ReadWindow(), size_t(n - first));
  }
}

uint32_t ScreenOffset(int x, int y) { return uint32_t(y) * uint32_t(gScreen.bytesPerLine) + uint32_t(x); }

bool CursorOverlaps(const Rect& r) {
  return !CursorDrawing() && RectsOverlap(r, gSurfaces[kCursorSaveSurface].rect);
}

// The rectangle of a copy between a memory surface and the screen; false when empty.
bool ScreenCopyRect(int surface, const Rect* rect, Rect* r) {
  *r = gSurfaces[surface].rect;
  if (rect) *r = RectIntersect(*r, *rect);
  *r = RectIntersect(*r, gSurfaces[kScreenSurface].rect);
  return !RectIsEmpty(*r);
}

// Waits for the start of the next vertical retrace (after the current one, if any, ends).
void WaitNextRetrace() {
  while (VgaInPort(kVgaInputStatus) & kVgaRetraceBit) {
  }
  while (!(VgaInPort(kVgaInputStatus) & kVgaRetraceBit)) {
  }
}

void FreeSurfaces() {
  for (int s = kBackgroundSurface; s < kSurfaceCount; ++s) {
    if (gSurfaces[s].pixels) MemFree(gSurfaces[s].pixels);
    gSurfaces[s] = Surface{};
  }
}

// The conventional memory block the VESA calls go through; given back whenever the screen
// does not stay open, so a program that ends or fails its start holds none.
void FreeRealBuffer() {
  if (gScreen.haveRealBuffer) DpmiFreeDosMemory(gScreen.realSelector);
  gScreen.haveRealBuffer = false;
}

void SetFullSurface(int s, uint8_t* pixels) {
  gSurfaces[s] = Surface{pixels, kScreenBounds, kScreenHeight, kScreenWidth, kScreenWidth};
}
}  // namespace

int ScreenInit() {
  // What the screen keeps starts as at the program's start: black palettes, the colour cycle
  // still to read its entries, the screenshot numbers from 1.
  std::memset(gWorking, 0, sizeof gWorking);
  std::memset(gDisplayed, 0, sizeof gDisplayed);
  gCycleUnread = true;
  gCyclePhase = 0;
  ResetScreenshotNumber();
  const uint8_t* low = LowMem();
  gScreen.textAttribute = low[kVgaTextAddress + 1];
  gScreen.fiftyLines = Word(low + kBiosTextPageSizeAddr) >= kFiftyLinePageSize;

  SetFullSurface(kScreenSurface, WriteWindow());
  for (int s = kBackgroundSurface; s <= kBackSurface; ++s)
    SetFullSurface(s, static_cast<uint8_t*>(MemAlloc(kFullSurfaceBytes, kScreenTag)));
  for (int s = kCursorSaveSurface; s <= kCursorImageSurface; ++s)
    gSurfaces[s] = Surface{static_cast<uint8_t*>(MemAlloc(kCursorSurfaceBytes, kScreenTag)),
                           Rect{0, 0, 0, 0}, 0, 0, 0};
  for (int s = kBackgroundSurface; s < kSurfaceCount; ++s) {
    if (!gSurfaces[s].pixels) {
      FreeSurfaces();
      return 1;
    }
  }

  if (!gScreen.haveRealBuffer) {
    if (DpmiAllocDosMemory(kRealBufferParagraphs, &gScreen.realSegment, &gScreen.realSelector) != 0) {
      FreeSurfaces();
      return 1;
    }
    gScreen.haveRealBuffer = true;
  }

  int r = VesaCheckController();
  if (r == 0) r = VesaCheckMode(kVesaMode640x480);
  if (r == 0) r = VesaSetMode(kVesaMode640x480);
  if (r != 0) {
    FreeSurfaces();
    FreeRealBuffer();
    return r;
  }

  ClearSurface(kBackSurface, 0);
  BlitToScreen(kBackSurface, nullptr);
  gScreen.initialised = true;
  gTextMode = 0;
  return 0;
}

int ScreenShutdown() {
  if (!gScreen.initialised) return 0;
  FreeSurfaces();
  VideoCall(kTextMode);
  if (gScreen.fiftyLines) {
    VideoCall(0x1202, 0x30);
    VideoCall(0x1112, 0);
    VideoCall(kTextBlank, gScreen.textAttribute, kTextCells50);
  } else {
    VideoCall(kTextBlank, gScreen.textAttribute, kTextCells25);
  }
  FreeRealBuffer();
  gScreen.initialised = false;
  gScreen.currentBank = -1;
  gTextMode = 1;
  return 0;
}

int ResetVideoMode() {
  int r = VesaSetMode(kVesaMode640x480);
  MouseReset();
  return r;
}

int VesaCheckController() {
  RealModeRegs r = VideoCall(0x4F00, 0, 0, 0, true);
  if (!VesaOk(r)) return 1;
  uint8_t block[kInfoBlockBytes];
  std::memcpy(block, RealBuffer(), sizeof block);
  if (std::memcmp(block, "VESA", 4) != 0) return 3;
  uint32_t list = uint32_t(Word(block + 16)) * 16 + Word(block + 14);
  const uint8_t* low = LowMem();
  for (int i = 0; i < kMaxModeListEntries && list + 2 <= kFirstMegabyte; ++i, list += 2) {
    uint16_t mode = Word(low + list);
    if (mode == kModeListEnd) break;
    if (mode == kVesaMode640x480) return 0;
  }
  return 4;
}

int VesaCheckMode(int mode) {
  RealModeRegs r = VideoCall(0x4F01, 0, uint32_t(mode), 0, true);
  if (!VesaOk(r)) return 1;
  uint8_t m[kInfoBlockBytes];
  std::memcpy(m, RealBuffer(), sizeof m);
  int result = 0;
  if (mode != kVesaMode640x480) result = 3;
  if ((m[0] & kModeAttributesNeeded) != kModeAttributesNeeded) result = 4;
  gScreen.separateRead = false;
  if ((m[2] & 7) != kWindowAttributesNeeded) {
    if ((m[2] & 7) == kWindowWriteOnly && (m[3] & 7) == kWindowReadOnly)
      gScreen.separateRead = true;
    else
      result = 5;
  }
  if (Word(m + 8) != kWindowSegment) result = 6;
  uint16_t granularity = Word(m + 4);
  // A granularity of 0 would divide by zero: refused like one above 64 KB.
  if (granularity == 0 || granularity > kWindowKb) result = 7;
  if (Word(m + 6) != kWindowKb) result = 8;
  gScreen.bytesPerLine = Word(m + 16);
  if (granularity != 0 && granularity <= kWindowKb) gScreen.bankMultiplier = kWindowKb / granularity;
  return result;
}

int VesaGetMode() {
  RealModeRegs r = VideoCall(0x4F03);
  if (!VesaOk(r)) return -1;
  return int(r.ebx & 0xFFFF);
}

int VesaSetMode(int mode) {
  RealModeRegs r = VideoCall(0x4F02, uint32_t(mode));
  // A mode set puts the window back at bank 0 whatever was cached.
  gScreen.currentBank = -1;
  if (!VesaOk(r)) return 1;
  if (VesaGetMode() != mode) return 2;
  return 0;
}

int SetBank(int bank, int window) {
  if (window == 0) {
    if (bank == gScreen.currentBank) return 0;
    gScreen.currentBank = bank;
  } else {
    SetBank(bank, 0);
  }
  RealModeRegs r = VideoCall(0x4F05, uint32_t(window), 0, uint32_t(bank * gScreen.bankMultiplier));
  return VesaOk(r) ? 0 : 1;
}

int ScreenPutPixel(int x, int y, int colour) {
  Rect point = {int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
  bool hide = CursorOverlaps(point);
  if (hide) HideCursor();
  uint32_t offset = ScreenOffset(x, y);
  SetBank(int(offset >> kBankShift), 0);
  WriteWindow()[offset & kBankMask] = uint8_t(colour);
  if (hide) ShowCursor();
  DisplayRequestPresent();
  return 0;
}

int ScreenGetPixel(int x, int y) {
  uint32_t offset = ScreenOffset(x, y);
  SetBank(int(offset >> kBankShift), ReadWindowNumber());
  return ReadWindow()[offset & kBankMask];
}

int ScreenClear(int colour) {
  uint32_t total = uint32_t(kScreenHeight) * uint32_t(gScreen.bytesPerLine);
  for (uint32_t offset = 0; offset < total; offset += kBankBytes) {
    SetBank(int(offset >> kBankShift), 0);
    uint32_t n = total - offset < kBankBytes ? total - offset : kBankBytes;
    std::memset(WriteWindow(), colour, n);
  }
  DisplayRequestPresent();
  return 0;
}

int BlitToScreen(int surface, const Rect* rect) {
  Rect r;
  if (!ScreenCopyRect(surface, rect, &r)) return 1;
  bool hide = CursorOverlaps(r);
  if (hide) HideCursor();
  for (int y = r.y1; y < r.y2; ++y)
    CopyToScreen(ScreenOffset(r.x1, y), OriginAddress(surface, y, r.x1), r.x2 - r.x1);
  if (hide) ShowCursor();
  DisplayRequestPresent();
  return 0;
}

int BlitFromScreen(int surface, const Rect* rect) {
  Rect r;
  if (!ScreenCopyRect(surface, rect, &r)) return 1;
  for (int y = r.y1; y < r.y2; ++y)
    CopyFromScreen(ScreenOffset(r.x1, y), OriginAddress(surface, y, r.x1), r.x2 - r.x1);
  return 0;
}

int ReadScreenRow(uint8_t* buffer, int y, int x, int n) {
  if (y < 0 || y >= kScreenHeight || x < 0 || n < 0 || x + n > kScreenWidth) return 1;
  CopyFromScreen(ScreenOffset(x, y), buffer, n);
  return 0;
}

int SetPaletteEntries(const uint8_t* rgb, int first, int n) {
  if (first < 0 || first >= kPaletteEntries || n <= 0) return 0;
  if (first + n > kPaletteEntries) n = kPaletteEntries - first;
  if (rgb)
    std::memcpy(gWorking + 3 * first, rgb, size_t(3 * n));
  else
    std::memset(gWorking + 3 * first, 0, size_t(3 * n));
  return 0;
}

int SetDacPalette(const uint8_t* rgb, int first, int n) {
  if (first < 0 || first >= kPaletteEntries || n <= 0) return 1;
  if (first + n > kPaletteEntries) n = kPaletteEntries - first;
  std::memmove(gDisplayed + 3 * first, rgb, size_t(3 * n));
  WaitNextRetrace();
  VgaOutPort(kVgaDacWriteIndex, uint8_t(first));
  for (int i = 0; i < 3 * n; ++i) VgaOutPort(kVgaDacData, uint8_t(gDisplayed[3 * first + i] >> kDacShift));
  return 0;
}

int ReadDacPalette(uint8_t* buffer, int first, int n) {
  if (!gScreen.haveRealBuffer || first < 0 || n <= 0 || first + n > kPaletteEntries) return 1;
  while (!(VgaInPort(kVgaInputStatus) & kVgaRetraceBit)) {
  }
  VideoCall(0x1017, uint32_t(first), uint32_t(n), 0, true);
  const uint8_t* dac = RealBuffer();
  for (int i = 0; i < 3 * n; ++i) buffer[i] = uint8_t(dac[i] << kDacShift);
  return 0;
}

int Fade(int ms) {
  if (ms <= 0) return SetDacPalette(gWorking, 0, kPaletteEntries);
  uint32_t start = Now();
  uint32_t end = start + uint32_t(uint64_t(TicksPerSecond()) * uint32_t(ms) / kMsPerSecond);
  int16_t diff[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) diff[i] = int16_t(gWorking[i] - gDisplayed[i]);
  uint8_t out[kPaletteBytes];
  uint32_t progress;
  do {
    progress = (Now() - start) * kFadeFull / (end - start + 1);
    if (progress > kFadeFull) progress = kFadeFull;
    for (int i = 0; i < kPaletteBytes; ++i)
      out[i] = uint8_t(gWorking[i] - (int32_t(kFadeFull - progress) * diff[i]) / int32_t(kFadeFull));
    SetDacPalette(out, 0, kPaletteEntries);
    Checkpoint("Fade");
  } while (progress < kFadeFull);
  return 0;
}

int CyclePalette(int first, int count) {
  if (count != kCycleCount || first < 0 || first + kCycleCount > kPaletteEntries) return 0;
  constexpr int kCycleBytes = 3 * kCycleCount;
  if (gCycleUnread) {
    if (ReadDacPalette(gCycle, first, kCycleCount) != 0) return 0;
    std::memcpy(gCycle + kCycleBytes, gCycle, kCycleBytes);
    gCycleUnread = false;
  }
  gCyclePhase = (gCyclePhase + kCycleCount - 1) % kCycleCount;
  SetDacPalette(gCycle + 3 * gCyclePhase, first, kCycleCount);
  return 0;
}

int PaletteCount() { return kPaletteEntries; }
int PaletteFirst() { return 0; }
const uint8_t* WorkingPalette() { return gWorking; }
const uint8_t* DisplayedPalette() { return gDisplayed; }
int32_t ScreenBankMultiplier() { return gScreen.bankMultiplier; }
int32_t ScreenBytesPerLine() { return gScreen.bytesPerLine; }
