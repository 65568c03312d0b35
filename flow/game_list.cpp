// Placeholder until the game list is built: no games are listed, so there is nothing to
// store, forget, ask for or hand over.
#include "flow/game_list.h"

void OnGameInfoMsg(int32_t, const uint8_t*, int32_t) {}
void OnGameInfoRequestMsg(int32_t, const uint8_t*, int32_t) {}
void OnGameRemovedMsg(int32_t, const uint8_t*, int32_t) {}
void RemoveNodeGames(int32_t) {}
void RequestGameList(int32_t) {}
void TakeOverListedGame(int32_t, uint32_t) {}
const char* FindListedGameName(uint32_t) { return nullptr; }
