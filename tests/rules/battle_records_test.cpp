// The battle record's little-endian image and its "BATL" stream form, against byte fixtures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "engine/handle_file.h"
#include "model/save_chunks.h"
#include "model/save_stream.h"
#include "rules/battle_records.h"
#include "rules/table_chunks.h"
#include "tests/support/chunk_files.h"
#include "tests/support/harness.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Builds a record with a distinct value in each field, so that each field's bytes can be found in
// the packed image. Turns 0x0102 tells byte order apart, and initial strength -2 tests the sign.
// Army entry 39 is set, so the last of the forty slots is packed even though armyCount alone would
// not reach it.
BattleRecord Sample() {
  BattleRecord b{};
  b.status = 1;
  b.battlefield = 2;
  b.battleTurns = 0x0102;
  b.battleKind = 1;
  std::strcpy(b.a.title, "T");
  std::strcpy(b.a.name, "N");
  b.a.attackKind = 2;
  b.a.nation = 3;
  b.a.colour = 4;
  b.a.player = 5;
  b.a.extraActions = 6;
  b.a.outcomeFlags = 7;
  b.a.armyCount = 40;
  b.a.initialStrength = -2;
  b.a.thingId = 0x01000009;
  b.a.army[0] = {0x0300000a, 0x83, 3, -1};
  b.a.army[39] = {-1, 5, 2, 1};
  b.a.control = 3;
  b.a.node = 0xa1b2c3d4;
  b.a.levels[9] = 9;
  b.b.thingId = -1;
  b.b.armyCount = 1;
  return b;
}

class BattleRecordsTest : public ScratchDirTest {
 protected:
  // Writes out.bin through the engine's file handles, then reads the whole file back as bytes. The
  // writer's return value is ignored, so only the file contents are compared.
  Bytes Saved(const std::function<int32_t(int32_t)>& writer) {
    const int fd = FileOpen("out.bin", kFileWrite);
    EXPECT_GE(fd, 0);
    writer(fd);
    FileClose(fd);
    std::ifstream in("out.bin", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Hands the bytes and the reader to LoadedChunk and returns its result, so the chunk tests can
  // compare it with kRefuseChunk.
  int32_t Loaded(const Bytes& bytes, const std::function<int32_t(int32_t)>& reader) {
    return LoadedChunk(bytes, reader);
  }
};

TEST_F(BattleRecordsTest, TheImageIsLittleEndianFieldByField) {
  uint8_t image[kBattleRecordSize];
  // Fills the image with a known byte rather than stack contents, so every byte compared later
  // comes from PackBattle or from this fill.
  std::memset(image, 0xee, sizeof image);
  PackBattle(Sample(), image);
  struct Field {
    int32_t offset;
    Bytes bytes;
  };
  // Side A starts at kBattleSideAOffset. Its title fills bytes 0..59 and its name starts at 60.
  // Bytes 90..96 hold the seven one-byte fields, ending with armyCount 40, followed by initial
  // strength at 97 and thing id at 101. Army entries start at 105 and take 7 bytes each: a 4-byte
  // id, then class, strength and damage. Entry 39 therefore starts at 105 + 273. Control sits at
  // 386, the node follows little-endian, and levels start at 391.
  const int32_t a = kBattleSideAOffset;
  const Field fields[] = {
      {0, {1, 0, 0, 0}},         {4, {2, 0, 0, 0}},       {8, {2, 1}},  {10, {1}},
      {a, {'T', 0}},             {a + 60, {'N', 0}},      {a + 90, {2, 3, 4, 5, 6, 7, 40}},
      {a + 97, {0xfe, 0xff, 0xff, 0xff}},                 {a + 101, {9, 0, 0, 1}},
      {a + 105, {0x0a, 0, 0, 3, 0x83, 3, 0xff}},
      {a + 105 + 7 * 39, {0xff, 0xff, 0xff, 0xff, 5, 2, 1}},
      {a + 385, {0, 3, 0xd4, 0xc3, 0xb2, 0xa1}},          {a + 391 + 9, {9}},
      {kBattleSideBOffset + 96, {1}},                     {kBattleSideBOffset + 101, {0xff, 0xff, 0xff, 0xff}},
  };
  for (const Field& f : fields)
    EXPECT_EQ(Bytes(image + f.offset, image + f.offset + f.bytes.size()), f.bytes) << f.offset;
  // Unpacking and packing again must reproduce every byte of the image, not just the fields listed
  // above.
  BattleRecord back{};
  ASSERT_TRUE(UnpackBattle(image, &back));
  uint8_t again[kBattleRecordSize];
  PackBattle(back, again);
  EXPECT_EQ(std::memcmp(image, again, sizeof image), 0);
}

TEST_F(BattleRecordsTest, AnArmyAboveFortyIsRefusedWhereTheRecordIsUnpacked) {
  uint8_t image[kBattleRecordSize];
  PackBattle(Sample(), image);
  for (int32_t side : {kBattleSideAOffset, kBattleSideBOffset}) {
    uint8_t bad[kBattleRecordSize];
    std::memcpy(bad, image, sizeof bad);
    // A count of 41 is one past the forty army slots.
    bad[side + kSideArmyCountOffset] = 41;
    BattleRecord out{};
    // A failed unpack must leave the output untouched, so the marker 99 must survive.
    out.status = 99;
    EXPECT_FALSE(UnpackBattle(bad, &out));
    EXPECT_EQ(out.status, 99);
    BattleSide s{};
    EXPECT_FALSE(UnpackBattleSide(bad + side, &s));
    EXPECT_FALSE(BattleArmyCountsValid(bad));
  }
  // The unaltered image, with counts 40 and 1, passes the check.
  EXPECT_TRUE(BattleArmyCountsValid(image));
}

TEST_F(BattleRecordsTest, TheStreamFormIsBigEndianWithTheArmiesInterleaved) {
  uint8_t image[kBattleRecordSize];
  PackBattle(Sample(), image);
  const Bytes s = Saved([&](int32_t h) { return SaveBattle(h, image); });
  // The stream is 813 bytes: an 11-byte header, two 121-byte side heads, and 2 × 40 × 7 = 560
  // bytes of interleaved army entries.
  ASSERT_EQ(s.size(), 813u);
  const int32_t a = 11;          // the first side follows the header
  const int32_t armies = 11 + 2 * 121;
  struct Field {
    int32_t offset;
    Bytes bytes;
  };
  // The header holds status, battlefield, turns and kind, now big-endian (turns 0x0102 becomes 1,
  // 2). A side head keeps the image's first 105 bytes with multi-byte fields reversed (strength -2
  // as ff ff ff fe, thing id as 1, 0, 0, 9). It then carries the 16-byte tail from image offset
  // 385. Army entry i of side A is followed by entry i of side B, 14 bytes per index.
  const Field fields[] = {
      {0, {0, 0, 0, 1, 0, 0, 0, 2, 1, 2, 1}},
      {a + 90, {2, 3, 4, 5, 6, 7, 40, 0xff, 0xff, 0xff, 0xfe, 1, 0, 0, 9}},
      {a + 105, {0, 3, 0xa1, 0xb2, 0xc3, 0xd4}},   // the tail comes next
      {a + 121 + 101, {0xff, 0xff, 0xff, 0xff}},   // the second side's thing id
      {armies, {3, 0, 0, 0x0a, 0x83, 3, 0xff}},    // entry 0 of side A, then of side B
      {armies + 14 * 39, {0xff, 0xff, 0xff, 0xff, 5, 2, 1}},
  };
  for (const Field& f : fields)
    EXPECT_EQ(Bytes(s.begin() + f.offset, s.begin() + f.offset + long(f.bytes.size())), f.bytes) << f.offset;
  // The buffer is zeroed, so LoadBattle must restore every byte of the image by itself.
  uint8_t back[kBattleRecordSize] = {};
  Loaded(s, [&](int32_t h) { return LoadBattle(h, back); });
  EXPECT_EQ(std::memcmp(back, image, sizeof back), 0);
}

TEST_F(BattleRecordsTest, AChunkWithAnArmyAboveFortyIsRefused) {
  // Every slot is cleared first, so a zero army count in side B afterwards shows that the refused
  // chunk was not stored in any slot.
  ClearBattleRecords();
  uint8_t image[kBattleRecordSize];
  PackBattle(Sample(), image);
  image[kBattleSideBOffset + kSideArmyCountOffset] = 200;
  // The chunk is a 32-bit record count of 1 followed by one record, whose side B count of 200 is
  // out of range.
  const Bytes s = Saved([&](int32_t h) { return SaveS32(h, 1) + SaveBattle(h, image); });
  EXPECT_EQ(Loaded(s, ReadBattlesChunk), kRefuseChunk);
  for (int32_t i = 0; i < kBattleSlots; ++i) EXPECT_EQ(GetBattleRecord(i)[kBattleSideBOffset + kSideArmyCountOffset], 0);
}

// Random images: unpacking never accepts a count above 40 and packs back what it accepted.
TEST_F(BattleRecordsTest, RandomImagesUnpackSafely) {
  // A fixed seed keeps all 300 images the same on every run. Counts are drawn from 0..49, so about
  // nine in fifty per side exceed 40 and both branches are exercised.
  std::mt19937 rng(19);
  for (int32_t round = 0; round < 300; ++round) {
    uint8_t image[kBattleRecordSize];
    for (uint8_t& b : image) b = uint8_t(rng());
    image[kBattleSideAOffset + kSideArmyCountOffset] = uint8_t(rng() % 50);
    image[kBattleSideBOffset + kSideArmyCountOffset] = uint8_t(rng() % 50);
    BattleRecord b{};
    const bool ok = UnpackBattle(image, &b);
    EXPECT_EQ(ok, BattleArmyCountsValid(image));
    if (!ok) continue;
    EXPECT_LE(b.a.armyCount, 40);
    // Unpacking ends the strings at their last byte even when the random bytes do not.
    EXPECT_EQ(b.a.title[59], 0);
    EXPECT_EQ(b.b.name[29], 0);
    uint8_t again[kBattleRecordSize];
    PackBattle(b, again);
    // Only the 11 header bytes and bytes 90..400 of each side are compared. The text fields are
    // left out because the terminator written above can change them.
    EXPECT_EQ(std::memcmp(again, image, 11), 0) << round;
    for (int32_t side : {kBattleSideAOffset, kBattleSideBOffset})
      EXPECT_EQ(std::memcmp(again + side + 90, image + side + 90, 401 - 90), 0) << round;
  }
}
}  // namespace
