// The game's files: the game-state file ".GU5" (scrambled; the scenario file ".SU5" stands in
// for it, plain, while the scenario editor runs or when a chosen scenario starts a new game)
// and the turn file ".TU5", which holds the game description record and every seat's commands
// for the turn in play:
//   "GAM " (length 0), "TGAM" (the 519-byte GameInfo), "CMD " blocks, "DONE" (length 0).
// A "CMD " body: i32 turn stamp, i32 seat, i32 length, the commands, one spare byte (0); the
// chunk's length is the command bytes + 13 and below 50,000. Every block read is checked as a
// whole before any of it is queued: inner length, seat, kinds, sizes, and each command's seat
// and stamp equal to the block's.
#pragma once
#include <cstdint>

struct GameInfo;

constexpr int32_t kCommandBlockBytes = 50000;
constexpr int32_t kCommandBlockHeader = 12;
constexpr int32_t kCommandBlockExtra = 13;  // header and spare byte around the commands

// 0 loaded, 1 refused by ReadU5, 10 the file could not be opened. The caller resets the model.
int32_t LoadGame();
// 0 saved, 1 the file could not be opened (else WriteU5's result). Keeps the CRC-32 of the
// stored file as the last saved CRC.
int32_t SaveGame();
uint32_t LastSavedCrc();
// Copies the current game's files under a new id and name (the ".GU5", then the ".TU5"); a
// short read or write, or a game record the game list's check refuses, deletes the partial
// target and leaves the turn file uncopied; a turn file that cannot be copied takes the copied
// game file (and its list entry) with it. 0.
int32_t CopyGameFiles(uint32_t sourceId, uint32_t targetId, const char* name);
// A fresh nonzero game id that no listed game has.
uint32_t NewGameId();

// Writes the current game's turn file through a temporary file: 0 written (or nothing to write
// in the scenario editor), 1 not written (the previous file stays).
int32_t WriteTurnFile();
// 0 read, 1 missing or malformed (no game record, a game record the game list's check refuses,
// a bad block, a block that did not fit the queue, or no empty "DONE" closing the file: cut short
// or going on after it), 2 a command block of 50,000 bytes or more. With commandsOnly 0 the model
// is reset to the file's record; else only the queue is replaced. A refused record changes
// nothing.
int32_t ReadTurnFile(uint32_t id, int32_t commandsOnly);
// 1 when the name does not begin with a hexadecimal id, else ReadTurnFile(id, 0).
int32_t ReadTurnFileByName(const char* name);
// Whether a stored turn file reads as ReadTurnFile reads it, to the empty "DONE" that ends the
// file, with every game record of game `id` at `turn`: one that ends early, goes on after its
// "DONE" or carries a record of another game or turn would be read as a game it does not claim to
// be. Nothing of the model is touched.
bool TurnFileReadsAsOneGame(const char* path, uint32_t id, int32_t turn);
// Appends the block buffer's commands to the queue: 0, or 1 when they would not fit.
int32_t AppendCommands();
// Merges a turn file from another machine into the local one: 1 when it was of the same turn,
// 0 otherwise. Not taken (kMergeRefused), with nothing changed (the model, the stored seat, the
// local files and the listed record): a file or a local turn file that cannot be read, a file
// that holds no game record, a game record the game list's check refuses, a record of another
// game, a bad block, a file that does not end at its empty "DONE" (cut short, or going on after
// it), and a record of the same turn with another game CRC. That last is a disagreement between
// machines as well, which the game list notes; its conflict box, not the merge, then tells the
// player and copies the files into "CRC". Every record of the file counts, and blocks count only
// behind a record.
constexpr int32_t kMergeRefused = 2;
int32_t MergeTurnFile(const char* path);
// 1 when the current game's turn file exists.
int32_t TurnFileExists();

// The queue filters. The predicates read the filter turn and the playing seat.
using CommandPredicate = int32_t (*)(const uint8_t* command);
void SetFilterTurn(int32_t turn);
int32_t GetFilterTurn();
// Removes every command the predicate accepts, keeping the others in order. 0.
int32_t FilterCommandQueue(CommandPredicate predicate);
int32_t IsSeatCommandOfTurn(const uint8_t* command);
int32_t IsOtherThanSeatTurn(const uint8_t* command);
int32_t IsNotOfTurn(const uint8_t* command);
int32_t IsBeforePreviousTurn(const uint8_t* command);
// 1 when the queue holds a command of the seat stamped with the turn.
int32_t HasSeatCommandsForTurn(int32_t seat, int32_t turn);

// 1 and the record of a plain file (a scenario or a game-state file) in out, or 0 (also for a
// record the game list's check refuses).
int32_t ReadGameInfo(const char* path, GameInfo* out);
// The CRC-32 of a whole plain file by its handle, the position kept; 0 for a scrambled handle.
uint32_t FileCrc(int32_t handle);
// Copies the current game's turn and game-state files into the directory (made if missing). 0.
int32_t BackupGame(const char* directory);
// Copies the turn and game-state files of a game (id 0: the current one) that exist into the
// directory (made if missing): 0, or 1 when a copy failed.
int32_t BackupGameFiles(const char* directory, uint32_t id);
// The last step of turn processing: the new turn's commands and seats, the end test, the CRC,
// the turn file. 0; a turn file that cannot be read or written is fatal.
int32_t EndTurnBookkeeping();
