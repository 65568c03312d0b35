// The game and turn files as turn processing calls them, until the files half of the turn
// pipeline lands: every read fails and nothing is written.
#pragma once
#include <cstdint>

struct GameInfo;

int32_t LoadGame();
int32_t ReadTurnFile(uint32_t id, int32_t commandsOnly);
int32_t WriteTurnFile();
int32_t TurnFileExists();
int32_t EndTurnBookkeeping();
void SetFilterTurn(int32_t turn);
using CommandPredicate = int32_t (*)(const uint8_t* record);
int32_t FilterCommandQueue(CommandPredicate predicate);
int32_t IsSeatCommandOfTurn(const uint8_t* record);
int32_t IsOtherThanSeatTurn(const uint8_t* record);
int32_t IsNotOfTurn(const uint8_t* record);
void ApplyGameInfo(const GameInfo* info, int32_t reset);
void BuildGameInfo(GameInfo* info);
void BroadcastCurrentGame();
