// Turn processing over a real small game in a scratch directory: a new game of three computer
// seats is created and its first turn processed, then the next turn's seats, hand-ins, loads
// and the wait for the newspaper are watched step by step.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/setup_menu.h"
#include "dialogs/newspaper.h"
#include "engine/datalib.h"
#include "engine/handle_file.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/battle_phase.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/scenario_load.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "mapview/map_host.h"
#include "model/command_queue.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit_commands.h"
#include "rules/game_state.h"
#include "rules/turn_update.h"
#include "tests/support/harness.h"
#include "tests/support/small_game.h"

namespace {
constexpr uint32_t kGameId = 0x50524F43;
constexpr int32_t kSeats = 3;

class ProcessGame : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    ASSERT_EQ(ListSmallComputerGame(kGameId, "Process", kSeats, 96, 321, 4), 0);
    newGame_ = ProcessTurn();
    ASSERT_EQ(CurrentGame()->turn, 1);
  }
  void TearDown() override {
    WinResetAll();
    ResetTurnProcess();
    SetCurrentGame(nullptr);
    ClearGameList();  // the next test lists its game under the same id
    ModelShutdown();
    StringsShutdown();
    DataLibraryShutdown();
    ScratchDirTest::TearDown();
  }

  // One observation per step: the phase before the step and what the game answered after it
  // (storedHandedIn: the stored seat's turn is handed in in the model).
  struct Step {
    int32_t phase, seatInPlay, current, stored, processing, state;
    bool storedHandedIn;
  };
  static std::vector<Step> ProcessTurn() {
    std::vector<Step> steps;
    int32_t state = StartProcess(CurrentGame(), 2);
    for (int32_t n = 0; state != 0 && state != kProcessWaiting && n < 1000000; ++n) {
      const int32_t phase = ProcessPhase();
      state = ContinueProcess();
      const PlayerRecord* stored = FindPlayer(GetStoredPlayer());
      steps.push_back({phase, ComputerSeatInPlay(), GetCurrentPlayer(), GetStoredPlayer(),
                       IsProcessingTurn(), state, stored && stored->turnStatus == kTurnHandedIn});
    }
    return steps;
  }
  static std::string File(const char* extension) {
    char name[kGameFileNameSize];
    MakeGameFileName(name, extension, kGameId);
    return name;
  }
  // The phases of the steps, each once per run.
  static std::vector<int32_t> Phases(const std::vector<Step>& steps) {
    std::vector<int32_t> out;
    for (const Step& s : steps)
      if (out.empty() || out.back() != s.phase) out.push_back(s.phase);
    return out;
  }
  std::vector<Step> newGame_;
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<uint8_t> Queue() {
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    return std::vector<uint8_t>(buffer, buffer + *used);
  }
};

TEST_F(ProcessGame, ComputerSeatsPlayInSeatOrderSkippingOneThatHandedIn) {
  // Seat 1's turn has been handed in already (here, by this machine).
  ASSERT_EQ(LoadPlayerTurn(1), 0);
  ASSERT_EQ(SubmitTurn(1), 0);
  ASSERT_EQ(CurrentGame()->seats[1].turnStatus, kTurnHandedIn);
  const std::vector<Step> steps = ProcessTurn();
  // A seat plays its own loaded turn and hands it in on the step that ends its play.
  std::vector<int32_t> played, handedIn;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.seatInPlay >= 0) {
      EXPECT_EQ(s.stored, s.seatInPlay) << "step " << i;
    }
    if (s.seatInPlay >= 0 && (played.empty() || played.back() != s.seatInPlay))
      played.push_back(s.seatInPlay);
    if (i > 0 && steps[i - 1].seatInPlay >= 0 && s.seatInPlay < 0 && s.stored == steps[i - 1].seatInPlay &&
        s.storedHandedIn)
      handedIn.push_back(s.stored);
  }
  EXPECT_EQ(played, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(handedIn, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(CurrentGame()->turn, 2);
}

TEST_F(ProcessGame, DuringTheRebuildAndAfterItTheGameConsultsSeatZeroAndNoSeatIsStored) {
  int32_t observed = 0;
  for (const Step& s : ProcessTurn()) {
    if (s.phase < 3 || s.state == 0) continue;
    ++observed;
    EXPECT_EQ(s.processing, 1) << "phase " << s.phase;
    EXPECT_EQ(s.current, 0) << "phase " << s.phase;
    EXPECT_EQ(s.stored, -1) << "phase " << s.phase;
  }
  EXPECT_GE(observed, 2);  // the rebuild and the update at least
  EXPECT_EQ(IsProcessingTurn(), 0);
}

TEST_F(ProcessGame, AHandInThatIsNotFinalKeepsTheSeatWaitingAndItsCommandsQueued) {
  ASSERT_EQ(LoadPlayerTurn(2), 0);
  EXPECT_EQ(GetStoredPlayer(), 2);
  ASSERT_EQ(SubmitTurn(0), 0);
  const std::vector<uint8_t> queued = Queue();
  EXPECT_FALSE(queued.empty());  // the seat's state, reissued at the hand-in
  EXPECT_EQ(HasSeatCommandsForTurn(2, 1), 1);
  EXPECT_NE(FindPlayer(2)->turnStatus, kTurnHandedIn);
  EXPECT_EQ(CurrentGame()->seats[2].turnStatus, kTurnWaiting);
  // The turn file holds the block: read back, the seat's commands are the same bytes.
  ASSERT_EQ(ReadTurnFile(kGameId, 1), 0);
  EXPECT_EQ(Queue(), queued);
  ASSERT_EQ(LoadPlayerTurn(2), 0);
  ASSERT_EQ(SubmitTurn(1), 0);
  EXPECT_EQ(FindPlayer(2)->turnStatus, kTurnHandedIn);
  EXPECT_EQ(CurrentGame()->seats[2].turnStatus, kTurnHandedIn);
}

TEST_F(ProcessGame, ARefusedHandInKeepsTheQueueTheWorldAndTheTurnFile) {
  ASSERT_EQ(LoadPlayerTurn(1), 0);
  const int32_t things = GetThingCount();
  ASSERT_EQ(SubmitTurn(0), 0);  // the seat's state is queued once
  const std::vector<uint8_t> queued = Queue();
  // Without a readable turn file the hand-in is refused.
  std::rename(File(".TU5").c_str(), "KEEP.TU5");
  EXPECT_EQ(SubmitTurn(1), 1);
  EXPECT_EQ(GetStoredPlayer(), 1);
  EXPECT_NE(FindPlayer(1)->turnStatus, kTurnHandedIn);
  EXPECT_EQ(GetThingCount(), things);
  EXPECT_EQ(Queue().size(), queued.size());
  EXPECT_EQ(HasSeatCommandsForTurn(1, 1), 1);
  EXPECT_FALSE(FileExists(File(".TU5").c_str()));
}

// The small game's world comes from its settings and seed alone: the template an earlier game
// of the process loaded (an e-mail game's, here) brings it no ships.
TEST_F(ProcessGame, AGameListedAfterAnotherGamesTemplateMakesTheSameWorld) {
  const std::string made = Bytes(File(".GU5")), turn = Bytes(File(".TU5"));
  ASSERT_FALSE(made.empty());
  TearDown();
  GameInfo earlier{};
  ASSERT_EQ(LoadScenario(kMultiplayerTemplate, &earlier), 0);
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(Bytes(File(".GU5")) == made);
  EXPECT_TRUE(Bytes(File(".TU5")) == turn);
}

TEST_F(ProcessGame, ATurnThatCannotBeLoadedLeavesNoSeatPlaying) {
  for (const char* missing : {".GU5", ".TU5"}) {
    SCOPED_TRACE(missing);
    const std::string name = File(missing);
    ASSERT_EQ(std::rename(name.c_str(), "AWAY"), 0);
    EXPECT_EQ(LoadPlayerTurn(0), 1);
    EXPECT_EQ(GetStoredPlayer(), -1);
    ASSERT_EQ(std::rename("AWAY", name.c_str()), 0);
    EXPECT_EQ(LoadPlayerTurn(0), 0);
    EXPECT_EQ(GetStoredPlayer(), 0);
  }
}

TEST_F(ProcessGame, AnOpenNewspaperHoldsTheCompletionUntilItCloses) {
  NewsWindow* news = NewsWindowInit(MakeStringId("NWC2"), 300, 200, 40);
  ASSERT_NE(news, nullptr);
  std::vector<Step> steps = ProcessTurn();
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().state, kProcessWaiting);
  EXPECT_EQ(ProcessPhase(), 7);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ContinueProcess(), kProcessWaiting);
  EXPECT_EQ(CurrentGame()->turn, 1);
  news->Close();
  WinProcessCloseRequests();
  ASSERT_EQ(IsNewsWindowOpen(), 0);
  EXPECT_EQ(ContinueProcess(), 0);
  EXPECT_EQ(CurrentGame()->turn, 2);
}

// A saved game that cannot be read back for the rebuild, or a game that cannot be saved at the
// completion, ends the program (error 10) before the turn file moves on: the previous turn's
// game stays and the turn can be processed again.
TEST_F(ProcessGame, AGameThatCannotBeLoadedOrSavedEndsTheProgramAndTheTurnCanBeProcessedAgain) {
  const std::string game = File(".GU5"), temporary = File(".TMP");
  const std::string saved = Bytes(game);
  struct Case {
    const char* what;
    void (*spoil)(const std::string& game, const std::string& temporary);
    void (*mend)(const std::string& game, const std::string& temporary);
  };
  const Case cases[] = {
      {"the saved game is gone at the rebuild",
       [](const std::string& g, const std::string&) { std::rename(g.c_str(), "AWAY"); },
       [](const std::string& g, const std::string&) { std::rename("AWAY", g.c_str()); }},
      {"the game cannot be written",
       [](const std::string&, const std::string& t) { ::mkdir(t.c_str(), 0755); },
       [](const std::string&, const std::string& t) { ::rmdir(t.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          int32_t state = StartProcess(CurrentGame(), 2);
          for (int32_t n = 0; state != 0 && n < 1000000; ++n) {
            if (ProcessPhase() == 3) c.spoil(game, temporary);
            state = ContinueProcess();
          }
          std::_Exit(0);
        },
        testing::ExitedWithCode(10), "");
    c.mend(game, temporary);
    EXPECT_EQ(Bytes(game), saved);
    ASSERT_EQ(ReadTurnFile(kGameId, 0), 0);
    EXPECT_EQ(GetTurnNumber(), 1);
  }
  ApplyGameInfo(CurrentGame(), 1);
  ProcessTurn();
  EXPECT_EQ(CurrentGame()->turn, 2);
}

// A new game is created (1) before the update (5) and the battles with the completion (6); a
// game from a saved scenario starts from the scenario's world at the update; a later turn
// first plays the computer seats (2) and rebuilds the turn from its files (3, with 4 in the
// same step).
TEST_F(ProcessGame, PhaseSequencesOfANewGameALaterTurnAndAGameFromAScenario) {
  EXPECT_EQ(Phases(newGame_), (std::vector<int32_t>{1, 5, 6}));
  EXPECT_EQ(Phases(ProcessTurn()), (std::vector<int32_t>{2, 3, 5, 6}));
  // The saved game becomes a scenario file (plain), from which a second game starts.
  const int in = FileOpen(File(".GU5").c_str(), kFileRead | kFileScrambled);
  ASSERT_GE(in, 0);
  std::vector<uint8_t> bytes(4 << 20);
  const int32_t n = FileRead(in, bytes.data(), int32_t(bytes.size()));
  FileClose(in);
  ASSERT_GT(n, 0);
  const int out = FileOpen(File(".SU5").c_str(), kFileWrite);
  ASSERT_GE(out, 0);
  ASSERT_EQ(FileWrite(out, bytes.data(), n), n);
  FileClose(out);
  GameInfo info = *CurrentGame();
  info.gameId = kGameId + 1;
  info.turn = 0;
  for (int32_t i = 0; i < kSeats; ++i) info.seats[i].turnStatus = kTurnWaiting;
  MergeListedGame(&info);
  SetCurrentGame(FindListedGame(kGameId + 1));
  SavedScenarioId() = kGameId;
  EXPECT_EQ(Phases(ProcessTurn()), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(SavedScenarioId(), 0u);
  EXPECT_EQ(CurrentGame()->turn, 1);
}
}  // namespace
