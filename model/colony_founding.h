// Founding colonies and native villages, and placing buildings in them: the checks that the
// dialogs, the map screen and the computer players run to test a site and explain the answer,
// and the two commands that carry the orders.
//
// Records, little-endian, after the 4-byte head (kind, player, turn stamp):
//   1 CmdFoundColony    54  +4 name[30] zero-filled, +34 colony id, +38 store id,
//                           +42 founding unit id or -1, +46 the unit's movement points before
//                           founding, +50 i16 x, +52 i16 y (integer world units, cell x 128)
//   2 CmdPlaceBuilding  18  +4 colony id, +8 i16 building type, +10 building id,
//                           +14 i16 x, +16 i16 y of the footprint's top-left cell (cell x 128)
// The player of command 1 is a seat 0..6, or 10 for a native village.
//
// A site is given as a cell; a cell x of -1 means no site and skips every terrain test. A
// footprint is the width x height cells of the type's level-1 row of the European table, with
// the site as its top-left cell.
//
// Issue functions: phase 1 only checks (0 allowed, 1 refused, 2 a named thing is missing) and
// writes the explanation into text (kIssueTextSize bytes) when text is not null; any other
// phase queues the command.
#pragma once
#include <cstdint>

#include "model/thing.h"

class Colony;

constexpr int32_t kFoundColonySize = 54;
constexpr int32_t kPlaceBuildingSize = 18;
// CmdFoundColony fields.
constexpr int32_t kFoundNameOffset = 4;
constexpr int32_t kFoundColonyOffset = 34;
constexpr int32_t kFoundStoreOffset = 38;
constexpr int32_t kFoundUnitOffset = 42;
constexpr int32_t kFoundMovesOffset = 46;
constexpr int32_t kFoundXOffset = 50;
constexpr int32_t kFoundYOffset = 52;
// CmdPlaceBuilding fields.
constexpr int32_t kPlaceColonyOffset = 4;
constexpr int32_t kPlaceTypeOffset = 8;
constexpr int32_t kPlaceIdOffset = 10;
constexpr int32_t kPlaceXOffset = 14;
constexpr int32_t kPlaceYOffset = 16;
constexpr int32_t kColonyNameField = 30;   // the record's name field
constexpr int32_t kColonyNameMax = 29;     // characters kept of a name

// The building type that asks only whether a colony can afford any building.
constexpr int32_t kAnyBuildingType = 255;
// A cell x that names no site.
constexpr int32_t kNoSite = -1;

// Bit of Thing::flags on a colony's store made at its founding (not the settler's cargo).
// Like every head flag it lasts for the turn in which it is set.
constexpr uint8_t kThingFoundingStore = 0x02;

// Whether the store that the settler would found a colony with (its last cargo lot, or its unit
// type's costs but goods when it carries none) holds the cost of its seat's city centre.
bool FoundingStoreCanPayCentre(ThingId unitId);

// Phase 1: 0 or 1 with a text. Posting: the id of the new colony, or -1 when the queue
// refused the record. A name of 30 characters or more is cut to 29 in the caller's buffer.
ThingId IssueFoundColony(int32_t phase, char* text, int32_t player, ThingId unitId, char* name,
                         int32_t cellX, int32_t cellY);
// Phase 1 makes the colony or village (its id, or -1); phase 2 uses up the settler. Refuses (-1)
// a settler of another seat, a unit id that names no unit, a unit that is not a settler or
// founds already, a record without colony or store id or with both the same, a colony id or a
// new store's id outside the player's counter range, a store id that names anything but the
// settler's own cargo, and a point off the map.
int32_t OnFoundColony(int32_t phase, uint8_t* record);

// detail nonzero asks for the yields of the site in the explanation. Phase 1: 0, 1, or 2 for
// a colony id that names no colony. Posting: the id of the new building, or -1 when the colony
// does not exist, the radius check refuses the site or the queue refuses the record.
ThingId IssuePlaceBuilding(int32_t phase, char* text, int32_t player, ThingId colonyId,
                           int32_t type, int32_t cellX, int32_t cellY, int32_t detail);
// Refuses (-1) a type without a level-1 row, a record whose player does not own the colony, a
// building id outside the player's counter range, a point off the map and (outside the
// scenario editor) a colony whose store cannot pay the costs.
int32_t OnPlaceBuilding(int32_t phase, uint8_t* record);
// The checks of the handlers that need only the record (the block validator runs them too):
// kind 1's player, colony id range, store id and point; kind 2's building id range and point.
bool FoundColonyFieldsFit(const uint8_t* record);
bool PlaceBuildingFieldsFit(const uint8_t* record);

// 0 when the footprint may stand at the cell, 1 (with a text when text is not null) when not.
// Slopes, sight and buildings already there are tested only for footprints three or more cells
// wide. A null colony is a broken invariant and fatal.
int32_t CheckBuildingInRadius(char* text, Colony* colony, int32_t type, int32_t cellX,
                              int32_t cellY);
// 1 when the colony's store holds every cost of the type at the level (always while the
// scenario editor is active); else 0, with the shortfalls listed in text. A type without a row
// at the level cannot be afforded.
int32_t CanAffordBuilding(char* text, int32_t type, int32_t level, ThingId colonyId);
// An advisory report on the site for the type: the city-center level whose radius would reach
// it, or what rules it out. 1 when it wrote a text; 0 (text untouched) for a missing colony or
// a type without a level-1 row.
int32_t FindBuildSite(char* text, Colony* colony, int32_t type, int32_t cellX, int32_t cellY);
