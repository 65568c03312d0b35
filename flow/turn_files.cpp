#include "flow/turn_files.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/debug.h"
#include "engine/dos_name.h"
#include "engine/handle_file.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/scores.h"
#include "flow/setup_lists.h"
#include "flow/turn_process.h"
#include "model/command_block.h"
#include "model/command_queue.h"
#include "model/model_state.h"
#include "model/players.h"

namespace {

constexpr int32_t kCopyPiece = 4096;
constexpr int32_t kCrcPiece = 512;
constexpr uint32_t kIdAttempts = 1000000;
constexpr int32_t kRecordIdOffset = 35;  // the game id in a game record

// The one block buffer of reading and writing: i32 turn, i32 seat, i32 length, the commands and
// the spare byte.
uint8_t gBlock[kCommandBlockBytes];
int32_t gBlockLength = 0;  // command bytes in gBlock
int32_t gFilterTurn = 0;
uint32_t gLastSavedCrc = 0;

std::string GameFile(int32_t ext, uint32_t id) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, ChunkTagName(ext), id);
  return name;
}

bool TagIs(const char* tag, int32_t index) { return std::memcmp(tag, ChunkTagName(index), 4) == 0; }

void Log(const char* format, uint32_t a, int32_t b = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b);
  DebugWriteLine(line);
}

// Replaces target by the finished temporary file.
bool ReplaceFile(const std::string& temporary, const std::string& target) {
  return std::rename(DosResolve(temporary.c_str()).c_str(), DosResolve(target.c_str()).c_str()) == 0;
}

void DeleteFile(const std::string& name) { std::remove(DosResolve(name.c_str()).c_str()); }

// Reads a "CMD " body of `length` bytes into the block buffer and checks it whole: the inner
// length, the seat, every command's kind, size and seat, and every stamp equal to the block's
// turn. True when it may be queued.
bool ReadBlock(int32_t handle, int32_t length) {
  gBlockLength = 0;
  if (length < kCommandBlockExtra || length >= kCommandBlockBytes) return false;
  if (ReadBytes(handle, gBlock, length) != length) return false;
  const int32_t turn = GetLeS32(gBlock);
  const int32_t seat = GetLeS32(gBlock + 4);
  const int32_t inner = GetLeS32(gBlock + 8);
  if (inner < 0 || inner != length - kCommandBlockExtra) return false;
  char why[160];
  const uint8_t* commands = gBlock + kCommandBlockHeader;
  if (ValidateCommandBlock(commands, inner, seat, why, sizeof why) != kBlockValid) {
    Log("Turn file block refused: seat %u", uint32_t(seat));
    DebugWriteLine(why);
    return false;
  }
  for (int32_t at = 0; at < inner;) {
    const int32_t size = GetCommandSize(commands + at);
    if (size <= 0 || CommandStampOf(commands + at) != turn) return false;
    at += size;
  }
  gBlockLength = inner;
  return true;
}

// The closing "DONE" is empty and nothing follows it: bytes after it (a second turn file, say)
// would be taken in as part of a file that said it had ended.
bool EndsAtDone(int32_t handle, int32_t length) { return length == 0 && FileTell(handle) == FileSize(handle); }

int32_t BlockTurn() { return GetLeS32(gBlock); }
int32_t BlockSeat() { return GetLeS32(gBlock + 4); }

// Reads a "TGAM" body and checks it as the game list checks every record from outside; false,
// with a note in the debug log, for a short read or a record the check refuses.
bool ReadRecord(int32_t handle, GameInfo* info) {
  uint8_t raw[kGameInfoSize];
  if (ReadBytes(handle, raw, kGameInfoSize) != kGameInfoSize) return false;
  if (CheckGameInfoBytes(raw, kGameInfoSize, info)) return true;
  Log("Game record refused: game %08X carries a seat or setting out of range", GetLe32(raw + kRecordIdOffset));
  return false;
}

void ReplaceModelRecord(const GameInfo& info, int32_t commandsOnly) {
  if (commandsOnly)
    ClearCommandQueue();
  else
    ApplyGameInfo(&info, 1);
}

template <typename Visit>
void ForEachQueued(Visit visit) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used || *used == 0) return;
  for (uint8_t* r = buffer; r; r = NextCommand(r)) visit(r);
}

uint32_t ReverseBits(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i, v >>= 1) r = (r << 1) | (v & 1u);
  return r;
}

// One block of the turn file: its header, the run of commands and the spare byte 0.
bool WriteBlock(int32_t handle, int32_t turn, int32_t seat, const uint8_t* commands, int32_t n) {
  uint8_t header[kCommandBlockHeader];
  PutLe32(header, uint32_t(turn));
  PutLe32(header + 4, uint32_t(seat));
  PutLe32(header + 8, uint32_t(n));
  const uint8_t spare = 0;
  bool ok = WriteChunkById(handle, kTagCommands, n + kCommandBlockExtra, nullptr) == 0;
  ok = WriteBytes(handle, header, kCommandBlockHeader) == kCommandBlockHeader && ok;
  ok = WriteBytes(handle, commands, n) == n && ok;
  return WriteBytes(handle, &spare, 1) == 1 && ok;
}

// Copies one file of a game under a new id; false when it fell short.
bool CopyOneFile(const std::string& source, const std::string& target, uint32_t targetId,
                 const char* name) {
  const int32_t in = FileOpen(source.c_str(), kFileRead | kFileScrambled);
  if (in < 0) return true;
  const int32_t out = FileOpen(target.c_str(), kFileWrite | kFileScrambled);
  if (out < 0) {
    FileClose(in);
    return true;
  }
  char tag[5];
  uint8_t piece[kCopyPiece];
  bool ok = ReadChunkHeader(in, tag) == 0 && (TagIs(tag, kTagGam) || TagIs(tag, kTagU5)) &&
            WriteChunk(out, tag, 0, nullptr) == 0;
  while (ok) {
    const int32_t length = ReadChunkHeader(in, tag);
    if (tag[0] == 0 || length < 0) {
      ok = false;
      break;
    }
    if (WriteChunk(out, tag, length, nullptr) != 0) {
      ok = false;
      break;
    }
    if (TagIs(tag, kTagDone)) break;
    if (TagIs(tag, kTagSerial) && length == 4) {
      uint8_t id[4];
      PutLe32(id, targetId);
      ok = ReadBytes(in, piece, 4) == 4 && WriteBytes(out, id, 4) == 4;
    } else if (TagIs(tag, kTagGameInfo) && length == kGameInfoSize) {
      GameInfo info{};
      uint8_t raw[kGameInfoSize];
      ok = ReadBytes(in, raw, kGameInfoSize) == kGameInfoSize && CheckGameInfoBytes(raw, kGameInfoSize, &info);
      std::memset(info.name, 0, sizeof info.name);
      std::snprintf(info.name, sizeof info.name, "%.30s", name ? name : "");
      info.gameId = targetId;
      PackGameInfo(info, raw);
      ok = ok && WriteBytes(out, raw, kGameInfoSize) == kGameInfoSize;
      if (ok) AddListedGame(&info);
    } else {
      for (int32_t left = length; ok && left > 0;) {
        const int32_t n = left < kCopyPiece ? left : kCopyPiece;
        ok = ReadBytes(in, piece, n) == n && WriteBytes(out, piece, n) == n;
        left -= n;
      }
    }
  }
  FileClose(in);
  if (FileClose(out) != 0) ok = false;
  if (!ok) DeleteFile(target);
  return ok;
}

}  // namespace

uint32_t LastSavedCrc() { return gLastSavedCrc; }

int32_t LoadGame() {
  std::string name;
  int flags = kFileRead;
  if (SavedScenarioId() != 0)
    name = GameFile(kExtScenario, SavedScenarioId());
  else if (IsScenarioEditMode())
    name = GameFile(kExtScenario, 0);
  else {
    name = GameFile(kExtGame, 0);
    flags |= kFileScrambled;
  }
  const int32_t handle = FileOpen(name.c_str(), flags);
  if (handle < 0) return 10;
  const int32_t result = ReadU5(handle);
  FileClose(handle);
  return result;
}

int32_t SaveGame() {
  // Written through a temporary file, so a failed save leaves the previous game in place.
  const bool editor = IsScenarioEditMode() != 0;
  const std::string name = GameFile(editor ? kExtScenario : kExtGame, 0);
  const std::string temporary = GameFile(kExtTemp, 0);
  const int32_t handle = FileOpen(temporary.c_str(), kFileWrite | (editor ? 0 : kFileScrambled));
  if (handle < 0) return 1;
  int32_t result = WriteU5(handle);
  if (FileClose(handle) != 0 && result == 0) result = 1;
  if (result != 0 || !ReplaceFile(temporary, name)) {
    DeleteFile(temporary);
    return result != 0 ? result : 1;
  }
  gLastSavedCrc = Crc32File(name.c_str());
  return 0;
}

int32_t CopyGameFiles(uint32_t sourceId, uint32_t targetId, const char* name) {
  // A turn file that cannot be copied takes the copied game file with it.
  if (CopyOneFile(GameFile(kExtGame, sourceId), GameFile(kExtGame, targetId), targetId, name) &&
      !CopyOneFile(GameFile(kExtTurn, sourceId), GameFile(kExtTurn, targetId), targetId, name)) {
    DeleteFile(GameFile(kExtGame, targetId));
    RemoveListedGame(targetId);
  }
  return 0;
}

uint32_t NewGameId() {
  // Each attempt moves the candidate on: the clock barely changes inside the loop.
  uint32_t candidate = 1;
  for (uint32_t attempt = 0; attempt < kIdAttempts; ++attempt) {
    candidate = ((ReverseBits(Now()) << 1) ^ BiosTicks()) + attempt * 0x9E3779B9u;
    if (candidate != 0 && !IsGameListed(candidate)) return candidate;
  }
  return candidate != 0 ? candidate : 1;
}

int32_t WriteTurnFile() {
  if (IsScenarioEditMode()) return 0;
  // Every run of one seat and turn must fit one block; else nothing is written.
  int32_t runTurn = -1, runSeat = -1, runBytes = 0;
  bool fits = true, first = true;
  ForEachQueued([&](uint8_t* r) {
    if (first || CommandStampOf(r) != runTurn || CommandPlayerOf(r) != runSeat) {
      runTurn = CommandStampOf(r);
      runSeat = CommandPlayerOf(r);
      runBytes = 0;
      first = false;
    }
    runBytes += GetCommandSize(r);
    if (runBytes + kCommandBlockExtra >= kCommandBlockBytes) fits = false;
  });
  if (!fits) {
    Log("Turn file not written: seat %u has a block too large (turn %d)", uint32_t(runSeat),
        runTurn);
    return 1;
  }
  GameInfo info;
  BuildGameInfoRecord(&info);
  uint8_t raw[kGameInfoSize];
  PackGameInfo(info, raw);
  const std::string name = GameFile(kExtTurn, info.gameId);
  const std::string temporary = GameFile(kExtTemp, info.gameId);
  const int32_t handle = FileOpen(temporary.c_str(), kFileWrite | kFileScrambled);
  if (handle < 0) return 1;
  bool ok = WriteChunkById(handle, kTagGam, 0, nullptr) == 0;
  ok = WriteChunkById(handle, kTagGameInfo, kGameInfoSize, raw) == 0 && ok;
  const uint8_t* start = nullptr;
  int32_t bytes = 0, turn = -1, seat = -1;
  first = true;
  ForEachQueued([&](uint8_t* r) {
    if (first || CommandStampOf(r) != turn || CommandPlayerOf(r) != seat) {
      if (bytes > 0) ok = WriteBlock(handle, turn, seat, start, bytes) && ok;
      turn = CommandStampOf(r);
      seat = CommandPlayerOf(r);
      start = r;
      bytes = 0;
      first = false;
    }
    bytes += GetCommandSize(r);
  });
  if (bytes > 0) ok = WriteBlock(handle, turn, seat, start, bytes) && ok;
  ok = WriteChunkById(handle, kTagDone, 0, nullptr) == 0 && ok;
  if (FileClose(handle) != 0) ok = false;
  if (!ok || !ReplaceFile(temporary, name)) {
    DeleteFile(temporary);
    return 1;
  }
  return 0;
}

int32_t ReadTurnFile(uint32_t id, int32_t commandsOnly) {
  if (IsScenarioEditMode()) {
    GameInfo info;
    if (!ReadGameInfo(GameFile(kExtScenario, id).c_str(), &info)) return 1;
    ReplaceModelRecord(info, commandsOnly);
    return 0;
  }
  const int32_t handle = FileOpen(GameFile(kExtTurn, id).c_str(), kFileRead | kFileScrambled);
  if (handle < 0) return 1;
  char tag[5];
  int32_t result = 1;
  bool haveRecord = false;  // a file without its game record has no state to be read
  if (ReadChunkHeader(handle, tag) == 0 && TagIs(tag, kTagGam)) {
    for (;;) {
      const int32_t length = ReadChunkHeader(handle, tag);
      if (TagIs(tag, kTagDone)) {
        result = haveRecord && EndsAtDone(handle, length) ? 0 : 1;
        break;
      }
      if (TagIs(tag, kTagGameInfo)) {
        GameInfo info;
        if (length != kGameInfoSize || !ReadRecord(handle, &info)) break;
        ReplaceModelRecord(info, commandsOnly);
        haveRecord = true;
      } else if (TagIs(tag, kTagCommands)) {
        if (length >= kCommandBlockBytes) {
          result = 2;
          break;
        }
        if (!ReadBlock(handle, length)) break;
        if (AppendCommands() != 0) {
          Log("Turn file: the block of seat %u does not fit the queue (turn %d)",
              uint32_t(BlockSeat()), BlockTurn());
          break;
        }
      } else {
        break;  // an unlisted tag, or the end of the file before "DONE"
      }
    }
  }
  FileClose(handle);
  return result;
}

int32_t ReadTurnFileByName(const char* name) {
  if (!name) return 1;
  uint32_t id = 0;
  int32_t digits = 0;
  for (; digits < 8; ++digits) {
    const char c = name[digits];
    int32_t v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else break;
    id = id << 4 | uint32_t(v);
  }
  if (digits == 0) return 1;
  return ReadTurnFile(id, 0);
}

bool TurnFileReadsAsOneGame(const char* path, uint32_t id, int32_t turn) {
  const int32_t handle = path ? FileOpen(path, kFileRead | kFileScrambled) : -1;
  if (handle < 0) return false;
  bool whole = false, haveRecord = false;
  int32_t queued = 0;  // the bytes the blocks would take in the queue, as ReadTurnFile appends them
  char tag[5];
  if (ReadChunkHeader(handle, tag) == 0 && TagIs(tag, kTagGam)) {
    for (;;) {
      const int32_t length = ReadChunkHeader(handle, tag);
      if (TagIs(tag, kTagDone)) {
        whole = haveRecord && EndsAtDone(handle, length);
        break;
      }
      if (TagIs(tag, kTagGameInfo)) {
        GameInfo info;
        if (length != kGameInfoSize || !ReadRecord(handle, &info) || info.gameId != id || info.turn != turn) break;
        haveRecord = true;
        queued = 0;
      } else if (!TagIs(tag, kTagCommands) || !ReadBlock(handle, length) ||
                 (queued += gBlockLength) >= kCommandQueueBytes) {
        break;
      }
    }
  }
  FileClose(handle);
  return whole;
}

int32_t AppendCommands() {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used || gBlockLength < 0 || *used + gBlockLength >= kCommandQueueBytes) return 1;
  std::memcpy(buffer + *used, gBlock + kCommandBlockHeader, size_t(gBlockLength));
  *used += gBlockLength;
  return 0;
}

// Reads a received turn file whole, as the merge will, against the local one: kMergeRefused for a
// file that is not a turn file, holds no game record, holds a record the check refuses, a record
// of another game or a record of this turn with another game CRC (a disagreement between machines,
// which the game list notes for its conflict box), a bad block, or that does not end at its empty
// "DONE" (cut short, or going on after it), else 0. Nothing of the model and no file is touched.
int32_t CheckReceivedRecords(const char* path, const GameInfo& ours) {
  const int32_t handle = FileOpen(path, kFileRead | kFileScrambled);
  if (handle < 0) return kMergeRefused;
  int32_t result = kMergeRefused;
  bool haveRecord = false;
  char tag[5];
  if (ReadChunkHeader(handle, tag) == 0 && TagIs(tag, kTagGam)) {
    for (;;) {
      const int32_t length = ReadChunkHeader(handle, tag);
      if (TagIs(tag, kTagDone)) {
        if (haveRecord && EndsAtDone(handle, length)) result = 0;
        break;
      }
      if (TagIs(tag, kTagGameInfo)) {
        GameInfo received{};
        if (length != kGameInfoSize || !ReadRecord(handle, &received) || received.gameId != ours.gameId) break;
        if (received.turn == ours.turn && received.crc != ours.crc) {
          char text[64];
          std::snprintf(text, sizeof text, "CRC Mismatch %08X", unsigned(received.crc));
          DebugWriteLine(text);
          NoteGameConflict(received.gameId, ours.crc, received.crc);
          break;
        }
        haveRecord = true;
      } else if (!TagIs(tag, kTagCommands) || !ReadBlock(handle, length)) {
        break;  // an unlisted tag, a bad block or the end of the file before "DONE"
      }
    }
  }
  FileClose(handle);
  return result;
}

int32_t MergeTurnFile(const char* path) {
  // Every refusal is found before anything changes: the model, the stored seat and the local
  // files stay as they were.
  GameInfo ours{};
  if (!path || !ReadTurnFileRecord(GameFile(kExtTurn, CurrentGameId()).c_str(), &ours)) {
    Log("Merge of a turn file skipped: the local turn file of %08X cannot be read", CurrentGameId());
    return kMergeRefused;
  }
  if (CheckReceivedRecords(path, ours) != 0) return kMergeRefused;
  const int32_t handle = FileOpen(path, kFileRead | kFileScrambled);
  if (handle < 0) return kMergeRefused;
  const int32_t stored = GetStoredPlayer();
  if (ReadTurnFile(CurrentGameId(), 0) != 0) {
    // Without the local state there is nothing sound to merge into or to write back.
    FileClose(handle);
    SetCurrentPlayer(stored);
    Log("Merge of a turn file skipped: the local turn file of %08X cannot be read",
        CurrentGameId());
    return kMergeRefused;
  }
  GameInfo received{};
  bool haveRecord = false;
  int32_t sameTurn = 0;
  char tag[5];
  if (ReadChunkHeader(handle, tag) == 0 && TagIs(tag, kTagGam)) {
    for (;;) {
      const int32_t length = ReadChunkHeader(handle, tag);
      if (TagIs(tag, kTagGameInfo)) {
        // Checked whole before the merge began.
        if (length != kGameInfoSize || !ReadRecord(handle, &received)) break;
        haveRecord = true;
        sameTurn = received.turn == GetTurnCounter() ? 1 : 0;
      } else if (TagIs(tag, kTagCommands)) {
        if (!ReadBlock(handle, length)) break;
        const int32_t seat = BlockSeat(), turn = BlockTurn();
        PlayerRecord* local = FindPlayer(seat);
        if (!local || !haveRecord) continue;
        const bool current = turn == GetTurnNumber();
        if (!current && turn != GetTurnNumber() + 1) continue;
        if (!current) {
          // A sender at that turn tells in its record whether the seat handed it in; orders kept
          // by leaving the turn unfinished are not a hand-in and stay on the seat's machine.
          if (received.turn == turn &&
              (seat >= received.seatCount || received.seats[seat].turnStatus != kTurnHandedIn))
            continue;
          SetFilterTurn(turn);
          FilterCommandQueue(IsBeforePreviousTurn);
        } else {
          if (local->turnStatus == kTurnHandedIn) continue;
          if (sameTurn && (!haveRecord || seat >= received.seatCount ||
                           received.seats[seat].turnStatus != kTurnHandedIn))
            continue;
        }
        SetCurrentPlayer(seat);
        SetFilterTurn(turn);
        FilterCommandQueue(IsSeatCommandOfTurn);
        if (AppendCommands() != 0) {
          Log("Merge: the block of seat %u does not fit the queue (turn %d)", uint32_t(seat), turn);
          continue;
        }
        if (current) local->turnStatus = kTurnHandedIn;
      } else {
        break;  // "DONE", an unlisted tag, a bad block or the end of the file
      }
    }
  }
  FileClose(handle);
  SetCurrentPlayer(stored);
  WriteTurnFile();
  GameInfo info;
  BuildGameInfoRecord(&info);
  if (GameInfo* listed = FindListedGame(info.gameId)) {
    info.owner = listed->owner;
    *listed = info;
  } else {
    AddListedGame(&info);
  }
  BroadcastCurrentGame();
  return sameTurn;
}

int32_t TurnFileExists() { return FileExists(GameFile(kExtTurn, 0).c_str()) ? 1 : 0; }

void SetFilterTurn(int32_t turn) { gFilterTurn = turn; }
int32_t GetFilterTurn() { return gFilterTurn; }

int32_t FilterCommandQueue(CommandPredicate predicate) {
  if (!predicate) return 0;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used) return 0;
  // One pass: kept records slide down over the removed ones.
  int32_t read = 0, write = 0;
  while (read < *used) {
    const int32_t size = GetCommandSize(buffer + read);
    if (size <= 0 || read + size > *used) break;
    if (!predicate(buffer + read)) {
      if (write != read) std::memmove(buffer + write, buffer + read, size_t(size));
      write += size;
    }
    read += size;
  }
  std::memset(buffer + write, 0, size_t(*used - write));
  *used = write;
  return 0;
}

int32_t IsSeatCommandOfTurn(const uint8_t* c) {
  return CommandStampOf(c) == gFilterTurn && CommandPlayerOf(c) == GetStoredPlayer();
}
int32_t IsOtherThanSeatTurn(const uint8_t* c) { return IsSeatCommandOfTurn(c) ? 0 : 1; }
int32_t IsNotOfTurn(const uint8_t* c) { return CommandStampOf(c) != gFilterTurn; }
int32_t IsBeforePreviousTurn(const uint8_t* c) { return CommandStampOf(c) < gFilterTurn - 1; }

int32_t HasSeatCommandsForTurn(int32_t seat, int32_t turn) {
  int32_t found = 0;
  ForEachQueued([&](uint8_t* r) {
    if (CommandPlayerOf(r) == seat && CommandStampOf(r) == turn) found = 1;
  });
  return found;
}

int32_t ReadGameInfo(const char* path, GameInfo* out) {
  const int32_t handle = path ? FileOpen(path, kFileRead) : -1;
  if (handle < 0) return 0;
  int32_t result = 0;
  char tag[5];
  for (int32_t index = 0;; ++index) {
    const int32_t length = ReadChunkHeader(handle, tag);
    if (TagIs(tag, kTagDone) || length < 0) break;
    if (TagIs(tag, kTagGameInfo)) {
      GameInfo info;
      if (length == kGameInfoSize && ReadRecord(handle, &info)) {
        *out = info;
        result = 1;
      }
      break;
    }
    if (index >= 2 && length == 0) break;  // also what the end of the file gives
    const int32_t at = FileTell(handle);
    const int64_t next = int64_t(at) + length;
    if (at < 0 || next > INT32_MAX || FileSeek(handle, int32_t(next)) < 0) break;
  }
  FileClose(handle);
  return result;
}

uint32_t FileCrc(int32_t handle) {
  if (FileIsScrambled(handle)) return 0;
  const int32_t at = FileTell(handle);
  if (at < 0 || FileSeek(handle, 0) < 0) return 0;
  uint8_t piece[kCrcPiece];
  uint32_t crc = 0;
  for (int32_t n; (n = FileRead(handle, piece, kCrcPiece)) > 0;) crc = Crc32Update(crc, piece, n);
  FileSeek(handle, at);
  return crc;
}

int32_t BackupGame(const char* directory) {
  BackupGameFiles(directory, 0);
  return 0;
}

int32_t BackupGameFiles(const char* directory, uint32_t id) {
  std::error_code ignored;
  std::filesystem::create_directory(DosResolve(directory), ignored);
  int32_t failed = 0;
  for (int32_t ext : {kExtTurn, kExtGame}) {
    const std::string name = GameFile(ext, id);
    if (FileExists(name.c_str()) && FileCopy(name.c_str(), (std::string(directory) + "/" + name).c_str()) != 0)
      failed = 1;
  }
  return failed;
}

int32_t EndTurnBookkeeping() {
  const int32_t t = GetTurnCounter();
  if (ReadTurnFile(CurrentGameId(), 1) != 0) FatalError(10, "Failed loading Game Info\n");
  SetTurnCounter(t);
  SetTurnNumber(GetTurnCounter());
  SetFilterTurn(t);
  FilterCommandQueue(IsBeforePreviousTurn);
  for (int32_t i = 0; i < GetPlayerCount(); ++i) {
    PlayerRecord* p = FindPlayer(i);
    if (!p) continue;
    p->turnStatus = kTurnWaiting;
    if (HasSeatCommandsForTurn(i, t)) p->turnStatus = kTurnHandedIn;
  }
  CheckGameEnd();
  SetGameCrc(gLastSavedCrc);
  if (IsScenarioEditMode()) SaveGame();
  if (WriteTurnFile() != 0) FatalError(10, "Failed saving Game Info\n");
  return 0;
}
