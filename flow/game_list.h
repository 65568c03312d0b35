// The list of network games. Until it is built, its messages are taken and dropped and the
// node table's calls into it do nothing.
#pragma once
#include <cstdint>

void OnGameInfoMsg(int32_t node, const uint8_t* data, int32_t length);
void OnGameInfoRequestMsg(int32_t node, const uint8_t* data, int32_t length);
void OnGameRemovedMsg(int32_t node, const uint8_t* data, int32_t length);
// Forgets the games listed for a node that left.
void RemoveNodeGames(int32_t node);
// Asks a node for its games.
void RequestGameList(int32_t node);
// A node reports a processing or battle state for `gameId`: when that game is listed as this
// machine's own and is not the one open here, the node becomes its owner.
void TakeOverListedGame(int32_t node, uint32_t gameId);
// The name of a listed game, or null when the list does not know it.
const char* FindListedGameName(uint32_t gameId);
