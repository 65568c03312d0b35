// Whole games of computer seats in separate processes of the harness program: the saved game
// of every turn must be the same whatever the process, the slicing of the computer turns, a
// restart from the files or the language. The harness checks the files after every turn
// itself and fails with a reason when a check does not hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/harness_run.h"

namespace {
HarnessRun RunHarness(const std::string& dir, const std::string& options) {
  return RunHarnessProgram(dir, options);
}

class HarnessGame : public ScratchDirTest {
 protected:
  std::string Dir(const char* name) { return dir_ + "/" + name; }
};

constexpr char kGame[] = "--seed 4242 --seats 3 --turns 4";

TEST_F(HarnessGame, TwoProcessesSaveTheSameGameEveryTurnAndTheGameEndsAtItsLimit) {
  const HarnessRun a = RunHarness(Dir("a"), kGame);
  const HarnessRun b = RunHarness(Dir("b"), kGame);
  ASSERT_EQ(a.status, 0) << (a.lines.empty() ? "" : a.lines.back());
  EXPECT_EQ(b.status, 0);
  ASSERT_EQ(a.lines.size(), 5u);  // turns 0..4: the game is over once turn 4 is processed
  EXPECT_EQ(a.lines.front().rfind("turn 0 crc ", 0), 0u);
  EXPECT_EQ(a.lines.back().rfind("turn 4 crc ", 0), 0u);
  EXPECT_EQ(a.lines, b.lines);
}

TEST_F(HarnessGame, SlicingAndIdlePathStepsChangeNothing) {
  const HarnessRun base = RunHarness(Dir("base"), std::string(kGame) + " --slicing tick");
  ASSERT_EQ(base.status, 0);
  const char* variants[] = {"--slicing still", "--slicing tick --idle-steps 3",
                            "--slicing still --idle-steps 3"};
  int n = 0;
  for (const char* v : variants) {
    SCOPED_TRACE(v);
    const HarnessRun r = RunHarness(Dir(("v" + std::to_string(n++)).c_str()), std::string(kGame) + " " + v);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, base.lines);
  }
}

TEST_F(HarnessGame, AGameContinuedFromItsFilesGoesOnAsOnePlayedStraight) {
  const std::string game = "--seed 777 --seats 2 --turns 6";
  const HarnessRun straight = RunHarness(Dir("straight"), game);
  ASSERT_EQ(straight.status, 0);
  ASSERT_EQ(straight.lines.size(), 7u);
  const HarnessRun first = RunHarness(Dir("split"), game + " --stop-after 2");
  ASSERT_EQ(first.status, 0);
  const HarnessRun second = RunHarness(Dir("split"), game + " --continue");
  ASSERT_EQ(second.status, 0);
  std::vector<std::string> joined = first.lines;
  joined.insert(joined.end(), second.lines.begin(), second.lines.end());
  EXPECT_EQ(joined, straight.lines);
}

TEST_F(HarnessGame, OtherLanguagesSaveTheSameGame) {
  const HarnessRun english = RunHarness(Dir("en"), std::string(kGame) + " --language english");
  ASSERT_EQ(english.status, 0);
  for (const char* language : {"french", "german"}) {
    SCOPED_TRACE(language);
    const HarnessRun r = RunHarness(Dir(language), std::string(kGame) + " --language " + language);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, english.lines);
  }
}

TEST_F(HarnessGame, ABadCommandLineFailsWithAReason) {
  const HarnessRun r = RunHarness(Dir("bad"), "--seats 9");
  EXPECT_NE(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back().rfind("error ", 0), 0u);
}
}  // namespace
