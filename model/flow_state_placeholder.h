// Game-flow state that the rules tables, the debug switches and the seat checks read: the live
// game settings, the game type of the game description record and the set-up screen number.
// The game flow owns this state; until it is built the values live here with the defaults of
// a machine on which no game runs, and tests set them directly. Readers go through the
// functions, so only this file changes when the flow takes over.
#pragma once
#include <cstdint>

// The fields of the live game settings that the model core reads.
struct LiveGameSettings {
  int32_t turnLimit;     // 0 = none
  int32_t gameType;      // 2 e-mail, 3 one human at this machine, 4 network, 5 scenario editor
  int32_t worldSize;     // side of the used square in cells; 0 or less counts as 256
  int32_t scenario;      // template: 1 tutorial, 2 island, 3 natives, 4 survivor, 5 raidvale
  int16_t movement;      // 0..2, scales the units' movement allowance
  int16_t difficulty;    // 0..4
  int16_t resources;     // 0 scarce, 1, 2 normal, 3 rich; scales terrain yields
  int32_t nativeTribes;       // villages a new world gets
  int32_t nativeDisposition;  // 0 friendly, 1 mixed, 2 hostile starting attitudes
  int32_t landSeeds;          // land regions a new world grows from
  int32_t waterSeeds;         // water regions a new world grows from
  int32_t startingSeed;       // seeds the main random generator; 0: the game id
};

// The live copy of the game settings.
LiveGameSettings& LiveSettings();
// The game type in the settings of the shared game description record.
int32_t SharedGameType();
void SetSharedGameType(int32_t type);
// The number of the current set-up screen; 9 while a game runs on the map screen.
int32_t CurrentSetupScreen();
void SetCurrentSetupScreen(int32_t screen);

constexpr int32_t kSetupScreenInGame = 9;
constexpr int32_t kGameTypeLocal = 3;
