// Battle setup: just before a pending battle is fought, the record is checked against what
// happened since the attack was ordered, and both armies are drawn up from the world as it is
// then: real units with their strength and damage, and fighters that are no units (native
// warriors, a colony's militia, warriors of allied villages, the mother country's troops).
#pragma once
#include <cstdint>

#include "rules/battle_records.h"

class Ship;
class Thing;

// Fills the record in place: status 7 when it is no longer valid, 4 when the defender has no
// army and cannot fight.
void SetupBattle(BattleRecord& battle);
// Number of allied warriors for side A (flag 1) or side B (flag 0), at most 4 (6 for a seat
// with the natives' federation feature).
int32_t CountNativeAllies(int32_t sideFlag, const BattleRecord& battle);
// Among the thing owner's ships whose outermost container is the thing, the one with the
// highest first attribute (the first of equals); or null.
Ship* FindStrongestShipWith(Thing* thing);
int32_t GetShipStrength(Ship* ship);
// The entry a unit takes: the next one while the army is below limit, else the least damaged
// entry of its class that holds a weaker unit; -1 when none.
int32_t PickArmySlot(const BattleSide& side, int32_t limit, Thing* unit);
// A native side's training levels from the era of the game, or from the last nation-5 seat
// for a federated village.
void SetEraLevels(BattleSide& side, Thing* village);
