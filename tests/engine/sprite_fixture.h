// Sprite fixtures: a screen on the headless backend plus sprite files written into the
// scratch directory from the same writers the generator uses, and the sprite layer started
// over them with an arena of a chosen size.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/sequences.h"
#include "engine/sprite.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "tests/engine/screen_fixture.h"
#include "tools/writers/sprite_writer.h"
#include "tools/writers/wad_writer.h"

// A width x height image whose pixel (x, y) is f(x, y).
template <typename F>
SpriteImage MakeImage(int width, int height, int hotspotX, int hotspotY, F f) {
  SpriteImage s;
  s.width = uint16_t(width);
  s.height = uint16_t(height);
  s.hotspotX = int16_t(hotspotX);
  s.hotspotY = int16_t(hotspotY);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.pixels.push_back(uint8_t(f(x, y)));
  return s;
}

class SpriteFixture : public ScreenFixture {
 protected:
  using Group = std::vector<std::vector<uint8_t>>;
  void TearDown() override {
    SpritesShutdown();
    ScreenFixture::TearDown();
  }
  // Writes "U5.DS" and "GROUP.IFO" with the groups (index 0 is group 1).
  static void WriteSpriteFiles(const std::vector<Group>& groups, const SpriteFileHeader& header = {}) {
    std::vector<uint8_t> ds, ifo;
    BuildSpriteFiles(header, groups, &ds, &ifo);
    ASSERT_TRUE(WriteFileBytes(kSpriteFileName, ds));
    ASSERT_TRUE(WriteFileBytes("GROUP.IFO", ifo));
  }
  // Starts the arena (of `arena` bytes), the header check and the group table.
  static void StartSprites(int32_t arena = 65536) {
    ASSERT_EQ(SpriteArenaAllocate(arena), 0);
    ASSERT_EQ(ReadSpriteFileHeader(), 0);
    ASSERT_EQ(SpriteGroupsInit(), 0);
  }
  // Writes the groups and loads group 1.
  static void LoadGroupOne(const Group& group) {
    WriteSpriteFiles({group});
    StartSprites();
    LoadGr(1, kLoadAll);
  }
};
