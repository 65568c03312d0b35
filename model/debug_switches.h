// Debug switches: ten test switches that a tester turns on by typing a code word on the
// start-up and set-up screens. They bend the rules (movement, a fixed map, costs, output, ship
// points, sites, map reveal) and are in force only in a game of type 3, one human at this
// machine, so a shared game is never affected. Nothing saves them.
#pragma once
#include <cstdint>

constexpr int32_t kDebugSwitchCount = 10;
constexpr int32_t kDebugCodeColumns = 27;  // 'a'..'z' and the character after 'z'
constexpr int32_t kDebugAcceptColumn = 26;
constexpr int32_t kDebugMaxCodeLength = 7;

// What each switch does where it is read.
constexpr int32_t kDebugMoveBoost = 0;      // +20000 movement allowance
constexpr int32_t kDebugMapDump = 1;        // new maps come from "cheat.map"
constexpr int32_t kDebugCheapBuildings = 2; // building costs halved
constexpr int32_t kDebugCheapUnits = 3;     // unit costs halved
constexpr int32_t kDebugDoubleOutput = 4;   // building output doubled
constexpr int32_t kDebugShipPoints = 5;     // ship design grants twice the points
constexpr int32_t kDebugMoreSites = 6;      // 30 more rounds of site placement
constexpr int32_t kDebugRevealMap = 7;      // the map view draws unseen cells

// One code per switch: column c of a row has bit k set when letter k of the code is 'a' + c;
// the accept column also holds the bit numbered by the code's length. A zero row has no code.
struct DebugCodeTable {
  int32_t mask[kDebugSwitchCount][kDebugCodeColumns];
};

// The switches and the matcher's progress through every code.
struct DebugSwitches {
  int32_t value[kDebugSwitchCount];   // nonzero: on
  uint8_t state[kDebugSwitchCount];   // one bit: how many letters of the code are matched
  int32_t firstUse = 1;               // the first key clears everything
  const DebugCodeTable* codes = nullptr;  // null: the program's own codes
};

// The program's switch list.
extern DebugSwitches gDebugSwitches;

// Builds a code table from up to ten words of 'a'..'{' (null or "" for no code).
DebugCodeTable MakeDebugCodeTable(const char* const* words, int32_t count);
// The program's own code table.
const DebugCodeTable& ProgramDebugCodes();

// Feeds one typed character to every code's matcher; a completed code turns its switch on for
// the rest of the run. Result ignored.
int32_t FeedDebugKey(DebugSwitches* list, int32_t character);
// The switch's value, or 0 when the switches are not in force: outside a game of type 3, and
// on the map screen unless the playing seat is human.
int32_t IsDebugSwitchOn(const DebugSwitches* list, int32_t index);
// The same for the program's switch list.
int32_t IsDebugSwitchOn(int32_t index);
