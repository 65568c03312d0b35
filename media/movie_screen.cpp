// The movie player's screen modes and palette path, reaching the video BIOS through the
// extender's simulated real-mode interrupt as the game's own screen code does.
#include "media/movie_screen.h"

#include <algorithm>
#include <cstring>

#include "media/movie.h"
#include "media/movie_blit.h"
#include "media/movie_video.h"
#include "platform/dpmi.h"
#include "platform/vga.h"

namespace {

// Physical address of the VGA window. It serves as the fallback window segment and, through the
// first-megabyte mapping, as the 64 KB area ApplyVgaTiming clears.
constexpr uint32_t kVgaMemoryBase = 0xA0000;
constexpr uint16_t kSeqIndex = kVgaSeqIndex, kSeqData = kVgaSeqData;
constexpr uint16_t kMiscWrite = kVgaMiscWrite, kMiscRead = kVgaMiscRead;
constexpr uint16_t kCrtIndex = kVgaCrtIndex, kCrtData = kVgaCrtData;

// Conventional memory for the VESA information blocks and the real-mode stack.
// Taken at a movie's first VESA call and given back when the movie is done.
uint16_t gLowSegment = 0;
uint16_t gLowSelector = 0;

// Allocates 2048 bytes (128 paragraphs) of conventional memory on first use and returns their
// linear address. A segment of 0 means nothing is held; a failed allocation returns null and is
// tried again on the next call.
uint8_t* LowBlock() {
  if (gLowSegment == 0) {
    uint16_t segment = 0, selector = 0;
    if (DpmiAllocDosMemory(2048 / 16, &segment, &selector) != 0) return nullptr;
    gLowSegment = segment;
    gLowSelector = selector;
  }
  return DpmiFirstMegabyte() + uint32_t(gLowSegment) * 16;
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool Vesa(RealModeRegs* r) {
  // Keeps the upper half of EAX, puts 0x4F in AH as VESA functions require, and leaves the
  // function number in AL.
  r->eax = (r->eax & 0xFFFF0000u) | (0x4F00u | (r->eax & 0xFF));
  // The real-mode stack grows down from the end of the 2048-byte block, above the 256-byte
  // information block at its start.
  if (LowBlock()) {
    r->ss = gLowSegment;
    r->sp = 0x800;
  }
  if (DpmiSimulateRealModeInt(0x10, r) != 0) return false;
  // Success needs both the interrupt call and the VESA status 0x004F in AX.
  return uint16_t(r->eax) == 0x004F;
}

void VesaBankSwitch(uint32_t window, uint32_t bank) {
  RealModeRegs r{};
  // Function 5 with BH 0 moves window BL to bank DX, in granularity units; its status is not
  // checked.
  r.eax = 0x05;
  r.ebx = window & 0xFF;
  r.edx = bank;
  Vesa(&r);
}

uint8_t CrtRead(uint8_t index) {
  VgaOutPort(kCrtIndex, index);
  return VgaInPort(kCrtData);
}
void CrtWrite(uint8_t index, uint8_t value) {
  VgaOutPort(kCrtIndex, index);
  VgaOutPort(kCrtData, value);
}
void SeqWrite(uint8_t index, uint8_t value) {
  VgaOutPort(kSeqIndex, index);
  VgaOutPort(kSeqData, value);
}

// Re-times a running mode's vertical timing (350 or 400 lines).
struct VerticalTiming {
  uint8_t misc, cr06, cr07, cr09, cr10, cr11, cr12, cr15, cr16;
};
constexpr VerticalTiming k350Lines{0x80, 0xA2, 0x0F, 0x00, 0x72, 0x04, 0x5D, 0x5D, 0xA2};
constexpr VerticalTiming k400Lines{0x40, 0xAE, 0x0F, 0x00, 0x98, 0x0A, 0x8F, 0x8F, 0xAE};

// Waits for a retrace and holds the sequencer in reset while the miscellaneous output is
// rewritten. It then clears bit 7 of CRTC register 0x11 so registers 0 to 7 accept writes. The
// final write to 0x11 sets that bit again.
void SetVerticalTiming(const VerticalTiming& t) {
  WaitRetrace(1);
  SeqWrite(0, 1);
  VgaOutPort(kMiscWrite, uint8_t((VgaInPort(kMiscRead) & 0x3F) | t.misc));
  SeqWrite(0, 3);
  CrtWrite(0x11, uint8_t(CrtRead(0x11) & 0x7F));
  CrtWrite(0x03, uint8_t(CrtRead(0x03) | 0x80));
  CrtWrite(0x06, t.cr06);
  // Bit 4 of register 7 and bit 6 of register 9 are kept from the running mode; the table supplies
  // the other bits.
  CrtWrite(0x07, uint8_t((t.cr07 & ~0x10) | (CrtRead(0x07) & 0x10)));
  CrtWrite(0x09, uint8_t((t.cr09 & ~0x40) | (CrtRead(0x09) & 0x40)));
  CrtWrite(0x10, t.cr10);
  // Bits 4 to 6 of register 0x11 are kept from the running value.
  CrtWrite(0x11, uint8_t((t.cr11 & 0x8F) | (CrtRead(0x11) & 0x70) | 0x80));
  CrtWrite(0x12, t.cr12);
  CrtWrite(0x15, t.cr15);
  CrtWrite(0x16, t.cr16);
}

// Entry 13 selects unchained memory, and entry 14 sets BIOS mode 13h before the timing is written.
void ApplyTweak(const int a[15]) { ApplyVgaTiming(BuildVgaTiming(a), a[13] != 0, a[14] != 0); }

}  // namespace

void SetBiosVideoMode(uint16_t ax) {
  RealModeRegs r{};
  r.eax = ax;
  DpmiSimulateRealModeInt(0x10, &r);
}

int SetVesaMovieMode(int32_t mode) {
  // Bit 15 asks for double scanning. 0xF01 and 0xF00 set mode 0x101 and then alter it. 0 keeps the
  // current mode, read with function 3. A mode 0x100 that cannot be set falls back to 0x101
  // retimed to 400 lines.
  bool doubleScan = (mode & 0x8000) != 0;
  mode &= 0x7FFF;
  int lines = 0;
  RealModeRegs r{};
  auto setMode = [&](int m) {
    RealModeRegs s{};
    s.eax = 0x02;
    s.ebx = uint32_t(m);
    return Vesa(&s);
  };
  if (mode == 0xF01) {
    if (!setMode(0x101)) return 0;
    CrtWrite(9, 2);
    lines = 160;
    mode = 0x101;
  } else if (mode == 0xF00) {
    if (!setMode(0x101)) return 0;
    SetVerticalTiming(k350Lines);
    lines = 350;
    mode = 0x101;
  } else if (mode == 0) {
    r.eax = 0x03;
    if (!Vesa(&r)) return 0;
    mode = int32_t(r.ebx & 0x3FFF);
  } else if (!setMode(mode)) {
    if (mode != 0x100 || !setMode(0x101)) return 0;
    SetVerticalTiming(k400Lines);
    lines = 400;
    mode = 0x101;
  }
  uint8_t* block = LowBlock();
  if (!block) return 0;
  // The information block is cleared first, so fields the BIOS leaves unfilled read as 0.
  std::memset(block, 0, 256);
  r = RealModeRegs{};
  r.eax = 0x01;
  r.ecx = uint32_t(mode);
  r.es = gLowSegment;
  r.edi = 0;
  if (!Vesa(&r)) return 0;
  uint16_t attributes = Get16(block);
  uint32_t window = 0, segment = 0;
  // Window A is used when its attributes show it present and writable (bits 0 and 2), else window
  // B, else window 0 at segment A000h.
  if ((block[2] & 5) == 5) {
    window = 0;
    segment = Get16(block + 8);
  } else if ((block[3] & 5) == 5) {
    window = 1;
    segment = Get16(block + 10);
  } else {
    window = 0;
    segment = kVgaMemoryBase / 16;
  }
  uint32_t width = 0, height = 0;
  // Bit 1 of the mode attributes says the size and colour-depth fields are filled. Without it the
  // size comes from the standard mode number, and any other mode is refused.
  bool extended = (attributes & 2) != 0;
  if (extended) {
    width = Get16(block + 18);
    height = Get16(block + 20);
  } else {
    switch (mode) {
      case 0x100: width = 640, height = 400; break;
      case 0x101: width = 640, height = 480; break;
      case 0x102:
      case 0x103: width = 800, height = 600; break;
      case 0x104:
      case 0x105: width = 1024, height = 768; break;
      case 0x106:
      case 0x107: width = 1280, height = 1024; break;
      default: return 0;
    }
  }
  if (lines) height = uint32_t(lines);
  // Double scanning is added only when bit 7 of CRTC register 9 is clear; it halves the height the
  // copies see.
  if (doubleScan && !(CrtRead(9) & 0x80)) {
    CrtWrite(9, uint8_t(CrtRead(9) | 0x80));
    height /= 2;
  }
  uint32_t pitch = Get16(block + 16);
  // Granularity and window size are reported in kilobytes, so 64 becomes 65536 bytes.
  uint32_t granularity = Get16(block + 4) * 1024u;
  uint32_t windowSize = Get16(block + 6) * 1024u;
  // 15 or 16 bits per pixel marks a hi-colour screen, and is read only from an extended block.
  bool hiColour = extended && (block[25] == 15 || block[25] == 16);
  // The whole video memory the controller reports lies behind the window.
  uint64_t memory = uint64_t(kVgaVideoMemory);
  // The window segment becomes a linear pointer: segment A000h lies 0xA0000 bytes into the first
  // megabyte.
  DescribeMovieScreenBanked(width, height, pitch, window,
                            DpmiFirstMegabyte() + uint32_t(segment) * 16, windowSize,
                            granularity, VesaBankSwitch, hiColour ? 1 : 0, memory);
  return 1;
}

int SetMovieScreenMode(int16_t code) {
  static const int kTweak3[15] = {0, 0, 0, 0, 248, 264, 248, 100, 0, 77, 380, 320, 350, 0, 1};
  static const int kTweak4[15] = {0, 0, 0, 0, 224, 288, 224, 0, 0, 77, 400, 360, 480, 0, 1};
  static const int kTweak5[15] = {0, 0, 0, 0, 288, 448, 288, 100, 0, 82, 480, 320, 240, 0, 1};
  switch (code) {
    case 19:
      SetBiosVideoMode(0x13);
      DescribeMovieScreen(320, 200, 320, 200);
      return 1;
    case -1:
      ForgetMovieScreenMode();
      return 1;
    case -2: DescribeMovieScreen(320, 200, 320, 200); return 1;
    case -3:
      ApplyTweak(kTweak3);
      DescribeMovieScreen(248, 264, 320, 350);
      return 1;
    case -4:
      ApplyTweak(kTweak4);
      DescribeMovieScreen(224, 288, 360, 480);
      return 1;
    case -5:
      ApplyTweak(kTweak5);
      DescribeMovieScreen(288, 224, 320, 240);
      return 1;
    case -6: {
      // Sets VESA mode 0x101, which describes a banked screen with its pitch. That pitch then
      // feeds the retiming, which writes pitch / 8 to the offset register, and the described width
      // is narrowed to 320.
      if (!SetVesaMovieMode(0x101)) return 0;
      int a[15] = {0, 0, 0, 0, 320, 480, int(MovieScreen.Pitch), 100, 0, 82, 480, 320, 480, 0, 1};
      MovieScreen.Width = 320;
      ApplyTweak(a);
      return 1;
    }
    // Mode 0x10D is tried first, and 0x110 only when it fails.
    case 0x10D: return SetVesaMovieMode(0x10D) || SetVesaMovieMode(0x110);
    default: return SetVesaMovieMode(code);
  }
}

void ForgetMovieScreenMode() {
  gMovieModeCode = 0;
  gMovieMayChooseMode = true;
}

// Zeroing the segment lets LowBlock allocate again for the next movie.
void ReleaseMovieScreenMemory() {
  if (gLowSegment == 0) return;
  DpmiFreeDosMemory(gLowSelector);
  gLowSegment = gLowSelector = 0;
}

void ResetMovieScreen() {
  SetBiosVideoMode(kTextMode);
  ForgetMovieScreenMode();
  ReleaseMovieScreenMemory();
}

// palette holds 3 bytes per entry from entry 0. Upload starts at entry first, with count clamped
// to the entries left: first 250 and count 10 write 6 entries.
void UploadMoviePaletteRange(const uint8_t* palette, uint32_t first, uint32_t count) {
  if (first >= 256) return;
  count = std::min(count, 256 - first);
  VgaOutPort(kVgaDacWriteIndex, uint8_t(first));
  for (uint32_t i = 0; i < 3 * count; ++i) VgaOutPort(kVgaDacData, palette[3 * first + i]);
}

// 32 groups of 8 entries: a mask byte, then 3 bytes for each set bit, lowest bit first. Mask 0x05
// in group g fills entries 8g and 8g+2 from 7 bytes. Returns the bytes consumed, or -1 when the
// data ends early; entries already stored are kept.
int32_t UnpackMoviePalette(const uint8_t* data, uint32_t len) {
  uint32_t pos = 0;
  for (int group = 0; group < 32; ++group) {
    if (pos >= len) return -1;
    uint8_t mask = data[pos++];
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1 << i))) continue;
      if (pos + 3 > len) return -1;
      std::memcpy(MoviePalette + 3 * (8 * group + i), data + pos, 3);
      pos += 3;
    }
  }
  return int32_t(pos);
}

// Flag 0 waits while the retrace bit is set, any other flag until it is set; neither loop has a
// time limit.
void WaitRetrace(int flag) {
  if (flag == 0) {
    while (VgaInPort(kVgaInputStatus) & kVgaRetraceBit) {
    }
  } else {
    while (!(VgaInPort(kVgaInputStatus) & kVgaRetraceBit)) {
    }
  }
}

// Function 7 with BX 0 sets the display start to the given pixel column and line; 1 on success.
int VesaSetDisplayStart(uint32_t column, uint32_t line) {
  RealModeRegs r{};
  r.eax = 0x07;
  r.ebx = 0;
  r.ecx = column;
  r.edx = line;
  return Vesa(&r) ? 1 : 0;
}

VgaTiming BuildVgaTiming(const int a[15]) {
  VgaTiming t{};
  // A zero a[7] or a[8] is replaced by 112 or 532.
  int htotal = a[7] ? a[7] : 112;
  int vtotal = a[8] ? a[8] : 532;
  int pixels = a[11], lines = a[12];
  // The miscellaneous value depends on a[11] being 360 and on a[12] being 350 or 175, 480 or 240,
  // or anything else.
  t.misc = pixels == 360 ? 0x27 : 0x23;
  if (lines == 350 || lines == 175) t.misc |= 0x80;
  else if (lines == 480 || lines == 240) t.misc |= 0xC0;
  else t.misc |= 0x40;
  uint8_t* c = t.crtc;
  // a[4] / 4 - 1, so 320 pixels give 79.
  int hdisp = a[4] / 4 - 1;
  int hblankEnd = htotal - 2 - a[0];
  c[0x00] = uint8_t(htotal - 5);
  c[0x01] = uint8_t(hdisp);
  c[0x02] = uint8_t(hdisp + a[1]);
  c[0x03] = uint8_t((hblankEnd & 0x1F) | 0x80);
  c[0x04] = uint8_t(a[9]);
  // Bit 5 of the blanking end is moved into bit 7 of register 5.
  c[0x05] = uint8_t(((a[9] + 12) & 0x1F) | ((hblankEnd & 0x20) << 2));
  int vt = vtotal - 2, vde = a[5] - 1, vbs = a[5] - 1 + a[3], vrs = a[10];
  int lineCompare = 0x3FF;
  c[0x06] = uint8_t(vt);
  // Register 7 collects bits 8 and 9 of the vertical values. With vt 530 (0x212) only its bit 8 is
  // set, giving bit 0. The fixed line compare 0x3FF puts its high bits here and in register 9.
  c[0x07] = uint8_t(((vt >> 8) & 1) | ((vde >> 8) & 1) << 1 | ((vrs >> 8) & 1) << 2 |
                    ((vbs >> 8) & 1) << 3 | ((lineCompare >> 8) & 1) << 4 |
                    ((vt >> 9) & 1) << 5 | ((vde >> 9) & 1) << 6 | ((vrs >> 9) & 1) << 7);
  c[0x08] = 0;
  // Bit 7 is set when a[12] is 240 lines or fewer.
  c[0x09] = uint8_t(((lineCompare >> 9) & 1) << 6 | ((vbs >> 9) & 1) << 5 |
                    (lines <= 240 ? 0x80 : 0));
  c[0x0F] = 0x31;
  c[0x10] = uint8_t(vrs);
  c[0x11] = uint8_t(((vrs + 2) & 0x3F) | 0x80);
  c[0x12] = uint8_t(vde);
  // A 320-byte pitch gives 40.
  c[0x13] = uint8_t(a[6] / 8);
  c[0x14] = 0x40;
  c[0x15] = uint8_t(vbs);
  c[0x16] = uint8_t((vtotal - 2 - a[2]) & 0x7F);
  c[0x17] = 0xE3;
  return t;
}

void ApplyVgaTiming(const VgaTiming& t, bool unchained, bool setBiosFirst) {
  if (setBiosFirst) SetBiosVideoMode(0x13);
  SeqWrite(4, unchained ? 0x06 : 0x0E);
  // Waiting for retrace to end and then begin makes the change start at the beginning of a
  // retrace.
  WaitRetrace(0);
  WaitRetrace(1);
  SeqWrite(0, 1);
  VgaOutPort(kMiscWrite, t.misc);
  SeqWrite(0, 3);
  // Write protection is cleared before the loop. Registers go in index order, so 0 to 7 are
  // written before register 0x11 takes its own value back.
  CrtWrite(0x11, uint8_t(t.crtc[0x11] & 0x7F));
  for (uint8_t i = 0; i < 24; ++i) CrtWrite(i, t.crtc[i]);
  // Clears the 64 KB of video memory at A0000h.
  std::memset(DpmiFirstMegabyte() + kVgaMemoryBase, 0, 65536);
}
