// Whole games of four computer seats played by their planning passes, in separate processes of
// the harness program: the seats' carriers explore from the first turn, and colonies founded
// for them grow through their seats' own building commands. Seat 0 of the template stays a
// human seat that hands in nothing, since a game without a living human seat ends at the
// elimination test of turn 8. Each game saves the same games (and prints the same reports)
// in two processes, with either slicing of the computer turns, and after a restart from the
// files.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/harness_run.h"

namespace {

constexpr char kSeats[] = "--scenario default.bu5 --keep-humans --seat-limit 5 ";
constexpr int kComputerSeats[] = {1, 2, 3, 4};
constexpr int kAutomaticOrder = 6;
constexpr int kFirstVoyageTurns = 4;

struct PlanningGame {
  const char* name;
  std::string options;
  int turns;
  int restartAfter;  // the last turn of the first run; the second goes on from the files
};

void PrintTo(const PlanningGame& game, std::ostream* out) { *out << game.name; }

const PlanningGame kExploring{"Exploring", std::string(kSeats) + "--seed 9 --turns 15 --show-explorers",
                              15, 7};
// On seed 9 every fixture colony grows; on some seeds natives destroy a young colony, or a
// seat spends on its garrison and leaves its colony at level 1.
const PlanningGame kColonies{
    "Colonies", std::string(kSeats) + "--seed 9 --turns 30 --colony-fixture --show-colonies", 30, 14};

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The report lines that follow each "turn T" line, up to the next one, by turn.
std::map<int, std::vector<std::string>> ByTurn(const std::vector<std::string>& lines) {
  std::map<int, std::vector<std::string>> out;
  int turn = -1;
  for (const std::string& l : lines) {
    if (l.rfind("turn ", 0) == 0) {
      turn = std::stoi(l.substr(5));
      continue;
    }
    if (turn >= 0) out[turn].push_back(l);
  }
  return out;
}

// The words of a line after the word, as numbers (none when the word is missing).
std::vector<int> NumbersAfter(const std::string& line, const std::string& word) {
  const size_t at = line.find(" " + word + " ");
  if (at == std::string::npos) return {};
  std::istringstream in(line.substr(at + word.size() + 2));
  std::vector<int> out;
  for (int n; in >> n;) out.push_back(n);
  return out;
}

int NumberAfter(const std::string& line, const std::string& word) {
  const std::vector<int> n = NumbersAfter(line, word);
  return n.empty() ? -1 : n.front();
}

class PlanningGames : public ScratchDirTest, public ::testing::WithParamInterface<PlanningGame> {
 protected:
  std::string Dir(const char* name) { return dir_ + "/" + name; }
  HarnessRun Run(const char* dir, const std::string& extra = "") {
    return RunHarnessProgram(Dir(dir), GetParam().options + extra);
  }
};

TEST_P(PlanningGames, TwoProcessesSaveTheSameGames) {
  const HarnessRun a = Run("a");
  ASSERT_EQ(a.status, 0) << (a.lines.empty() ? "" : a.lines.back());
  EXPECT_EQ(Starting(a.lines, "turn ").size(), size_t(GetParam().turns + 1));
  const HarnessRun b = Run("b");
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(a.lines, b.lines);
}

TEST_P(PlanningGames, TheSlicingOfTheComputerTurnsChangesNothing) {
  const HarnessRun tick = Run("tick", " --slicing tick");
  ASSERT_EQ(tick.status, 0) << (tick.lines.empty() ? "" : tick.lines.back());
  const HarnessRun still = Run("still", " --slicing still");
  EXPECT_EQ(still.status, 0);
  EXPECT_EQ(still.lines, tick.lines);
}

TEST_P(PlanningGames, ARestartFromTheFilesGoesOnAsOnePlayedStraight) {
  const HarnessRun straight = Run("straight");
  ASSERT_EQ(straight.status, 0) << (straight.lines.empty() ? "" : straight.lines.back());
  const HarnessRun first = Run("split", " --stop-after " + std::to_string(GetParam().restartAfter));
  ASSERT_EQ(first.status, 0) << (first.lines.empty() ? "" : first.lines.back());
  EXPECT_EQ(Starting(first.lines, "turn ").size(), size_t(GetParam().restartAfter + 1));
  const HarnessRun second = Run("split", " --continue");
  ASSERT_EQ(second.status, 0) << (second.lines.empty() ? "" : second.lines.back());
  std::vector<std::string> joined = first.lines;
  joined.insert(joined.end(), second.lines.begin(), second.lines.end());
  EXPECT_EQ(joined, straight.lines);
}

INSTANTIATE_TEST_SUITE_P(Games, PlanningGames, ::testing::Values(kExploring, kColonies),
                         [](const ::testing::TestParamInfo<PlanningGame>& info) {
                           return std::string(info.param.name);
                         });

class PlanningGame15 : public ScratchDirTest {};

// Every seat's first leader is taken by the standing request for carriers and explores: its
// seat hands it in with the automatic order that the explore action gives in the first played
// turn, it sails on through the seat's first landing while the cells its seat has seen grow with
// every turn, and the seat sees more afterwards too. The planner may then hold the carrier (a
// scout voyage waits at the coast for its scout).
TEST_F(PlanningGame15, EverySeatsCarrierExploresAndItsSeatSeesMoreEveryTurn) {
  const HarnessRun r = RunHarnessProgram(dir_ + "/g", kExploring.options);
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
  const std::map<int, std::vector<std::string>> turns = ByTurn(r.lines);
  ASSERT_EQ(turns.size(), 16u);
  for (int seat : kComputerSeats) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    const std::string prefix = "seat " + std::to_string(seat) + " ";
    int seenBefore = -1, seenAfterVoyage = -1;
    std::vector<int> cellBefore;
    for (const auto& [turn, lines] : turns) {
      SCOPED_TRACE("turn " + std::to_string(turn));
      const std::vector<std::string> seat_lines = Starting(lines, prefix);
      ASSERT_EQ(seat_lines.size(), 1u);
      const std::string& line = seat_lines.front();
      ASSERT_NE(NumberAfter(line, "carrier"), -1) << line;
      const int seen = NumberAfter(line, "seen");
      const std::vector<int> cell = NumbersAfter(line, "cell");
      if (turn == 1) {
        EXPECT_EQ(NumberAfter(line, "order"), kAutomaticOrder) << line;
      }
      EXPECT_GE(seen, seenBefore) << line;
      if (turn >= 1 && turn <= kFirstVoyageTurns) {
        EXPECT_GT(seen, seenBefore) << line;
        EXPECT_NE(cell, cellBefore) << line;
      }
      if (turn == kFirstVoyageTurns) seenAfterVoyage = seen;
      seenBefore = seen;
      cellBefore = cell;
    }
    EXPECT_GT(seenBefore, seenAfterVoyage) << "the seat's explorers see more after the voyage";
  }
}

class PlanningGame30 : public ScratchDirTest {};

// Every seat starts with one level-1 colony that holds only its town hall; after 30 turns that
// colony has reached level 2 and holds producers of three commodities, housing and a defence
// building, all placed and upgraded by its seat's own commands.
TEST_F(PlanningGame30, EveryColonyGrowsThroughItsSeatsCommands) {
  const HarnessRun r = RunHarnessProgram(dir_ + "/g", kColonies.options);
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
  const std::map<int, std::vector<std::string>> turns = ByTurn(r.lines);
  ASSERT_EQ(turns.size(), 31u);
  // The fixture's colonies, printed after turn 0's orders.
  const std::vector<std::string> founded = Starting(turns.at(0), "colony ");
  ASSERT_EQ(founded.size(), 4u);
  for (const std::string& l : founded) {
    EXPECT_EQ(NumberAfter(l, "level"), 1) << l;
    EXPECT_EQ(NumberAfter(l, "buildings"), 1) << l;
  }
  // The seats' own planners may have founded more colonies by then; the fixture's are followed.
  const std::vector<std::string> last = Starting(turns.at(30), "colony ");
  ASSERT_GE(last.size(), 4u);
  for (int seat : kComputerSeats) {
    SCOPED_TRACE("seat " + std::to_string(seat));
    const std::string owner = " owner " + std::to_string(seat) + " ";
    std::string id;
    for (const std::string& l : founded)
      if (l.find(owner) != std::string::npos) id = l.substr(0, l.find(owner));
    ASSERT_FALSE(id.empty());
    std::string colony;
    for (const std::string& l : last)
      if (l.rfind(id + owner, 0) == 0) colony = l;
    ASSERT_FALSE(colony.empty());
    EXPECT_GE(NumberAfter(colony, "level"), 2) << colony;
    EXPECT_GE(NumberAfter(colony, "producers"), 3) << colony;
    EXPECT_GE(NumberAfter(colony, "housing"), 1) << colony;
    EXPECT_GE(NumberAfter(colony, "military"), 1) << colony;
    int placed = 0, upgraded = 0;
    for (const auto& [turn, lines] : turns)
      for (const std::string& l : Starting(lines, "orders " + std::to_string(turn) + " seat " +
                                                      std::to_string(seat) + " ")) {
        placed += NumberAfter(l, "place");
        upgraded += NumberAfter(l, "upgrade");
      }
    // Every building beside the town hall came from a placing command, and the town hall
    // reached its level through an upgrade.
    EXPECT_GE(placed, NumberAfter(colony, "buildings") - 1) << colony;
    EXPECT_GE(upgraded, NumberAfter(colony, "level") - 1) << colony;
  }
}

}  // namespace
