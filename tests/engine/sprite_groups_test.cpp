/*
 * Tests group and single-sprite loading. LoadGr(group, kLoadAll) reads a whole group into arena
 * slots, while kLoadRange only reserves the group's slot range. RequestSprite marks a sprite
 * pending before LoadSpr reads it, and after loading it raises the use count instead.
 * ReleaseSprite and ReleaseSpriteGroup lower the counts, and released groups give back their slots
 * and arena space at the next load. An id holds the group in its upper 16 bits and the 1-based
 * sprite index in its lower 16, so 0x50002 is sprite 2 of group 5.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/engine/sprite_fixture.h"

namespace {
using SpriteGroups = SpriteFixture;

// One-colour square sprite, stored run-length unless another kind is given.
std::vector<uint8_t> Solid(int side, uint8_t colour, uint16_t kind = kSpriteKindRunLength) {
  return SpriteRecord(MakeImage(side, side, 0, 0, [colour](int, int) { return colour; }), kind);
}

// The first pixel of a sprite in memory, drawn onto surface 2.
int FirstPixel(SpriteId id) {
  // Clears pixel 0 first, so the result is 0 when nothing was drawn. The hotspot is (0, 0), so the
  // sprite's top-left pixel lands at (0, 0).
  gSurfaces[kBackSurface].pixels[0] = 0;
  DrawSprite(kBackSurface, id, 0, 0, nullptr);
  return gSurfaces[kBackSurface].pixels[0];
}

TEST_F(SpriteGroups, ASecondFullLoadChangesNothing) {
  WriteSpriteFiles({{Solid(2, 1), Solid(2, 2)}});
  StartSprites();
  LoadGr(1, kLoadAll);
  uint8_t* top = SpriteArenaTop();
  LoadGr(1, kLoadAll);
  // Reloading a loaded group reads nothing new and leaves the use count at 1. The two slots stay
  // the only ones taken.
  EXPECT_EQ(SpriteArenaTop(), top);
  EXPECT_EQ(SpriteUseCount(0x10001), 1);
  EXPECT_EQ(SpriteNextFreeSlot(), 2);
}

TEST_F(SpriteGroups, ARangeFirstThenAFullLoadUsesOneRange) {
  WriteSpriteFiles({{Solid(2, 1)}, {}, {}, {}, {Solid(2, 5), Solid(2, 6)}});
  StartSprites();
  // A range load reserves group 5's slots starting at slot 0 but reads no sprite data.
  LoadGr(5, kLoadRange);
  EXPECT_EQ(SpriteGroupFirstSlot(5), 0);
  EXPECT_EQ(SpriteSlotRecord(0x50001), nullptr);
  LoadGr(5, kLoadAll);
  EXPECT_EQ(SpriteGroupFirstSlot(5), 0);
  // The full load fills that same range, so only 2 slots are in use.
  EXPECT_EQ(SpriteNextFreeSlot(), 2);
  EXPECT_EQ(FirstPixel(0x50002), 6);
}

TEST_F(SpriteGroups, TwoRequestsBeforeTheReadGiveUseCountTwo) {
  WriteSpriteFiles({{Solid(2, 1), Solid(2, 2)}});
  StartSprites();
  RequestSprite(0x10002);
  RequestSprite(0x10002);
  // A request before the read only counts the pending request.
  EXPECT_EQ(IsSpritePending(0x10002), 1);
  EXPECT_EQ(SpritePendingCount(0x10002), 2);
  LoadSpr(kLoadAll);
  EXPECT_EQ(IsSpritePending(0x10002), 0);
  // Both pending requests carry over into the use count. The group's other sprite is not read.
  EXPECT_EQ(SpriteUseCount(0x10002), 2);
  EXPECT_EQ(SpriteSlotRecord(0x10001), nullptr);
}

TEST_F(SpriteGroups, AReleasedGroupGivesBackItsRangeAtTheNextLoad) {
  std::vector<Group> groups(9);
  groups[0] = {Solid(2, 1), Solid(2, 1), Solid(2, 1)};
  groups[6] = {Solid(4, 7), Solid(4, 7)};
  groups[8] = {Solid(2, 9)};
  WriteSpriteFiles(groups);
  StartSprites();
  LoadGr(1, kLoadAll);
  uint8_t* afterOne = SpriteArenaTop();
  LoadGr(7, kLoadAll);
  EXPECT_EQ(ReleaseSpriteGroup(7), 0);
  // The first release brings group 7 to zero. A second release finds nothing counted and reports
  // 1.
  EXPECT_EQ(ReleaseSpriteGroup(7), 1);  // no longer counted
  LoadGr(9, kLoadAll);
  EXPECT_EQ(SpriteGroupFirstSlot(7), -1);
  EXPECT_EQ(SpriteGroupLoadOrder(7), -1);
  // Group 9 takes the slots and load order that group 7 gave back. Group 7's first slot and order
  // are reset to -1.
  EXPECT_EQ(SpriteGroupFirstSlot(9), 3);  // right after group 1's three slots
  EXPECT_EQ(SpriteGroupLoadOrder(9), 1);
  // Group 7's arena space was reclaimed, since the top rose by exactly group 9's single record.
  EXPECT_EQ(SpriteArenaTop(), afterOne + kSpriteHeaderSize + ReadSpriteHeader(SpriteSlotRecord(0x90001)).dataLength);
  EXPECT_EQ(FirstPixel(0x90001), 9);
  // Group 1's sprites are still drawable after the compaction moved memory.
  EXPECT_EQ(FirstPixel(0x10003), 1);
}

TEST_F(SpriteGroups, AReloadAfterAPartialCompactionStoresEachSpriteUnderItsOwnId) {
  std::vector<Group> groups(2);
  groups[0] = {Solid(2, 11), Solid(3, 12), Solid(2, 13), Solid(2, 14, kSpriteKindRaw)};
  groups[1] = {Solid(2, 21)};
  WriteSpriteFiles(groups);
  StartSprites();
  LoadGr(1, kLoadAll);
  // The request raises sprite 2's use count to 2, so releasing the group leaves it at 1 and keeps
  // it in memory.
  RequestSprite(0x10002);  // an image control keeps sprite 2
  ReleaseSpriteGroup(1);
  LoadGr(2, kLoadAll);     // compacts: 1, 3 and 4 go, 2 stays
  EXPECT_EQ(SpriteSlotRecord(0x10001), nullptr);
  EXPECT_EQ(SpriteUseCount(0x10002), 1);
  EXPECT_EQ(FirstPixel(0x10002), 12);
  // Reloading group 1 refills slots 1, 3 and 4 around the surviving sprite 2. Each is checked
  // under its own id by its colour, and sprite 2's count rises to 2.
  LoadGr(1, kLoadAll);
  EXPECT_EQ(FirstPixel(0x10001), 11);
  EXPECT_EQ(FirstPixel(0x10002), 12);
  EXPECT_EQ(FirstPixel(0x10003), 13);
  EXPECT_EQ(FirstPixel(0x10004), 14);
  EXPECT_EQ(FirstPixel(0x20001), 21);
  EXPECT_EQ(SpriteUseCount(0x10002), 2);
}

TEST_F(SpriteGroups, CountersSaturateInsteadOfWrapping) {
  WriteSpriteFiles({{Solid(2, 1), Solid(2, 2)}});
  StartSprites();
  for (int i = 0; i < 300; ++i) RequestSprite(0x10002);
  // The pending count stops at 255.
  EXPECT_EQ(SpritePendingCount(0x10002), 255);
  LoadGr(1, kLoadAll);
  for (int i = 0; i < 70000; ++i) RequestSprite(0x10001);
  // After the load, requests raise the use count. It stops at 65535, and a release then lowers it
  // by one.
  EXPECT_EQ(SpriteUseCount(0x10001), 65535);
  EXPECT_EQ(ReleaseSprite(0x10001), 0);
  EXPECT_EQ(SpriteUseCount(0x10001), 65534);
}

TEST_F(SpriteGroups, ReleasingWhatIsNotInMemoryReportsOne) {
  WriteSpriteFiles({{Solid(2, 1)}, {Solid(2, 2)}});
  StartSprites();
  // Group 2 was never loaded.
  EXPECT_EQ(ReleaseSprite(0x20001), 1);
  LoadGr(1, kLoadAll);
  EXPECT_EQ(ReleaseSprite(0x10001), 0);
  // The first release took the count to 0, so a second one has nothing to release.
  EXPECT_EQ(ReleaseSprite(0x10001), 1);
}

TEST_F(SpriteGroups, BadGroupsAndIndicesAreFatal) {
  WriteSpriteFiles({{Solid(2, 1)}});
  StartSprites();
  // Group 185 is out of range, group 1 has no sprite 2, and group 200 is out of range. Each exits
  // with code 1, whatever the message.
  EXPECT_EXIT(LoadGr(185, kLoadAll), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(RequestSprite(0x10002), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(ReleaseSpriteGroup(200), ::testing::ExitedWithCode(1), "");
}

TEST_F(SpriteGroups, AMalformedGroupIndexIsFatal) {
  auto groupFile = [](auto patch) {
    std::vector<uint8_t> ds, ifo;
    BuildSpriteFiles(SpriteFileHeader{}, {{Solid(2, 1), Solid(2, 2)}}, &ds, &ifo);
    patch(ifo);
    WriteFileBytes(kSpriteFileName, ds);
    WriteFileBytes("GROUP.IFO", ifo);
  };
  // Writes v little-endian at byte `at`.
  auto setU32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  const std::vector<std::function<void(std::vector<uint8_t>&)>> patches = {
      [&](std::vector<uint8_t>& b) { setU32(b, 8, 4); },                   // group 2 starts before group 1
      [&](std::vector<uint8_t>& b) { setU32(b, 8, 752 + 2); },             // a list of half an offset
      [&](std::vector<uint8_t>& b) { setU32(b, 4 * 185, 100000); },        // lists past the file
      [&](std::vector<uint8_t>& b) { b.resize(kGroupFileMaxBytes + 1); },  // larger than its buffer
      [&](std::vector<uint8_t>& b) { b.resize(4 * 100); },                 // shorter than its table
  };
  for (const auto& patch : patches) {
    groupFile(patch);
    EXPECT_EXIT(
        {
          ::dup2(2, 1);
          StartSprites();
        },
        ::testing::ExitedWithCode(5), "Sprite Error");
  }
}

TEST_F(SpriteGroups, ASpriteOffsetPastTheDataFileIsFatalWhenTheSpriteIsRead) {
  std::vector<uint8_t> ds, ifo;
  BuildSpriteFiles(SpriteFileHeader{}, {{Solid(2, 1), Solid(2, 2)}}, &ds, &ifo);
  const size_t second = 4 * 186 + 4;  // group 1's list entry for sprite 2
  // The offset is 4 bytes before the end of the data file, which is too short for a 16-byte record
  // head.
  const uint32_t past = uint32_t(ds.size()) - 4;  // too close to the end for a record head
  for (int i = 0; i < 4; ++i) ifo[second + size_t(i)] = uint8_t(past >> (8 * i));
  WriteFileBytes(kSpriteFileName, ds);
  WriteFileBytes("GROUP.IFO", ifo);
  StartSprites();
  RequestSprite(0x10001);
  LoadSpr(kLoadAll);
  // Sprite 1's good offset still loads. The bad offset fails only when sprite 2 itself is read.
  EXPECT_EQ(FirstPixel(0x10001), 1);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        RequestSprite(0x10002);
        LoadSpr(kLoadRange);
      },
      ::testing::ExitedWithCode(5), "Sprite Error");
}
}  // namespace
