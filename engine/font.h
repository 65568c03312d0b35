// Fonts and text blocks: the "Font" row of the start-up table loads eleven bitmap fonts
// ("fntA.fnt" to "fntK.fnt"); a style byte picks the font (bits 0-2 size, 5-6 family, 7 the
// second of a pair) and the alignment (bits 3-4: left, centred, right, justified). Text is laid
// out in lines that break after blanks and at line feeds, measured and drawn.
//
// Font file (little-endian): u16 length N | record of N bytes:
//   4 unused | s16 row stride | u8 cell height | u8 ascent | u8 line height |
//   256 x s8 advance | 256 x s8 x-offset | 257 x s16 first bit column of each code |
//   stride x cell height bytes of 1-bit glyph bitmap, most significant bit leftmost
#pragma once
#include <cstdint>
#include <string>

#include "engine/surface.h"

constexpr int kFontCount = 11;
constexpr int32_t kFontHeadBytes = 1035;
constexpr uint8_t kAlignMask = 0x18;
constexpr uint8_t kAlignLeft = 0x00;
constexpr uint8_t kAlignCentre = 0x08;
constexpr uint8_t kAlignRight = 0x10;
constexpr uint8_t kAlignJustify = 0x18;
constexpr int16_t kLayoutNoLeft = 10000;  // the left bound before any line was laid out

struct TextBlock {
  int16_t x, y;
  int32_t width;
  uint8_t colour;
  uint8_t style;
  const char* text;  // null lays out nothing
};

// Loads the eleven fonts as required files; a malformed one stops the program. 0.
int FontInit();
int FontShutdown();
// Installs a font record (checked as FontInit checks it) in a slot; 0, or 1 when malformed.
int SetFontRecord(int index, const uint8_t* record, int32_t length);
// The font index a style byte picks (0..10).
int FontIndexForStyle(int style);
// Makes the style's font current and returns its record (null when not loaded).
const uint8_t* FontStyle(int style);
int FontLineHeight(int style);
// Lays the block out without drawing; the bounds stay valid until the next layout.
const Rect* MeasureText(const TextBlock* block);
// Draws the block, clipped to clip, or to the screen when it is partly off it; DrawnRect
// becomes the bounds drawn. 0.
int DrawText(int surface, const TextBlock* block, const Rect* clip);
const Rect* LayoutText(int surface, const TextBlock* block, int draw, const Rect* clip);
// Where the next line starts in the current font, or null when the rest fits.
const char* FindLineBreak(const char* text, int32_t width);
// The text with each word wider than the width (a long name of one word) broken where it
// reaches the width, with a hyphen and a line break, so that it wraps whole inside the width
// rather than running on to the next line with no sign that the word goes on.
std::string BreakWideWords(const char* text, int style, int32_t width);
// Draws one character of the current font with its baseline at y; returns its advance (0 when
// wholly outside the clip).
int DrawGlyph(int surface, uint8_t code, int x, int y, int colour, const Rect* clip);
