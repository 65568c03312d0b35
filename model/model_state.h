// The model's state record: the game name, the turn counter and turn number (two 16-bit
// fields every writer keeps equal), the CRC-32 of the game file saved after the last turn
// processing, the game phase (1 = over), the save serial (the game's id) and the save-format
// version. The live game settings live beside it (model/game_settings.h), the seats'
// turn times with their command (model/unit_commands.h).
#pragma once
#include <cstdint>

#include "model/game_settings.h"

constexpr int32_t kGameNameSize = 31;  // at most 30 characters and the terminator
constexpr int32_t kGamePhaseOver = 1;

void SetTurnCounter(int32_t value);
// Read back as a signed 16-bit value.
int32_t GetTurnCounter();
void SetTurnNumber(int32_t value);
int32_t GetTurnNumber();
void SetGamePhase(int32_t value);
int32_t GetGamePhase();
// 1 once the running game has ended.
int32_t IsGameOver();
void SetSaveSerial(uint32_t value);
uint32_t GetSaveSerial();
void SetVersion(int32_t value);
int32_t GetVersion();
void SetGameCrc(uint32_t value);
uint32_t GetGameCrc();
// Copies the name; when its fourth character from the end is a period the name is cut there.
// A null name or a result of 31 characters or more leaves the stored name unchanged.
void SetGameName(const char* name);
const char* GetGameName();
// The live settings: the copy itself, and as their 56-byte block.
GameSettings* GetGameSettings();
void SetGameSettings(const uint8_t* block);
void GetGameSettingsBlock(uint8_t* out);
// Empties the record: name, turn fields, phase, serial, version and CRC 0.
void ClearModelState();
