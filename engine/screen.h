// The screen in mode 101h (640 x 480, 256 colours through a 64 KB bank window) and the
// palette: the "Screen" row of the start-up table, every access to surface 0 (each split at
// bank boundaries, switching banks only when the bank changes, and taking the mouse cursor off
// around writes that overlap it), the working and displayed palettes, fades and the colour
// cycle.
#pragma once
#include <cstdint>

#include "engine/surface.h"

constexpr int kPaletteEntries = 256;
constexpr int kPaletteBytes = 3 * kPaletteEntries;
constexpr int kCycleCount = 6;

int ScreenInit();
int ScreenShutdown();
int ResetVideoMode();

// VESA checks: 0 or the fault codes (controller: 1 call failed, 3 no signature, 4 mode not
// offered; mode: 1 call failed, 3 wrong mode, 4 attributes, 5 window A, 6 segment,
// 7 granularity, 8 window size; the last failing test counts).
int VesaCheckController();
int VesaCheckMode(int mode);
int VesaGetMode();
int VesaSetMode(int mode);
int SetBank(int bank, int window);

int ScreenPutPixel(int x, int y, int colour);
int ScreenGetPixel(int x, int y);
int ScreenClear(int colour);
int BlitToScreen(int surface, const Rect* rect);
int BlitFromScreen(int surface, const Rect* rect);
int ReadScreenRow(uint8_t* buffer, int y, int x, int n);

int SetPaletteEntries(const uint8_t* rgb, int first, int n);
int Fade(int ms);
int SetDacPalette(const uint8_t* rgb, int first, int n);
int ReadDacPalette(uint8_t* buffer, int first, int n);
int CyclePalette(int first, int count);
int PaletteCount();
int PaletteFirst();

// The working palette (what pictures set) and the displayed one (last written to the DAC),
// 256 entries of 8-bit red, green and blue.
const uint8_t* WorkingPalette();
const uint8_t* DisplayedPalette();
// The bank multiplier and bytes per scan line taken from the mode information.
int32_t ScreenBankMultiplier();
int32_t ScreenBytesPerLine();
