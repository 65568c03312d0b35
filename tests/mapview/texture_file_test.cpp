// The generated "STexture.LBM" cut into its tables.
#include <gtest/gtest.h>

#include "mapview/texture_file.h"
#include "mapview/textures.h"
#include "tests/engine/game_data_fixture.h"

namespace {
class TextureFile : public GameDataScreenFixture {
 protected:
  void SetUp() override {
    GameDataScreenFixture::SetUp();
    ASSERT_EQ(MapTextureTables(), 0);
  }
  void TearDown() override {
    FreeMapTextureTables();
    GameDataScreenFixture::TearDown();
  }
};

TEST_F(TextureFile, TheRampsMatchThePaletteTheyWereMadeFor) {
  const uint8_t* identity = TextureFileRamp(16);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(identity[c], c);
  // The picture's palette is now the working palette; the ramps built from it agree.
  for (int r : {0, 8, 15, 20, 31}) {
    const uint8_t* cut = TextureFileRamp(r);
    const uint8_t* built = MapLightRamp(r * 4);
    for (int c = 0; c < 256; ++c) ASSERT_EQ(cut[c], built[c]) << "ramp " << r << " colour " << c;
  }
  EXPECT_EQ(TextureFileRamp(32), nullptr);
}

TEST_F(TextureFile, TexturesAndMasksAreCut) {
  const uint8_t* window = TextureFileTexture(15);
  for (int i = 0; i < kTextureBytes; ++i) ASSERT_GE(window[i], 208) << i;  // interface tones only
  EXPECT_NE(TextureFileTexture(0)[0], 0);
  int set = 0, cases = 0;
  for (int s = 0; s < kEdgeMaskSets; ++s) {
    const uint8_t* m = MapEdgeMasks(s);
    for (int i = 0; i < kEdgeMaskSide * kEdgeMaskSide; ++i) {
      EXPECT_EQ((m[i] >> 6) & 3, (m[i] >> 4) & 3);
      if (m[i]) ++set;
      cases |= m[i];
    }
  }
  EXPECT_GT(set, 0);
  EXPECT_EQ(cases, 0xFF);  // every blend case has pixels somewhere
}
}  // namespace
