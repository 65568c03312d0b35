/*
 * Tests sprite drawing. The SpriteDraw fixture loads four hand-made sprites into group 1 and fills
 * back surface 2 with kBack, so Row prints untouched pixels as ".". The tests cover run-length
 * decoding under clipping and remapping through MapLightRamp, which keeps raw transparency but
 * maps run-length literals of colour 0. They also cover memory surfaces addressed from their rect
 * origin, ids that draw nothing, DrawnRect reporting, and direct screen drawing. A final table
 * checks which raw and run-length data SpriteDataValid accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/textures.h"
#include "platform/vga.h"
#include "tests/engine/sprite_fixture.h"

namespace {
// Background colour. No test sprite uses 200, so it marks pixels no draw touched.
constexpr uint8_t kBack = 200;
constexpr SpriteId kRunSprite = 0x10001;   // 10 x 1: 0x85 five pixels, skip 3, 0x82 two pixels
constexpr SpriteId kRawSprite = 0x10002;   // 3 x 2 raw with transparent pixels
constexpr SpriteId kZeroRun = 0x10003;     // 2 x 1: a literal run holding colour 0
constexpr SpriteId kHotSprite = 0x10004;   // 4 x 4 raw, hotspot (2, 3)

// A stored record with hand-made data.
std::vector<uint8_t> Record(uint16_t w, uint16_t h, int16_t hx, int16_t hy, uint16_t kind,
                            const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  // A 16-byte head: width, height, hotspot x and y, a zero, and kind as 16-bit values, then the
  // 32-bit data length.
  for (uint16_t v : {w, h, uint16_t(hx), uint16_t(hy), uint16_t(0), kind}) PutU16(out, v);
  PutU32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

class SpriteDraw : public SpriteFixture {
 protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    Group g;
    // Run-length data starts with one 32-bit offset per row. Here it is 4, right after the one-row
    // table. 0x85 is a literal of 5 pixels, 0x03 skips 3, and 0x82 is a literal of 2, so 5 + 3 + 2
    // = 10, the width.
    g.push_back(Record(10, 1, 0, 0, kSpriteRunLength, {4, 0, 0, 0, 0x85, 1, 2, 3, 4, 5, 0x03, 0x82, 7, 8}));
    // Raw rows {9, 0, 100} and {0, 100, 0}, where 0 is transparent.
    g.push_back(Record(3, 2, 0, 0, kSpriteRaw, {9, 0, 100, 0, 100, 0}));
    g.push_back(Record(2, 1, 0, 0, kSpriteRunLength, {4, 0, 0, 0, 0x82, 0, 100}));
    g.push_back(SpriteRecord(MakeImage(4, 4, 2, 3, [](int x, int y) { return 10 + 4 * y + x; }), kSpriteKindRaw));
    LoadGroupOne(g);
    // Fills the background after loading, so every test starts on kBack.
    std::memset(gSurfaces[kBackSurface].pixels, kBack, size_t(kFullSurfaceBytes));
  }
  // Row y of surface 2 from x, n pixels, as numbers separated by blanks ("." for the background).
  static std::string Row(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      uint8_t v = At(kBackSurface, x + i, y);
      // The first value has no leading blank.
      s += (i ? " " : "") + (v == kBack ? std::string(".") : std::to_string(v));
    }
    return s;
  }
};

TEST_F(SpriteDraw, RunLengthRowsWithClipping) {
  struct Case {
    Rect clip;
    const char* row;  // columns 100..109 of row 50
    Rect drawn;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, "1 2 3 4 5 . . . 7 8", {100, 50, 110, 51}},
      {{102, 0, 640, 480}, ". . 3 4 5 . . . 7 8", {102, 50, 110, 51}},  // literal run cut on the left
      {{0, 0, 109, 480}, "1 2 3 4 5 . . . 7 .", {100, 50, 109, 51}},    // and on the right
      {{106, 0, 108, 480}, ". . . . . . . . . .", {106, 50, 108, 51}},  // only skipped pixels
  };
  for (const Case& c : cases) {
    std::memset(gSurfaces[kBackSurface].pixels, kBack, size_t(kFullSurfaceBytes));
    EXPECT_EQ(DrawSprite(kBackSurface, kRunSprite, 100, 50, &c.clip), 0);
    EXPECT_EQ(Row(100, 50, 10), c.row) << c.clip.x1 << ".." << c.clip.x2;
    EXPECT_EQ(DrawnRect.x1, c.drawn.x1);
    EXPECT_EQ(DrawnRect.x2, c.drawn.x2);
    // The one-row sprite must not touch the row above.
    EXPECT_EQ(Row(100, 49, 10), ". . . . . . . . . .");
  }
}

TEST_F(SpriteDraw, RemapDarkensRawPixelsButKeepsTransparency) {
  const uint8_t dark = MapLightRamp(32)[100];
  ASSERT_NE(dark, 100);
  DrawSprite(kBackSurface, kRawSprite, 10, 10, nullptr);
  // Pixel 0 stays transparent in a raw sprite.
  EXPECT_EQ(Row(10, 10, 3), "9 . 100");
  DrawSpriteRemap(kBackSurface, kRawSprite, 20, 10, 32, nullptr);
  EXPECT_EQ(Row(20, 10, 3), std::to_string(MapLightRamp(32)[9]) + " . " + std::to_string(dark));
  // Remapping changes only the drawn pixels. The transparent ones still show the background.
  EXPECT_EQ(Row(20, 11, 3), ". " + std::to_string(dark) + " .");
}

TEST_F(SpriteDraw, RunLengthLiteralsRemapEvenColourZero) {
  DrawSpriteRemap(kBackSurface, kZeroRun, 10, 10, 32, nullptr);
  // Unlike raw data, a literal's colour 0 is drawn and remapped.
  EXPECT_EQ(At(kBackSurface, 10, 10), MapLightRamp(32)[0]);
  EXPECT_EQ(At(kBackSurface, 11, 10), MapLightRamp(32)[100]);
}

TEST_F(SpriteDraw, AMemorySurfaceIsAddressedFromItsRectOrigin) {
  Surface& s = gSurfaces[kCursorImageSurface];
  // The cursor surface gets a 20 x 20 buffer whose rect starts at screen (100, 50). A position is
  // therefore offset by (-100, -50) into the buffer.
  s.rect = Rect{100, 50, 120, 70};
  s.width = s.height = s.pitch = 20;
  std::memset(s.pixels, 0, 400);
  EXPECT_EQ(DrawSprite(kCursorImageSurface, kHotSprite, 105, 60, nullptr), 0);
  // Hotspot (2, 3): sprite pixel (0, 0) lands at buffer column 5 - 2, row 10 - 3.
  EXPECT_EQ(s.pixels[7 * 20 + 3], 10);
  // Sprite pixel (3, 3) is 10 + 12 + 3 = 25. It lands at buffer column 3 + 3 = 6, row 7 + 3 = 10.
  EXPECT_EQ(s.pixels[10 * 20 + 6], 10 + 4 * 3 + 3);
  // DrawnRect is in screen coordinates: (105 - 2, 60 - 3).
  EXPECT_EQ(DrawnRect.x1, 103);
  EXPECT_EQ(DrawnRect.y1, 57);
}

TEST_F(SpriteDraw, IdsThatNameNoSpriteDrawNothing) {
  struct Case {
    SpriteId id;
    int result;
  };
  // The cases are id 0, sprite index 0, index 5 past the four loaded, and group 2, which is not in
  // the file. Each returns 0. The last two ids return 1.
  const Case cases[] = {{0, 0}, {0x10000, 0}, {0x10005, 0}, {0x20001, 0}, {MakeSpriteId(183, 26), 1},
                        {MakeSpriteId(190, 1), 1}};
  for (const Case& c : cases) {
    // DrawnRect and the sizes are preset to nonzero values, so the test sees each call clear them.
    DrawnRect = Rect{1, 1, 2, 2};
    EXPECT_EQ(DrawSprite(kBackSurface, c.id, 30, 30, nullptr), c.result) << std::hex << c.id;
    EXPECT_TRUE(RectIsEmpty(DrawnRect));
    int16_t w = 9, h = 9;
    EXPECT_EQ(GetSpriteInfo(c.id, &w, &h, nullptr, nullptr), c.result);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  }
  // None of the ids drew anything at (30, 30).
  EXPECT_EQ(Row(20, 30, 20), ". . . . . . . . . . . . . . . . . . . .");
}

TEST_F(SpriteDraw, AWhollyClippedSpriteReturnsZeroWithNoDrawnRect) {
  Rect clip = {0, 0, 50, 50};
  // A draw at (300, 300) lies wholly outside the clip.
  EXPECT_EQ(DrawSprite(kBackSurface, kHotSprite, 300, 300, &clip), 0);
  EXPECT_TRUE(RectIsEmpty(DrawnRect));
  // With hotspot x 2, the 4-pixel sprite at x -10 covers -12..-9, all left of the surface.
  EXPECT_EQ(DrawSprite(kBackSurface, kHotSprite, -10, 5, nullptr), 0);
  EXPECT_TRUE(RectIsEmpty(DrawnRect));
}

TEST_F(SpriteDraw, TheScreenIsDrawnPixelByPixelWithinTheClip) {
  ScreenClear(kBack);
  Rect clip = {0, 0, 103, 480};
  // The screen clip ends at x 103, so only columns 100..102 are written.
  DrawSprite(kScreenSurface, kRunSprite, 100, 50, &clip);
  const uint8_t* frame = VgaFrame();
  EXPECT_EQ(frame[50 * 640 + 100], 1);
  EXPECT_EQ(frame[50 * 640 + 102], 3);
  EXPECT_EQ(frame[50 * 640 + 103], kBack);
  // Column 108 would hold 7 without the clip.
  EXPECT_EQ(frame[50 * 640 + 108], kBack);
}

TEST_F(SpriteDraw, AnAssignedSlotThatIsEmptyIsFatal) {
  // Marks an assigned sprite's slot empty. Drawing it then exits with code 1.
  SetSpriteSlot(kRawSprite, nullptr);
  EXPECT_EXIT(DrawSprite(kBackSurface, kRawSprite, 10, 10, nullptr), ::testing::ExitedWithCode(1), "");
}

TEST(SpriteData, MalformedDataIsRefused) {
  struct Case {
    const char* what;
    uint16_t w, h, kind;
    std::vector<uint8_t> data;
    bool valid;
  };
  // Raw data needs width x height bytes. Run-length data needs one 4-byte row offset per row,
  // lying between the table's end and the data's end. Each row's literal and skip counts must add
  // up to exactly the width. Control bytes 0 and 0x80 are refused, and a literal's pixels must fit
  // in the data. Other kinds are refused.
  const Case cases[] = {
      {"raw, whole", 2, 2, kSpriteRaw, {1, 2, 3, 4}, true},
      {"raw, short", 2, 2, kSpriteRaw, {1, 2, 3}, false},
      {"runs, exact", 3, 1, kSpriteRunLength, {4, 0, 0, 0, 0x81, 5, 2}, true},
      {"row offset inside the table", 3, 1, kSpriteRunLength, {2, 0, 0, 0, 0x81, 5, 2}, false},
      {"row offset past the data", 3, 1, kSpriteRunLength, {9, 0, 0, 0, 0x83, 5, 5, 5}, false},
      {"runs beyond the width", 3, 1, kSpriteRunLength, {4, 0, 0, 0, 0x81, 5, 3}, false},
      {"runs short of the width", 3, 1, kSpriteRunLength, {4, 0, 0, 0, 0x81, 5, 1}, false},
      {"control byte 0", 3, 1, kSpriteRunLength, {4, 0, 0, 0, 0, 3}, false},
      {"control byte 0x80", 3, 1, kSpriteRunLength, {4, 0, 0, 0, 0x80, 3}, false},
      {"literal past the data", 3, 1, kSpriteRunLength, {4, 0, 0, 0, 0x83, 5, 5}, false},
      {"offset table past the data", 3, 2, kSpriteRunLength, {8, 0, 0, 0, 3}, false},
      {"another kind", 1, 1, 3, {1}, false},
  };
  for (const Case& c : cases) {
    // The header is built around each case's size, kind and data length. The remaining fields are
    // fixed.
    SpriteHeader h{c.w, c.h, 0, 0, 0, c.kind, 0x10001, 1, uint32_t(c.data.size())};
    EXPECT_EQ(SpriteDataValid(h, c.data.data()), c.valid) << c.what;
  }
}
}  // namespace
