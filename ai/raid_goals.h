// Fighting with troops carried in ships: the helpers of musters, raids, invasions, attacks and
// scout voyages (the goal classes themselves are in ai/goal_classes.h).
#pragma once
#include <cstdint>

#include "ai/world_model.h"

class AiNode;
class InvasionGoal;
class MusterGoal;
class RaidGoal;
class ScoutVoyageGoal;

// Makes a muster's four troop sizes fit its passenger list: negative sizes become 0, and sizes
// adding up to more than 24 are each scaled to size x 24 / sum.
void LimitTroopSizes(int16_t sizes[4]);
// Gathers the muster's troop: units inside the ship leave it, the ship's current goal becomes the
// muster, and one request per wanted unit is attached (class 3 first, then 5, 4 and 2).
void StartMuster(MusterGoal* muster);
// The raid's home becomes the own colony nearest the unit; then it attacks a new target or goes
// home, or ends when it has neither.
void RetargetRaid(RaidGoal* raid, AiNode* unit);
// One muster per ship load until the total strength is covered.
void PlanInvasion(InvasionGoal* invasion, int32_t totalStrength, AiNode* home);
// A foreign colony or village drawn at random, weighted by strength, distance and attitude; null
// when none qualifies.
AiNode* PickRaidTarget(AiNode* unit, int32_t maximumDistance, int32_t maximumNativeDistance);
// Whether the seat may start fights at all: it does not hold the peace feature and it is
// independent or on good enough terms with its mother country.
bool SeatMayAttack();
// 1 while the seat may still attack the target.
int32_t TargetStillValid(AiNode* target);
// 1 when a free ship in the colony holds the strength; else 0 with the smallest ship level that
// would (0 when none up to the colony's level) in levelOut.
int32_t ShipNeed(AiNode* colony, int32_t strength, int32_t* levelOut);
// The troop capacity a ship of the level reaches with the seat's ship skill.
int32_t TroopShipLoad(int32_t level);
// The colony's ship of greatest capacity (the last among equals), free ones only when asked.
AiNode* BestShipIn(AiNode* colony, int32_t freeOnly);
// A voyage from the colony with an idle carrier, or null when no coastal water or carrier exists.
ScoutVoyageGoal* StartScoutVoyage(AiNode* colony, int32_t role);
