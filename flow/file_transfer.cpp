/*
 * Moves a file between two nodes as setup messages and builds turn and game fetches on top of
 * that. One send and one receive can run at a time, each kept in this module's globals. The sender
 * reads blocks from an open handle on each poll, then sends an end message carrying the file's
 * CRC. The receiver writes the blocks, checks a size cap and the CRC, and calls its done callback
 * exactly once. A fetch opens the receive before it sends the request; its callbacks read the
 * shared fetch node and id, and any refused result widens a randomised back-off.
 */
#include "flow/file_transfer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/buttons.h"
#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/crc32.h"
#include "engine/debug.h"
#include "engine/dos_name.h"
#include "engine/frame_step.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/host.h"
#include "flow/net_messages.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "model/host.h"
#include "model/model_state.h"
#include "rules/turn_update.h"

namespace {

constexpr int32_t kRequestNameLength = 13;  // "XXXXXXXX.TU5" and the NUL
constexpr int32_t kOptionReceiving = 2;
constexpr int32_t kSeatScreen = 11;
constexpr int kScreenColour = 215, kScreenTextColour = 239, kScreenStyle = 11;
// The temporary names of a game fetch, beside the game's files.
constexpr char kTempGame[] = ".GTM";
constexpr char kTempTurn[] = ".TTM";
// Where the game's old files wait while the fetched ones are put in their place.
constexpr char kAsideGame[] = ".GBK";
constexpr char kAsideTurn[] = ".TBK";

// Sending side.
int gSendHandle = -1;
int32_t gSendNode = 0;
// Bytes of the open file still to send; it counts down to 0, and the end message follows.
int32_t gSendLeft = 0;

// Receiving side.
int gReceiveHandle = -1;
int32_t gReceiveNode = 0;
// Bytes written so far. It is checked against kFileReceiveCap and shown in kilobytes.
int32_t gReceived = 0;
std::string gReceivePath;
// Cleared before it is called, so the callback fires once even when it starts a new receive.
FileDoneFn gDone = nullptr;
// A failed write does not end the receive at once; the end message turns it into a failure.
bool gReceiveWriteFailed = false;

// BackOff sets gBackoff to gBackoffBase, and a successful receive resets both to 0.
int32_t gBackoff = 0;
int32_t gBackoffBase = 0;

// The game fetch under way.
int32_t gFetchNode = 0;
// The done callbacks read the fetch node and id rather than taking them as arguments.
uint32_t gFetchId = 0;

std::string NameOf(const char* extension, uint32_t id) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, extension, id);
  return name;
}

void Delete(const std::string& name) { std::remove(DosResolve(name.c_str()).c_str()); }

// std::rename returns 0 on success.
bool MoveInto(const std::string& temporary, const std::string& target) {
  return std::rename(DosResolve(temporary.c_str()).c_str(), DosResolve(target.c_str()).c_str()) == 0;
}

// Puts the fetched game and turn files in place of the game's two files, both or neither:
// each old file first steps aside under its backup name, and when any move fails every move
// made is undone in reverse order, so the old pair is back. The fetched files are left under
// their temporary names for the caller to delete.
bool ReplaceGameFiles(const std::string& game, const std::string& turn, uint32_t id) {
  struct Move {
    std::string from, to;
  };
  const std::string sources[2] = {game, turn};
  const std::string targets[2] = {NameOf(ChunkTagName(kExtGame), id), NameOf(ChunkTagName(kExtTurn), id)};
  const std::string asides[2] = {NameOf(kAsideGame, id), NameOf(kAsideTurn, id)};
  // Holds up to four moves, two per file: the old file aside and the fetched file in.
  Move done[4];
  int32_t count = 0;
  bool ok = true;
  // Example: the turn file fails to move in. The moves are undone in reverse: the turn aside goes
  // back to the turn name, the game file goes back to its temporary name, and the game aside goes
  // back to the game name.
  for (int32_t i = 0; i < 2 && ok; ++i) {
    if (FileExists(targets[i].c_str())) {
      // A stale backup is deleted first, because renaming onto an existing file is not portable.
      Delete(asides[i]);
      ok = MoveInto(targets[i], asides[i]);
      if (ok) done[count++] = {targets[i], asides[i]};
    }
    if (ok) ok = MoveInto(sources[i], targets[i]);
    if (ok) done[count++] = {sources[i], targets[i]};
  }
  if (!ok)
    while (count > 0) {
      const Move& m = done[--count];
      MoveInto(m.to, m.from);
    }
  else
    for (const std::string& aside : asides) Delete(aside);
  return ok;
}

void Log(const char* format, uint32_t a, int32_t b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  DebugWriteLine(line);
}

void Refuse(int32_t node) { SendSetupMessage(node, kMsgFileEnd, nullptr, 0); }

void BackOff() {
  // NextRandom & 3 gives 0..3, so the base moves by -1..+2 and never drops below 1; from 0 it
  // becomes 1 or 2.
  gBackoffBase += int32_t(NextRandom(&gSecondRandom) & 3) - 1;
  if (gBackoffBase < 1) gBackoffBase = 1;
  gBackoff = gBackoffBase;
}

// Ends the receive: a failure deletes the file and backs off, a success resets the back-off;
// then done, once.
void EndReceive(bool failed) {
  // A failed close also counts as a failed receive.
  if (gReceiveHandle >= 0 && FileClose(gReceiveHandle) != 0) failed = true;
  gReceiveHandle = -1;
  if (failed) {
    Delete(gReceivePath);
    BackOff();
  } else {
    gBackoffBase = 0;
    gBackoff = 0;
  }
  FileDoneFn done = gDone;
  gDone = nullptr;
  if (done) done(failed ? 1 : 0);
}

void EndSend() {
  if (gSendHandle >= 0) FileClose(gSendHandle);
  gSendHandle = -1;
  gSendLeft = 0;
}

bool IsUpperHex(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Exactly "XXXXXXXX.TU5" or "XXXXXXXX.GU5" with upper-case hexadecimal digits and the NUL last.
bool IsRequestName(const uint8_t* data, int32_t length) {
  // The exact length and the NUL at index 12 let StartFileSend use the bytes as a C string.
  if (!data || length != kRequestNameLength || data[12] != 0) return false;
  for (int32_t i = 0; i < 8; ++i)
    if (!IsUpperHex(data[i])) return false;
  return std::memcmp(data + 8, ".TU5", 4) == 0 || std::memcmp(data + 8, ".GU5", 4) == 0;
}

void ShowProgress() {
  char text[64];
  // The message shows kilobytes received. It is written into every control of the front window
  // that has the progress id.
  xsprintf(text, GetString(MakeStringId("SG01")), gReceived / 1024);
  Window* w = WinFirstWindow();
  for (WindowObject* o = w ? WinFirstChild(w) : nullptr; o; o = WinNextSibling(o))
    if (WinGetId(o) == kFileProgressControl) {
      if (auto* label = dynamic_cast<Label*>(o))
        WinSetLabelText(label, text);
      else
        WinSetText(o, text);
    }
}

void SendRequest(int32_t node, const char* extension, uint32_t id) {
  const std::string name = NameOf(extension, id);
  // The length includes the NUL, so a 12-character name arrives with the 13 bytes that
  // IsRequestName demands.
  SendSetupMessage(node, kMsgFileRequest, name.c_str(), int32_t(name.size() + 1));
}

// A received turn file must read whole as the game at the turn its record names, to the "DONE"
// that ends it.
bool TurnFileIsOfGame(const std::string& path, uint32_t id) {
  GameInfo info;
  return ReadTurnFileRecord(path.c_str(), &info) && info.gameId == id &&
         TurnFileReadsAsOneGame(path.c_str(), id, info.turn);
}

void TurnFileArrived(int32_t failed) {
  const uint32_t id = gFetchId;
  const std::string received = NameOf(ChunkTagName(kExtReceived), id);
  if (!failed) {
    bool merged = false;
    // A game other than the saved one is loaded from the game list first, so the merge applies to
    // the right game.
    if (TurnFileIsOfGame(received, id)) {
      if (GetSaveSerial() != id)
        if (const GameInfo* g = FindListedGame(id)) ApplyGameInfo(g, 1);
      merged = MergeTurnFile(received.c_str()) != kMergeRefused;
    }
    // A failed transfer is not backed off here, only a refused file; the received file is deleted
    // and a rejoin is asked for either way.
    if (!merged) {
      Log("Received turn file of %08X refused", id);
      BackOff();
    }
  }
  Delete(received);
  FlowHooks().RequestRejoinGame();
}

void GameTurnArrived(int32_t failed) {
  const uint32_t id = gFetchId;
  const std::string game = NameOf(kTempGame, id), turn = NameOf(kTempTurn, id);
  // This is the second step of a game fetch. The turn file must check out before either file
  // replaces the game's pair.
  bool ok = !failed && TurnFileIsOfGame(turn, id);
  if (ok) ok = ReplaceGameFiles(game, turn, id);
  if (!ok && !failed) {
    Log("Received game files of %08X refused", id);
    BackOff();
  }
  // Both temporary files go, whatever the outcome; after a successful swap they no longer exist
  // under these names.
  Delete(game);
  Delete(turn);
  if (ok) {
    if (GameInfo* current = CurrentGame()) {
      current->owner = 0;
      // After the swap, the game info is rebuilt from the new turn file and the model is reset.
      if (ReadTurnFile(current->gameId, 0) == 0) BuildGameInfoRecord(current);
      ResetGameModel();
    }
  }
  FlowHooks().RequestRejoinGame();
}

void GameStateArrived(int32_t failed) {
  if (failed) {
    FlowHooks().RequestRejoinGame();
    return;
  }
  // The receive for the turn file opens before it is requested, so its first block is not dropped.
  // If it cannot open, the fetched game file is deleted.
  if (StartFileReceive(NameOf(kTempTurn, gFetchId).c_str(), gFetchNode, GameTurnArrived) != 0) {
    Delete(NameOf(kTempGame, gFetchId));
    FlowHooks().RequestRejoinGame();
    return;
  }
  SendRequest(gFetchNode, ChunkTagName(kExtTurn), gFetchId);
  FlowHooks().GotoSetupScreen(16);
}

Window* NewProgressWindow() {
  Window* w = WinNewWindow(210, 385, 220, 90, kScreenColour, 0, nullptr);
  if (!w) return nullptr;
  SetMyOption(kOptionReceiving);
  return w;
}

void AddCancel(Window* w, int y) {
  Button* b = WinAddButton(w, GetString(MakeStringId("SG03")), kTextButtonStyle, kTextButtonColour, 70, y, 80, 16,
                           OnSetupButton, kSetupCancelCode);
  if (b) w->cancelButton = b;
}

void AddProgressLine(Window* w, int y) {
  if (Label* l = WinAddLabel(w, "", kScreenStyle, kScreenTextColour, 10, y, 200)) WinSetId(l, kFileProgressControl);
}

}  // namespace

// References are returned so callers can count the back-off down or change it.
int32_t& TransferBackoff() { return gBackoff; }
int32_t& TransferBackoffBase() { return gBackoffBase; }

int IsSendingFile() { return gSendHandle >= 0 ? 1 : 0; }
int IsReceivingFile() { return gReceiveHandle >= 0 ? 1 : 0; }
int IsFileTransferIdle() {
  // Idle also requires that no turn is loading.
  return !IsSendingFile() && !IsReceivingFile() && !gTurnLoading ? 1 : 0;
}

int32_t FileSendBytesLeft() { return gSendLeft; }

// ---- sending ----

void OnFileRequestMsg(int32_t node, const uint8_t* data, int32_t length) {
  // An empty end message refuses the request; the receiver treats it as a failure, because it
  // carries no CRC.
  if (!IsRequestName(data, length)) {
    Log("File request from node %u refused", uint32_t(node));
    Refuse(node);
    return;
  }
  StartFileSend(reinterpret_cast<const char*>(data), node);
}

int StartFileSend(const char* path, int32_t destination) {
  // A send starts only when no send, receive or turn load is running.
  if (Host().GetProcessState() != 0 || !IsFileTransferIdle()) {
    Refuse(destination);
    return 1;
  }
  const int handle = path ? FileOpen(path, kFileRead) : -1;
  if (handle < 0) {
    Refuse(destination);
    return 1;
  }
  gSendHandle = handle;
  gSendNode = destination;
  // An empty file goes out as one zero-length block and its end; the receiver then counts zero
  // bytes received as a failure.
  gSendLeft = FileSize(handle);
  return 0;
}

// Sends up to kFileBlocksPerPoll blocks. It returns 0 when idle, finished, failed or stopped by a
// full queue, and otherwise the bytes still to send.
int32_t SendFileBlocks() {
  if (gSendHandle < 0) return 0;
  uint8_t block[kFileBlockSize];
  for (int32_t i = 0; i < kFileBlocksPerPoll; ++i) {
    if (GetNetQueueFill() > kFileSendQueueLimit) return 0;
    const int32_t n = gSendLeft < kFileBlockSize ? gSendLeft : kFileBlockSize;
    if (FileRead(gSendHandle, block, n) != n) {
      // The file shrank under the send: the receiver takes the empty end as a failure.
      Refuse(gSendNode);
      EndSend();
      return 0;
    }
    SendSetupMessage(gSendNode, kMsgFileData, block, n);
    gSendLeft -= n;
    if (gSendLeft == 0) {
      uint8_t crc[4];
      // The receiver compares this CRC against its own Crc32File of the written file.
      PutLe32(crc, FileCrc(gSendHandle));
      SendSetupMessage(gSendNode, kMsgFileEnd, crc, 4);
      EndSend();
      // The flag is used once: after a send, the current game is reopened if the seat screen is
      // shown.
      if (OpenAfterSend()) {
        OpenAfterSend() = 0;
        if (GetSetupScreen() == kSeatScreen && CurrentGame()) OpenListedGame(CurrentGame()->gameId);
      }
      return 0;
    }
  }
  return gSendLeft;
}

// ---- receiving ----

int StartFileReceive(const char* path, int32_t node, FileDoneFn done) {
  // Only one receive at a time; a second request returns 1 and leaves the first untouched.
  if (IsReceivingFile() || !path) return 1;
  const int handle = FileOpen(path, kFileWrite);
  if (handle < 0) return 1;
  gReceiveHandle = handle;
  gReceiveNode = node;
  gReceived = 0;
  gReceivePath = path;
  gDone = done;
  gReceiveWriteFailed = false;
  return 0;
}

void OnFileDataMsg(int32_t node, const uint8_t* data, int32_t length) {
  // Blocks from any node other than the sender, or larger than one block, are ignored.
  if (!IsReceivingFile() || node != gReceiveNode || length < 0 || length > kFileBlockSize) return;
  if (length == 0) return;
  // The check is written as a subtraction so it cannot overflow: with 100 bytes left under the
  // cap, a block of 101 ends the receive.
  if (!data || length > kFileReceiveCap - gReceived) {
    Log("File from node %u passes the size cap", uint32_t(node));
    EndReceive(true);
    return;
  }
  if (FileWrite(gReceiveHandle, data, length) != length) gReceiveWriteFailed = true;
  gReceived += length;
  ShowProgress();
}

void OnFileEndMsg(int32_t node, const uint8_t* data, int32_t length) {
  if (!IsReceivingFile() || node != gReceiveNode) return;
  bool failed = gReceived == 0 || length != 4 || !data || gReceiveWriteFailed;
  if (!failed) {
    // The file is closed before the CRC is taken so its data is complete. The handle is cleared so
    // EndReceive does not close it again.
    if (FileClose(gReceiveHandle) != 0) failed = true;
    gReceiveHandle = -1;
    if (!failed && Crc32File(gReceivePath.c_str()) != GetLe32(data)) {
      Log("File from node %u: bad CRC", uint32_t(node));
      failed = true;
    }
  }
  EndReceive(failed);
}

// Unlike a failed receive, a cancel deletes the file and calls the callback with no back-off.
void CancelFileReceive() {
  if (!IsReceivingFile()) return;
  FileClose(gReceiveHandle);
  gReceiveHandle = -1;
  Delete(gReceivePath);
  FileDoneFn done = gDone;
  gDone = nullptr;
  if (done) done(1);
}

void FileTransferNodeLeft(int32_t node) {
  // Only nodes above 0 end a transfer.
  if (node <= 0) return;
  if (IsReceivingFile() && gReceiveNode == node) EndReceive(true);
  if (IsSendingFile() && gSendNode == node) EndSend();
}

// ---- fetches ----

int RequestTurnFile(int32_t node, uint32_t id) {
  // Unlike RequestGameFiles, a refused receive here returns 1 without asking for a rejoin.
  if (StartFileReceive(NameOf(ChunkTagName(kExtReceived), id).c_str(), node, TurnFileArrived) != 0) return 1;
  gFetchNode = node;
  gFetchId = id;
  SendRequest(node, ChunkTagName(kExtTurn), id);
  FlowHooks().GotoSetupScreen(15);
  return 0;
}

// The game file comes first; GameStateArrived then fetches the turn file on screen 16.
int RequestGameFiles(int32_t node, uint32_t id) {
  if (StartFileReceive(NameOf(kTempGame, id).c_str(), node, GameStateArrived) != 0) {
    FlowHooks().RequestRejoinGame();
    return 1;
  }
  gFetchNode = node;
  gFetchId = id;
  SendRequest(node, ChunkTagName(kExtGame), id);
  FlowHooks().GotoSetupScreen(16);
  return 0;
}

// ---- screens 15 and 16 ----

Window* BuildReceiveTurnScreen() {
  // NewProgressWindow also sets this machine's option to receiving.
  Window* w = NewProgressWindow();
  if (!w) return nullptr;
  WinAddLabelId(w, MakeStringId("SG02"), kScreenStyle, kScreenTextColour, 10, 10, 200);
  AddProgressLine(w, 35);
  AddCancel(w, 62);
  WinBringToFront(w);
  return w;
}

Window* BuildReceiveGameScreen() {
  Window* w = NewProgressWindow();
  if (!w) return nullptr;
  const GameInfo* g = CurrentGame();
  // An empty title line is shown when there is no current game.
  WinAddLabel(w, g ? g->name : "", kScreenStyle, kScreenTextColour, 10, 6, 200);
  WinAddLabelId(w, MakeStringId("SG04"), kScreenStyle, kScreenTextColour, 10, 22, 200);
  AddProgressLine(w, 40);
  AddCancel(w, 64);
  WinBringToFront(w);
  return w;
}
