// Turn and game-state files between machines, whole and as stored. A machine asks the holder
// for one file by name (message 3, "XXXXXXXX.TU5" or ".GU5" with its NUL); the holder sends it
// in blocks of at most 512 bytes (message 4), at most 10 per poll and none while the send
// queue is more than half full, and ends with the CRC-32 of the whole file (message 5), or
// refuses at once with an empty message 5. One file goes out and one comes in at a time.
// A received file lands in a temporary file beside its target and is put in place only when
// complete and checked; a failed or refused receive backs off by a random step.
#pragma once
#include <cstdint>

class Window;

constexpr int32_t kFileBlockSize = 512;
constexpr int32_t kFileBlocksPerPoll = 10;
constexpr int32_t kFileSendQueueLimit = 50;           // percent of the send queue
constexpr int32_t kFileReceiveCap = 16 * 1024 * 1024;  // bytes
constexpr int32_t kFileProgressControl = 501;
constexpr uint32_t kMsgFileRequest = 3, kMsgFileData = 4, kMsgFileEnd = 5;

// Called once when a receive ends: 1 failed or refused, 0 complete.
using FileDoneFn = void (*)(int32_t failed);

void OnFileRequestMsg(int32_t node, const uint8_t* data, int32_t length);
void OnFileDataMsg(int32_t node, const uint8_t* data, int32_t length);
void OnFileEndMsg(int32_t node, const uint8_t* data, int32_t length);
// 0 sending, or 1 after refusing with an empty message 5 (processing a turn, a transfer
// running, the file not readable).
int StartFileSend(const char* path, int32_t destination);
// The network layer's per-poll step: the bytes still to send when it stopped after its tenth
// block, else 0.
int32_t SendFileBlocks();
// 0 receiving into path, 1 refused (a receive runs, path cannot be created).
int StartFileReceive(const char* path, int32_t node, FileDoneFn done);
// Closes and deletes the partial file and calls done(1).
void CancelFileReceive();
int IsSendingFile();
int IsReceivingFile();
// 1 when no file is being sent or received and no seat's turn is loading.
int IsFileTransferIdle();
// Fetches the holder's turn file of the game as ".MU5" and merges it: 0 asked, 1 not started.
int RequestTurnFile(int32_t node, uint32_t id);
// Fetches the game-state file and then the turn file of the game: 0 asked, 1 not started.
int RequestGameFiles(int32_t node, uint32_t id);
// A node left or was lost: a receive from it fails, a send to it ends without message 5.
void FileTransferNodeLeft(int32_t node);
// The records of the current game to let pass before asking again, and its base.
int32_t& TransferBackoff();
int32_t& TransferBackoffBase();
// Builders of set-up screens 15 (receiving a turn file) and 16 (receiving a game's files).
Window* BuildReceiveTurnScreen();
Window* BuildReceiveGameScreen();
// The bytes of the file being sent that are still to go.
int32_t FileSendBytesLeft();
