// The set-up screen machine and the message dispatch. The length table stands next to the handler table so that the two are
// read together; handlers keep their own checks as well.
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
constexpr int32_t kSetupMode = 2;
constexpr int32_t kExitMode = 3;
constexpr uint32_t kGameInfoRequestType = 1;
constexpr int32_t kRequestQueueLimit = 30;  // percent of the send queue
Window* gSetupWindow = nullptr;
uint32_t gRequestCountdownMs = 0;
uint32_t gRequestLast = 0;
bool gRequestStarted = false;
}  // namespace

Window* GotoSetupScreen(int32_t screen) {
  if (GetGameMode() != kSetupMode || screen < 0 || screen >= kSetupScreenCount) return nullptr;
  if (gSetupWindow) gSetupWindow->Close();
  gSetupWindow = nullptr;
  SetCurrentSetupScreen(screen);
  WinHoldIn(SetupScreenTable[screen](), &gSetupWindow);
  InvalidateNetStatus();
  SetBusy(0);
  return gSetupWindow;
}

int32_t GetSetupScreen() { return CurrentSetupScreen(); }
Window* CurrentSetupWindow() { return gSetupWindow; }
void ForgetSetupWindow() { gSetupWindow = nullptr; }

int32_t OnSetupButton(Button*, int32_t next) {
  if (next == kSetupCancelCode) {
    const int32_t screen = GetSetupScreen();
    if (screen == 15 || screen == 16) CancelFileReceive();
    next = 2;
  }
  GotoSetupScreen(next);
  return 0;
}

Window* NoSetupScreen() { return nullptr; }
Window* EmptySetupScreenA() { return nullptr; }
Window* EmptySetupScreenB() { return nullptr; }

Window* LeaveSetup() {
  SetGameMode(kExitMode, 0);
  return nullptr;
}

void GameListRequestTimer() {
  const uint32_t now = Now();
  if (!gRequestStarted) {
    gRequestStarted = true;
    gRequestLast = now;
  }
  const uint32_t lowered = uint32_t(uint64_t(now - gRequestLast) * 1000u / TicksPerSecond());
  gRequestLast = now;
  gRequestCountdownMs = lowered >= gRequestCountdownMs ? 0 : gRequestCountdownMs - lowered;
  if (gRequestCountdownMs > 0) return;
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

const NetMessageHandler NetMessageTable[kNetMessageRows] = {
    OnGameInfoMsg,       OnGameInfoRequestMsg, OnGameRemovedMsg,   OnFileRequestMsg,   OnFileDataMsg,
    OnFileEndMsg,        OnPresenceMsg,        OnPresenceLeaveMsg, OnPresenceRequestMsg, OnBattleCancelMsg,
    OnBattleInviteMsg,   OnBattleAcceptMsg,    OnBattleDeclineMsg, OnBattleSetupMsg,   ComNetMessage,
    OnBattleCheckMsg,    OnUnusedMsg,          OnNodeStatusMsg,
    LeaveBattleRoom,     EnterBattleRoom,      BackToBattleName,   CancelBattle,       InviteBattlePartner,
    AcceptBattle,        DeclineBattle,        SendBattleArmy,
};

namespace {
// Allowed payload lengths per message type: [lo1, hi1] or [lo2, hi2].
struct LengthRule {
  int32_t lo1, hi1, lo2, hi2;
};
constexpr LengthRule kLengthRules[kNetMessageTypes] = {
    {519, 519, 519, 519},  // 0 game record
    {0, 0, 4, 4},          // 1 game record request: everything, or one game id
    {4, 4, 4, 4},          // 2 game removed
    {13, 13, 13, 13},      // 3 file request: DOS name and NUL
    {0, 512, 0, 512},      // 4 file data
    {0, 0, 4, 4},          // 5 file end: refusal, or the CRC
    {23, 23, 23, 23},      // 6 presence
    {23, 23, 23, 23},      // 7 presence leave
    {0, 0, 0, 0},          // 8 presence request
    {0, 0, 0, 0},          // 9 battle cancel
    {0, 0, 0, 0},          // 10 battle invite
    {0, 0, 0, 0},          // 11 battle accept
    {0, 0, 0, 0},          // 12 battle decline
    {401, 401, 401, 401},  // 13 battle setup
    {12, 12, 12, 12},      // 14 battle action
    {100, 100, 100, 100},  // 15 battle check
    {0, kNetMaxData, 0, kNetMaxData},  // 16 unused: the handler ignores it
    {1, 28, 1, 28},        // 17 node status
};

const NetMessageHandler* gTable = NetMessageTable;
SetupMessageSink gSink = nullptr;
}  // namespace

void SetSetupMessageSink(SetupMessageSink sink) { gSink = sink; }

void SetNetMessageTable(const NetMessageHandler* table) { gTable = table ? table : NetMessageTable; }

bool IsNetMessageLengthAllowed(int32_t type, int32_t length) {
  if (type < 0 || type >= kNetMessageTypes) return false;
  const LengthRule& r = kLengthRules[type];
  return (length >= r.lo1 && length <= r.hi1) || (length >= r.lo2 && length <= r.hi2);
}

SetupSendTrace gSendTrace = nullptr;
void SetSetupSendTrace(SetupSendTrace trace) { gSendTrace = trace; }

int SendSetupMessage(int32_t destination, uint32_t type, const void* data, int32_t length) {
  if (gSendTrace) gSendTrace(destination, type, length);
  if (destination > kNetAllNodes) return 0;
  if (gSink) return gSink(destination, type, data, length);
  return NetSend(destination, type, data, length);
}

void DispatchNetMessage(int32_t node, uint32_t type, const uint8_t* data, int32_t length) {
  if (node < 0 || node >= kNetNodes || type >= uint32_t(kNetMessageTypes)) return;
  if (!IsNetMessageLengthAllowed(int32_t(type), length) || (length > 0 && !data)) return;
  if (gTable[type]) gTable[type](node, data, length);
}

int OnBattleRoomButton(void*, int32_t index) {
  if (index < 0 || index >= kBattleRoomButtons) return 0;
  if (gTable[kBattleRoomFirstRow + index]) gTable[kBattleRoomFirstRow + index](0, nullptr, 0);
  return 0;
}
