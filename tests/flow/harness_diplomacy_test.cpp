// The diplomacy of computer seats over whole turns, in separate processes of the harness
// program: a saved game of four seats in contact, one owing its mother country a demand that
// its colony pays and one holding another's waiting proposal, is processed to its end by two
// processes and by a third set to French (a game without a living person ends once the
// elimination turn, turn 8, is processed, so the first turn and seven more). All three must save the same game every turn and
// report the same diplomacy; the demand is paid in the first turn, and the proposal is
// accepted when it offers more than the level before, declined without a command otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/harness_run.h"

namespace {

constexpr char kGame[] = "--seed 4321 --seats 4 --turns 10";

class HarnessDiplomacy : public ScratchDirTest {
 protected:
  std::string Dir(const std::string& name) { return dir_ + "/" + name; }
  // The fixture game, saved once, then copied for each process.
  HarnessRun MakeFixture(const char* variant) {
    return RunHarnessProgram(Dir("fixture"), std::string(kGame) + " --stop-after 0 --diplomacy-fixture " +
                                                 variant);
  }
  HarnessRun Continue(const std::string& name, const std::string& options = "") {
    std::filesystem::copy(Dir("fixture"), Dir(name), std::filesystem::copy_options::recursive);
    return RunHarnessProgram(Dir(name), std::string(kGame) + " --continue --diplomacy-log " + options);
  }
  // The report lines of the first processed turn (up to its "turn 1" line).
  static std::vector<std::string> FirstTurn(const HarnessRun& run) {
    std::vector<std::string> out;
    for (const std::string& l : run.lines) {
      if (l.rfind("turn ", 0) == 0) break;
      out.push_back(l);
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static int CountTurns(const HarnessRun& run) {
    return int(std::count_if(run.lines.begin(), run.lines.end(),
                             [](const std::string& l) { return l.rfind("turn ", 0) == 0; }));
  }
};

TEST_F(HarnessDiplomacy, TheDemandIsPaidAndTheBetterProposalAcceptedAlikeInEveryProcess) {
  const struct {
    const char* variant;
    bool accepted;
  } cases[] = {{"accept", true}, {"decline", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    std::filesystem::remove_all(Dir("fixture"));
    const HarnessRun fixture = MakeFixture(c.variant);
    ASSERT_EQ(fixture.status, 0) << (fixture.lines.empty() ? "" : fixture.lines.back());
    ASSERT_FALSE(fixture.lines.empty());
    EXPECT_EQ(fixture.lines.back().rfind("fixture ", 0), 0u);

    const std::string prefix = std::string(c.variant) + "_";
    const HarnessRun a = Continue(prefix + "a");
    const HarnessRun b = Continue(prefix + "b");
    const HarnessRun french = Continue(prefix + "fr", "--language french");
    ASSERT_EQ(a.status, 0) << (a.lines.empty() ? "" : a.lines.back());
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(french.status, 0);
    EXPECT_EQ(CountTurns(a), 8);  // turns 1 to 8
    EXPECT_EQ(b.lines, a.lines);
    EXPECT_EQ(french.lines, a.lines);

    const std::vector<std::string> first = FirstTurn(a);
    EXPECT_TRUE(Has(first, "command 25 seat 0 demand 0 amount 100")) << testing::PrintToString(first);
    if (c.accepted) {
      EXPECT_TRUE(Has(first, "message 3003 seat 2 from 1 level 4")) << testing::PrintToString(first);
      EXPECT_TRUE(Has(first, "command 19 seat 2 from 1 to 2 level 4 state 3"))
          << testing::PrintToString(first);
      EXPECT_FALSE(Has(first, "message 3001 seat 2 from 1 level 4"));
    } else {
      EXPECT_TRUE(Has(first, "message 3001 seat 2 from 1 level 2")) << testing::PrintToString(first);
      for (const std::string& l : first)
        EXPECT_EQ(l.find("seat 2 from 1 to 2"), std::string::npos) << l;
      EXPECT_FALSE(Has(first, "message 3003 seat 2 from 1 level 2"));
    }
  }
}

}  // namespace
