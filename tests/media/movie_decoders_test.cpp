// The video decoders on hand-built input: every block opcode's layout and the bytes it takes,
// the motion tables, the map's pairs and skip runs, the line-skip twin, the 16-bit flag
// rules and secondary stream, the offset entries with their two passes and fields, and the
// input they refuse without reading or writing outside their buffers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/movie_decoders.h"
#include "media/movie_video.h"

namespace {

// Frame buffers of `cols` x `rows` blocks; the current buffer holds (i * 7) & 255 and the
// other (i * 13 + 5) & 255, so every copy shows where it came from.
class Decoders : public ::testing::Test {
 public:
  // Sets the shared MovieVideo state directly, so each call starts a fresh frame. Init(8, 8) gives
  // 64-byte rows, 64 lines and 4096 bytes; Init(8, 8, 1, 2) doubles the row to 128 bytes; Init(8,
  // 8, 1, 1, 2) halves the buffer to 32 lines. BuildMovieRowTable runs last, after every geometry
  // field is set.
  void Init(uint32_t cols, uint32_t rows, uint32_t fields = 1, uint32_t bpp = 1,
            uint32_t lineDivisor = 1) {
    MovieVideoState& v = MovieVideo;
    v.FieldCount = uint8_t(fields);
    v.HiColour = bpp == 2;
    v.RowBytes = cols * 8 * bpp;
    v.BufferLines = rows * 8 * fields / lineDivisor;
    v.BufferSize = v.RowBytes * v.BufferLines;
    // assign may reallocate, which is why Current and Other are pointed at the vectors again
    // below. Any later resize of cur or oth would leave MovieVideo pointing at freed memory.
    cur.assign(v.BufferSize, 0);
    oth.assign(v.BufferSize, 0);
    for (size_t i = 0; i < cur.size(); ++i) {
      cur[i] = uint8_t(i * 7);
      oth[i] = uint8_t(i * 13 + 5);
    }
    v.Current = cur.data();
    v.Other = oth.data();
    // Snapshot of the current buffer before decoding, for the checks that pixels stayed unchanged.
    before = cur;
    BuildMovieRowTable();
  }
  // Packs the shared state into the struct that DecodeMovieBlock takes, so block tests and frame
  // tests see the same buffers.
  MovieFrameBuffers Bufs() {
    return {MovieVideo.Current, MovieVideo.Other, MovieVideo.BufferSize, MovieVideo.RowBytes};
  }
  // x is a byte column, so for 16-bit frames use At16 instead.
  uint8_t At(uint32_t x, uint32_t y) const { return cur[y * MovieVideo.RowBytes + x]; }
  // Takes signed coordinates so callers can pass a motion-shifted position such as 24 - 13
  // directly.
  uint8_t Before(int64_t x, int64_t y) const {
    return before[size_t(y * MovieVideo.RowBytes + x)];
  }
  uint8_t OtherAt(int64_t x, int64_t y) const {
    return oth[size_t(y * MovieVideo.RowBytes + x)];
  }
  // Reads pixel px of line y as a little-endian 16-bit value, two bytes per pixel.
  uint16_t At16(uint32_t px, uint32_t y) const {
    const uint8_t* p = cur.data() + y * MovieVideo.RowBytes + 2 * px;
    return uint16_t(p[0] | p[1] << 8);
  }
  std::vector<uint8_t> cur, oth, before;
};

using Expect8 = std::function<uint8_t(int x, int y)>;

struct BlockCase {
  const char* what;
  int op;
  std::vector<uint8_t> bytes;
  // How many main-stream bytes the opcode must consume; the byte after them is a sentinel that
  // must stay unread.
  uint32_t taken;
  Expect8 expect;  // the block's pixel (x, y) after decoding
};

// Pattern blocks of the 8-bit decoder, decoded at block (3, 3) of an 8 x 8-block frame.
TEST_F(Decoders, EightBitBlockOpcodes) {
  // Pixel origin of block (3, 3). With 64-byte rows the destination offset is 24 * 64 + 24 = 1560.
  const int bx = 24, by = 24;
  Decoders* self = this;
  // Expected pixel copied from the snapshot of the current buffer, shifted by (dx, dy) from the
  // block's own position.
  auto from = [self](int dx, int dy) {
    return Expect8([self, dx, dy](int x, int y) { return self->Before(24 + x + dx, 24 + y + dy); });
  };
  // The same, but from the other buffer, which Init never changes.
  auto fromOther = [self](int dx, int dy) {
    return Expect8([self, dx, dy](int x, int y) { return self->OtherAt(24 + x + dx, 24 + y + dy); });
  };
  std::vector<uint8_t> raw(64);
  // Distinct descending values so a raw block shows its row-major order.
  for (int i = 0; i < 64; ++i) raw[size_t(i)] = uint8_t(200 - i);
  std::vector<uint8_t> squares(16);
  for (int i = 0; i < 16; ++i) squares[size_t(i)] = uint8_t(i + 1);
  // Colour order picks the form. For opcode 7, P0 <= P1 takes eight row bytes (bit x picks P1),
  // while P0 > P1 takes two bytes, one bit per 2x2 square. Opcodes 8 and 10 split by quadrant when
  // the first pair is ascending and by halves otherwise; the second pair's order then picks
  // left/right or top/bottom. Opcode 9 reads 2 bits per pixel, low bits first, so E4h gives
  // indices 0, 1, 2, 3. The orders of P0/P1 and P2/P3 choose pixels, 2x2 squares, 2x1 cells or 1x2
  // cells.
  std::vector<BlockCase> cases = {
      {"0 copies from the other buffer", 0, {}, 0, fromOther(0, 0)},
      {"1 keeps", 1, {}, 0, from(0, 0)},
      {"7 line form", 7, {0x10, 0x20, 1, 2, 4, 8, 16, 32, 64, 128}, 10,
       [](int x, int y) { return uint8_t(x == y ? 0x20 : 0x10); }},
      {"7 squares", 7, {0x20, 0x10, 0x01, 0x00}, 4,
       [](int x, int y) { return uint8_t(x < 2 && y < 2 ? 0x10 : 0x20); }},
      {"8 quadrants", 8,
       {0x10, 0x11, 0x01, 0x80, 0x20, 0x21, 0x01, 0x80, 0x30, 0x31, 0x01, 0x80, 0x40, 0x41,
        0x01, 0x80},
       16,
       [](int x, int y) {
         // Opcode 8 walks its quadrants down the left column first; opcode 13 below uses reading
         // order instead.
         int q = (x < 4 ? 0 : 2) + (y < 4 ? 0 : 1);  // top-left, bottom-left, top-right, bottom-right
         // Pixel index inside a 4x4 quadrant. Flag bytes 01h and 80h set bits 0 and 15, so only
         // pixels 0 and 15 take P1.
         int k = (y % 4) * 4 + x % 4;
         return uint8_t(0x10 * (q + 1) + (k == 0 || k == 15 ? 1 : 0));
       }},
      {"8 left and right halves", 8,
       {0x21, 0x20, 0x01, 0, 0, 0x80, 0x30, 0x31, 0xFF, 0xFF, 0xFF, 0xFF}, 12,
       [](int x, int y) {
         // The right half's second pair 30h < 31h picks left/right, and its all-ones flags give P1
         // = 31h everywhere.
         if (x >= 4) return uint8_t(0x31);
         // Index inside the 4-wide, 8-tall left half, so the flag bits 0 and 31 fall on (0, 0) and
         // (3, 7).
         int k = y * 4 + x;
         return uint8_t(k == 0 || k == 31 ? 0x20 : 0x21);
       }},
      {"8 top and bottom halves", 8,
       {0x21, 0x20, 0x00, 0x00, 0x00, 0x00, 0x31, 0x30, 0x02, 0, 0, 0}, 12,
       [](int x, int y) {
         // The first pair 21h > 20h with zero flags fills the top half with P0. The second pair
         // 31h > 30h picks top/bottom, and flag 02h sets bit 1, pixel (1, 4).
         if (y < 4) return uint8_t(0x21);
         return uint8_t(y == 4 && x == 1 ? 0x30 : 0x31);
       }},
      {"9 pixels", 9, {0x10, 0x11, 0x12, 0x13, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       20,
       [](int x, int y) {
         static const uint8_t line0[8] = {0x10, 0x11, 0x12, 0x13, 0x13, 0x12, 0x11, 0x10};
         return y == 0 ? line0[x] : uint8_t(0x10);
       }},
      {"9 squares", 9, {0x10, 0x11, 0x13, 0x12, 0xE4, 0, 0, 0}, 8,
       [](int x, int y) {
         // P2 = 13h > P3 = 12h selects 2x2 squares from 4 flag bytes. The first byte E4h covers
         // the top row of four squares.
         static const uint8_t idx[4] = {0x10, 0x11, 0x13, 0x12};
         return y < 2 ? idx[x / 2] : uint8_t(0x10);
       }},
      {"9 cells two wide", 9, {0x11, 0x10, 0x12, 0x13, 0, 0, 0xE4, 0, 0, 0, 0, 0}, 12,
       [](int x, int y) {
         static const uint8_t idx[4] = {0x11, 0x10, 0x12, 0x13};
         return y == 2 ? idx[x / 2] : uint8_t(0x11);
       }},
      {"9 cells two tall", 9, {0x11, 0x10, 0x13, 0x12, 0, 0xE4, 0, 0, 0, 0, 0, 0}, 12,
       [](int x, int y) {
         static const uint8_t idx[4] = {0x11, 0x10, 0x13, 0x12};
         return y < 2 && x >= 4 ? idx[x - 4] : uint8_t(0x11);
       }},
      {"10 quadrants", 10,
       {1, 2, 3, 4, 0x01, 0, 0, 0xC0,  5, 6, 7, 8, 0, 0, 0, 0,
        9, 10, 11, 12, 0xFF, 0xFF, 0xFF, 0xFF,  13, 14, 15, 16, 0x1B, 0, 0, 0},
       32,
       [](int x, int y) {
         // Four quadrants of 4 colours and 4 flag bytes, 32 bytes, in the same column-first order
         // as opcode 8. In the first quadrant, flags 01h and C0h give index 1 at pixel 0 and index
         // 3 at pixel 15.
         int k = (y % 4) * 4 + x % 4;
         if (x < 4 && y < 4) return uint8_t(k == 0 ? 2 : k == 15 ? 4 : 1);
         if (x < 4) return uint8_t(5);
         if (y < 4) return uint8_t(12);
         // 1Bh reverses the indices, so the first line of the last quadrant reads P3, P2, P1, P0.
         static const uint8_t line[4] = {16, 15, 14, 13};
         return k < 4 ? line[k] : uint8_t(13);
       }},
      {"10 left and right halves", 10,
       {9, 8, 7, 6, 0xE4, 0, 0, 0, 0, 0, 0, 0x1B, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0xFF}, 24,
       [](int x, int y) {
         static const uint8_t a[4] = {9, 8, 7, 6}, last[4] = {6, 7, 8, 9};
         if (x < 4) return y == 0 ? a[x] : y == 7 ? last[x] : uint8_t(9);
         return y == 7 ? uint8_t(4) : uint8_t(1);
       }},
      {"10 top and bottom halves", 10,
       {9, 8, 7, 6, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 3, 4, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0}, 24,
       [](int x, int y) {
         static const uint8_t line[8] = {2, 1, 3, 4, 4, 3, 1, 2};
         if (y < 4) return uint8_t(9);
         return y == 4 ? line[x] : uint8_t(2);
       }},
      {"11 raw", 11, raw, 64, [](int x, int y) { return uint8_t(200 - (y * 8 + x)); }},
      {"12 squares", 12, squares, 16, [](int x, int y) { return uint8_t((y / 2) * 4 + x / 2 + 1); }},
      {"13 quadrants in reading order", 13, {1, 2, 3, 4}, 4,
       [](int x, int y) { return uint8_t((y < 4 ? 1 : 3) + (x < 4 ? 0 : 1)); }},
      {"14 fill", 14, {0x5A}, 1, [](int, int) { return uint8_t(0x5A); }},
      {"15 checkerboard", 15, {0x55, 0xAA}, 2,
       [](int x, int y) { return uint8_t((x + y) % 2 ? 0xAA : 0x55); }},
      {"2 with 57: 13 left and 8 down", 2, {57}, 1, from(-13, 8)},
      {"2 with 0: 8 right", 2, {0}, 1, from(8, 0)},
      {"3 with 57: 13 right and 8 up", 3, {57}, 1, from(13, -8)},
      {"4 with 9Ah: other buffer, 2 right and 1 down", 4, {0x9A}, 1, fromOther(2, 1)},
      {"5 with FDh 02h: other buffer, 3 left and 2 down", 5, {0xFD, 0x02}, 2, fromOther(-3, 2)},
  };
  // Init runs for every case so each decode starts from identical buffers.
  for (const BlockCase& c : cases) {
    Init(8, 8);
    std::vector<uint8_t> stream = c.bytes;
    stream.push_back(0xEE);  // a byte that no case may take
    // No secondary stream is given here, and mainPos starts at 0.
    MovieBlockStreams s{stream.data(), uint32_t(stream.size()), 0, nullptr, 0, 0};
    // The destination is a byte offset into the current buffer, not a block index.
    ASSERT_TRUE(DecodeMovieBlock(MovieBlockKind::k8, Bufs(), by * 64 + bx, c.op, &s)) << c.what;
    // mainPos must stop exactly at the sentinel, so an opcode that reads one byte too many or too
    // few fails here.
    EXPECT_EQ(s.mainPos, c.taken) << c.what;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(At(uint32_t(bx + x), uint32_t(by + y)), c.expect(x, y))
            << c.what << " at " << x << "," << y;
      }
    }
    // Nothing outside the block changed.
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 64; ++x)
        if (x < 24 || x >= 32 || y < 24 || y >= 32) {
          // Checks all 4032 pixels outside the block, so a write that strays into a neighbour is
          // caught.
          ASSERT_EQ(At(x, y), Before(x, y)) << c.what;
        }
  }
}

// The Table A pairs checked here fit dx = 8 + b % 7, dy = b / 7 below 56, and from 56 on dx = -14
// + (b - 56) % 29, dy = 8 + (b - 56) / 29. For example 255 gives c = 199, dx = 11, dy = 14. Table
// B takes each nibble minus 8, low nibble as dx.
TEST_F(Decoders, MotionTables) {
  struct Case {
    uint8_t b;
    int dx, dy;
  } a[] = {{0, 8, 0}, {6, 14, 0}, {55, 14, 7}, {56, -14, 8}, {57, -13, 8}, {84, 14, 8},
           {85, -14, 9}, {255, 11, 14}};
  for (const Case& c : a) {
    int dx, dy;
    MovieMotionA(c.b, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << int(c.b);
    EXPECT_EQ(dy, c.dy) << int(c.b);
  }
  int dx, dy;
  MovieMotionB(0x9A, &dx, &dy);
  EXPECT_EQ(dx, 2);
  EXPECT_EQ(dy, 1);
  MovieMotionB(0x00, &dx, &dy);
  EXPECT_EQ(dx, -8);
  EXPECT_EQ(dy, -8);
}

// Map bytes: pairs low nibble first, skip runs across a row's end, an odd width.
TEST_F(Decoders, MapPairsAndSkipRuns) {
  // Each map byte holds two opcodes, low nibble first. A low nibble of 6 starts a skip run: 06h
  // skips two pairs and 16h three, measured from the current pair.
  struct Case {
    const char* what;
    uint32_t width;
    std::vector<uint8_t> map;
    std::vector<uint8_t> data;
    // The fill colour each block of the two rows should have, 0 = unchanged.
    std::vector<int> blocks;
  } cases[] = {
      {"16h skips a whole row of three pairs; the next byte serves the next row", 6,
       {0x16, 0xEE, 0x1E, 0xE1}, {1, 2, 3, 4},
       {0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 4}},
      {"06h skips two pairs", 6, {0x06, 0xEE, 0x11, 0x11, 0x11}, {7, 8},
       {0, 0, 0, 0, 7, 8, 0, 0, 0, 0, 0, 0}},
      {"width 5 decodes columns 0 to 3 and leaves 4", 5, {0xEE, 0xEE, 0xEE, 0xEE},
       {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0}},
      {"a skip run past the region's end stops there", 6, {0xEE, 0xF6}, {1, 2},
       {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The frame is always 6 x 2 blocks; only the decoded width varies, so the columns past it must
    // stay unchanged.
    Init(6, 2);
    // The arguments after the two spans are left, top, width and height in blocks.
    ASSERT_TRUE(DecodeBlockFrame({c.map.data(), uint32_t(c.map.size())},
                                 {c.data.data(), uint32_t(c.data.size())}, 0, 0, c.width, 2))
        << c.what;
    for (uint32_t b = 0; b < 12; ++b) {
      // Samples pixel (3, 5) of each block; a fill makes the whole block one colour, so one sample
      // is enough.
      uint32_t x = (b % 6) * 8 + 3, y = (b / 6) * 8 + 5;
      uint8_t want = c.blocks[b] ? uint8_t(c.blocks[b]) : Before(x, y);
      EXPECT_EQ(At(x, y), want) << c.what << " block " << b;
    }
  }
}

TEST_F(Decoders, RegionFieldsAndAWindowAwayFromTheOrigin) {
  // Two fields make 128 lines of 64 bytes, so region values in lines double.
  Init(8, 8, 2);
  std::vector<uint8_t> map = {0xEE};
  std::vector<uint8_t> data = {9, 9};
  // Region at block (3, 1), two blocks wide and one tall, both filled with 9.
  ASSERT_TRUE(DecodeBlockFrame({map.data(), 1}, {data.data(), 2}, 3, 1, 2, 1));
  EXPECT_EQ(MovieVideo.RegionLeft, 24u);
  EXPECT_EQ(MovieVideo.RegionWidth, 16u);
  EXPECT_EQ(MovieVideo.RegionTop, 16u);  // block row 1 of two fields
  EXPECT_EQ(MovieVideo.RegionLines, 16u);
  // Inside a block the lines are consecutive, whatever the field count.
  for (uint32_t y = 16; y < 24; ++y) EXPECT_EQ(At(24, y), 9);
  EXPECT_EQ(At(24, 24), Before(24, 24));
  EXPECT_EQ(At(23, 16), Before(23, 16));
}

// The line-skip twin: four lines a block, halved motion, the same stream use.
TEST_F(Decoders, LineSkipTwin) {
  // Raw bytes 0 to 63, so the test sees which of them the half-height block keeps.
  std::vector<uint8_t> raw(64);
  for (int i = 0; i < 64; ++i) raw[size_t(i)] = uint8_t(i);
  struct Case {
    const char* what;
    int op;
    std::vector<uint8_t> bytes;
    uint32_t taken;
    std::function<uint8_t(Decoders*, int, int)> expect;
  } cases[] = {
      {"2 with 57 copies from 4 lines down", 2, {57}, 1,
       [](Decoders* d, int x, int y) { return d->Before(24 + x - 13, 12 + y + 4); }},
      {"11 paints bytes 0-7, 16-23, 32-39, 48-55", 11, raw, 64,
       [](Decoders*, int x, int y) { return uint8_t(16 * y + x); }},
      {"15 alternates by line", 15, {0x55, 0xAA}, 2,
       [](Decoders*, int x, int y) { return uint8_t((x + y) % 2 ? 0xAA : 0x55); }},
      {"dy 3 halves to 1", 5, {0x00, 0x03}, 2,
       [](Decoders* d, int x, int y) { return d->OtherAt(24 + x, 12 + y + 1); }},
      {"dy -3 halves to -1", 5, {0x00, 0xFD}, 2,
       [](Decoders* d, int x, int y) { return d->OtherAt(24 + x, 12 + y - 1); }},
      {"dy -1 halves to 0", 5, {0x01, 0xFF}, 2,
       [](Decoders* d, int x, int y) { return d->OtherAt(24 + x + 1, 12 + y); }},
      {"7 line form keeps lines 0, 2, 4 and 6", 7, {0x10, 0x20, 1, 2, 4, 8, 16, 32, 64, 128}, 10,
       [](Decoders*, int x, int y) { return uint8_t(x == 2 * y ? 0x20 : 0x10); }},
  };
  for (const auto& c : cases) {
    Init(8, 8, 1, 1, 2);  // a buffer of half height
    std::vector<uint8_t> stream = c.bytes;
    stream.push_back(0xEE);
    MovieBlockStreams s{stream.data(), uint32_t(stream.size()), 0, nullptr, 0, 0};
    // Halved dy rounds toward zero in the cases below: 3 gives 1, -3 gives -1 and -1 gives 0,
    // while dx stays whole.
    ASSERT_TRUE(DecodeMovieBlock(MovieBlockKind::kHalf, Bufs(), 12 * 64 + 24, c.op, &s)) << c.what;
    EXPECT_EQ(s.mainPos, c.taken) << c.what;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(At(uint32_t(24 + x), uint32_t(12 + y)), c.expect(this, x, y)) << c.what;
    EXPECT_EQ(At(24, 16), Before(24, 16)) << c.what << ": a fifth line was written";
  }
}

TEST_F(Decoders, LineSkipFrameStartsLowerRegionsAtHalfTheLine) {
  // 4 x 4 blocks of 4 lines each: 32-byte rows and 16 lines.
  Init(4, 4, 1, 1, 2);  // 16 lines
  std::vector<uint8_t> map = {0xEE, 0xEE};
  std::vector<uint8_t> data = {1, 2, 3, 4};
  ASSERT_TRUE(DecodeBlockFrameHalf({map.data(), 2}, {data.data(), 4}, 0, 2, 2, 2));
  EXPECT_EQ(MovieVideo.RegionTop, 8u);
  EXPECT_EQ(MovieVideo.RegionLines, 8u);
  EXPECT_EQ(At(0, 8), 1);
  EXPECT_EQ(At(8, 11), 2);
  EXPECT_EQ(At(0, 12), 3);
  EXPECT_EQ(At(8, 15), 4);
  EXPECT_EQ(At(0, 7), Before(0, 7));
  // The full height would leave the half buffer.
  EXPECT_FALSE(DecodeBlockFrameHalf({map.data(), 2}, {data.data(), 4}, 0, 3, 2, 2));
}

struct Block16Case {
  const char* what;
  int op;
  // Each word is stored low byte first ahead of the pattern bytes, so taken counts 2 bytes per
  // word.
  std::vector<uint16_t> words;  // the main stream as 16-bit values
  std::vector<uint8_t> tail;    // pattern bytes after the colours
  uint32_t taken;
  std::function<uint16_t(int, int)> expect;
};

// In 16-bit frames bit 15 of the colour words picks the form in place of the 8-bit value order.
// Whether a colour keeps that bit when written varies with the opcode, as each case name states.
// Opcode 6 copies within the current buffer with signed byte offsets.
TEST_F(Decoders, SixteenBitFlagRules) {
  std::vector<Block16Case> cases = {
      {"7 with P1 = 8020h keeps bit 15", 7, {0x0010, 0x8020}, {1, 2, 4, 8, 16, 32, 64, 128}, 12,
       [](int x, int y) { return uint16_t(x == y ? 0x8020 : 0x0010); }},
      {"7 with 8010h and 8020h clears both", 7, {0x8010, 0x8020}, {0x01, 0x10}, 6,
       [](int x, int y) {
         // The squares form reads two flag bytes; 01h and 10h set bits 0 and 12, squares (0, 0)
         // and (0, 3).
         int k = (y / 2) * 4 + x / 2;
         return uint16_t(k == 0 || k == 12 ? 0x0020 : 0x0010);
       }},
      {"9 squares writes 8012h as 0012h", 9, {0x0010, 0x0011, 0x8012, 0x0013},
       {0xE4, 0x1B, 0x00, 0xC0}, 12,
       [](int x, int y) {
         static const uint16_t c[4] = {0x10, 0x11, 0x12, 0x13};
         // Squares 0 to 3 from E4h, 4 to 7 from 1Bh, and square 15 from the top bits of C0h.
         static const int idx[16] = {0, 1, 2, 3, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3};
         return c[idx[(y / 2) * 4 + x / 2]];
       }},
      {"9 cells two tall clears P0 and P2", 9, {0x8001, 0x8002, 0x8003, 0x0004},
       {0, 0, 0, 0, 0, 0, 0, 0xC0}, 16,
       [](int x, int y) { return uint16_t(y >= 6 && x == 7 ? 0x0004 : 0x0001); }},
      {"8 top and bottom halves clear all four", 8, {0x8001, 0x8002, 0x0000, 0x0000,
                                                     0x8003, 0x8004, 0x0000, 0x8000},
       {}, 16,
       [](int x, int y) { return uint16_t(y < 4 ? 1 : (y == 7 && x == 7 ? 4 : 3)); }},
      {"8 left and right halves keep the second pair", 8,
       {0x8001, 0x0002, 0x0000, 0x0000, 0x0003, 0x8004, 0xFFFF, 0xFFFF}, {}, 16,
       [](int x, int) { return uint16_t(x < 4 ? 1 : 0x8004); }},
      {"10 quadrants written as read", 10,
       {0x0001, 0x8002, 3, 4, 0x5555, 0x5555, 5, 6, 7, 8, 0, 0, 9, 10, 11, 12, 0, 0, 13, 14, 15, 16,
        0, 0},
       {}, 48,
       [](int x, int y) {
         // The first quadrant's 5555h flags give index 1 at every pixel, and P1 keeps bit 15 as
         // 8002h. The other quadrants have zero flags, so they show P0 in the order top-left,
         // bottom-left, top-right, bottom-right.
         if (x < 4 && y < 4) return uint16_t(0x8002);
         return uint16_t(x < 4 ? 5 : y < 4 ? 9 : 13);
       }},
      {"10 halves clear the first colour of each", 10,
       {0x8001, 2, 3, 4, 0, 0, 0, 0, 0x8005, 6, 7, 8, 0, 0, 0, 0}, {}, 32,
       [](int, int y) { return uint16_t(y < 4 ? 1 : 5); }},
      {"6 with FDh 02h copies in the current buffer", 6, {0x02FD}, {}, 2, nullptr},
  };
  for (const Block16Case& c : cases) {
    // 2 bytes per pixel give 128-byte rows, hence the destination 24 * 128 + 24 * 2.
    Init(8, 8, 1, 2);
    std::vector<uint8_t> stream;
    for (uint16_t w : c.words) {
      stream.push_back(uint8_t(w));
      stream.push_back(uint8_t(w >> 8));
    }
    stream.insert(stream.end(), c.tail.begin(), c.tail.end());
    stream.push_back(0xEE);
    MovieBlockStreams s{stream.data(), uint32_t(stream.size()), 0, nullptr, 0, 0};
    const uint32_t dst = 24 * 128 + 24 * 2;
    ASSERT_TRUE(DecodeMovieBlock(MovieBlockKind::k16, Bufs(), dst, c.op, &s)) << c.what;
    EXPECT_EQ(s.mainPos, c.taken) << c.what;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint16_t want;
        if (c.expect) {
          want = c.expect(x, y);
        } else {
          // Opcode 6 with FDh 02h: the source is 3 pixels left and 2 lines down in the snapshot, 2
          // bytes per pixel.
          size_t at = size_t((24 + y + 2) * 128 + (24 + x - 3) * 2);
          want = uint16_t(before[at] | before[at + 1] << 8);
        }
        ASSERT_EQ(At16(uint32_t(24 + x), uint32_t(24 + y)), want) << c.what << " " << x << "," << y;
      }
  }
}

// Opcodes 2 to 4 read the secondary stream; the rest read the main stream after the offset.
TEST_F(Decoders, SixteenBitSecondaryStream) {
  // Two 16-bit blocks side by side: 64-byte rows and 8 lines per block.
  Init(4, 2, 1, 2);
  std::vector<uint8_t> map = {0xE2};
  // Offset 4: the main stream is bytes 2 and 3 (the fill colour), the secondary byte 4.
  std::vector<uint8_t> data = {4, 0, 0x34, 0x12, 0x00};
  // Map E2h decodes block 0 with opcode 2 and block 1 with opcode 14, fill.
  ASSERT_TRUE(DecodeBlockFrame16({map.data(), 1}, {data.data(), 5}, 0, 0, 2, 1));
  // RegionWidth is in bytes: 2 blocks * 8 pixels * 2 bytes = 32.
  EXPECT_EQ(MovieVideo.RegionWidth, 32u);
  EXPECT_EQ(At16(8, 0), 0x1234);
  EXPECT_EQ(At16(15, 7), 0x1234);
  // Block 0 took byte 0 of Table A: 8 pixels right, which held block 1's old pixels.
  size_t at = 16 + 2 * 7 + 3 * 64;
  EXPECT_EQ(At16(7, 3), uint16_t(before[at] | before[at + 1] << 8));
}

class OffsetDecoders : public Decoders {
 protected:
  // Serialises 16-bit entries low byte first, as the decoders read them.
  static std::vector<uint8_t> Words(std::vector<uint16_t> w) {
    std::vector<uint8_t> b;
    for (uint16_t x : w) {
      b.push_back(uint8_t(x));
      b.push_back(uint8_t(x >> 8));
    }
    return b;
  }
};

// With 64-byte rows, each entry here fits a byte offset biased by 4000h for the current buffer or
// C000h for the other. C0C2h is 194 = 3 * 64 + 2, and BFFBh is -5.
TEST_F(OffsetDecoders, EntriesCopyFromTheirBuffers) {
  struct Case {
    const char* what;
    uint16_t entry;
    bool other;
    int dx, dy;
  } cases[] = {
      {"4008h: current buffer, 8 right", 0x4008, false, 8, 0},
      {"C0C2h: other buffer, 3 down and 2 right", 0xC0C2, true, 2, 3},
      {"BFFBh: other buffer, 5 left", 0xBFFB, true, -5, 0},
  };
  for (const Case& c : cases) {
    Init(8, 8);
    std::vector<uint8_t> data = Words({c.entry});
    ASSERT_TRUE(DecodeOffsetFrame({data.data(), uint32_t(data.size())}, 2, 1, 1, 1)) << c.what;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The current-buffer case has no vertical shift, so only dx applies there.
        uint8_t want = c.other ? OtherAt(16 + x + c.dx, 8 + y + c.dy) : Before(16 + x + c.dx, 8 + y);
        ASSERT_EQ(At(uint32_t(16 + x), uint32_t(8 + y)), want) << c.what;
      }
  }
}

TEST_F(OffsetDecoders, RawBlocksComeFirst) {
  Init(8, 8);
  // Entry 0000h makes block 1 raw. Block 0's copy from 8 bytes right then sees block 1's raw
  // pixels, so every raw block is written before any copy runs.
  std::vector<uint8_t> data = Words({0x4008, 0x0000});
  for (int i = 0; i < 64; ++i) data.push_back(uint8_t(100 + i));
  ASSERT_TRUE(DecodeOffsetFrame({data.data(), uint32_t(data.size())}, 0, 0, 2, 1));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(uint32_t(x), uint32_t(y)), 100 + y * 8 + x);
      EXPECT_EQ(At(uint32_t(8 + x), uint32_t(y)), 100 + y * 8 + x);
    }
}

TEST_F(OffsetDecoders, TwoFieldsInterleave) {
  // 3 block rows * 8 lines * 2 fields = 48 lines of 64 bytes.
  Init(8, 3, 2);  // 48 lines
  // 24 zero entries, 12 blocks for each field, followed by 24 raw blocks each filled with its own
  // index.
  std::vector<uint8_t> data(24 * 2, 0);
  for (int b = 0; b < 24; ++b)
    for (int i = 0; i < 64; ++i) data.push_back(uint8_t(b));
  ASSERT_TRUE(DecodeOffsetFrame({data.data(), uint32_t(data.size())}, 0, 0, 4, 3));
  EXPECT_EQ(MovieVideo.RegionLines, 48u);
  // Field 0's blocks take the even lines, field 1's the odd ones.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      for (int y = 0; y < 8; ++y) {
        // Field 0's block r, c starts at line r * 16, with its 8 lines spread two apart.
        EXPECT_EQ(At(uint32_t(c * 8), uint32_t(r * 16 + 2 * y)), r * 4 + c);
        EXPECT_EQ(At(uint32_t(c * 8 + 7), uint32_t(r * 16 + 2 * y + 1)), 12 + r * 4 + c);
      }
  // Column 32 lies past the four decoded block columns.
  EXPECT_EQ(At(32, 0), Before(32, 0));
}

TEST_F(OffsetDecoders, ChangeMapWords) {
  Init(8, 8);
  std::vector<uint8_t> map = Words({0x8000, 0xA000});
  std::vector<uint8_t> entries = Words({0x0000});
  std::vector<uint8_t> raw(64, 0x77);
  // The arguments are the change map, the entries, the raw data, then left, top, width and height
  // in blocks.
  ASSERT_TRUE(DecodeChangedOffsetFrame({map.data(), 4}, {entries.data(), 2}, {raw.data(), 64}, 0,
                                       0, 2, 1));
  // Only block 0 changes here, painted from the raw data.
  EXPECT_EQ(At(0, 0), 0x77);
  EXPECT_EQ(At(7, 7), 0x77);
  EXPECT_EQ(At(8, 0), Before(8, 0));
  // A zero word is passed over.
  Init(8, 8);
  map = Words({0x0000, 0x6000});  // bits 0, 1
  entries = Words({0xC000});
  ASSERT_TRUE(DecodeChangedOffsetFrame({map.data(), 4}, {entries.data(), 2}, {nullptr, 0}, 0, 0,
                                       2, 1));
  EXPECT_EQ(At(0, 0), Before(0, 0));
  // Block 1 takes entry C000h, a zero offset into the other buffer, while block 0 keeps its
  // pixels.
  EXPECT_EQ(At(8, 0), OtherAt(8, 0));
}

// Input the decoders refuse (false: the movie ends as invalid) or pass over, staying inside
// their buffers (the sanitizer build checks that).
TEST_F(Decoders, RefusedInput) {
  struct Case {
    const char* what;
    std::function<bool()> run;
    bool ok;
  };
  // Static so the captureless lambdas below can keep the inputs alive for the length of the decode
  // call.
  static std::vector<uint8_t> m, d, e;
  auto block = [](std::vector<uint8_t> map, std::vector<uint8_t> data, uint32_t l, uint32_t t,
                  uint32_t w, uint32_t h) {
    m = std::move(map);
    d = std::move(data);
    return DecodeBlockFrame({m.data(), uint32_t(m.size())}, {d.data(), uint32_t(d.size())}, l, t, w, h);
  };
  auto block16 = [](std::vector<uint8_t> map, std::vector<uint8_t> data) {
    m = std::move(map);
    d = std::move(data);
    return DecodeBlockFrame16({m.data(), uint32_t(m.size())}, {d.data(), uint32_t(d.size())}, 0, 0, 2, 1);
  };
  auto offsets = [](std::vector<uint8_t> data, uint32_t w, uint32_t h) {
    d = std::move(data);
    return DecodeOffsetFrame({d.data(), uint32_t(d.size())}, 0, 0, w, h);
  };
  // Offsets in map bytes read the low nibble first. Copy cases use block (7, 7), whose 8 x 8 area
  // ends at byte 4095. In a 16-bit record the first two bytes are the secondary offset. In offset
  // frames 3FFFh is one below the 4000h bias, one byte before block (0, 0).
  Case cases[] = {
      {"a map shorter than the region", [&] { return block({0x11}, {}, 0, 0, 4, 1); }, false},
      {"a stream that runs out inside a block", [&] { return block({0xB1}, std::vector<uint8_t>(63, 1), 0, 0, 2, 1); }, false},
      {"a motion copy leaving the buffer", [&] { return block({0x13}, {57}, 0, 0, 2, 1); }, false},
      {"opcode 5 leaving the buffer", [&] { return block({0x15}, {0x80, 0x80}, 0, 0, 2, 1); }, false},
      {"a copy ending at the buffer's last byte", [&] { return block({0x51}, {0, 0}, 6, 7, 2, 1); }, true},
      {"a copy ending one byte past the buffer", [&] { return block({0x51}, {1, 0}, 6, 7, 2, 1); }, false},
      {"a copy from the buffer's first byte", [&] { return block({0x15}, {0, 0}, 0, 0, 2, 1); }, true},
      {"a copy from one byte before the buffer", [&] { return block({0x15}, {0xFF, 0}, 0, 0, 2, 1); }, false},
      {"a region right of the buffer", [&] { return block({0x11}, {}, 7, 0, 2, 1); }, false},
      {"a region below the buffer", [&] { return block({0x11}, {}, 0, 8, 2, 1); }, false},
      {"opcode 6 in a high nibble", [&] { return block({0x61}, {}, 0, 0, 2, 1); }, false},
      {"height 0 decodes nothing", [&] { return block({}, {}, 0, 0, 2, 0); }, true},
      {"16-bit opcode 15", [&] { return block16({0x1F}, {2, 0}); }, false},
      {"a secondary offset outside the record", [&] { return block16({0x12}, {9, 0, 1}); }, false},
      {"a 16-bit stream without its offset", [&] { return block16({0x11}, {2}); }, false},
      {"an offset map shorter than the region", [&] { return offsets({0, 0}, 2, 1); }, false},
      {"raw data shorter than a block", [&] { return offsets({0, 0, 1, 2}, 1, 1); }, false},
      {"an entry pointing before the buffer", [&] { return offsets({0xFF, 0x3F}, 1, 1); }, false},
      {"width 256 in an offset frame", [&] { return offsets(std::vector<uint8_t>(600, 0), 256, 1); }, false},
      {"height 0 in an offset frame", [&] { return offsets({}, 2, 0); }, true},
      {"a change map of zero words to its end", [&] {
         e = {0, 0, 0, 0, 0, 0};
         return DecodeChangedOffsetFrame({e.data(), 6}, {nullptr, 0}, {nullptr, 0}, 0, 0, 1, 1);
       }, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh 8-bit frame. Cases named for 16-bit input or the secondary
    // stream are chosen by substring and rebuilt with 2 bytes per pixel.
    Init(8, 8, 1, 1);
    if (std::string(c.what).find("16-bit") != std::string::npos ||
        std::string(c.what).find("secondary") != std::string::npos)
      Init(8, 8, 1, 2);
    EXPECT_EQ(c.run(), c.ok) << c.what;
  }
  Init(8, 8);
  // A zero-height region must succeed without touching a single byte of the current buffer.
  EXPECT_TRUE(block({0x11}, {}, 0, 0, 2, 0));
  EXPECT_EQ(cur, before) << "height 0 wrote pixels";
}

}  // namespace
