/*
 * Keeps a fixed array of game records, unique by id, filled from local turn files by LoadGameList
 * and from peers' records through OnGameInfoMsg and MergeListedGame. The current game is held by
 * id rather than by pointer, because removal moves entries and RemoveListedGame never removes the
 * current one. CompareGameInfo decides which of two records of one game wins and notes a CRC
 * conflict; ShowGameConflictBox shows that conflict once, backs the files up and may delete them.
 * Requests without an id walk a per-node cursor, so each reply carries the next shareable game.
 */
#include "flow/game_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/buttons.h"
#include "engine/byte_order.h"
#include "engine/controls.h"
#include "engine/debug.h"
#include "engine/dos_name.h"
#include "engine/handle_file.h"
#include "engine/window.h"
#include "flow/file_transfer.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/host.h"
#include "flow/net_messages.h"
#include "flow/network.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "model/model_text.h"
#include "rules/turn_update.h"

namespace {

// Highest nation value accepted; CheckGameInfo and NationText both allow 0 through 8.
constexpr int32_t kMaxNation = 8;
constexpr int32_t kSendQueueLimit = 40;  // percent of the send queue
constexpr uint32_t kMsgGameInfo = 0, kMsgGameInfoRequest = 1, kMsgGameRemoved = 2;
// The set-up screen on which MergeListedGame may fetch the current game's files from its owner.
constexpr int32_t kSeatScreen = 11;
// Added to the conflict state once the box is shown: states 101 and 102 are not shown again, and
// being nonzero they still keep NoteGameConflict from noting another conflict.
constexpr int32_t kConflictShown = 100;
constexpr int kBoxColour = 215, kBoxTextColour = 239;
// The box's paragraphs read from the left.
constexpr int kBoxStyle = 3;

// Only entries 0..gCount-1 are live, and their order is not kept, since a removal moves the last
// entry into the gap.
GameInfo gList[kGameListMax];
int32_t gCount = 0;
bool gHasCurrent = false;
uint32_t gCurrentId = 0;
// One per node for id-less requests; GameListCursor sends nodes outside 0..10 to slot 10.
int32_t gCursor[kGameListCursors] = {};
// Scenario record returned by FindListedGame in editor mode; each such call overwrites it, so the
// pointer it returns lasts only until the next one.
GameInfo gEditorRecord;
// 0 none, 1 or 2 noted and pending, 101 or 102 once shown.
int32_t gConflictState = 0;
uint32_t gConflictId = 0;
int32_t gConflictBoxOpen = 0;

// The format takes the game id first and an optional signed value second.
void Log(const char* format, uint32_t a, int32_t b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  DebugWriteLine(line);
}

std::string FileOf(int32_t ext, uint32_t id) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, ChunkTagName(ext), id);
  return name;
}

bool IsCurrent(const GameInfo* g) { return g && gHasCurrent && g->gameId == gCurrentId; }

// A zero byte within the first size bytes lets the field be read as a C string without running
// past it.
bool Terminated(const uint8_t* field, int32_t size) { return std::memchr(field, 0, size_t(size)) != nullptr; }

}  // namespace

// Seats at or beyond seatCount are not checked. Each used seat's player id must equal its index,
// so seat 2 must carry player id 2.
bool CheckGameInfo(const GameInfo& g) {
  if (g.seatCount < 0 || g.seatCount > kGameInfoSeats) return false;
  if (!CheckGameSettings(g.settings)) return false;
  for (int32_t i = 0; i < g.seatCount; ++i)
    if (g.seats[i].playerId != i || g.seats[i].nation > kMaxNation) return false;
  return true;
}

bool CheckGameInfoBytes(const uint8_t* data, int32_t length, GameInfo* out) {
  // The name is checked for termination in the raw bytes, before UnpackGameInfo reads it.
  if (!data || length != kGameInfoSize || !Terminated(data, kGameInfoNameSize)) return false;
  // The seat count is read raw and range-checked first, so the termination loop only touches used
  // seats that lie inside the record.
  const int32_t seats = GetLeS32(data + kGameInfoSeatCountOffset);
  if (seats < 0 || seats > kGameInfoSeats) return false;
  for (int32_t i = 0; i < seats; ++i)
    if (!Terminated(data + kGameInfoSeatsOffset + kPlayerSeatSize * i, kSeatNameSize)) return false;
  GameInfo g;
  UnpackGameInfo(data, &g);
  if (!CheckGameInfo(g)) return false;
  // out is written only when every check passes.
  if (out) *out = g;
  return true;
}

bool ReadTurnFileRecord(const char* path, GameInfo* out) {
  const int handle = path ? FileOpen(path, kFileRead | kFileScrambled) : -1;
  if (handle < 0) return false;
  bool ok = false;
  char tag[5];
  // The first chunk must be the kTagGam tag with size 0, and the second must be the game info tag
  // with exactly kGameInfoSize bytes; any other layout gives false.
  if (ReadChunkHeader(handle, tag) == 0 && std::memcmp(tag, ChunkTagName(kTagGam), 4) == 0 &&
      ReadChunkHeader(handle, tag) == kGameInfoSize && std::memcmp(tag, ChunkTagName(kTagGameInfo), 4) == 0) {
    uint8_t raw[kGameInfoSize];
    ok = ReadBytes(handle, raw, kGameInfoSize) == kGameInfoSize && CheckGameInfoBytes(raw, kGameInfoSize, out);
  }
  // Reached on every path once the file is open, so the handle is always closed.
  FileClose(handle);
  return ok;
}

// ---- the list ----

int32_t ListedGameCount() { return gCount; }
GameInfo* ListedGameAt(int32_t index) { return index >= 0 && index < gCount ? &gList[index] : nullptr; }

GameInfo* FindListedGame(uint32_t id) {
  // A nonzero id in editor mode prefers the scenario file's record; when that read fails the list
  // is searched instead.
  if (IsScenarioEditMode() && id != 0 && ReadGameInfo(FileOf(kExtScenario, id).c_str(), &gEditorRecord))
    return &gEditorRecord;
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].gameId == id) return &gList[i];
  return nullptr;
}

// Looks the id up each time; a current id whose entry has gone gives null.
GameInfo* CurrentGame() {
  if (!gHasCurrent) return nullptr;
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].gameId == gCurrentId) return &gList[i];
  return nullptr;
}

// Only the id is kept, so the passed pointer need not stay valid.
void SetCurrentGame(GameInfo* info) {
  gHasCurrent = info != nullptr;
  gCurrentId = info ? info->gameId : 0;
}

uint32_t CurrentListedGameId() { return CurrentGame() ? CurrentGame()->gameId : 0; }

const char* FindListedGameName(uint32_t id) {
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].gameId == id) return gList[i].name;
  return nullptr;
}

// Replacing an existing entry still returns 0; only a new append returns 1.
int32_t AddListedGame(const GameInfo* info) {
  if (!info) return 0;
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].gameId == info->gameId) {
      gList[i] = *info;
      return 0;
    }
  if (gCount >= kGameListMax) return 0;
  gList[gCount++] = *info;
  return 1;
}

void RemoveListedGame(uint32_t id) {
  for (int32_t i = 0; i < gCount; ++i) {
    if (gList[i].gameId != id) continue;
    // The current game is never removed, here or through any caller.
    if (IsCurrent(&gList[i])) return;
    // When i is the last entry it copies onto itself, and the count then drops.
    gList[i] = gList[gCount - 1];
    --gCount;
    return;
  }
}

int32_t IsGameListed(uint32_t id) {
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].gameId == id) return 1;
  return 0;
}

void ClearGameList() {
  gCount = 0;
  gHasCurrent = false;
  gCurrentId = 0;
  for (int32_t& c : gCursor) c = 0;
}

// Node 3 uses slot 3; node 100 or -1 uses slot 10.
int32_t& GameListCursor(int32_t node) { return gCursor[node >= 0 && node < kGameListCursors ? node : 10]; }

void RemoveNodeGames(int32_t node) {
  // Node 0 is this machine, whose games are never removed this way.
  if (node == 0) return;
  bool any = false;
  for (bool again = true; again;) {
    again = false;
    for (int32_t i = 0; i < gCount; ++i) {
      // Entries already made this machine's (owner 0) are skipped, so the rescans end.
      if (gList[i].owner != node || IsCurrent(&gList[i])) continue;
      any = true;
      // A game whose turn file is here (an e-mail game the node held a later turn of) stays
      // listed as this machine's, at the turn its own file holds.
      GameInfo own;
      // The file's record must carry the same id before it replaces the entry.
      if (ReadTurnFileRecord(FileOf(kExtTurn, gList[i].gameId).c_str(), &own) && own.gameId == gList[i].gameId) {
        own.owner = 0;
        gList[i] = own;
        continue;
      }
      RemoveListedGame(gList[i].gameId);
      // The scan restarts from the start, because the removal moved the last entry into slot i.
      again = true;
      break;
    }
  }
  if (any) FlowHooks().RequestSetupReopen();
}

void TakeOverListedGame(int32_t node, uint32_t gameId) {
  // Only an entry that is this machine's own and not open here can be taken over.
  if (node <= 0) return;
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].gameId == gameId && gList[i].owner == 0 && !IsCurrent(&gList[i])) {
      gList[i].owner = node;
      return;
    }
}

int32_t AddTurnFileToGameList(const char* path) {
  int32_t listed = 0;
  // A return of 0 means the turn file loaded into the model.
  if (ReadTurnFileByName(path) == 0) {
    GameInfo info;
    BuildGameInfoRecord(&info);
    // An invalid record is not listed; a valid one counts as listed whether newly appended or
    // already there.
    if (CheckGameInfo(info)) listed = AddListedGame(&info) ? 1 : IsGameListed(info.gameId);
  }
  // Runs in every case, so the model never keeps the file's game.
  ResetGameModel();
  return listed;
}

void LoadGameList() {
  ClearGameList();
  for (const std::string& name : DosListMatches("*.tu5")) AddTurnFileToGameList(name.c_str());
}

// ---- comparing and merging ----

void NoteGameConflict(uint32_t gameId, uint32_t ourCrc, uint32_t theirCrc) {
  // Only the first conflict is kept until ResetGameConflict or CloseConflictBox clears the state.
  if (gConflictState != 0) return;
  // Our CRC 5 against their 9 gives state 1; 9 against 5 gives 2.
  gConflictState = ourCrc < theirCrc ? 1 : 2;
  gConflictId = gameId;
}
int32_t GameConflictState() { return gConflictState; }
void ResetGameConflict() {
  gConflictState = 0;
  gConflictId = 0;
  gConflictBoxOpen = 0;
}
uint32_t GameConflictId() { return gConflictId; }
int32_t GameConflictOpen() { return gConflictBoxOpen; }

int32_t CompareGameInfo(const GameInfo* ours, const GameInfo* theirs) {
  if (ours->gameId != theirs->gameId) return 0;
  if (ours->turn > theirs->turn) return 0;
  if (theirs->turn > ours->turn) return 2;
  // Records of one turn with different CRCs are never merged; a conflict is noted only for the
  // current game.
  if (ours->crc != theirs->crc) {
    const GameInfo* current = CurrentGame();
    if (current && current->gameId == ours->gameId && gConflictState == 0)
      NoteGameConflict(ours->gameId, ours->crc, theirs->crc);
    return 0;
  }
  // Both seat counts are checked before any seats entry is indexed.
  const bool ok = ours->seatCount >= 0 && ours->seatCount <= kGameInfoSeats && theirs->seatCount >= 0 &&
                  theirs->seatCount <= kGameInfoSeats;
  if (!ok) return 0;
  // At turn 0 the larger seat count wins; with equal counts a handed-in seat 0 wins, and then
  // packed seats are compared byte by byte.
  if (ours->turn == 0) {
    if (ours->seatCount > theirs->seatCount) return 0;
    if (theirs->seatCount > ours->seatCount) return 1;
    const int32_t n = ours->seatCount;
    if (n == 0) return 0;
    const bool ourIn = ours->seats[0].turnStatus == kTurnHandedIn;
    const bool theirIn = theirs->seats[0].turnStatus == kTurnHandedIn;
    if (theirIn && !ourIn) return 1;
    if (ourIn && !theirIn) return 0;
    for (int32_t i = 0; i < n; ++i) {
      uint8_t a[kPlayerSeatSize], b[kPlayerSeatSize];
      PackPlayerSeat(ours->seats[i], a);
      PackPlayerSeat(theirs->seats[i], b);
      const int c = std::memcmp(a, b, kPlayerSeatSize);
      if (c == 0) continue;
      // Theirs is taken only when the last seat is the first that differs and ours packs greater.
      // With 3 seats where seats 0 and 1 match and ours sorts greater at seat 2, the result is 1.
      return i == n - 1 && c > 0 ? 1 : 0;
    }
    return 0;
  }
  if (ours->seatCount != theirs->seatCount) {
    Log("Game %08X: records of one turn with %d seats here and another count there", ours->gameId,
        ours->seatCount);
    return 0;
  }
  for (int32_t i = 0; i < ours->seatCount; ++i)
    if (ours->seats[i].turnStatus == kTurnWaiting && theirs->seats[i].turnStatus == kTurnHandedIn) return 1;
  return 0;
}

int32_t MergeListedGame(const GameInfo* info) {
  if (!info) return 0;
  GameInfo rec = *info;
  GameInfo* listed = nullptr;
  for (int32_t i = 0; i < gCount && !listed; ++i)
    if (gList[i].gameId == rec.gameId) listed = &gList[i];
  if (!listed) {
    // An unknown turn-0 record is listed as this machine's own. The reopen request follows even
    // when a full list drops the record.
    if (rec.turn == 0) rec.owner = 0;
    const int32_t added = AddListedGame(&rec);
    FlowHooks().RequestSetupReopen();
    return added;
  }
  const bool current = IsCurrent(listed);
  const int32_t a = CompareGameInfo(listed, &rec);
  // Stops only when ours is kept and the entry is not the current game held by another node; that
  // case goes on to the file request below.
  if (a == 0 && !(current && listed->owner != 0)) return 0;
  FlowHooks().RequestSetupReopen();
  // The owner is saved before any overwrite, since it chooses between the two requests.
  const int32_t listedOwner = listed->owner;
  int32_t result = 0;
  // A turn-0 or own record replaces the entry as this machine's. Otherwise it replaces the entry
  // only when the entry is at turn 0, or when theirs is later and the game is not open here.
  if (rec.turn == 0 || rec.owner == 0) {
    rec.owner = 0;
    *listed = rec;
    result = 1;
  } else if (listed->turn == 0 || (a == 2 && !current)) {
    *listed = rec;
    result = 1;
  }
  // Fetches only for the current game on the seat screen, held by another node past turn 0, while
  // no transfer runs.
  if (current && GetSetupScreen() == kSeatScreen && rec.owner != 0 && rec.turn > 0 && IsFileTransferIdle()) {
    int32_t& backoff = TransferBackoff();
    // A backoff of 0 sends a request; a positive one counts down by one per merge; a negative one
    // never sends.
    if (backoff == 0) {
      // All game files when the entry belonged to another node or theirs is later; otherwise only
      // the turn file.
      if (listedOwner != 0 || a == 2)
        RequestGameFiles(rec.owner, rec.gameId);
      else
        RequestTurnFile(rec.owner, rec.gameId);
    } else if (backoff > 0) {
      --backoff;
    }
  }
  return result;
}

// ---- messages ----

void SendGameInfo(int32_t destination, const GameInfo* info) {
  // Destination 0 is this machine. Only this machine's records or turn-0 records are sent.
  if (!info || destination == 0) return;
  if (info->owner != 0 && info->turn != 0) return;
  if (info->settings.gameType == kGameTypeOneHuman) return;
  // The record is held back while a transfer runs or the send queue is over 40 percent full.
  if (!IsFileTransferIdle() || GetNetQueueFill() > kSendQueueLimit) return;
  uint8_t raw[kGameInfoSize];
  PackGameInfo(*info, raw);
  SendSetupMessage(destination, kMsgGameInfo, raw, kGameInfoSize);
}

void BroadcastCurrentGame() {
  const GameInfo* g = CurrentGame();
  if (!g || g->settings.gameType == kGameTypeOneHuman || g->settings.gameType == kGameTypeEditorGame) return;
  SendGameInfo(kNetAllNodes, g);
}

void SendGameInfoRequest(int32_t node, uint32_t id) {
  // An empty payload asks for the node's next game; otherwise the payload is the 4-byte
  // little-endian id.
  if (id == 0) {
    SendSetupMessage(node, kMsgGameInfoRequest, nullptr, 0);
    return;
  }
  uint8_t raw[4];
  PutLe32(raw, id);
  SendSetupMessage(node, kMsgGameInfoRequest, raw, 4);
}

void RequestGameList(int32_t node) { SendGameInfoRequest(node, 0); }

void OnGameInfoMsg(int32_t node, const uint8_t* data, int32_t length) {
  GameInfo info;
  if (!CheckGameInfoBytes(data, length, &info)) {
    Log("Game record from node %u refused", uint32_t(node));
    return;
  }
  // The sender's node replaces whatever owner the record carried.
  info.owner = node;
  const int32_t changed = MergeListedGame(&info);
  const int32_t screen = GetSetupScreen();
  // On set-up screens 2 to 7 a change draws another id-less request, so the node's list arrives
  // one record per reply.
  if (changed && IsFileTransferIdle() && screen >= 2 && screen <= 7) SendGameInfoRequest(node, 0);
}

void OnGameInfoRequestMsg(int32_t node, const uint8_t* data, int32_t length) {
  if (node == 0) return;
  if (length == 4 && data) {
    // FindListedGame is used, so in editor mode the scenario file's record can be the one sent.
    if (const GameInfo* g = FindListedGame(GetLe32(data))) SendGameInfo(node, g);
    return;
  }
  // Payload lengths other than 0 and 4 are ignored.
  if (length != 0 || gCount == 0) return;
  int32_t& cursor = GameListCursor(node);
  // A cursor left past the end after the list shrank starts again at 0.
  if (cursor < 0 || cursor >= gCount) cursor = 0;
  for (;;) {
    // The cursor moves before each test. With 3 entries and the cursor at 0, entries 1, 2 and then
    // 0 are tried; the first eligible one is sent and the cursor stays on it.
    ++cursor;
    if (cursor >= gCount) cursor = 0;
    const GameInfo& g = gList[cursor];
    // Eligible records are this machine's or at turn 0, and not single-human; SendGameInfo may
    // still hold them back.
    if ((g.owner == 0 || g.turn == 0) && g.settings.gameType != kGameTypeOneHuman) {
      SendGameInfo(node, &g);
      return;
    }
    if (cursor == 0) return;
  }
}

void OnGameRemovedMsg(int32_t node, const uint8_t* data, int32_t length) {
  if (length != 4 || !data) return;
  const uint32_t id = GetLe32(data);
  for (int32_t i = 0; i < gCount; ++i)
    if (gList[i].gameId == id && gList[i].owner != 0 && gList[i].owner == node && !IsCurrent(&gList[i])) {
      RemoveListedGame(id);
      FlowHooks().RequestSetupReopen();
      return;
    }
}

void DeleteListedGameFiles(uint32_t id) {
  // Editor mode deletes the scenario file for any id; otherwise the three game files are deleted
  // only for a nonzero id.
  if (IsScenarioEditMode()) {
    std::remove(DosResolve(FileOf(kExtScenario, id).c_str()).c_str());
  } else if (id != 0) {
    for (int32_t ext : {kExtReceived, kExtGame, kExtTurn})
      std::remove(DosResolve(FileOf(ext, id).c_str()).c_str());
  }
  RemoveListedGame(id);
  uint8_t raw[4];
  PutLe32(raw, id);
  // The removal notice goes to every node even when the entry stayed because it is current.
  SendSetupMessage(kNetAllNodes, kMsgGameRemoved, raw, 4);
}

// ---- the conflict box ----

int32_t ShowGameConflictBox() {
  if (gConflictState != 1 && gConflictState != 2) return 0;
  const int32_t state = gConflictState;
  // Marked before the window opens, so any later call returns 0 until the state is cleared.
  gConflictState += kConflictShown;
  gConflictBoxOpen = 1;
  const bool current = CurrentListedGameId() == gConflictId && CurrentGame() != nullptr;
  if (Window* w = WinNewWindow(200, 300, 240, 120, kBoxColour, 0, nullptr)) {
    WinMakeModal(w);
    WinSetAdviceTopic(w, kMessageBoxAdvice);
    // Each text takes the lines it needs in the language at hand; the next stands below it and
    // the box ends below the button.
    int y = 10;
    for (const StringId id : {current ? MakeStringId("STG1") : MakeStringId("STG2"),
                              state == 2 ? MakeStringId("STG3") : MakeStringId("STG4")})
      if (Label* text = WinAddLabelId(w, id, kBoxStyle, kBoxTextColour, 10, y, 220))
        y += RectHeight(WinLabelTextRect(text)) + 8;
    // User value 1 only when the conflict is the current game's and in state 2; CloseConflictBox
    // then leaves the game and deletes its files.
    Button* ok = WinAddButton(w, "OK", kTextButtonStyle, kTextButtonColour, 100, y + 8, 40, 18, CloseConflictBox,
                              current && state == 2 ? 1 : 0);
    Rect r = w->rect;
    // The box is at least 120 high and grows with the text: labels ending at y 90 give 90 + 8 + 18
    // + 12 = 128.
    r.y2 = int16_t(r.y1 + std::max(120, y + 8 + 18 + 12));
    w->SetRect(r);
    if (ok) {
      WinSetAdviceTopic(ok, kMessageOkAdvice);
      w->defaultButton = ok;
      w->cancelButton = ok;
    }
    WinBringToFront(w);
  }
  // The backup and the debug log are made whether or not the window opened.
  if (gConflictId != 0) {
    // BackupGameFiles returning 0 means the copy worked; state 2 deletes the files only then.
    const bool copied = BackupGameFiles("CRC", gConflictId) == 0;
    SaveDebugLog("CRC");
    if (state == 2 && IsFileTransferIdle()) {
      if (copied)
        DeleteListedGameFiles(gConflictId);
      else
        Log("Game %08X: the copy into CRC failed; its files stay", gConflictId);
    }
  }
  return state;
}

int32_t CloseConflictBox(Button* button, int32_t user) {
  if (Window* w = button ? button->GetWindow() : nullptr) w->Close();
  if (user == 1) {
    // The id is taken before the current game is cleared, and clearing comes before the delete
    // because RemoveListedGame skips the current game.
    const uint32_t id = CurrentListedGameId();
    ReturnToSetupMenu(nullptr);
    SetCurrentGame(nullptr);
    DeleteListedGameFiles(id);
  }
  gConflictBoxOpen = 0;
  // Back to 0, so a new conflict can be noted.
  gConflictState = 0;
  return 0;
}

// ---- seats and nations ----

int32_t IsNationFree(int32_t nation) {
  const GameInfo* g = CurrentGame();
  // Without a current game every nation counts as free.
  if (!g) return 1;
  for (int32_t i = 0; i < g->seatCount && i < kMaxSeats; ++i)
    if (g->seats[i].nation == nation) return 0;
  return 1;
}

int32_t AddSeatToGame(GameInfo* info, const PlayerSeat* seat) {
  // Refused past turn 0, for a seat count out of range, or once the count reaches the human
  // players: with 2 humans and 2 seats the result is 1.
  if (!info || !seat || info->turn != 0 || info->seatCount < 0 || info->seatCount >= kMaxSeats ||
      info->seatCount >= info->settings.humanPlayers)
    return 1;
  info->seats[info->seatCount] = *seat;
  // The player id is set to the seat index, as CheckGameInfo requires.
  info->seats[info->seatCount].playerId = uint8_t(info->seatCount);
  ++info->seatCount;
  return 0;
}

namespace {
// The text of the nation's form from the first nation's id; nation 0's for a value out of range.
const char* NationText(StringId first, int32_t nation) {
  // Nation 3 gives first + 3; nation 9 or -1 gives first.
  return ModelString(first + StringId(nation < 0 || nation > kMaxNation ? 0 : nation));
}
}  // namespace

const char* GetNationNameText(int32_t nation) { return NationText(MakeStringId("SWN0"), nation); }

const char* GetNationLabelText(int32_t nation) { return NationText(MakeStringId("NS01"), nation); }
