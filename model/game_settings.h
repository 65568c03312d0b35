// The game settings block and the game-flow state that the model reads below the flow: the
// live game settings, the game type of the game description record and the set-up screen
// number. The values start as on a machine on which no game runs; the set-up screens and the
// game files set them.
#pragma once
#include <cstdint>

// The 56-byte block of a game's options (little-endian, packed; offsets in the comments).
struct GameSettings {
  uint8_t humanPlayers;       // 0
  uint8_t computerPlayers;    // 1
  int16_t spareBuffer;        // 2, always 0
  int32_t turnLimit;          // 4, 0 = none
  int32_t winningScore;       // 8
  int32_t nativeTribes;       // 12
  int32_t nativeDisposition;  // 16
  int32_t landSeeds;          // 20
  int32_t waterSeeds;         // 24
  int16_t resources;          // 28, 0 scarce .. 3 rich; scales terrain yields
  int16_t timerBonus;         // 30, the turn clock's setting (0, 1 or 2)
  int16_t movement;           // 32, 0..2, scales the units' movement allowance
  int16_t difficulty;         // 34, 0..4
  int32_t gameType;           // 36, 2 e-mail, 3 one human at this machine, 4 network, 5 editor
  int32_t worldSize;          // 40, side of the used square in cells; 0 or less counts as 256
  int32_t scenario;           // 44, template: 1 tutorial, 2 island, 3 natives, 4 survivor, 5 raidvale
  int32_t startingSeed;       // 48, 0 = the game id
  int16_t flags;              // 52, bit 0 early diplomacy
  int16_t reserved;           // 54, always 0
};
using LiveGameSettings = GameSettings;

constexpr int32_t kGameSettingsSize = 56;
// Field-by-field conversion of the block ("GSET" and the game description record).
void PackGameSettings(const GameSettings& settings, uint8_t out[kGameSettingsSize]);
void UnpackGameSettings(const uint8_t in[kGameSettingsSize], GameSettings* settings);

// The live copy of the game settings.
LiveGameSettings& LiveSettings();
// The game type in the settings of the open game's description record, read through the
// installed flow state (model/host.h); 0 with no game open.
int32_t SharedGameType();
// The number of the current set-up screen; 9 while a game runs on the map screen.
int32_t CurrentSetupScreen();
void SetCurrentSetupScreen(int32_t screen);

constexpr int32_t kSetupScreenInGame = 9;
constexpr int32_t kGameTypeLocal = 3;
