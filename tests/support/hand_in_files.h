// The files a seat's hand-in goes through, for tests of what hands a turn in: while it lives,
// the model as it stands is a listed game, made current, whose turn file lies in a scratch
// directory. A test reads what a hand-in did from the turn file: the seat's turn status in its
// game record, and whether it was rewritten at all.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/turn_files.h"
#include "model/model_state.h"
#include "tests/support/harness.h"

class HandInFiles {
 public:
  static constexpr uint32_t kGameId = 0x00001A2D;

  HandInFiles() {
    SetSaveSerial(kGameId);
    GameInfo info;
    BuildGameInfoRecord(&info);
    AddListedGame(&info);
    SetCurrentGame(FindListedGame(kGameId));
    ready_ = CurrentGame() != nullptr && WriteTurnFile() == 0;
    written_ = TurnFile();
  }
  ~HandInFiles() {
    SetCurrentGame(nullptr);
    RemoveListedGame(kGameId);
  }
  HandInFiles(const HandInFiles&) = delete;
  HandInFiles& operator=(const HandInFiles&) = delete;

  // Whether the game and its turn file were made.
  bool Ready() const { return ready_ && !written_.empty(); }
  // Whether the turn file's game record has the seat's turn handed in.
  static bool HandedIn(int32_t seat) {
    GameInfo g;
    return ReadTurnFileRecord(TurnFileName().c_str(), &g) && seat >= 0 && seat < g.seatCount &&
           g.seats[seat].turnStatus == kTurnHandedIn;
  }
  // Whether the turn file differs from the one made, or from the one last taken as made.
  bool TurnFileRewritten() const { return TurnFile() != written_; }
  void TakeTurnFileAsMade() { written_ = TurnFile(); }

 private:
  static std::string TurnFileName() {
    char name[kGameFileNameSize];
    MakeTurnFileName(name, kGameId);
    return name;
  }
  static std::string TurnFile() {
    std::ifstream in(TurnFileName(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ScratchDir dir_;
  bool ready_ = false;
  std::string written_;
};
