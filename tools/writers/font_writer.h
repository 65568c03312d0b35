// Builds font files as the game reads them (little-endian):
//   u16 length N | record of N bytes:
//     4 unused | s16 row stride | u8 cell height | u8 ascent | u8 line height |
//     256 x s8 advance | 256 x s8 x-offset | 257 x s16 first bit column of each code |
//     stride x cell height bytes of 1-bit glyph bitmap, most significant bit leftmost
// The generator renders the game's fonts into it; tests build small fixed-metric fonts.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

constexpr int kFontCodes = 256;
constexpr int kFontRecordHead = 1035;  // bytes of the record before the bitmap

struct FontGlyph {
  int8_t advance = 0;
  int8_t xOffset = 0;
  int width = 0;                // bit columns
  std::vector<uint8_t> pixels;  // width x cell height, nonzero = set
};

struct FontDesign {
  uint8_t cellHeight = 0;
  uint8_t ascent = 0;
  uint8_t lineHeight = 0;
  std::array<FontGlyph, kFontCodes> glyphs;
};

// Sets every pixel of every glyph's cell (width x cell height).
void FillGlyphs(FontDesign& design);
// A fixed-metric font: codes 33 to 255 advance `advance` and fill `width` columns; the blank
// advances `advance` with no pixels; other codes are empty.
FontDesign FixedFontDesign(uint8_t cellHeight, uint8_t ascent, uint8_t lineHeight, int8_t advance, int width);

// The whole file: length word and record. Empty when the record would not fit 16-bit sizes.
std::vector<uint8_t> BuildFontFile(const FontDesign& design);
