// The commands that change units directly, and the checks around them: renames, ship
// attributes, and the per-seat state that a seat sends when it hands in its turn
// (ReissuePlayerState). Moving a thing into a container and sending a unit straight toward a
// point are rules (rules/move_commands.h).
//
// Records, little-endian, after the 4-byte head (kind, player, turn stamp):
//   4  CmdDeleteThing    8   +4 id                                       (nothing issues it)
//   5  CmdMoveUnit       12  +4 unit id, +8 i16 target x, +10 i16 target y  (never queued)
//   6  CmdStepUnit       10  +4 unit id, +8 i16 budget                   (nothing issues it)
//   7  CmdUnitState      33  +4 unit id, +8 i16 x, +10 i16 y, +12 i16 target x,
//                            +14 i16 target y, +16 container, +20 movesLeft, +24 u8 waypoint,
//                            +25 u8 unitFlags, +26..28 zero, +29 u8 orders, +30..32 zero
//   10 CmdSetIdCounter   8   +4 the seat's next-id counter
//   21 CmdRenameShip     38  +4 id, +8 name[30] zero-filled (at most 29 characters)
//   31 CmdRenameUnit     38  as 21
//   32 CmdSetMapView     12  +4 zoom, +8 i16 centre x, +10 i16 centre y
//   34 CmdSetTurnTime    8   +4 seconds of turn time used
//   39 CmdShipAttributes 15  +4 ship id, +8 i16 upgrade points (low byte used),
//                            +10..13 the four attributes as shown, +14 reserved
// Positions are integer world units.
//
// Issue functions share one form (phase, text, player, ...): phase 1 only checks and writes
// the reason into text (0 allowed, 1 refused); any other phase acts. A text buffer holds at
// least kIssueTextSize bytes; null means no text is wanted.
#pragma once
#include <cstdint>

#include "model/thing.h"

constexpr int32_t kIssueTextSize = 256;

constexpr int32_t kDeleteThingSize = 8;
constexpr int32_t kMoveUnitSize = 12;
constexpr int32_t kStepUnitSize = 10;
constexpr int32_t kUnitStateSize = 33;
constexpr int32_t kSetIdCounterSize = 8;
constexpr int32_t kRenameSize = 38;
constexpr int32_t kRenameNameSize = 30;
constexpr int32_t kSetMapViewSize = 12;
constexpr int32_t kSetTurnTimeSize = 8;
constexpr int32_t kShipAttributesSize = 15;

// Replace a queued rename of the same thing, so only the last rename of a turn travels.
// Return 0.
int32_t IssueRenameUnit(int32_t phase, char* text, int32_t player, ThingId unitId,
                        const char* name);
int32_t IssueRenameShip(int32_t phase, char* text, int32_t player, ThingId shipId,
                        const char* name);
// Phase 1: 0 when the ship exists, else 1 with a text. Phase 2 queues the new attributes
// (first attribute as shown) under the ship's owner.
int32_t IssueShipAttributes(int32_t phase, char* text, ThingId shipId, int32_t upgradePoints,
                            const uint8_t attributes[4]);
int32_t IssueDeleteThing(int32_t phase, char* text, int32_t player, ThingId id);
// Called when the seat hands in its turn: queues the state of each of its units and puts its
// id counter, map view and (for a seat not played by the computer) turn time at the front, so
// the queue reads: turn time, map view, id counter, other commands, unit states. Returns 0.
int32_t ReissuePlayerState(int32_t seat);

// Handlers (phase, record). A record whose player does not own the thing it names changes
// nothing. Kinds 4, 5 and 6 are never queued and do nothing there (-1); ApplyMoveUnit moves a
// unit directly. A unit state is refused (-1) for a container that IsFitContainer refuses, a
// point off the map or a waypoint past the route's points; an id counter outside
// kLowestIdCounter .. kHighestIdCounter and a negative turn time are refused too.
int32_t OnDeleteThing(int32_t phase, uint8_t* record);
int32_t OnMoveUnit(int32_t phase, uint8_t* record);
int32_t OnStepUnit(int32_t phase, uint8_t* record);
int32_t OnUnitState(int32_t phase, uint8_t* record);
int32_t OnSetIdCounter(int32_t phase, uint8_t* record);
int32_t OnRenameShip(int32_t phase, uint8_t* record);
int32_t OnRenameUnit(int32_t phase, uint8_t* record);
int32_t OnSetMapView(int32_t phase, uint8_t* record);
int32_t OnSetTurnTime(int32_t phase, uint8_t* record);
int32_t OnShipAttributes(int32_t phase, uint8_t* record);
// The checks of the handlers that need only the record (the block validator runs them too):
// a unit state's container other than the unit, point on the map and waypoint within the
// route; an id counter of a seat within kLowestIdCounter .. kHighestIdCounter; a turn time of
// a seat, not negative; a map view's zoom -1 (never set) or up to kMaxMapZoom (the map
// screen takes 0 as its nearest level 1). The view point is not checked: the map screen refuses
// to scroll to a point off the map.
bool UnitStateFieldsFit(const uint8_t* record);
bool SetIdCounterFieldsFit(const uint8_t* record);
bool SetTurnTimeFieldsFit(const uint8_t* record);
bool SetMapViewFieldsFit(const uint8_t* record);
constexpr int32_t kMapZoomUnset = -1;
constexpr int32_t kMaxMapZoom = 8;

// The seconds of turn time a seat 0..6 used in the current turn (set by command 34); 0 for
// any other value.
int32_t GetSeatTurnSeconds(int32_t seat);
void SetSeatTurnSeconds(int32_t seat, int32_t seconds);
// The average turn time in seconds (300 after a reset), saved with the seats' seconds.
int32_t GetAverageTurnTime();
void SetAverageTurnTime(int32_t seconds);
// Every seat's seconds 0, the average 300.
void ResetPlayerTimes();
// The divisor of the turn-time score for a timer setting: 0, 10 or 2 for 0, 1 and 2; else 0.
int32_t GetTurnTimeDivisor(int32_t timerSetting);
