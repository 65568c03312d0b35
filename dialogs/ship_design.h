// The ship design and upgrade window: the player divides a ship's points between its four
// attributes (capacity, the first attribute, movement, the fourth). For a new ship of a
// colony's shipyard it sends BuildShip (command 38); for an existing ship with unspent upgrade
// points, ShipAttributes (command 39). The window has no close box: only "OK" leaves it, and
// no spinner goes below the value it opened with, so bought points are never taken back.
#pragma once
#include <cstdint>

class Button;
class NumberSpinner;
using ThingId = int32_t;

constexpr int32_t kShipDesignWindowId = 14976;
constexpr int32_t kShipFreePointsId = 14977;
constexpr int32_t kShipNameFieldId = 14978;
constexpr int32_t kShipCapacityId = 14979;
constexpr int32_t kShipFirstId = 14980;
constexpr int32_t kShipMovementId = 14981;
constexpr int32_t kShipFourthId = 14982;
constexpr int32_t kShipDesignOkId = 14983;

// The points and starting values of a new ship from the building (a type-10 shipyard counts
// the owner's held type-28 sites); the first attribute as shown.
struct ShipDesign {
  int32_t points, capacity, first, movement, fourth;
};
ShipDesign NewShipDesign(ThingId buildingId);

// A ship's id, or -1 for a new ship of the building selected in the building panel.
void ShowShipDesign(ThingId shipId);
void OpenShipDesignWindow(ThingId shipId, int32_t points, int32_t capacity, int32_t first,
                          int32_t movement, int32_t fourth);
// The spinners' callback: recomputes the free points and every spinner's maximum. 1.
int32_t OnShipDesignSpin(NumberSpinner* spinner, int32_t user);
int32_t OnBuildShipOk(Button* button, int32_t user);
int32_t OnShipUpgradeOk(Button* button, int32_t shipId);

// The go-to button of the message about a ship's new upgrade points: the design window of
// that ship.
void ShowCombatOdds(int32_t thingId);
