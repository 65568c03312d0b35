// Battles come with the combat rules; until then these commands change nothing.
#include "rules/combat.h"

int32_t OnAttack(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
int32_t OnBattleResult(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
int32_t OnMotherRaid(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
int32_t OnRevealThing(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
