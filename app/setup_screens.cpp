// The set-up screen machine, and the program's table of message handlers.
#include "app/setup_screens.h"

#include "app/frame.h"
#include "app/meeting_room.h"
#include "app/setup_menu.h"
#include "engine/byte_order.h"
#include "engine/cursor.h"
#include "engine/random.h"
#include "engine/timebase.h"
#include "engine/window.h"
#include "flow/battle_phase.h"
#include "flow/file_transfer.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/pbem.h"
#include "flow/setup_lists.h"
#include "mapview/tactical_net.h"
#include "model/game_settings.h"

// Each entry's position is its screen number, so inserting or removing a row renumbers every later
// screen. That would break the fixed numbers used elsewhere: 6, 7 and 11 in GameListRequestTimer,
// 8 and 14 in SetupProcessFrame, and 2, 8 and 11 in the start-up screen.
const SetupScreenBuilder SetupScreenTable[kSetupScreenCount] = {
    NoSetupScreen,          LeaveSetup,             BuildSetupMenu,          BuildScenarioScreen,
    BuildLoadScreen,        BuildMultiplayerScreen, BuildNewNetGameList,     BuildNetGameList,
    BuildTurnDoneScreen,    EnterMapScreen,         BuildCustomScenarioScreen, BuildSeatScreen,
    EmptySetupScreenA,      EmptySetupScreenB,      BuildPlayerInfoScreen,   BuildReceiveTurnScreen,
    BuildReceiveGameScreen, BuildBattleNameScreen,  BuildBattleRoomScreen,   BuildInviteSentScreen,
    BuildInviteReceivedScreen, BuildArmyScreen,     BuildArmyScreen2,        BuildArmyWaitScreen,
    StartQuickBattle,       BuildPbemMenu,          BuildPbemSendScreen,     BuildPbemReceiveScreen,
};

namespace {
// GotoSetupScreen refuses to build anything unless the game mode equals kSetupMode; LeaveSetup
// switches to kExitMode.
constexpr int32_t kSetupMode = 2;
constexpr int32_t kExitMode = 3;
constexpr uint32_t kGameInfoRequestType = 1;
constexpr int32_t kRequestQueueLimit = 30;  // percent of the send queue
// This is the only set-up window this file closes. ForgetSetupWindow clears it without closing
// when the screen mode closes every window itself.
Window* gSetupWindow = nullptr;
uint32_t gRequestCountdownMs = 0;
uint32_t gRequestLast = 0;
bool gRequestStarted = false;
}  // namespace

Window* GotoSetupScreen(int32_t screen) {
  if (GetGameMode() != kSetupMode || screen < 0 || screen >= kSetupScreenCount) return nullptr;
  if (gSetupWindow) gSetupWindow->Close();
  // Cleared before building, so a builder that returns null (screens 0, 1, 12, 13) leaves no
  // pointer to the window just closed.
  gSetupWindow = nullptr;
  // The new number is stored before the builder runs, so the builder and later GetSetupScreen
  // calls already see the new screen.
  SetCurrentSetupScreen(screen);
  gSetupWindow = SetupScreenTable[screen]();
  InvalidateNetStatus();
  SetBusy(0);
  return gSetupWindow;
}

Window* CurrentSetupWindow() { return gSetupWindow; }
void ForgetSetupWindow() { gSetupWindow = nullptr; }

Window* NoSetupScreen() { return nullptr; }
Window* EmptySetupScreenA() { return nullptr; }
Window* EmptySetupScreenB() { return nullptr; }

Window* LeaveSetup() {
  SetGameMode(kExitMode, 0);
  return nullptr;
}

void GameListRequestTimer() {
  const uint32_t now = Now();
  // On the first call the elapsed time is zero. The countdown also starts at zero, so the first
  // call sends a request at once unless the transfer or queue check stops it.
  if (!gRequestStarted) {
    gRequestStarted = true;
    gRequestLast = now;
  }
  // The unsigned subtraction copes with a wrapped tick count, and the 64-bit product keeps the
  // elapsed ticks times 1000 from overflowing. For example, 30 ticks at 60 ticks per second give
  // 500 ms.
  const uint32_t lowered = uint32_t(uint64_t(now - gRequestLast) * 1000u / TicksPerSecond());
  gRequestLast = now;
  // This subtraction saturates at zero instead of wrapping below it.
  gRequestCountdownMs = lowered >= gRequestCountdownMs ? 0 : gRequestCountdownMs - lowered;
  if (gRequestCountdownMs > 0) return;
  // The next wait is 3000 to 9300 ms; for example, low random bits of 10 give (10 + 30) * 100 =
  // 4000 ms. It is set before the checks below, so a busy transfer or full queue skips this
  // request and waits a whole new period.
  gRequestCountdownMs = ((NextRandom(&gSecondRandom) & 63u) + 30u) * 100u;
  if (!IsFileTransferIdle() || GetNetQueueFill() > kRequestQueueLimit) return;
  const int32_t screen = GetSetupScreen();
  if (screen == 6 || screen == 7) {
    SendSetupMessage(kNetAllNodes, kGameInfoRequestType, nullptr, 0);
  } else if (screen == 11) {
    uint8_t id[4];
    PutLe32(id, CurrentListedGameId());
    SendSetupMessage(kNetAllNodes, kGameInfoRequestType, id, 4);
  }
}

void SetupProcessFrame() {
  const int32_t screen = GetSetupScreen();
  if (screen == 8 || screen == 14) ContinueSetupProcess();
}

// The second row, OnGameInfoRequestMsg, sits at index 1, the same number as kGameInfoRequestType
// that the timer sends.
const NetMessageHandler NetMessageTable[kNetMessageRows] = {
    OnGameInfoMsg,       OnGameInfoRequestMsg, OnGameRemovedMsg,   OnFileRequestMsg,   OnFileDataMsg,
    OnFileEndMsg,        OnPresenceMsg,        OnPresenceLeaveMsg, OnPresenceRequestMsg, OnBattleCancelMsg,
    OnBattleInviteMsg,   OnBattleAcceptMsg,    OnBattleDeclineMsg, OnBattleSetupMsg,   ComNetMessage,
    OnBattleCheckMsg,    OnUnusedMsg,          OnNodeStatusMsg,
    LeaveBattleRoom,     EnterBattleRoom,      BackToBattleName,   CancelBattle,       InviteBattlePartner,
    AcceptBattle,        DeclineBattle,        SendBattleArmy,
};

