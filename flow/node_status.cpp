// The node status table. Records are kept unpacked and travel packed; every store forces the
// name's terminator, since a name may arrive from the network without one. A node that is
// lost or leaves keeps its record with state 0, so it drops out of every count and search.
//
// Any node may report a state of 5 to 11 for a game that this machine lists as its own, and
// then becomes that game's owner in the list: the protocol trusts its peers here.
#include "flow/node_status.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/strings.h"
#include "engine/timebase.h"
#include "engine/version_word.h"
#include "flow/battle_phase.h"
#include "flow/file_transfer.h"
#include "flow/game_list.h"
#include "flow/host.h"
#include "flow/net_messages.h"
#include "flow/network.h"
#include "model/players.h"

namespace {
constexpr int32_t kNodes = 10;
// In the packed record the name fills bytes 11 to 20 with a zero at 21, after state, option, game
// id (2 to 5), seat (6), turn (7 and 8) and battle (9 and 10); the version word takes 22 to 25 and
// the choices 26 and 27.
constexpr int32_t kNameOffset = 11;
constexpr int32_t kNameEnd = 21;
constexpr int32_t kBattleState = 6;
// States 4 to 11 count as ready, 5 to 11 as waiting, and 6 and up as at a battle.
constexpr int32_t kReadyState = 4;
constexpr int32_t kProcessingState = 5;
constexpr int32_t kLastState = 11;
constexpr uint32_t kDefaultNameModulo = 100;
constexpr StringId kFirstStateName = MakeStringId("PSnA");

// Entry 0 is this machine; entries 1 to 9 are the peers, indexed by network node.
NodeStatus gTable[kNodes];
// Set by every status change; it is read through IsNetStatusInvalid and cleared with
// ClearNetStatusMark.
bool gNetStatusInvalid = false;
// The name this machine was given without a player naming it (compared, not a flag, so that
// any naming through the setters ends it).
char gDefaultName[kNodeNameMax + 1] = {};

bool IsNode(int32_t node) { return node >= 0 && node < kNodes; }

// At most ten characters, the rest of the field zero.
void CopyName(char* to, const char* from) {
  // The destination needs kNodeNameMax + 1 bytes: "Ann" fills three and zeroes every byte through
  // index kNodeNameMax, and a longer name is cut at kNodeNameMax characters.
  int32_t n = 0;
  for (; n < kNodeNameMax && from[n]; ++n) to[n] = from[n];
  for (; n <= kNodeNameMax; ++n) to[n] = 0;
}

// Node 0 itself counts whenever its state is not 0.
bool SameTurnGame(const NodeStatus& n) { return n.state != 0 && n.gameId == gTable[0].gameId && n.turn == gTable[0].turn; }
}  // namespace

void PackNodeStatus(const NodeStatus& s, uint8_t out[kNodeStatusSize]) {
  // Zeroing first leaves no undefined byte, since SetNodeStatus compares packed records byte for
  // byte.
  std::memset(out, 0, kNodeStatusSize);
  out[0] = s.state;
  out[1] = s.option;
  PutLe32(out + 2, s.gameId);
  out[6] = uint8_t(s.seat);
  // Turn and battle keep their low 16 bits; unpacking reads them signed, so -1 comes back as -1.
  PutLe16(out + 7, uint16_t(s.turn));
  PutLe16(out + 9, uint16_t(s.battle));
  std::memcpy(out + kNameOffset, s.name, kNodeNameMax);
  out[kNameEnd] = 0;
  PutLe32(out + 22, s.versionWord);
  out[26] = uint8_t(s.choice0);
  out[27] = uint8_t(s.choice1);
}

NodeStatus UnpackNodeStatus(const uint8_t in[kNodeStatusSize]) {
  NodeStatus s;
  s.state = in[0];
  s.option = in[1];
  s.gameId = GetLe32(in + 2);
  s.seat = int8_t(in[6]);
  s.turn = GetLeS16(in + 7);
  s.battle = GetLeS16(in + 9);
  std::memcpy(s.name, in + kNameOffset, kNodeNameMax);
  s.name[kNodeNameMax] = 0;
  s.versionWord = GetLe32(in + 22);
  s.choice0 = int8_t(in[26]);
  s.choice1 = int8_t(in[27]);
  return s;
}

NodeStatus GetNodeStatus(int32_t node) { return IsNode(node) ? gTable[node] : NodeStatus{}; }

int PlayersInit() {
  ResetPlayers();
  for (NodeStatus& n : gTable) n = NodeStatus{};
  char name[64];
  // The default name numbers the machine 0 to 99 from the tick count; entry 0 is written directly,
  // with no change notice.
  xsprintf(name, GetString(MakeStringId("ENT0")), int32_t(BiosTicks() % kDefaultNameModulo));
  CopyName(gTable[0].name, name);
  CopyName(gDefaultName, name);
  gTable[0].state = 1;
  ResetNodeTable();
  return 0;
}

int PlayersShutdown() { return 0; }

void ResetNodeTable() {
  for (int32_t node = 1; node < kNodes; ++node) gTable[node] = NodeStatus{};
  InvalidateNetStatus();
  SetMyVersionWord();
}

// The low bit is cleared here and ignored by IsVersionMismatch, so words that differ only in that
// bit match.
void SetMyVersionWord() { gTable[0].versionWord = GetVersionWord() & ~1u; }

int SendMyStatus(int32_t destination) {
  // Node 0 is this machine itself, so nothing is sent to it; kNetAllNodes passes through.
  if (destination == 0) return 0;
  uint8_t packed[kNodeStatusSize];
  PackNodeStatus(gTable[0], packed);
  SendSetupMessage(destination, kNodeStatusMessage, packed, kNodeStatusSize);
  return 0;
}

int SetNodeStatus(int32_t node, const NodeStatus& status) {
  if (!IsNode(node)) return 0;
  uint8_t now[kNodeStatusSize], stored[kNodeStatusSize];
  PackNodeStatus(status, now);
  PackNodeStatus(gTable[node], stored);
  // Change is judged on the packed form, so a difference that packing drops counts as none and 0
  // is returned.
  if (std::memcmp(now, stored, kNodeStatusSize) == 0) return 0;
  // The old record's state 0 means the node is new or back, so it first gets this machine's
  // status.
  if (node != 0 && gTable[node].state == 0) SendMyStatus(node);
  // The record is stored as it would arrive, with its name's terminator forced.
  gTable[node] = UnpackNodeStatus(now);
  OnNodeStatusChanged(node);
  return 1;
}

void OnNodeStatusMsg(int32_t node, const uint8_t* data, int32_t length) {
  // Only peers are accepted: a message never rewrites this machine's own entry 0.
  if (node <= 0 || node >= kNodes || !data || length <= 0) return;
  uint8_t record[kNodeStatusSize];
  PackNodeStatus(gTable[node], record);
  // A short message overwrites only the leading bytes of the current record, so a length of 1
  // changes just the state; longer data is cut to the record size.
  std::memcpy(record, data, size_t(length < kNodeStatusSize ? length : kNodeStatusSize));
  // Battle choices are resolved again only after a real change, and only while this machine is at
  // a battle.
  if (SetNodeStatus(node, UnpackNodeStatus(record)) && gTable[0].state >= kBattleState) ResolveBattleChoices();
}

void OnNodeStatusChanged(int32_t node) {
  // A change to this machine's own record makes the next network poll broadcast it.
  if (node == 0) SetNetForceStatus();
  InvalidateNetStatus();
  FlowHooks().RequestSetupReopen();
  const NodeStatus& n = gTable[node];
  if (node != 0 && n.state >= kProcessingState && n.state <= kLastState) TakeOverListedGame(node, n.gameId);
}

void OnNodeJoined(int32_t node) {
  SendMyStatus(node);
  RequestGameList(node);
}

void OnNodeLeft(int32_t node) {
  if (!IsNode(node)) return;
  FileTransferNodeLeft(node);
  RemoveNodeGames(node);
  if (node == 0) {
    // When this machine itself leaves, its own status goes to every node instead.
    SendMyStatus(kNetAllNodes);
  } else {
    // A departed peer's record goes through the message path with state 0, so the change handling
    // runs and the record stays for FindLeftNode.
    uint8_t record[kNodeStatusSize];
    NodeStatus gone = gTable[node];
    gone.state = 0;
    PackNodeStatus(gone, record);
    OnNodeStatusMsg(node, record, kNodeStatusSize);
  }
  InvalidateNetStatus();
  NetQueueDropNode(node);
  FlowHooks().MeetingRoomNodeLeft(node);
}

// ---- this machine's record ----

namespace {
// Each setter below edits a copy of entry 0 and stores it here, so nothing follows unless a packed
// byte changes.
void StoreMine(const NodeStatus& s) { SetNodeStatus(0, s); }
}  // namespace

void SetMyState(int32_t state) {
  NodeStatus s = gTable[0];
  s.state = uint8_t(state);
  // Entering the processing state clears the battle index and both choices.
  if (state == kProcessingState) s.battle = s.choice0 = s.choice1 = 0;
  StoreMine(s);
}

void SetMyStatusIds(int32_t state, uint32_t gameId, int32_t seat) {
  NodeStatus s = gTable[0];
  s.state = uint8_t(state);
  s.gameId = gameId;
  s.seat = int8_t(seat);
  StoreMine(s);
}

void SetMyStatus(int32_t state, const char* name, uint32_t gameId, int32_t seat, int32_t turn) {
  NodeStatus s = gTable[0];
  s.state = uint8_t(state);
  s.gameId = gameId;
  s.seat = int8_t(seat);
  s.turn = int16_t(turn);
  if (name) CopyName(s.name, name);
  if (state == kProcessingState) s.battle = s.choice0 = s.choice1 = 0;
  StoreMine(s);
}

void SetMyGame(uint32_t gameId, const char* name, int32_t seat) {
  NodeStatus s = gTable[0];
  s.gameId = gameId;
  s.seat = int8_t(seat);
  if (name) CopyName(s.name, name);
  StoreMine(s);
}

void SetMyName(const char* name, int32_t seat) {
  NodeStatus s = gTable[0];
  s.seat = int8_t(seat);
  if (name) CopyName(s.name, name);
  StoreMine(s);
}

void NameMeFromNode(const uint8_t node[6]) {
  // Runs only while the name is still the one this machine was given by default.
  if (std::strcmp(gTable[0].name, gDefaultName) != 0) return;
  const char* format = GetString(MakeStringId("ENT0"));
  const size_t fixed = std::strlen(format) > 2 ? std::strlen(format) - 2 : 0;  // all but the "%d"
  uint32_t modulo = 1;
  // The number gets as many digits as the name has room for after the fixed text, five at most:
  // with six fixed characters, modulo becomes 10000.
  for (size_t n = fixed; n < size_t(kNodeNameMax) && modulo < 100000; ++n) modulo *= 10;
  uint64_t number = 0;
  // The six node bytes, first byte highest, form one 48-bit number.
  for (int i = 0; i < 6; ++i) number = number << 8 | node[i];
  char name[64];
  xsprintf(name, format, int32_t(number % (modulo > 1 ? modulo : kDefaultNameModulo)));
  // The new name becomes the default before it is stored, so it still counts as unnamed and a
  // later call may replace it.
  CopyName(gDefaultName, name);
  SetMyName(name, gTable[0].seat);
}

void SetMyBattleState(int32_t state, int32_t battle, int32_t choice0, int32_t choice1) {
  NodeStatus s = gTable[0];
  s.state = uint8_t(state);
  s.battle = int16_t(battle);
  s.choice0 = int8_t(choice0);
  s.choice1 = int8_t(choice1);
  StoreMine(s);
}

void SetMyBattleChoice(int32_t side, int32_t value) {
  NodeStatus s = gTable[0];
  (side != 0 ? s.choice1 : s.choice0) = int8_t(value);
  StoreMine(s);
}

int32_t SetMyOption(int32_t value) {
  // Written directly, so no change notice or broadcast follows; the stored byte is returned, so
  // 300 gives 44.
  gTable[0].option = uint8_t(value);
  return gTable[0].option;
}

int32_t GetMyNodeState() { return gTable[0].state; }
// One string per state, counted from kFirstStateName.
const char* GetMyStateName() { return GetString(kFirstStateName + gTable[0].state); }
uint32_t GetMyGameId() { return gTable[0].gameId; }
int32_t GetMyBattleIndex() { return gTable[0].battle; }
int32_t GetMyBattleChoice(int32_t side) { return GetNodeBattleChoice(0, side); }
int32_t GetNodeBattleChoice(int32_t node, int32_t side) {
  if (!IsNode(node)) return 0;
  return side != 0 ? gTable[node].choice1 : gTable[node].choice0;
}

// ---- queries ----

int32_t FindNodeIndex(uint32_t gameId, int32_t seat) {
  // Only live records are searched, node 0 included; the lowest matching node is returned, or -1.
  for (int32_t node = 0; node < kNodes; ++node)
    if (gTable[node].state != 0 && gTable[node].gameId == gameId && gTable[node].seat == seat) return node;
  return -1;
}

int32_t FindLeftNode(uint32_t gameId, int32_t seat) {
  // Only peers that left (state 0) match; with game id 0 no node is searched and -1 results.
  for (int32_t node = 1; node < kNodes && gameId != 0; ++node)
    if (gTable[node].state == 0 && gTable[node].gameId == gameId && gTable[node].seat == seat) return node;
  return -1;
}

int32_t FindNodeState(uint32_t gameId, int32_t seat) {
  int32_t node = FindNodeIndex(gameId, seat);
  return node < 0 ? 0 : gTable[node].state;
}

int IsNodeInMyGame(int32_t node) {
  return IsNode(node) && gTable[node].state != 0 && gTable[node].gameId == gTable[0].gameId;
}

int IsNodeAtMyBattle(int32_t node) {
  if (!IsNodeInMyGame(node)) return 0;
  const NodeStatus& n = gTable[node];
  return n.turn == gTable[0].turn && n.battle == gTable[0].battle && n.state >= kBattleState;
}

int32_t CountNodesInGame() {
  int32_t count = 0;
  for (int32_t node = 0; node < kNodes; ++node) count += IsNodeInMyGame(node);
  return count;
}

int32_t CountNodesReady() {
  int32_t count = 0;
  for (const NodeStatus& n : gTable) count += SameTurnGame(n) && n.state >= kReadyState && n.state <= kLastState;
  return count;
}

int32_t CountNodesWaiting() {
  int32_t count = 0;
  for (const NodeStatus& n : gTable) count += SameTurnGame(n) && n.state >= kProcessingState && n.state <= kLastState;
  return count;
}

int32_t CountNodesCaughtUp() {
  const NodeStatus& me = gTable[0];
  int32_t count = 0;
  for (const NodeStatus& n : gTable) {
    if (n.state == 0 || n.gameId != me.gameId) continue;
    // A node counts when it is a turn ahead, or on the same turn at a battle and either at a later
    // battle or at the same battle in the same or a later state: with this machine at battle 2 in
    // state 7, a peer at battle 2 in state 6 doesn't count, but one in state 8 does.
    if (n.turn > me.turn) {
      ++count;
    } else if (n.turn == me.turn && n.state >= kBattleState) {
      if (n.battle > me.battle || (n.battle == me.battle && n.state >= me.state)) ++count;
    }
  }
  return count;
}

int IsVersionMismatch() {
  for (int32_t node = 1; node < kNodes; ++node)
    if (gTable[node].state != 0 && ((gTable[node].versionWord ^ GetVersionWord()) & ~1u) != 0) return 1;
  return 0;
}

void InvalidateNetStatus() { gNetStatusInvalid = true; }
bool IsNetStatusInvalid() { return gNetStatusInvalid; }

void ClearNetStatusMark() { gNetStatusInvalid = false; }
