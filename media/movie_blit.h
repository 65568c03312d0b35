// The movie player's screen copies: the description of the screen it draws on (a linear area
// or a bank-switched window onto video memory) and the three copies that put frame-buffer
// pixels there. Every copy writes only inside the video memory the description covers; what
// would lie beyond it is dropped.
#pragma once
#include <cstdint>

// Positions the window `window` at bank `bank` (VESA window-function convention).
using MovieBankSwitchFn = void (*)(uint32_t window, uint32_t bank);

struct MovieScreenDesc {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t FullHeight = 0;
  uint32_t Pitch = 0;
  uint8_t* WindowBase = nullptr;
  uint8_t* WindowEnd = nullptr;
  uint32_t WindowSize = 0;
  uint32_t Granularity = 0;
  uint32_t BankStep = 1;
  MovieBankSwitchFn BankSwitch = nullptr;
  uint32_t WindowNumber = 0;
  uint32_t HiColourScreen = 0;
  uint32_t SecondWidth = 0;  // kept, not read
  // Bytes of screen memory behind the window (the copies stay inside them).
  uint64_t MemorySize = 0;
};
extern MovieScreenDesc MovieScreen;

// An 8-bit screen seen through the fixed 64 KB window at A000h.
void DescribeMovieScreen(uint32_t width, uint32_t height, uint32_t secondWidth,
                         uint32_t fullHeight);
void DescribeMovieScreenBanked(uint32_t width, uint32_t height, uint32_t pitch, uint32_t window,
                               uint8_t* windowBase, uint32_t windowSize, uint32_t granularity,
                               MovieBankSwitchFn bankSwitch, uint32_t hiColour,
                               uint64_t memorySize);

void BlitMovieRegion(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t sx,
                     uint32_t sy, uint32_t w, uint32_t n, uint32_t dx, uint32_t dy,
                     uint32_t flags);
void BlitMovieRegion15(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t sx,
                       uint32_t sy, uint32_t w, uint32_t n, uint32_t dx, uint32_t dy,
                       uint32_t flags);
// Changed blocks of the current (which 0) or other buffer; map/mapLen is the change map.
// Returns false when the map holds fewer bits than the region needs.
bool BlitMovieChangedBlocks(int which, uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh,
                            const uint8_t* map, uint32_t mapLen, uint32_t dx, uint32_t dy);
bool BlitMovieChangedBlocks16(int which, uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh,
                              const uint8_t* map, uint32_t mapLen, uint32_t dx, uint32_t dy);
