/*
 * Tests text layout, line breaking, hyphenation of wide words, justification, alignment and
 * clipping against the fixed-metric test font, then checks the eleven generated fonts. The
 * FontTest fixture installs the test font in every slot and paints the back surface kBack. Any
 * kInk pixel found afterwards was therefore drawn by the text code. MeasureText returns the
 * laid-out bounds, and DrawText also leaves the area it drew in DrawnRect. FontStyle selects the
 * font for the glyph-level calls. The record tests damage a valid font record and expect
 * SetFontRecord to refuse it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "engine/datalib.h"
#include "engine/strings.h"
#include "tests/engine/font_fixture.h"
#include "tests/engine/game_data_fixture.h"
#include "tests/engine/screen_fixture.h"
#include "tests/support/kept_environment.h"

namespace {
// The background and ink colours must differ for Row to tell them apart.
constexpr uint8_t kBack = 200;
constexpr uint8_t kInk = 9;

class FontTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    InstallTestFont();
    std::memset(gSurfaces[kBackSurface].pixels, kBack, size_t(kFullSurfaceBytes));
  }
  void TearDown() override {
    FontShutdown();
    ScreenFixture::TearDown();
  }
  // Columns x..x+n-1 of row y of surface 2: '#' ink, '.' background.
  static std::string Row(int x, int y, int n) {
    std::string s;
    // At reads a pixel of the surface, so Row renders a strip of it as text for easy comparison.
    for (int i = 0; i < n; ++i) s += At(kBackSurface, x + i, y) == kInk ? '#' : '.';
    return s;
  }
};

std::string Bounds(const Rect& r) {
  return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

TEST_F(FontTest, LayoutBounds) {
  struct Case {
    const char* what;
    const char* text;
    int32_t width;
    uint8_t style;
    const char* bounds;
  };
  const Case cases[] = {
      {"empty text", "", 40, 3, "100,50,100,58"},
      {"empty text, centred", "", 40, 3 | kAlignCentre, "120,50,100,58"},
      {"null text", nullptr, 40, 3, "10000,50,100,58"},
      {"one line", "abc", 40, 3, "100,50,112,58"},
      {"centred", "ab", 20, 3 | kAlignCentre, "106,50,114,58"},
      {"right-aligned", "ab", 20, 3 | kAlignRight, "112,50,120,58"},
      {"centred, an odd spare width rounds down", "ab", 21, 3 | kAlignCentre, "106,50,114,58"},
      {"break after the blank", "ab cd", 16, 3, "100,50,108,66"},
      {"a long word is cut", "abcdefgh", 14, 3, "100,50,112,74"},
      {"a first character wider than the width stops", "W", 8, 3, "10000,50,100,58"},
      {"a later line that cannot start stops", "ab W", 8, 3, "100,50,108,74"},
      {"a trailing line feed adds no line", "ab\n", 40, 3, "100,50,108,58"},
      {"line feeds break lines", "a\nb\nc", 40, 3, "100,50,104,74"},
      {"overhang reaches past the pen", "a_", 40, 3, "100,50,110,58"},
  };
  for (const Case& c : cases) {
    // The fields are the left, top, width, colour, style and text.
    TextBlock block{100, 50, c.width, kInk, c.style, c.text};
    EXPECT_EQ(Bounds(*MeasureText(&block)), c.bounds) << c.what;
  }
}

TEST_F(FontTest, LineBreaks) {
  const char* text = "ab cd";
  FontStyle(3);
  // The break points at the start of the next line, here just after the blank. The result is null
  // when the rest fits: "ab cd" is exactly 20 wide.
  EXPECT_EQ(FindLineBreak(text, 16), text + 3);
  EXPECT_EQ(FindLineBreak(text, 20), nullptr);
  const char* word = "abcdefgh";
  // Only three letters (12 pixels) fit in 14, so the word is cut after "abc".
  EXPECT_EQ(FindLineBreak(word, 14), word + 3);
  const char* lines = "ab\ncd";
  EXPECT_EQ(FindLineBreak(lines, 100), lines + 3);
}

TEST_F(FontTest, AWordWiderThanTheWidthIsBrokenWithAHyphenWhereItReachesIt) {
  struct Case {
    const char* what;
    const char* text;
    int32_t width;
    const char* shown;
  };
  // The hyphen must fit too: "abcd-" is 5 x 4 = 20. "W-" is 10 + 4 = 14 and fits in 20, while
  // "WW-" would need 24. When not even one letter and a hyphen fit, as with "W" in 8, the word is
  // left whole.
  const Case cases[] = {
      {"words that fit stay", "ab cd\nef", 8, "ab cd\nef"},
      {"a word breaks with its hyphen inside the width", "abcdefgh", 20, "abcd-\nefgh"},
      {"a long word breaks as often as it takes", "abcdefghij", 12, "ab-\ncd-\nef-\ngh-\nij"},
      {"the blanks before it stay", "a  abcdef", 12, "a  ab-\ncd-\nef"},
      {"letters of other widths", "WWa", 20, "W-\nWa"},
      {"where not even one letter fits, the word stays", "Wab", 8, "Wab"},
      {"null", nullptr, 8, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakWideWords(c.text, 3, c.width), c.shown) << c.what;
  // Laid out at its width, the broken text keeps every line inside it.
  const std::string broken = BreakWideWords("abcdefghij", 3, 12);
  TextBlock block{0, 0, 12, kInk, 3, broken.c_str()};
  // The five broken lines are at most 12 wide and 5 x 8 = 40 high.
  EXPECT_EQ(Bounds(*MeasureText(&block)), "0,0,12,40");
}

TEST_F(FontTest, JustifiedLinesSpreadTheSpareWidthLargerSharesFirst) {
  // The 5 spare pixels go 3 to the first blank and 2 to the second: 'b' starts at 100 + 4 + 4 + 3
  // = 111 and 'c' at 111 + 4 + 4 + 2 = 121.
  TextBlock block{100, 50, 25, kInk, 3 | kAlignJustify, "a b c\nx y"};
  DrawText(kBackSurface, &block, nullptr);
  // Line 1 is 20 wide; 5 spare pixels over two blanks: 3 then 2.
  EXPECT_EQ(Row(100, 50, 26), "###........###.......###..");
  // The last line is not justified.
  EXPECT_EQ(Row(100, 58, 12), "###.....###.");
}

TEST_F(FontTest, AlignmentPlacesTheGlyphs) {
  TextBlock block{100, 50, 20, kInk, 3 | kAlignRight, "ab"};
  DrawText(kBackSurface, &block, nullptr);
  // "ab" is 8 wide, so it starts at 120 - 8 = 112, with 'a' inking 112 to 114 and 'b' inking 116
  // to 118.
  EXPECT_EQ(Row(108, 50, 12), "....###.###.");
  EXPECT_EQ(DrawnRect.x1, 112);
  EXPECT_EQ(DrawnRect.x2, 120);
}

TEST_F(FontTest, ABlockPartlyOffTheScreenIsClippedWithoutAClipArgument) {
  // Only 10 columns remain on the row, so 'c' is cut to two columns and 'd' falls off entirely.
  TextBlock block{630, 476, 640, kInk, 3, "abcd"};
  DrawText(kBackSurface, &block, nullptr);
  EXPECT_EQ(Row(630, 476, 10), "###.###.##");
  // An unclipped pixel past column 639 would show up at the start of the next row.
  EXPECT_EQ(Row(0, 477, 4), "....");  // nothing wrapped into the next row
  EXPECT_EQ(DrawnRect.x2, 640);
  EXPECT_EQ(DrawnRect.y2, 480);
}

TEST_F(FontTest, AGlyphLeftOfTheSurfaceWritesNothingOutsideIt) {
  FontStyle(3);
  // The return is the advance, even when part of the glyph is cut. The offset of -2 puts '(' over
  // columns -2 to 0, so only column 0 is inked. With the pen at y 15 and an ascent of 5, the
  // glyph's top row is 10.
  EXPECT_EQ(DrawGlyph(kBackSurface, '(', 0, 15, kInk, nullptr), 4);
  EXPECT_EQ(Row(0, 10, 3), "#..");
  // Pixels left of column 0 would otherwise land at the end of the row above.
  EXPECT_EQ(Row(636, 9, 4), "....");  // the row before is untouched
  // At y 482 the glyph covers rows 477 to 482, and only the rows up to 479 are drawn.
  EXPECT_EQ(DrawGlyph(kBackSurface, 'a', 0, 482, kInk, nullptr), 4);
  EXPECT_EQ(Row(0, 479, 3), "###");
}

TEST_F(FontTest, AGlyphOutsideItsClipDrawsNothing) {
  FontStyle(3);
  Rect clip = {0, 0, 50, 50};
  // A glyph wholly outside the clip returns 0, not its advance.
  EXPECT_EQ(DrawGlyph(kBackSurface, 'a', 60, 20, kInk, &clip), 0);
  EXPECT_EQ(Row(60, 15, 3), "...");
  Rect half = {0, 0, 101, 50};
  DrawGlyph(kBackSurface, 'a', 100, 20, kInk, &half);
  // The clip's right edge is exclusive: with x2 = 101, only column 100 of the glyph is drawn.
  EXPECT_EQ(Row(100, 15, 3), "#..");
}

TEST_F(FontTest, TheScreenTakesTextPixelByPixel) {
  ScreenClear(kBack);
  TextBlock block{10, 10, 100, kInk, 3, "a"};
  DrawText(kScreenSurface, &block, nullptr);
  EXPECT_EQ(ScreenGetPixel(10, 10), kInk);
  // Column 13 is the gap between the 3 inked columns and the next pen position.
  EXPECT_EQ(ScreenGetPixel(13, 10), kBack);
}

TEST(FontStyles, TheStyleBytePicksTheFont) {
  // The low three bits are the size, bits 5 and 6 the family, and bit 7 picks the second font of a
  // pair. Bits 3 and 4 are ignored, so 11 acts as 3. With 46, the size is 6 and the family is 1,
  // which gives index 6.
  const int usual[kFontCount] = {3, 131, 4, 132, 6, 7, 38, 166, 66, 194, 97};
  for (int i = 0; i < kFontCount; ++i) EXPECT_EQ(FontIndexForStyle(usual[i]), i) << usual[i];
  EXPECT_EQ(FontIndexForStyle(11), 0);
  EXPECT_EQ(FontIndexForStyle(46), 6);
  EXPECT_EQ(FontIndexForStyle(147), 1);
  const int firstFamily[8][2] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {2, 3}, {2, 3}, {4, 4}, {5, 5}};
  const int families[4][2] = {{-1, -1}, {6, 7}, {8, 9}, {10, 10}};
  for (int style = 0; style < 256; ++style) {
    int size = style & 7, family = (style >> 5) & 3, second = style >> 7;
    int expected = family ? families[family][second] : firstFamily[size][second];
    EXPECT_EQ(FontIndexForStyle(style), expected) << style;
  }
}

TEST(FontRecords, MalformedRecordsAreRefused) {
  std::vector<uint8_t> good = TestFontFile();
  // As in InstallTestFont, the record is the file without its first two bytes.
  std::vector<uint8_t> record(good.begin() + 2, good.end());
  EXPECT_EQ(SetFontRecord(0, record.data(), int32_t(record.size())), 0);
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    int32_t length;
  };
  const int32_t n = int32_t(record.size());
  // A zero offset leaves the bytes alone, so only the length changes. The other cases each change
  // one byte of the valid record.
  const Case cases[] = {
      {"shorter than its head", 0, 0, kFontHeadBytes - 1},
      {"bitmap past the record", 0, 0, n - 1},
      {"stride too large", 5, 0x40, n},
      {"columns past the bitmap", 521 + 2 * 256 + 1, 0x7F, n},
      {"columns running backwards", 521 + 2 * 66, 0xFF, n},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = record;
    if (c.at) bad[c.at] = c.value;
    EXPECT_EQ(SetFontRecord(1, bad.data(), c.length), 1) << c.what;
  }
  FontShutdown();
}

TEST_F(FontTest, AMissingFontFileStopsStartUp) {
  const KeptEnvironment data({"U5DATA"});
  ::setenv("U5DATA", dir_.c_str(), 1);
  DataLibraryInit();
  // FontInit exits with 300, and the process status keeps only its low 8 bits.
  EXPECT_EXIT(FontInit(), ::testing::ExitedWithCode(300 & 0xFF), "");
}

// The eleven fonts the generator made, loaded as the "Font" row loads them.
class GeneratedFonts : public GameDataScreenFixture {
 protected:
  void SetUp() override {
    GameDataScreenFixture::SetUp();
    ASSERT_EQ(FontInit(), 0);
  }
  void TearDown() override {
    FontShutdown();
    GameDataScreenFixture::TearDown();
  }
  // The pixels a character of the current font sets, drawn alone on surface 2.
  static int Ink(uint8_t code) {
    std::memset(gSurfaces[kBackSurface].pixels, kBack, size_t(kFullSurfaceBytes));
    DrawGlyph(kBackSurface, code, 100, 100, kInk, nullptr);
    int n = 0;
    for (int32_t i = 0; i < kFullSurfaceBytes; ++i) n += gSurfaces[kBackSurface].pixels[i] == kInk;
    return n;
  }
};

TEST_F(GeneratedFonts, EveryCharacterTheTextsUseHasAGlyph) {
  std::string codes;
  for (int c = 33; c <= 126; ++c) codes += char(c);
  for (int iso = 128; iso < 256; ++iso)
    if (IsoToFontChar(uint8_t(iso)) != '*') codes += char(IsoToFontChar(uint8_t(iso)));
  codes += "\xA5\xC6";  // the bullet and delta marks of building lists
  for (int style : {3, 131, 4, 132, 6, 7, 38, 166, 66, 194, 97}) {
    FontStyle(style);
    for (char c : codes) EXPECT_GT(Ink(uint8_t(c)), 0) << "style " << style << " code " << int(uint8_t(c));
  }
}

TEST_F(GeneratedFonts, AccentedLettersCarryTheirMarks) {
  // ISO 8859-1 letters and their base letters: the accented glyph has more ink.
  const std::pair<uint8_t, char> letters[] = {{0xC4, 'A'}, {0xC9, 'E'}, {0xD6, 'O'}, {0xDC, 'U'},
                                              {0xE0, 'a'}, {0xE7, 'c'}, {0xE8, 'e'}, {0xE9, 'e'},
                                              {0xEA, 'e'}, {0xEF, 'i'}, {0xF4, 'o'}, {0xFC, 'u'}};
  for (int style : {3, 4, 38, 97}) {
    FontStyle(style);
    for (auto [iso, base] : letters)
      EXPECT_GT(Ink(IsoToFontChar(iso)), Ink(uint8_t(base))) << "style " << style << " letter " << int(iso);
  }
}
}  // namespace
