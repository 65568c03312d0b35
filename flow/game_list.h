// The list of games. Until it is built, its messages are taken and dropped, the node table's
// calls into it do nothing, and the set-up screens keep the games they make in a plain list.
#pragma once
#include <cstdint>

struct GameInfo;
struct PlayerSeat;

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
// Reads the game list from the turn files of the current directory.
void LoadGameList();
// Shows the box about two machines that saved different games of one turn; the conflict state
// it acted on, else 0.
int32_t ShowGameConflictBox();
// The id of the game this machine has opened (CurrentGame), 0 when none.
uint32_t CurrentListedGameId();
// The listed games (at most 30) and the one this machine has opened (null when none).
int32_t ListedGameCount();
GameInfo* ListedGameAt(int32_t index);
GameInfo* FindListedGame(uint32_t id);
GameInfo* CurrentGame();
void SetCurrentGame(GameInfo* info);
// Adds or replaces the entry with the record's id; 1 when the list changed.
int32_t MergeListedGame(const GameInfo* info);
// Replaces the entry with the record's id (0), else appends it (1); a full list drops it (0).
int32_t AddListedGame(const GameInfo* info);
// 1 when a listed game has the id.
int32_t IsGameListed(uint32_t id);
// Announces the current game to the other machines; nothing until the list travels.
void BroadcastCurrentGame();
// Notes that this machine and another saved different games for the same turn (unless a
// conflict is pending): state 1 when our CRC is the lower, else 2.
void NoteGameConflict(uint32_t gameId, uint32_t ourCrc, uint32_t theirCrc);
int32_t GameConflictState();
uint32_t GameConflictId();
void ClearGameList();
// 0 when a seat of the current game has the nation, else 1.
int32_t IsNationFree(int32_t nation);
// Adds a seat to a game at turn 0 that still lacks humans; 0 added, 1 refused.
int32_t AddSeatToGame(GameInfo* info, const PlayerSeat* seat);
// Announces a game record to a node (100: all).
void SendGameInfo(int32_t destination, const GameInfo* info);
// Deletes the files of a listed game and forgets it.
void DeleteListedGameFiles(uint32_t id);
