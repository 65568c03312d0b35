// The functions of the higher layers behind the flow layer's upward calls.
#include "ai/ai_driver.h"
#include "ai/ai_state.h"
#include "app/hooks.h"
#include "app/link_dialogs.h"
#include "app/meeting_room.h"
#include "app/setup_screens.h"
#include "app/startup_screen.h"
#include "dialogs/message_lists.h"
#include "dialogs/newspaper.h"
#include "flow/host.h"
#include "mapview/battle_screen.h"
#include "mapview/map_screen.h"

namespace {
// Forwards the flow layer's upward calls in groups: turn and news messages, the ai's setup, turns
// and saved state, map stepping and battles, setup screens and network messages, and the serial
// and modem link dialogs.
class ProgramFlowHost : public FlowHost {
 public:
  void ClearTurnMessages() override { ::ClearTurnMessages(); }
  void ClearAllMessages() override { ::ClearAllMessages(); }
  void UpdateNewsState() override { ::UpdateNewsState(); }
  int32_t IsNewsWindowOpen() override { return ::IsNewsWindowOpen(); }
  void OpenYearNews() override { ::OpenYearNews(); }
  // The handle is passed through unchanged, and the callee's result is returned as is;
  // ReadMessageLists and the ai state calls below do the same.
  int32_t WriteMessageLists(int32_t handle) override { return ::WriteMessageLists(handle); }
  int32_t ReadMessageLists(int32_t handle) override { return ::ReadMessageLists(handle); }

  void InitAi() override { ::InitAi(); }
  void LoadAiStateForPlayer(int32_t seat) override { ::LoadAiStateForPlayer(seat); }
  void StartAiTurn(int32_t seat) override { ::StartAiTurn(seat); }
  void EndAiTurnCleanup(int32_t seat) override { ::EndAiTurnCleanup(seat); }
  // Returns whatever AiTurnState reports; the flow layer reads the ai's turn state only through
  // this call.
  int32_t AiTurnState() override { return ::AiTurnState(); }
  int32_t WriteAiState(int32_t handle) override { return ::WriteAiState(handle); }
  int32_t ReadAiState(int32_t handle) override { return ::ReadAiState(handle); }

  // The animate flag is passed on unchanged, and the count or status from the map step comes back
  // as is.
  int32_t MapStepUnits(int32_t animate) override { return ::MapStepUnits(animate); }
  int32_t BeginBattle(int32_t index) override { return ::BeginBattle(index); }
  int32_t AdvanceBattle() override { return ::AdvanceBattle(); }
  void EndBattle() override { ::EndBattle(); }

  Window* GotoSetupScreen(int32_t screen) override { return ::GotoSetupScreen(screen); }
  Window* CurrentSetupWindow() override { return ::CurrentSetupWindow(); }
  void RequestSetupReopen() override { ::RequestSetupReopen(); }
  void RequestRejoinGame() override { ::RequestRejoinGame(); }
  // Hands over the program's table of network message handlers, so the flow layer dispatches
  // through it without naming it.
  const NetMessageHandler* NetMessageTable() override { return ::NetMessageTable; }
  void MeetingRoomNodeLeft(int32_t node) override { ::MeetingRoomNodeLeft(node); }

  void OpenSerialDialog() override { ::OpenSerialDialog(); }
  void OpenModemDialog() override { ::OpenModemDialog(); }
  void ShowLinkStatus(StringId id) override { ::ShowLinkStatus(id); }
  // The seconds left are passed through unchanged for the link status display.
  void ShowLinkSecondsLeft(int32_t seconds) override { ::ShowLinkSecondsLeft(seconds); }
  void SetLinkControls(int enabled) override { ::SetLinkControls(enabled); }
};

// Has static storage, so the pointer given to SetFlowHost stays valid for the whole run.
ProgramFlowHost gHost;
}  // namespace

// Until this runs, the flow layer has no host for its upward calls.
void InstallFlowHooks() { SetFlowHost(&gHost); }
