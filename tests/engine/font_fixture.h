// A small fixed-metric font for the text tests: a cell of 6 rows (ascent 5), lines 8 apart;
// every printable character advances 4 and fills a 3-column cell, except 'W' (advance 10,
// 9 columns), '_' (advance 4, 6 columns: 2 overhang) and '(' (drawn 2 columns left of the pen).
// Blank and line feed have no pixels.
#pragma once
#include <vector>

#include "engine/font.h"
#include "tools/writers/font_writer.h"

inline std::vector<uint8_t> TestFontFile() {
  FontDesign design = FixedFontDesign(6, 5, 8, 4, 3);
  design.glyphs['W'].advance = 10;
  design.glyphs['W'].width = 9;
  design.glyphs['_'].width = 6;
  design.glyphs['('].xOffset = -2;
  FillGlyphs(design);
  return BuildFontFile(design);
}

// Installs the test font in every slot.
inline void InstallTestFont() {
  std::vector<uint8_t> file = TestFontFile();
  for (int i = 0; i < kFontCount; ++i) SetFontRecord(i, file.data() + 2, int32_t(file.size()) - 2);
}
