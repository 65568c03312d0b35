// The video memory is a plain array; the window at A0000h is a separate 64 KB view of it that
// is written back before it moves and loaded after, so a program that writes past the end of
// the window without selecting the next bank loses those pixels, as on the hardware. With
// separate windows, window B has its own 64 KB (reads are served from it), loaded after
// window A has been written back. The retrace is derived from the platform clock: frames of
// 1/60 s whose first 45 of 525 lines are the vertical retrace.
#include "platform/vga.h"

#include <cstring>
#include <vector>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace {
constexpr uint16_t kVesaVersion = 0x0102;
constexpr uint16_t kModeListOffset = 34;  // inside the controller block's reserved area
constexpr uint16_t kModeList[] = {0x100, kVesaMode640x480, 0x103, kVesaMode320x200x15,
                                  kVesaMode640x480x15};

// The graphics modes: size, bits a pixel and scan-line length.
struct ModeShape {
  uint16_t mode;
  int width, height, bits, pitch;
};
constexpr ModeShape kShapes[] = {
    {kVesaMode640x480, 640, 480, 8, 640},
    {kVesaMode640x480x15, 640, 480, 15, 1280},
    {kVesaMode320x200x15, 320, 200, 15, 640},
    {kBiosMode320x200, 320, 200, 8, 320},
};
constexpr uint16_t kDefaultGranularity = 64;
constexpr uint16_t kWindowSizeKb = 64;
constexpr uint16_t kWindowSegment = 0xA000;
constexpr uint8_t kModeAttributes = 0x9B;  // supported, optional info, colour, graphics, linear off
constexpr uint8_t kWindowReadWrite = 7;     // exists, readable, writable
constexpr uint8_t kWindowWriteOnly = 5;
constexpr uint8_t kWindowReadOnly = 3;
constexpr int kBlockSize = 256;
constexpr int kTextCells = 80 * 50;
constexpr uint64_t kFrameNs = 1000000000ull / 60;
constexpr uint64_t kRetraceNs = kFrameNs * 45 / 525;
constexpr uint64_t kStatusReadNs = kFrameNs / 64;
constexpr uint16_t kAttributeAddress = 0x3C0;
constexpr uint16_t kAttributeRead = 0x3C1;
constexpr uint8_t kAttributeModeControl = 0x10;
constexpr uint8_t kModeControlGraphics = 0x01;
constexpr uint8_t kModeControlText = 0x0C;  // line graphics and blink enable
constexpr uint16_t kCursorShape = 0x0607;

struct VgaState {
  bool ready = false;
  std::vector<uint8_t> memory = std::vector<uint8_t>(kVgaVideoMemory);
  std::vector<uint8_t> windowB = std::vector<uint8_t>(kVgaWindowSize);
  uint8_t controllerBlock[kBlockSize];
  uint8_t modeBlocks[4][kBlockSize];  // one for each shape, in the order of kShapes
  uint16_t granularity = kDefaultGranularity;
  bool separate = false;
  uint16_t position[2] = {0, 0};
  int moves = 0;
  uint16_t failing = 0;
  int mode = kTextMode;
  uint8_t dac[768];
  int dacWrite = 0;  // component index 0..767
  int dacRead = 0;
  uint64_t lastRetraceFrame = ~0ull;
  int textChars = 0;
  bool attributeIndexNext = true;  // the attribute controller's address/data flip-flop
  uint8_t attributeIndex = 0;
  // Sequencer, miscellaneous output and CRT controller: the values last written.
  uint8_t seqIndex = 0, seq[8] = {};
  uint8_t misc = 0x63;
  uint8_t crtIndex = 0, crt[32] = {};
  std::vector<uint16_t> removed;
  uint32_t startColumn = 0, startLine = 0;
} gVga;

const ModeShape* Shape(int mode) {
  for (const ModeShape& m : kShapes)
    if (m.mode == mode) return &m;
  return nullptr;
}

bool Removed(uint16_t mode) {
  for (uint16_t m : gVga.removed)
    if (m == mode) return true;
  return false;
}

// A VESA mode this video BIOS offers (mode 13h is set through the BIOS call only).
const ModeShape* VesaShape(uint16_t mode) {
  const ModeShape* m = Shape(mode);
  return m && mode != kBiosMode320x200 && !Removed(mode) ? m : nullptr;
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void BuildModeBlock(uint16_t mode);

void BuildBlocks() {
  uint8_t* c = gVga.controllerBlock;
  std::memset(c, 0, kBlockSize);
  std::memcpy(c, "VESA", 4);
  Put16(c + 4, kVesaVersion);
  // Offset 14: far pointer to the mode list (offset, then segment), filled in per call.
  Put16(c + 18, uint16_t(kVgaVideoMemory / kVgaWindowSize));
  int listed = 0;
  for (uint16_t mode : kModeList)
    if (!Removed(mode)) Put16(c + kModeListOffset + 2 * listed++, mode);
  Put16(c + kModeListOffset + 2 * listed, 0xFFFF);
  for (const ModeShape& shape : kShapes) BuildModeBlock(shape.mode);
}

uint8_t* ModeBlock(uint16_t mode) {
  const ModeShape* shape = Shape(mode);
  return gVga.modeBlocks[shape ? shape - kShapes : 0];
}

void BuildModeBlock(uint16_t mode) {
  const ModeShape& shape = *Shape(mode);
  uint8_t* m = ModeBlock(mode);
  std::memset(m, 0, kBlockSize);
  Put16(m + 0, kModeAttributes);
  m[2] = gVga.separate ? kWindowWriteOnly : kWindowReadWrite;
  m[3] = gVga.separate ? kWindowReadOnly : 0;
  Put16(m + 4, gVga.granularity);
  Put16(m + 6, kWindowSizeKb);
  Put16(m + 8, kWindowSegment);
  Put16(m + 10, gVga.separate ? kWindowSegment : 0);
  Put16(m + 16, uint16_t(shape.pitch));
  Put16(m + 18, uint16_t(shape.width));
  Put16(m + 20, uint16_t(shape.height));
  m[22] = 8;   // character cell
  m[23] = 16;
  m[24] = 1;   // planes
  m[25] = uint8_t(shape.bits);
  m[26] = 1;   // banks
  m[27] = shape.bits == 8 ? 4 : 6;  // packed pixel, or direct colour
  uint32_t pages = kVgaVideoMemory / (uint32_t(shape.pitch) * uint32_t(shape.height));
  m[29] = uint8_t(pages > 0 ? pages - 1 : 0);  // image pages beyond the first
  m[30] = 1;
  if (shape.bits == 15) {  // the direct-colour fields: 5 bits each of red, green and blue
    m[31] = 5, m[32] = 10, m[33] = 5, m[34] = 5, m[35] = 5, m[36] = 0, m[37] = 1, m[38] = 15;
  }
}

VgaState& Vga() {
  if (!gVga.ready) {
    gVga.ready = true;
    std::memset(gVga.dac, 0, sizeof gVga.dac);
    BuildBlocks();
  }
  return gVga;
}

uint8_t* Window() { return DpmiFirstMegabyte() + kVgaWindowAddress; }

uint32_t WindowOffset(int window) {
  return uint32_t(Vga().position[window]) * Vga().granularity * 1024u;
}

// Copies between a window's memory and video memory; the part beyond video memory is lost
// on the way out and reads as 0 on the way in.
void WindowToMemory(const uint8_t* window, uint32_t offset) {
  if (offset >= kVgaVideoMemory) return;
  uint32_t n = kVgaVideoMemory - offset < kVgaWindowSize ? kVgaVideoMemory - offset : kVgaWindowSize;
  std::memcpy(Vga().memory.data() + offset, window, n);
}

void MemoryToWindow(uint8_t* window, uint32_t offset) {
  std::memset(window, 0, kVgaWindowSize);
  if (offset >= kVgaVideoMemory) return;
  uint32_t n = kVgaVideoMemory - offset < kVgaWindowSize ? kVgaVideoMemory - offset : kVgaWindowSize;
  std::memcpy(window, Vga().memory.data() + offset, n);
}

void FlushWindowA() {
  if (Vga().mode != kTextMode) WindowToMemory(Window(), WindowOffset(0));
}

void SetWindowPosition(int window, uint16_t position) {
  FlushWindowA();
  Vga().position[window] = position;
  ++Vga().moves;
  if (window == 0)
    MemoryToWindow(Window(), WindowOffset(0));
  else
    MemoryToWindow(Vga().windowB.data(), WindowOffset(1));
}

bool Fails(uint16_t ax) { return Vga().failing != 0 && Vga().failing == ax; }

// Enters a graphics mode: the display opens, the memory is cleared unless asked to be kept,
// the windows and the display start go back to 0, and the CRT controller is programmed
// afresh (no double scan or line timing left from an earlier mode).
bool EnterGraphicsMode(uint16_t mode, bool keepMemory) {
  if (DisplayOpen() != 0) return false;
  FlushWindowA();
  Vga().mode = mode;
  std::fill(std::begin(Vga().crt), std::end(Vga().crt), uint8_t(0));
  if (!keepMemory) std::fill(Vga().memory.begin(), Vga().memory.end(), 0);
  Vga().position[0] = Vga().position[1] = 0;
  Vga().startColumn = Vga().startLine = 0;
  MemoryToWindow(Window(), 0);
  MemoryToWindow(Vga().windowB.data(), 0);
  DisplayRequestPresent();
  return true;
}

void SetMode(RealModeRegs* r) {
  uint16_t mode = uint16_t(r->ebx & 0x7FFF);
  bool keepMemory = (r->ebx & 0x8000) != 0;
  if (Fails(0x4F02) || !VesaShape(mode) || !EnterGraphicsMode(mode, keepMemory)) {
    r->eax = kVesaFailed;
    return;
  }
  r->eax = kVesaOk;
}

// 4F07h: BL 0 or 80h sets the display start (CX first pixel, DX line), BL 1 reads it.
void DisplayStart(RealModeRegs* r) {
  uint8_t bl = uint8_t(r->ebx);
  const ModeShape* shape = Shape(Vga().mode);
  if (!shape || Vga().mode == kBiosMode320x200) {
    r->eax = kVesaFailed;
    return;
  }
  if (bl == 1) {
    r->ebx &= 0xFFFF00FFu;
    r->ecx = (r->ecx & 0xFFFF0000u) | uint16_t(Vga().startColumn);
    r->edx = (r->edx & 0xFFFF0000u) | uint16_t(Vga().startLine);
  } else if (bl == 0 || bl == 0x80) {
    Vga().startColumn = uint16_t(r->ecx);
    Vga().startLine = uint16_t(r->edx);
    DisplayRequestPresent();
  } else {
    r->eax = kVesaFailed;
    return;
  }
  r->eax = kVesaOk;
}

void VesaFunction(RealModeRegs* r) {
  uint16_t ax = uint16_t(r->eax);
  uint8_t* es = DpmiFirstMegabyte() + uint32_t(r->es) * 16 + uint16_t(r->edi);
  switch (ax) {
    case 0x4F00:
      if (Fails(ax)) break;
      std::memcpy(es, Vga().controllerBlock, kBlockSize);
      Put16(es + 14, uint16_t(uint16_t(r->edi) + kModeListOffset));
      Put16(es + 16, r->es);
      r->eax = kVesaOk;
      return;
    case 0x4F01:
      if (Fails(ax) || !VesaShape(uint16_t(r->ecx & 0x3FFF))) break;
      std::memcpy(es, ModeBlock(uint16_t(r->ecx & 0x3FFF)), kBlockSize);
      r->eax = kVesaOk;
      return;
    case 0x4F02:
      SetMode(r);
      return;
    case 0x4F03:
      r->ebx = (r->ebx & 0xFFFF0000u) | uint16_t(Vga().mode);
      r->eax = kVesaOk;
      return;
    case 0x4F05: {
      int window = r->ebx & 0xFF;
      bool get = ((r->ebx >> 8) & 0xFF) == 1;
      if (Fails(ax) || window > 1 || Vga().mode == kTextMode || Vga().mode == kBiosMode320x200)
        break;
      if (get)
        r->edx = (r->edx & 0xFFFF0000u) | Vga().position[window];
      else
        SetWindowPosition(window, uint16_t(r->edx));
      r->eax = kVesaOk;
      return;
    }
    case 0x4F07:
      DisplayStart(r);
      return;
    default:
      break;
  }
  r->eax = kVesaFailed;
}

void ReadDacBlock(RealModeRegs* r) {
  int first = uint16_t(r->ebx);
  int n = uint16_t(r->ecx);
  uint8_t* out = DpmiFirstMegabyte() + uint32_t(r->es) * 16 + uint16_t(r->edx);
  for (int i = 0; i < n && first + i < 256; ++i)
    std::memcpy(out + 3 * i, Vga().dac + 3 * (first + i), 3);
}

void WriteCharacters(RealModeRegs* r) {
  uint8_t ch = uint8_t(r->eax);
  uint8_t attribute = uint8_t(r->ebx);
  int n = uint16_t(r->ecx);
  uint8_t* text = DpmiFirstMegabyte() + kVgaTextAddress;
  for (int i = 0; i < n && i < kTextCells; ++i) {
    text[2 * i] = ch;
    text[2 * i + 1] = attribute;
  }
  Vga().textChars = n;
}
}  // namespace

void VideoBiosInterrupt(RealModeRegs* r) {
  uint16_t ax = uint16_t(r->eax);
  uint8_t ah = uint8_t(ax >> 8);
  if (ah == 0x4F) {
    VesaFunction(r);
  } else if (ah == 0x00) {  // set a standard mode: text mode 3 or mode 13h; bit 7 keeps memory
    if ((ax & 0x7F) == kTextMode) {
      FlushWindowA();
      Vga().mode = kTextMode;
      DpmiFirstMegabyte()[kBiosVideoModeAddr] = kTextMode;
      DisplayClose();
    } else if ((ax & 0x7F) == kBiosMode320x200 && !Removed(kBiosMode320x200) &&
               EnterGraphicsMode(kBiosMode320x200, (ax & 0x80) != 0)) {
      DpmiFirstMegabyte()[kBiosVideoModeAddr] = kBiosMode320x200;
    }
  } else if (ah == 0x0F) {  // read the mode: AL mode, AH columns, BH page
    r->eax = (r->eax & 0xFFFF0000u) | uint32_t(kTextColumns) << 8 | uint8_t(Vga().mode);
    r->ebx &= 0xFFFF00FFu;
  } else if (ah == 0x02) {  // set the cursor of page 0: DH row, DL column
    DpmiFirstMegabyte()[kBiosCursorAddr] = uint8_t(r->edx);
    DpmiFirstMegabyte()[kBiosCursorAddr + 1] = uint8_t(r->edx >> 8);
  } else if (ah == 0x03) {  // read the cursor of page 0 and its shape
    const uint8_t* c = DpmiFirstMegabyte() + kBiosCursorAddr;
    r->edx = (r->edx & 0xFFFF0000u) | uint32_t(c[1]) << 8 | c[0];
    r->ecx = (r->ecx & 0xFFFF0000u) | kCursorShape;
  } else if (ax == 0x1017) {
    ReadDacBlock(r);
  } else if (ah == 0x09) {
    WriteCharacters(r);
  }
  // 1202h (scan lines) and 1112h (8 x 8 font) change nothing that is emulated.
}

void VgaOutPort(uint16_t port, uint8_t value) {
  VgaState& v = Vga();
  if (port == kAttributeAddress) {
    if (v.attributeIndexNext) v.attributeIndex = value & 0x1F;
    v.attributeIndexNext = !v.attributeIndexNext;
  } else if (port == kVgaDacWriteIndex) {
    v.dacWrite = 3 * value;
  } else if (port == kVgaDacReadIndex) {
    v.dacRead = 3 * value;
  } else if (port == kVgaSeqIndex) {
    v.seqIndex = value & 7;
  } else if (port == kVgaSeqData) {
    v.seq[v.seqIndex] = value;
  } else if (port == kVgaMiscWrite) {
    v.misc = value;
  } else if (port == kVgaCrtIndex) {
    v.crtIndex = value & 31;
  } else if (port == kVgaCrtData) {
    v.crt[v.crtIndex] = value;
  } else if (port == kVgaDacData) {
    v.dac[v.dacWrite] = value & 0x3F;
    v.dacWrite = (v.dacWrite + 1) % 768;
    DisplayRequestPresent();
  }
}

uint8_t VgaInPort(uint16_t port) {
  VgaState& v = Vga();
  if (port == kVgaDacData) {
    uint8_t value = v.dac[v.dacRead];
    v.dacRead = (v.dacRead + 1) % 768;
    return value;
  }
  if (port == kVgaSeqData) return v.seq[v.seqIndex];
  if (port == kVgaMiscRead) return v.misc;
  if (port == kVgaCrtData) return v.crt[v.crtIndex];
  if (port == kAttributeRead && v.attributeIndex == kAttributeModeControl)
    return v.mode == kTextMode ? kModeControlText : kModeControlGraphics;
  if (port != kVgaInputStatus) return 0xFF;
  v.attributeIndexNext = true;
  ClockSleepNs(kStatusReadNs);
  uint64_t now = ClockNowNs();
  uint64_t frame = now / kFrameNs;
  bool retrace = now - frame * kFrameNs < kRetraceNs;
  if (retrace && frame != v.lastRetraceFrame) {
    v.lastRetraceFrame = frame;
    DisplayPump();
  }
  return retrace ? kVgaRetraceBit : 0;
}

const uint8_t* VgaReadWindow() { return Vga().separate ? Vga().windowB.data() : Window(); }

const uint8_t* VgaFrame() {
  FlushWindowA();
  return Vga().memory.data();
}

int VgaBytesPerLine() {
  const ModeShape* m = Shape(Vga().mode);
  return m ? m->pitch : kVgaWidth;
}

VgaView VgaCurrentView() {
  const ModeShape* m = Shape(Vga().mode);
  if (!m) m = Shape(kVesaMode640x480);
  uint32_t bytes = m->bits == 8 ? 1 : 2;
  uint64_t start = uint64_t(Vga().startLine) * uint32_t(m->pitch) + Vga().startColumn * bytes;
  uint64_t size = uint64_t(m->pitch) * uint32_t(m->height);
  if (start + size > kVgaVideoMemory) start = 0;  // a start past the memory shows the first page
  return {m->width, m->height, m->bits, uint32_t(start)};
}

void VgaDisplayStart(uint32_t* column, uint32_t* line) {
  *column = Vga().startColumn;
  *line = Vga().startLine;
}
const uint8_t* VgaDac() { return Vga().dac; }
uint8_t VgaCrtRegister(int index) { return Vga().crt[index & 31]; }
uint8_t VgaSequencerRegister(int index) { return Vga().seq[index & 7]; }
uint8_t VgaMiscOutput() { return Vga().misc; }
int VgaCurrentMode() { return Vga().mode; }

void VgaSetGranularity(uint16_t kilobytes) {
  Vga().granularity = kilobytes;
  BuildBlocks();
}

void VgaSetSeparateWindows(bool separate) {
  Vga().separate = separate;
  BuildBlocks();
}

uint8_t* VgaControllerInfoBlock() { return Vga().controllerBlock; }
uint8_t* VgaModeInfoBlock(uint16_t mode) {
  Vga();
  return ModeBlock(mode);
}
void VgaSetFailingFunction(uint16_t ax) { Vga().failing = ax; }

void VgaRemoveMode(uint16_t mode) {
  if (mode == 0) Vga().removed.clear();
  else Vga().removed.push_back(mode);
  BuildBlocks();
}
uint16_t VgaWindowPosition(int window) { return Vga().position[window & 1]; }
int VgaWindowMoves() { return Vga().moves; }
int VgaTextCharsWritten() { return Vga().textChars; }
