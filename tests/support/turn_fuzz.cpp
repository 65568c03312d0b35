// The game lives until TurnFileFuzzEnd (for a fuzzer, the whole run); before every input its game file, turn file and list
// record are put back as they were once the game was made, so no input sees what an earlier one
// left behind.
#include "tests/support/turn_fuzz.h"

#include <fstream>
#include <iterator>
#include <string>

#include "engine/datalib.h"
#include "engine/handle_file.h"
#include "engine/strings.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "model/model_state.h"
#include "rules/game_state.h"
#include "tests/support/small_game.h"

namespace {
constexpr uint32_t kFuzzGameId = 0x46555A5A;
constexpr int32_t kSeats = 3;
constexpr int32_t kStepLimit = 1000000;

std::string FileOf(const char* extension) { return SmallGameFile(kFuzzGameId, extension); }

struct FuzzGame {
  std::string game, turn;  // the stored files once the game is made
  GameInfo record{};       // the list's record then

  FuzzGame() {
    ListSmallComputerGame(kFuzzGameId, "Fuzz", kSeats, 64, 77, 3);
    ProcessSmallGameTurn();
    // The first seat plays its next turn and hands it in, so the turn file carries commands.
    ProcessPlayerTurn(0);
    for (int32_t n = 0; n < kStepLimit && PlayComputerTurnStep(0) != 0; ++n) {
    }
    game = ReadWholeFile(FileOf(".GU5"));
    turn = ReadWholeFile(FileOf(".TU5"));
    record = *CurrentGame();
  }

  // The game as made, with the input (when there is one) as its turn file.
  void Restore(const uint8_t* data, size_t size) {
    ResetTurnProcess();
    WriteWholeFile(FileOf(".GU5"), game);
    WriteWholeFile(FileOf(".TU5"), turn);
    *CurrentGame() = record;
    ApplyGameInfo(&record, 1);
    if (data) WriteScrambled(FileOf(".TU5"), data, size);
  }
  static void WriteScrambled(const std::string& path, const uint8_t* data, size_t size) {
    const int handle = FileOpen(path.c_str(), kFileWrite | kFileScrambled);
    if (handle < 0) return;
    if (size > 0) FileWrite(handle, data, int32_t(size));
    FileClose(handle);
  }
};

FuzzGame* gGame = nullptr;

FuzzGame& Game() {
  if (!gGame) gGame = new FuzzGame;
  return *gGame;
}
}  // namespace

void TurnFileFuzzEnd() {
  if (!gGame) return;
  delete gGame;
  gGame = nullptr;
  EndSmallGame();
}

int TurnFileFuzzRead(const uint8_t* data, size_t size) {
  FuzzGame& g = Game();
  g.Restore(data, size);
  ReadTurnFile(kFuzzGameId, 1);
  ReadTurnFile(kFuzzGameId, 0);
  GameInfo info{};
  ReadTurnFileRecord(FileOf(".TU5").c_str(), &info);
  ReadGameInfo(FileOf(".TU5").c_str(), &info);
  CopyGameFiles(kFuzzGameId, kFuzzGameId + 1, "Copy");
  for (const char* extension : {".GU5", ".TU5"}) {
    char copy[kGameFileNameSize];
    MakeGameFileName(copy, extension, kFuzzGameId + 1);
    std::remove(copy);
  }
  RemoveListedGame(kFuzzGameId + 1);
  // The input as a file from another machine, merged into the stored turn file.
  g.Restore(nullptr, 0);
  FuzzGame::WriteScrambled("IN.MU5", data, size);
  MergeTurnFile("IN.MU5");
  return 0;
}

int TurnFileFuzzProcess(const uint8_t* data, size_t size) {
  FuzzGame& g = Game();
  g.Restore(data, size);
  if (ReadTurnFile(kFuzzGameId, 0) != 0) return 0;
  ApplyGameInfo(&g.record, 1);
  // Every seat counts as handed in, so the processing goes straight to the turn file.
  for (int32_t i = 0; i < kSeats; ++i) CurrentGame()->seats[i].turnStatus = kTurnHandedIn;
  ProcessSmallGameTurn();
  return 1;
}

std::vector<uint8_t> TurnFileFuzzSeed() {
  FuzzGame& g = Game();
  g.Restore(nullptr, 0);
  std::vector<uint8_t> out;
  const int handle = FileOpen(FileOf(".TU5").c_str(), kFileRead | kFileScrambled);
  if (handle < 0) return out;
  uint8_t piece[4096];
  for (int32_t n; (n = FileRead(handle, piece, sizeof piece)) > 0;) out.insert(out.end(), piece, piece + n);
  FileClose(handle);
  return out;
}
