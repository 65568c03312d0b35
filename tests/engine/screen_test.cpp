#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/cursor.h"
#include "engine/screen.h"
#include "engine/timebase.h"
#include "media/sound.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/vga.h"
#include "tests/engine/screen_fixture.h"

namespace {
using ScreenTest = ScreenFixture;

// The screen as the display shows it, 640 bytes a row.
uint8_t FramePixel(int x, int y) { return VgaFrame()[y * VgaBytesPerLine() + x]; }

void FillPattern(int s) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) gSurfaces[s].pixels[y * 640 + x] = uint8_t(x * 7 + y * 13);
}

TEST_F(ScreenTest, InitClearsTheScreenAndLeavesTextMode) {
  EXPECT_EQ(gTextMode, 0);
  EXPECT_EQ(VgaCurrentMode(), kVesaMode640x480);
  EXPECT_TRUE(DisplayIsOpen());
  EXPECT_EQ(FramePixel(639, 479), 0);
  EXPECT_EQ(ScreenShutdown(), 0);
  EXPECT_EQ(gTextMode, 1);
  EXPECT_EQ(VgaCurrentMode(), kTextMode);
  EXPECT_EQ(VgaTextCharsWritten(), 2000);
  EXPECT_EQ(ScreenShutdown(), 0);  // a second shutdown does nothing
}

TEST(ScreenShutdownText, BlanksTheTextScreenInItsAttribute) {
  struct Case {
    uint16_t pageSize;
    uint8_t attribute;
    int chars;
  } cases[] = {{4000, 0x07, 2000}, {8000, 0x1E, 4000}};  // 25 and 50 lines
  // The BIOS's text page size is put back afterwards: later tests find the text screen as the
  // machine started it.
  uint8_t* low = DpmiFirstMegabyte();
  struct PageSizeKept {
    uint8_t* at;
    uint8_t bytes[2] = {at[0], at[1]};
    ~PageSizeKept() {
      at[0] = bytes[0];
      at[1] = bytes[1];
    }
  } kept{low + kBiosTextPageSizeAddr};
  for (const Case& c : cases) {
    UseTestClock(1000000000ull);
    gLowMemBase = DpmiFirstMegabyte();
    low[kBiosTextPageSizeAddr] = uint8_t(c.pageSize);
    low[kBiosTextPageSizeAddr + 1] = uint8_t(c.pageSize >> 8);
    low[kVgaTextAddress] = 'A';
    low[kVgaTextAddress + 1] = c.attribute;
    ASSERT_EQ(ScreenInit(), 0);
    low[kVgaTextAddress + 1] = 0x4F;  // what graphics mode left behind
    ASSERT_EQ(ScreenShutdown(), 0);
    EXPECT_EQ(VgaTextCharsWritten(), c.chars) << c.pageSize;
    EXPECT_EQ(low[kVgaTextAddress], ' ');
    EXPECT_EQ(low[kVgaTextAddress + 1], c.attribute);
    EXPECT_EQ(low[kVgaTextAddress + 2 * (c.chars - 1) + 1], c.attribute);
  }
}

TEST(ScreenWithoutInit, ShutdownIsANoOp) {
  EXPECT_EQ(ScreenShutdown(), 0);
  EXPECT_EQ(gTextMode, 1);
}

TEST_F(ScreenTest, RowSplitAcrossBanks) {
  // Row 102 starts at offset 65,280: 256 bytes in bank 0, 384 in bank 1.
  FillPattern(2);
  int moves = VgaWindowMoves();
  Rect r = {0, 102, 640, 103};
  ASSERT_EQ(BlitToScreen(2, &r), 0);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(FramePixel(x, 102), uint8_t(x * 7 + 102 * 13)) << x;
  EXPECT_LE(VgaWindowMoves() - moves, 2);
  uint8_t row[640];
  ASSERT_EQ(ReadScreenRow(row, 102, 0, 640), 0);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(row[x], uint8_t(x * 7 + 102 * 13));
}

TEST_F(ScreenTest, FullScreenCopySelectsEachBankOnce) {
  FillPattern(2);
  int moves = VgaWindowMoves();
  BlitToScreen(2, nullptr);
  EXPECT_EQ(VgaWindowMoves() - moves, 5);  // banks 0 to 4, once each
  ClearSurface(1, 0);
  BlitFromScreen(1, nullptr);
  EXPECT_EQ(std::memcmp(gSurfaces[1].pixels, gSurfaces[2].pixels, kFullSurfaceBytes), 0);
  EXPECT_EQ(ScreenGetPixel(320, 200), uint8_t(320 * 7 + 200 * 13));
}

TEST_F(ScreenTest, PixelsAndClearGoThroughTheBanks) {
  ScreenPutPixel(639, 479, 9);
  ScreenPutPixel(0, 0, 8);
  EXPECT_EQ(FramePixel(639, 479), 9);
  EXPECT_EQ(ScreenGetPixel(639, 479), 9);
  EXPECT_EQ(ScreenGetPixel(0, 0), 8);
  ScreenClear(3);
  EXPECT_EQ(FramePixel(639, 479), 3);
  EXPECT_EQ(FramePixel(0, 300), 3);
}

// Puts the simulated card's test controls back as they came, so that the tests after one
// that changed them meet the usual card.
struct CardControlsRestored {
  ~CardControlsRestored() {
    VgaSetFailingFunction(0);
    VgaSetGranularity(64);
    VgaSetSeparateWindows(false);
    VgaRemoveMode(0);  // also builds the information blocks afresh
  }
};

TEST(ScreenGranularity, BankMultiplierFromTheGranularity) {
  CardControlsRestored restore;
  UseTestClock(1000000000ull);
  gLowMemBase = DpmiFirstMegabyte();
  VgaSetGranularity(4);
  ASSERT_EQ(ScreenInit(), 0);
  EXPECT_EQ(ScreenBankMultiplier(), 16);
  SetBank(2, 0);
  EXPECT_EQ(VgaWindowPosition(0), 32);
  // Copies still land where they belong with the finer window positions.
  for (int i = 0; i < kFullSurfaceBytes; ++i) gSurfaces[2].pixels[i] = uint8_t(i % 251);
  BlitToScreen(2, nullptr);
  for (int i = 0; i < kFullSurfaceBytes; i += 997) ASSERT_EQ(VgaFrame()[i], uint8_t(i % 251)) << i;
  ScreenShutdown();
}

TEST(ScreenSeparateWindows, ReadsUseWindowB) {
  CardControlsRestored restore;
  UseTestClock(1000000000ull);
  gLowMemBase = DpmiFirstMegabyte();
  VgaSetSeparateWindows(true);
  ASSERT_EQ(ScreenInit(), 0);
  ScreenPutPixel(100, 300, 77);  // bank 2
  ScreenPutPixel(5, 5, 66);      // bank 0
  EXPECT_EQ(ScreenGetPixel(100, 300), 77);
  EXPECT_EQ(VgaWindowPosition(1), 2);
  EXPECT_EQ(ScreenGetPixel(5, 5), 66);
  ScreenShutdown();
}

TEST(ScreenModeChecks, LastFailingTestGivesTheCode) {
  CardControlsRestored restore;
  UseTestClock();
  gLowMemBase = DpmiFirstMegabyte();
  ASSERT_EQ(ScreenInit(), 0);
  struct Case {
    int offset;
    uint8_t value;
    int result;
  } cases[] = {
      {0, 0x01, 4},   // not colour graphics
      {2, 0x03, 5},   // window A not writable, no window B to pair with
      {9, 0xB0, 6},   // segment B000h
      {4, 0, 7},      // granularity 0
      {4, 65, 7},     // granularity above 64
      {6, 32, 8},     // window of 32 KB
  };
  for (const Case& c : cases) {
    uint8_t saved = VgaModeInfoBlock()[c.offset];
    VgaModeInfoBlock()[c.offset] = c.value;
    EXPECT_EQ(VesaCheckMode(kVesaMode640x480), c.result) << "offset " << c.offset;
    VgaModeInfoBlock()[c.offset] = saved;
  }
  // Several faults: the window size is tested last.
  VgaModeInfoBlock()[9] = 0xB0;
  VgaModeInfoBlock()[6] = 32;
  EXPECT_EQ(VesaCheckMode(kVesaMode640x480), 8);
  VgaModeInfoBlock()[9] = 0xA0;
  VgaModeInfoBlock()[6] = 64;
  EXPECT_EQ(VesaCheckMode(kVesaMode640x480), 0);
  EXPECT_EQ(VesaCheckMode(0x103), 1);  // the BIOS offers no information for it

  EXPECT_EQ(VesaCheckController(), 0);
  VgaControllerInfoBlock()[0] = 'X';
  EXPECT_EQ(VesaCheckController(), 3);
  VgaControllerInfoBlock()[0] = 'V';
  VgaControllerInfoBlock()[36] = 0x03;  // the list's 0x101 becomes 0x103
  EXPECT_EQ(VesaCheckController(), 4);
  VgaSetFailingFunction(0x4F00);
  EXPECT_EQ(VesaCheckController(), 1);
  VgaSetFailingFunction(0x4F02);
  EXPECT_EQ(VesaSetMode(kVesaMode640x480), 1);
  ScreenShutdown();
}

TEST(ScreenInitFailure, ControllerFaultFailsTheRow) {
  CardControlsRestored restore;
  UseTestClock();
  gLowMemBase = DpmiFirstMegabyte();
  const int dosBlocks = DpmiLiveDosBlocks();
  VgaSetFailingFunction(0x4F00);
  EXPECT_EQ(ScreenInit(), 1);
  EXPECT_EQ(gTextMode, 1);
  EXPECT_EQ(ScreenShutdown(), 0);
  // The program ends here: the conventional memory the VESA calls went through is given back.
  EXPECT_EQ(DpmiLiveDosBlocks(), dosBlocks);
}

TEST_F(ScreenTest, DacKeepsSixBits) {
  uint8_t rgb[30];
  for (int i = 0; i < 30; ++i) rgb[i] = uint8_t(i * 8 + 3);
  EXPECT_EQ(SetDacPalette(rgb, 250, 10), 0);  // only 250..255 are written
  uint8_t back[18];
  ASSERT_EQ(ReadDacPalette(back, 250, 6), 0);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(back[i], uint8_t((i * 8 + 3) & ~3)) << i;
  EXPECT_EQ(VgaDac()[3 * 255 + 2], (17 * 8 + 3) >> 2);
  EXPECT_EQ(SetDacPalette(rgb, 256, 1), 1);
  EXPECT_EQ(SetDacPalette(rgb, -1, 2), 1);
  EXPECT_EQ(SetDacPalette(rgb, 0, 0), 1);
}

TEST_F(ScreenTest, FadeEndsOnTheWorkingPaletteInAboutHalfASecond) {
  UseGameDataPath();
  ASSERT_EQ(SndInit(), 1);  // no card, yet 100 ticks a second
  ASSERT_EQ(TicksPerSecond(), 100u);
  uint8_t pal[768];
  for (int i = 0; i < 768; ++i) pal[i] = uint8_t(255 - i % 256);
  SetPaletteEntries(pal, 0, 256);
  uint32_t start = Now();
  Fade(500);
  uint32_t took = Now() - start;
  EXPECT_GE(took, 50u);
  EXPECT_LE(took, 54u);
  EXPECT_EQ(std::memcmp(DisplayedPalette(), pal, 768), 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(VgaDac()[i], pal[i] >> 2);
  SndShutdown();
}

TEST_F(ScreenTest, FadeAtTheBiosRateAndAtOnce) {
  uint8_t white[768];
  std::memset(white, 252, sizeof white);
  SetPaletteEntries(white, 0, 256);
  Fade(300);
  EXPECT_EQ(DisplayedPalette()[0], 252);
  EXPECT_EQ(VgaDac()[767], 63);
  SetPaletteEntries(nullptr, 0, 256);
  Fade(0);
  EXPECT_EQ(VgaDac()[0], 0);
}

TEST_F(ScreenTest, CyclePaletteRotatesSixEntries) {
  uint8_t rgb[18];
  for (int i = 0; i < 18; ++i) rgb[i] = uint8_t(4 * (i / 3 + 1));  // entries 4, 8, .. 24 grey
  SetDacPalette(rgb, 240, 6);
  CyclePalette(240, 6);
  // Each colour moved one entry up: entry 241 shows what 240 showed.
  EXPECT_EQ(VgaDac()[3 * 241], 1);
  EXPECT_EQ(VgaDac()[3 * 240], 6);
  CyclePalette(240, 6);
  EXPECT_EQ(VgaDac()[3 * 242], 1);
  CyclePalette(240, 5);  // other counts do nothing
  EXPECT_EQ(VgaDac()[3 * 242], 1);
  for (int i = 0; i < 4; ++i) CyclePalette(240, 6);
  EXPECT_EQ(VgaDac()[3 * 240], 1);  // six steps: back where it began
}

TEST_F(ScreenTest, ASecondStartBeginsWithBlackPalettesAndReadsTheCycleAgain) {
  uint8_t grey[18];
  for (int i = 0; i < 18; ++i) grey[i] = uint8_t(4 * (i / 3 + 1));
  SetPaletteEntries(grey, 0, 6);
  SetDacPalette(grey, 240, 6);
  CyclePalette(240, 6);
  ScreenShutdown();
  ASSERT_EQ(ScreenInit(), 0);
  for (int i = 0; i < kPaletteBytes; ++i) {
    ASSERT_EQ(WorkingPalette()[i], 0) << i;
    ASSERT_EQ(DisplayedPalette()[i], 0) << i;
  }
  // The cycle reads the entries the hardware shows now, from phase 0.
  uint8_t other[18];
  for (int i = 0; i < 18; ++i) other[i] = uint8_t(8 * (i / 3 + 1));
  SetDacPalette(other, 240, 6);
  CyclePalette(240, 6);
  EXPECT_EQ(VgaDac()[3 * 241], 2);
  EXPECT_EQ(VgaDac()[3 * 240], 12);
}

TEST_F(ScreenTest, SetPaletteEntriesOnlyTouchesTheWorkingPalette) {
  uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
  SetPaletteEntries(rgb, 254, 5);
  EXPECT_EQ(WorkingPalette()[3 * 255 + 2], 60);
  EXPECT_EQ(DisplayedPalette()[3 * 255 + 2], 0);
  SetPaletteEntries(nullptr, 255, 1);
  EXPECT_EQ(WorkingPalette()[3 * 255], 0);
}
}  // namespace
