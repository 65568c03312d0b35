// Turn and game files between machines, in blocks. Until it is built, its messages are taken
// and dropped and there are no blocks to send.
#pragma once
#include <cstdint>

class Window;

void OnFileRequestMsg(int32_t node, const uint8_t* data, int32_t length);
void OnFileDataMsg(int32_t node, const uint8_t* data, int32_t length);
void OnFileEndMsg(int32_t node, const uint8_t* data, int32_t length);
// The network layer's per-poll step: sends the next blocks of a running transfer.
void SendFileBlocks();
// 1 when no file is being sent or received.
int IsFileTransferIdle();
// Stops the file being received.
void CancelFileReceive();
// Builders of set-up screens 15 (receiving a turn file) and 16 (receiving a game's files).
Window* BuildReceiveTurnScreen();
Window* BuildReceiveGameScreen();
// The bytes of the file being sent that are still to go.
int32_t FileSendBytesLeft();
// Test seams of the placeholder: a transfer that runs, and how often a receive was cancelled.
void SetFileTransferBusyForTest(int busy);
int FileReceiveCancelsForTest();
