// worldmap: generates a world from a seed and the settings and writes it for a person to look
// at ("world.png") and as the map dump "cheat.map" a tester can start a game on.
//   worldmap [--seed N] [--water N] [--land N] [--size N] [--template N] [--resources N]
//            [--tribes N] [--disposition N] [--out DIR]
// The rules tables and texts come from the data directory (U5DATA, else the current one).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/hooks.h"
#include "engine/datalib.h"
#include "engine/strings.h"
#include "model/game_settings.h"
#include "rules/game_state.h"
#include "rules/world_dump.h"

int main(int argc, char** argv) {
  LiveGameSettings& s = LiveSettings();
  s.waterSeeds = 10;
  s.landSeeds = 50;
  s.worldSize = 256;
  s.resources = 2;
  s.nativeTribes = 40;
  s.nativeDisposition = 1;
  s.gameType = 3;
  uint32_t seed = 1;
  std::string out = ".";
  for (int i = 1; i + 1 < argc; i += 2) {
    const char* key = argv[i];
    const int32_t v = std::atoi(argv[i + 1]);
    if (!std::strcmp(key, "--seed")) seed = uint32_t(v);
    else if (!std::strcmp(key, "--water")) s.waterSeeds = v;
    else if (!std::strcmp(key, "--land")) s.landSeeds = v;
    else if (!std::strcmp(key, "--size")) s.worldSize = v;
    else if (!std::strcmp(key, "--template")) s.scenario = v;
    else if (!std::strcmp(key, "--resources")) s.resources = int16_t(v);
    else if (!std::strcmp(key, "--tribes")) s.nativeTribes = v;
    else if (!std::strcmp(key, "--disposition")) s.nativeDisposition = v;
    else if (!std::strcmp(key, "--out")) out = argv[i + 1];
    else {
      std::fprintf(stderr, "worldmap: unknown option %s\n", key);
      return 2;
    }
  }
  if (DataLibraryInit() != 0) {
    std::fprintf(stderr, "worldmap: no data libraries (set U5DATA)\n");
    return 1;
  }
  StringsInit();
  InstallHooks();
  ModelInit();
  WorldTrace trace{};
  GenerateWorld(seed, &trace);
  const std::string image = out + "/world.png", dump = out + "/cheat.map";
  if (WriteWorldImage(image.c_str()) != 0 || WriteMapDump(dump.c_str()) != 0) {
    std::fprintf(stderr, "worldmap: cannot write into %s\n", out.c_str());
    return 1;
  }
  std::printf("seed %u: %d steps, %llu draws, cells %08x sites %08x things %08x\n", seed,
              trace.steps, (unsigned long long)trace.draws, trace.cellsCrc, trace.sitesCrc,
              trace.thingsCrc);
  ModelShutdown();
  return 0;
}
