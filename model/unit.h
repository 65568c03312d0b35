// Land units and ships, the movable game objects; a ship is a unit of class 6.
//
// A unit's own answers to the common interface: its type row (capacity, load, movement class,
// things carried), its movement allowance and points, its cargo and its orders. And the model
// functions over all units: ResetTravellingFlags, RemoveFlaggedUnits. Moving units is a rule
// (rules/unit_movement.h).
//
// Orders: the low four bits of `orders` are the current order, the high four a saved order
// (PushOrder and PopOrder). 0 none, 4 follow the stored route, 6 automatic, 7 explore.
#pragma once
#include <cstdint>

#include "model/thing.h"

// Unit orders.
constexpr int32_t kOrderNone = 0;
constexpr int32_t kOrderFollowRoute = 4;
constexpr int32_t kOrderAutomatic = 6;
constexpr int32_t kOrderExplore = 7;

// The points a unit's route holds; a unit's waypoint indexes them.
constexpr int32_t kRoutePoints = 100;

// Bits of Unit::unitFlags.
constexpr uint8_t kUnitEngaged = 0x01;     // in a battle
constexpr uint8_t kUnitFounding = 0x02;    // a settler founding a colony this turn
constexpr uint8_t kUnitRemove = 0x04;      // removed at the end of the turn
constexpr uint8_t kUnitStaysAuto = 0x08;   // stays automatic from turn to turn
constexpr uint8_t kUnitHasOrders = 0x10;
constexpr uint8_t kUnitTravelling = 0x20;
constexpr uint8_t kUnitModeBits = 0xe0;    // travelling and the two bits of StartOrder
constexpr uint8_t kUnitOrderFlagsKeep = 0x1f;

class Unit : public Thing {
 public:
  static constexpr uint8_t kSaveCode = 3;
  static constexpr int32_t kNameSize = 30;
  static constexpr uint8_t kStartHeading = 205;
  Unit();
  int32_t Write(int32_t file) override;
  int32_t Read(int32_t file) override;

  char name[kNameSize] = {};
  int32_t movesLeft = 0;
  uint8_t waypoint = 0;
  uint8_t experience = 0;
  uint8_t homeX = 0;
  uint8_t homeY = 0;
  int16_t targetX = 0;  // integer world units
  int16_t targetY = 0;
  uint8_t unitClass = 0;
  uint8_t level = 0;
  uint8_t heading = kStartHeading;
  uint8_t damage = 0;
  uint8_t unitFlags = 0;
  uint8_t orders = 0;  // low four bits the current order, high four a saved order

  int32_t Select() override;
  const char* GetTypeName() override;
  const char* GetName() override;
  const char* GetDescription() override;
  int32_t GetCapacity() override;
  int32_t GetLoad() override;
  int32_t GetTotalLoad() override;
  int32_t GetCargoLoad() override;
  int32_t GetPeople() override { return GetPopulationCost(); }
  int32_t GetTotalPeople() override;
  int32_t GetType() override { return unitClass; }
  int32_t GetLevel() override { return level; }
  int32_t Destroy() override;
  int32_t IsCurrentPlayers() override;
  int32_t GetMoveAllowance() override;
  int32_t GetPopulationCost() override;
  int32_t GetMoveClass() override;
  int32_t GetMaxContents() override;
  int32_t CountUnits() override;
  int32_t GetModeBits() override { return unitFlags & kUnitModeBits; }
  void StartOrder(int32_t order) override;
  int32_t IsTravelling() override { return unitFlags & kUnitTravelling; }
  void SetTravellingFlag(int32_t on) override;
  // reason: the caller's code; it has no effect.
  void SetTravelling(int32_t reason, int32_t on) override;
  void ClearHomeCell() override;
  void SetHomeCell(int32_t cellX, int32_t cellY) override;
  void PushOrder(int32_t order) override;
  int32_t PopOrder() override;
  void SetOrder(int32_t order) override;
  int32_t GetOrder() override { return orders & kCurrentOrderMask; }
  void SetHasOrders(int32_t on) override;
  int32_t IsMilitaryUnit() override;
  Colony* FindNearestOwnColony() override;
  int32_t SumLevelsOfClass(int32_t unitClass) override;
  void SetMoveTarget(int32_t x, int32_t y) override;
  void ResetMovePoints() override;
  // Learning from battles (model/unit_experience.cpp): a won amount counts half again. A ship
  // gains an upgrade point for each experience grade it passes; a land unit of level 1 to 4
  // may be promoted. Experience stops at 255.
  void AddCombatExperience(int32_t won, int32_t amount) override;

  // Whether the unit's integer position is its target point.
  bool AtTarget() const;

 protected:
  template <class F>
  void ForEachInside(F&& f);

 private:
  static constexpr uint8_t kCurrentOrderMask = 0x0f;
  static constexpr int32_t kSavedOrderShift = 4;
};

class Ship : public Unit {
 public:
  static constexpr uint8_t kSaveCode = 5;
  static constexpr int32_t kAttributes = 4;
  // The first attribute is stored as its shown value minus this.
  static constexpr int32_t kFirstAttributeBias = 3;
  Ship();
  int32_t Write(int32_t file) override;
  int32_t Read(int32_t file) override;

  uint8_t upgradePoints = 0;
  uint8_t attributes[kAttributes] = {};  // 1: adds things carried, 2: adds movement steps
  int8_t shipLevel = 0;

  const char* GetTypeName() override;
  const char* GetName() override { return name; }
  int32_t GetMaxContents() override;
  // Random first and second attributes for a new ship of its level (two main-generator
  // draws, in that order).
  void InitShipAttributes() override;
  int32_t CarriesOnlyClass5() override;
  // Raises (won) or lowers the ship's level (-5..10) by draws against the ratio of the
  // enemy's initial army strength to its own side's.
  void AdjustShipLevel(int32_t won, int32_t enemy, int32_t own) override;
};

// Clears the travelling flag of every registered unit.
void ResetTravellingFlags();
// Destroys every unit whose kUnitRemove flag is set.
void RemoveFlaggedUnits();
// Sets down the things directly inside a carrier that is no leader (class 0): each goes to
// the position of its outermost container and takes the carrier's own container, so a ship's
// passengers stay in the colony the ship lay in, or on the map where it sank. 0, or -1 when
// no thing has the id (nothing changes); a leader is left alone.
int32_t UnloadDestroyedCarrier(ThingId carrierId);
// The registered unit (or ship) of an id, or null.
Unit* FindUnit(ThingId id);
