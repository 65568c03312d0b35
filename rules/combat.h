// Attacks, battles and raids: the command handlers of the combat rules.
#pragma once
#include <cstdint>

int32_t OnAttack(int32_t phase, uint8_t* record);        // kind 15
int32_t OnBattleResult(int32_t phase, uint8_t* record);  // kind 16
int32_t OnMotherRaid(int32_t phase, uint8_t* record);    // kind 30, the mother country's raid
int32_t OnRevealThing(int32_t phase, uint8_t* record);   // kind 36
