// MoveIntoContainer's check runs its tests in a fixed order and stops at the first refusal.
// Two tests need the thing (and the container) standing at their containers' positions; the
// check puts them there only for the test and puts them back, so a check never changes the
// world. The posting phase makes those moves itself and then changes the container.
//
// ApplyMoveUnit builds the record of command 5 (model/unit_commands.h) and carries it out at
// once; the record never travels.
#include "rules/move_commands.h"

#include "engine/byte_order.h"
#include "engine/compose.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/containers.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_text.h"
#include "model/record_checks.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"

namespace {
// Command 5's fields.
constexpr int32_t kIdOffset = 4;
constexpr int32_t kMoveXOffset = 8;
constexpr int32_t kMoveYOffset = 10;

constexpr int32_t kBoardingReach = 2;  // cells between a thing and the unit it boards
constexpr int32_t kColonySide = 2;     // a colony's cells
constexpr int32_t kTravelDirectMove = 17;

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
  thing->SetContainer(place.container);
  thing->x = place.x;
  thing->y = place.y;
}

// Sets the unit's move target from a kind-5 record and starts it travelling.
int32_t MoveUnitNow(uint8_t* record) {
  const int32_t x = int16_t(GetLe16(record + kMoveXOffset));
  const int32_t y = int16_t(GetLe16(record + kMoveYOffset));
  if (x < 0 || y < 0) return -1;
  Unit* unit = FindUnit(GetLeS32(record + kIdOffset));
  if (!unit || unit->owner != CommandPlayerOf(record)) return -1;
  if (unit->GetOrder() == kOrderFollowRoute) {
    IssueRouteClear(unit->owner, GetLeS32(record + kIdOffset));
    unit->unitFlags = uint8_t(unit->unitFlags & ~kUnitModeBits);
  }
  unit->SetMoveTarget(x, y);
  unit->SetTravelling(kTravelDirectMove, 1);
  return 0;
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
  Unit* unit = thing->kind == kKindUnit ? dynamic_cast<Unit*>(thing) : nullptr;
  if (check.tooFar) {
    Thing* container = FindThing(containerId);
    if (unit) MoveToDefault(unit, containerId, CellOf(container->x), CellOf(container->y));
    return kMoveSentWalking;
  }
  // A colony never loses its store, whatever the caller checked.
  if (IsColonyStore(thing, thingId)) return kMoveImpossible;
  // While a seat plays, only its own lots move: another seat's could not be sent.
  const int32_t playing = Host().GetPlayingSeat();
  if (thing->kind == kKindLot && playing >= 0 && thing->owner != playing) return kMoveImpossible;
  const Place before = PlaceOf(thing);
  if (containerId == kNoThing) {
    if (!FindThing(thing->container)) return kMoveImpossible;
    MoveToContainerPosition(thingId);
    ClampMovesToCarrier(thingId);
    if (!NudgeToFreeSpot(thing)) return kMoveImpossible;
    if (unit) {
      unit->targetX = int16_t(WorldInt(unit->x));
      unit->targetY = int16_t(WorldInt(unit->y));
    }
    thing->SetContainer(kNoThing);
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
  thing->SetContainer(containerId);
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
