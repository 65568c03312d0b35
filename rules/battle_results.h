// Battle results: a fought or cancelled battle record turned back into the world. Dead units
// and warriors are removed, survivors keep their damage and learn, colonies are captured,
// razed, occupied or liberated, villages federate, loot goes home, score points and the mother
// country's anger move, and both players read their reports (the event messages 5001..5042
// and the news item 100301).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rules/battle_records.h"

struct Model;
class Thing;

constexpr int32_t kMsgLoot = 5041;
constexpr int32_t kMsgRaidFlagsCleared = 5022;
constexpr int32_t kMsgLiberatedAfterBattle = 5042;
// The units a battle cost a seat, by class: pairs of (class, count) in class order.
constexpr int32_t kMsgUnitsLost = 5044;
// Feature key a seat gets when its mother country turns on it after a battle.
constexpr uint8_t kFeatureMotherBreak = 11;
constexpr int32_t kMotherBreakValue = 1000;

// Applies the record of slot index (fought: status 4, 5 or 6; or cancelled: 7): the mother
// country's battles go to ApplyMotherBattle, the others to ApplyEuropeanBattle. 0.
int32_t ApplyBattle(Model* model, int32_t index);
void ApplyEuropeanBattle(int32_t index);
void ApplyMotherBattle(int32_t index);
// Sum over the side's entries of strength - damage; side flag 1 side A, 0 side B.
int32_t CountArmy(int32_t sideFlag, const BattleRecord& battle);
// Each seat gains in military score what its side took from the other's initial strength.
void TransferBattlePoints(const BattleRecord& battle);
// Removes the side's dead fighters from the world and keeps the survivors' damage; 1 when the
// whole army is dead.
int32_t ApplySideLosses(const BattleSide& side);
// Takes the dead allied warriors of a side from the villages that sent them.
void ApplyAllyLosses(int32_t sideFlag, const BattleRecord& battle);
// Loot and building damage after an assault on a colony.
void ApplyBattleSpoils(int32_t index);
// The news item and the reports to both players.
void WriteBattleReport(int32_t index);
// A seat's unit that a battle may cost it: every unit whose outermost holder is a side's
// thing, and every unit of a side's army.
struct UnitAtStake {
  int32_t id;
  int32_t owner;
  int32_t unitClass;
};
std::vector<UnitAtStake> UnitsAtStake(const BattleRecord& battle);
// Tells each seat which of its units at stake are gone or taken (message kMsgUnitsLost).
void ReportLostUnits(const std::vector<UnitAtStake>& units);
// A side's name as shared texts carry it (a text reference or a seat's own name), by value.
std::string GetSideName(int32_t player, Thing* thing);
// A side's adjective ('Scnf' natives, 'PVP0' the mother country, else the nation's), as a
// text reference.
std::string GetSideAdjective(int32_t player);
