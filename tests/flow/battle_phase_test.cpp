// The network battle phase: the summary's bytes, the settling of the two sides' choices from
// the nodes at the battle, the node states 6 .. 10 with a second node in the table, and the
// summaries a waiting machine takes or ignores.
#include "flow/battle_phase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/byte_order.h"
#include "engine/frame_step.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "mapview/battle_screen.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "model/thing_store.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_results.h"
#include "rules/battle_rules.h"
#include "tests/model/unit_fixture.h"
#include "tests/support/harness.h"

namespace {
constexpr uint32_t kGame = 7;
constexpr int32_t kTurn = 3;

// Lists the game of two human seats at the turn and makes this machine process it.
void OpenTwoSeatGame() {
  GameInfo info{};
  info.gameId = kGame;
  info.turn = kTurn;
  info.seatCount = 2;
  for (int32_t i = 0; i < 2; ++i) {
    info.seats[i].playerId = uint8_t(i);
    info.seats[i].type = kSeatHuman;
  }
  MergeListedGame(&info);
  SetCurrentGame(FindListedGame(kGame));
  SetMyStatus(kNodeProcessingState, nullptr, kGame, 0, kTurn);
}

// Another node of the game at battle 0 in the state, with its two choices.
void Report(int32_t node, int32_t state, int32_t choiceA, int32_t choiceB) {
  NodeStatus s;
  s.state = uint8_t(state);
  s.gameId = kGame;
  s.turn = int16_t(kTurn);
  s.battle = 0;
  s.choice0 = int8_t(choiceA);
  s.choice1 = int8_t(choiceB);
  std::snprintf(s.name, sizeof s.name, "node%d", node);
  uint8_t packed[kNodeStatusSize];
  PackNodeStatus(s, packed);
  OnNodeStatusMsg(node, packed, kNodeStatusSize);
}

class BattlePhase : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock(1000000000ull);
    PlayersInit();
    ClearBattleRecords();
    OpenTwoSeatGame();
    SetCurrentSetupScreen(kBattleSetupScreen);
  }
  void TearDown() override { SetCurrentGame(nullptr); }

  // A pending battle in slot 0: one fighter of strength 5 a side, side B played by node 1.
  static void PendingBattle() {
    BattleRecord b{};
    b.status = int32_t(kBattlePending);
    for (BattleSide* side : {&b.a, &b.b}) {
      side->armyCount = 1;
      side->army[0] = ArmyEntry{100, 1, 5, 0};
    }
    b.b.player = 1;
    b.b.control = kChoiceOther;
    b.b.node = 1;
    PackBattle(b, GetBattleRecord(0));
  }
  static BattleRecord Battle() {
    BattleRecord b{};
    EXPECT_TRUE(UnpackBattle(GetBattleRecord(0), &b));
    return b;
  }
  static std::vector<uint8_t> Summary(uint32_t game, int32_t turn, int32_t index, int32_t status,
                                      int8_t damageB) {
    BattleSummary s{};
    s.gameId = game;
    s.turn = turn;
    s.index = index;
    s.status = status;
    s.battleTurns = 9;
    s.outcomeB = 0x10;
    s.damageB[0] = damageB;
    std::vector<uint8_t> bytes(kBattleSummarySize);
    PackBattleSummary(s, bytes.data());
    return bytes;
  }
};

TEST_F(BattlePhase, TheSummaryLiesAtItsOffsetsAndReadsBack) {
  BattleSummary s{};
  s.gameId = 0xA1B2C3D4u;
  s.turn = -2;
  s.index = 19;
  s.status = 5;
  s.battleTurns = 0x1234;
  s.outcomeA = 0x81;
  s.outcomeB = 0x42;
  s.damageA[0] = -1;
  s.damageA[39] = 7;
  s.damageB[0] = 3;
  s.damageB[39] = -128;
  uint8_t bytes[kBattleSummarySize];
  PackBattleSummary(s, bytes);
  EXPECT_EQ(GetLe32(bytes), 0xA1B2C3D4u);
  EXPECT_EQ(GetLeS32(bytes + 4), -2);
  EXPECT_EQ(GetLeS32(bytes + 8), 19);
  EXPECT_EQ(GetLeS32(bytes + 12), 5);
  EXPECT_EQ(GetLe16(bytes + 16), 0x1234);
  EXPECT_EQ(bytes[18], 0x81);
  EXPECT_EQ(bytes[19], 0xFF);
  EXPECT_EQ(bytes[58], 7);
  EXPECT_EQ(bytes[59], 0x42);
  EXPECT_EQ(bytes[60], 3);
  EXPECT_EQ(bytes[99], 0x80);
  BattleSummary back{};
  UnpackBattleSummary(bytes, &back);
  uint8_t again[kBattleSummarySize];
  PackBattleSummary(back, again);
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
}

TEST_F(BattlePhase, ChoicesSettleFromTheNodesAtTheBattle) {
  struct Case {
    int32_t mine, other;     // side A's choices here and at node 1
    int32_t result;          // this machine's choice afterwards
    uint32_t node;           // side A's node field afterwards
  };
  const Case cases[] = {
      {kChoiceUndecided, kChoiceComputer, kChoiceComputer, 0},
      {kChoiceComputer, kChoiceUndecided, kChoiceComputer, 0},
      {kChoiceComputer, kChoiceHere, kChoiceUndecided, 0},
      {kChoiceHere, kChoiceHere, kChoiceUndecided, 0},
      {kChoiceUndecided, kChoiceHere, kChoiceOther, 1},
      {kChoiceHere, kChoiceUndecided, kChoiceHere, 0},
      {kChoiceOther, kChoiceHere, kChoiceOther, 0},
      {kChoiceUndecided, kChoiceUndecided, kChoiceUndecided, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mine " << c.mine << " other " << c.other);
    ClearBattleRecords();
    PendingBattle();
    SetMyStatus(kNodeProcessingState, nullptr, kGame, 0, kTurn);
    Report(1, kNodeBattleStarted, c.other, kChoiceComputer);
    SetMyBattleState(kNodeBattleStarted, 0, c.mine, kChoiceComputer);
    BattleRecord b = Battle();
    b.a.node = 0;
    PackBattle(b, GetBattleRecord(0));
    ResolveBattleChoices();
    EXPECT_EQ(GetMyBattleChoice(0), c.result);
    EXPECT_EQ(Battle().a.node, c.node);
    EXPECT_EQ(GetMyBattleChoice(1), kChoiceComputer);
  }
}

TEST_F(BattlePhase, ChoicesStayAsTheyAreAwayFromTheBattleScreen) {
  PendingBattle();
  Report(1, kNodeBattleStarted, kChoiceComputer, kChoiceComputer);
  SetMyBattleState(kNodeBattleStarted, 0, kChoiceUndecided, kChoiceUndecided);
  SetCurrentSetupScreen(kSetupScreenInGame);
  ResolveBattleChoices();
  EXPECT_EQ(GetMyBattleChoice(0), kChoiceUndecided);
  EXPECT_EQ(GetMyBattleChoice(1), kChoiceUndecided);
}

TEST_F(BattlePhase, SummariesThatDoNotFitTheWaitingBattleAreIgnored) {
  struct Case {
    const char* what;
    int32_t sender;
    std::vector<uint8_t> bytes;
    int32_t length;
    int32_t myState;
  };
  const std::vector<uint8_t> good = Summary(kGame, kTurn, 0, int32_t(kBattleBWon), 2);
  const Case cases[] = {
      {"short", 1, good, kBattleSummarySize - 1, kNodeAwaiting},
      {"another game", 1, Summary(kGame + 1, kTurn, 0, 5, 2), kBattleSummarySize, kNodeAwaiting},
      {"an earlier turn", 1, Summary(kGame, kTurn - 1, 0, 5, 2), kBattleSummarySize, kNodeAwaiting},
      {"index 20", 1, Summary(kGame, kTurn, 20, 5, 2), kBattleSummarySize, kNodeAwaiting},
      {"index -1", 1, Summary(kGame, kTurn, -1, 5, 2), kBattleSummarySize, kNodeAwaiting},
      {"status 7", 1, Summary(kGame, kTurn, 0, 7, 2), kBattleSummarySize, kNodeAwaiting},
      {"status 1", 1, Summary(kGame, kTurn, 0, 1, 2), kBattleSummarySize, kNodeAwaiting},
      {"a node no side names", 2, good, kBattleSummarySize, kNodeAwaiting},
      {"not waiting", 1, good, kBattleSummarySize, kNodeChoicesAgreed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearBattleRecords();
    PendingBattle();
    SetMyBattleState(c.myState, 0, kChoiceOther, kChoiceOther);
    uint8_t before[kBattleRecordSize];
    std::memcpy(before, GetBattleRecord(0), sizeof before);
    OnBattleCheckMsg(c.sender, c.bytes.data(), c.length);
    EXPECT_EQ(0, std::memcmp(before, GetBattleRecord(0), sizeof before));
  }
}

TEST_F(BattlePhase, ASettledBattleIsAppliedOnceAndStateTenDoesNotApplyItAgain) {
  // A battle that set-up settles is applied at its start, without the battle screen or a node
  // state change; the state 10 of the previous battle then passes it on.
  ThingStoreInit();
  BattleRecord b{};
  b.status = int32_t(kBattlePending);
  b.a.armyCount = 1;
  b.a.army[0] = ArmyEntry{-1, 1, 5, 0};
  b.b.armyCount = 1;
  b.b.army[0] = ArmyEntry{-1, 1, 5, 5};
  PackBattle(b, GetBattleRecord(1));
  SetMyBattleState(kNodeOutcomeKnown, 0, kChoiceComputer, kChoiceComputer);
  SetCurrentSetupScreen(kSetupScreenInGame);
  EXPECT_EQ(StartNetBattle(1), 0);
  EXPECT_EQ(CurrentNetBattle(), 1);
  EXPECT_TRUE(CurrentNetBattleApplied());
  EXPECT_EQ(GetMyNodeState(), kNodeOutcomeKnown);
  EXPECT_EQ(CurrentSetupScreen(), kSetupScreenInGame);
  BattleRecord after{};
  ASSERT_TRUE(UnpackBattle(GetBattleRecord(1), &after));
  EXPECT_EQ(after.status, int32_t(kBattleCancelled));
  EXPECT_EQ(NetBattlePhase(), 1);
  EXPECT_TRUE(CurrentNetBattleApplied());
  ThingStoreShutdown();
}

// A real battle of two human seats' troops, begun through StartNetBattle, with node 1 of the
// fake two-node table at the same battle.
class FoughtBattlePhase : public UnitModelTest {
 protected:
  void SetUp() override {
    UseTestClock(1000000000ull);
    PlayersInit();
    UnitModelTest::SetUp();
    ClearBattleRecords();
    SetTurnCounter(kTurn);
    OpenTwoSeatGame();
    SetCurrentSetupScreen(kSetupScreenInGame);
    AddUnitOf(10, kClassInfantry, 1, 1000, 1000, kNoThing, 0);
    AddUnitOf(11, kClassInfantry, 1, 1000, 1000, kNoThing, 1);
    BattleRecord b{};
    b.status = int32_t(kBattlePending);
    b.a.thingId = 10;
    b.b.thingId = 11;
    b.a.player = 0;
    b.b.player = 1;
    b.a.attackKind = 2;
    PackBattle(b, GetBattleRecord(0));
  }
  // A battle fought here entered the combat screen, which no frame leaves in these tests: it is
  // left as the program's shutdown leaves it, with its windows.
  void TearDown() override {
    EndBattle();
    if (GetGameMode() == kCombatScreenMode) SetGameMode(0, 0);
    SetCurrentGame(nullptr);
    UnitModelTest::TearDown();
  }
  static BattleRecord Battle() {
    BattleRecord b{};
    EXPECT_TRUE(UnpackBattle(GetBattleRecord(0), &b));
    return b;
  }
  // Starts the battle; the two sides' choices are then made as on the battle screen.
  static void Start(int32_t choiceA, int32_t choiceB) {
    ASSERT_EQ(StartNetBattle(0), 0);
    ASSERT_EQ(GetMyNodeState(), kNodeBattleStarted);
    ASSERT_EQ(Battle().a.armyCount, 1);  // both armies drawn up from the units
    ASSERT_EQ(Battle().b.armyCount, 1);
    SetCurrentSetupScreen(kSetupScreenInGame);
    SetMyBattleState(kNodeBattleStarted, 0, choiceA, choiceB);
  }
};

TEST_F(FoughtBattlePhase, TheMachineThatFightsWaitsForTheOtherNodeAtEachStep) {
  Report(1, kNodeBattleStarted, kChoiceOther, kChoiceOther);
  Start(kChoiceHere, kChoiceHere);
  EXPECT_EQ(NetBattlePhase(), 0);
  EXPECT_EQ(GetMyNodeState(), kNodeChoicesAgreed);
  EXPECT_EQ(NetBattlePhase(), 0);  // node 1 is still at state 6
  EXPECT_EQ(GetMyNodeState(), kNodeChoicesAgreed);
  Report(1, kNodeAwaiting, kChoiceOther, kChoiceOther);
  EXPECT_EQ(NetBattlePhase(), 0);
  EXPECT_EQ(GetMyNodeState(), kNodeFighting);
  EXPECT_EQ(Battle().a.control, kChoiceHere);
  EXPECT_EQ(BattleRunState(), int32_t(kBattleOnScreen));
  // The tactical battle runs; the player here gives up for a side whenever it is to move.
  for (int32_t step = 0; step < 1000 && GetMyNodeState() == kNodeFighting; ++step) {
    EXPECT_EQ(NetBattlePhase(), 0);
    if (GetMyNodeState() == kNodeFighting && BattleResult() == 0) BattleAction(kActGiveUp, SideToMove(), 0);
  }
  ASSERT_EQ(GetMyNodeState(), kNodeOutcomeKnown);
  const BattleRecord fought = Battle();
  EXPECT_TRUE(fought.status == int32_t(kBattleAWon) || fought.status == int32_t(kBattleBWon)) << fought.status;
  EXPECT_EQ(NetBattlePhase(), 0);  // node 1 has not applied the outcome yet
  EXPECT_FALSE(CurrentNetBattleApplied());
  Report(1, kNodeOutcomeKnown, kChoiceOther, kChoiceOther);
  EXPECT_EQ(NetBattlePhase(), 1);
  EXPECT_TRUE(CurrentNetBattleApplied());
  EXPECT_EQ(Battle().a.control, 0);
  EXPECT_EQ(Battle().b.node, 0u);
}

TEST_F(FoughtBattlePhase, AWaitingMachineTakesTheFightersSummaryWithDamageClamped) {
  Report(1, kNodeBattleStarted, kChoiceHere, kChoiceHere);
  Start(kChoiceOther, kChoiceOther);
  // Node 1 plays both sides: this machine waits for its summary.
  BattleRecord b = Battle();
  b.a.node = b.b.node = 1;
  PackBattle(b, GetBattleRecord(0));
  EXPECT_EQ(NetBattlePhase(), 0);
  EXPECT_EQ(GetMyNodeState(), kNodeChoicesAgreed);
  Report(1, kNodeFighting, kChoiceHere, kChoiceHere);
  EXPECT_EQ(NetBattlePhase(), 0);
  EXPECT_EQ(GetMyNodeState(), kNodeAwaiting);
  EXPECT_EQ(BattleRunState(), int32_t(kBattleNone));
  EXPECT_EQ(NetBattlePhase(), 0);
  EXPECT_EQ(GetMyNodeState(), kNodeAwaiting);
  BattleSummary s{};
  s.gameId = kGame;
  s.turn = kTurn;
  s.index = 0;
  s.status = int32_t(kBattleAWon);
  s.battleTurns = 9;
  s.outcomeB = 0x10;
  s.damageB[0] = 100;
  std::vector<uint8_t> bytes(kBattleSummarySize);
  PackBattleSummary(s, bytes.data());
  OnBattleCheckMsg(1, bytes.data(), kBattleSummarySize);
  const BattleRecord taken = Battle();
  EXPECT_EQ(taken.status, int32_t(kBattleAWon));
  EXPECT_EQ(taken.battleTurns, 9);
  EXPECT_EQ(taken.b.outcomeFlags, 0x10);
  EXPECT_EQ(taken.b.army[0].damage, taken.b.army[0].strength);  // clamped to the fighter's strength
  EXPECT_EQ(NetBattlePhase(), 0);
  EXPECT_EQ(GetMyNodeState(), kNodeOutcomeKnown);
  Report(1, kNodeOutcomeKnown, kChoiceHere, kChoiceHere);
  EXPECT_EQ(NetBattlePhase(), 1);
  EXPECT_TRUE(CurrentNetBattleApplied());
}
}  // namespace
