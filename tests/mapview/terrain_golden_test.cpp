// Golden renders of the terrain: the test island drawn with MapRedrawRect at every zoom,
// centred on the map, once with every cell seen by seat 0 and once with a disc of cells seen;
// and a world from the generator with a fixed seed, at every zoom, everything seen.
// The CRC-32s live in terrain_golden.txt beside this file; run the test with
// U5_UPDATE_GOLDEN=1 to rewrite them, and with U5_SAVE_FRAMES=<dir> to look at the images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/strings.h"
#include "mapview/terrain_render.h"
#include "rules/game_state.h"
#include "tests/engine/golden.h"
#include "tests/mapview/terrain_fixture.h"
#include "tests/mapview/test_world.h"
#include "tests/rules/world_fixture.h"

namespace {
constexpr uint32_t kIslandSeed = 29;
constexpr uint32_t kWorldSeed = 30;

std::string GoldenPath() { return SourceDir() + "/tests/mapview/terrain_golden.txt"; }

std::map<std::string, uint32_t> ReadGolden() {
  std::map<std::string, uint32_t> golden;
  std::ifstream in(GoldenPath());
  std::string name, crc;
  while (in >> name >> crc) golden[name] = uint32_t(std::stoul(crc, nullptr, 16));
  return golden;
}

// Compares a render's CRC with its recorded value, or records it into fresh when updating.
void CheckRender(const std::map<std::string, uint32_t>& golden, const char* name, std::ostringstream* fresh) {
  const uint32_t crc = SurfaceCrc(kBackgroundSurface, name);
  char line[64];
  std::snprintf(line, sizeof line, "%s %08X\n", name, crc);
  *fresh << line;
  if (std::getenv("U5_UPDATE_GOLDEN")) return;
  auto it = golden.find(name);
  ASSERT_NE(it, golden.end()) << name << " has no golden CRC; run with U5_UPDATE_GOLDEN=1";
  EXPECT_EQ(crc, it->second) << name;
}

// Writes the fresh lines, keeping the recorded lines of the other test.
void UpdateGolden(const std::map<std::string, uint32_t>& golden, const std::string& prefix,
                  const std::ostringstream& fresh) {
  std::ostringstream out;
  for (const auto& [name, crc] : golden) {
    if (name.rfind(prefix, 0) == 0) continue;
    char line[64];
    std::snprintf(line, sizeof line, "%s %08X\n", name.c_str(), crc);
    out << line;
  }
  out << fresh.str();
  std::ofstream file(GoldenPath(), std::ios::trunc);
  file << out.str();
}

using TerrainGolden = TerrainFixture;

TEST_F(TerrainGolden, TheIslandAtEveryZoom) {
  StartGameData();
  testworld::BuildIsland(kIslandSeed);
  const bool update = std::getenv("U5_UPDATE_GOLDEN") != nullptr;
  const std::map<std::string, uint32_t> golden = ReadGolden();
  std::ostringstream fresh;
  for (int seen = 0; seen < 2; ++seen) {
    for (int zoom = 1; zoom <= 8; ++zoom) {
      // The disc shrinks with the zoom, so that its fogged rim stays on the screen.
      static const int kDisc[9] = {0, 48, 32, 20, 10, 6, 4, 3, 2};
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) GetCellRef(x, y)[kCellSeen] = 0;
      if (seen == 0)
        testworld::SeeAll(0);
      else
        testworld::SeeDisc(0, 128, 124, kDisc[zoom]);
      SetMapZoomLevel(zoom);
      MapScrollToCell(128, 124);
      MapRedrawRect(kBackgroundSurface, nullptr);
      char name[40];
      std::snprintf(name, sizeof name, "terrain_%s_zoom%d", seen == 0 ? "seen" : "disc", zoom);
      CheckRender(golden, name, &fresh);
    }
  }
  if (update) UpdateGolden(golden, "terrain_", fresh);
}

// A generated world: the renderer over the real generator's terrain bytes, heights and
// shapes, not only over the hand-made island.
TEST_F(TerrainGolden, AGeneratedWorldAtEveryZoom) {
  StartGameData();
  StringsInit();
  ModelInit();
  ApplyWorldSettings({10, 50, 256, 0, 2, 1, 40});
  GenerateWorld(kWorldSeed, nullptr);
  const std::map<std::string, uint32_t> golden = ReadGolden();
  std::ostringstream fresh;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) SetCellSeen(0, x, y);
  for (int zoom = 1; zoom <= 8; ++zoom) {
    SetMapZoomLevel(zoom);
    MapScrollToCell(128, 128);
    MapRedrawRect(kBackgroundSurface, nullptr);
    char name[40];
    std::snprintf(name, sizeof name, "world_seen_zoom%d", zoom);
    CheckRender(golden, name, &fresh);
  }
  if (std::getenv("U5_UPDATE_GOLDEN")) UpdateGolden(golden, "world_", fresh);
  SetMainRandomGuard(false);
  ModelShutdown();
}
}  // namespace
