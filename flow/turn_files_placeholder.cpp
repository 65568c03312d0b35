/*
 * Stands in for the turn files: LoadGame reports 10 (file not opened), reads and writes report
 * failure (1), no turn file exists, and the filters, predicates and record calls do nothing.
 */
#include "flow/turn_files_placeholder.h"

int32_t LoadGame() { return 10; }
int32_t ReadTurnFile(uint32_t, int32_t) { return 1; }
int32_t WriteTurnFile() { return 1; }
int32_t TurnFileExists() { return 0; }
int32_t EndTurnBookkeeping() { return 0; }
void SetFilterTurn(int32_t) {}
int32_t FilterCommandQueue(CommandPredicate) { return 0; }
int32_t IsSeatCommandOfTurn(const uint8_t*) { return 0; }
int32_t IsOtherThanSeatTurn(const uint8_t*) { return 0; }
int32_t IsNotOfTurn(const uint8_t*) { return 0; }
void ApplyGameInfo(const GameInfo*, int32_t) {}
void BuildGameInfo(GameInfo*) {}
void BroadcastCurrentGame() {}
