// Espionage: spy missions that a seat runs against another seat's colony. A mission is paid in
// gold when its command is queued, created at the end of the turn on the owner's relation
// toward the target, and then stepped once a turn through a small random state machine until
// it ends; an espionage mission reports on the colony, a sabotage mission destroys a building
// or a unit in it.
#pragma once
#include <cstdint>

#include "engine/strings.h"
#include "rules/diplomacy.h"

// Mission states.
constexpr uint8_t kSpyNew = 0;
constexpr uint8_t kSpyUnderWay = 1;
constexpr uint8_t kSpySucceeded = 3;
constexpr uint8_t kSpyNoResult = 4;
constexpr uint8_t kSpyEnded = 5;
constexpr uint8_t kSpyDiscovered = 7;
constexpr uint8_t kSpyFailed = 8;
constexpr uint8_t kSpyEspionage = 0;
constexpr uint8_t kSpySabotage = 1;

// One step: 0 when the mission had already ended (the caller removes it), else 1.
int32_t StepSpyMission(SpyMission* mission);
// Text names: the target code, the kind, the state.
StringId GetSpyTargetText(int32_t code);
StringId GetSpyMissionKindText(int32_t kind);
StringId GetSpyMissionStateText(int32_t state);
void AddSpyMission(RelationRecord* relation, const SpyMission& mission);

// Command 22 (16 bytes): +4 target player, +5 colony id, +9 reserved, +13 cost, +14 kind,
// +15 target code.
int32_t IssueSpyMission(int32_t owner, int32_t target, int32_t colony, int32_t cost, int32_t kind,
                        int32_t code);
int32_t OnSpyMission(int32_t phase, uint8_t* record);
