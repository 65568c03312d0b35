/*
 * Lays a FontDesign out as the game's font file: a 16-bit length word, the header, the per-code
 * advance, x-offset and start-column tables, then one shared bitmap where the glyphs sit side by
 * side, each beginning at the bit column where the previous one ended.
 */
#include "tools/writers/font_writer.h"

#include "tools/writers/wad_writer.h"

void FillGlyphs(FontDesign& design) {
  for (FontGlyph& g : design.glyphs) g.pixels.assign(size_t(g.width) * design.cellHeight, 1);
}

FontDesign FixedFontDesign(uint8_t cellHeight, uint8_t ascent, uint8_t lineHeight, int8_t advance, int width) {
  constexpr int kBlank = 32;
  FontDesign design;
  design.cellHeight = cellHeight;
  design.ascent = ascent;
  design.lineHeight = lineHeight;
  for (int c = kBlank; c < kFontCodes; ++c) {
    design.glyphs[size_t(c)].advance = advance;
    // Codes below the blank keep their defaults (no advance, no width); the blank advances but has
    // no columns, so it takes no bitmap space.
    design.glyphs[size_t(c)].width = c == kBlank ? 0 : width;
  }
  FillGlyphs(design);
  return design;
}

std::vector<uint8_t> BuildFontFile(const FontDesign& design) {
  int64_t columns = 0;
  for (const FontGlyph& g : design.glyphs) columns += g.width;
  // One byte per eight columns, rounded up, plus one spare byte: 223 glyphs of 5 columns give 1115
  // columns and a stride of 141.
  const int64_t stride = (columns + 7) / 8 + 1;
  const int64_t length = kFontRecordHead + stride * design.cellHeight;
  // Each of these goes into a 16-bit field, so a larger font yields an empty result instead of a
  // truncated one.
  if (columns > INT16_MAX || stride > INT16_MAX || length > UINT16_MAX) return {};
  std::vector<uint8_t> out;
  PutU16(out, uint16_t(length));
  PutU32(out, 0);
  PutU16(out, uint16_t(stride));
  PutU8(out, design.cellHeight);
  PutU8(out, design.ascent);
  PutU8(out, design.lineHeight);
  for (const FontGlyph& g : design.glyphs) PutU8(out, uint8_t(g.advance));
  for (const FontGlyph& g : design.glyphs) PutU8(out, uint8_t(g.xOffset));
  int column = 0;
  for (const FontGlyph& g : design.glyphs) {
    PutU16(out, uint16_t(column));
    column += g.width;
  }
  // The 257th entry holds the total column count, so every code's width is the next entry minus
  // its own.
  PutU16(out, uint16_t(column));
  const size_t bitmap = out.size();
  out.resize(bitmap + size_t(stride) * design.cellHeight, 0);
  column = 0;
  for (const FontGlyph& g : design.glyphs) {
    for (int y = 0; y < design.cellHeight; ++y)
      for (int x = 0; x < g.width; ++x) {
        size_t at = size_t(y) * size_t(g.width) + size_t(x);
        // A pixels vector shorter than width x cell height leaves the missing pixels unset.
        if (at < g.pixels.size() && g.pixels[at]) {
          int bit = column + x;
          out[bitmap + size_t(y) * size_t(stride) + size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
        }
      }
    column += g.width;
  }
  return out;
}
