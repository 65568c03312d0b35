// Construction gives a unit the default unit name and a ship the default ship name, both from
// the string tables (the same bytes in every language, since names are shared state).
//
// Type rows (capacity, load, movement class, things carried) come from the colonist table
// whatever the owner; the allowance and the population cost from the owner's table. An owner
// without a seat record counts as no nation and holds no feature. Everything that walks the
// model goes through the thing list in list order, so every machine gets the same answers.
#include "model/unit.h"

#include "engine/guarded.h"
#include "engine/random.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/containers.h"
#include "model/headings.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/site_table.h"
#include "model/thing_store.h"
#include "model/type_tables.h"

namespace {
// Nation and features that raise movement allowances.
constexpr int32_t kFastExplorerNation = 4;
constexpr int32_t kExplorerBonus = 2500;
constexpr uint8_t kFeatureTroopMoves = 5;   // every class but 0
constexpr uint8_t kFeatureLeaderMoves = 6;  // class 0
// The ship's movement ladder: 5000, 4000, ... per step, never below 1000.
constexpr int32_t kLadderFirst = 5000;
constexpr int32_t kLadderStep = 1000;
constexpr int32_t kLadderLeast = 1000;
// Site-bonus modes.
constexpr int32_t kSiteModeContents = 0;
constexpr int32_t kSiteModeLadder = 2;
// An empty ship, or one that carries only class-5 units, moves 40% further.
constexpr int32_t kLightShipBonusTenths = 4;
// A ship's random first and second attributes.
constexpr int32_t kFirstSpreadPerLevel = 5;
constexpr int32_t kFirstSpreadBase = 20;
constexpr int32_t kSecondBase = 6;
// Reason codes of SetTravelling, for the reader; they change nothing.
constexpr int32_t kTravelResetAll = 9;

bool OwnerHasFeature(int32_t owner, uint8_t key) {
  return FindPlayer(owner) && FindPlayerFeature(owner, key) >= 0;
}

const UnitType* ColonistRow(int32_t unitClass, int32_t level) {
  return UnitTypeRow(FindUnitType(unitClass, level));
}
}  // namespace

Unit::Unit() { CheckedStrCpy(name, ModelString(MakeStringId("CM01")), __FILE__, __LINE__); }

Ship::Ship() { CheckedStrCpy(name, ModelString(MakeStringId("CM02")), __FILE__, __LINE__); }

int32_t Unit::Select() {
  const int32_t playing = Host().GetCurrentPlayer();
  bool keep = false;
  if (owner == playing) {
    Thing* first = FirstSelected();
    keep = first && first->kind == kKindUnit && first->owner == playing;
  }
  if (!keep) DeselectAll(0);
  SetSelected(this, 1);
  return keep ? 1 : 0;
}

const char* Unit::GetTypeName() {
  const StringId first = MakeStringId("Aula");
  return ModelString(first + unitClass);
}

const char* Unit::GetName() { return unitClass == kClassLeader ? name : GetTypeName(); }

const char* Unit::GetDescription() { return ModelString(MakeStringId("LN2a")); }

int32_t Unit::GetCapacity() {
  const UnitType* row = ColonistRow(unitClass, level);
  return row ? row->capacity : 0;
}

int32_t Unit::GetLoad() {
  const UnitType* row = ColonistRow(unitClass, level);
  return row ? row->load : 0;
}

// Calls f for every thing directly inside this one, in list order.
template <class F>
void Unit::ForEachInside(F&& f) {
  const ThingId self = GetId();
  if (self == kNoThing) return;  // an unregistered unit holds nothing
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t != this && t->container == self) f(t);
  }
}

int32_t Unit::GetTotalLoad() {
  int32_t total = GetLoad();
  ForEachInside([&](Thing* t) { total += t->GetTotalLoad(); });
  return total;
}

int32_t Unit::GetCargoLoad() { return GetTotalLoad() - GetLoad(); }

int32_t Unit::GetTotalPeople() {
  int32_t total = GetPeople();
  if (unitClass == kClassLeader || unitClass == kClassShip)
    ForEachInside([&](Thing* t) { total += t->GetTotalPeople(); });
  return total;
}

int32_t UnloadDestroyedCarrier(ThingId carrierId) {
  Thing* carrier = LookupThing(carrierId);
  if (!carrier) return -1;
  if (carrier->GetType() == kClassLeader) return 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->container != carrierId) continue;
    MoveToContainerPosition(ThingListAt(i).id);
    t->SetContainer(carrier->container);
  }
  return 0;
}

// A leader takes everything it carries with it, at any depth; any other carrier sets its
// passengers down where it stands. Deleting a carried thing moves the list, so each pass
// starts again from the front.
int32_t Unit::Destroy() {
  const ThingId self = GetId();
  if (self != kNoThing) {
    if (unitClass != kClassLeader) {
      UnloadDestroyedCarrier(self);
    } else {
      for (bool found = true; found;) {
        found = false;
        for (int32_t i = 0; i < GetThingCount(); ++i) {
          const ThingListEntry entry = ThingListAt(i);
          if (!entry.thing || entry.thing == this || entry.thing->GetOutermostId() != self)
            continue;
          UnloadDestroyedCarrier(entry.id);
          // A leader inside hands its own contents up too, so none is left in a deleted id.
          if (entry.thing->GetType() == kClassLeader)
            for (int32_t j = 0; j < GetThingCount(); ++j)
              if (Thing* t = ThingListAt(j).thing; t && t->container == entry.id)
                t->SetContainer(entry.thing->container);
          UnregisterThing(entry.id);
          DestroyThingObject(entry.thing, kDestroyFreeSlot);
          found = true;
          break;
        }
      }
    }
    UnregisterThing(self);
  }
  DestroyThingObject(this, kDestroyFreeSlot);
  return 0;
}

int32_t Unit::IsCurrentPlayers() { return owner == Host().GetCurrentPlayer() ? 1 : 0; }

int32_t Unit::GetMoveAllowance() {
  int32_t a = UnitTypeMoveAllowance(owner, unitClass, level);
  if (PlayerNation(owner) == kFastExplorerNation && unitClass == kClassExplorer)
    a += kExplorerBonus;
  if (unitClass == kClassShip) {
    const auto* ship = dynamic_cast<Ship*>(this);
    const int32_t steps =
        (ship ? ship->attributes[2] : 0) + SiteBonusType30(owner, kSiteModeLadder);
    for (int32_t i = 0; i < steps; ++i) {
      const int32_t add = kLadderFirst - kLadderStep * i;
      a += add < kLadderLeast ? kLadderLeast : add;
    }
  }
  const uint8_t feature = unitClass == kClassLeader ? kFeatureLeaderMoves : kFeatureTroopMoves;
  if (OwnerHasFeature(owner, feature)) a += a / 4;
  return a;
}

int32_t Unit::GetPopulationCost() { return UnitTypePopulationCost(owner, unitClass, level); }

int32_t Unit::GetMoveClass() {
  const UnitType* row = ColonistRow(unitClass, level);
  return row ? row->moveClass : 0;
}

int32_t Unit::GetMaxContents() {
  const UnitType* row = ColonistRow(unitClass, level);
  return row ? row->maxContents : 0;
}

int32_t Unit::CountUnits() {
  int32_t total = 0;
  ForEachInside([&](Thing* t) {
    if (t->kind == kKindUnit) total += 1 + t->CountContents();
  });
  return total;
}

void Unit::StartOrder(int32_t order) {
  unitFlags = uint8_t((unitFlags & kUnitOrderFlagsKeep) | order);
  SetOrder(order);
  if (order == kOrderAutomatic) SetHasOrders(1);
  if (order == kOrderNone) {
    SetHasOrders(0);
    targetX = int16_t(WorldInt(x));
    targetY = int16_t(WorldInt(y));
  }
}

void Unit::SetTravellingFlag(int32_t on) {
  unitFlags = uint8_t(on ? unitFlags | kUnitTravelling : unitFlags & ~kUnitTravelling);
}

void Unit::SetTravelling(int32_t /*reason*/, int32_t on) { SetTravellingFlag(on); }

void Unit::ClearHomeCell() {
  homeX = homeY = 0;
  SetOrder(kOrderAutomatic);
}

void Unit::SetHomeCell(int32_t cellX, int32_t cellY) {
  homeX = uint8_t(cellX);
  homeY = uint8_t(cellY);
  SetOrder(kOrderAutomatic);
}

void Unit::PushOrder(int32_t order) {
  orders = uint8_t((orders & kCurrentOrderMask) << kSavedOrderShift | (order & kCurrentOrderMask));
}

int32_t Unit::PopOrder() {
  const int32_t current = orders & kCurrentOrderMask;
  orders = uint8_t(orders >> kSavedOrderShift);
  return current;
}

void Unit::SetOrder(int32_t order) {
  if (order == kOrderAutomatic || order == kOrderExplore) {
    if (!FindNearestOwnColony()) {
      homeX = uint8_t(CellOf(x));
      homeY = uint8_t(CellOf(y));
    }
    SetHasOrders(1);
  }
  orders = uint8_t((orders & ~kCurrentOrderMask) | (order & kCurrentOrderMask));
}

void Unit::SetHasOrders(int32_t on) {
  unitFlags = uint8_t(on ? unitFlags | kUnitHasOrders : unitFlags & ~kUnitHasOrders);
}

Colony* Unit::FindNearestOwnColony() {
  Colony* best = nullptr;
  int32_t bestDistance = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony || t->owner != owner) continue;
    auto* colony = dynamic_cast<Colony*>(t);
    if (!colony) continue;
    const int32_t d = IntDistance(int64_t(WorldInt(t->x)) - WorldInt(x),
                                  int64_t(WorldInt(t->y)) - WorldInt(y));
    if (!best || d < bestDistance) {
      best = colony;
      bestDistance = d;
    }
  }
  return best;
}

int32_t Unit::SumLevelsOfClass(int32_t wantedClass) {
  const ThingId self = GetId();
  if (self == kNoThing) return 0;
  int32_t total = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindUnit || t->GetType() != wantedClass) continue;
    if (t->GetOutermostId() == self) total += t->GetLevel();
  }
  return total;
}

void Unit::SetMoveTarget(int32_t tx, int32_t ty) {
  targetX = int16_t(tx);
  targetY = int16_t(ty);
  heading = uint8_t(DirectionOf(tx - WorldInt(x), ty - WorldInt(y)));
}

// A damaged class-0 unit keeps a third of its allowance and loses a share of the rest for
// each point of damage; a level-0 unit counts as undamaged and the points never go below 0.
void Unit::ResetMovePoints() {
  Host().RequestNextUnitCheck();
  if (unitFlags & kUnitEngaged) {
    movesLeft = 0;
    return;
  }
  const int32_t a = GetMoveAllowance();
  int64_t points = a;
  if (unitClass == kClassLeader && damage > 0 && level > 0) {
    points = a / 3 + int64_t(level - damage) * (2 * int64_t(a) / 3) / level;
    if (points < 0) points = 0;
  }
  if (CarriesOnlyClass5() == 1) points += points * kLightShipBonusTenths / 10;
  movesLeft = int32_t(points);
}

int32_t Unit::IsMilitaryUnit() {
  return unitClass >= kClassInfantry && unitClass <= kClassCavalry;
}

bool Unit::AtTarget() const { return WorldInt(x) == targetX && WorldInt(y) == targetY; }

const char* Ship::GetTypeName() { return ModelString(MakeStringId("Aull")); }

int32_t Ship::GetMaxContents() {
  return attributes[1] + SiteBonusType30(owner, kSiteModeContents);
}

void Ship::InitShipAttributes() {
  upgradePoints = 0;
  attributes[0] = uint8_t(
      level + RandomRange(&gMainRandom, uint32_t(kFirstSpreadPerLevel * level + kFirstSpreadBase) / 10));
  attributes[1] = uint8_t(level + kSecondBase + RandomRange(&gMainRandom, uint32_t(level) + 1));
}

int32_t Ship::CarriesOnlyClass5() {
  bool onlyCavalry = true;
  ForEachInside([&](Thing* t) {
    if (t->kind == kKindUnit && t->GetType() != kClassCavalry) onlyCavalry = false;
  });
  return onlyCavalry ? 1 : 0;
}

Unit* FindUnit(ThingId id) {
  Thing* t = FindThing(id);
  return (t && t->kind == kKindUnit) ? dynamic_cast<Unit*>(t) : nullptr;
}

void ResetTravellingFlags() {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindUnit) t->SetTravelling(kTravelResetAll, 0);
  }
}

void RemoveFlaggedUnits() {
  for (int32_t i = 0; i < GetThingCount();) {
    Thing* t = ThingListAt(i).thing;
    Unit* unit = t && t->kind == kKindUnit ? dynamic_cast<Unit*>(t) : nullptr;
    if (!unit || !(unit->unitFlags & kUnitRemove)) {
      ++i;
      continue;
    }
    unit->Destroy();  // unregisters it, so entry i now holds the next thing
    if (i < GetThingCount() && ThingListAt(i).thing == t) ++i;
  }
}
