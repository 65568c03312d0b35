// A full world for the benchmarks: 100 colonies of 20 buildings each with their stores, and
// units on the map up to 5,000 things, on rugged ground with highland and rivers so that the
// terrain scans count.
#pragma once
#include "model/building.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/commodity_lot.h"
#include "model/map_cells.h"
#include "model/terrain_yield.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"

namespace bench {
// Units are added until the next id passes this, so ids run from 1 to 5,000.
constexpr int32_t kThings = 5000;
constexpr int32_t kColonies = 100;
constexpr int32_t kBuildingsPerColony = 20;
constexpr int32_t kSide = 10;  // colonies stand on a 10 x 10 grid, 24 cells apart
constexpr int32_t kSpacing = 24;
// The product of building types 2..6.
constexpr int32_t kProduct[] = {kCrops, kGold, kMetal, kWood, kGoods};

// The constructor resets the global stores and builds the world into them; the destructor destroys
// every registered thing and shuts the stores down, so only one of these should exist at a time.
class FullWorld {
 public:
  FullWorld() {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    SetResourcesSetting(2);
    // Every type and level gets housing 50, jobs 10 and gold upkeep equal to its level; types 2
    // and 7 cover 2 x 2 cells; types 2..6 make 5 x level of their product, e.g. type 3 at level 2
    // yields 10 gold.
    for (int32_t type = 0; type < kBuildingTypeCount; ++type) {
      for (int32_t level = 0; level < kBuildingLevelCount; ++level) {
        BuildingType& r = gBuildingTypes[type * kBuildingLevelCount + level];
        r.type = type;
        r.level = level;
        r.width = r.height = (type == 2 || type == 7) ? 2 : 1;
        r.housing = 50;
        r.jobs = 10;
        if (type >= 2 && type <= 6) r.output[kProduct[type - 2]] = 5 * level;
        r.upkeep[kGold] = level;
      }
    }
    RebuildTypeIndexes();
    for (int32_t row : {2, 4, 5})
      for (int32_t i = 0; i < 8; ++i) gModifierTable[row][i] = int8_t(i * 3 - 10);
    for (int32_t y = 1; y < kMapSide; ++y)
      for (int32_t x = 1; x < kMapSide; ++x)
        SetCellTerrain(((x * 7 + y * 13) % 8) | ((x + y) % 8) << 3, x, y);

    // Each colony takes 22 ids (itself, its store, 20 buildings), so colonies fill ids 1..2,200
    // and units the rest.
    int32_t n = 1;
    for (int32_t c = 0; c < kColonies; ++c) {
      const int32_t cx = 12 + (c % kSide) * kSpacing, cy = 12 + (c / kSide) * kSpacing;
      const ThingId colonyId = n++;
      Colony* colony = NewThing<Colony>();
      colony->SetContainer(kNoThing);
      colony->x = cx * kWorldUnitsPerCell << 16;
      colony->y = cy * kWorldUnitsPerCell << 16;
      colony->population = 400;
      RegisterThing(colony, colonyId, kKindColony);
      CommodityLot* store = NewThing<CommodityLot>();
      store->SetContainer(colonyId);
      for (int32_t& a : store->amount) a = 1000;
      colony->storeId = RegisterThing(store, n++, kKindLot);
      for (int32_t b = 0; b < kBuildingsPerColony; ++b) {
        Building* building = NewThing<Building>();
        building->type = uint8_t(b == 0 ? 0 : 2 + b % 9);
        building->level = uint8_t(1 + b % 4);
        building->SetContainer(colonyId);
        // Buildings sit in a 5 x 4 pattern two cells apart, from cx - 4 to cx + 4 and cy - 4 to cy
        // + 2.
        building->x = (cx - 4 + (b % 5) * 2) * kWorldUnitsPerCell << 16;
        building->y = (cy - 4 + (b / 5) * 2) * kWorldUnitsPerCell << 16;
        RegisterThing(building, n++, kKindBuilding);
      }
      // Colony 50 is column 0, row 5, centred on cell (12, 132).
      if (c == kColonies / 2) middle_ = colony;
    }
    while (n <= kThings) {
      Unit* u = NewThing<Unit>();
      u->SetContainer(kNoThing);
      u->x = ((n * 37) % 250) * kWorldUnitsPerCell << 16;
      u->y = ((n * 91) % 250) * kWorldUnitsPerCell << 16;
      RegisterThing(u, n++, kKindUnit);
    }
  }
  ~FullWorld() {
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
  }
  Colony* middle_ = nullptr;
};

}  // namespace bench
