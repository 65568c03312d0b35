// The movie player's video state: the two frame buffers and their geometry, the region of the
// last decoded frame, the row table for motion vectors, the two display operations of the
// show-frame record and the palette helpers.
#pragma once
#include <cstdint>

#include "media/movie.h"

struct MovieVideoState {
  uint8_t FieldCount = 1;
  uint32_t HiColour = 0;
  uint32_t RowBytes = 0;
  uint32_t BufferLines = 0;
  uint32_t BlockRowStep = 0;
  uint32_t FieldLineStep = 0;
  uint8_t* Current = nullptr;
  uint8_t* Other = nullptr;
  uint32_t BufferSize = 0;  // bytes of each buffer in use
  uint32_t RegionLeft = 0;
  uint32_t RegionTop = 0;
  uint32_t RegionWidth = 0;
  uint32_t RegionLines = 0;
};
extern MovieVideoState MovieVideo;
extern int32_t MovieRowTable[256];

extern uint8_t MoviePalette[768];
extern uint16_t MovieColourTable[256];
extern const uint8_t BlackPalette[768];

using MovieShowHookFn = void (*)(const uint8_t* buf, uint32_t rowBytes, uint32_t lines,
                                 uint32_t left, uint32_t top, uint32_t width, uint32_t n,
                                 uint32_t x, uint32_t y);
using MoviePaletteHookFn = void (*)(const uint8_t* palette, uint32_t first, uint32_t count);

// 1 on success, 0 when a buffer cannot be had.
int InitMovieVideoBuffers(uint32_t columns, uint32_t rows, uint32_t fields, uint32_t sixteen);
void ReleaseMovieVideoBuffers();
void SwapMovieVideoBuffers();
// The video buffers (for FreeMovieBuffers and SetMovieVideoMemory).
MovieBuffer* MovieVideoBuffer(int i);

void ShowMovieFrame(int32_t x, int32_t y, uint32_t flags);
// False when the map is shorter than the region needs.
bool ShowMovieChangedBlocks(int32_t x, int32_t y, const uint8_t* map, uint32_t mapLen);
void ShowMovieFrameDefault(const uint8_t* buf, uint32_t rowBytes, uint32_t lines,
                           uint32_t left, uint32_t top, uint32_t width, uint32_t n, uint32_t x,
                           uint32_t y);
void SetMovieShowHook(MovieShowHookFn hook);  // null restores the default
void SetMoviePaletteHook(MoviePaletteHookFn hook);

void BuildMovieColourTable();
void UploadMoviePalette(uint32_t first, uint32_t count);
void BlackOutMoviePalette(uint32_t first, uint32_t count);
// False when a count is 1 while its gradient writes anything, or an entry lies past 255.
bool MakeMovieGradient(const uint8_t b[6]);
void SetMoviePaletteEntries(const uint8_t* rgb, uint32_t first, uint32_t count);
void BuildMovieRowTable();

// The page index and lines of page flipping.
extern uint32_t gMoviePage;
extern uint32_t gMoviePageLine[2];
