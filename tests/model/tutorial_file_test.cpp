/*
 * Tests how the per-player advice flags are written to and read from U5TUT.DAT, and how the map
 * dump cheat.map is loaded into the map cells. Both run in the scratch directory that
 * ScratchDirTest supplies. The tutorial tests start from cleared advice flags. The map tests first
 * fill every byte of every cell with 0xEE, so a cell the load did not write still reads 0xEE.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/map_cells.h"
#include "model/players.h"
#include "model/tutorial_file.h"
#include "tests/support/harness.h"

namespace {
void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class TutorialFileTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    ClearAdviceFlags();
  }
};

// A flag for player p and topic n lands in byte p * 100 + n / 8 at bit n % 8. Topic 200 of player
// 4 gives byte 425 = 0x01, and topic 523 of player 6 gives byte 665, bit 3 = 0x08. The file is 700
// bytes.
TEST_F(TutorialFileTest, AdviceFlagsRoundTrip) {
  SetAdviceSeen(0, 0, 1);
  SetAdviceSeen(4, 200, 1);
  SetAdviceSeen(6, 523, 1);
  ASSERT_EQ(SaveTutorialState(), 1);
  const std::vector<uint8_t> bytes = ReadFile("U5TUT.DAT");
  ASSERT_EQ(bytes.size(), 700u);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[4 * 100 + 25], 0x01);
  EXPECT_EQ(bytes[6 * 100 + 65], 0x08);
  ClearAdviceFlags();
  ASSERT_EQ(LoadTutorialState(), 1);
  EXPECT_EQ(IsPlayerAdviceSeen(4, 200), 1);
  EXPECT_EQ(IsPlayerAdviceSeen(6, 523), 1);
  EXPECT_EQ(IsPlayerAdviceSeen(6, 522), 0);
}

// A missing file and a 699-byte file both return 0, but the short file's bytes are still copied
// in, and byte 699 stays cleared.
TEST_F(TutorialFileTest, ShortOrMissingFile) {
  EXPECT_EQ(LoadTutorialState(), 0);
  WriteFile("U5TUT.DAT", std::vector<uint8_t>(699, 0xff));
  EXPECT_EQ(LoadTutorialState(), 0);
  EXPECT_EQ(GetAdviceFlagBlock()[698], 0xff);  // the 699 bytes are loaded
  EXPECT_EQ(GetAdviceFlagBlock()[699], 0x00);
}

class MapDumpTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    MapCellsInit();
    for (int y = 0; y < kMapSide; ++y)
      for (int x = 0; x < kMapSide; ++x)
        for (int b = 0; b < kCellBytes; ++b) GetCellRef(x, y)[b] = 0xEE;
  }
  void TearDown() override {
    MapCellsShutdown();
    ScratchDirTest::TearDown();
  }
};

// Each 4-byte stored cell is tagged (i / 4) % 251. The last cell, (250, 250), has index 245 * 245
// - 1, so the dump covers x and y 6..250 with y inner. Cells outside that square keep 0xEE.
TEST_F(MapDumpTest, ReadsTheSquareXOuterInDumpByteOrder) {
  std::vector<uint8_t> dump(kMapDumpSize);
  for (int i = 0; i < kMapDumpSize; ++i) dump[i] = uint8_t(i / 4 % 251);
  // The first cell (6, 6): stored bytes 3, 1, 2, 0.
  dump[0] = 0x7f;  // seen
  dump[1] = 0x41;  // shape and flags
  dump[2] = 0x22;  // height
  dump[3] = 0x0c;  // terrain
  // The second stored cell is (6, 7): y runs inside.
  dump[4] = 0x55;
  WriteFile("cheat.map", dump);
  EXPECT_EQ(LoadMapDump(), 0);
  const uint8_t* first = GetCellRef(6, 6);
  EXPECT_EQ(first[kCellTerrain], 0x0c);
  EXPECT_EQ(first[kCellFlags], 0x41);
  EXPECT_EQ(first[kCellHeight], 0x22);
  EXPECT_EQ(first[kCellSeen], 0x7f);
  EXPECT_EQ(GetCellRef(6, 7)[kCellSeen], 0x55);
  EXPECT_EQ(GetCellRef(250, 250)[kCellTerrain], uint8_t((245 * 245 - 1) % 251));
  for (auto [x, y] : {std::pair{5, 5}, {251, 251}, {5, 100}, {100, 251}, {0, 0}})
    for (int b = 0; b < kCellBytes; ++b) EXPECT_EQ(GetCellRef(x, y)[b], 0xEE) << x << "," << y;
}

// A missing dump, a dump one byte short or long, and an empty dump all return -1 and leave cell
// (6, 6) unwritten.
TEST_F(MapDumpTest, MissingShortOrLongDumpLeavesTheMap) {
  EXPECT_EQ(LoadMapDump(), -1);
  for (int size : {kMapDumpSize - 1, kMapDumpSize + 1, 0}) {
    WriteFile("cheat.map", std::vector<uint8_t>(size_t(size), 0x11));
    EXPECT_EQ(LoadMapDump(), -1) << size;
    EXPECT_EQ(GetCellRef(6, 6)[kCellTerrain], 0xEE) << size;
  }
}
}  // namespace
