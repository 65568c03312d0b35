// Playing a whole game turn after turn on the headless backend, without the screen modes: what
// the whole-game harness (tarvelon-harness) and the self-play tool (tarvelon-selfplay) share.
// The program sets up the backend, the test clock and its directory, starts the subsystems,
// creates or resumes a game, and then processes one turn at a time; after every turn the files
// and the model are checked, and the model is rebuilt from the files as the next turn's
// processing rebuilds it.
#pragma once
#include <cstdint>
#include <string>

#include "flow/game_info.h"

// What both programs take from their command lines.
struct GameRunOptions {
  std::string dir = ".";
  uint32_t seed = 1234;
  int32_t turns = 20;
  bool tick = true;        // --slicing tick|still: the BIOS tick moves on every read, or never
  int32_t idleSteps = 0;   // path-finder steps before every processing step
  int32_t stopAfter = -1;  // the last turn to process, -1 none
  bool resume = false;     // --continue: the game of the files in the directory
  int32_t language = 0;
  uint32_t firstGame = 0;  // a whole game of this seed first, in the same process
};

// Reads one of the shared options at argv[*i] (taking its value, advancing *i); false when the
// argument is none of them.
bool ParseGameRunOption(int argc, char** argv, int* i, GameRunOptions* o);

// Prints "error <reason>" and ends the program with status 2.
[[noreturn]] void RunFail(const char* reason);

// The headless backend, the test clock with the slicing, the directory (created, then made the
// working directory), the game directory as the data directory, and the subsystems the model
// needs, without the screen, the mouse and the sound.
void PrepareGameRun(const GameRunOptions& o);

// The id of the game a run of the seed plays.
uint32_t RunGameId(uint32_t seed);
// Fills what every run's new game holds: id, turn 0, this program's save version, a network
// game with the seed as its starting seed, the turn limit and no winning score; every seat's id
// is its index and its turn is waiting.
void FinishNewGame(GameInfo* info, const GameRunOptions& o);
// Lists the game and makes it the current one, with this machine processing it.
void OpenGame(const GameInfo& info);
// Opens the game of the files in the directory (its turn file names the id).
void ResumeGame(uint32_t seed);
// Leaves nothing of a finished game behind, as the game list does when the program returns to
// it, so that another game may follow in the same process.
void CloseGame();

// The file of the game with the extension (".GU5", ".TU5").
std::string GameFileOf(uint32_t id, const char* extension);

// Watches the processing of one turn: told before and after every processing step.
class TurnWatcher {
 public:
  virtual ~TurnWatcher() = default;
  virtual void BeforeStep(int32_t /*turn*/) {}
  virtual void AfterStep(int32_t /*turn*/) {}
};

// Processes the current game's turn, one step per frame, with the idle path-finder steps
// before every step; fails when the turn does not end. Returns the turn processed.
int32_t ProcessOneTurn(const GameRunOptions& o, TurnWatcher* watcher);
// The checks after every turn (files, record, CRC, the model live and read back); a failure
// ends the run. The model is then the one read back from the files.
void CheckTurn(int32_t turnBefore);
// Whether another turn is to be processed: the game is not over and the stop is not passed.
bool MoreTurns(const GameRunOptions& o);

// Notices, step by step, when a fought battle's outcome stands in its record: while this
// machine is at node state 10 and has not applied it yet, one step of the battle phase after
// the one in which the battle was fought and written back. Step returns the battle's slot then,
// else -1.
class BattleOutcomeWatch {
 public:
  int32_t Step();

 private:
  bool inOutcome_ = false;
};

// The resident set's peak of this process in kilobytes (0 when it cannot be read).
int64_t PeakMemoryKb();
