// Builders of registered things for the tests: units and ships at world points, and colonies
// (or villages) at cells with their store and city center. The model fixtures forward to them,
// so a test that needs units and colonies together uses the same builders.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace builders {

// A registered thing of class T at an integer world position.
template <class T>
T* AddThing(uint8_t kind, ThingId wanted, int32_t owner, int32_t worldX, int32_t worldY,
            ThingId container = kNoThing) {
  T* t = NewThing<T>();
  EXPECT_NE(t, nullptr);
  t->owner = uint8_t(owner);
  t->x = worldX << 16;
  t->y = worldY << 16;
  t->SetContainer(container);
  EXPECT_EQ(RegisterThing(t, wanted, kind), wanted);
  return t;
}

// A unit of a class and level whose target is where it stands.
inline Unit* AddUnitOf(ThingId id, int32_t unitClass, int32_t level, int32_t worldX,
                       int32_t worldY, ThingId container = kNoThing, int32_t owner = 0) {
  Unit* u = AddThing<Unit>(kKindUnit, id, owner, worldX, worldY, container);
  u->unitClass = uint8_t(unitClass);
  u->level = uint8_t(level);
  u->targetX = int16_t(worldX);
  u->targetY = int16_t(worldY);
  return u;
}

inline Ship* AddShip(ThingId id, int32_t level, int32_t worldX, int32_t worldY,
                     int32_t owner = 0) {
  Ship* s = AddThing<Ship>(kKindUnit, id, owner, worldX, worldY);
  s->unitClass = uint8_t(kClassShip);
  s->level = uint8_t(level);
  s->targetX = int16_t(worldX);
  s->targetY = int16_t(worldY);
  return s;
}

inline Building* AddBuildingAt(Colony* colony, ThingId id, int32_t type, int32_t level,
                               int32_t cellX, int32_t cellY) {
  Building* b = AddThing<Building>(kKindBuilding, id, colony->owner, cellX * kWorldUnitsPerCell,
                                   cellY * kWorldUnitsPerCell, colony->GetId());
  b->type = uint8_t(type);
  b->level = uint8_t(level);
  return b;
}

// A colony (or village) at a cell with its store (id + 1) and city center (id + 2).
template <class C = Colony>
C* MakeColony(ThingId id, int32_t owner, int32_t cellX, int32_t cellY, int32_t centerLevel = 1) {
  C* colony = AddThing<C>(kKindColony, id, owner, cellX * kWorldUnitsPerCell,
                          cellY * kWorldUnitsPerCell);
  AddThing<CommodityLot>(kKindLot, id + 1, owner, cellX * kWorldUnitsPerCell,
                         cellY * kWorldUnitsPerCell, id);
  colony->storeId = id + 1;
  AddBuildingAt(colony, id + 2, kCityCenterType, centerLevel, cellX, cellY);
  return colony;
}

}  // namespace builders
