#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model/tutorial_file.h"
#include "tests/rules/world_fixture.h"

namespace {

uint32_t BigEndian32(const std::vector<char>& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
         uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}

std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The world tool's code for one seed: the image has the map's size, and the dump gives back
// the cells of the square 6..250 and leaves the others. With U5_SAVE_FRAMES naming a
// directory the image is also kept there as "world.png" for a person to look at.
TEST_F(WorldTest, TheToolWritesTheMapAsAnImageAndAsTheTestersDump) {
  char dir[] = "/tmp/worlddumpXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir), 0);

  GenerateWorld(3, nullptr);
  ASSERT_EQ(WriteWorldImage("world.png"), 0);
  if (const char* keep = std::getenv("U5_SAVE_FRAMES")) {
    EXPECT_EQ(WriteWorldImage((std::string(keep) + "/world.png").c_str()), 0);
  }
  const std::vector<char> png = ReadFile("world.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
  EXPECT_EQ(BigEndian32(png, 16), 256u);
  EXPECT_EQ(BigEndian32(png, 20), 256u);

  ASSERT_EQ(WriteMapDump(kMapDumpFileName), 0);
  EXPECT_EQ(ReadFile(kMapDumpFileName).size(), size_t(kMapDumpSize));
  std::vector<uint8_t> world(gMapCells, gMapCells + kMapBytes);
  for (int32_t i = 0; i < kMapBytes; ++i) gMapCells[i] = uint8_t(i * 7 + 1);
  const std::vector<uint8_t> scrambled(gMapCells, gMapCells + kMapBytes);
  EXPECT_NE(LoadMapDump(), -1);
  for (int32_t y = 0; y < 256; ++y) {
    for (int32_t x = 0; x < 256; ++x) {
      const bool inside = x >= 6 && x <= 250 && y >= 6 && y <= 250;
      const std::vector<uint8_t>& want = inside ? world : scrambled;
      const int32_t at = (y * 256 + x) * 4;
      ASSERT_EQ(std::memcmp(gMapCells + at, want.data() + at, 4), 0) << x << "," << y;
    }
  }
  std::remove("world.png");
  std::remove(kMapDumpFileName);
  ASSERT_EQ(chdir(old), 0);
  rmdir(dir);
}

}  // namespace
