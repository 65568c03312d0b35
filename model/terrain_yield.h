// Terrain yields of producer buildings. A producer's output is its row's base output scaled by
// a modifier in percentage points, output = base x (100 + m) / 100, where m sums what the map
// cells around its footprint are worth for its product (scaled by the game's resources
// setting), the yield of nearby map sites, and a bonus when its product leads its colony's
// production. Computer players' modifiers are then scaled by the difficulty.
//
// Products: building type 2 crops, 3 gold, 4 metal, 5 wood, 6 goods; other types yield 0.
#pragma once
#include <cstdint>

class Building;

// The resources setting of the live game settings, read as unsigned 16 bits: 0 scarce, 1,
// 2 normal, anything else unscaled.
int32_t ResourcesSetting();
void SetResourcesSetting(int32_t setting);

// v scaled by the resources setting: setting 0 halves a positive v and doubles a negative one,
// setting 1 takes three quarters or four thirds, every other setting leaves v; truncated.
int32_t ScaleByResources(int32_t v);
int32_t ScaleByResourcesFor(int32_t v, int32_t setting);

// The product formula of a building type at a top-left cell for an owner, before any floor,
// bonus or difficulty: the cell scan of types 2 (crops), 3 (gold), 4 (metal) and 5 (wood) plus
// their site yield, the site yield alone for type 6; 0 for other types.
int32_t TerrainFormula(int32_t x, int32_t y, int32_t buildingType, int32_t owner);
// TerrainFormula, with a gold building of a nation-5 owner raised to -90 when below. Rates a
// place before a building stands there.
int32_t ComputeTerrainYield(int32_t x, int32_t y, int32_t buildingType, int32_t owner);
// The yield of nearby map sites for a producer type at a top-left cell; 0 for other types.
int32_t ProducerSiteYield(int32_t buildingType, int32_t x, int32_t y, int32_t owner);
// The bonus of a producer whose branch (crops; gold and metal; wood) leads its colony's
// building levels: 20 for a margin of 20 over the second branch, 30 for 40, 35 for 60, ...
// 0 for a building that is not in the leading branch or has no colony.
int32_t ComputeRankBonus(Building* building);
// The rank bonus for a building type given its colony's per-type level sums (12 values).
int32_t RankBonusFor(int32_t buildingType, const int32_t* levelSums);
// A computer player's modifier: (m + 100) x (d + 100) / 100 - 100 with d = -20, 0, 20, 40, 60
// for difficulty 0..4 (another difficulty leaves m).
int32_t ScaleForDifficulty(int32_t modifier, int32_t difficulty);

// Floor of a native (nation 5) gold building's modifier.
constexpr int32_t kNativeGoldFloor = -90;
