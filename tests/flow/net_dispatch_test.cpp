// Message dispatch: what reaches a row of the message table, and what never does.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "app/hooks.h"
#include "app/setup_screens.h"
#include "flow/host.h"
#include "flow/node_status.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/host_relays.h"

namespace {
// One record per handler call: the row whose handler ran, the node it was given and the payload
// length.
struct Call {
  int32_t row, node, length;
};
// This is shared by every test in the file; the Dispatch fixture clears it in SetUp, and the
// fixture-less DispatchTable test clears it itself.
std::vector<Call> gCalls;

// Each Row gives a distinct function with its row number built in at compile time, so a recorded
// call shows which table row ran; the payload bytes are ignored.
template <int Row>
void Record(int32_t node, const uint8_t*, int32_t length) {
  gCalls.push_back(Call{Row, node, length});
}

// This expands the index pack into {Record<0>, Record<1>, ...}, so the handler at row i records i.
template <int... Rows>
constexpr std::array<NetMessageHandler, sizeof...(Rows)> Recorders(std::integer_sequence<int, Rows...>) {
  return {Record<Rows>...};
}
// This has one recorder per table row, which covers the message-type rows and the battle-room
// button rows from kBattleRoomFirstRow on.
const auto kRecorders = Recorders(std::make_integer_sequence<int, kNetMessageRows>());

// The payload lengths each message type takes.
const std::vector<std::vector<int32_t>> kAllowed = {
    {519}, {0, 4}, {4}, {13}, {}, {0, 4}, {23}, {23}, {0}, {0}, {0}, {0}, {0}, {401}, {12}, {100}, {}, {},
};

// This starts from the exact lengths listed for the type, then adds whole ranges for the three
// types whose list is empty: 4 takes 0 to 512, 16 takes 0 to 536 and 17 takes 1 to 28. For
// example, type 1 gives {0, 4}.
std::set<int32_t> AllowedLengths(int32_t type) {
  std::set<int32_t> s(kAllowed[size_t(type)].begin(), kAllowed[size_t(type)].end());
  if (type == 4)
    for (int32_t n = 0; n <= 512; ++n) s.insert(n);
  if (type == 16)
    for (int32_t n = 0; n <= 536; ++n) s.insert(n);
  if (type == 17)
    for (int32_t n = 1; n <= 28; ++n) s.insert(n);
  return s;
}

// For the fixture's lifetime, recorders_ routes the message table to kRecorders, so every handler
// that runs leaves a Call.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
  NetMessageTableRelay recorders_{kRecorders.data()};
  // The buffer holds 600 bytes, more than the longest length tried (537), so no dispatch reads
  // past it.
  uint8_t data_[600] = {};
};

TEST_F(Dispatch, EachTypeReachesItsRowOnlyWithTheLengthsItTakes) {
  // For each type this tries the allowed lengths, their neighbours on both sides, and 0, 536 and
  // 537; negatives are skipped. For example, type 2 ({4}) tries 0, 3, 4, 5, 536 and 537, and only
  // 4 may reach row 2.
  for (int32_t type = 0; type < kNetMessageTypes; ++type) {
    std::set<int32_t> allowed = AllowedLengths(type);
    std::set<int32_t> tried(allowed.begin(), allowed.end());
    for (int32_t n : allowed) {
      tried.insert(n - 1);
      tried.insert(n + 1);
    }
    tried.insert(0);
    tried.insert(536);
    tried.insert(537);
    for (int32_t length : tried) {
      if (length < 0) continue;
      // The list is cleared per length so that exactly one call, or none, is counted for this one
      // dispatch.
      gCalls.clear();
      DispatchNetMessage(3, uint32_t(type), data_, length);
      bool expected = allowed.count(length) != 0;
      ASSERT_EQ(gCalls.size(), expected ? 1u : 0u) << "type " << type << " length " << length;
      if (expected) {
        EXPECT_EQ(gCalls[0].row, type);
        EXPECT_EQ(gCalls[0].node, 3);
        EXPECT_EQ(gCalls[0].length, length);
      }
    }
  }
}

// The listed types, which include the layer's own control types, reach no row at any of four
// lengths. After that, type 2 with length 4 is refused for node 10, node -1 and a null buffer.
TEST_F(Dispatch, OtherTypesAndNodesNeverReachAHandler) {
  for (uint32_t type : {18u, 25u, 0xFFFFFFFFu, 0x7FFFFFFFu, kNetAck, kNetResend, kNetNodeJoined, kNetNodeLeft})
    for (int32_t length : {0, 1, 23, 100})
      DispatchNetMessage(2, type, data_, length);
  DispatchNetMessage(10, 2, data_, 4);
  DispatchNetMessage(-1, 2, data_, 4);
  DispatchNetMessage(2, 2, nullptr, 4);
  EXPECT_TRUE(gCalls.empty());
}

// Button indices 0 to kBattleRoomButtons-1 run rows 18 upward in order, while 8 and -1 run
// nothing, so exactly eight calls are expected.
TEST_F(Dispatch, BattleRoomButtonsRunRows18To25) {
  for (int32_t i = 0; i < kBattleRoomButtons; ++i) OnBattleRoomButton(nullptr, i);
  OnBattleRoomButton(nullptr, 8);
  OnBattleRoomButton(nullptr, -1);
  ASSERT_EQ(gCalls.size(), 8u);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(gCalls[size_t(i)].row, 18 + i);
}

TEST_F(Dispatch, MessagesBeyondNode100NeverReachTheNetwork) {
  // The clock and player table are set up before the network opens, and the stub takes over the
  // program's layer until it is destroyed.
  UseTestClock();
  PlayersInit();
  SerialStub stub;
  stub.Attach(TheNetLayer());
  ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
  // Node numbers above 100 must be refused before the serial send, the send queue and local
  // delivery.
  for (int32_t to : {101, 105}) SendSetupMessage(to, 8, nullptr, 0);
  EXPECT_TRUE(stub.sent.empty());
  EXPECT_EQ(GetNetQueueFill(), 0);
  EXPECT_TRUE(gCalls.empty());
  SendSetupMessage(100, 8, nullptr, 0);  // all known nodes: only this machine so far
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].node, 0);
  // The network is closed while the stub is still attached; its destructor then puts back the
  // layer's hooks and serial calls.
  NetClose();
}

// The program installs its own table.
TEST(DispatchTable, NamesAHandlerForEveryRow) {
  EXPECT_EQ(FlowHooks().NetMessageTable(), NetMessageTable);
  for (NetMessageHandler h : NetMessageTable) EXPECT_NE(h, nullptr);
}

// The handlers are the installed host's: without one, or with empty rows, every message is
// dropped.
TEST(DispatchTable, IsTheInstalledHosts) {
  // An all-null table: its rows exist, but none has a handler.
  const std::array<NetMessageHandler, kNetMessageRows> none{};
  uint8_t data[4] = {};
  auto send = [&data] {
    DispatchNetMessage(2, 2, data, 4);
    OnBattleRoomButton(nullptr, 0);
  };
  gCalls.clear();
  // With no host installed, neither the message path nor the button path reaches a handler.
  SetFlowHost(nullptr);
  send();
  EXPECT_TRUE(gCalls.empty());
  {
    NetMessageTableRelay empty(none.data());
    send();
    EXPECT_TRUE(gCalls.empty());
  }
  {
    // The recording table is installed only for this scope, so the two calls come from this send
    // alone: row 2, then the first button row.
    NetMessageTableRelay recorders(kRecorders.data());
    send();
  }
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].row, 2);
  EXPECT_EQ(gCalls[1].row, kBattleRoomFirstRow);
  // This puts the program's own hooks back after SetFlowHost(nullptr) and the relays, so later
  // tests in the process see the installed host again.
  InstallHooks();
}
}  // namespace
