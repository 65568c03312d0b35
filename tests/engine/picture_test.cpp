#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/frame.h"
#include "engine/datalib.h"
#include "engine/input.h"
#include "engine/picture.h"
#include "engine/screen.h"
#include "platform/keyboard.h"
#include "tests/engine/screen_fixture.h"
#include "tools/writers/iff_writer.h"
#include "tools/writers/master_palette.h"
#include "tools/writers/wad_writer.h"

namespace {
class PictureTest : public ScreenFixture {
 protected:
  // A 640 x 480 test image: stripes that differ in every row and column.
  static std::vector<uint8_t> Image() {
    std::vector<uint8_t> px(640 * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) px[size_t(y) * 640 + x] = uint8_t((x / 3) ^ (y * 5));
    return px;
  }
  static std::array<uint8_t, 768> Palette() {
    std::array<uint8_t, 768> p;
    for (int i = 0; i < 768; ++i) p[size_t(i)] = uint8_t(i * 3 + 1);
    return p;
  }
  static void Write(const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(WriteFileBytes(name, bytes));
  }
  bool SurfaceHolds(int s, const std::vector<uint8_t>& px) {
    return std::memcmp(gSurfaces[s].pixels, px.data(), px.size()) == 0;
  }
};

TEST_F(PictureTest, PbmAndIlbmGiveTheSamePixelsAndPalette) {
  std::vector<uint8_t> px = Image();
  std::array<uint8_t, 768> pal = Palette();
  for (bool planar : {false, true}) {
    const char* name = planar ? "p.lbm" : "c.lbm";
    Write(name, BuildPicture(px.data(), pal.data(), planar));
    ClearSurface(1, 0);
    SetPaletteEntries(nullptr, 0, 256);
    ASSERT_EQ(LoadImage(1, name, 0), kImageLoaded);
    EXPECT_TRUE(SurfaceHolds(1, px)) << name;
    EXPECT_EQ(std::memcmp(WorkingPalette(), pal.data(), 768), 0) << name;
  }
  // Keeping the palette leaves it alone.
  SetPaletteEntries(nullptr, 0, 256);
  ASSERT_EQ(LoadImage(2, "c.lbm", 1), kImageLoaded);
  EXPECT_TRUE(SurfaceHolds(2, px));
  EXPECT_EQ(WorkingPalette()[5], 0);
}

TEST_F(PictureTest, ResultCodes) {
  std::vector<uint8_t> cmap(768, 9);
  Write("empty.lbm", {});
  Write("notform.lbm", IffChunk("LIST", {'P', 'B', 'M', ' '}));
  Write("wrongtype.lbm", IffForm("ACBM", {IffChunk("CMAP", cmap)}));
  Write("nobody.lbm", IffForm("PBM ", {IffChunk("BMHD", IffBitmapHeader())}));
  // A chunk whose length runs past the end of the file.
  std::vector<uint8_t> cut = IffForm("PBM ", {IffChunk("ANNO", std::vector<uint8_t>(100, 1))});
  cut.erase(cut.end() - 50, cut.end());
  Write("cut.lbm", cut);
  struct Case {
    const char* name;
    int result;
  } cases[] = {{"empty.lbm", kImageNoHeader}, {"notform.lbm", kImageNotForm},
               {"wrongtype.lbm", kImageWrongType}, {"nobody.lbm", kImageNoBody},
               {"cut.lbm", kImageNoBody}};
  for (const Case& c : cases) {
    EXPECT_EQ(LoadImage(1, c.name, 0), c.result) << c.name;
    EXPECT_EQ(WorkingPalette()[0], 0) << c.name;
  }
  EXPECT_EQ(LoadImage(3, "empty.lbm", 0), kImageLoaded);  // not a picture surface: nothing
}

TEST_F(PictureTest, OddChunksAreSkippedWithTheirPad) {
  std::vector<uint8_t> row(640, 42);
  std::vector<uint8_t> body;
  for (int y = 0; y < 480; ++y) {
    auto packed = ByteRun1(row.data(), 640);
    body.insert(body.end(), packed.begin(), packed.end());
  }
  Write("odd.lbm", IffForm("PBM ", {IffChunk("ANNO", {'a', 'b', 'c'}), IffChunk("BODY", body)}));
  ASSERT_EQ(LoadImage(1, "odd.lbm", 0), kImageLoaded);
  EXPECT_EQ(At(1, 639, 479), 42);
}

TEST_F(PictureTest, RunsCrossingARowAreCutAndExtraRowsDropped) {
  // Each row: 600 literal bytes of 1, then a repeat run of 128 bytes of 2 that spills 88 bytes
  // past the row end; 500 rows.
  std::vector<uint8_t> body;
  for (int y = 0; y < 500; ++y) {
    std::vector<uint8_t> lit(600, uint8_t(1 + y % 3));
    for (int done = 0; done < 600; done += 120) {
      body.push_back(119);
      body.insert(body.end(), lit.begin(), lit.begin() + 120);
    }
    body.push_back(uint8_t(-127));
    body.push_back(200);
  }
  Write("runs.lbm", IffForm("PBM ", {IffChunk("BODY", body)}));
  ASSERT_EQ(LoadImage(1, "runs.lbm", 0), kImageLoaded);
  EXPECT_EQ(At(1, 599, 0), 1);
  EXPECT_EQ(At(1, 600, 0), 200);
  EXPECT_EQ(At(1, 639, 0), 200);
  EXPECT_EQ(At(1, 0, 1), 2);  // the spilled bytes did not start row 1
  EXPECT_EQ(At(1, 0, 479), uint8_t(1 + 479 % 3));
  EXPECT_EQ(At(2, 0, 0), 119);  // the body was staged in the other buffer
}

TEST_F(PictureTest, TruncatedBodyStopsAtTheEndOfItsData) {
  // The last literal run claims 128 bytes but only 5 remain: nothing past the data is read
  // (AddressSanitizer watches the heap copy of the body).
  std::vector<uint8_t> body;
  std::vector<uint8_t> row(640, 7);
  for (int y = 0; y < 3; ++y) {
    auto packed = ByteRun1(row.data(), 640);
    body.insert(body.end(), packed.begin(), packed.end());
  }
  body.push_back(127);
  body.insert(body.end(), {1, 2, 3, 4, 5});
  auto heap = std::make_unique<uint8_t[]>(body.size());
  std::memcpy(heap.get(), body.data(), body.size());
  ClearSurface(1, 9);
  EXPECT_EQ(DecodePictureBody(1, heap.get(), int32_t(body.size()), false), 3);
  EXPECT_EQ(At(1, 0, 3), 9);  // the incomplete row is not written
  // A repeat run whose byte is missing ends the body too.
  uint8_t repeat[1] = {uint8_t(-5)};
  EXPECT_EQ(DecodePictureBody(1, repeat, 1, false), 0);
  // The same through a file: the body chunk's length says more than the file holds.
  std::vector<uint8_t> file = IffForm("PBM ", {IffChunk("BODY", body)});
  file.erase(file.end() - 3, file.end());
  Write("short.lbm", file);
  EXPECT_EQ(LoadImage(1, "short.lbm", 0), kImageLoaded);
}

TEST_F(PictureTest, LongColourMapUsesItsFirst768Bytes) {
  std::vector<uint8_t> cmap(900);
  for (size_t i = 0; i < cmap.size(); ++i) cmap[i] = uint8_t(i % 200 + 1);
  std::vector<uint8_t> body;  // empty body: only the palette matters
  Write("long.lbm", IffForm("PBM ", {IffChunk("CMAP", cmap), IffChunk("BODY", body)}));
  ASSERT_EQ(LoadImage(1, "long.lbm", 0), kImageLoaded);
  EXPECT_EQ(std::memcmp(WorkingPalette(), cmap.data(), 768), 0);

  // A short one (odd length, with its pad) keeps the entries it does not give.
  std::vector<uint8_t> shortMap = {50, 60, 70, 80, 90};
  Write("short.lbm", IffForm("PBM ", {IffChunk("CMAP", shortMap), IffChunk("BODY", {})}));
  ASSERT_EQ(LoadImage(1, "short.lbm", 0), kImageLoaded);
  EXPECT_EQ(WorkingPalette()[0], 50);
  EXPECT_EQ(WorkingPalette()[3], cmap[3]);
  EXPECT_EQ(WorkingPalette()[767], cmap[767]);
}

TEST_F(PictureTest, BodyLargerThanTheStagingBufferDecodesInPieces) {
  // 307,190 bytes of no-op runs push the rows past the end of the first piece, so the first
  // row's literal run is cut by it and finished from the second piece.
  std::vector<uint8_t> body(307190, 0x80);
  std::vector<uint8_t> px = Image();
  for (int y = 0; y < 480; ++y) {
    for (int run = 0; run < 5; ++run) {
      body.push_back(127);
      body.insert(body.end(), px.begin() + y * 640 + run * 128, px.begin() + y * 640 + run * 128 + 128);
    }
  }
  Write("big.lbm", IffForm("PBM ", {IffChunk("BODY", body)}));
  ClearSurface(1, 0);
  EXPECT_EQ(LoadImage(1, "big.lbm", 0), kImageLoaded);
  EXPECT_TRUE(SurfaceHolds(1, px));
}

TEST_F(PictureTest, ScreenshotLayoutAndRoundTrip) {
  std::vector<uint8_t> px = Image();
  std::memcpy(gSurfaces[2].pixels, px.data(), px.size());
  BlitToScreen(2, nullptr);
  std::array<uint8_t, 768> pal = Palette();
  SetDacPalette(pal.data(), 0, 256);
  ASSERT_EQ(SaveScreenshot(), 0);
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadFileBytes("SCREEN01.LBM", &file));
  ASSERT_EQ(file.size(), 8u + 310416u);
  const uint8_t header[48] = {'F', 'O', 'R', 'M', 0x00, 0x04, 0xBC, 0x90, 'P', 'B', 'M', ' ',
                              'B', 'M', 'H', 'D', 0, 0, 0, 20, 0x02, 0x80, 0x01, 0xE0,
                              0, 0, 0, 0, 8, 0, 1, 0, 0, 255, 5, 6,
                              0x02, 0x80, 0x01, 0xE0, 'C', 'M', 'A', 'P', 0, 0, 3, 0};
  EXPECT_EQ(std::memcmp(file.data(), header, 48), 0);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(file[size_t(48 + i)], pal[size_t(i)] & ~3) << i;
  const uint8_t body[8] = {'B', 'O', 'D', 'Y', 0x00, 0x04, 0xB9, 0x60};
  EXPECT_EQ(std::memcmp(file.data() + 816, body, 8), 0);
  EXPECT_EQ(file[824], 127);
  EXPECT_EQ(file[824 + 129], 127);
  EXPECT_EQ(file[825], px[0]);

  ClearSurface(1, 0);
  SetPaletteEntries(nullptr, 0, 256);
  ASSERT_EQ(LoadImage(1, "SCREEN01.LBM", 0), kImageLoaded);
  EXPECT_TRUE(SurfaceHolds(1, px));
  EXPECT_EQ(WorkingPalette()[4], pal[4] & ~3);
}

TEST_F(PictureTest, ScreenshotNumbersSkipTakenNames) {
  Write("SCREEN01.LBM", {1});
  Write("SCREEN02.LBM", {1});
  SaveScreenshot();
  SaveScreenshot();
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFileBytes("SCREEN03.LBM", &bytes));
  EXPECT_TRUE(ReadFileBytes("SCREEN04.LBM", &bytes));
  for (int i = 5; i <= 99; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "SCREEN%02d.LBM", i);
    Write(name, {1});
  }
  SaveScreenshot();
  EXPECT_TRUE(ReadFileBytes("SCREEN100.LBM", &bytes));
}

TEST_F(PictureTest, TheScreensStartStartsTheNumbersOver) {
  SaveScreenshot();
  SaveScreenshot();
  std::remove("SCREEN01.LBM");
  std::remove("SCREEN02.LBM");
  // A second start of the screen in the same process, as the program's next run would be.
  ScreenShutdown();
  ASSERT_EQ(ScreenInit(), 0);
  SaveScreenshot();
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFileBytes("SCREEN01.LBM", &bytes));
  EXPECT_FALSE(ReadFileBytes("SCREEN03.LBM", &bytes));
}

TEST_F(PictureTest, F12SavesAScreenshotFromTheInputStep) {
  ASSERT_EQ(MouseInit(), 0);
  KbdPushKey(0, kScanF12);
  KbdPushKey(0, kScanF12);
  InputFrame();
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFileBytes("SCREEN01.LBM", &bytes));
  EXPECT_FALSE(ReadFileBytes("SCREEN02.LBM", &bytes));
  InputFrame();
  EXPECT_TRUE(ReadFileBytes("SCREEN02.LBM", &bytes));
  MouseShutdown();
}

namespace {
int gF12Seen = 0;
void CountF12(int32_t ascii, int32_t scan, int32_t) {
  if (ascii == 0 && scan == kScanF12) ++gF12Seen;
}
}  // namespace

TEST_F(PictureTest, F12StillReachesTheModeAfterTheScreenshot) {
  gF12Seen = 0;
  gGameMode.key = CountF12;
  DispatchKey(0, kScanF12, 0);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadFileBytes("SCREEN01.LBM", &bytes));
  EXPECT_EQ(gF12Seen, 1);
  gGameMode.key = nullptr;
}

TEST_F(PictureTest, GeneratedStartPictureCarriesTheMasterPalette) {
  std::vector<uint8_t> lib;
  ASSERT_TRUE(ReadFileBytes(GameDir() + "/MVDPICS.wad", &lib));
  Write("MVDPICS.wad", lib);
  ASSERT_EQ(DataLibraryInit(), 0);
  // Loaded from the library entry through the file layer.
  ASSERT_EQ(LoadImage(1, "SSTARTUP.LBM", 0), kImageLoaded);
  std::array<uint8_t, 768> master = MasterPalette();
  EXPECT_EQ(std::memcmp(WorkingPalette(), master.data(), 768), 0);
  for (uint8_t i : {kColourText, kColourFace, kColourControl, kColourHighlight, kColourMark,
                    kColourShade, kColourLightText})
    EXPECT_NE(master[3 * i] + master[3 * i + 1] + master[3 * i + 2], 0) << int(i);
  bool water = false;
  for (int y = 300; y < 480 && !water; ++y) water = At(1, 10, y) >= kWaterFirst && At(1, 10, y) < kWaterFirst + kWaterCount;
  EXPECT_TRUE(water);
  ASSERT_EQ(LoadImage(2, "PALETTE.LBM", 1), kImageLoaded);
  DataLibraryShutdown();
}

// The start pictures lie under the set-up screens, whose smaller windows leave most of them
// in view: they hold scenery only. A face or frame in the window colours would read as an
// empty window beside the screen's own.
TEST_F(PictureTest, StartPicturesHoldNoWindowColours) {
  std::vector<uint8_t> lib;
  ASSERT_TRUE(ReadFileBytes(GameDir() + "/MVDPICS.wad", &lib));
  Write("MVDPICS.wad", lib);
  ASSERT_EQ(DataLibraryInit(), 0);
  for (const char* name : {"SSTARTUP.LBM", "SSTART2.LBM"}) {
    ASSERT_EQ(LoadImage(1, name, 0), kImageLoaded) << name;
    int found = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (At(1, x, y) >= kInterfaceFirst && At(1, x, y) < kWaterFirst && found++ == 0) {
          firstX = x;
          firstY = y;
        }
    EXPECT_EQ(found, 0) << name << ": the first at (" << firstX << ", " << firstY << ")";
  }
  DataLibraryShutdown();
}
}  // namespace
