// The movie player's screen copies, frame display, palette helpers and screen modes.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/vga.h"
#include "tests/media/movie_fixture.h"

namespace {

// A screen of plain memory, linear or seen through an emulated bank window of `window`
// bytes that is written back to the memory whenever the bank changes.
struct FakeScreen {
  // The whole screen as one linear array; with a bank window, writes reach it only when the window
  // is flushed.
  std::vector<uint8_t> memory;
  // The bank window that blits write into; empty for linear screens.
  std::vector<uint8_t> window;
  // Index of the bank the window currently shows; the window maps to memory at bank *
  // window.size().
  uint32_t bank = 0;
};
FakeScreen gFake;

// Copies the window back into memory at the current bank, clamped to memory's end: with 8192 bytes
// of memory and a 4096-byte window, bank 1 copies all 4096 bytes and bank 2 copies none.
void FlushFakeWindow() {
  size_t at = size_t(gFake.bank) * gFake.window.size();
  size_t n = std::min(gFake.window.size(), gFake.memory.size() - std::min(at, gFake.memory.size()));
  std::copy_n(gFake.window.begin(), n, gFake.memory.begin() + long(at));
}

// Flushes the old bank before switching so writes already made are not lost, then zeroes the
// window and loads the new bank's bytes; the zeroing leaves any part past memory's end as 0.
void FakeBankSwitch(uint32_t, uint32_t bank) {
  FlushFakeWindow();
  gFake.bank = bank;
  size_t at = size_t(bank) * gFake.window.size();
  std::fill(gFake.window.begin(), gFake.window.end(), 0);
  size_t n = std::min(gFake.window.size(), gFake.memory.size() - std::min(at, gFake.memory.size()));
  std::copy_n(gFake.memory.begin() + long(at), n, gFake.window.begin());
}

// Describes a linear screen whose pitch is width * bpp and whose window is the whole memory, with
// no bank switch routine; bpp 2 marks the screen as 15-bit.
void LinearScreen(uint32_t width, uint32_t height, uint32_t bpp = 1) {
  gFake.memory.assign(size_t(width) * height * bpp, 0);
  DescribeMovieScreenBanked(width, height, width * bpp, 0, gFake.memory.data(),
                            uint32_t(gFake.memory.size()), 0, nullptr, bpp == 2,
                            gFake.memory.size());
}

// Describes a one-byte-per-pixel screen seen only through a window of windowSize bytes, switched
// by FakeBankSwitch; memory holds the truth only after FlushFakeWindow.
void BankedScreen(uint32_t width, uint32_t height, uint32_t windowSize) {
  gFake.memory.assign(size_t(width) * height, 0);
  gFake.window.assign(windowSize, 0);
  gFake.bank = 0;
  DescribeMovieScreenBanked(width, height, width, 0, gFake.window.data(), windowSize,
                            windowSize, FakeBankSwitch, 0, gFake.memory.size());
}

// Reads memory directly, so on a banked screen the current window must be flushed first.
uint8_t At(uint32_t x, uint32_t y) { return gFake.memory[size_t(y) * MovieScreen.Pitch + x]; }

// Values start at 1 and wrap through 0 after 255, so Ramp(64) has no zero bytes and a nonzero
// count equals the bytes written.
std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t(1));
  return v;
}

using MovieScreenTest = MovieTest;

// Flag 2 doubles the destination line and steps by two (y 5 gives 10, 12, 14, 16), flag 1 adds one
// more (11, 13, …), and 3 lands like 1; the 64 nonzero bytes show that the lines in between stay
// untouched.
TEST_F(MovieScreenTest, RegionLinesForDisplayFlags) {
  struct Case {
    uint32_t flags;
    std::vector<uint32_t> lines;
  } cases[] = {{0, {5, 6, 7, 8}}, {2, {10, 12, 14, 16}}, {1, {11, 13, 15, 17}},
               {3, {11, 13, 15, 17}}};
  std::vector<uint8_t> buf = Ramp(16 * 4);
  for (const Case& c : cases) {
    // A fresh zeroed screen for each case, so the count sees only this case's copy.
    LinearScreen(64, 32);
    BlitMovieRegion(buf.data(), 16, 4, 0, 0, 16, 4, 10, 5, c.flags);
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(At(10, c.lines[i]), buf[i * 16]) << "flags " << c.flags << " line " << i;
      EXPECT_EQ(At(25, c.lines[i]), buf[i * 16 + 15]);
    }
    int filled = 0;
    for (uint8_t b : gFake.memory) filled += b != 0;
    EXPECT_EQ(filled, 64) << "flags " << c.flags;
  }
}

TEST_F(MovieScreenTest, RightHalfLandsOverTheLeftWithFlags) {
  LinearScreen(64, 32);
  std::vector<uint8_t> buf = Ramp(32 * 2);
  // Copies 8 bytes from source x 16; the destination starts at x 10, not 10 + 16, so byte 26 stays
  // 0.
  BlitMovieRegion(buf.data(), 32, 2, 16, 0, 8, 1, 10, 0, 2);
  EXPECT_EQ(At(10, 0), buf[16]);
  EXPECT_EQ(At(26, 0), 0);
}

TEST_F(MovieScreenTest, StretchThreeToFour) {
  LinearScreen(64, 4);
  // Stretch is player state, so it is set back to 4 after the copy.
  SetMovieStretch(3);
  std::vector<uint8_t> buf(32);
  std::iota(buf.begin(), buf.end(), uint8_t(0));
  BlitMovieRegion(buf.data(), 32, 1, 0, 0, 28, 1, 0, 0, 0);
  SetMovieStretch(4);
  // Each group of four screen bytes repeats the previous group's last source byte (3 at offsets 3
  // and 4), so the source advances three bytes per four written.
  std::vector<uint8_t> expected = {0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10,
                                   11, 12, 12, 13, 14, 15, 15, 16, 17, 18, 18, 19, 20, 21};
  EXPECT_EQ(std::vector<uint8_t>(gFake.memory.begin(), gFake.memory.begin() + 28), expected);
}

// Every copy on a 4 KB bank window gives the linear screen's result.
TEST_F(MovieScreenTest, BankedEqualsLinear) {
  std::vector<uint8_t> buf = Ramp(64 * 32);
  auto run = [&](int copy) {
    switch (copy) {
      // The 16-byte line starts at 4086, so 10 bytes go into bank 0 and 6 into bank 1.
      case 0:  // a 16-byte line 10 bytes before the window's end: 4096 - 10 = 64 * 63 + 54
        BlitMovieRegion(buf.data(), 64, 32, 0, 0, 16, 3, 54, 63, 0);
        break;
      case 1:
        BlitMovieRegion(buf.data(), 64, 32, 0, 0, 16, 3, 54, 31, 2);
        break;
      case 2:
        // Entry 1 is the first ramp value, so a nonzero colour guarantees the 15-bit copy writes
        // visible bytes.
        MovieColourTable[1] = 0x1234;
        BlitMovieRegion15(buf.data(), 64, 32, 0, 0, 8, 3, 11, 63, 0);
        break;
      case 3: {
        // The changed-block copy reads the player's video state, so it is filled by hand here and
        // reset to its defaults afterwards for the next run and later tests.
        MovieVideo.FieldCount = 2;
        MovieVideo.RowBytes = 64;
        MovieVideo.Current = buf.data();
        MovieVideo.BufferSize = uint32_t(buf.size());
        std::vector<uint8_t> map = {0x55, 0x5A, 0x55, 0x5A};  // bits 0101 1010 0101 01..
        BlitMovieChangedBlocks(0, 0, 0, 8, 2, map.data(), uint32_t(map.size()), 0, 60);
        MovieVideo = MovieVideoState{};
        break;
      }
    }
  };
  for (int copy = 0; copy < 4; ++copy) {
    LinearScreen(64, 128);
    run(copy);
    // The linear result is the reference the banked run must match byte for byte.
    std::vector<uint8_t> linear = gFake.memory;
    BankedScreen(64, 128, 4096);
    run(copy);
    // The last bank was never switched away from, so its window is written back before comparing.
    FlushFakeWindow();
    EXPECT_EQ(gFake.memory, linear) << "copy " << copy;
    int filled = 0;
    for (uint8_t b : linear) filled += b != 0;
    // Guards against both screens being all zero, which would make the comparison pass without
    // testing anything.
    EXPECT_GT(filled, 0) << "copy " << copy;
  }
}

TEST_F(MovieScreenTest, FifteenBitEntryLandsAtTwiceTheX) {
  LinearScreen(64, 8, 2);
  MovieColourTable[0] = 0x1000;
  std::vector<uint8_t> buf(16, 0);
  // Entry 0 maps to 0x1000, stored little-endian at byte 2 * (6 + 4) = 20: low byte 0x00, then
  // 0x10.
  BlitMovieRegion15(buf.data(), 16, 1, 4, 0, 1, 1, 6, 0, 0);
  EXPECT_EQ(gFake.memory[2 * (6 + 4)], 0x00);
  EXPECT_EQ(gFake.memory[2 * (6 + 4) + 1], 0x10);
}

TEST_F(MovieScreenTest, CopiesStopAtTheEndOfScreenMemory) {
  LinearScreen(64, 8);
  std::vector<uint8_t> buf = Ramp(64 * 16);
  // Sixteen lines on every second line of an 8-line screen: what lies past it is dropped.
  BlitMovieRegion(buf.data(), 64, 16, 0, 0, 64, 16, 0, 0, 1);
  EXPECT_EQ(At(0, 7), buf[3 * 64]);
}

// Centring through both display operations on a 640 x 480 screen.
TEST_F(MovieScreenTest, Centring) {
  struct Case {
    uint32_t cols, sixteen;
    bool changed;
    // Rows are 8 bytes per column (16 when 15-bit), so 40 columns give (640 - 320) / 2 = 160, and
    // 15-bit gives (1280 - 640) / 2 = 320; for 37 columns of 296 bytes, the frame path starts at
    // 176 and the changed-block path at 172.
    uint32_t expectedByte;
  } cases[] = {
      {40, 0, false, 160}, {40, 0, true, 160}, {37, 0, false, 176},
      {37, 0, true, 172},  {40, 1, false, 320}, {40, 1, true, 320},
  };
  for (const Case& c : cases) {
    LinearScreen(640, 480, c.sixteen ? 2 : 1);
    ASSERT_EQ(InitMovieVideoBuffers(c.cols, 1, 1, c.sixteen), 1);
    std::fill(MovieVideo.Current, MovieVideo.Current + MovieVideo.BufferSize, 9);
    MovieVideo.RegionWidth = MovieVideo.RowBytes;
    MovieVideo.RegionLines = 8;
    // Every bit set, so every block counts as changed.
    std::vector<uint8_t> map = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (c.changed)
      ShowMovieChangedBlocks(-1, 0, map.data(), uint32_t(map.size()));
    else
      ShowMovieFrame(-1, 0, 0);
    uint32_t first = 0;
    while (first < MovieScreen.Pitch && gFake.memory[first] == 0) ++first;
    EXPECT_EQ(first, c.expectedByte) << c.cols << " columns, changed " << c.changed;
    ReleaseMovieVideoBuffers();
  }
}

TEST_F(MovieScreenTest, DisplayFlagsThroughShowFrame) {
  struct Case {
    uint32_t flags, line;
  } cases[] = {{2, 10}, {3, 11}};
  for (const Case& c : cases) {
    LinearScreen(640, 64);
    ASSERT_EQ(InitMovieVideoBuffers(4, 1, 1, 0), 1);
    std::fill(MovieVideo.Current, MovieVideo.Current + MovieVideo.BufferSize, 9);
    MovieVideo.RegionWidth = 32;
    MovieVideo.RegionLines = 8;
    ShowMovieFrame(0, 5, c.flags);
    uint32_t line = 0;
    while (line < 64 && At(0, line) == 0) ++line;
    EXPECT_EQ(line, c.line) << c.flags;
    ReleaseMovieVideoBuffers();
  }
}

TEST_F(MovieScreenTest, VideoBufferGeometry) {
  LinearScreen(640, 480);
  struct Case {
    uint8_t version;
    // Row bytes are 8 per column, doubled for 15-bit (10 gives 80 or 160); lines are 8 per row,
    // times the field count (5 rows, 2 fields: 80).
    uint32_t fields, sixteen, rowBytes, lines;
  } cases[] = {{0, 1, 0, 80, 40}, {1, 1, 0, 80, 40}, {2, 2, 1, 160, 80}};
  for (const Case& c : cases) {
    MovieWriter w;
    w.BeginChunk();
    w.VideoBuffers(10, 5, uint16_t(c.fields), uint16_t(c.sixteen), c.version);
    w.EndOfChunk();
    EndTestMovie(w);
    Load(w.Bytes());
    // The buffers are set up only when the first chunk is stepped, hence one StepMovie.
    ASSERT_EQ(PrepMovie(0, 0, 0, 0), 0);
    StepMovie();
    EXPECT_EQ(MovieVideo.FieldCount, c.fields) << int(c.version);
    EXPECT_EQ(MovieVideo.HiColour, c.sixteen);
    EXPECT_EQ(MovieVideo.RowBytes, c.rowBytes);
    EXPECT_EQ(MovieVideo.BufferLines, c.lines);
  }
  // The row table and a buffer that already holds the size keeps its contents.
  ASSERT_EQ(InitMovieVideoBuffers(16, 2, 1, 0), 1);
  // 16 columns give 128-byte rows; entries from 128 up hold negative offsets, so index 128 gives
  // -128 rows.
  EXPECT_EQ(MovieRowTable[127], 127 * 128);
  EXPECT_EQ(MovieRowTable[128], -128 * 128);
  MovieVideo.Current[7] = 42;
  // A second call with the same size keeps the buffer, shown by byte 7 keeping 42.
  ASSERT_EQ(InitMovieVideoBuffers(16, 2, 1, 0), 1);
  EXPECT_EQ(MovieVideo.Current[7], 42);
}

TEST_F(MovieScreenTest, PaletteHelpers) {
  LinearScreen(64, 8, 2);
  MoviePalette[3] = 63;
  MoviePalette[4] = 62;
  MoviePalette[5] = 1;
  BuildMovieColourTable();
  // Entry 1 is (63, 62, 1); halving each to five bits and packing red, green, blue from high to
  // low gives 0x7C00 | 0x3E0 | 0 = 0x7FE0.
  EXPECT_EQ(MovieColourTable[1], 0x7FE0);

  const uint8_t b[6] = {10, 4, 5, 0, 0, 0};
  ASSERT_TRUE(MakeMovieGradient(b));
  const int blues[5] = {0, 9, 19, 29, 39};
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(MoviePalette[3 * (10 + j)], 0);
    EXPECT_EQ(MoviePalette[3 * (10 + j) + 2], blues[j]);
    EXPECT_EQ(MoviePalette[3 * (15 + j)], 21);
  }
}

TEST_F(MovieScreenTest, PaletteUploadStopsAtEntry255) {
  ASSERT_EQ(SetMovieScreenMode(0x101), 1);
  std::vector<uint8_t> pal(768 + 30, 33);
  // The buffer has 30 spare bytes, so reading 10 entries from 250 stays inside it; only 250 to 255
  // may change.
  UploadMoviePaletteRange(pal.data(), 250, 10);
  EXPECT_EQ(VgaDac()[3 * 255], 33);
  EXPECT_EQ(VgaDac()[3 * 249], 0);
  EXPECT_EQ(VgaDac()[0], 0) << "the index wrapped to entry 0";
}

TEST_F(MovieScreenTest, PackedPalette) {
  std::fill(MoviePalette, MoviePalette + 768, 5);
  std::vector<uint8_t> zeros(32, 0);
  // 32 mask bytes cover 256 entries; an all-zero mask consumes exactly those 32 bytes and leaves
  // the palette alone.
  EXPECT_EQ(UnpackMoviePalette(zeros.data(), 32), 32);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(MoviePalette[i], 5);
  std::vector<uint8_t> one(32, 0);
  // Bit 2 of mask byte 1 is entry 8 + 2 = 10; its triple follows that mask byte, giving 32 + 3 =
  // 35 bytes read and palette bytes 30 to 32.
  one[1] = 0x04;  // entry 10
  one.insert(one.begin() + 2, {1, 2, 3});
  EXPECT_EQ(UnpackMoviePalette(one.data(), uint32_t(one.size())), 35);
  EXPECT_EQ(MoviePalette[30], 1);
  EXPECT_EQ(MoviePalette[32], 3);
}

TEST_F(MovieScreenTest, ModesOnTheStandIn) {
  ASSERT_EQ(SetMovieScreenMode(0x101), 1);
  EXPECT_EQ(MovieScreen.Width, 640u);
  EXPECT_EQ(MovieScreen.Height, 480u);
  EXPECT_NE(MovieScreen.BankSwitch, nullptr);
  EXPECT_EQ(MovieScreen.WindowSize, 65536u);
  ASSERT_EQ(SetMovieScreenMode(19), 1);
  EXPECT_EQ(MovieScreen.Width, 320u);
  EXPECT_EQ(MovieScreen.Height, 200u);
  EXPECT_EQ(MovieScreen.BankSwitch, nullptr);
  ASSERT_EQ(SetMovieScreenMode(-2), 1);
  EXPECT_EQ(MovieScreen.Width, 320u);
  MovieScreen.Width = 1;
  ASSERT_EQ(SetMovieScreenMode(-1), 1);
  // -1 leaves the described screen alone and only sets gMovieMayChooseMode.
  EXPECT_EQ(MovieScreen.Width, 1u) << "-1 only marks";
  EXPECT_TRUE(gMovieMayChooseMode);
  ASSERT_EQ(SetMovieScreenMode(0x100), 1);
  EXPECT_EQ(MovieScreen.Width, 640u);
  EXPECT_EQ(MovieScreen.Height, 400u);
  ASSERT_EQ(SetMovieScreenMode(0), 1);
  EXPECT_EQ(MovieScreen.Height, 480u);
  // The same mode number as 0x101 with the high bit set gives half the height.
  ASSERT_EQ(SetMovieScreenMode(int16_t(0x8101)), 1);
  EXPECT_EQ(MovieScreen.Height, 240u);
}

TEST_F(MovieScreenTest, TweakTimingTables) {
  struct Case {
    int a[15];
    uint8_t misc;
    uint8_t crtc[24];
  } cases[] = {
      {{0, 0, 0, 0, 248, 264, 248, 100, 0, 77, 380, 320, 350, 0, 1},
       0xA3,
       {0x5F, 0x3D, 0x3D, 0x82, 0x4D, 0x99, 0x12, 0x3E, 0x00, 0x40, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x31, 0x7C, 0xBE, 0x07, 0x1F, 0x40, 0x07, 0x12, 0xE3}},
      {{0, 0, 0, 0, 224, 288, 224, 0, 0, 77, 400, 360, 480, 0, 1},
       0xE7,
       {0x6B, 0x37, 0x37, 0x8E, 0x4D, 0x99, 0x12, 0x3E, 0x00, 0x40, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x31, 0x90, 0x92, 0x1F, 0x1C, 0x40, 0x1F, 0x12, 0xE3}},
      {{0, 0, 0, 0, 288, 448, 288, 100, 0, 82, 480, 320, 240, 0, 1},
       0xE3,
       {0x5F, 0x47, 0x47, 0x82, 0x52, 0x9E, 0x12, 0x3E, 0x00, 0xC0, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x31, 0xE0, 0xA2, 0xBF, 0x24, 0x40, 0xBF, 0x12, 0xE3}},
      {{0, 0, 0, 0, 320, 480, 640, 100, 0, 82, 480, 320, 480, 0, 1},
       0xE3,
       {0x5F, 0x4F, 0x4F, 0x82, 0x52, 0x9E, 0x12, 0x3E, 0x00, 0x40, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x31, 0xE0, 0xA2, 0xDF, 0x50, 0x40, 0xDF, 0x12, 0xE3}},
  };
  for (const Case& c : cases) {
    // Each array gives a misc output value and 24 CRTC registers; failures name a[4] to tell the
    // cases apart.
    VgaTiming t = BuildVgaTiming(c.a);
    EXPECT_EQ(t.misc, c.misc) << c.a[4];
    for (int i = 0; i < 24; ++i) EXPECT_EQ(t.crtc[i], c.crtc[i]) << c.a[4] << " register " << i;
  }
}

}  // namespace

namespace {
// The registers kept by the VGA registers after a tweaked mode and after the 400-line re-timing.
TEST_F(MovieScreenTest, TweakedModeRegistersOnTheStandIn) {
  ASSERT_EQ(SetMovieScreenMode(-3), 1);
  // The registers match the first timing case, and the screen takes its size from that case's a[4]
  // and a[5].
  const uint8_t expected[24] = {0x5F, 0x3D, 0x3D, 0x82, 0x4D, 0x99, 0x12, 0x3E,
                                0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x31,
                                0x7C, 0xBE, 0x07, 0x1F, 0x40, 0x07, 0x12, 0xE3};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(VgaCrtRegister(i), expected[i]) << i;
  EXPECT_EQ(VgaMiscOutput(), 0xA3);
  EXPECT_EQ(VgaSequencerRegister(4), 0x0E);
  EXPECT_EQ(MovieScreen.Width, 248u);
  EXPECT_EQ(MovieScreen.Height, 264u);

  // Switching to 0x100 afterwards must rewrite only these CRTC registers and the misc output's top
  // bits.
  ASSERT_EQ(SetMovieScreenMode(0x100), 1);
  struct Reg {
    int index;
    uint8_t value;
  } regs[] = {{6, 0xAE}, {0x10, 0x98}, {0x12, 0x8F}, {0x15, 0x8F}, {0x16, 0xAE}};
  for (const Reg& r : regs) EXPECT_EQ(VgaCrtRegister(r.index), r.value) << r.index;
  EXPECT_EQ(VgaMiscOutput() & 0xC0, 0x40);
}
}  // namespace

namespace {
// Mode 19 draws through the fixed window at A000h.
TEST_F(MovieScreenTest, Mode19DrawsAtA000) {
  ASSERT_EQ(SetMovieScreenMode(19), 1);
  std::vector<uint8_t> buf(16, 0x5A);
  BlitMovieRegion(buf.data(), 16, 1, 0, 0, 16, 1, 8, 2, 0);
  EXPECT_EQ(DpmiFirstMegabyte()[0xA0000 + 2 * 320 + 8], 0x5A);
  EXPECT_EQ(DpmiFirstMegabyte()[0xA0000 + 2 * 320 + 24], 0);
}
}  // namespace

namespace {
// The 15-bit modes, the removal seam, the memory and the display of other modes.
TEST_F(MovieScreenTest, FifteenBitModesOnTheStandIn) {
  EXPECT_EQ(VgaControllerInfoBlock()[18], 16) << "1 MB of video memory in 64 KB blocks";
  struct Case {
    int16_t code;
    uint16_t removed;
    int ok;
    int mode;
    uint32_t width, height, pitch;
  } cases[] = {
      {0x110, 0, 1, 0x110, 640, 480, 1280},
      {0x10D, 0, 1, 0x10D, 320, 200, 640},
      {0x10D, 0x10D, 1, 0x110, 640, 480, 1280},
      {0x110, 0x110, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case begins with the same calls the test ends with, so the removal and the mode chosen
    // by the previous case don't carry over.
    VgaRemoveMode(0);
    if (c.removed) VgaRemoveMode(c.removed);
    ForgetMovieScreenMode();
    ASSERT_EQ(SetMovieScreenMode(c.code), c.ok) << std::hex << c.code << " " << c.removed;
    if (!c.ok) continue;
    EXPECT_EQ(VgaCurrentMode(), c.mode);
    EXPECT_EQ(MovieScreen.Width, c.width);
    EXPECT_EQ(MovieScreen.Height, c.height);
    EXPECT_EQ(MovieScreen.Pitch, c.pitch);
    EXPECT_EQ(MovieScreen.HiColourScreen, 1u);
  }
  // A removed mode leaves the controller's list.
  VgaRemoveMode(0x10D);
  // The mode list is little-endian 16-bit numbers ending at 0xFFFF.
  const uint8_t* list = VgaControllerInfoBlock() + 34;
  for (int i = 0; list[2 * i] != 0xFF || list[2 * i + 1] != 0xFF; ++i)
    EXPECT_NE(list[2 * i] | list[2 * i + 1] << 8, 0x10D);
  VgaRemoveMode(0);
}

TEST_F(MovieScreenTest, DisplayShowsEachModeAtItsOwnSize) {
  // 15-bit: a pure red pixel at (1, 0) of mode 10Dh shows as a 2 x 2 square, the 320 x 200
  // picture doubled and centred (40 black lines above).
  ASSERT_EQ(SetMovieScreenMode(0x10D), 1);
  std::vector<uint8_t> line = {0x00, 0x00, 0x00, 0x7C};
  BlitMovieRegion(line.data(), 4, 1, 0, 0, 4, 1, 0, 0, 0);
  std::vector<uint8_t> rgb = DisplayFrameRgb();
  auto px = [&](int x, int y) { return rgb.data() + (size_t(y) * 640 + size_t(x)) * 3; };
  EXPECT_EQ(px(2, 40)[0], 255);
  EXPECT_EQ(px(3, 41)[0], 255);
  EXPECT_EQ(px(3, 41)[1], 0);
  EXPECT_EQ(px(1, 40)[0], 0);
  EXPECT_EQ(px(2, 39)[0], 0);
  // 8-bit mode 13h through the DAC.
  ASSERT_EQ(SetMovieScreenMode(19), 1);
  UploadMoviePaletteRange(TestPalette().data(), 0, 256);
  std::vector<uint8_t> one = {200, 200, 200, 200};
  BlitMovieRegion(one.data(), 4, 1, 0, 0, 4, 1, 0, 0, 0);
  rgb = DisplayFrameRgb();
  // Entry 200 of the test palette has red 200 / 4 = 50 and blue 200 % 64 = 8, passed through
  // DacToRgb.
  EXPECT_EQ(px(0, 40)[0], DacToRgb(200 / 4));
  EXPECT_EQ(px(1, 41)[2], DacToRgb(200 % 64));
}

// Function 4F07h moves the display start: the second page of mode 101h is shown.
TEST_F(MovieScreenTest, DisplayStartShowsTheSecondPage) {
  ASSERT_EQ(SetMovieScreenMode(0x101), 1);
  UploadMoviePaletteRange(TestPalette().data(), 0, 256);
  std::vector<uint8_t> one = {200, 200, 200, 200};
  BlitMovieRegion(one.data(), 4, 1, 0, 0, 4, 1, 4, 480 + 3, 0);
  ASSERT_EQ(VesaSetDisplayStart(0, 480), 1);
  uint32_t column = 9, row = 9;
  VgaDisplayStart(&column, &row);
  EXPECT_EQ(row, 480u);
  std::vector<uint8_t> rgb = DisplayFrameRgb();
  EXPECT_EQ(rgb[(3 * 640 + 5) * 3], DacToRgb(200 / 4));
  ASSERT_EQ(VesaSetDisplayStart(0, 0), 1);
  rgb = DisplayFrameRgb();
  // Back on page 0 the same spot holds entry 0, whose red is 0.
  EXPECT_EQ(rgb[(3 * 640 + 5) * 3], DacToRgb(0));
}

// Page flipping by the player: each frame is drawn on the hidden page, which is then shown.
TEST_F(MovieScreenTest, AutomaticPagesFlipTheDisplayStart) {
  SetMovieAutoPages(1);
  MovieWriter w;
  BeginTestMovie(w, 4, 4);
  for (int f = 0; f < 3; ++f) {
    w.BeginChunk();
    w.OpcodeMap({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    w.BlockFrame(0, 0, 4, 4, false, std::vector<uint8_t>(16, uint8_t(10 + f)));
    w.ShowFrame(0, 0);
    w.EndOfChunk();
  }
  EndTestMovie(w);
  std::vector<uint32_t> lines;
  // Static because only a captureless lambda converts to the observer's function pointer.
  static std::vector<uint32_t>* seen;
  seen = &lines;
  SetDisplayPresentObserver([] {
    uint32_t c, l;
    VgaDisplayStart(&c, &l);
    seen->push_back(l);
  });
  // Presenting from the poll records the display start line while the movie plays.
  SetMoviePoll([] {
    DisplayPresentNow();
    return 0;
  });
  EXPECT_EQ(Play(w.Bytes()), 0);
  SetDisplayPresentObserver(nullptr);
  SetMovieAutoPages(0);
  SetMoviePages(0, 0, 0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[0], lines[1]);
  EXPECT_EQ(lines[0], lines[2]);
  EXPECT_TRUE(lines[0] == 480 || lines[1] == 480);
}
}  // namespace
