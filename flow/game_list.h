// The list of games this machine knows: its own turn files and the records the other machines
// send. Up to 30 entries, unique by game id. Messages 0 (a record), 1 (a request for records)
// and 2 (a game removed) keep the lists of all machines in agreement; two machines that saved
// different games for one turn meet in the conflict box.
#pragma once
#include <cstdint>

struct GameInfo;
struct PlayerSeat;
class Button;

constexpr int32_t kGameListMax = 30;
constexpr int32_t kGameListCursors = 11;
constexpr int32_t kGameTypeEmailGame = 2;
constexpr int32_t kGameTypeOneHuman = 3;
constexpr int32_t kGameTypeEditorGame = 5;

// The one check of every record from outside (message 0, the "TGAM" of a file from a peer or
// an e-mail, a scenario's record): seat count 0..7, the settings of CheckGameSettings, each used
// seat's player id equal to its index and its nation 0..8. The raw form also wants the name and each used
// seat name terminated within its field. True when it passes; out receives the record.
bool CheckGameInfo(const GameInfo& info);
bool CheckGameInfoBytes(const uint8_t* data, int32_t length, GameInfo* out);
// The record of a stored (scrambled) turn file, read through the chunk helpers and checked.
bool ReadTurnFileRecord(const char* path, GameInfo* out);

void OnGameInfoMsg(int32_t node, const uint8_t* data, int32_t length);
void OnGameInfoRequestMsg(int32_t node, const uint8_t* data, int32_t length);
void OnGameRemovedMsg(int32_t node, const uint8_t* data, int32_t length);
// Forgets the games (other than the current one) held by a node that left.
void RemoveNodeGames(int32_t node);
// Message 1 to a node: with id 0 the node's next game, else the game of that id.
void SendGameInfoRequest(int32_t node, uint32_t id);
void RequestGameList(int32_t node);
// A node reports a processing or battle state for `gameId`: when that game is listed as this
// machine's own and is not the one open here, the node becomes its owner.
void TakeOverListedGame(int32_t node, uint32_t gameId);
// The name of a listed game, or null when the list does not know it.
const char* FindListedGameName(uint32_t gameId);
// Clears the list and takes up every "*.TU5" of the current directory, in sorted order.
void LoadGameList();
// Reads a turn file into the model; when that works, lists its record. The model is reset
// afterwards in every case. 1 when listed.
int32_t AddTurnFileToGameList(const char* path);
// The conflict box: opened once per conflict (state 1 or 2); the state it acted on, else 0.
int32_t ShowGameConflictBox();
// The box's "OK".
int32_t CloseConflictBox(Button* button, int32_t user);
int32_t GameConflictOpen();
// The id of the game this machine has opened (CurrentGame), 0 when none.
uint32_t CurrentListedGameId();
int32_t ListedGameCount();
GameInfo* ListedGameAt(int32_t index);
// In the scenario editor the record of the scenario file of that id when it yields one;
// otherwise the list entry.
GameInfo* FindListedGame(uint32_t id);
GameInfo* CurrentGame();
void SetCurrentGame(GameInfo* info);
// 0 keep ours, 1 take theirs, 2 theirs is of a later turn; notes a conflict of the current game.
int32_t CompareGameInfo(const GameInfo* ours, const GameInfo* theirs);
// Merges a received or newly made record; 1 when the entry was added or replaced.
int32_t MergeListedGame(const GameInfo* info);
// Replaces the entry with the record's id (0), else appends it (1); a full list drops it (0).
int32_t AddListedGame(const GameInfo* info);
// Nothing for an unlisted id or the current game; else the last entry takes its place.
void RemoveListedGame(uint32_t id);
int32_t IsGameListed(uint32_t id);
void BroadcastCurrentGame();
// Notes that this machine and another saved different games for the same turn (unless a
// conflict is pending): state 1 when our CRC is the lower, else 2.
void NoteGameConflict(uint32_t gameId, uint32_t ourCrc, uint32_t theirCrc);
int32_t GameConflictState();
// Forgets a noted conflict, shown or not (a program's start: the conflicts of an earlier run
// in this process are not this run's).
void ResetGameConflict();
uint32_t GameConflictId();
void ClearGameList();
// 0 when a seat of the current game has the nation, else 1.
int32_t IsNationFree(int32_t nation);
// Adds a seat to a game at turn 0 that still lacks humans; 0 added, 1 refused.
int32_t AddSeatToGame(GameInfo* info, const PlayerSeat* seat);
// Announces a game record to a node (100: all).
void SendGameInfo(int32_t destination, const GameInfo* info);
// Deletes the files of a game, forgets it and tells every node.
void DeleteListedGameFiles(uint32_t id);
// The nation's name for the player: 'SWN0' + nation for 0..8, nation 0's for any other value.
// It is the form a sentence takes ("the Tamari Lands", "les Terres Tamari").
const char* GetNationNameText(int32_t nation);
// The nation's name standing alone, as a label or a title opens with it ("Tamari Lands"):
// 'NS01' + nation, with the same range.
const char* GetNationLabelText(int32_t nation);
// The request cursor of a node (nodes outside 0..10 share slot 10).
int32_t& GameListCursor(int32_t node);
