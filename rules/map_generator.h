// The map generator: every machine grows the same 256 x 256 world from the shared seed of the
// main random generator, one state per frame, so the progress screen keeps drawing. It also
// draws the native tribes, places the native villages of a new game and keeps the per-seat
// marking of hostile native territory.
//
// Terrain byte: low three bits the class (0 empty while generating, 1 ocean, 2 inland water,
// 3 river with its flow in the variant, 4 lowland, 6 highland), bits 3..5 the variant.
#pragma once
#include <cstdint>

#include "model/thing.h"
#include "model/tribes.h"

// The generator's record and the variables its passes keep between calls. All of it, and the
// tribe table, is reset by MapGenStart, so a world never depends on an earlier one.
struct MapGenState {
  int32_t restartSlopes;
  int32_t state;         // 1..14
  int32_t done;          // 1 when the world is finished
  int32_t riversLeft;
  int32_t riverStage;    // 0 trace, 1 level, 2 widen, 3 land variants
  // Module state.
  int32_t layerLevel;
  int32_t waterSeeds;
  int32_t landSeeds;
  int32_t slopeRow;
  int32_t slopeChanged;
  int32_t shapeRow;
  int32_t levelRow;
  int32_t levelChanged;
};

// Generator states.
constexpr int32_t kGenGrowLand = 1;
constexpr int32_t kGenRaiseFirst = 2;
constexpr int32_t kGenGrowHighland = 3;
constexpr int32_t kGenSkip = 4;
constexpr int32_t kGenRaiseSecond = 6;
constexpr int32_t kGenSplitWaters = 7;
constexpr int32_t kGenRivers = 8;
constexpr int32_t kGenGrowVariants = 9;
constexpr int32_t kGenAfterVariants = 10;
constexpr int32_t kGenStartSlopes = 11;
constexpr int32_t kGenLimitSlopes = 12;
constexpr int32_t kGenSlopeShapes = 13;
constexpr int32_t kGenFinish = 14;

// Terrain classes and variants the generator makes.
constexpr uint8_t kClassEmpty = 0;
constexpr uint8_t kClassOcean = 1;
constexpr uint8_t kClassInland = 2;
constexpr uint8_t kClassRiver = 3;
constexpr uint8_t kClassLowland = 4;
constexpr uint8_t kClassHighland = 6;
constexpr uint8_t kVariantMask = 0x38;
constexpr uint8_t kVariantNearWater = 0x10;
constexpr uint8_t kVariantMiddle = 0x08;
constexpr uint8_t kVariantFar = 0x28;
constexpr uint8_t kVariantCold = 0x18;
constexpr uint8_t kVariantHigh = 0x30;

MapGenState& GetMapGen();

// Resets the record, clears the cells with the ocean border and seeds land and water.
void MapGenStart();
// Runs the current state once; returns the done flag.
int32_t MapGenStep();
void MapGenRunState();

// The passes, open for tests and tools.
void MapGenClear();
void MapGenSeedLand();
void MapGenGrowRegions();
void MapGenValidate(int32_t mode);
void MapGenRaiseHeights();
void MapGenSeaLevel();
void MapGenHighlandHeights();
void MapGenSplitWaters();
void MapGenRivers();
void MapGenTraceRiver(int32_t x, int32_t y);
void MapGenClimate();
void MapGenRecode();
// 1 while a sweep is under way, then the sweep's change flag.
int32_t MapGenLimitSlopes();
// 1 while rows remain, 0 once row 255 is done.
int32_t MapGenSlopeShapes();

// Draws the tribes and founds the settings' number of native villages.
void PlaceNativeVillages();
// Sets the hostile-territory flag around one native village.
void MarkVillageTerritory(Thing* thing);
// Rebuilds the hostile-territory flags for a seat.
void MarkHostileTerritory(int32_t seat);
