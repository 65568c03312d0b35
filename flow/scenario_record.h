// The scenario record: the parsed scenario template of the running game, with its texts, its
// game description (settings and seats) and the timetable of ship arrivals for European and
// native seats. It lives for the whole run and travels in game files as the chunk "SCEN".
//
// Its stream form, the chunk "SCEN", is written field by field: three text blocks (a language
// byte, then the name and the five texts, each a big-endian 32-bit length and its bytes), the
// 519-byte game description, ten European and ten native arrivals of 215 bytes, early diplomacy
// and a reserved value (32-bit big-endian), the six independence values (32-bit little-endian)
// and the three counts (32-bit big-endian). kScenarioRecordSize, 5,016 bytes, is that sequence
// with the name in 30 bytes and each text in a 4-byte slot.
//
// ScenarioShip, 215 bytes: 0 30 unused | 30 i8 level | 31 i32 turn | 35 ScenarioLeader x 2
//   | 163 i8 explorer levels x 7 | 170 ScenarioSettler x 3 | 203 i32 leader count
//   | 207 i32 explorer count | 211 i32 settler count
// ScenarioLeader, 64 bytes: 0 30 unused | 30 i8 level | 31 i8 first attribute
//   | 32 i8 second attribute | 33 i8 unit count | 34 {i8 unit code, i8 level} x 15
// ScenarioSettler, 11 bytes: 0 i8 level | 1 u16 gold, metal, goods, wood, crops
#pragma once
#include <cstdint>
#include <string>

#include "flow/game_info.h"

constexpr int32_t kScenarioNameSize = 30;
constexpr int32_t kScenarioTexts = 5;
constexpr int32_t kScenarioTextBlocks = 3;
constexpr int32_t kScenarioArrivals = 10;
constexpr int32_t kScenarioShipSize = 215;
constexpr int32_t kScenarioLeaders = 2;
constexpr int32_t kScenarioLeaderUnits = 15;
constexpr int32_t kScenarioExplorers = 7;
constexpr int32_t kScenarioSettlers = 3;
constexpr int32_t kScenarioGoods = 5;  // gold, metal, goods, wood, crops
constexpr int32_t kScenarioIndependence = 6;
constexpr int32_t kScenarioRecordSize = 5016;
constexpr int32_t kScenarioLongTextSize = 1000;  // at most 999 characters

// Unit codes of a leader's units.
constexpr int8_t kScenarioInfantry = 0;
constexpr int8_t kScenarioCavalry = 1;
constexpr int8_t kScenarioArtillery = 2;

// The languages of the text blocks.
constexpr int8_t kScenarioEnglish = 0;
constexpr int8_t kScenarioGerman = 1;
constexpr int8_t kScenarioItalian = 2;
constexpr int8_t kScenarioFrench = 3;

struct ScenarioTextBlock {
  int8_t language;  // kScenarioEnglish, kScenarioGerman, kScenarioItalian, kScenarioFrench
  char name[kScenarioNameSize];
  // Description, win text, lost text, no-colonies text, sole-survivor text; empty = none.
  std::string texts[kScenarioTexts];
};

struct ScenarioLeader {
  int8_t level;            // 1..5
  int8_t firstAttribute;   // -4..9
  int8_t secondAttribute;  // 0..9
  int8_t unitCount;        // 0..15
  int8_t unitCode[kScenarioLeaderUnits];  // kScenarioInfantry, kScenarioCavalry, kScenarioArtillery
  int8_t unitLevel[kScenarioLeaderUnits]; // 1..5
};

struct ScenarioSettler {
  int8_t level;  // 1..5
  uint16_t amount[kScenarioGoods];  // 0..1000 each
};

struct ScenarioShip {
  int8_t level;  // 1..4, native arrivals 1..2
  int32_t turn;  // 0..300: the arrival comes when the game passes into this turn
  ScenarioLeader leaders[kScenarioLeaders];
  int8_t explorers[kScenarioExplorers];  // levels 1..5
  ScenarioSettler settlers[kScenarioSettlers];
  int32_t leaderCount;    // 0..2
  int32_t explorerCount;  // 0..7
  int32_t settlerCount;   // 0..3
};

struct ScenarioRecord {
  ScenarioTextBlock blocks[kScenarioTextBlocks];
  GameInfo game;  // name, settings, seat count and seats; all else 0
  ScenarioShip european[kScenarioArrivals];
  ScenarioShip native[kScenarioArrivals];
  int32_t earlyDiplomacy;  // 1 "TRUE", 0 "FALSE"
  int32_t reserved;
  int32_t independence[kScenarioIndependence];  // per seat in file order
  int32_t textCount;      // 0..3
  int32_t europeanCount;  // 1..10 from a template
  int32_t nativeCount;
};

// The running game's record.
ScenarioRecord& GetScenarioRecord();
// Frees the texts and zeroes every field.
void ClearScenario(ScenarioRecord* record);
// ClearScenario of the running game's record.
void ClearScenarioRecord();

// The name of the block in the program's text language, else of the English block, else the
// record's game name (the last block's). The record itself keeps the last block's name, the same
// on every machine whatever its language: only the game made from it takes the player's.
const char* ScenarioNameInLanguage(const ScenarioRecord& record);

// The 215-byte form of one arrival.
void PackScenarioShip(const ScenarioShip& ship, uint8_t out[kScenarioShipSize]);
void UnpackScenarioShip(const uint8_t in[kScenarioShipSize], ScenarioShip* ship);

// True when every count lies in its range, every arrival that the counts make used keeps the
// template's ranges, the names are terminated and the seat count is at most 7: what a record
// read from a game file (perhaps another machine's) must hold before arrivals index by it.
bool IsValidScenarioRecord(const ScenarioRecord& record);
