// A small fixed-metric font for the text tests: a cell of 6 rows (ascent 5), lines 8 apart;
// every printable character advances 4 and fills a 3-column cell, except 'W' (advance 10,
// 9 columns), '_' (advance 4, 6 columns: 2 overhang) and '(' (drawn 2 columns left of the pen).
// Blank and line feed have no pixels.
#pragma once
#include <vector>

#include "engine/font.h"
#include "tools/writers/font_writer.h"

inline std::vector<uint8_t> TestFontFile() {
  FontSpec spec;
  spec.cellHeight = 6;
  spec.ascent = 5;
  spec.lineHeight = 8;
  for (int c = 33; c < 256; ++c) {
    FontGlyph& g = spec.glyphs[size_t(c)];
    g.advance = 4;
    g.width = 3;
  }
  spec.glyphs[' '].advance = 4;
  spec.glyphs['W'].advance = 10;
  spec.glyphs['W'].width = 9;
  spec.glyphs['_'].width = 6;
  spec.glyphs['('].xOffset = -2;
  for (FontGlyph& g : spec.glyphs) g.pixels.assign(size_t(g.width) * spec.cellHeight, 1);
  return BuildFontFile(spec);
}

// Installs the test font in every slot.
inline void InstallTestFont() {
  std::vector<uint8_t> file = TestFontFile();
  for (int i = 0; i < kFontCount; ++i) SetFontRecord(i, file.data() + 2, int32_t(file.size()) - 2);
}
