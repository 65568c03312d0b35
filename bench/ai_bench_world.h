// The world of the computer player's benchmarks: an empty map that seat 0 has seen whole, with
// seat 0 as the planning seat, and units placed by cell. The computer player's trees, root
// goals and things are released when the world goes.
#pragma once
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/routes.h"

namespace bench {

class AiBenchWorld {
 public:
  AiBenchWorld() {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    ClearMap();
    CommandQueueInit();
    PathFinderInit();
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
    GetStrategicRecord().player = 0;
  }
  ~AiBenchWorld() {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
  }
  AiBenchWorld(const AiBenchWorld&) = delete;
  AiBenchWorld& operator=(const AiBenchWorld&) = delete;

  // A unit of the owner and class on the map at the cell, registered under the id.
  static Unit* AddUnit(ThingId id, int32_t owner, int32_t unitClass, int32_t cellX, int32_t cellY,
                       ThingId container = kNoThing) {
    Unit* u = NewThing<Unit>();
    u->owner = uint8_t(owner);
    u->unitClass = uint8_t(unitClass);
    u->SetContainer(container);
    u->x = (cellX * kWorldUnitsPerCell) << 16;
    u->y = (cellY * kWorldUnitsPerCell) << 16;
    RegisterThing(u, id, kKindUnit);
    return u;
  }
};

}  // namespace bench
