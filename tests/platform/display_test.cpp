#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/png.h"
#include "platform/vga.h"
#include "tests/support/harness.h"
#include "tools/writers/wad_writer.h"

namespace {
// Sets mode 101h through the video BIOS.
int SetMode101() {
  RealModeRegs r{};
  r.eax = 0x4F02;
  r.ebx = kVesaMode640x480;
  DpmiSimulateRealModeInt(0x10, &r);
  return int(r.eax & 0xFFFF);
}

// Back to text mode through the video BIOS, which closes the display.
void SetTextMode() {
  RealModeRegs r{};
  r.eax = kTextMode;
  DpmiSimulateRealModeInt(0x10, &r);
}

TEST(DacToRgb, SixBitsToEight) {
  EXPECT_EQ(DacToRgb(0), 0);
  EXPECT_EQ(DacToRgb(63), 255);
  EXPECT_EQ(DacToRgb(32), 130);
}

class HeadlessDisplay : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    ASSERT_EQ(SetMode101(), kVesaOk);
  }
  // The display the mode opened closes with the test: left open, it would stand in for the
  // window a later test opens on another backend.
  void TearDown() override {
    SetTextMode();
    ScratchDirTest::TearDown();
  }
};

TEST_F(HeadlessDisplay, FrameThroughTheDacAndSavedAsPng) {
  VgaOutPort(kVgaDacWriteIndex, 5);
  for (uint8_t v : {63, 0, 32}) VgaOutPort(kVgaDacData, v);
  DpmiFirstMegabyte()[kVgaWindowAddress + 640 * 2 + 3] = 5;  // pixel (3, 2)
  std::vector<uint8_t> rgb = DisplayFrameRgb();
  const uint8_t* p = rgb.data() + (2 * 640 + 3) * 3;
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 130);
  ASSERT_EQ(DisplaySavePng("frame.png"), 0);
  std::vector<uint8_t> png;
  ASSERT_TRUE(ReadFileBytes("frame.png", &png));
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Compressed: a frame of one colour with a single other pixel is far below its raw size.
  ASSERT_LT(png.size(), 640u * 480u * 3u / 10u);
  EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);
  EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
  EXPECT_EQ(png[16 + 2], 0x02);  // width 640 = 0x280
  EXPECT_EQ(png[16 + 3], 0x80);
  int width = 0, height = 0;
  std::vector<uint8_t> back;
  ASSERT_EQ(PngReadRgb("frame.png", &width, &height, &back), 0);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_EQ(back, rgb);
}

TEST_F(HeadlessDisplay, PngRefusesWhatItCannotWriteOrRead) {
  const uint8_t pixel[3] = {1, 2, 3};
  EXPECT_EQ(PngWriteRgb("none.png", 0, 1, pixel), 1);
  EXPECT_EQ(PngWriteRgb("no-such-dir/x.png", 1, 1, pixel), 1);
  ASSERT_EQ(PngWriteRgb("one.png", 1, 1, pixel), 0);
  int width = 0, height = 0;
  std::vector<uint8_t> back;
  ASSERT_EQ(PngReadRgb("one.png", &width, &height, &back), 0);
  EXPECT_EQ(back, std::vector<uint8_t>({1, 2, 3}));
  std::FILE* f = std::fopen("not.png", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a picture", f);
  std::fclose(f);
  EXPECT_EQ(PngReadRgb("not.png", &width, &height, &back), 1);
  EXPECT_EQ(PngReadRgb("missing.png", &width, &height, &back), 1);
}

TEST_F(HeadlessDisplay, PresentsAtMostSixtyTimesASecond) {
  int before = DisplayPresentCount();
  for (int i = 0; i < 100; ++i) {
    DisplayRequestPresent();
    DisplayPump();
    AdvanceClockMs(1);
  }
  int presents = DisplayPresentCount() - before;
  EXPECT_GE(presents, 5);
  EXPECT_LE(presents, 7);
}

TEST_F(HeadlessDisplay, RetraceWaitMovesTheClockAFrame) {
  uint64_t start = ClockNowNs();
  while (VgaInPort(kVgaInputStatus) & kVgaRetraceBit) {
  }
  while (!(VgaInPort(kVgaInputStatus) & kVgaRetraceBit)) {
  }
  uint64_t waited = ClockNowNs() - start;
  EXPECT_GT(waited, 0u);
  EXPECT_LE(waited, 1000000000ull / 60 + 1000000ull);
  EXPECT_EQ(ClockNowNs() % (1000000000ull / 60) < 1500000ull, true);
}

TEST_F(HeadlessDisplay, WindowWritesPastItsEndAreLostWithoutABankSwitch) {
  // Bank 0 in the window: the byte at 0xFFFF is the last of bank 0; bank 1 needs a switch.
  DpmiFirstMegabyte()[kVgaWindowAddress + 0xFFFF] = 7;
  RealModeRegs r{};
  r.eax = 0x4F05;
  r.edx = 1;
  DpmiSimulateRealModeInt(0x10, &r);
  EXPECT_EQ(r.eax & 0xFFFF, kVesaOk);
  DpmiFirstMegabyte()[kVgaWindowAddress] = 8;
  EXPECT_EQ(VgaFrame()[0xFFFF], 7);
  EXPECT_EQ(VgaFrame()[0x10000], 8);
  EXPECT_EQ(VgaWindowPosition(0), 1);
}
// A mode set programs the CRT controller afresh: the double scan a movie turned on in the
// last mode is off in the next, so a later movie halves its lines again.
TEST_F(HeadlessDisplay, AModeSetClearsTheDoubleScanOfTheModeBefore) {
  VgaOutPort(kVgaCrtIndex, 9);
  VgaOutPort(kVgaCrtData, 0x80);
  ASSERT_EQ(VgaCrtRegister(9), 0x80);
  SetTextMode();
  ASSERT_EQ(SetMode101(), kVesaOk);
  EXPECT_EQ(VgaCrtRegister(9) & 0x80, 0);
}
}  // namespace
