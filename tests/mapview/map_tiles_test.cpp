// Tile shapes, their loading and checks, block sets and terrain heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/options.h"
#include "engine/sprite_groups.h"
#include "engine/texture_file.h"
#include "engine/textures.h"
#include "mapview/map_tiles.h"
#include "model/map_cells.h"
#include "tests/engine/game_data_fixture.h"
#include "tests/engine/sprite_fixture.h"
#include "tools/writers/iff_writer.h"
#include "tools/writers/tile_writer.h"
#include "tools/writers/wad_writer.h"

namespace {
// --- Terrain heights -----------------------------------------------------------------------

class TerrainHeight : public ::testing::Test {
 protected:
  void SetUp() override { MapCellsInit(); }
  void TearDown() override { MapCellsShutdown(); }
  static int32_t At(int shape, int32_t fx, int32_t fy) {
    SetCellHeight(2, 10, 20);
    SetCellShape(shape, 10, 20);
    return TerrainHeightAt(10 * 128 + fx, 20 * 128 + fy) - 256;
  }
};

TEST_F(TerrainHeight, ShapesGiveTheirOffsetsAtSamplePoints) {
  struct Case {
    int shape, fx, fy, offset;
  };
  // Each case gives a shape, a point inside the cell, and the expected offset from the flat
  // height. The offsets stay within -128 to 128, one level down or up.
  const Case cases[] = {
      {0, 50, 60, 0},     {1, 10, 20, -30},   {1, 100, 100, -128}, {2, 90, 30, 60},   {2, 30, 90, 0},
      {3, 5, 70, -70},    {4, 30, 90, 60},    {4, 90, 30, 0},      {5, 77, 3, -77},   {6, 60, 67, 127},
      {6, 64, 64, 126},   {6, 127, 127, 0},   {6, 0, 0, 0},        {7, 100, 100, -72}, {7, 10, 10, 0},
      {8, 100, 100, 72},  {8, 10, 10, 0},     {9, 30, 90, -60},    {9, 90, 30, -60},  {10, 99, 1, 99},
      {11, 30, 90, -60},  {11, 90, 30, 0},    {12, 1, 99, 99},     {13, 90, 30, -60}, {13, 30, 90, 0},
      {14, 100, 100, 128}, {14, 10, 20, 30},  {15, 10, 90, 80},    {16, 10, 90, 100}, {17, 10, 90, -80},
      {18, 10, 90, -100},
  };
  for (const Case& c : cases) EXPECT_EQ(At(c.shape, c.fx, c.fy), c.offset) << "shape " << c.shape << " at " << c.fx << "," << c.fy;
}

TEST_F(TerrainHeight, FlatCellsShapesAbove18AndOffMapPoints) {
  SetCellHeight(3, 5, 5);
  // Samples the cell's anti-diagonal, from (0, 127) to (127, 0). A flat cell at level 3 must give
  // 3 * 128 = 384 at every point.
  for (int32_t p : {0, 1, 64, 127}) EXPECT_EQ(TerrainHeightAt(5 * 128 + p, 5 * 128 + 127 - p), 384);
  // Shapes 19 to 31 must give no offset, the same as a flat cell.
  for (int shape = 19; shape < 32; ++shape) EXPECT_EQ(At(shape, 70, 20), 0) << shape;
  // Raising the corner cell to level 9 shows that off-map points return 0, not the height of the
  // nearest cell.
  SetCellHeight(9, 0, 0);
  EXPECT_EQ(TerrainHeightAt(-200, 10), 0);
  // 256 * 128 is one past the last cell, so the map holds 256 cells on each axis.
  EXPECT_EQ(TerrainHeightAt(10, 256 * 128), 0);
  EXPECT_EQ(TerrainHeightAt(256 * 128 + 5, 0), 0);
}

// --- Loading -------------------------------------------------------------------------------

// The game's data with a loose "MAPTILES.DAT" of the test's making in the current directory.
class TileLoad : public GameDataScreenFixture {
 protected:
  void TearDown() override {
    MapTilesShutdown();
    GameDataScreenFixture::TearDown();
  }
  // Builds 8 zooms × 20 shapes = 160 specs, ordered by zoom and then by shape. Table entry (z - 1)
  // * 20 + sh is that zoom's shape. Zooms 3 to 8 all use the zoom-3 shape.
  static std::vector<TileShapeSpec> Shapes() {
    std::vector<TileShapeSpec> s;
    for (int z = 1; z <= 8; ++z)
      for (int sh = 0; sh < 20; ++sh) s.push_back(MakeTileShape(std::min(z, 3), sh));
    return s;
  }
  static void Write(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(WriteFileBytes(kTileFileName, bytes)); }
  // Stores the length little-endian in the first four bytes. For example, 0x50000 is stored as 00
  // 00 05 00.
  static void SetLength(std::vector<uint8_t>& f, uint32_t length) {
    for (int i = 0; i < 4; ++i) f[size_t(i)] = uint8_t(length >> (8 * i));
  }
  // Writes the value little-endian at byte `at`. Negative values pass through uint32_t, so -4 is
  // written as FC FF FF FF.
  static void Set32(std::vector<uint8_t>& f, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  }
  // Reads table entry `entry`. The table starts after the 4-byte length and holds 4 bytes per
  // entry, so entry 25 starts at byte 104.
  static int32_t Offset(const std::vector<uint8_t>& f, int entry) {
    size_t at = 4 + size_t(entry) * 4;
    return int32_t(uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24);
  }
};

TEST_F(TileLoad, WithoutFinalZoomExactlyTheLowBufferIsRead) {
  std::vector<uint8_t> file = BuildTileFileFrom(Shapes());
  // Cuts or pads the data to exactly 0x50000 bytes after the length field.
  file.resize(4 + 0x50000, 0);
  // Whatever length is stored (equal, smaller or zero), the load without the final zoom reads
  // kTileBufferLow bytes.
  for (uint32_t length : {0x50000u, 1000u, 0u}) {
    SetLength(file, length);
    Write(file);
    MapTilesInit(0);
    EXPECT_EQ(MapTileBytesRead(), kTileBufferLow) << length;
    MapTilesShutdown();
  }
  TileShape shape;
  MapTilesInit(0);
  // Zooms up to 7 are served without the final zoom, but zoom 8 is not.
  EXPECT_TRUE(GetTileShape(7, 3, &shape));
  EXPECT_FALSE(GetTileShape(8, 3, &shape));
}

TEST_F(TileLoad, WithFinalZoomTheStoredLengthIsRead) {
  std::vector<uint8_t> file = BuildTileFileFrom(Shapes());
  Write(file);
  MapTilesInit(1);
  // With the final zoom, the stored length counts every byte after the 4-byte length field.
  EXPECT_EQ(MapTileBytesRead(), int32_t(file.size() - 4));
  TileShape shape;
  EXPECT_TRUE(GetTileShape(8, 19, &shape));
  EXPECT_TRUE(GetTileShape(8, 31, &shape));  // shapes above 19 take shape 0's tile
  TileShape flat;
  GetTileShape(8, 0, &flat);
  // Shape 31 has the same rows pointer as shape 0, so both use one tile.
  EXPECT_EQ(shape.rows, flat.rows);
}

// A program started again in the same process loads the block set of its first zoom with its
// own sprites, whatever block set the sprites of the run before held.
TEST_F(TileLoad, AStartOfTheTilesLoadsTheBlockSetOfTheFirstZoomAgain) {
  Write(BuildTileFileFrom(Shapes()));
  // Runs the same start twice in one process. Each pass must load group 91 exactly once, so
  // nothing left over from the first pass can stop the second load.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ResetSpriteGroups();
    ASSERT_EQ(SpritesInit(0), 0);
    MapTilesInit(0);
    MapSelectBlockSet(5);
    EXPECT_EQ(SpriteUseCount(MakeSpriteId(91, 1)), 1);
    SpritesShutdown();
  }
}

TEST_F(TileLoad, MalformedFilesAreFatal) {
  const std::vector<uint8_t> good = BuildTileFileFrom(Shapes());
  // Entry 25 is (2 - 1) * 20 + 5. Its offset counts from the data after the length field, so the
  // record's bytes start at 4 + rec.
  int32_t rec = Offset(good, 20 + 5);  // zoom 2, shape 5
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&, int32_t rec);
  };
  // Each case spoils one field of a valid file. Set32 at 4 + 4 * 3 overwrites the offset of table
  // entry 3. The skip + count case makes byte 10 + byte 11 one more than byte 0.
  const Case cases[] = {
      {"length above the buffer", [](std::vector<uint8_t>& f, int32_t) { SetLength(f, 0xD861D); }},
      {"offset outside the data", [](std::vector<uint8_t>& f, int32_t) { Set32(f, 4 + 4 * 3, 0x0D0000); }},
      {"offset into the table", [](std::vector<uint8_t>& f, int32_t) { Set32(f, 4 + 4 * 3, 8); }},
      {"negative offset", [](std::vector<uint8_t>& f, int32_t) { Set32(f, 4 + 4 * 3, -4); }},
      {"rows past the buffer", [](std::vector<uint8_t>& f, int32_t r) { f[size_t(4 + r + 2)] = 0x7F; }},
      {"skip + count above the width",
       [](std::vector<uint8_t>& f, int32_t r) { f[size_t(4 + r + 11)] = uint8_t(f[size_t(4 + r)] + 1 - f[size_t(4 + r + 10)]); }},
      {"light index 10", [](std::vector<uint8_t>& f, int32_t r) { f[size_t(4 + r + 8)] = 10; }},
      {"first light index 10", [](std::vector<uint8_t>& f, int32_t r) { f[size_t(4 + r + 9)] = 10; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = good;
    c.spoil(f, rec);
    Write(f);
    // A process exit status keeps only its low 8 bits, so the expected code is reduced modulo 256.
    EXPECT_EXIT(MapTilesInit(1), ::testing::ExitedWithCode(kTileDataError % 256), "") << c.what;
  }
}

TEST_F(TileLoad, AZoomEightRecordBeyondTheLowBufferIsLegalWithoutFinalZoom) {
  std::vector<uint8_t> f = BuildTileFileFrom(Shapes());
  // Entry 142 is zoom 8, shape 2. Its offset lies far outside the file, yet the load without the
  // final zoom still succeeds.
  Set32(f, 4 + 4 * (7 * 20 + 2), 0x7FFFFFF0);  // zoom 8 is never served
  Write(f);
  MapTilesInit(0);
  EXPECT_EQ(MapTileBytesRead(), kTileBufferLow);
}

TEST_F(TileLoad, SpoiledFilesAreRefusedOrReadOnlyWithinTheBuffer) {
  // Random bytes in the table and the first records: the load either refuses the file or
  // every row of every served shape lies inside the bytes read (the sanitizers watch the walk).
  const std::vector<uint8_t> good = BuildTileFileFrom(Shapes());
  // Each seed gives a fixed sequence, so every run spoils the same bytes.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    std::vector<uint8_t> f = good;
    uint32_t r = seed * 2654435761u;
    for (int i = 0; i < 6; ++i) {
      r = r * 1664525u + 1013904223u;
      // Bits 8 and up pick one of the first 1600 data bytes, and the top byte becomes its new
      // value. Six bytes change per seed.
      f[4 + size_t(r >> 8) % 1600] = uint8_t(r >> 24);
    }
    Write(f);
    // Accepts a normal exit or the tile loader's refusal code. Any other ending, such as a crash,
    // fails the case.
    auto okOrRefused = [](int status) {
      return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kTileDataError % 256);
    };
    EXPECT_EXIT(
        {
          MapTilesInit(1);
          uint32_t sum = 0;
          TileShape t;
          for (int z = 1; z <= 8; ++z)
            for (int sh = 0; sh < 20; ++sh)
              if (GetTileShape(z, sh, &t)) {
                // A row begins with a count n and takes 2 + 2n bytes, so the walk steps from row
                // to row through the whole shape.
                const uint8_t* row = t.rows;
                for (int y = 0; y < t.height; ++y) {
                  for (int i = 0; i < 2 + 2 * row[0]; ++i) sum += row[i];
                  row += 2 + 2 * row[0];
                }
              }
          std::exit(sum == 0xFFFFFFFF ? 1 : 0);
        },
        okOrRefused, "") << "seed " << seed;
  }
}

// --- Cutting the texture picture -------------------------------------------------------------

class TextureCut : public ScreenFixture {
 protected:
  void TearDown() override {
    FreeMapTextureTables();
    ScreenFixture::TearDown();
  }
};

TEST_F(TextureCut, TexturesRampsAndMaskBitsLandWhereTheLayoutSays) {
  // Every area gets colours that tell where they came from.
  std::vector<uint8_t> px(640 * 480, 0), pal(768, 0);
  // The palette's red channel equals the colour index, and all other channels are zero.
  for (int i = 0; i < 256; ++i) pal[size_t(3 * i)] = uint8_t(i);
  auto at = [&px](int x, int y) -> uint8_t& { return px[size_t(y) * 640 + size_t(x)]; };
  // The top 512 × 128 area holds 16 textures of 64 × 64. Texture t = x / 64 + 8 * (y / 64) gets
  // pixel t * 16 + (x + y) % 16. For example, pixel (70, 65) belongs to texture 9 and holds 9 * 16
  // + 7 = 151.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 512; ++x) at(x, y) = uint8_t((x / 64 + 8 * (y / 64)) * 16 + (x + y) % 16);
  // 32 ramps of 256 entries start at row 256. Entry c of ramp r holds c ^ r.
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 256; ++c) at(c, 256 + r) = uint8_t(c ^ r);
  // Mask set s, case b: the pixel (k, i) is set where (k + 2 i + s + b) % 5 == 0.
  for (int s = 0; s < 3; ++s)
    for (int b = 0; b < 6; ++b)
      for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 32; ++k) at(8 + 40 * b + k, 336 + 40 * s + i) = (k + 2 * i + s + b) % 5 == 0 ? 7 : 0;
  ASSERT_TRUE(WriteFileBytes(kTexturePictureName, BuildPicture(px.data(), pal.data(), false)));
  ASSERT_EQ(MapTextureTables(), 0);
  for (int t = 0; t < 16; ++t)
    for (int y : {0, 17, 63})
      for (int x : {0, 5, 63}) ASSERT_EQ(MapTexture(t)[y * 64 + x], t * 16 + (x + y) % 16) << t;
  // Texture 17 gives the same data as texture 1.
  EXPECT_EQ(MapTexture(17), MapTexture(1));
  for (int r : {0, 9, 31})
    for (int c : {0, 100, 255}) EXPECT_EQ(TextureFileRamp(r)[c], c ^ r);
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 32; ++i)
      for (int k = 0; k < 32; ++k) {
        // Bits 0 to 5 of each mask byte come from mask cases 0 to 5 of set s at the same pixel.
        int m = MapEdgeMasks(s)[i * 32 + k];
        for (int b = 0; b < 6; ++b) ASSERT_EQ((m >> b) & 1, (k + 2 * i + s + b) % 5 == 0 ? 1 : 0);
        // Bits 6 and 7 repeat bits 4 and 5.
        ASSERT_EQ((m >> 6) & 3, (m >> 4) & 3);
      }
  struct Light {
    int32_t light, ramp;
  };
  // Light values are clamped. Anything at 127 or above uses ramp 31, anything at 0 or below uses
  // ramp 0, and 64 uses ramp 16.
  for (Light l : {Light{127, 31}, Light{64, 16}, Light{0, 0}, Light{-10, 0}, Light{200, 31}})
    EXPECT_EQ(MapLightRamp(l.light), TextureFileRamp(l.ramp)) << l.light;
}

// --- Block sets ------------------------------------------------------------------------------

class BlockSets : public SpriteFixture {
 protected:
  void Start(bool large, bool animations) {
    // Writes 184 groups, each holding one 1 × 1 run-length image of colour 3. The sequence file is
    // empty.
    std::vector<Group> groups(184);
    for (auto& g : groups) g = {SpriteRecord(MakeImage(1, 1, 0, 0, [](int, int) { return 3; }), kSpriteKindRunLength)};
    WriteSpriteFiles(groups);
    ASSERT_TRUE(WriteFileBytes("SEQ.IFO", BuildSequenceFile({})));
    SetOption(kOptAnimations, animations ? 1 : 0);
    MapTilesShutdown();  // no block set selected yet, as at the program's start
    ASSERT_EQ(SpritesInit(large ? 1 : 0), 0);
  }
  // The map groups with a range, in the order they were loaded.
  static std::vector<int> Loaded() {
    std::vector<std::pair<int, int>> order;
    for (int g = 39; g <= 184; ++g)
      if (SpriteGroupLoadOrder(g) >= 0) order.push_back({SpriteGroupLoadOrder(g), g});
    std::sort(order.begin(), order.end());
    std::vector<int> groups;
    for (auto& o : order) groups.push_back(o.second);
    return groups;
  }
  // Counts uses of sprite 1 in the group, the same id that MakeSpriteId(group, 1) forms.
  static int Uses(int group) { return SpriteUseCount(SpriteId(group) << 16 | 1); }
};

TEST_F(BlockSets, GroupsLoadInOrderForEachArenaAndAnimations) {
  struct Case {
    bool large, animations;
    std::vector<int> order;
  };
  // With animations on, each of the first six groups is followed by the next group number (91, 92;
  // 85, 86; and so on). The large arena adds groups 39 to 45.
  const Case cases[] = {
      {false, false, {91, 85, 137, 131, 183, 177, 87, 133, 90, 136, 88, 89}},
      {false, true, {91, 92, 85, 86, 137, 138, 131, 132, 183, 184, 177, 178, 87, 133, 90, 136, 88, 89}},
      {true, false, {45, 39, 91, 85, 137, 131, 183, 177, 41, 87, 133, 44, 90, 136, 42, 43, 88, 89}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "large " << c.large << " animations " << c.animations);
    ResetSpriteGroups();
    Start(c.large, c.animations);
    MapSelectBlockSet(5);
    EXPECT_EQ(Loaded(), c.order);
    EXPECT_EQ(MapAnimSpritesLoaded(), c.animations ? 1 : 0);
    for (int g : c.order) EXPECT_EQ(Uses(g), 1) << g;
    MapReleaseBlockSet();
    // After the release, no group of the set keeps a use.
    for (int g : c.order) EXPECT_LE(Uses(g), 0) << g;
    EXPECT_EQ(MapAnimSpritesLoaded(), 0);
    SpritesShutdown();
  }
}

TEST_F(BlockSets, AZoomChangeNeverReloadsAndSetsTheDetailLevels) {
  Start(true, false);
  MapSelectBlockSet(5);
  EXPECT_EQ(SpriteDetailLevel.level, 3);
  // After the first selection, changing the zoom never loads the set again, so the use count stays
  // at 1.
  for (int zoom : {8, 1, 6, 7}) {
    MapSelectBlockSet(zoom);
    EXPECT_EQ(Uses(91), 1) << zoom;  // loaded once, never again
  }
  struct Level {
    int zoom, level, base1, base2, level2, level1;
  };
  // Each step from zoom 8 to zoom 5 raises the level by one and base1 by 46. Zooms 5 and 1 share
  // level 3, with base2 staying at 92.
  for (Level l : {Level{8, 0, 0, 0, 0, 0}, Level{7, 1, 46, 46, 1, 1}, Level{6, 2, 92, 92, 2, 1},
                  Level{5, 3, 138, 92, 2, 1}, Level{1, 3, 138, 92, 2, 1}}) {
    MapSelectBlockSet(l.zoom);
    EXPECT_EQ(SpriteDetailLevel.level, l.level);
    EXPECT_EQ(SpriteDetailLevel.base1, l.base1);
    EXPECT_EQ(SpriteDetailLevel.base2, l.base2);
    EXPECT_EQ(SpriteDetailLevel.level2, l.level2);
    EXPECT_EQ(SpriteDetailLevel.level1, l.level1);
  }
  MapReleaseBlockSet();
  EXPECT_LE(Uses(91), 0);
}

TEST_F(BlockSets, ABadBlockSetIsFatal) {
  // A bad block set ends the process with exit code 1.
  EXPECT_EXIT(MapLoadBlockSet(4, 1), ::testing::ExitedWithCode(1), "");
}
}  // namespace
