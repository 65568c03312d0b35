// Whole games of computer seats in separate processes of the harness program: the saved game
// of every turn must be the same whatever the process, the slicing of the computer turns, a
// restart from the files or the language. The harness checks the files after every turn
// itself and fails with a reason when a check does not hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/handle_file.h"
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

// The lines of a run that start with the prefix, in order.
std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The lines after the last "turn " line (what the run printed about the processed game).
std::vector<std::string> AfterLastTurn(const std::vector<std::string>& lines) {
  size_t at = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("turn ", 0) == 0) at = i + 1;
  return std::vector<std::string>(lines.begin() + std::ptrdiff_t(std::min(at, lines.size())), lines.end());
}

// The lines after the first line that starts with the prefix, up to the next "turn " line.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (in && l.rfind("turn ", 0) == 0) break;
    if (in) out.push_back(l);
    if (!in && l.rfind(prefix, 0) == 0) in = true;
  }
  return out;
}

// The lines without their amounts: which lots and colonies there are, and where.
std::vector<std::string> Places(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(l.substr(0, l.find(" amounts ")));
  return out;
}

std::vector<std::string> OfOwner(const std::vector<std::string>& lines, int owner) {
  std::vector<std::string> out;
  const std::string mark = " owner " + std::to_string(owner) + " ";
  for (const std::string& l : lines)
    if (l.find(mark) != std::string::npos) out.push_back(l);
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The one file of the directory with the extension (the game's own files are named by its id).
std::string FileWithExtension(const std::string& dir, const std::string& extension) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == extension) return e.path().filename().string();
  return {};
}

// A copy of a scrambled turn file whose game record names another CRC.
void WriteWithOtherCrc(const std::string& from, const std::string& to) {
  const int in = FileOpen(from.c_str(), kFileRead | kFileScrambled);
  ASSERT_GE(in, 0);
  std::vector<uint8_t> bytes(200000);
  const int32_t n = FileRead(in, bytes.data(), int32_t(bytes.size()));
  FileClose(in);
  ASSERT_GT(n, 63);
  bytes.resize(size_t(n));
  // "GAM " (8), the "TGAM" header (8), then the record, whose CRC lies at +43.
  ASSERT_EQ(std::string(reinterpret_cast<char*>(bytes.data()) + 8, 4), "TGAM");
  bytes[8 + 8 + 43] ^= 0x5A;
  const int out = FileOpen(to.c_str(), kFileWrite | kFileScrambled);
  ASSERT_GE(out, 0);
  ASSERT_EQ(FileWrite(out, bytes.data(), n), n);
  FileClose(out);
}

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

// Every shipped template runs ten turns with its ship arrivals; its human seats stay human
// seats that hand in nothing (with no human seat the game would end at turn 8).
class HarnessTemplate : public HarnessGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(HarnessTemplate, RunsTenTurnsWithItsArrivals) {
  const HarnessRun r =
      RunHarness(Dir("t"), std::string("--seed 31 --turns 10 --keep-humans --scenario ") + GetParam());
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
  const std::vector<std::string> turns = LinesStarting(r.lines, "turn ");
  ASSERT_EQ(turns.size(), 11u);
  EXPECT_EQ(turns.back().rfind("turn 10 crc ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Templates, HarnessTemplate,
                         ::testing::Values("tutorial.bu5", "island.bu5", "natives.bu5", "survivor.bu5",
                                           "raidvale.bu5", "default.bu5", "multi.bu5", "custom.bu5"));

TEST_F(HarnessGame, AGameWithoutHumanSeatsEndsAtTheEliminationTest) {
  const HarnessRun r = RunHarness(Dir("all"), "--seed 31 --turns 10 --scenario multi.bu5");
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
  const std::vector<std::string> turns = LinesStarting(r.lines, "turn ");
  ASSERT_FALSE(turns.empty());
  EXPECT_EQ(turns.back().rfind("turn 8 crc ", 0), 0u) << turns.back();
}

// Two machines by files: each process plays its own human seat of "multi.bu5" by the built-in
// script and hands in; the turn files are exchanged as ".MU5" and merged; both then process
// the turn and save the same game, in which every lot stands where its seat put it.
constexpr char kMulti[] = "--scenario multi.bu5 --seed 99 --turns 1";

TEST_F(HarnessGame, TwoMachinesByFilesSaveTheSameGameWithTheScriptedMoves) {
  const std::string a = Dir("a"), b = Dir("b");
  const HarnessRun a1 = RunHarness(a, std::string(kMulti) + " --script-seat 0 --stop-after 0");
  const HarnessRun b1 = RunHarness(b, std::string(kMulti) + " --script-seat 1 --stop-after 0");
  ASSERT_EQ(a1.status, 0) << (a1.lines.empty() ? "" : a1.lines.back());
  ASSERT_EQ(b1.status, 0) << (b1.lines.empty() ? "" : b1.lines.back());
  EXPECT_EQ(LinesStarting(a1.lines, "turn "), LinesStarting(b1.lines, "turn "));
  ASSERT_EQ(LinesStarting(a1.lines, "handed in").size(), 1u);
  ASSERT_EQ(LinesStarting(b1.lines, "handed in").size(), 1u);
  // What each seat holds on its own machine before the hand-in.
  const std::vector<std::string> played0 = OfOwner(Section(a1.lines, "played seat 0"), 0);
  const std::vector<std::string> played1 = OfOwner(Section(b1.lines, "played seat 1"), 1);
  ASSERT_FALSE(played0.empty());
  ASSERT_EQ(LinesStarting(played1, "colony ").size(), 1u);  // seat 1 founded with its moved lot

  const std::string turnFile = FileWithExtension(a, ".TU5");
  ASSERT_FALSE(turnFile.empty());
  const std::string received = turnFile.substr(0, turnFile.size() - 4) + ".MU5";
  std::filesystem::copy_file(a + "/" + turnFile, b + "/" + received);
  std::filesystem::copy_file(b + "/" + turnFile, a + "/" + received);

  const HarnessRun a2 = RunHarness(a, std::string(kMulti) + " --script-seat 0 --continue");
  const HarnessRun b2 = RunHarness(b, std::string(kMulti) + " --script-seat 1 --continue");
  ASSERT_EQ(a2.status, 0) << (a2.lines.empty() ? "" : a2.lines.back());
  ASSERT_EQ(b2.status, 0) << (b2.lines.empty() ? "" : b2.lines.back());
  EXPECT_EQ(LinesStarting(a2.lines, "merge "), std::vector<std::string>{"merge " + received + " 1"});
  EXPECT_EQ(LinesStarting(b2.lines, "merge "), std::vector<std::string>{"merge " + received + " 1"});
  const std::vector<std::string> turns = LinesStarting(a2.lines, "turn ");
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns, LinesStarting(b2.lines, "turn "));
  // Rebuilt from the saved game and the merged commands, each seat's lots and colony are as
  // its player left them, with the same amounts, none added or lost.
  const std::vector<std::string> rebuilt = Section(a2.lines, "rebuilt turn 1");
  EXPECT_EQ(rebuilt, Section(b2.lines, "rebuilt turn 1"));
  EXPECT_EQ(OfOwner(rebuilt, 0), played0);
  EXPECT_EQ(OfOwner(rebuilt, 1), played1);
  // After the end-of-turn update (which works the colony's store) both machines hold the same,
  // and every lot is still where its seat put it.
  const std::vector<std::string> after = AfterLastTurn(a2.lines);
  EXPECT_EQ(after, AfterLastTurn(b2.lines));
  EXPECT_EQ(Places(OfOwner(after, 0)), Places(played0));
  EXPECT_EQ(Places(OfOwner(after, 1)), Places(played1));
}

TEST_F(HarnessGame, ReceivedTurnsOfAnotherGameOrAnotherSavedGameLeaveTheLocalFiles) {
  const std::string c = Dir("c"), other = Dir("other");
  ASSERT_EQ(RunHarness(c, std::string(kMulti) + " --script-seat 1 --stop-after 0").status, 0);
  ASSERT_EQ(RunHarness(other, "--seed 5 --seats 2 --turns 3 --stop-after 0").status, 0);
  const std::string turnFile = FileWithExtension(c, ".TU5"), gameFile = FileWithExtension(c, ".GU5");
  ASSERT_FALSE(turnFile.empty());
  std::filesystem::copy_file(other + "/" + FileWithExtension(other, ".TU5"), c + "/OTHER.MU5");
  WriteWithOtherCrc(c + "/" + turnFile, c + "/SAME.MU5");
  const std::string turnBefore = Bytes(c + "/" + turnFile), gameBefore = Bytes(c + "/" + gameFile);

  const HarnessRun r = RunHarness(c, std::string(kMulti) + " --script-seat 1 --continue --stop-after 0");
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
  EXPECT_EQ(LinesStarting(r.lines, "merge "),
            (std::vector<std::string>{"merge OTHER.MU5 2", "merge SAME.MU5 2"}));  // neither taken
  EXPECT_EQ(Bytes(c + "/" + turnFile), turnBefore);
  EXPECT_EQ(Bytes(c + "/" + gameFile), gameBefore);
  // Nor is anything written beside them: the copies into "CRC" are the conflict box's.
  EXPECT_FALSE(std::filesystem::exists(c + "/CRC"));
}

TEST_F(HarnessGame, ABadCommandLineFailsWithAReason) {
  const HarnessRun r = RunHarness(Dir("bad"), "--seats 9");
  EXPECT_NE(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back().rfind("error ", 0), 0u);
  // A script seat needs a template, and one of its human seats.
  for (const char* options : {"--script-seat 0", "--scenario multi.bu5 --script-seat 3 --turns 1"}) {
    SCOPED_TRACE(options);
    const HarnessRun s = RunHarness(Dir("bad"), options);
    EXPECT_NE(s.status, 0);
    ASSERT_FALSE(s.lines.empty());
    EXPECT_EQ(s.lines.back().rfind("error ", 0), 0u);
  }
}

// The phases each turn's steps run in: a new game is created (1) and goes on to the update
// (5) and the battles with the completion (6); a later turn first plays the computer seats
// (2) and rebuilds the turn from its files (3, with 4 in the same step).
TEST_F(HarnessGame, PhaseSequencesOfNewGamesAndLaterTurns) {
  struct Case {
    const char* options;
    std::vector<std::string> phases;
  };
  const Case cases[] = {
      {"--seed 4242 --seats 2 --turns 2", {"phases 0: 1 5 6", "phases 1: 2 3 5 6", "phases 2: 2 3 5 6"}},
      {"--seed 5 --turns 1 --scenario multi.bu5 --keep-humans", {"phases 0: 1 5 6", "phases 1: 2 3 5 6"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const HarnessRun r =
        RunHarness(Dir(("p" + std::to_string(n++)).c_str()), std::string(c.options) + " --show-phases");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(LinesStarting(r.lines, "phases "), c.phases);
  }
}
// Battles of computer sides: once turn 0 is processed every seat of the template holds a
// colony of level 4 at odds with its mother country (the harness's battle fixture); the
// mother country's raids are fought by the battle phase as auto battles through the battle
// AI, and each is reported with the outcome written back into its record.
constexpr char kBattleGame[] = "--seed 4 --turns 8 --scenario multi.bu5 --battle-fixture --show-battles";

// The turn and battle lines of a run, what the saved games and the fought battles were.
std::vector<std::string> TurnsAndBattles(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("turn ", 0) == 0 || l.rfind("battle ", 0) == 0) out.push_back(l);
  return out;
}

TEST_F(HarnessGame, BattlesOfComputerSidesAreFoughtAndTheirOutcomesWrittenBack) {
  const HarnessRun a = RunHarness(Dir("a"), kBattleGame);
  ASSERT_EQ(a.status, 0) << (a.lines.empty() ? "" : a.lines.back());
  const std::vector<std::string> battles = LinesStarting(a.lines, "battle ");
  ASSERT_GE(battles.size(), 3u);
  EXPECT_EQ(a.lines.back(), "battles fought " + std::to_string(battles.size()));
  bool otherThanGiveUp = false;
  for (const std::string& line : battles) {
    int turn = 0, slot = 0, status = 0, turns = 0;
    unsigned outcomeA = 0, outcomeB = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "battle %d slot %d status %d turns %d outcome %x %x", &turn, &slot,
                          &status, &turns, &outcomeA, &outcomeB),
              6)
        << line;
    // Won by a side, with the loser's withdrawal or loss of every piece in its flags.
    EXPECT_TRUE(status == 4 || status == 5) << line;
    EXPECT_NE(outcomeA | outcomeB, 0u) << line;
    otherThanGiveUp = otherThanGiveUp || status != 5;
  }
  EXPECT_TRUE(otherThanGiveUp) << "not every battle ends in side A's give-up";
  // A second process fights the same battles and saves the same game every turn.
  const HarnessRun b = RunHarness(Dir("b"), kBattleGame);
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.lines, a.lines);
}

TEST_F(HarnessGame, AGameWithBattlesIsTheSameWhateverTheSlicingOrTheLanguage) {
  const HarnessRun base = RunHarness(Dir("base"), kBattleGame);
  ASSERT_EQ(base.status, 0) << (base.lines.empty() ? "" : base.lines.back());
  const char* variants[] = {"--slicing still", "--slicing tick --idle-steps 3", "--slicing still --idle-steps 3",
                            "--language french", "--language german"};
  int n = 0;
  for (const char* v : variants) {
    SCOPED_TRACE(v);
    const HarnessRun r =
        RunHarness(Dir(("v" + std::to_string(n++)).c_str()), std::string(kBattleGame) + " " + v);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, base.lines);
  }
}

TEST_F(HarnessGame, AGameWithBattlesContinuedFromItsFilesGoesOnAsOnePlayedStraight) {
  const HarnessRun straight = RunHarness(Dir("straight"), kBattleGame);
  ASSERT_EQ(straight.status, 0) << (straight.lines.empty() ? "" : straight.lines.back());
  // Early, and late once battles have been fought and reported to the computer seats.
  for (int stop : {2, 5}) {
    SCOPED_TRACE(stop);
    const std::string dir = Dir(("split" + std::to_string(stop)).c_str());
    const HarnessRun first = RunHarness(dir, std::string(kBattleGame) + " --stop-after " + std::to_string(stop));
    ASSERT_EQ(first.status, 0);
    const HarnessRun second = RunHarness(dir, std::string(kBattleGame) + " --continue");
    ASSERT_EQ(second.status, 0) << (second.lines.empty() ? "" : second.lines.back());
    std::vector<std::string> joined = TurnsAndBattles(first.lines);
    const std::vector<std::string> rest = TurnsAndBattles(second.lines);
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_EQ(joined, TurnsAndBattles(straight.lines));
    const bool late = stop > 2;
    EXPECT_FALSE(LinesStarting(late ? first.lines : rest, "battle ").empty())
        << (late ? "battles before the stop" : "the continued run fights battles too");
  }
}

// A game with battles played after another one in the same process (whose battles were
// reported too) saves the same games as when played alone.
TEST_F(HarnessGame, AGameWithBattlesAfterAnotherGameInTheSameProcessIsTheSame) {
  const HarnessRun alone = RunHarness(Dir("alone"), kBattleGame);
  ASSERT_EQ(alone.status, 0) << (alone.lines.empty() ? "" : alone.lines.back());
  const HarnessRun after = RunHarness(Dir("after"), std::string(kBattleGame) + " --first-game 9");
  ASSERT_EQ(after.status, 0) << (after.lines.empty() ? "" : after.lines.back());
  EXPECT_EQ(TurnsAndBattles(after.lines), TurnsAndBattles(alone.lines));
}

// The battle seed chain: the main generator is reseeded from the chain before each battle and
// before each outcome is applied, so however many draws a battle took on this machine (a
// search fought on screen takes many), what the turn saves is the same.
TEST_F(HarnessGame, DrawsThatABattleLeavesBehindChangeNothingThatIsSaved) {
  const HarnessRun base = RunHarness(Dir("base"), kBattleGame);
  ASSERT_EQ(base.status, 0) << (base.lines.empty() ? "" : base.lines.back());
  for (const char* draws : {"1", "977"}) {
    SCOPED_TRACE(draws);
    const HarnessRun r =
        RunHarness(Dir((std::string("d") + draws).c_str()), std::string(kBattleGame) + " --battle-draws " + draws);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, base.lines);
  }
}
}  // namespace
