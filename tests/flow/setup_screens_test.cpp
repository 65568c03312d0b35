// The set-up screen machine: switching screens, the shared button callback and the game-list
// request timer.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "app/frame.h"
#include "app/setup_screens.h"
#include "engine/random.h"
#include "engine/window.h"
#include "flow/file_transfer.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/scenario_file.h"
#include "flow/scenario_load.h"
#include "flow/scenario_record.h"
#include "model/game_settings.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/held_transfer.h"
#include "tests/support/host_relays.h"
#include "tests/support/window_fixture.h"

namespace {

using SetupScreenTest = WindowFixture;

TEST_F(SetupScreenTest, OnlyInModeTwoAndOnlyScreensZeroTo27) {
  gGameMode.mode = 4;
  SetCurrentSetupScreen(9);
  EXPECT_EQ(GotoSetupScreen(2), nullptr);
  EXPECT_EQ(GetSetupScreen(), 9);
  EXPECT_EQ(WinFirstWindow(), nullptr);
  gGameMode.mode = 2;
  for (int32_t n : {-1, 28, 6667}) {
    EXPECT_EQ(GotoSetupScreen(n), nullptr) << n;
    EXPECT_EQ(GetSetupScreen(), 9) << n;
  }
  Window* menu = GotoSetupScreen(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CurrentSetupWindow(), menu);
  EXPECT_TRUE(IsNetStatusInvalid()) << "the network status window is marked for rebuilding";
  GotoSetupScreen(13);
  WinProcessCloseRequests();
  EXPECT_EQ(WinFirstWindow(), nullptr) << "the menu was closed";
  EXPECT_EQ(CurrentSetupWindow(), nullptr);
  gGameMode = GameModeCallbacks{};
}

TEST_F(SetupScreenTest, TheCancelCodeCancelsAReceiveOnlyOnTheTransferScreens) {
  gGameMode.mode = 2;
  struct Case {
    int32_t screen;
    bool cancels;
  };
  for (const Case& c : {Case{15, true}, Case{16, true}, Case{13, false}, Case{2, false}, Case{11, false}}) {
    SetCurrentSetupScreen(c.screen);
    HoldFileTransfer();
    OnSetupButton(nullptr, kSetupCancelCode);
    EXPECT_EQ(IsReceivingFile() == 0, c.cancels) << c.screen;
    EXPECT_EQ(std::ifstream(kHeldTransferFile).good(), !c.cancels) << c.screen << ": the partial file";
    EXPECT_EQ(GetSetupScreen(), 2) << c.screen;
    ReleaseFileTransfer();
  }
  OnSetupButton(nullptr, 12);
  EXPECT_EQ(GetSetupScreen(), 12);
  gGameMode = GameModeCallbacks{};
}

// The screen's window may go with every other window (a reset of the window manager); the
// next screen change then has no old window to close.
TEST_F(SetupScreenTest, TheScreensWindowPointerGoesWithTheWindow) {
  gGameMode.mode = 2;
  ASSERT_NE(GotoSetupScreen(2), nullptr);
  WinResetAll();
  EXPECT_EQ(CurrentSetupWindow(), nullptr);
  Window* menu = GotoSetupScreen(2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CurrentSetupWindow(), menu);
  gGameMode = GameModeCallbacks{};
}

TEST_F(SetupScreenTest, ScreenOneLeavesForTheExitScreen) {
  gGameMode.mode = 2;
  EXPECT_EQ(GotoSetupScreen(1), nullptr);
  EXPECT_EQ(GetGameMode(), 3);
  gGameMode = GameModeCallbacks{};
}

// Game-record requests on the test clock: they loop back to this machine through the network
// layer, where a recording table sees them.
std::vector<std::vector<uint8_t>> gRequests;
void RecordRequest(int32_t node, const uint8_t* data, int32_t length) {
  if (node == 0) gRequests.push_back(std::vector<uint8_t>(data, data + length));
}

class RequestTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock();
    PlayersInit();
    for (NetMessageHandler& h : table_) h = nullptr;
    table_[1] = RecordRequest;
    stub_.Attach(TheNetLayer());
    ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
    gRequests.clear();
  }
  void TearDown() override {
    NetClose();
    ReleaseFileTransfer();
    ClearGameList();
  }
  // Frames of 50 ms until the first request or the limit; the milliseconds it took.
  static int32_t MsToFirstRequest(int32_t limitMs) {
    int32_t ms = 0;
    for (; ms <= limitMs && gRequests.empty(); ms += 50) {
      GameListRequestTimer();
      AdvanceClockMs(50);
    }
    return ms;
  }
  NetMessageHandler table_[kNetMessageRows];
  NetMessageTableRelay relay_{table_};
  SerialStub stub_;
};

TEST_F(RequestTimerTest, FirstRequestWithin9Point3SecondsOnTheListScreens) {
  GameInfo game{};
  game.gameId = 0x12345678;
  MergeListedGame(&game);
  SetCurrentGame(FindListedGame(0x12345678));
  struct Case {
    int32_t screen;
    std::vector<uint8_t> payload;
  };
  const Case cases[] = {{6, {}}, {7, {}}, {11, {0x78, 0x56, 0x34, 0x12}}};
  for (uint32_t seed : {1u, 7u, 1234u}) {
    for (const Case& c : cases) {
      SeedRandom(&gSecondRandom, seed);
      SetCurrentSetupScreen(c.screen);
      gRequests.clear();
      // After a request the next one waits 3.0 to 9.3 seconds.
      MsToFirstRequest(20000);
      gRequests.clear();
      const int32_t ms = MsToFirstRequest(20000);
      EXPECT_GE(ms, 3000) << c.screen << " seed " << seed;
      EXPECT_LE(ms, 9300 + 50) << c.screen << " seed " << seed;
      ASSERT_EQ(gRequests.size(), 1u);
      EXPECT_EQ(gRequests[0], c.payload) << c.screen;
    }
  }
  // Other screens ask for nothing.
  SetCurrentSetupScreen(2);
  gRequests.clear();
  EXPECT_GT(MsToFirstRequest(20000), 20000);
}

TEST_F(RequestTimerTest, NothingWhileATransferRunsOrTheQueueIsFull) {
  SetCurrentSetupScreen(6);
  HoldFileTransfer();
  EXPECT_GT(MsToFirstRequest(20000), 20000);
  ReleaseFileTransfer();
  // Fill the send queue above 30 %: messages for a node never heard from wait there.
  std::vector<uint8_t> block(500, 0);
  while (GetNetQueueFill() <= 30) ASSERT_EQ(NetSend(5, 4, block.data(), int32_t(block.size())), 0);
  gRequests.clear();
  EXPECT_GT(MsToFirstRequest(20000), 20000);
}

}  // namespace
