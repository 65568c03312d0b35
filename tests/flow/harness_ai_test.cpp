// Whole games of four computer seats played by the computer player's turn driver (the
// harness checks every seat's saved state against its last command 33 after every turn), and the saved game is the same in separate processes, with either slicing of the computer turns, after a restart from the files and in
// a process that has just played another game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/harness_run.h"

namespace {

constexpr char kGame[] = "--seed 4141 --seats 4 --turns 10 --check-ai";

class HarnessAi : public ScratchDirTest {
 protected:
  std::string Dir(const char* name) { return dir_ + "/" + name; }
  static std::vector<std::string> Starting(const std::vector<std::string>& lines, const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

TEST_F(HarnessAi, FourComputerSeatsSaveTheirStatesAndAgreeInTwoProcesses) {
  const HarnessRun a = RunHarnessProgram(Dir("a"), kGame);
  ASSERT_EQ(a.status, 0) << (a.lines.empty() ? "" : a.lines.back());
  const HarnessRun b = RunHarnessProgram(Dir("b"), kGame);
  EXPECT_EQ(b.status, 0);
  // A game of computer seats only ends at the elimination test of turn 8.
  const size_t turns = Starting(a.lines, "turn ").size();
  EXPECT_EQ(turns, 9u);
  // Four seats' states after every turn, a planner's record from the first played turn on.
  EXPECT_EQ(Starting(a.lines, "ai ").size(), 4u * turns);
  EXPECT_EQ(Starting(a.lines, "ai 3 length 0").size(), 1u);
  EXPECT_EQ(Starting(a.lines, "ai 3 ").size(), turns);
  EXPECT_EQ(a.lines, b.lines);
}

TEST_F(HarnessAi, TheSlicingOfTheComputerTurnsChangesNothing) {
  const HarnessRun tick = RunHarnessProgram(Dir("tick"), std::string(kGame) + " --slicing tick");
  ASSERT_EQ(tick.status, 0) << (tick.lines.empty() ? "" : tick.lines.back());
  const HarnessRun still = RunHarnessProgram(Dir("still"), std::string(kGame) + " --slicing still");
  EXPECT_EQ(still.status, 0);
  EXPECT_EQ(still.lines, tick.lines);
}

TEST_F(HarnessAi, ARestartAtTurnFiveGoesOnAsOnePlayedStraight) {
  const HarnessRun straight = RunHarnessProgram(Dir("straight"), kGame);
  ASSERT_EQ(straight.status, 0) << (straight.lines.empty() ? "" : straight.lines.back());
  const HarnessRun first = RunHarnessProgram(Dir("split"), std::string(kGame) + " --stop-after 5");
  ASSERT_EQ(first.status, 0);
  const HarnessRun second = RunHarnessProgram(Dir("split"), std::string(kGame) + " --continue");
  ASSERT_EQ(second.status, 0) << (second.lines.empty() ? "" : second.lines.back());
  std::vector<std::string> joined = first.lines;
  joined.insert(joined.end(), second.lines.begin(), second.lines.end());
  EXPECT_EQ(joined, straight.lines);
}

TEST_F(HarnessAi, AnEarlierGameInTheSameProcessLeavesNothingBehind) {
  const HarnessRun fresh = RunHarnessProgram(Dir("fresh"), kGame);
  ASSERT_EQ(fresh.status, 0) << (fresh.lines.empty() ? "" : fresh.lines.back());
  const HarnessRun after = RunHarnessProgram(Dir("after"), std::string(kGame) + " --first-game 977");
  ASSERT_EQ(after.status, 0) << (after.lines.empty() ? "" : after.lines.back());
  EXPECT_EQ(after.lines, fresh.lines);
}

}  // namespace
