// The self-play tool: plays a new game of the default scenario on the headless backend in which
// every seat is computer-run, from a seed and for a number of turns, and reports each seat's
// progress turn by turn.
//
// tarvelon-selfplay --seed S --turns N [--seats K] [--natives 0|1] [--difficulty D] [--dir DIR]
//                   [--slicing tick|still] [--idle-steps M] [--stop-after T] [--continue]
//                   [--first-game SEED] [--first-seats K] [--language english|french|german] [--world-size W]
//                   [--unit-pass-limit L] [--trace-goals SEAT] [--keep-winning-score]
//
// The game: the template's first K European seats (1..5, default 5) and, with --natives 1 (the
// default), its native seat, all of control type 3 with the template's names (none begins
// "Sys.", so every seat is played in turn processing as every machine plays it), at difficulty
// D (default the template's), with "Paper During Process" off; the files lie in DIR.
// The game's elimination test ends a game without a living human seat from turn 8 on, so one
// more seat, the last, is a human seat, "Observer": it gets the scenario's arrivals like any
// seat and hands in nothing, and it is left out of every report. --world-size plays on a world
// of that side instead of the template's. The game has no winning score unless
// --keep-winning-score keeps the scenario's, so that the game ends by its own rules (give
// --turns the scenario's turn limit for the whole of its rules).
//
// After every turn: the line "turn T crc XXXXXXXX" on the output and appended to DIR/crc.txt,
// then on the output "cost of turn T: cpu M ms, C colonies" (the processor time the turn's
// processing took, and the colonies of the European seats after it; bench/compare_server.sh
// reads it), and one row per reported seat appended to DIR/seats.csv (its columns: tests/support/selfplay/
// seat_report.h; the header is written when the file is new). At the end "peak memory K kB".
// --continue goes on with the game of the files in DIR and the counters of the last rows.
// --trace-goals prints the seat's goals and units to the error output at the end of each of its
// turns, for tuning the computer players.
//
// Exit 0 when the game ended or the requested turn or stop was reached; 2 when a turn's files
// or model are unsound (the harness's checks); 3 when a gate fails: a computer seat's turn took
// more than 100,000 unit passes (--unit-pass-limit: another limit, so that a test sees the gate
// fail), or a hand-in was refused ("gate <reason>").
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ai/ai_driver.h"
#include "engine/options.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/scenario_load.h"
#include "flow/turn_files.h"
#include "model/model_state.h"
#include "tests/support/harness_game/game_run.h"
#include "tests/support/host_relays.h"
#include "tests/support/selfplay/seat_report.h"

namespace {
constexpr int32_t kEuropeanSeats = 5;
constexpr uint8_t kNativeSeatNation = 5;
constexpr char kScenario[] = "default.bu5";

struct Options : GameRunOptions {
  int32_t seats = kEuropeanSeats;
  int32_t firstSeats = 0;  // the first game's European seats; 0: as the game's
  bool natives = true;
  int32_t difficulty = -1;  // the template's
  int32_t worldSize = 0;    // the template's
  int64_t unitPassLimit = kUnitPassLimit;
  int32_t traceSeat = -1;
  bool keepWinningScore = false;
};

bool ParseArgs(int argc, char** argv, Options* o) {
  bool seed = false, turns = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seed") seed = true;
    if (a == "--turns") turns = true;
    if (ParseGameRunOption(argc, argv, &i, o)) continue;
    if (a == "--keep-winning-score") {
      o->keepWinningScore = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const int value = std::atoi(argv[++i]);
    if (a == "--seats") o->seats = value;
    else if (a == "--first-seats") o->firstSeats = value;
    else if (a == "--natives") o->natives = value != 0;
    else if (a == "--difficulty") o->difficulty = value;
    else if (a == "--world-size") o->worldSize = value;
    else if (a == "--unit-pass-limit") o->unitPassLimit = value;
    else if (a == "--trace-goals") o->traceSeat = value;
    else return false;
  }
  return seed && turns && o->seed != 0 && o->turns >= 1 && o->seats >= 1 && o->seats <= kEuropeanSeats &&
         o->firstSeats >= 0 && o->firstSeats <= kEuropeanSeats &&
         o->difficulty >= -1 && o->difficulty <= 4 && o->worldSize >= 0 && o->worldSize <= 256 && o->unitPassLimit >= 1;
}

// The default scenario's game with the chosen seats, all computer-run, and the observer last.
GameInfo MakeGame(const Options& o) {
  GameInfo loaded{};
  if (LoadScenario(kScenario, &loaded) != 0) RunFail("scenario not loaded");
  GameInfo info = loaded;
  info.seatCount = 0;
  int32_t europeans = 0;
  const PlayerSeat* native = nullptr;
  for (int32_t i = 0; i < loaded.seatCount && i < kGameInfoSeats; ++i) {
    const PlayerSeat& seat = loaded.seats[i];
    if (seat.nation == kNativeSeatNation) {
      if (!native) native = &seat;
    } else if (europeans < o.seats) {
      info.seats[info.seatCount++] = seat;
      ++europeans;
    }
  }
  if (europeans < o.seats) RunFail("the scenario has fewer European seats");
  if (o.natives) {
    if (!native) RunFail("the scenario has no native seat");
    info.seats[info.seatCount++] = *native;
  }
  for (int32_t i = 0; i < info.seatCount; ++i) info.seats[i].type = kSeatComputer;
  PlayerSeat observer = info.seats[0];
  std::memset(observer.name, 0, sizeof observer.name);
  std::snprintf(observer.name, sizeof observer.name, "Observer");
  observer.type = kSeatHuman;
  info.seats[info.seatCount++] = observer;

  std::snprintf(info.name, sizeof info.name, "Selfplay %u", o.seed);
  info.settings.humanPlayers = 1;
  info.settings.computerPlayers = uint8_t(info.seatCount - 1);
  if (o.difficulty >= 0) info.settings.difficulty = int16_t(o.difficulty);
  if (o.worldSize > 0) info.settings.worldSize = o.worldSize;
  FinishNewGame(&info, o);
  if (o.keepWinningScore) info.settings.winningScore = loaded.settings.winningScore;
  return info;
}

// Tells the report of the end of every computer turn while it lives.
class AiTurnEndToReport : public AiHostRelay {
 public:
  explicit AiTurnEndToReport(SeatReport* report) : report_(report) {}
  void NoteAiTurnEnd(int32_t seat) override {
    report_->AiTurnEnded(seat);
    AiHostRelay::NoteAiTurnEnd(seat);
  }

 private:
  SeatReport* report_;
};

class ReportWatcher : public TurnWatcher {
 public:
  explicit ReportWatcher(SeatReport* report) : report_(report) {}
  void BeforeStep(int32_t) override { report_->BeforeStep(); }
  void AfterStep(int32_t) override { report_->AfterStep(); }

 private:
  SeatReport* report_;
};

// The processor time the process has used, user and system, in milliseconds.
int64_t ProcessCpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The reported seats: every seat but the observer.
int32_t ReportedSeats() { return CurrentGame()->seatCount - 1; }

// Plays until the game ends, the turn or the stop; with files, appends the reports. Returns
// the failed gate's reason, or empty.
std::string PlayGame(const Options& o, bool files) {
  SeatReport report(ReportedSeats(), o.unitPassLimit);
  report.TraceGoals(o.traceSeat);
  if (files && o.resume) {
    std::ifstream csv("seats.csv");
    std::string line;
    while (std::getline(csv, line)) {
      SeatRow row;
      if (ReadSeatCsvLine(line, &row)) report.Restore(row);
    }
    // The report takes the colonies and units standing now from the saved game, so that those
    // of the turns before are not counted again as new.
    if (LoadGame() != 0) RunFail("the game file does not read back");
  }
  report.StartGame();
  const AiTurnEndToReport turnEnds(&report);
  ReportWatcher watcher(&report);
  std::string failure;
  while (failure.empty() && MoreTurns(o) && CurrentGame()->turn < o.turns) {
    report.StartTurn(CurrentGame()->turn);
    const int64_t cpuBefore = ProcessCpuMs();
    const int32_t before = ProcessOneTurn(o, &watcher);
    const int64_t cpuMs = ProcessCpuMs() - cpuBefore;
    CheckTurn(before);
    const std::vector<SeatRow> rows = report.FinishTurn();
    failure = report.GateFailure();
    if (!files) continue;
    char line[64];
    std::snprintf(line, sizeof line, "turn %d crc %08X", before, CurrentGame()->crc);
    std::printf("%s\n", line);
    std::fflush(stdout);
    std::ofstream("crc.txt", std::ios::app) << line << "\n";
    int32_t colonies = 0;
    for (const SeatRow& row : rows)
      if (row.nation != kNativeSeatNation) colonies += row.colonies;
    std::printf("cost of turn %d: cpu %lld ms, %d colonies\n", before, static_cast<long long>(cpuMs), colonies);
    std::fflush(stdout);
    const bool fresh = !std::ifstream("seats.csv").good();
    std::ofstream csv("seats.csv", std::ios::app);
    if (fresh) csv << SeatCsvHeader() << "\n";
    for (const SeatRow& row : rows) csv << SeatCsvLine(row) << "\n";
  }
  return failure;
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) RunFail("bad command line");
  PrepareGameRun(o);
  SetOption(kOptPaperDuringProcess, 0);

  if (o.firstGame != 0) {
    Options first = o;
    first.seed = o.firstGame;
    if (o.firstSeats != 0) first.seats = o.firstSeats;
    first.stopAfter = -1;
    first.resume = false;
    OpenGame(MakeGame(first));
    const std::string failure = PlayGame(first, false);
    if (!failure.empty()) {
      std::printf("gate %s\n", failure.c_str());
      return 3;
    }
    CloseGame();
  }
  if (o.resume) ResumeGame(o.seed);
  else OpenGame(MakeGame(o));

  const std::string failure = PlayGame(o, true);
  std::printf("peak memory %lld kB\n", static_cast<long long>(PeakMemoryKb()));
  if (!failure.empty()) {
    std::printf("gate %s\n", failure.c_str());
    std::fflush(stdout);
    return 3;
  }
  std::fflush(stdout);
  return 0;
}
