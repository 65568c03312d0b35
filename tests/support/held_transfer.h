// File transfers that run until the test lets them go: a receive from a node that never
// sends, or a send that nothing pumps while the network is closed, so the machine counts as
// busy exactly as during a real transfer.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "flow/file_transfer.h"

constexpr int32_t kHeldTransferNode = 7;
constexpr char kHeldTransferFile[] = "HELD.TMP";
constexpr char kHeldSendFile[] = "SEND.TMP";

// Starts the receive (nothing happens when one already runs).
inline void HoldFileTransfer() {
  if (!IsReceivingFile()) {
    EXPECT_EQ(StartFileReceive(kHeldTransferFile, kHeldTransferNode, nullptr), 0);
  }
}
// Cancels it; its partial file is deleted.
inline void ReleaseFileTransfer() { CancelFileReceive(); }
// Sets the transfer running or not.
inline void SetFileTransferHeld(bool held) {
  if (held)
    HoldFileTransfer();
  else
    ReleaseFileTransfer();
}

// Starts sending a file of the size to the held node; its blocks go out only when the network
// layer polls.
inline void HoldFileSend(int32_t bytes) {
  std::ofstream(kHeldSendFile, std::ios::binary) << std::string(size_t(bytes), 'x');
  EXPECT_EQ(StartFileSend(kHeldSendFile, kHeldTransferNode), 0);
}
// Ends the send as when its node leaves, and deletes the file.
inline void ReleaseFileSend() {
  FileTransferNodeLeft(kHeldTransferNode);
  std::remove(kHeldSendFile);
}
