// Handlers trust nothing in a record: ids are looked up, a unit is changed only for its own
// seat's record, a container is accepted only when it exists and does not lie inside the
// unit, and names are always cut and terminated within their field.
#include "model/unit_commands.h"

#include <cstring>

#include "engine/compose.h"
#include "engine/byte_order.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/record_checks.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {
// Record fields.
constexpr int32_t kIdOffset = 4;
// Unit-state record layout: id at 4, then 16-bit position and target, a 32-bit container and moves
// left, and single bytes for waypoint, flags and orders; bytes 26 to 28 are not written and stay
// zero.
constexpr int32_t kStateXOffset = 8;
constexpr int32_t kStateYOffset = 10;
constexpr int32_t kStateTargetXOffset = 12;
constexpr int32_t kStateTargetYOffset = 14;
constexpr int32_t kStateContainerOffset = 16;
constexpr int32_t kStateMovesOffset = 20;
constexpr int32_t kStateWaypointOffset = 24;
constexpr int32_t kStateFlagsOffset = 25;
constexpr int32_t kStateOrdersOffset = 29;
// The three one-value records (id counter, turn time, map view) each keep their 32-bit value at
// offset 4, so a single constant serves them all.
constexpr int32_t kValueOffset = 4;  // id counter, turn time, zoom
// The offsets at 8 belong to different record kinds (rename, map view, ship attributes), so they
// can share a value.
constexpr int32_t kNameOffset = 8;
constexpr int32_t kViewXOffset = 8;
constexpr int32_t kViewYOffset = 10;
constexpr int32_t kUpgradeOffset = 8;
constexpr int32_t kAttributesOffset = 10;

// Seconds used per seat: OnSetTurnTime writes it, GetSeatTurnSeconds reads it, and
// ResetPlayerTimes clears it.
int32_t gTurnSeconds[kSeatCount] = {};

// Every rename goes through here, so a queued record of that kind for that id is dropped before
// the new one is added; renaming a ship twice before the queue is sent therefore leaves only the
// second name.
int32_t QueueReplacing(uint8_t kind, ThingId id, uint8_t* record) {
  if (uint8_t* queued = FindQueuedRecord(kind, kIdOffset, id)) RemoveCommand(queued);
  return QueueCommand(record);
}

// Zero-fills the field first, so a null name gives an empty field. At most kRenameNameSize - 1
// characters are copied: with a size of 30, a 40-character name keeps its first 29 and byte 29
// stays 0.
void PutName(uint8_t* field, const char* name) {
  std::memset(field, 0, kRenameNameSize);
  if (!name) return;
  for (int32_t i = 0; i < kRenameNameSize - 1 && name[i]; ++i) field[i] = uint8_t(name[i]);
}

// Copies a record's name field into a unit's name, cut and terminated within the field.
void TakeName(Unit* unit, const uint8_t* field) {
  // The unit's name array must be exactly as long as the record field, so the byte loop below
  // cannot write past it.
  static_assert(Unit::kNameSize == kRenameNameSize);
  // Bytes are copied even after an early zero in the field; the name still reads only up to that
  // first zero.
  for (int32_t i = 0; i < kRenameNameSize - 1; ++i) unit->name[i] = char(field[i]);
  unit->name[kRenameNameSize - 1] = '\0';
}

// Always returns 0, whatever QueueCommand returns.
int32_t IssueRename(uint8_t kind, int32_t player, ThingId id, const char* name) {
  uint8_t record[kRenameSize] = {};
  SetCommandHeader(record, kind, player);
  PutLe32(record + kIdOffset, uint32_t(id));
  PutName(record + kNameOffset, name);
  QueueReplacing(kind, id, record);
  return 0;
}

// The unit a record names, when the record's player owns it.
Unit* OwnUnitOf(const uint8_t* record) {
  // An id that is not a registered unit gives null, as does a unit owned by any seat other than
  // the record's player.
  Unit* unit = FindUnit(GetLeS32(record + kIdOffset));
  return unit && unit->owner == CommandPlayerOf(record) ? unit : nullptr;
}
}  // namespace

// Phase and text are not used; the rename is queued straight away.
int32_t IssueRenameUnit(int32_t /*phase*/, char* /*text*/, int32_t player, ThingId unitId,
                        const char* name) {
  return IssueRename(kCmdRenameUnit, player, unitId, name);
}

int32_t IssueRenameShip(int32_t /*phase*/, char* /*text*/, int32_t player, ThingId shipId,
                        const char* name) {
  return IssueRename(kCmdRenameShip, player, shipId, name);
}

// Outside the turn-update phase nothing is queued; the call only reports whether the id names a
// ship, returning 0 if so and otherwise writing the message into text and returning 1.
int32_t IssueShipAttributes(int32_t phase, char* text, ThingId shipId, int32_t upgradePoints,
                            const uint8_t attributes[Ship::kAttributes]) {
  Unit* ship = FindUnit(shipId);
  // A unit that is not a Ship object counts as no ship at all.
  if (ship && !dynamic_cast<Ship*>(ship)) ship = nullptr;
  if (phase != kPhaseTurnUpdate) {
    if (ship) return 0;
    if (text) xsprintf(text, kIssueTextSize, ModelString(MakeStringId("ATH6")));
    return 1;
  }
  if (!ship) return 1;
  uint8_t record[kShipAttributesSize] = {};
  // The record takes the ship's owner as its player, so OwnUnitOf accepts it on apply. There is no
  // replacement step here, so repeated calls queue several records.
  SetCommandHeader(record, kCmdShipAttributes, ship->owner);
  PutLe32(record + kIdOffset, uint32_t(shipId));
  // Upgrade points travel as 16 bits but are kept as 8 on apply: 300 is sent and then stored as
  // 44.
  PutLe16(record + kUpgradeOffset, uint16_t(upgradePoints));
  // Bytes go out exactly as given; OnShipAttributes subtracts kFirstAttributeBias from the first
  // one, so a shown value of 8 is stored as 5.
  for (int32_t i = 0; i < Ship::kAttributes; ++i) record[kAttributesOffset + i] = attributes[i];
  QueueCommand(record);
  return 0;
}

int32_t IssueDeleteThing(int32_t /*phase*/, char* /*text*/, int32_t player, ThingId id) {
  uint8_t record[kDeleteThingSize] = {};
  SetCommandHeader(record, kCmdDeleteThing, player);
  PutLe32(record + kIdOffset, uint32_t(id));
  QueueCommand(record);
  return 0;
}

// Replaces every queued unit-state record with a fresh one for each unit the seat owns, in list
// order. It then puts the id counter, the map view and, for a human seat, the turn time at the
// front of the queue, and each of those replaces any queued record of its kind.
int32_t ReissuePlayerState(int32_t seat) {
  // Only the kind is passed in, not the seat.
  RemoveCommandsOfKind(kCmdUnitState);
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& entry = ThingListAt(i);
    if (!entry.thing || entry.thing->kind != kKindUnit || entry.thing->owner != seat) continue;
    auto* unit = dynamic_cast<Unit*>(entry.thing);
    if (!unit) continue;
    uint8_t record[kUnitStateSize] = {};
    SetCommandHeader(record, kCmdUnitState, seat);
    PutLe32(record + kIdOffset, uint32_t(entry.id));
    // Only the whole world units of the position are sent; OnUnitState rebuilds x as value << 16,
    // so the fraction is lost.
    PutLe16(record + kStateXOffset, uint16_t(WorldInt(unit->x)));
    PutLe16(record + kStateYOffset, uint16_t(WorldInt(unit->y)));
    PutLe16(record + kStateTargetXOffset, uint16_t(unit->targetX));
    PutLe16(record + kStateTargetYOffset, uint16_t(unit->targetY));
    PutLe32(record + kStateContainerOffset, uint32_t(unit->container));
    PutLe32(record + kStateMovesOffset, uint32_t(unit->movesLeft));
    record[kStateWaypointOffset] = unit->waypoint;
    record[kStateFlagsOffset] = unit->unitFlags;
    record[kStateOrdersOffset] = unit->orders;
    QueueCommand(record);
  }

  uint8_t counter[kSetIdCounterSize] = {};
  SetCommandHeader(counter, kCmdSetIdCounter, seat);
  PutLe32(counter + kValueOffset, uint32_t(GetIdCounter(seat)));
  RemoveCommandsOfKind(kCmdSetIdCounter);
  QueueCommandFirst(counter);

  uint8_t view[kSetMapViewSize] = {};
  SetCommandHeader(view, kCmdSetMapView, seat);
  int32_t centreX = 0, centreY = 0;
  Host().GetMapViewCentre(&centreX, &centreY);
  PutLe32(view + kValueOffset, uint32_t(Host().GetMapZoomLevel()));
  PutLe16(view + kViewXOffset, uint16_t(centreX));
  PutLe16(view + kViewYOffset, uint16_t(centreY));
  RemoveCommandsOfKind(kCmdSetMapView);
  QueueCommandFirst(view);

  // A computer seat sends no turn-time record.
  if (!Host().IsComputerPlayer(seat)) {
    uint8_t time[kSetTurnTimeSize] = {};
    SetCommandHeader(time, kCmdSetTurnTime, seat);
    PutLe32(time + kValueOffset, uint32_t(Host().TurnSecondsUsed()));
    RemoveCommandsOfKind(kCmdSetTurnTime);
    QueueCommandFirst(time);
  }
  return 0;
}

// Never issued: a record from outside deletes nothing.
int32_t OnDeleteThing(int32_t /*phase*/, uint8_t* /*record*/) { return -1; }

// Applied directly on the playing machine and never queued: a record that reaches the queue
// moves nothing.
int32_t OnMoveUnit(int32_t /*phase*/, uint8_t* /*record*/) { return -1; }

// Never issued: a record from outside steps nothing.
int32_t OnStepUnit(int32_t /*phase*/, uint8_t* /*record*/) { return -1; }

// Three checks: the unit may not be its own container, the point must lie on the map, and the
// waypoint must index one of the 100 route points.
bool UnitStateFieldsFit(const uint8_t* record) {
  return GetLeS32(record + kStateContainerOffset) != GetLeS32(record + kIdOffset) &&
         IsWorldPointOnMap(int16_t(GetLe16(record + kStateXOffset)),
                           int16_t(GetLe16(record + kStateYOffset))) &&
         record[kStateWaypointOffset] < kRoutePoints;
}

bool SetIdCounterFieldsFit(const uint8_t* record) {
  // A counter outside 1 .. 2^24 - 1 would draw ids of another seat's range.
  const int32_t player = CommandPlayerOf(record);
  const int32_t counter = GetLeS32(record + kValueOffset);
  return player >= 0 && player < kSeatCount && counter >= kLowestIdCounter &&
         counter <= kHighestIdCounter;
}

// The value is seconds used, so a negative one is refused.
bool SetTurnTimeFieldsFit(const uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  return player >= 0 && player < kSeatCount && GetLeS32(record + kValueOffset) >= 0;
}

int32_t OnUnitState(int32_t phase, uint8_t* record) {
  // Records act only in the apply phase; any other phase returns -1 and changes nothing.
  if (phase != kPhaseApply || !UnitStateFieldsFit(record)) return -1;
  const ThingId id = GetLeS32(record + kIdOffset);
  Unit* unit = OwnUnitOf(record);
  if (!unit) return -1;
  const ThingId container = GetLeS32(record + kStateContainerOffset);
  // The container must exist, hold units, not be the unit or lie inside it (no cycles), and
  // be the seat's own unless the unit stands in it already.
  if (!IsFitContainer(container, id, unit->owner, unit->container)) return -1;
  // Casting through int16_t sign-extends, matching the int16_t targets.
  const int32_t x = int16_t(GetLe16(record + kStateXOffset));
  const int32_t y = int16_t(GetLe16(record + kStateYOffset));
  unit->x = x << 16;
  unit->y = y << 16;
  // The record's target fields are not read; the target becomes the new position, so AtTarget
  // holds right after.
  unit->targetX = int16_t(x);
  unit->targetY = int16_t(y);
  unit->SetContainer(container);
  unit->movesLeft = GetLeS32(record + kStateMovesOffset);
  unit->waypoint = record[kStateWaypointOffset];
  // Flags and orders are replaced whole, engaged and remove bits included.
  unit->unitFlags = record[kStateFlagsOffset];
  unit->orders = record[kStateOrdersOffset];
  return 0;
}

int32_t OnSetIdCounter(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply || !SetIdCounterFieldsFit(record)) return -1;
  SetIdCounter(CommandPlayerOf(record), GetLeS32(record + kValueOffset));
  return 0;
}

// Phase is not checked. Returns 1 only when a ship owned by the record's player is renamed, and 0
// otherwise.
int32_t OnRenameShip(int32_t /*phase*/, uint8_t* record) {
  Unit* unit = OwnUnitOf(record);
  if (!unit || !dynamic_cast<Ship*>(unit)) return 0;
  TakeName(unit, record + kNameOffset);
  return 1;
}

int32_t OnRenameUnit(int32_t /*phase*/, uint8_t* record) {
  Unit* unit = OwnUnitOf(record);
  if (!unit) return 0;
  TakeName(unit, record + kNameOffset);
  return 1;
}

bool SetMapViewFieldsFit(const uint8_t* record) {
  const int32_t zoom = GetLeS32(record + kValueOffset);
  return zoom >= kMapZoomUnset && zoom <= kMaxMapZoom;
}

int32_t OnSetMapView(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply || !SetMapViewFieldsFit(record)) return -1;
  PlayerRecord* player = FindPlayer(CommandPlayerOf(record));
  // A seat without a record accepts the message but stores nothing.
  if (!player) return 0;
  player->mapZoom = GetLeS32(record + kValueOffset);
  player->viewX = int16_t(GetLe16(record + kViewXOffset));
  player->viewY = int16_t(GetLe16(record + kViewYOffset));
  return 0;
}

int32_t OnSetTurnTime(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply || !SetTurnTimeFieldsFit(record)) return -1;
  SetSeatTurnSeconds(CommandPlayerOf(record), GetLeS32(record + kValueOffset));
  return 0;
}

int32_t OnShipAttributes(int32_t /*phase*/, uint8_t* record) {
  // dynamic_cast on null yields null, so a missing or foreign unit fails the test below as well.
  auto* ship = dynamic_cast<Ship*>(OwnUnitOf(record));
  if (!ship || ship->unitClass != kClassShip) return 0;
  ship->upgradePoints = uint8_t(GetLe16(record + kUpgradeOffset));
  ship->attributes[0] = uint8_t(record[kAttributesOffset] - Ship::kFirstAttributeBias);
  for (int32_t i = 1; i < Ship::kAttributes; ++i)
    ship->attributes[i] = record[kAttributesOffset + i];
  return 0;
}

// Seats outside 0 .. kSeatCount - 1 read as 0, and SetSeatTurnSeconds ignores writes to them.
int32_t GetSeatTurnSeconds(int32_t seat) {
  return (seat >= 0 && seat < kSeatCount) ? gTurnSeconds[seat] : 0;
}

void SetSeatTurnSeconds(int32_t seat, int32_t seconds) {
  if (seat >= 0 && seat < kSeatCount) gTurnSeconds[seat] = seconds;
}

namespace {
// The average that ResetPlayerTimes restores.
constexpr int32_t kStartAverageTurnTime = 300;
int32_t gAverageTurnTime = kStartAverageTurnTime;
}  // namespace

int32_t GetAverageTurnTime() { return gAverageTurnTime; }
void SetAverageTurnTime(int32_t seconds) { gAverageTurnTime = seconds; }

void ResetPlayerTimes() {
  for (int32_t& seconds : gTurnSeconds) seconds = 0;
  gAverageTurnTime = kStartAverageTurnTime;
}

// Setting 1 gives 10, setting 2 gives 2, and any other value, 0 included, gives 0, so the result
// has to be checked before dividing by it.
int32_t GetTurnTimeDivisor(int32_t timerSetting) {
  switch (timerSetting) {
    case 1: return 10;
    case 2: return 2;
    default: return 0;
  }
}
