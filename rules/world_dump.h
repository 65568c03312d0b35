// Whole-world creation outside the new-game screens, and two ways to look at the result: an
// image of the map for a person to judge, and the map dump "cheat.map" a tester starts a game
// on (debug switch 1). Used by the world tool, the tests and the benchmarks.
#pragma once
#include <cstdint>

// Checksums along the way of one world creation.
struct WorldTrace {
  uint32_t stateCrc[15];    // CRC-32 of the cell block when the state stood at 1..14 finished
  uint64_t stateDraws[15];  // main generator draws at the same moments
  uint32_t cellsCrc;        // the finished cell block
  uint32_t sitesCrc;        // the site table, field by field, after the placer and labels
  uint32_t thingsCrc;       // the registered things after the villages
  uint64_t draws;           // main generator draws of the whole creation
  int32_t steps;            // generator steps to done
};

// A callback between generator steps (the tests put unrelated work there); may be null.
using WorldStepHook = void (*)(void* context);

// Seeds the main generator and runs the world steps of new-game creation with the live
// settings: the generator to done, the site finders, the placer, the labels' centres and the
// native villages. trace may be null.
void GenerateWorld(uint32_t seed, WorldTrace* trace, WorldStepHook hook = nullptr,
                   void* context = nullptr);
// The CRC-32 of the site table, field by field in saved order.
uint32_t SiteTableCrc();
// The CRC-32 of every registered thing's id, kind, owner and position, in list order.
uint32_t ThingListCrc();

// Writes the map as a 256 x 256 RGB PNG: terrain by colour, height by brightness, villages
// red, peaks white, placed sites magenta. 0 on success.
int32_t WriteWorldImage(const char* path);
// Writes the cells of the square 6..250 in the layout LoadMapDump reads. 0 on success.
int32_t WriteMapDump(const char* path);
