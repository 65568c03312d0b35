// The VESA video BIOS and the VGA registers. The video BIOS answers interrupt 10h
// through DpmiSimulateRealModeInt: the VESA functions 4F00h (controller information), 4F01h
// (mode information), 4F02h/4F03h (set and read the mode), 4F05h (bank window position), the
// text-mode calls (mode 3, 0Fh to read the mode, 02h and 03h to set and read the cursor of
// page 0 in the BIOS data area, 1202h, 1112h, 09h) and the DAC block read 1017h. The attribute
// controller answers for its mode-control register (index 10h through port 3C0h after a read
// of 3DAh, read at 3C1h): bit 0, the graphics bit, is set in graphics modes and clear in text
// mode. Graphics modes: the VESA modes 101h (640 x 480, 256 colours), 110h (640 x 480, 15-bit
// colour) and 10Dh (320 x 200, 15-bit colour), and BIOS mode 13h (320 x 200, 256 colours),
// in 1 MB of video memory reached through a 64 KB window at segment A000h that shows one bank
// at a time (the window's memory is the first megabyte at A0000h; positioning it writes the
// window back to video memory and loads the new bank; mode 13h shows the first 64 KB there).
// Function 4F07h sets and reads the display start (the first line shown). The DAC keeps
// 6-bit components; port 3DAh reports the vertical retrace of a 60 Hz display. Setting a
// graphics mode opens the display backend, text mode closes it.
#pragma once
#include <cstdint>

#include "platform/dpmi.h"

constexpr uint16_t kVesaOk = 0x004F;
constexpr uint16_t kVesaFailed = 0x014F;
constexpr uint16_t kVesaMode640x480 = 0x101;
constexpr uint16_t kTextMode = 3;
constexpr uint32_t kVgaWindowAddress = 0xA0000;  // segment A000h in the first megabyte
constexpr uint32_t kVgaWindowSize = 0x10000;
constexpr uint32_t kVgaTextAddress = 0xB8000;    // colour text memory
constexpr uint32_t kVgaVideoMemory = 1024 * 1024;
constexpr uint16_t kVesaMode640x480x15 = 0x110;
constexpr uint16_t kVesaMode320x200x15 = 0x10D;
constexpr uint16_t kBiosMode320x200 = 0x13;
constexpr int kVgaWidth = 640;
constexpr int kVgaHeight = 480;

// VGA ports.
constexpr uint16_t kVgaDacReadIndex = 0x3C7;
constexpr uint16_t kVgaDacWriteIndex = 0x3C8;
constexpr uint16_t kVgaDacData = 0x3C9;
constexpr uint16_t kVgaInputStatus = 0x3DA;
constexpr uint16_t kVgaSeqIndex = 0x3C4;
constexpr uint16_t kVgaSeqData = 0x3C5;
constexpr uint16_t kVgaMiscWrite = 0x3C2;
constexpr uint16_t kVgaMiscRead = 0x3CC;
constexpr uint16_t kVgaCrtIndex = 0x3D4;
constexpr uint16_t kVgaCrtData = 0x3D5;
constexpr uint8_t kVgaRetraceBit = 0x08;

// Interrupt 10h, called through DpmiSimulateRealModeInt.
void VideoBiosInterrupt(RealModeRegs* regs);

// Port output and input. A read of the input status takes a little time (the clock moves on
// by a small step), so a program polling for the retrace waits as on the hardware; when it
// sees a retrace begin, the platform pumps its events and presents a pending frame.
void VgaOutPort(uint16_t port, uint8_t value);
uint8_t VgaInPort(uint16_t port);

// Where reads of the window at A000h are served: the window's own memory, or, when windows A
// and B are separate (A written, B read; both at A000h on the hardware), window B's memory.
const uint8_t* VgaReadWindow();

// What the display shows: the video memory with the window written back, the scan-line
// length of the current mode and the 256 DAC entries (6-bit red, green, blue).
const uint8_t* VgaFrame();
int VgaBytesPerLine();
// The current mode's picture: its size, bits a pixel (8 through the DAC, or 15: red in bits
// 10-14, green 5-9, blue 0-4) and the byte of video memory where the display starts.
struct VgaView {
  int width, height, bits;
  uint32_t start;
};
VgaView VgaCurrentView();
// The display start set by 4F07h: first pixel of the line and line.
void VgaDisplayStart(uint32_t* column, uint32_t* line);
const uint8_t* VgaDac();
// The sequencer, miscellaneous output and CRT controller keep the values written to them
// (they change nothing on the display); tests read them here.
uint8_t VgaCrtRegister(int index);
uint8_t VgaSequencerRegister(int index);
uint8_t VgaMiscOutput();
// The current mode (3 for text).
int VgaCurrentMode();

// Test controls. The settings apply to the next mode information handed out.
void VgaSetGranularity(uint16_t kilobytes);   // window granularity, 64 by default
void VgaSetSeparateWindows(bool separate);    // A write-only and B read-only
// The 256-byte blocks that 4F00h and 4F01h copy out, as a test may change them; the
// controller block's mode list lies in its own reserved area.
uint8_t* VgaControllerInfoBlock();
uint8_t* VgaModeInfoBlock(uint16_t mode = kVesaMode640x480);
// Makes the VESA function `ax` (4F00h, 4F01h, 4F02h, 4F05h) answer "failed" (0 for none).
void VgaSetFailingFunction(uint16_t ax);
// Removes a graphics mode (it leaves the controller's mode list and 4F01h and 4F02h refuse
// it); 0 brings every mode back.
void VgaRemoveMode(uint16_t mode);
// Window positions (in granularity units) and how many times a window was positioned.
uint16_t VgaWindowPosition(int window);
int VgaWindowMoves();
// The text memory written by function 09h: characters written and the last attribute.
int VgaTextCharsWritten();
