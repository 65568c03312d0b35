// Unit and ship production in a colony's buildings, and the per-seat caps on units.
//
// Ordering pays at once: the type's five commodity costs leave the colony's store and its
// population cost the colony's population, when the record is queued and again when turn
// processing replays it. In the turn update the unit or ship is created next to its building
// under the id the record carries. A building with an order pending holds class + 1 in bits
// 4-6 of its flags (7 for a ship); ordering again there cancels the pending order (same class)
// or changes it in place, with the first order's costs refunded.
//
// Records, little-endian, after the 4-byte head (kind, player, turn stamp):
//   3  CmdBuildUnit  24  +4 i16 class, +6 i16 level, +8 i16 x, +10 i16 y, +12 new id,
//                        +16 building or -1, +20 container or -1
//   38 CmdBuildShip  61  +4 name[30], +34 i16 level, +36 i16 x, +38 i16 y, +40 new id,
//                        +44 building or -1, +48 container or -1, +52 i32 upgrade points
//                        (low byte used), +56..59 the four attributes (the first as shown),
//                        +60 i8 ship level
// Positions are integer world units.
#pragma once
#include <cstdint>

#include "model/thing.h"

constexpr int32_t kBuildUnitSize = 24;
constexpr int32_t kBuildShipSize = 61;
constexpr int32_t kShipNameSize = 30;

// Results of the posting phase of IssueBuildUnit and IssueBuildShip. Phase 1 answers as every
// issuer does: 0 allowed, 1 refused (with a text), 2 a named thing or type row is missing.
constexpr int32_t kBuildQueued = 0;         // a new order; *newId holds the new thing's id
constexpr int32_t kBuildChanged = 1;        // a pending order was cancelled or changed
constexpr int32_t kBuildNoBuilding = 2;     // the building does not exist
constexpr int32_t kBuildNoPendingOrder = 3; // a pending order was expected but none is queued
constexpr int32_t kBuildNoPoint = 4;        // x -1 (at the building) without a building
constexpr int32_t kBuildNotQueued = 5;      // the queue refused the record

// A point x of -1 places the new unit at its building. container -1 lets the issuer choose:
// the building's colony for military classes, else the map. now nonzero also creates the unit
// at once (scenario set-up and editor) and takes the record out of the queue afterwards.
// newId, when given, receives the new id (-1 unless the result is kBuildQueued).
int32_t IssueBuildUnit(int32_t phase, char* text, int32_t player, ThingId buildingId,
                       int32_t unitClass, int32_t level, int32_t x, int32_t y, ThingId container,
                       int32_t now, ThingId* newId);
// The same for a ship (class 6) with its name and attributes (the first as shown); x -1 places
// it at the building's corner across its footprint; the container is used as passed.
int32_t IssueBuildShip(int32_t phase, char* text, int32_t player, ThingId buildingId,
                       int32_t level, int32_t x, int32_t y, ThingId container,
                       const uint8_t attributes[4], int32_t shipLevel, int32_t upgradePoints,
                       const char* name, int32_t now, ThingId* newId);

// Handlers. A record naming a building that its player does not own changes nothing (2). A
// record is refused (-1, nothing changed) for a player that owns no things, a type without a
// row, a new id outside the player's counter range, a point off the map or a container that
// IsFitContainer refuses; phase 1 also when the colony cannot pay, and phase 2 of an order at
// a building when no first phase paid for it. When the pool or the registry is full at
// creation, or the container is gone by then, the costs paid are given back.
int32_t OnBuildUnit(int32_t phase, uint8_t* record);
int32_t OnBuildShip(int32_t phase, uint8_t* record);
// The checks of the handlers that need only the record (the block validator runs them too):
// a player that owns things, a new id of its counter range and a point on the map.
bool BuildUnitFieldsFit(const uint8_t* record);
bool BuildShipFieldsFit(const uint8_t* record);

// Counts (units plus pending productions at the buildings that make them) and caps per seat.
int32_t CountMilitaryUnits(int32_t seat);
int32_t GetMilitaryUnitCap(int32_t seat);
int32_t CountClass1Units(int32_t seat);
int32_t GetClass1UnitCap(int32_t seat);
int32_t CountClass0Units(int32_t seat);
int32_t GetClass0UnitCap(int32_t seat);

// The class + 1 of the order pending at a building (7 for a ship), 0 when none.
int32_t PendingProduction(const Building* building);
