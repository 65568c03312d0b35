// MoveIntoContainer's check runs its tests in a fixed order and stops at the first refusal.
// Two tests need the thing (and the container) standing at their containers' positions; the
// check puts them there only for the test and puts them back, so a check never changes the
// world. The posting phase makes those moves itself and then changes the container.
//
// Handlers trust nothing in a record: ids are looked up, a unit is changed only for its own
// seat's record, a container is accepted only when it exists and does not lie inside the
// unit, and names are always cut and terminated within their field.
#include "model/unit_commands.h"

#include <cstring>

#include "engine/compose.h"
#include "engine/guarded.h"
#include "engine/byte_order.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/commodity_lot.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/record_checks.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"

namespace {
// Record fields.
constexpr int32_t kIdOffset = 4;
constexpr int32_t kMoveXOffset = 8;
constexpr int32_t kMoveYOffset = 10;
constexpr int32_t kStateXOffset = 8;
constexpr int32_t kStateYOffset = 10;
constexpr int32_t kStateTargetXOffset = 12;
constexpr int32_t kStateTargetYOffset = 14;
constexpr int32_t kStateContainerOffset = 16;
constexpr int32_t kStateMovesOffset = 20;
constexpr int32_t kStateWaypointOffset = 24;
constexpr int32_t kStateFlagsOffset = 25;
constexpr int32_t kStateOrdersOffset = 29;
constexpr int32_t kValueOffset = 4;  // id counter, turn time, zoom
constexpr int32_t kNameOffset = 8;
constexpr int32_t kViewXOffset = 8;
constexpr int32_t kViewYOffset = 10;
constexpr int32_t kUpgradeOffset = 8;
constexpr int32_t kAttributesOffset = 10;

constexpr int32_t kBoardingReach = 2;  // cells between a thing and the unit it boards
constexpr int32_t kColonySide = 2;     // a colony's cells
constexpr int32_t kTravelDirectMove = 17;

int32_t gTurnSeconds[kSeatCount] = {};

void WriteText(char* text, StringId id, const char* argument = nullptr) {
  if (!text) return;
  xsprintf(text, kIssueTextSize, ModelString(id), argument);
}

// Puts a thing back where it stood (position and, for a unit, target) when it goes.
class PlaceKeeper {
 public:
  explicit PlaceKeeper(Thing* thing) : thing_(thing), x_(thing->x), y_(thing->y) {
    if (thing->kind == kKindUnit) unit_ = dynamic_cast<Unit*>(thing);
    if (unit_) {
      targetX_ = unit_->targetX;
      targetY_ = unit_->targetY;
    }
  }
  ~PlaceKeeper() {
    thing_->x = x_;
    thing_->y = y_;
    if (unit_) {
      unit_->targetX = targetX_;
      unit_->targetY = targetY_;
    }
  }
  PlaceKeeper(const PlaceKeeper&) = delete;
  PlaceKeeper& operator=(const PlaceKeeper&) = delete;

 private:
  Thing* thing_;
  Unit* unit_ = nullptr;
  int32_t x_, y_;
  int16_t targetX_ = 0, targetY_ = 0;
};

struct CheckOutcome {
  int32_t result = 1;
  StringId text = 0;        // 0: no text
  Thing* named = nullptr;   // the thing the text names
  bool tooFar = false;
};

CheckOutcome Refused(const char (&id)[5], Thing* named = nullptr) {
  CheckOutcome o;
  o.text = MakeStringId(id);
  o.named = named;
  return o;
}

CheckOutcome Silent() { return CheckOutcome{}; }

// Whether the thing, standing at its container's position, is close enough to the container
// (itself at its container's position) to enter it.
bool CloseEnough(Thing* thing, Thing* container) {
  const int32_t dx = CellOf(thing->x) - CellOf(container->x);
  const int32_t dy = CellOf(thing->y) - CellOf(container->y);
  if (container->kind == kKindColony)
    return dx >= 0 && dx < kColonySide && dy >= 0 && dy < kColonySide;
  return dx >= -kBoardingReach && dx <= kBoardingReach && dy >= -kBoardingReach &&
         dy <= kBoardingReach;
}

// The room left in t for the thing; a refusal names t.
CheckOutcome CheckRoom(Thing* t, Thing* thing) {
  const bool byLoad = (t->kind == kKindUnit && t->GetType() == kClassLeader) ||
                      thing->kind == kKindLot;
  if (byLoad) {
    if (int64_t(t->GetCargoLoad()) + thing->GetTotalLoad() > t->GetCapacity())
      return Refused("LN26", t);
  } else if (t->kind == kKindUnit) {
    if (int64_t(thing->CountContents()) + 1 + t->CountContents() > t->GetMaxContents())
      return Refused("LN27", t);
  }
  CheckOutcome passed;
  passed.result = 0;
  return passed;
}

CheckOutcome CheckMove(ThingId containerId, ThingId thingId) {
  if (thingId == kNoThing) return Refused("LN18");
  Thing* thing = FindThing(thingId);
  if (!thing || (thing->kind != kKindUnit && thing->kind != kKindLot)) return Silent();
  Unit* unit = thing->kind == kKindUnit ? dynamic_cast<Unit*>(thing) : nullptr;
  if (thing->kind == kKindUnit && !unit) return Silent();
  if (unit && unit->unitClass == kClassSettler && (unit->unitFlags & kUnitFounding))
    return Refused("ATH7");
  if (containerId == thingId) return Refused("LN1b");
  if (thing->container == containerId) return Refused("LN1c");
  if (unit && (unit->unitFlags & kUnitEngaged)) return Refused("LN1d");
  if (unit && unit->unitClass == kClassLeader) return Refused("LN1e");
  if (IsColonyStore(thing, thingId)) return Refused("LN1f");

  if (containerId == kNoThing) {
    if (!FindThing(thing->container)) return Silent();
    PlaceKeeper keep(thing);
    MoveToContainerPosition(thingId);
    if (!NudgeToFreeSpot(thing)) return Refused("LN21");
    CheckOutcome allowed = Refused("LN20");
    allowed.result = 0;
    return allowed;
  }

  Thing* container = FindThing(containerId);
  if (!container) return Refused("LN2z");
  if (unit && container->kind != kKindColony && container->GetType() != 0 &&
      !unit->IsMilitaryUnit() && unit->unitClass != kClassSettler)
    return Refused("LN22");
  if (container->owner != thing->owner) return Silent();
  if (container->kind == kKindBuilding) return Refused("LN23");
  if (container->kind == kKindColony) {
    auto* colony = dynamic_cast<Colony*>(container);
    if (colony && (colony->colonyFlags & kColonyRaided)) return Refused("ATH8");
  }
  if (container->kind == kKindUnit) {
    auto* carrier = dynamic_cast<Unit*>(container);
    if (carrier && (carrier->unitFlags & kUnitEngaged)) return Refused("LN24");
  }
  {
    PlaceKeeper keepThing(thing);
    PlaceKeeper keepContainer(container);
    MoveToContainerPosition(thingId);
    MoveToContainerPosition(containerId);
    if (!CloseEnough(thing, container)) {
      CheckOutcome far = Refused("LN29");
      far.tooFar = true;
      return far;
    }
  }
  if (IsInside(thingId, containerId) == 1) return Refused("LN25");
  // Every level from the container outward that does not already hold the thing must have
  // room for it.
  Thing* t = container;
  for (int32_t steps = GetThingCount(); t && steps >= 0; --steps) {
    if (IsInside(t->GetId(), thingId) != 1) {
      CheckOutcome room = CheckRoom(t, thing);
      if (room.result != 0) return room;
    }
    if (t->container == kNoThing) break;
    t = FindThing(t->container);
  }
  CheckOutcome allowed = Refused("LN28");
  allowed.result = 0;
  return allowed;
}

int32_t QueueReplacing(uint8_t kind, ThingId id, uint8_t* record) {
  if (uint8_t* queued = FindQueuedRecord(kind, kIdOffset, id)) RemoveCommand(queued);
  return QueueCommand(record);
}

void PutName(uint8_t* field, const char* name) {
  std::memset(field, 0, kRenameNameSize);
  if (!name) return;
  for (int32_t i = 0; i < kRenameNameSize - 1 && name[i]; ++i) field[i] = uint8_t(name[i]);
}

// Copies a record's name field into a unit's name, cut and terminated within the field.
void TakeName(Unit* unit, const uint8_t* field) {
  static_assert(Unit::kNameSize == kRenameNameSize);
  for (int32_t i = 0; i < kRenameNameSize - 1; ++i) unit->name[i] = char(field[i]);
  unit->name[kRenameNameSize - 1] = '\0';
}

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
  Unit* unit = FindUnit(GetLeS32(record + kIdOffset));
  return unit && unit->owner == CommandPlayerOf(record) ? unit : nullptr;
}

// Sets the unit's move target from a kind-5 record and starts it travelling.
int32_t MoveUnitNow(uint8_t* record);
}  // namespace

namespace {
// No unit state carries a lot, so a lot moved while a seat plays travels as its own overwrite
// (command 11) with its new place, queued where the move happens; only the last one of the
// turn stays queued, as renames do. 0 sent (or nothing to send), 1 when no record could be
// queued.
int32_t SendMovedLot(Thing* thing, ThingId lotId) {
  if (thing->kind != kKindLot || Host().GetPlayingSeat() < 0) return 0;
  uint8_t* earlier = FindQueuedRecord(kCmdUpdateLot, kIdOffset, lotId);
  if (IssueUpdateLot(kPhaseTurnUpdate, nullptr, lotId) != 0) return 1;
  if (earlier) RemoveCommand(earlier);
  return 0;
}

// Where a thing stood before a move that may have to be taken back.
struct Place {
  ThingId container;
  int32_t x;
  int32_t y;
};
Place PlaceOf(const Thing* thing) { return {thing->container, thing->x, thing->y}; }
void PutBack(Thing* thing, const Place& place) {
  thing->container = place.container;
  thing->x = place.x;
  thing->y = place.y;
}
}  // namespace

int32_t MoveIntoContainer(int32_t phase, char* text, int32_t /*player*/, ThingId containerId,
                          ThingId thingId) {
  const CheckOutcome check = CheckMove(containerId, thingId);
  if (phase == kPhaseApply) {
    if (text) text[0] = '\0';
    if (check.text) WriteText(text, check.text, check.named ? check.named->GetName() : nullptr);
    return check.result;
  }
  Thing* thing = FindThing(thingId);
  if (!thing) return kMoveImpossible;
  if (check.tooFar) {
    Thing* container = FindThing(containerId);
    thing->MoveToDefault(containerId, CellOf(container->x), CellOf(container->y));
    return kMoveSentWalking;
  }
  // A colony never loses its store, whatever the caller checked.
  if (IsColonyStore(thing, thingId)) return kMoveImpossible;
  // While a seat plays, only its own lots move: another seat's could not be sent.
  const int32_t playing = Host().GetPlayingSeat();
  if (thing->kind == kKindLot && playing >= 0 && thing->owner != playing) return kMoveImpossible;
  const Place before = PlaceOf(thing);
  Unit* unit = thing->kind == kKindUnit ? dynamic_cast<Unit*>(thing) : nullptr;
  if (containerId == kNoThing) {
    if (!FindThing(thing->container)) return kMoveImpossible;
    MoveToContainerPosition(thingId);
    ClampMovesToCarrier(thingId);
    if (!NudgeToFreeSpot(thing)) return kMoveImpossible;
    if (unit) {
      unit->targetX = int16_t(WorldInt(unit->x));
      unit->targetY = int16_t(WorldInt(unit->y));
    }
    thing->container = kNoThing;
    if (SendMovedLot(thing, thingId) != 0) {
      PutBack(thing, before);
      return kMoveImpossible;
    }
    SetCellSeen(Host().GetCurrentPlayer(), CellOf(thing->x), CellOf(thing->y));
    Host().RefreshUnitListEntry(nullptr, 1);
    return kMoveDone;
  }
  // A thing never goes into itself or into what it carries: that would make a container loop.
  if (!FindThing(containerId) || containerId == thingId || IsInside(thingId, containerId) == 1)
    return kMoveImpossible;
  MoveToContainerPosition(thingId);
  MoveToContainerPosition(containerId);
  thing->container = containerId;
  if (SendMovedLot(thing, thingId) != 0) {
    PutBack(thing, before);
    return kMoveImpossible;
  }
  Host().RefreshUnitListEntry(nullptr, 1);
  return kMoveDone;
}

int32_t ApplyMoveUnit(int32_t /*phase*/, char* /*text*/, int32_t player, ThingId unitId,
                      int32_t x, int32_t y) {
  uint8_t record[kMoveUnitSize] = {};
  SetCommandHeader(record, kCmdMoveUnit, player);
  PutLe32(record + kIdOffset, uint32_t(unitId));
  PutLe16(record + kMoveXOffset, uint16_t(x));
  PutLe16(record + kMoveYOffset, uint16_t(y));
  MoveUnitNow(record);
  return 0;
}

int32_t IssueRenameUnit(int32_t /*phase*/, char* /*text*/, int32_t player, ThingId unitId,
                        const char* name) {
  return IssueRename(kCmdRenameUnit, player, unitId, name);
}

int32_t IssueRenameShip(int32_t /*phase*/, char* /*text*/, int32_t player, ThingId shipId,
                        const char* name) {
  return IssueRename(kCmdRenameShip, player, shipId, name);
}

int32_t IssueShipAttributes(int32_t phase, char* text, ThingId shipId, int32_t upgradePoints,
                            const uint8_t attributes[Ship::kAttributes]) {
  Unit* ship = FindUnit(shipId);
  if (ship && !dynamic_cast<Ship*>(ship)) ship = nullptr;
  if (phase != kPhaseTurnUpdate) {
    if (ship) return 0;
    WriteText(text, MakeStringId("ATH6"));
    return 1;
  }
  if (!ship) return 1;
  uint8_t record[kShipAttributesSize] = {};
  SetCommandHeader(record, kCmdShipAttributes, ship->owner);
  PutLe32(record + kIdOffset, uint32_t(shipId));
  PutLe16(record + kUpgradeOffset, uint16_t(upgradePoints));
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

int32_t ReissuePlayerState(int32_t seat) {
  RemoveCommandsOfKind(kCmdUnitState);
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& entry = ThingListAt(i);
    if (!entry.thing || entry.thing->kind != kKindUnit || entry.thing->owner != seat) continue;
    auto* unit = dynamic_cast<Unit*>(entry.thing);
    if (!unit) continue;
    uint8_t record[kUnitStateSize] = {};
    SetCommandHeader(record, kCmdUnitState, seat);
    PutLe32(record + kIdOffset, uint32_t(entry.id));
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

namespace {
int32_t MoveUnitNow(uint8_t* record) {
  const int32_t x = int16_t(GetLe16(record + kMoveXOffset));
  const int32_t y = int16_t(GetLe16(record + kMoveYOffset));
  if (x < 0 || y < 0) return -1;
  Unit* unit = OwnUnitOf(record);
  if (!unit) return -1;
  if (unit->GetOrder() == kOrderFollowRoute) {
    IssueRouteClear(unit->owner, GetLeS32(record + kIdOffset));
    unit->unitFlags = uint8_t(unit->unitFlags & ~kUnitModeBits);
  }
  unit->SetMoveTarget(x, y);
  unit->SetTravelling(kTravelDirectMove, 1);
  return 0;
}
}  // namespace

// Never issued: a record from outside steps nothing.
int32_t OnStepUnit(int32_t /*phase*/, uint8_t* /*record*/) { return -1; }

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

bool SetTurnTimeFieldsFit(const uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  return player >= 0 && player < kSeatCount && GetLeS32(record + kValueOffset) >= 0;
}

int32_t OnUnitState(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply || !UnitStateFieldsFit(record)) return -1;
  const ThingId id = GetLeS32(record + kIdOffset);
  Unit* unit = OwnUnitOf(record);
  if (!unit) return -1;
  const ThingId container = GetLeS32(record + kStateContainerOffset);
  // The container must exist, hold units, not be the unit or lie inside it (no cycles), and
  // be the seat's own unless the unit stands in it already.
  if (!IsFitContainer(container, id, unit->owner, unit->container)) return -1;
  const int32_t x = int16_t(GetLe16(record + kStateXOffset));
  const int32_t y = int16_t(GetLe16(record + kStateYOffset));
  unit->x = x << 16;
  unit->y = y << 16;
  unit->targetX = int16_t(x);
  unit->targetY = int16_t(y);
  unit->container = container;
  unit->movesLeft = GetLeS32(record + kStateMovesOffset);
  unit->waypoint = record[kStateWaypointOffset];
  unit->unitFlags = record[kStateFlagsOffset];
  unit->orders = record[kStateOrdersOffset];
  return 0;
}

int32_t OnSetIdCounter(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply || !SetIdCounterFieldsFit(record)) return -1;
  SetIdCounter(CommandPlayerOf(record), GetLeS32(record + kValueOffset));
  return 0;
}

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
  auto* ship = dynamic_cast<Ship*>(OwnUnitOf(record));
  if (!ship || ship->unitClass != kClassShip) return 0;
  ship->upgradePoints = uint8_t(GetLe16(record + kUpgradeOffset));
  ship->attributes[0] = uint8_t(record[kAttributesOffset] - Ship::kFirstAttributeBias);
  for (int32_t i = 1; i < Ship::kAttributes; ++i)
    ship->attributes[i] = record[kAttributesOffset + i];
  return 0;
}

int32_t GetSeatTurnSeconds(int32_t seat) {
  return (seat >= 0 && seat < kSeatCount) ? gTurnSeconds[seat] : 0;
}

void SetSeatTurnSeconds(int32_t seat, int32_t seconds) {
  if (seat >= 0 && seat < kSeatCount) gTurnSeconds[seat] = seconds;
}

namespace {
constexpr int32_t kStartAverageTurnTime = 300;
int32_t gAverageTurnTime = kStartAverageTurnTime;
}  // namespace

int32_t GetAverageTurnTime() { return gAverageTurnTime; }
void SetAverageTurnTime(int32_t seconds) { gAverageTurnTime = seconds; }

void ResetPlayerTimes() {
  for (int32_t& seconds : gTurnSeconds) seconds = 0;
  gAverageTurnTime = kStartAverageTurnTime;
}

int32_t GetTurnTimeDivisor(int32_t timerSetting) {
  switch (timerSetting) {
    case 1: return 10;
    case 2: return 2;
    default: return 0;
  }
}
