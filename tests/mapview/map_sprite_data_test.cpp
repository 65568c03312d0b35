// The generated map sprites as the map view asks for them: at every zoom level, with the
// block set of that level loaded (the large arena also at zoom 8), each id and sequence the
// map's objects name resolves to a loaded sprite: the buildings of every type and level,
// European and native, each reaching across its footprint; the sites of types 6 to 30; the
// fleets in eight facings; the standing and walking sequences of every unit class, European
// and native; and the owner flags of the colours 0 to 10.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/datalib.h"
#include "engine/draw_prims.h"
#include "engine/sequences.h"
#include "engine/sprite.h"
#include "engine/sprite_file.h"
#include "engine/strings.h"
#include "mapview/map_sprites.h"
#include "mapview/map_tiles.h"
#include "model/building.h"
#include "rules/game_state.h"
#include "tests/engine/screen_fixture.h"

namespace {
constexpr int kNativeNation = 5;

class MapSpriteData : public ScreenFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    ASSERT_EQ(DataLibraryInit(), 0);
    StringsInit();
    ModelInit();
    ASSERT_EQ(SpritesInit(GetParam() ? 1 : 0), 0);
  }
  void TearDown() override {
    MapReleaseBlockSet();
    SpritesShutdown();
    ModelShutdown();
    DataLibraryShutdown();
    ::unsetenv("U5DATA");
    ScreenFixture::TearDown();
  }
  // The sprite's box relative to its hotspot; width 0 when it is not there.
  struct Box {
    int16_t width, height, hotspotX, hotspotY;
  };
  static Box Info(SpriteId id) {
    Box b{};
    GetSpriteInfo(id, &b.width, &b.height, &b.hotspotX, &b.hotspotY);
    return b;
  }
  // Every frame of a sequence drawn at a scale is a loaded sprite; the frame count.
  static int SequenceSprites(SequenceId sequence, int scale, std::string* missing) {
    const int frames = SequenceFrameCount(sequence);
    for (int f = 0; f < frames; ++f) {
      int count = 0;
      const SequenceEntry* entries = nullptr;
      GetSequenceFrame(sequence, f, &count, &entries, nullptr, nullptr);
      for (int i = 0; i < count; ++i)
        if (Info(AnimEntrySprite(entries[i], scale)).width <= 0)
          *missing += " " + std::to_string(sequence) + "/" + std::to_string(f);
    }
    return frames;
  }
};

TEST_P(MapSpriteData, EverySpriteTheMapNamesIsLoadedAtEveryZoom) {
  const int top = GetParam() ? 8 : 7;
  for (int zoom = 1; zoom <= top; ++zoom) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    MapSelectBlockSet(zoom);
    const int cell = 256 >> SpriteDetailLevel.level;  // a cell's width on the screen at this detail
    for (int type = 0; type <= 12; ++type) {
      int32_t w = 2, h = 2;
      if (type < 12) { ASSERT_TRUE(BuildingFootprint(type, &w, &h)) << type; }
      for (int nation : {0, kNativeNation})
        for (int level = 1; level <= 4; ++level) {
          const Box b = Info(BuildingSpriteId(type, level, nation));
          ASSERT_GT(b.width, 0) << "type " << type << " level " << level << " nation " << nation;
          // The footprint's diamond runs (w + h) half cells to the right of its corner.
          EXPECT_GE(b.width - b.hotspotX, (w + h) * cell / 2) << "type " << type;
          EXPECT_LE(b.hotspotX, 1) << "type " << type;
        }
    }
    for (int type = 6; type <= 30; ++type) EXPECT_GT(Info(SiteSpriteId(type)).width, 0) << "site " << type;
    for (bool native : {false, true})
      for (int level = 1; level <= 4; ++level)
        for (int f = 0; f < 8; ++f)
          EXPECT_GT(Info(NamedUnitSpriteId(0, level, native) + SpriteId(f)).width, 0) << level << " " << f;
    std::string missing;
    for (bool native : {false, true})
      for (int unitClass = 1; unitClass <= 7; ++unitClass) {
        const int base = UnitSequenceBase(unitClass, native);
        EXPECT_EQ(SequenceSprites(base, SpriteDetailLevel.level1, &missing), 1) << "standing " << base;
        // Classes 1 to 6 walk; any other class only stands.
        for (int f = 0; f < 8 && unitClass <= 6; ++f)
          EXPECT_GT(SequenceSprites(base + 1 + f, SpriteDetailLevel.level1, &missing), 1) << "walking " << base + 1 + f;
      }
    for (int colour = 0; colour <= 10; ++colour)
      EXPECT_GT(SequenceSprites(579 + 3 * colour, SpriteDetailLevel.level2, &missing), 0) << colour;
    EXPECT_EQ(missing, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Arena, MapSpriteData, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Large" : "Small"; });
}  // namespace
