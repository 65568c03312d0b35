// The game flow's one door to the layers above it: what the game and turn files, turn
// processing and the network layer ask of the messages and news, the computer players, the
// map and combat screens and the program's set-up screens and link dialogs goes through the
// host installed here. The default host does nothing and answers as a program without those
// layers (no window, no message handlers, the computer players idle), so the flow runs alone in
// tests and tools.
#pragma once
#include <cstdint>

#include "engine/strings.h"
#include "flow/net_messages.h"

class Window;

class FlowHost {
 public:
  virtual ~FlowHost() = default;

  // The messages and the newspaper.
  // Forgets the messages of the turn before (turn processing), or every message (a new game).
  virtual void ClearTurnMessages() {}
  virtual void ClearAllMessages() {}
  // Brings the newspaper's state up to date after the turn update.
  virtual void UpdateNewsState() {}
  // Whether the newspaper window is open, and opening the year's newspaper.
  virtual int32_t IsNewsWindowOpen() { return 0; }
  virtual void OpenYearNews() {}
  // The message lists' section of the game file: bytes written (kCountOnly counts them), or
  // bytes read.
  virtual int32_t WriteMessageLists(int32_t /*handle*/) { return 0; }
  virtual int32_t ReadMessageLists(int32_t /*handle*/) { return 0; }

  // The computer players.
  // At game creation: every computer player's state starts empty.
  virtual void InitAi() {}
  // At every seat's turn load: the seat's computer player takes up its state.
  virtual void LoadAiStateForPlayer(int32_t /*seat*/) {}
  // Starts the seat's computer turn; ends it (its goals and node trees go).
  virtual void StartAiTurn(int32_t /*seat*/) {}
  virtual void EndAiTurnCleanup(int32_t /*seat*/) {}
  // The computer turn's state: 0 when the computer seat is done.
  virtual int32_t AiTurnState() { return 0; }
  // The computer players' section of the game file, as the message lists' one.
  virtual int32_t WriteAiState(int32_t /*handle*/) { return 0; }
  virtual int32_t ReadAiState(int32_t /*handle*/) { return 0; }

  // The map and combat screens.
  // One pass over the units that move on the map (animate 0: without drawing).
  virtual int32_t MapStepUnits(int32_t /*animate*/) { return 0; }
  // Begins the battle of the index (-1: the meeting room's); 0.
  virtual int32_t BeginBattle(int32_t /*index*/) { return 0; }
  // One step of the battle being fought: its result flags, 0 while undecided, 1 without one.
  virtual int32_t AdvanceBattle() { return 1; }
  virtual void EndBattle() {}

  // The program's set-up screens.
  // Builds set-up screen n in place of the current one; its window, or null.
  virtual Window* GotoSetupScreen(int32_t /*screen*/) { return nullptr; }
  // The window of the current set-up screen, or null.
  virtual Window* CurrentSetupWindow() { return nullptr; }
  // The next start-up frame rebuilds the current set-up screen, or reopens the listed game.
  virtual void RequestSetupReopen() {}
  virtual void RequestRejoinGame() {}
  // The handlers of the application messages (flow/net_messages.h), or null.
  virtual const NetMessageHandler* NetMessageTable() { return nullptr; }
  // A node left the network or was lost: the meeting room forgets it.
  virtual void MeetingRoomNodeLeft(int32_t /*node*/) {}

  // The program's link dialogs.
  virtual void OpenSerialDialog() {}
  virtual void OpenModemDialog() {}
  // The serial link's status text, and whether its settings may be changed (1) or not (0).
  virtual void ShowLinkStatus(StringId /*id*/) {}
  // While the first machine waits for the other: the seconds it has left to connect.
  virtual void ShowLinkSecondsLeft(int32_t /*seconds*/) {}
  virtual void SetLinkControls(int /*enabled*/) {}
};

// The installed host; never null.
FlowHost& FlowHooks();
// Installs a host (not owned); null restores the default one.
void SetFlowHost(FlowHost* host);
