// The self-play tool's gates, each a game of four computer seats started as separate
// processes: the same seed gives the same saved game turn after turn in another process, with
// the computer turns sliced by a BIOS tick that never moves, after a restart from the files,
// and in a process that has just played another game; every run ends with status 0, so no
// computer turn took more than 100,000 unit passes and no hand-in was refused (and, in the
// sanitizer build, nothing was reported).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/harness_run.h"
#include "tests/support/selfplay/seat_report.h"

namespace {

constexpr int kTurns = 30;
constexpr int kReportedSeats = 4;  // three European seats and the natives; the observer is not reported

std::string Game(unsigned seed) {
  return "--seed " + std::to_string(seed) + " --turns " + std::to_string(kTurns) +
         " --seats 3 --natives 1";
}

HarnessRun Selfplay(const std::string& dir, const std::string& options) {
  return RunGameProgram(TARVELON_SELFPLAY_PATH, dir, options);
}

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const char* prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::stringstream in(line);
  std::vector<std::string> out;
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  return out;
}

std::string Last(const HarnessRun& r) { return r.lines.empty() ? "" : r.lines.back(); }

enum class Variant { kSecondProcess, kStillSlicing, kRestartAtFifteen, kAfterAnotherGame };

struct GateCase {
  const char* name;
  unsigned seed;
  Variant variant;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name << " seed " << c.seed; }

class SelfplayGate : public ScratchDirTest, public ::testing::WithParamInterface<GateCase> {
 protected:
  std::string Dir(const char* name) { return dir_ + "/" + name; }
};

TEST_P(SelfplayGate, GivesTheSameSavedGameEveryTurn) {
  const GateCase& c = GetParam();
  const std::string game = Game(c.seed);
  const HarnessRun straight = Selfplay(Dir("straight"), game + " --slicing tick");
  ASSERT_EQ(straight.status, 0) << Last(straight);
  const std::vector<std::string> crcs = FileLines(Dir("straight") + "/crc.txt");
  ASSERT_EQ(crcs.size(), size_t(kTurns));
  EXPECT_EQ(Starting(straight.lines, "turn "), crcs);

  std::vector<std::string> other;
  switch (c.variant) {
    case Variant::kSecondProcess: {
      const HarnessRun r = Selfplay(Dir("other"), game + " --slicing tick");
      ASSERT_EQ(r.status, 0) << Last(r);
      break;
    }
    case Variant::kStillSlicing: {
      const HarnessRun r = Selfplay(Dir("other"), game + " --slicing still");
      ASSERT_EQ(r.status, 0) << Last(r);
      break;
    }
    case Variant::kRestartAtFifteen: {
      const HarnessRun first = Selfplay(Dir("other"), game + " --stop-after 14");
      ASSERT_EQ(first.status, 0) << Last(first);
      ASSERT_EQ(FileLines(Dir("other") + "/crc.txt").size(), 15u);
      const HarnessRun rest = Selfplay(Dir("other"), game + " --continue");
      ASSERT_EQ(rest.status, 0) << Last(rest);
      break;
    }
    case Variant::kAfterAnotherGame: {
      const HarnessRun r = Selfplay(Dir("other"), game + " --first-game " + std::to_string(c.seed + 7));
      ASSERT_EQ(r.status, 0) << Last(r);
      break;
    }
  }
  EXPECT_EQ(FileLines(Dir("other") + "/crc.txt"), crcs);
  // The counters kept since the game started go on across the restart as in one run.
  const std::vector<std::string> rows = FileLines(Dir("straight") + "/seats.csv");
  const std::vector<std::string> otherRows = FileLines(Dir("other") + "/seats.csv");
  ASSERT_EQ(otherRows.size(), rows.size());
  for (size_t i = 1; i < rows.size(); ++i) {
    SeatRow a, b;
    ASSERT_TRUE(ReadSeatCsvLine(rows[i], &a)) << rows[i];
    ASSERT_TRUE(ReadSeatCsvLine(otherRows[i], &b)) << otherRows[i];
    EXPECT_EQ(SeatCsvLine(a), SeatCsvLine(b)) << "row " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gates, SelfplayGate,
    ::testing::Values(GateCase{"SecondProcess", 4401, Variant::kSecondProcess},
                      GateCase{"StillSlicing", 4402, Variant::kStillSlicing},
                      GateCase{"RestartAtFifteen", 4401, Variant::kRestartAtFifteen},
                      GateCase{"AfterAnotherGame", 4403, Variant::kAfterAnotherGame}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

// A game in which the seats fight and propose agreements before its stop at turn 30: the battle
// reports and the agreements' answers move the computer players' attitudes, which their saved
// states keep. Played alone, after another such game in the same process, and stopped late and
// continued from its files, it saves the same game every turn.
class SelfplayLateGame : public ScratchDirTest {
 protected:
  std::string Dir(const char* name) { return dir_ + "/" + name; }
};

TEST_F(SelfplayLateGame, IsTheSameAloneAfterAnotherGameAndContinuedAfterBattles) {
  constexpr int kLateTurns = 40, kStop = 30;
  const std::string game = "--seed 18 --turns " + std::to_string(kLateTurns) + " --seats 3 --natives 1";
  const HarnessRun alone = Selfplay(Dir("alone"), game);
  ASSERT_EQ(alone.status, 0) << Last(alone);
  const std::vector<std::string> crcs = FileLines(Dir("alone") + "/crc.txt");
  ASSERT_EQ(crcs.size(), size_t(kLateTurns));
  int32_t battles = 0, proposed = 0;
  const std::vector<std::string> rows = FileLines(Dir("alone") + "/seats.csv");
  for (size_t i = 1; i < rows.size(); ++i) {
    SeatRow row;
    ASSERT_TRUE(ReadSeatCsvLine(rows[i], &row)) << rows[i];
    if (row.turn > kStop) continue;
    battles = std::max(battles, row.battlesWon + row.battlesLost);
    proposed = std::max(proposed, row.agreementsProposed);
  }
  EXPECT_GT(battles, 0) << "battles before the stop";
  EXPECT_GT(proposed, 0) << "agreements before the stop";
  // The native seat (the last row) has people and buildings at the end.
  const std::vector<std::string> header = Fields(rows[0]), native = Fields(rows.back());
  ASSERT_EQ(header.size(), native.size());
  std::string nation;
  long long population = 0, buildings = 0;
  for (size_t k = 0; k < header.size(); ++k) {
    if (header[k] == "nation") nation = native[k];
    if (header[k] == "population") population = std::stoll(native[k]);
    if (header[k].rfind("buildings_", 0) == 0) buildings += std::stoll(native[k]);
  }
  EXPECT_EQ(nation, "5");
  EXPECT_GT(population, 0);
  EXPECT_GT(buildings, 0);

  const HarnessRun after = Selfplay(Dir("after"), game + " --first-game 13");
  ASSERT_EQ(after.status, 0) << Last(after);
  EXPECT_EQ(FileLines(Dir("after") + "/crc.txt"), crcs);

  const HarnessRun first = Selfplay(Dir("split"), game + " --stop-after " + std::to_string(kStop - 1));
  ASSERT_EQ(first.status, 0) << Last(first);
  ASSERT_EQ(FileLines(Dir("split") + "/crc.txt").size(), size_t(kStop));
  const HarnessRun rest = Selfplay(Dir("split"), game + " --continue");
  ASSERT_EQ(rest.status, 0) << Last(rest);
  EXPECT_EQ(FileLines(Dir("split") + "/crc.txt"), crcs);
}

// A game of two European seats played in a process that has just played one of five saves the
// same game every turn as in a fresh process: nothing of the bigger game's seats is left for the
// smaller game.
class SelfplayAfterABiggerGame : public ScratchDirTest {
 protected:
  std::string Dir(const char* name) { return dir_ + "/" + name; }
};

TEST_F(SelfplayAfterABiggerGame, IsTheGameOfAFreshProcess) {
  const std::string game = "--seed 4407 --turns 6 --seats 2 --natives 1";
  const HarnessRun alone = Selfplay(Dir("alone"), game);
  ASSERT_EQ(alone.status, 0) << Last(alone);
  const HarnessRun after = Selfplay(Dir("after"), game + " --first-game 4408 --first-seats 5");
  ASSERT_EQ(after.status, 0) << Last(after);
  EXPECT_EQ(FileLines(Dir("after") + "/crc.txt"), FileLines(Dir("alone") + "/crc.txt"));
}

// The report: one row per reported seat and turn under the header, every row as long as the
// header, the observer never among them, the turns in order and the computer seats played.
class SelfplayReport : public ScratchDirTest {};

TEST_F(SelfplayReport, HoldsOneRowPerComputerSeatAndTurn) {
  constexpr int kShortTurns = 6;
  const HarnessRun r =
      Selfplay(dir_, "--seed 4404 --turns " + std::to_string(kShortTurns) + " --seats 3 --natives 1");
  ASSERT_EQ(r.status, 0) << Last(r);
  ASSERT_EQ(Starting(r.lines, "peak memory ").size(), 1u);
  const std::vector<std::string> lines = FileLines(dir_ + "/seats.csv");
  ASSERT_EQ(lines.size(), size_t(1 + kShortTurns * kReportedSeats));
  EXPECT_EQ(lines[0], SeatCsvHeader());
  const size_t columns = std::count(lines[0].begin(), lines[0].end(), ',');
  int32_t playedTurns = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(size_t(std::count(lines[i].begin(), lines[i].end(), ',')), columns) << lines[i];
    SeatRow row;
    ASSERT_TRUE(ReadSeatCsvLine(lines[i], &row)) << lines[i];
    EXPECT_EQ(row.seat, int32_t((i - 1) % kReportedSeats));
    EXPECT_EQ(row.turn, int32_t((i - 1) / kReportedSeats) + 1);
  }
  // From the first played turn on, every computer seat's player ran its planning passes and
  // left its state.
  for (size_t i = 1 + kReportedSeats; i < lines.size(); ++i) {
    std::stringstream in(lines[i]);
    std::vector<std::string> header, values;
    for (std::string f; std::getline(in, f, ',');) values.push_back(f);
    std::stringstream h(lines[0]);
    for (std::string f; std::getline(h, f, ',');) header.push_back(f);
    auto value = [&](const char* name) {
      for (size_t k = 0; k < header.size(); ++k)
        if (header[k] == name) return std::stoll(values[k]);
      ADD_FAILURE() << "no column " << name;
      return -1LL;
    };
    EXPECT_GT(value("passes"), 0) << lines[i];
    EXPECT_GT(value("ai_steps"), 0) << lines[i];
    EXPECT_GT(value("unit_passes"), 0) << lines[i];
    EXPECT_GT(value("stream_bytes"), 0) << lines[i];
    EXPECT_GT(value("command_bytes"), 0) << lines[i];
    EXPECT_EQ(value("goals_type_15"), 1) << lines[i];  // the strategic planner
    ++playedTurns;
  }
  EXPECT_EQ(playedTurns, (kShortTurns - 1) * kReportedSeats);

  // After each turn's line, the processor time the turn took and the European seats' colonies
  // after it (the rows of a processed turn carry the turn that follows it).
  const std::vector<std::string> header = Fields(lines[0]);
  const auto column = [&](const char* name) {
    return size_t(std::find(header.begin(), header.end(), name) - header.begin());
  };
  std::map<int32_t, int32_t> colonies;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> values = Fields(lines[i]);
    ASSERT_LT(column("colonies"), values.size());
    if (std::stoi(values[column("nation")]) != 5)  // nation 5: the natives
      colonies[std::stoi(values[column("turn")]) - 1] += std::stoi(values[column("colonies")]);
  }
  const std::vector<std::string> costs = Starting(r.lines, "cost of turn ");
  ASSERT_EQ(costs.size(), size_t(kShortTurns));
  int32_t founded = 0;
  for (size_t i = 0; i < costs.size(); ++i) {
    int turn = -1, ms = -1, count = -1;
    ASSERT_EQ(std::sscanf(costs[i].c_str(), "cost of turn %d: cpu %d ms, %d colonies", &turn, &ms, &count), 3)
        << costs[i];
    EXPECT_EQ(turn, int(i));
    EXPECT_GE(ms, 0);
    EXPECT_EQ(count, colonies[turn]) << costs[i];
    founded = std::max(founded, count);
  }
  EXPECT_GT(founded, 0);  // the count is not 0 by default
}

// A computer turn over the limit of unit passes fails the run at once, after the turn's report.
TEST_F(SelfplayReport, AComputerTurnOverTheUnitPassLimitFailsTheRun) {
  const HarnessRun r = Selfplay(dir_, "--seed 4404 --turns 6 --seats 3 --natives 1 --unit-pass-limit 5");
  EXPECT_EQ(WEXITSTATUS(r.status), 3);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(Last(r).rfind("gate seat 0 took more than 5 unit passes in turn 1", 0), 0u) << Last(r);
  // The new game's turn plays no seat; the first played turn is reported, and the run stops.
  EXPECT_EQ(Starting(r.lines, "turn ").size(), 2u);
  EXPECT_EQ(FileLines(dir_ + "/seats.csv").size(), size_t(1 + 2 * kReportedSeats));
}

TEST_F(SelfplayReport, RefusesABadCommandLine) {
  for (const char* options : {"--turns 5", "--seed 1", "--seed 1 --turns 5 --seats 6",
                              "--seed 1 --turns 5 --difficulty 5", "--seed 1 --turns 5 --bogus 1"}) {
    SCOPED_TRACE(options);
    const HarnessRun r = Selfplay(dir_, options);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(Last(r), "error bad command line");
  }
}

}  // namespace
