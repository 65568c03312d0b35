// The generated "STexture.LBM" cut into its tables.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/screen.h"
#include "engine/texture_file.h"
#include "engine/textures.h"
#include "tests/engine/game_data_fixture.h"

namespace {
class TextureFile : public GameDataScreenFixture {
 protected:
  void SetUp() override {
    GameDataScreenFixture::SetUp();
    // A failing assertion in SetUp stops the test before its body runs.
    ASSERT_EQ(MapTextureTables(), 0);
  }
  void TearDown() override {
    FreeMapTextureTables();
    GameDataScreenFixture::TearDown();
  }
};

TEST_F(TextureFile, TheRampsMatchThePaletteTheyWereMadeFor) {
  // Ramp 16 maps every colour to itself.
  const uint8_t* identity = TextureFileRamp(16);
  for (int c = 0; c < 256; ++c) ASSERT_EQ(identity[c], c);
  // The picture's palette is now the working palette; the ramps built from it agree.
  for (int r : {0, 8, 15, 20, 31}) {
    const uint8_t* cut = TextureFileRamp(r);
    // Ramp r of the file matches the light level four times r; for example, ramp 8 matches
    // MapLightRamp(32).
    const uint8_t* built = MapLightRamp(r * 4);
    for (int c = 0; c < 256; ++c) ASSERT_EQ(cut[c], built[c]) << "ramp " << r << " colour " << c;
  }
  // The file has ramps 0 to 31 only, so 32 gives nullptr.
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
      // In every mask byte, bits 6 and 7 repeat bits 4 and 5.
      EXPECT_EQ((m[i] >> 6) & 3, (m[i] >> 4) & 3);
      if (m[i]) ++set;
      // The OR over all bytes of all sets must have every one of the 8 bits set.
      cases |= m[i];
    }
  }
  EXPECT_GT(set, 0);
  EXPECT_EQ(cases, 0xFF);  // every blend case has pixels somewhere
}
TEST_F(TextureFile, RampsKeepUnseenLandAndMovingWater) {
  for (int r = 0; r < 32; ++r) {
    const uint8_t* ramp = TextureFileRamp(r);
    // Colour 239 maps to itself in every ramp, and no other colour maps to it.
    ASSERT_EQ(ramp[239], 239) << r;
    for (int c = 0; c < 256; ++c)
      if (c != 239) { ASSERT_NE(ramp[c], 239) << "ramp " << r << " colour " << c; }
    for (int c = 240; c <= 245; ++c) {
      // Colours 240 to 245 stay within that range in ramps 11 to 21, and in no ramp does any other
      // colour map into it.
      if (r >= 11 && r <= 21) {
        EXPECT_GE(ramp[c], 240) << "ramp " << r << " colour " << c;
        EXPECT_LE(ramp[c], 245) << "ramp " << r << " colour " << c;
      }
    }
    for (int c = 0; c < 256; ++c)
      if (c < 240 || c > 245) { ASSERT_FALSE(ramp[c] >= 240 && ramp[c] <= 245) << "ramp " << r << " colour " << c; }
  }
  // Darker ramps darken: the sum of a ramp's colours grows with r.
  const uint8_t* pal = WorkingPalette();
  auto light = [pal](const uint8_t* ramp) {
    long sum = 0;
    for (int c = 16; c < 208; ++c) sum += pal[3 * ramp[c]] + pal[3 * ramp[c] + 1] + pal[3 * ramp[c] + 2];
    return sum;
  };
  for (int r = 1; r < 32; ++r) EXPECT_GE(light(TextureFileRamp(r)), light(TextureFileRamp(r - 1))) << r;
}

TEST_F(TextureFile, TexturesTileWithoutSeamsAndAvoidUnseenBlack) {
  const uint8_t* pal = WorkingPalette();
  // The sum of the absolute red, green and blue differences between two palette entries.
  auto distance = [pal](int a, int b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += std::abs(pal[3 * a + k] - pal[3 * b + k]);
    return d;
  };
  for (int t = 0; t < 15; ++t) {
    const uint8_t* tex = TextureFileTexture(t);
    long inside = 0, across = 0;
    // For each i, this adds the 63 neighbour pairs along row i and along column i to inside, and
    // the wrap-around pair of each to across.
    for (int i = 0; i < 64; ++i) {
      ASSERT_NE(tex[i], 239);
      for (int j = 0; j < 63; ++j) inside += distance(tex[i * 64 + j], tex[i * 64 + j + 1]);
      across += distance(tex[i * 64 + 63], tex[i * 64]);  // the seam between copies
      for (int j = 0; j < 63; ++j) inside += distance(tex[j * 64 + i], tex[(j + 1) * 64 + i]);
      across += distance(tex[63 * 64 + i], tex[i]);
    }
    for (int i = 0; i < 4096; ++i) ASSERT_NE(tex[i], 239) << t;
    // Per pair of neighbours the seam differs no more than pixels inside the texture do.
    EXPECT_LE(across * 64, inside * 2 + 64 * 64) << "texture " << t;
  }
}

TEST_F(TextureFile, OverviewColoursAreCloseToTheirTerrainsTexture) {
  const uint8_t* pal = WorkingPalette();
  struct Case {
    int texture, colour;
  };
  // Sea, inland water, river, grassland, light woodland, woods, meadow, highland, high ground.
  for (Case c : {Case{1, 203}, Case{2, 199}, Case{9, 201}, Case{4, 149}, Case{12, 153}, Case{13, 119},
                 Case{14, 165}, Case{6, 36}, Case{7, 208}}) {
    const uint8_t* tex = TextureFileTexture(c.texture);
    long sum[3] = {0, 0, 0};
    // The texture's mean colour is the component sums divided by its 4096 pixels.
    for (int i = 0; i < 4096; ++i)
      for (int k = 0; k < 3; ++k) sum[k] += pal[3 * tex[i] + k];
    int off = 0;
    for (int k = 0; k < 3; ++k) off += std::abs(int(sum[k] / 4096) - pal[3 * c.colour + k]);
    // The three component differences to the overview colour must add up to no more than 60.
    EXPECT_LE(off, 60) << "texture " << c.texture << " colour " << c.colour;
  }
}

TEST_F(TextureFile, MaskSetsHaveNoisyBandsThatWidenByCase) {
  for (int s = 0; s < kEdgeMaskSets; ++s) {
    const uint8_t* m = MapEdgeMasks(s);
    // Reads one bit of the byte at column k of row i, with rows 32 bytes apart.
    auto on = [m](int bit, int k, int i) { return (m[i * 32 + k] >> bit) & 1; };
    for (int bit = 0; bit < 6; ++bit) {
      for (int k = 0; k < 32; ++k) EXPECT_TRUE(on(bit, k, 0)) << "set " << s << " case " << bit;  // the neighbour's side
      EXPECT_FALSE(on(bit, 15, 31)) << "case " << bit;  // never the far side
      EXPECT_EQ(on(bit, 0, 16), bit & 1 ? 1 : 0) << "north-west corner, case " << bit;
      EXPECT_EQ(on(bit, 31, 16), bit == 2 || bit == 3 || bit >= 4 ? 1 : 0) << "east side, case " << bit;
      EXPECT_EQ(on(bit, 31, 30), bit >= 4 ? 1 : 0) << "east edge, case " << bit;
    }
  }
  // Each set has its own noise.
  int differ = 0;
  // Compares bit 0 of sets 0 and 1 over 1024 bytes; more than 10 differences are required.
  for (int i = 0; i < 1024; ++i) differ += (MapEdgeMasks(0)[i] & 1) != (MapEdgeMasks(1)[i] & 1);
  EXPECT_GT(differ, 10);
}
}  // namespace
