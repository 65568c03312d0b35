// Placeholder until the file transfer is built: no transfer runs unless a test says so.
#include "flow/file_transfer.h"

void OnFileRequestMsg(int32_t, const uint8_t*, int32_t) {}
void OnFileDataMsg(int32_t, const uint8_t*, int32_t) {}
void OnFileEndMsg(int32_t, const uint8_t*, int32_t) {}
void SendFileBlocks() {}

namespace {
int gBusy = 0;
int gCancelled = 0;
}  // namespace

int IsFileTransferIdle() { return gBusy ? 0 : 1; }
void CancelFileReceive() { ++gCancelled; }
Window* BuildReceiveTurnScreen() { return nullptr; }
Window* BuildReceiveGameScreen() { return nullptr; }
int32_t FileSendBytesLeft() { return gBusy ? 123456 : 0; }
void SetFileTransferBusyForTest(int busy) { gBusy = busy; }
int FileReceiveCancelsForTest() { return gCancelled; }
