// The battle AI's search: its modes, what it records, which trial it replays and how, that
// trials never touch the live battle or the network, and that nothing of a search outlives
// its battle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/battle_ai.h"
#include "app/meeting_room.h"
#include "app/setup_screens.h"
#include "engine/random.h"
#include "mapview/battle_screen.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"
#include "rules/battle_search.h"
#include "tests/mapview/battle_fixture.h"
#include "tests/mapview/combat_program.h"
#include "tests/support/host_relays.h"

namespace {

// Shared by every ActionLog, so what a log object recorded can still be read after the object is
// gone; SetUp clears it so each test starts from an empty log.
std::vector<RecordedAction> gLog;
// Logs the battle actions as the rules tell them, while it lives.
class ActionLog : public RulesHostRelay {
 public:
  // Appends the kind and both arguments of each action in the order the rules report them, so a
  // test can check the order of a replay.
  void NoteBattleAction(int32_t kind, int32_t a, int32_t b) override {
    gLog.push_back(RecordedAction{kind, a, b});
  }
};
// Counts the battle actions the rules send to the partner machines, while it lives.
class BattleSendCount : public RulesHostRelay {
 public:
  // Counts only battle action messages, then passes every message on to the base relay, so
  // counting never changes what is sent.
  void SendBattleMessage(int32_t node, uint32_t type, const void* data, int32_t length) override {
    if (type == kBattleActionMessage) ++sends;
    RulesHostRelay::SendBattleMessage(node, type, data, length);
  }
  int32_t sends = 0;
};

// Every test starts with a freshly initialised search and an empty log. TearDown ends the battle
// before shutting the search down, so neither a battle nor a search carries into the next test.
class BattleSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitBattleSearch();
    gLog.clear();
  }
  void TearDown() override {
    EndBattle();
    ShutdownBattleSearch();
  }
};

// Each case starts a fresh search for side 0, forces a mode, adds 5 to the total and records one
// action with arguments 1 and 2. It then checks the mode, how many actions candidate 0 holds and
// the total. An end of turn steps a trial to reply and a reply to scoring, while scoring and idle
// stay put. Only a trial records, and only selections, moves, undos, attacks and giving up;
// results, placements, strengths and marks are dropped.
TEST_F(BattleSearchTest, EndsOfTurnStepTheModesAndOnlyATrialRecordsItsKinds) {
  SetUpBattle({{0, kFoot, 0}, {1, kFoot, 13}});
  struct Case {
    int32_t mode, kind, modeAfter, recorded;
  };
  const Case cases[] = {
      {kSearchTrial, kActEndTurn, kSearchReply, 0},   {kSearchReply, kActEndTurn, kSearchScoring, 0},
      {kSearchScoring, kActEndTurn, kSearchScoring, 0}, {kSearchIdle, kActEndTurn, kSearchIdle, 0},
      {kSearchTrial, kActResult, kSearchTrial, 0},    {kSearchTrial, kActSelectPiece, kSearchTrial, 1},
      {kSearchTrial, kActSelectSide, kSearchTrial, 1}, {kSearchTrial, kActMove, kSearchTrial, 1},
      {kSearchTrial, kActUndo, kSearchTrial, 1},      {kSearchTrial, kActAttack, kSearchTrial, 1},
      {kSearchTrial, kActGiveUp, kSearchTrial, 1},    {kSearchTrial, kActPlace, kSearchTrial, 0},
      {kSearchTrial, kActStrength, kSearchTrial, 0},  {kSearchTrial, kActMark, kSearchTrial, 0},
      {kSearchReply, kActMove, kSearchReply, 0},      {kSearchScoring, kActAttack, kSearchScoring, 0},
      {kSearchReplay, kActMove, kSearchReplay, 0},
  };
  for (const Case& c : cases) {
    StartSearch(0);
    SetSearchMode(c.mode);
    AddSearchTotal(5);
    RecordBattleAction(c.kind, 1, 2);
    EXPECT_EQ(SearchMode(), c.modeAfter) << c.mode << " " << c.kind;
    const RecordedAction* actions = nullptr;
    EXPECT_EQ(SearchCandidateActions(0, &actions), c.recorded) << c.mode << " " << c.kind;
    // The total is cleared only when the reply's end of turn starts the scoring. That case expects
    // 0, and every other case keeps the 5 added above.
    EXPECT_EQ(SearchTotal(), c.mode == kSearchReply && c.kind == kActEndTurn ? 0 : 5);
    // Resetting the total and returning to idle before EndSearch keeps one case's state out of the
    // next.
    ResetSearchTotal();
    SetSearchMode(kSearchIdle);
    EndSearch();
  }
}

// Each candidate gets one score, and NextCandidate moves on to the next. Replay mode picks the
// highest score, and a later candidate wins a tie. For example, {5, 7, 7, 1} chooses index 2, the
// second 7, and ten equal scores choose index 9.
TEST_F(BattleSearchTest, TheBestScoreIsReplayedAndLaterCandidatesWinTies) {
  struct Case {
    const char* what;
    std::vector<int32_t> scores;
    int32_t chosen;
  };
  const Case cases[] = {
      {"ten equal scores", std::vector<int32_t>(10, 0), 9},
      {"all ended in the reply", std::vector<int32_t>(10, kScoreReplyEnds), 9},
      {"a tie below the best", {5, 7, 7, 1}, 2},
      {"a winning trial", {3, 9, kScoreTrialWins, 9}, 2},
      {"one candidate", {kScoreReplyEnds}, 0},
  };
  SetUpBattle({{0, kFoot, 0}, {1, kFoot, 13}});
  for (const Case& c : cases) {
    StartSearch(0);
    for (size_t i = 0; i < c.scores.size(); ++i) {
      if (i > 0) NextCandidate();
      SetCandidateScore(c.scores[i]);
    }
    // The cases hold either ten candidates or at most four, and only the ten-candidate ones report
    // full.
    EXPECT_EQ(CandidatesFull(), c.scores.size() >= 10 ? 1 : 0) << c.what;
    SetSearchMode(kSearchReplay);
    EXPECT_EQ(ChosenCandidate(), c.chosen) << c.what;
    EXPECT_EQ(ReplayFinished(), 1) << "no actions were recorded";
    SetSearchMode(kSearchIdle);
    EndSearch();
  }
}

// The recorded trial selects pieces 0 and 1 and moves them to 2, then selects piece 2 and moves it
// to 1. One replay step performs the pending selections and stops after the first move or attack.
// So the first step logs select, select, move and leaves one move to go, which the second step
// makes.
TEST_F(BattleSearchTest, AReplayStepMakesTheSelectionsThenOneMoveOrAttack) {
  SetUpBattle({{0, kFoot, 0}, {0, kFoot, 0}, {0, kMounted, 0}, {1, kFoot, 13}});
  StartSearch(0);
  SetSearchMode(kSearchTrial);
  const RecordedAction script[] = {{kActSelectPiece, 0, 1}, {kActSelectPiece, 1, 1}, {kActMove, 2, 0},
                                   {kActSelectPiece, 2, 1}, {kActMove, 1, 0}};
  for (const RecordedAction& a : script) RecordBattleAction(a.kind, a.a, a.b);
  // The first test shows that an end of turn in a trial moves the search on without being
  // recorded, so the candidate holds exactly the five scripted actions.
  RecordBattleAction(kActEndTurn, 0, 0);
  SetSearchMode(kSearchReplay);
  // The replay must act on the live battle rather than the search's copy, so the positions read
  // below are the live ones.
  SwitchToLive();
  // Made only now, so the log holds the replay's actions and none of the scripted recording.
  ActionLog log;
  ReplayBestStep();
  ASSERT_GE(gLog.size(), 3u);
  EXPECT_EQ(gLog[0].kind, kActSelectPiece);
  EXPECT_EQ(gLog[1].kind, kActSelectPiece);
  EXPECT_EQ(gLog[2].kind, kActMove);
  EXPECT_EQ(GetBattlePiece(0)->position, 2);
  EXPECT_EQ(GetBattlePiece(1)->position, 2);
  EXPECT_EQ(ReplayFinished(), 0);
  gLog.clear();
  ReplayBestStep();
  EXPECT_EQ(GetBattlePiece(2)->position, 1);
  EXPECT_EQ(ReplayFinished(), 1);
  SetSearchMode(kSearchIdle);
  EndSearch();
}

// Side A (computer) at turn 2 with the enemy off the grid: its first trial moves onto the grid
// and wins, so the search stops and the trial is replayed on the live state at once.
TEST_F(BattleSearchTest, AWinningTrialIsReplayedAtOnceAndEndsTheTurn) {
  SetUpBattle({{0, kFoot, 0}, {0, kFoot, 0}, {1, kFoot, 13}});
  // Turn 2 gives side A the move, and the fixed seed makes the trial's choices repeat on every
  // run.
  CurrentBattleState()->turn = 2;
  SeedRandom(&gMainRandom, 21);
  RecordedBattleTurn(1, BattleAiDecide);
  // After the immediate replay no search state is left: the mode is idle, there is no copy, and
  // the live state is current again.
  EXPECT_EQ(SearchMode(), kSearchIdle);
  EXPECT_EQ(SearchCopy(), nullptr);
  EXPECT_TRUE(LiveStateIsCurrent());
  EXPECT_EQ(BattleTurn(), 3) << "the replay ended the live turn";
  EXPECT_EQ(GetBattlePiece(0)->position, 2);
  EXPECT_EQ(GetBattlePiece(1)->position, 2);
  EXPECT_EQ(BattleResult(), 0) << "the live battle is decided by its own end test";
  EXPECT_EQ(TestBattleEnd(), kSide0Wins);
}

// A battle of the person at this machine (side A, on node 3) against the computer (side B) on
// the combat screen; the cases set the field up in the model and step the AI by hand.
class SearchOnScreenTest : public CombatProgramTest {
 protected:
  void SetUp() override {
    CombatProgramTest::SetUp();
    Start(AssaultRecord(kControlLocal, kControlComputer, 3, 0));
    ASSERT_EQ(GetGameMode(), kCombatScreenMode);
  }
};

TEST_F(SearchOnScreenTest, TrialsLeaveTheLiveStateAloneAndSendNothing) {
  SetUpBattle({{0, kFoot, 1}, {0, kFoot, 3}, {0, kMounted, 0}, {1, kFoot, 13}, {1, kFoot, 13},
               {1, kMounted, 13}, {1, kArtillery, 13}});
  CurrentBattleState()->turn = 3;  // side B, the computer, to move
  SeedRandom(&gMainRandom, 8);
  // Lives for the whole test, so it counts the battle actions sent both during the trials and
  // during the replay.
  const BattleSendCount battleSends;
  // A byte copy of the live state taken before the search; it is compared with the live state
  // after every step.
  const BattleState live = *LiveBattleState();
  RecordedBattleTurn(0, BattleAiDecide);
  ASSERT_NE(SearchMode(), kSearchIdle) << "the search started";
  int32_t steps = 0;
  // Each pass runs one pending AI step. The 5000 cap ends the test instead of looping forever if
  // the trials never finish.
  while (SearchMode() != kSearchReplay && steps < 5000) {
    EXPECT_EQ(std::memcmp(&live, LiveBattleState(), sizeof live), 0) << "step " << steps;
    // Each step must find exactly one AI run pending, so the trials advance one step at a time
    // until the replay begins.
    ASSERT_EQ(BattleAIRunPending(), 1);
    ++steps;
  }
  ASSERT_EQ(SearchMode(), kSearchReplay) << "the trials end";
  EXPECT_EQ(std::memcmp(&live, LiveBattleState(), sizeof live), 0);
  EXPECT_EQ(battleSends.sends, 0) << "no message 14 during trials";
  // The trials stop only when the full number of candidates has been tried.
  EXPECT_EQ(SearchCandidateCount(), kSearchCandidates);
  EXPECT_EQ(BattleAIRunPending(), 0) << "the replay waits for the frame";
  int32_t replays = 0;
  // Each recorded turn carries the replay forward one step until the search goes idle; 100 turns
  // bound the loop.
  while (SearchMode() == kSearchReplay && replays < 100) {
    RecordedBattleTurn(1, BattleAiDecide);
    ++replays;
  }
  EXPECT_EQ(SearchMode(), kSearchIdle);
  // Turn 3 was side B's, and the replay's end of turn moves it to 4.
  EXPECT_EQ(BattleTurn(), 4) << "the replay ended the turn";
  EXPECT_GT(battleSends.sends, 0) << "the replayed live actions travel";
}

// The next battle, an auto battle from the table.
void BeginTableBattle() {
  // Resets the battle records, packs a pending record into slot 0 with one army entry per side and
  // both sides run by the computer, then begins that battle. The post-increments leave each army
  // count at 1.
  BattleRecordsInit();
  BattleRecord r{};
  r.status = kBattlePending;
  r.a.army[r.a.armyCount++] = ArmyEntry{1, 0, 3, 0};
  r.b.army[r.b.armyCount++] = ArmyEntry{2, 0, 3, 0};
  r.a.control = r.b.control = kControlComputer;
  PackBattle(r, GetBattleRecord(0));
  BeginBattle(0);
}

// A replay is cut off halfway by the end of its battle. Side 1's trial moves pieces 2 and 3, and
// only the first selection and move have been replayed when the battle ends.
TEST_F(BattleSearchTest, ABattleEndingDuringAReplayLeavesNoSearchBehind) {
  BeginTableBattle();
  SetUpBattle({{0, kFoot, 0}, {0, kFoot, 0}, {1, kFoot, 13}, {1, kFoot, 13}});
  CurrentBattleState()->turn = 1;
  StartSearch(1);
  SetSearchMode(kSearchTrial);
  RecordBattleAction(kActSelectPiece, 2, 1);
  RecordBattleAction(kActMove, 12, 1);
  RecordBattleAction(kActSelectPiece, 3, 1);
  RecordBattleAction(kActMove, 11, 1);
  SetSearchMode(kSearchReplay);
  SwitchToLive();
  ReplayBestStep();
  ASSERT_EQ(ReplayFinished(), 0);
  // A non-zero target makes it visible below whether ending the battle clears it.
  SetRememberedTarget(5);
  // Ending the battle must release the whole search: the mode, the copy, the live state, the
  // remembered target and the shuffled pieces are all checked.
  EndBattle();
  EXPECT_EQ(SearchMode(), kSearchIdle);
  EXPECT_EQ(SearchCopy(), nullptr);
  EXPECT_TRUE(LiveStateIsCurrent());
  EXPECT_EQ(RememberedTarget(), 0);
  EXPECT_EQ(ShuffledCount(), 0);
  // A new battle started straight after must have no search and no pending AI run. Its first piece
  // must stand on its home line, not where the old replay moved pieces.
  BeginTableBattle();
  EXPECT_EQ(SearchMode(), kSearchIdle);
  EXPECT_EQ(BattleAIRunPending(), 0);
  EXPECT_EQ(GetBattlePiece(0)->position, kHomeLine0) << "nothing of the old replay reaches the new battle";
}

}  // namespace
