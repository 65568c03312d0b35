// The eleven fonts "fntA.fnt" to "fntK.fnt" in the library "MVDFONT.wad", rendered from the
// DejaVu faces through FreeType as one-bit glyphs (no anti-aliasing), so the same FreeType and
// faces always give the same bytes. Codes 32 to 126 are ASCII; codes 128 to 255 are the Mac OS
// Roman characters, which hold the accented letters the French and German texts use and the
// bullet (0xA5) and delta (0xC6) glyphs. A to F are the sans-serif sizes of the first family
// (small, small bold, medium, medium bold, large, larger bold), G and H the title pair, I and J
// a serif body pair, K the small condensed face of status lists and small window titles (the
// network status window's lines fit its 350 pixels; 11 pixels is the smallest size whose
// accented capitals still show their marks).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "tools/gen/context.h"
#include "tools/writers/font_writer.h"

namespace {
const char kFontLibrary[] = "MVDFONT.wad";
const char kFaceDirectory[] = "/usr/share/fonts/truetype/dejavu/";
constexpr int kFirstPrintable = 32;
constexpr int kLastAscii = 126;
constexpr int kFirstHigh = 128;

struct FontChoice {
  char letter;
  const char* face;
  int pixels;
};
constexpr FontChoice kFonts[] = {
    {'A', "DejaVuSans.ttf", 11},          {'B', "DejaVuSans-Bold.ttf", 11},
    {'C', "DejaVuSans.ttf", 13},          {'D', "DejaVuSans-Bold.ttf", 13},
    {'E', "DejaVuSans.ttf", 16},          {'F', "DejaVuSans-Bold.ttf", 20},
    {'G', "DejaVuSerif-Bold.ttf", 15},    {'H', "DejaVuSerif-BoldItalic.ttf", 15},
    {'I', "DejaVuSerif.ttf", 12},         {'J', "DejaVuSerif-Bold.ttf", 12},
    {'K', "DejaVuSansCondensed.ttf", 11},
};

// Unicode of the Mac OS Roman codes 128 to 255 (0: not drawn).
constexpr uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0,      0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

uint32_t Unicode(int code) {
  if (code >= kFirstPrintable && code <= kLastAscii) return uint32_t(code);
  if (code >= kFirstHigh) return kMacRoman[code - kFirstHigh];
  return 0;
}

struct Rendered {
  int advance = 0, left = 0, top = 0, width = 0, rows = 0;
  std::vector<uint8_t> bits;  // width x rows, 1 = set
};

bool RenderFont(FT_Library ft, const FontChoice& choice, std::vector<uint8_t>* out, std::string* error) {
  FT_Face face;
  std::string path = std::string(kFaceDirectory) + choice.face;
  if (FT_New_Face(ft, path.c_str(), 0, &face) != 0) {
    *error = "cannot open " + path;
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(choice.pixels));
  std::vector<Rendered> glyphs(kFontCodes);
  int ascent = int((face->size->metrics.ascender + 63) >> 6);
  int descent = int((-face->size->metrics.descender + 63) >> 6);
  for (int code = 0; code < kFontCodes; ++code) {
    uint32_t u = Unicode(code);
    if (!u || FT_Load_Char(face, u, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
      continue;
    const FT_GlyphSlot slot = face->glyph;
    Rendered& g = glyphs[size_t(code)];
    g.advance = int((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(slot->bitmap.width);
    g.rows = int(slot->bitmap.rows);
    g.bits.assign(size_t(g.width) * size_t(g.rows), 0);
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        if (slot->bitmap.buffer[y * slot->bitmap.pitch + x / 8] & (0x80 >> (x % 8)))
          g.bits[size_t(y) * size_t(g.width) + size_t(x)] = 1;
    if (g.top > ascent) ascent = g.top;
    if (g.rows - g.top > descent) descent = g.rows - g.top;
  }
  FontDesign design;
  design.cellHeight = uint8_t(ascent + descent);
  design.ascent = uint8_t(ascent);
  int lineHeight = int((face->size->metrics.height + 63) >> 6);
  design.lineHeight = uint8_t(lineHeight > ascent + descent ? lineHeight : ascent + descent);
  for (int code = 0; code < kFontCodes; ++code) {
    const Rendered& r = glyphs[size_t(code)];
    FontGlyph& g = design.glyphs[size_t(code)];
    g.advance = int8_t(r.advance);
    g.xOffset = int8_t(r.left);
    g.width = r.width;
    g.pixels.assign(size_t(r.width) * design.cellHeight, 0);
    for (int y = 0; y < r.rows; ++y) {
      int row = ascent - r.top + y;
      if (row < 0 || row >= design.cellHeight) continue;
      for (int x = 0; x < r.width; ++x)
        g.pixels[size_t(row) * size_t(r.width) + size_t(x)] = r.bits[size_t(y) * size_t(r.width) + size_t(x)];
    }
  }
  FT_Done_Face(face);
  *out = BuildFontFile(design);
  if (out->empty()) *error = std::string("font ") + choice.letter + " does not fit its record";
  return !out->empty();
}
}  // namespace

bool GenerateFonts(GenContext& ctx) {
  FT_Library ft;
  if (FT_Init_FreeType(&ft) != 0) {
    ctx.Error("FreeType does not start");
    return false;
  }
  bool ok = true;
  WadWriter& lib = ctx.Library(kFontLibrary);
  for (const FontChoice& choice : kFonts) {
    std::vector<uint8_t> file;
    std::string error;
    if (!RenderFont(ft, choice, &file, &error)) {
      ctx.Error(error);
      ok = false;
      continue;
    }
    ok = lib.Add(std::string("fnt") + choice.letter + ".fnt", file) && ok;
  }
  FT_Done_FreeType(ft);
  return ok;
}
