#include "flow/turn_files.h"

#include "flow/game_info.h"
#include "flow/random.h"

int32_t LoadGame() { return 10; }
int32_t SaveGame() { return 1; }
uint32_t LastSavedCrc() { return 0; }
int32_t CopyGameFiles(uint32_t, uint32_t, const char*) { return 0; }
uint32_t NewGameId() {
  return (NextRandom(&gSecondRandom) << 16 | NextRandom(&gSecondRandom)) | 1u;
}
int32_t WriteTurnFile() { return 1; }
int32_t ReadTurnFile(uint32_t, int32_t) { return 1; }
int32_t ReadTurnFileByName(const char*) { return 1; }
int32_t AppendCommands() { return 1; }
int32_t MergeTurnFile(const char*) { return 0; }
int32_t TurnFileExists() { return 0; }
namespace {
int32_t gFilterTurn = 0;
}
void SetFilterTurn(int32_t turn) { gFilterTurn = turn; }
int32_t GetFilterTurn() { return gFilterTurn; }
int32_t FilterCommandQueue(CommandPredicate) { return 0; }
int32_t IsSeatCommandOfTurn(const uint8_t*) { return 0; }
int32_t IsOtherThanSeatTurn(const uint8_t*) { return 0; }
int32_t IsNotOfTurn(const uint8_t*) { return 0; }
int32_t IsBeforePreviousTurn(const uint8_t*) { return 0; }
int32_t HasSeatCommandsForTurn(int32_t, int32_t) { return 0; }
int32_t ReadGameInfo(const char*, GameInfo*) { return 0; }
uint32_t FileCrc(int32_t) { return 0; }
int32_t BackupGame(const char*) { return 0; }
int32_t EndTurnBookkeeping() { return 0; }
