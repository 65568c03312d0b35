// The machine under test (the program's network layer, its game list and transfer state) and
// one scripted peer, a bare network layer on the same memory bus whose messages the test
// sends and reads raw. Runs in a scratch directory on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/setup_screens.h"
#include "engine/byte_order.h"
#include "engine/handle_file.h"
#include "engine/window.h"
#include "flow/file_transfer.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "platform/datagram.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/harness.h"

using Bytes = std::vector<uint8_t>;

// A host whose turn processing state the test sets.
class ProcessHost : public ModelHost {
 public:
  int32_t processState = 0;
  int32_t GetProcessState() override { return processState; }
};

inline Bytes FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void PutFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline std::string GameFileName(uint32_t id, const char* ext) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, ext, id);
  return name;
}
// The record as it travels and is stored.
inline Bytes Packed(const GameInfo& g) {
  Bytes raw(kGameInfoSize);
  PackGameInfo(g, raw.data());
  return raw;
}
// How many files the handle layer opens at once now: every slot not held by an open file.
inline int FreeFileSlots() {
  int fds[kFileSlotCount];
  int opened = 0;
  for (int& fd : fds) {
    fd = FileOpen(("slot" + std::to_string(opened) + ".tmp").c_str(), kFileWrite);
    if (fd >= 0) ++opened;
  }
  for (int fd : fds)
    if (fd >= 0) FileClose(fd);
  return opened;
}
// A plain record of a game with seats 0..seats-1.
inline GameInfo MakeRecord(uint32_t id, int32_t turn, int32_t seats, uint32_t crc = 0x1111) {
  GameInfo g{};
  std::snprintf(g.name, sizeof g.name, "Game %08X", unsigned(id));
  g.gameId = id;
  g.turn = turn;
  g.crc = crc;
  g.version = 110;
  g.settings.humanPlayers = 4;
  g.settings.computerPlayers = 2;
  g.settings.gameType = kGameTypeNetwork;
  g.seatCount = seats;
  for (int32_t i = 0; i < seats; ++i) {
    g.seats[i].playerId = uint8_t(i);
    g.seats[i].nation = uint8_t(i);
    g.seats[i].type = kSeatHuman;
    g.seats[i].turnStatus = kTurnWaiting;
    std::snprintf(g.seats[i].name, sizeof g.seats[i].name, "Seat %d", int(i));
  }
  return g;
}
// A stored (scrambled) file of turn files holding only their records, one after the other: "GAM ",
// "TGAM", "DONE" for each; from the second on, a turn file that goes on after its end.
inline void WriteTurnFilesOf(const std::string& name, const std::vector<GameInfo>& records) {
  const int fd = FileOpen(name.c_str(), kFileWrite | kFileScrambled);
  ASSERT_GE(fd, 0);
  for (const GameInfo& g : records) {
    uint8_t raw[kGameInfoSize];
    PackGameInfo(g, raw);
    WriteChunk(fd, "GAM ", 0, nullptr);
    WriteChunk(fd, "TGAM", kGameInfoSize, raw);
    WriteChunk(fd, "DONE", 0, nullptr);
  }
  ASSERT_EQ(FileClose(fd), 0);
}
// A stored turn file holding only the record.
inline void WriteTurnFileOf(const std::string& name, const GameInfo& g) { WriteTurnFilesOf(name, {g}); }

class TransferTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    SetModelHost(&host_);
    PlayersInit();
    ClearGameList();
    TransferBackoff() = 0;
    TransferBackoffBase() = 0;
    SetCurrentSetupScreen(1);
    TheNetLayer().hooks.openChannel = [this] { return bus_.NewEndpoint(); };
    ASSERT_EQ(NetOpen(kNetIpx), kNetIpx);
    peer_ = std::make_unique<TestNode>(&bus_);
    ASSERT_EQ(peer_->layer.Open(kNetIpx), kNetIpx);
    peer_->layer.Send(kNetBroadcast, 99, nullptr, 0);
    Pump();
    TheNetLayer().Send(kNetBroadcast, 99, nullptr, 0);
    Pump();
    for (int32_t n = 1; n < kNetNodes; ++n)
      if (TheNetLayer().Session()->slots[n].state == 1) peerNode_ = n;
    for (const Delivery& d : peer_->got)
      if (d.type == kNetNodeJoined) mutNode_ = d.node;
    ASSERT_GT(peerNode_, 0);
    ASSERT_GT(mutNode_, 0);
    NodeStatus present;
    present.state = 1;
    SetNodeStatus(peerNode_, present);
    Pump();
    peer_->got.clear();
  }
  void TearDown() override {
    if (IsReceivingFile()) CancelFileReceive();
    FileTransferNodeLeft(peerNode_);
    NetClose();
    peer_.reset();
    TheNetLayer().hooks.openChannel = OpenNetworkChannel;
    ClearGameList();
    // The conflict boxes a test's messages opened go with it, as a program's shutdown takes its
    // windows, so a program started by a later test shows none of them.
    WinResetAll();
    ResetGameConflict();
    SetModelHost(nullptr);
    SetCurrentSetupScreen(1);
    ScratchDirTest::TearDown();
  }
  // Both sides poll until the traffic settles.
  void Pump(int rounds = 40) {
    for (int i = 0; i < rounds; ++i) {
      NetPoll();
      peer_->layer.Poll();
      AdvanceClockMs(1);
    }
  }
  void PeerSend(uint32_t type, const void* data, int32_t length) {
    peer_->layer.Send(mutNode_, type, data, length);
    Pump();
  }
  std::vector<Bytes> PeerGot(uint32_t type) const { return peer_->Messages(mutNode_, type); }

  MemoryBus bus_;
  std::unique_ptr<TestNode> peer_;
  ProcessHost host_;
  int32_t peerNode_ = 0;  // the peer as the machine under test numbers it
  int32_t mutNode_ = 0;   // the machine under test as the peer numbers it
};
