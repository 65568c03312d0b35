// The commands that change a colony after its founding: upgrading and demolishing a building,
// taking back a colony founded in this turn, a training building's settings, and a colony's
// export and automatic flags. Upgrade, demolition and abandonment are toggles: posting the same
// order while it is queued takes it back.
//
// Records, little-endian, after the 4-byte head (kind, player, turn stamp):
//   13 CmdUpgradeBuilding     9  +4 building id, +8 u8 the new level
//   14 CmdDemolishBuilding    8  +4 building id
//   29 CmdAbandonColony       8  +4 colony id
//   40 CmdTrainingSettings   43  +4 building id, +8 the 35 training bytes: six u8 modes, u8 ship
//                                mode, three i32 of the first group, three of the second, i32
//                                last amount
//   42 CmdSetColonyExport     9  +4 colony id, +8 u8 on (nonzero) or off
//   47 CmdSetColonyAutomatic  9  +4 colony id, +8 u8 on or off
// Every handler changes nothing and answers -1 when the record's player does not own its
// target.
//
// Issue functions: phase 1 only checks (0 allowed, 1 refused) and writes the explanation into
// text (kIssueTextSize bytes) when text is not null; any other phase queues.
#pragma once
#include <cstdint>

#include "model/thing.h"

class TrainingBuilding;

constexpr int32_t kUpgradeBuildingSize = 9;
constexpr int32_t kDemolishBuildingSize = 8;
constexpr int32_t kAbandonColonySize = 8;
constexpr int32_t kTrainingSettingsSize = 43;
constexpr int32_t kColonyFlagCommandSize = 9;
constexpr int32_t kTrainingBytes = 35;
// The training settings a seat may send: each mode one of the training window's three (0 to
// 2, 2 off), each amount 0 up to the highest threshold of a training level.
constexpr uint8_t kMaxTrainingMode = 2;
constexpr int32_t kMaxTrainingAmount = 999999;
bool TrainingSettingsFieldsFit(const uint8_t* record);

// A colony whose population is above this cannot be abandoned.
constexpr int32_t kMaxAbandonPopulation = 40;

// Results of AbandonColony.
constexpr int32_t kAbandonNothing = 0;
constexpr int32_t kAbandonDone = 2;
constexpr int32_t kAbandonInconsistent = -1;

// Posting: 0 queued or taken back (the costs refunded in full), -1 refused or not queued.
int32_t IssueUpgradeBuilding(int32_t phase, char* text, int32_t player, ThingId buildingId);
// Phase 1 pays the record's level and marks the upgrade waiting; phase 2 raises the level.
// Only the level after the building's present one, with a row, is accepted, and phase 1 only
// when the store can pay it. 0, or -1 for a refused record.
int32_t OnUpgradeBuilding(int32_t phase, uint8_t* record);

// A city center cannot be demolished. Posting queues or takes back; 0.
int32_t IssueDemolishBuilding(int32_t phase, char* text, int32_t player, ThingId buildingId);
// Phase 1 marks the building; phase 2 refunds three quarters of its present level's costs and
// destroys it. A city center is left standing. 0, or -1 for a refused record.
int32_t OnDemolishBuilding(int32_t phase, uint8_t* record);

// Phase 1 refuses a colony of level 1 or more (outside the scenario editor) and one above 40
// people. Posting: 2 queued or taken back, 0 nothing queued.
int32_t IssueAbandonColony(int32_t phase, char* text, int32_t player, ThingId colonyId);
// Phase 1: AbandonColony, result 0 (-1 for a colony the player does not own). Phase 2: 9,
// nothing.
int32_t OnAbandonColony(int32_t phase, uint8_t* record);
// Takes back a colony founded in this turn with everything queued for it: its units and the
// lots other than its store step out, its buildings are refunded and destroyed, the settler
// gets back its cargo and movement points and the queued commands 1, 2 and 29 for it leave
// the queue. Every record is found before
// anything changes: a record missing outside the scenario editor gives -1 and changes nothing.
// A colony of level 1 or more (outside the editor) is left alone (0). Safe while the queue is
// being run.
int32_t AbandonColony(ThingId colonyId);

// Replaces any queued settings for the building. Returns 0.
int32_t IssueTrainingSettings(int32_t phase, char* text, int32_t player, ThingId buildingId,
                              const uint8_t settings[kTrainingBytes]);
int32_t OnTrainingSettings(int32_t phase, uint8_t* record);
// The 35 training bytes in their record layout, and back.
void EncodeTrainingSettings(const TrainingBuilding& building, uint8_t out[kTrainingBytes]);
void DecodeTrainingSettings(const uint8_t bytes[kTrainingBytes], TrainingBuilding* building);

// Only phase 2 queues; phase 1 allows without a check. Return 0.
int32_t IssueSetColonyExport(int32_t phase, char* text, int32_t player, ThingId colonyId,
                             int32_t on);
int32_t IssueSetColonyAutomatic(int32_t phase, char* text, int32_t player, ThingId colonyId,
                                int32_t on);
int32_t OnSetColonyExport(int32_t phase, uint8_t* record);
int32_t OnSetColonyAutomatic(int32_t phase, uint8_t* record);
