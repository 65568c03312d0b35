// One switch from save code to class.
#include "model/thing_classes.h"

// Turns the code byte that precedes each saved thing into an object of that class, built by
// NewThing in a pool slot; Village, Ship and TrainingBuilding have their own codes, so each loads
// as itself rather than as its base class.
Thing* NewThingOfSaveCode(uint8_t saveCode) {
  switch (saveCode) {
    case Colony::kSaveCode: return NewThing<Colony>();
    case Building::kSaveCode: return NewThing<Building>();
    case Unit::kSaveCode: return NewThing<Unit>();
    case CommodityLot::kSaveCode: return NewThing<CommodityLot>();
    case Ship::kSaveCode: return NewThing<Ship>();
    case TrainingBuilding::kSaveCode: return NewThing<TrainingBuilding>();
    case Village::kSaveCode: return NewThing<Village>();
    default: return nullptr;
  }
}
