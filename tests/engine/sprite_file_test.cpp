/*
 * Tests the sprite file's header check and how records are read into the arena. Files come from
 * the fixture's WriteSpriteFiles. Fatal cases run inside EXPECT_EXIT, which runs the body in a
 * child process and matches the message on stderr. For that reason each body first copies stderr
 * onto stdout with dup2, so output printed to stdout reaches the matcher. Accepted headers return
 * 0, rejected ones exit with code 5, and a missing file exits with code 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/sprite_fixture.h"

namespace {
using SpriteFile = SpriteFixture;

// A side x side image filled with one colour, with its hotspot at (0, 0).
SpriteImage Square(int side, uint8_t colour) {
  return MakeImage(side, side, 0, 0, [colour](int, int) { return colour; });
}

// The data bytes of a sprite in memory.
std::vector<uint8_t> DataOf(SpriteId id) {
  // Returns an empty vector when the slot holds no record. Otherwise it copies the dataLength
  // bytes that follow the in-memory header.
  const uint8_t* r = SpriteSlotRecord(id);
  if (!r) return {};
  SpriteHeader h = ReadSpriteHeader(r);
  return std::vector<uint8_t>(r + kSpriteHeaderSize, r + kSpriteHeaderSize + h.dataLength);
}

TEST_F(SpriteFile, HeaderChecks) {
  struct Case {
    const char* what;
    SpriteFileHeader header;
    int exitCode;  // 0: accepted
  };
  const Case cases[] = {
      {"eight colour records", {8, 1, 0, kSpriteFileEndMarker}, 0},
      {"nine colour records", {9, 0, 0, kSpriteFileEndMarker}, 5},
      {"two tables", {0, 2, 0, kSpriteFileEndMarker}, 5},
      {"section 3 not 0 is only noted", {0, 0, 3, kSpriteFileEndMarker}, 0},
      {"wrong end marker", {0, 0, 0, kSpriteFileEndMarker + 1}, 5},
  };
  for (const Case& c : cases) {
    WriteSpriteFiles({}, c.header);
    // The arena must exist before the header is checked.
    ASSERT_EQ(SpriteArenaAllocate(1000), 0);
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadSpriteFileHeader(), 0) << c.what;
    } else {
      EXPECT_EXIT(
          {
            ::dup2(2, 1);
            ReadSpriteFileHeader();
          },
          ::testing::ExitedWithCode(c.exitCode), "Sprite Error")
          << c.what;
    }
  }
}

// No files are written in this test, so the header read finds no sprite file.
TEST_F(SpriteFile, AMissingSpriteFileIsFatal) {
  ASSERT_EQ(SpriteArenaAllocate(1000), 0);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        ReadSpriteFileHeader();
      },
      ::testing::ExitedWithCode(1), "Sprite Error");
}

TEST_F(SpriteFile, AnotherKindIsSkippedAndTheNextSpriteStillReadsItsOwnRecord) {
  std::vector<uint8_t> odd = SpriteRecord(Square(3, 7), 3);
  // The middle record has kind 3, which is neither raw nor run-length.
  LoadGroupOne({SpriteRecord(Square(2, 5), kSpriteKindRaw), odd, SpriteRecord(Square(2, 9), kSpriteKindRaw)});
  // A 2 x 2 raw sprite stores its 4 pixels as its data.
  EXPECT_EQ(DataOf(0x10001), std::vector<uint8_t>(4, 5));
  EXPECT_EQ(SpriteSlotRecord(0x10002), nullptr);
  // The third sprite reads its own record, so the odd record's length was skipped correctly.
  EXPECT_EQ(DataOf(0x10003), std::vector<uint8_t>(4, 9));
}

TEST_F(SpriteFile, ARecordThatDoesNotFitLeavesItsSlotEmpty) {
  const std::vector<uint8_t> record = SpriteRecord(Square(10, 4), kSpriteKindRaw);  // 22 + 100 in memory
  WriteSpriteFiles({{record}, {record}});
  // The 10 x 10 raw record takes the header plus 100 bytes. The arena gets exactly 10 bytes more
  // than that.
  StartSprites(kSpriteHeaderSize + 100 + 10);
  LoadGr(1, kLoadAll);
  uint8_t* top = SpriteArenaTop();
  // After group 1 loads, 10 bytes are left, which is too few for a second copy of the record.
  EXPECT_EQ(SpriteArenaBase() + SpriteArenaSize() - top, 10);
  LoadGr(2, kLoadAll);
  EXPECT_EQ(SpriteSlotRecord(0x20001), nullptr);
  // The failed load neither advances the arena top nor drops group 1's sprite.
  EXPECT_EQ(SpriteArenaTop(), top);
  EXPECT_NE(SpriteSlotRecord(0x10001), nullptr);
}

TEST_F(SpriteFile, MalformedRecordsAreFatalDataErrors) {
  std::vector<uint8_t> badRuns = SpriteRecord(Square(4, 2), kSpriteKindRunLength);
  // Byte 16 + 13 is byte 13 of the data, after the 16-byte record head.
  badRuns[16 + 13] = 0x85;  // row 1's literal run now reaches past the data
  std::vector<uint8_t> longData = SpriteRecord(Square(2, 2), kSpriteKindRaw);
  // Byte 12 is the low byte of the record's 32-bit data length.
  longData[12] = 200;  // a data length past the end of the file
  for (const auto& record : {badRuns, longData}) {
    WriteSpriteFiles({{record}});
    EXPECT_EXIT(
        {
          ::dup2(2, 1);
          StartSprites();
          LoadGr(1, kLoadAll);
        },
        ::testing::ExitedWithCode(5), "Sprite Error");
  }
}
}  // namespace
