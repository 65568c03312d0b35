// The scenario template reader. A template (".bu5") is plain text: words separated by space,
// tab and line breaks; keys end in a colon and come in one fixed order, every key required;
// numbers are decimal words; texts stand in double quotes and may span lines. The sections:
//   ScenarioText: n (0..3), n x { Language: English|German|Italian|French  ScenarioName: "..."
//     ScenarioDescription: GameOverWinText: GameOverLostText: NoColoniesLostText:
//     SoleSurvivor: each "..." }
//   ScenarioSetting: HumanPlayers: .. StartingSeed: (thirteen numbers)
//   EarlyDiplomacy: TRUE|FALSE
//   PlayerInfo: n, n x { Player: isComputer: Name: Nation: Abilities: 4 x Ability:
//     ColonyMod: ExplorationMod: CombatMod: DiplomacyMod:  Independence: }
//   EuropeanShipInfo: n, n x { Ship: ship entry }   NativeShipInfo: n, n x { Ship: ... }
// Every problem is reported in an error box (unless quiet) and ends the reading.
#pragma once
#include <cstdint>
#include <string>

#include "flow/scenario_record.h"

// Templates larger than this are refused.
constexpr int32_t kMaxScenarioFileSize = 1 << 20;
// Words are cut after this many characters.
constexpr int32_t kScenarioWordMax = 49;
// The most points a seat's modifiers and abilities may use.
constexpr int32_t kScenarioAbilityPoints = 40;

// Reads the template into the record (cleared by the caller beforehand): 0 when it was read
// whole, 1 after the first error. quiet nonzero shows no error box.
int32_t ReadScenarioFile(const char* name, ScenarioRecord* record, int32_t quiet);

// The modal error box of a template problem; nothing while the reading is quiet.
void ScenarioErrorBox(const char* title, const char* message);

// Reading primitives over the template being read.
// The next word: white space skipped, at most 49 characters (the fiftieth of a longer word
// is dropped); empty at the end of the text.
std::string ReadScenarioWord();
// Reads a word; 0 when it is the key, else the token message and 1.
int32_t ExpectScenarioKey(const char* key);
// Reads a number (saturated at the 32-bit limits); outside min..max the value message and
// the reading fails.
int32_t ReadScenarioNumber(int32_t max, int32_t min);
// Reads a quoted text into the buffer (at most capacity - 1 characters and a terminator).
void ReadScenarioString(char* buffer, int32_t capacity);
// A quoted text of at most 999 characters.
std::string ReadScenarioLongText();
// 0 when the seat's modifiers and abilities use at most 40 points, else the message and 1.
int32_t CheckAbilityPoints(const PlayerSeat& seat);
