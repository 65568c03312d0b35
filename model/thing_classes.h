// The class tree of game objects, their save codes and the storage slot that fits every one:
//   Colony 1 (Village 7), Building 2 (TrainingBuilding 6), Unit 3 (Ship 5), CommodityLot 4.
// The save code is the byte before each thing in a saved game that tells the loader which
// class to construct.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "model/unit.h"

// The size of one pool slot: the largest class, rounded up so that every slot is aligned for
// any class. NewThing checks at compile time that its class fits.
constexpr int32_t kThingSlotAlign = int32_t(alignof(std::max_align_t));
constexpr int32_t kThingSlotSize =
    int32_t((std::max({sizeof(Building), sizeof(TrainingBuilding), sizeof(Colony), sizeof(Village),
                       sizeof(CommodityLot), sizeof(Unit), sizeof(Ship)}) +
             kThingSlotAlign - 1) /
            kThingSlotAlign * kThingSlotAlign);

// Takes a slot from the thing pool and constructs a T in it; null when the pool is full.
template <class T>
T* NewThing() {
  static_assert(sizeof(T) <= size_t(kThingSlotSize) && alignof(T) <= size_t(kThingSlotAlign));
  void* slot = AllocThingStorage(int32_t(sizeof(T)));
  return slot ? new (slot) T() : nullptr;
}

// Constructs the class of a save code in a new slot; null for an unknown code or a full pool.
Thing* NewThingOfSaveCode(uint8_t saveCode);
