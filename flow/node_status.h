// The node status table: what each node (0 = this machine) is doing, one 28-byte record per
// node, sent as message 17 whenever this machine's own record changes and every 150 ticks.
// The set-up screens, the turn hand-over and the network battle phase count on it.
//
// NodeStatus (little-endian):
//   0 state 1 | 1 option 1 | 2 game id 4 | 6 seat 1 (signed) | 7 turn 2 (signed)
//   9 battle 2 (signed) | 11 name 11 (zero-terminated) | 22 version word 4
//   26 choice 0 1 (signed) | 27 choice 1 1 (signed)
#pragma once
#include <cstdint>

constexpr int32_t kNodeStatusSize = 28;
constexpr int32_t kNodeNameMax = 10;
constexpr int32_t kNodeStatusMessage = 17;

struct NodeStatus {
  uint8_t state = 0;
  uint8_t option = 0;
  uint32_t gameId = 0;
  int8_t seat = 0;
  int16_t turn = 0;
  int16_t battle = 0;
  char name[kNodeNameMax + 1] = {};
  uint32_t versionWord = 0;
  int8_t choice0 = 0;
  int8_t choice1 = 0;
};

// The 28 bytes of a record and back; the name's last byte is always 0 after a read.
void PackNodeStatus(const NodeStatus& status, uint8_t out[kNodeStatusSize]);
NodeStatus UnpackNodeStatus(const uint8_t in[kNodeStatusSize]);

// The stored record of node 0..9 (a cleared record for any other node).
NodeStatus GetNodeStatus(int32_t node);

int PlayersInit();
int PlayersShutdown();
void ResetNodeTable();
void SetMyVersionWord();
int SendMyStatus(int32_t destination);
int SetNodeStatus(int32_t node, const NodeStatus& status);
void OnNodeStatusMsg(int32_t node, const uint8_t* data, int32_t length);
void OnNodeStatusChanged(int32_t node);
void OnNodeJoined(int32_t node);
void OnNodeLeft(int32_t node);

void SetMyState(int32_t state);
void SetMyStatusIds(int32_t state, uint32_t gameId, int32_t seat);
void SetMyStatus(int32_t state, const char* name, uint32_t gameId, int32_t seat, int32_t turn);
void SetMyGame(uint32_t gameId, const char* name, int32_t seat);
void SetMyName(const char* name, int32_t seat);
// While this machine still has the name it started with, which the ticks of the start make
// the same on every machine started alike, it takes one from its network node: 'ENT0' filled
// in with the node's number, of as many last digits as the name holds.
void NameMeFromNode(const uint8_t node[6]);
void SetMyBattleState(int32_t state, int32_t battle, int32_t choice0, int32_t choice1);
void SetMyBattleChoice(int32_t side, int32_t value);
int32_t SetMyOption(int32_t value);

int32_t GetMyNodeState();
const char* GetMyStateName();
uint32_t GetMyGameId();
int32_t GetMyBattleIndex();
int32_t GetMyBattleChoice(int32_t side);
int32_t GetNodeBattleChoice(int32_t node, int32_t side);

int32_t FindNodeState(uint32_t gameId, int32_t seat);
int32_t FindNodeIndex(uint32_t gameId, int32_t seat);
// The node that held the seat of the game and has since left the network or was lost to it (the
// network layer gave up on it; its last record stays in the table), or -1.
int32_t FindLeftNode(uint32_t gameId, int32_t seat);
int IsNodeInMyGame(int32_t node);
int IsNodeAtMyBattle(int32_t node);
int32_t CountNodesInGame();
int32_t CountNodesReady();
int32_t CountNodesWaiting();
int32_t CountNodesCaughtUp();
int IsVersionMismatch();

// The status window's rebuild mark.
void InvalidateNetStatus();
bool IsNetStatusInvalid();
void ClearNetStatusMark();

// The network status window (350 x 130): the transport, one line per known node, and the
// buttons that open a transport or close the network. UpdateNetStatusWindow rebuilds it when
// marked; the start-up screen calls it every frame.
class Window;
constexpr int32_t kNetStatusWindowId = 23040;
constexpr int32_t kLinkDialogWindowId = 43968;  // the serial and modem dialogs
Window* FindNetStatusWindow();
void OpenNetStatusWindow();
int UpdateNetStatusWindow();
// The window's close callback: remembers where it was, to reopen there.
int OnNetStatusWindowEvent(Window* window, int code);
// Back to where a program first opens the window; the program's start calls it.
void ResetNetStatusWindowPosition();
int OnNetStatusButton(void* control);
int OnNetworkButton(void* control, int32_t transport);
