// The battle AI's decisions on small fields set up in the model: when it gives up, where the
// scripted auto-battle turn puts the pieces, the attack threshold, the random grid positions
// and its charge of the front-row centres from its second turn on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/battle_ai.h"
#include "engine/random.h"
#include "mapview/battle_screen.h"
#include "model/thing_classes.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"
#include "rules/battle_search.h"
#include "tests/mapview/battle_fixture.h"
#include "tests/model/model_fixture.h"
#include "tests/support/host_relays.h"

namespace {

constexpr ThingId kColonyId = (1 << 24) + 7;

// An auto battle begun from table slot 0 (one foot piece a side); the cases then set the
// field up in the model.
void BeginAuto(uint8_t kind, uint8_t playerB, int32_t thingB) {
  // Records are reinitialised on every call, so slot 0 holds only this case's battle when
  // BeginBattle reads it.
  BattleRecordsInit();
  BattleRecord r{};
  r.status = kBattlePending;
  r.battleKind = kind;
  r.a.army[0] = ArmyEntry{100, 0, 3, 0};
  r.a.armyCount = 1;
  r.b.army[0] = ArmyEntry{101, 0, 3, 0};
  r.b.armyCount = 1;
  r.b.player = playerB;
  r.b.thingId = thingB;
  // Both sides are under computer control, so the AI may decide for whichever side a case picks.
  r.a.control = r.b.control = kControlComputer;
  // The record must be packed into slot 0 before BeginBattle, which starts the battle from that
  // slot.
  PackBattle(r, GetBattleRecord(0));
  BeginBattle(0);
}

class BattleAiTest : public ModelTest {
 protected:
  // The loops end each battle they begin, but a case that stops early, or a test that never ends
  // its battle, still has it closed here before the model fixture tears down.
  void TearDown() override {
    EndBattle();
    ModelTest::TearDown();
  }
};

TEST_F(BattleAiTest, GiveUpFollowsTheRatioExceptAgainstNativesAndColonies) {
  Add<Colony>(kKindColony, kColonyId, 1, 0, 0);
  struct Case {
    const char* what;
    int32_t side, own, enemy, kind, playerB, thing, giveUp;
  };
  // Worked thresholds: an ordinary side holds at 30 against 100 and gives up at 29. An attacker
  // facing player 10, or a colony in a kind-1 battle, holds even at 1. A colony defender needs
  // kind 1 for its lower line, holding at 21 and giving up at 20; in kind 0 it gives up at 29 like
  // anyone. With no enemy strength, or none at all, nobody gives up.
  const Case cases[] = {
      {"ratio 30 holds", 0, 30, 100, 0, 1, -1, 0},
      {"ratio 29 gives up", 0, 29, 100, 0, 1, -1, 1},
      {"side B at 29 gives up", 1, 29, 100, 0, 1, -1, 1},
      {"attacker against the natives", 0, 1, 100, 0, 10, -1, 0},
      {"attacker against a colony", 0, 1, 100, 1, 1, kColonyId, 0},
      {"colony defender at 21 holds", 1, 21, 100, 1, 1, kColonyId, 0},
      {"colony defender at 20 gives up", 1, 20, 100, 1, 1, kColonyId, 1},
      {"colony defender in a battle of kind 0", 1, 29, 100, 0, 1, kColonyId, 1},
      {"enemy without strength", 0, 5, 0, 0, 1, -1, 0},
      {"nobody has strength", 1, 0, 0, 0, 1, -1, 0},
  };
  // Each case opens a fresh battle and closes it at the end of the loop, so no piece or record
  // carries over to the next row.
  for (const Case& c : cases) {
    BeginAuto(uint8_t(c.kind), uint8_t(c.playerB), c.thing);
    // The field is emptied before the two pieces go in, so the ratio sees only these two.
    ResetBattleState(0, 0);
    // Both pieces are given the same fifth argument, 100, and stand on their own home lines, so
    // only the own and enemy strengths differ between rows.
    AddBattlePiece(c.side, 0, kFoot, c.own, 100, HomeLineOf(c.side), 0);
    AddBattlePiece(OtherSide(c.side), 0, kFoot, c.enemy, 100, HomeLineOf(OtherSide(c.side)), 0);
    EXPECT_EQ(BattleAiShouldGiveUp(c.side), c.giveUp) << c.what;
    EndBattle();
  }
}

// Side B has 2 against side A's 9, below the 30 line. On its turn it withdraws, BattleAIRun
// reports 1 for the finished battle, and the result carries both flags.
TEST_F(BattleAiTest, AGiveUpEndsTheBattleWithTheWithdrawalFlags) {
  BeginAuto(0, 1, -1);
  ResetBattleState(0, 0);
  AddBattlePiece(0, 0, kFoot, 9, 9, kHomeLine0, 0);
  AddBattlePiece(1, 0, kFoot, 2, 9, kHomeLine1, 0);
  // Turn 1 makes side B the mover, so the give-up check runs for the weak side.
  CurrentBattleState()->turn = 1;  // side B to move
  EXPECT_EQ(BattleAIRun(), 1);
  EXPECT_EQ(BattleResult(), kSide1Withdrew | kSide0Wins);
}

// With both sides empty, the run ends the battle at once with both gone flags, rather than handing
// the turn back and forth.
TEST_F(BattleAiTest, ABattleWithoutAnyPieceEndsInsteadOfPassingTurns) {
  BeginAuto(0, 1, -1);
  ResetBattleState(0, 0);
  EXPECT_EQ(BattleAIRun(), 1);
  EXPECT_EQ(BattleResult(), kSide0Gone | kSide1Gone);
}

// The expected values trace as follows. The return is 100 * (3 + 2) / 4 = 125, own strengths over
// the enemy's. Own comes out as 100 * 5 / 7 = 71 once piece 1's initial is 4, and other is 100
// because the enemy still has all of its initial 4.
TEST_F(BattleAiTest, TheStrengthRatioCountsEveryOtherRecordAndGuardsDivisions) {
  SetUpBattle({{0, kFoot, 0, 3}, {0, kMounted, 0, 2}, {1, kFoot, 13, 4}});
  GetBattlePiece(1)->initial = 4;
  int32_t own, other, ratio;
  EXPECT_EQ(BattleStrengthRatio(0, &own, &other, &ratio), 125);
  EXPECT_EQ(own, 100 * 5 / 7);
  EXPECT_EQ(other, 100);
  // With the enemy at strength 0, the function returns 0 and reports other as 0 instead of
  // dividing by the enemy total.
  SetPieceStrength(2, 0);
  EXPECT_EQ(BattleStrengthRatio(0, &own, &other, &ratio), 0);
  EXPECT_EQ(other, 0);
  // An empty field gives 0 for both the return and own.
  SetUpBattle({});
  EXPECT_EQ(BattleStrengthRatio(1, &own, &other, &ratio), 0);
  EXPECT_EQ(own, 0);
}

// The positions and selection of every piece at the first attack. Taken keeps later attacks in the
// same turn from overwriting it.
struct Snapshot {
  int32_t position[kBattlePieces];
  int32_t selected[kBattlePieces];
  bool taken = false;
};
// This is a global so the relay's override can fill it without being handed a pointer. Each case
// resets it before its turn.
Snapshot gAtAttack;
// Takes the snapshot at the first attack the rules tell, while it lives.
class SnapshotAtAttack : public RulesHostRelay {
 public:
  // Only the first attack is recorded; every other action kind and every later attack is ignored.
  void NoteBattleAction(int32_t kind, int32_t, int32_t) override {
    if (kind != kActAttack || gAtAttack.taken) return;
    gAtAttack.taken = true;
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      gAtAttack.position[i] = GetBattlePiece(i)->position;
      gAtAttack.selected[i] = IsPieceSelected(i);
    }
  }
};

// Whether the scripted turn substitutes, read from a copy of the generator: two draws per
// live enemy for the shuffled list, then the chance.
bool Substitutes(RandomState copy, int32_t enemies, int32_t ownWithMoves) {
  // The copy is drawn from in the same order as the scripted turn: bounds k and k + 1 for each
  // live enemy. The real generator stays untouched for the turn itself.
  for (int32_t k = 0; k < enemies; ++k) {
    RandomRange(&copy, uint32_t(k));
    RandomRange(&copy, uint32_t(k + 1));
  }
  // The chance uses integer division. With 5 own pieces and 3 enemies it is 500 / 3 = 166, so a
  // draw below 166 out of 400 means substitution.
  return int32_t(RandomRange(&copy, 400)) < 100 * ownWithMoves / enemies;
}

TEST_F(BattleAiTest, TheScriptedTurnPlacesPiecesAroundItsTarget) {
  struct Case {
    int32_t side, enemies;
    uint32_t seed;
  };
  // The cases cover both sides, one to five enemies and several seeds, so the fourth target and
  // the stay-home rest are both reached.
  const Case cases[] = {{0, 3, 1}, {0, 4, 2}, {0, 5, 3}, {1, 3, 4}, {1, 4, 5}, {0, 1, 6}, {1, 5, 17}};
  for (const Case& c : cases) {
    BeginAuto(0, 1, -1);
    const int32_t s = c.side, e = OtherSide(s);
    ResetBattleState(0, 0);
    // Own: two foot (the second strongest), a mounted and an artillery piece, a last foot.
    AddBattlePiece(s, 0, kFoot, 2, 2, HomeLineOf(s), 0);
    AddBattlePiece(s, 1, kFoot, 4, 4, HomeLineOf(s), 0);
    AddBattlePiece(s, 2, kMounted, 3, 3, HomeLineOf(s), 0);
    AddBattlePiece(s, 3, kArtillery, 2, 2, HomeLineOf(s), 0);
    AddBattlePiece(s, 4, kFoot, 1, 1, HomeLineOf(s), 0);
    for (int32_t k = 0; k < c.enemies; ++k) AddBattlePiece(e, k, kFoot, 3, 3, HomeLineOf(e), 0);
    CurrentBattleState()->turn = s;
    SeedRandom(&gMainRandom, c.seed);
    // The prediction is read from a copy before ScriptedBattleTurn consumes the generator, so the
    // test knows which placement to expect.
    const bool substitute = Substitutes(gMainRandom, c.enemies, 5);
    gAtAttack = Snapshot{};
    {
      // The relay is scoped to this block, so it only watches this turn and is gone before the
      // assertions run.
      SnapshotAtAttack watch;
      ScriptedBattleTurn();
    }
    ASSERT_TRUE(gAtAttack.taken) << s << " " << c.enemies;
    const int32_t T = s == 0 ? 8 : 5, fourth = s == 0 ? 11 : 2;
    int32_t onT = 0, onFourth = 0, onHome = 0;
    // Own pieces fill indices 0 to 4, so the enemies are 5 onward.
    for (int32_t i = 5; i < 5 + c.enemies; ++i) {
      onT += gAtAttack.position[i] == T;
      onFourth += gAtAttack.position[i] == fourth;
      onHome += gAtAttack.position[i] == HomeLineOf(e);
    }
    // With 5 enemies, three end up on T, one on the fourth square and one stays home; with 3, all
    // three are on T and none on the others.
    EXPECT_EQ(onT, std::min(c.enemies, 3)) << s << " " << c.enemies;
    EXPECT_EQ(onFourth, c.enemies >= 4 ? 1 : 0) << s << " " << c.enemies;
    EXPECT_EQ(onHome, std::max(0, c.enemies - 4)) << s << " " << c.enemies;
    // Piece 1 is the strongest foot piece (strength 4). It stops at 5 (8 for side 1) normally and
    // at 9 (4 for side 1) when the turn substitutes.
    const int32_t footAt = substitute ? (s == 0 ? 9 : 4) : (s == 0 ? 5 : 8);
    EXPECT_EQ(gAtAttack.position[1], footAt) << "the strongest foot, substitute " << substitute;
    EXPECT_EQ(gAtAttack.position[2], s == 0 ? 2 : 11) << "the mounted piece";
    EXPECT_EQ(gAtAttack.position[3], s == 0 ? 2 : 11) << "the artillery";
    EXPECT_EQ(gAtAttack.position[4], s == 0 ? 3 : 10) << "the last live own piece";
    EXPECT_EQ(gAtAttack.position[0], HomeLineOf(s)) << "everyone else stays home";
    // At the moment of the attack, pieces 1 to 3 are selected while the weak first foot piece and
    // the last one are not.
    for (const int32_t i : {1, 2, 3}) EXPECT_TRUE(gAtAttack.selected[i]) << i;
    EXPECT_FALSE(gAtAttack.selected[0]);
    EXPECT_FALSE(gAtAttack.selected[4]);
    EndBattle();
  }
}

TEST_F(BattleAiTest, TheSubstitutionMovesTheMountedPieceWhenThereIsNoFoot) {
  int32_t substituted = 0, kept = 0;
  // Forty seeds are tried so that both outcomes of the substitution draw occur; the two counts at
  // the end prove each branch ran.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    BeginAuto(0, 1, -1);
    ResetBattleState(0, 0);
    AddBattlePiece(0, 0, kMounted, 3, 3, kHomeLine0, 0);
    AddBattlePiece(0, 1, kArtillery, 2, 2, kHomeLine0, 0);
    for (int32_t k = 0; k < 2; ++k) AddBattlePiece(1, k, kFoot, 3, 3, kHomeLine1, 0);
    SeedRandom(&gMainRandom, seed);
    const bool substitute = Substitutes(gMainRandom, 2, 2);
    gAtAttack = Snapshot{};
    {
      SnapshotAtAttack watch;
      ScriptedBattleTurn();
    }
    ASSERT_TRUE(gAtAttack.taken);
    // With no foot piece, the mounted piece 0 takes the substituted square 6, otherwise it goes to
    // 2.
    EXPECT_EQ(gAtAttack.position[0], substitute ? 6 : 2) << seed;
    (substitute ? substituted : kept)++;
    EndBattle();
  }
  EXPECT_GT(substituted, 0);
  EXPECT_GT(kept, 0);
}

TEST_F(BattleAiTest, WithoutALiveEnemyTheScriptedTurnEndsBeforeAnyDraw) {
  BeginAuto(0, 1, -1);
  SetUpBattle({{0, kFoot, 0, 3}, {1, kFoot, 13, 3}});
  // Piece 1 is the only enemy; at strength 0 no enemy is live.
  SetPieceStrength(1, 0);
  SeedRandom(&gMainRandom, 99);
  const RandomState before = gMainRandom;
  ScriptedBattleTurn();
  // The first word is compared alone for a readable failure, then the whole state, to show not
  // even one draw was made.
  EXPECT_EQ(gMainRandom.w0, before.w0);
  EXPECT_EQ(std::memcmp(&gMainRandom, &before, sizeof before), 0);
  // The turn still passes to side 1.
  EXPECT_EQ(BattleTurn(), 1);
}

TEST_F(BattleAiTest, TheAttackThresholdNeedsMoreThanItsExactValue) {
  struct Case {
    int32_t attacker, result, remembered;
  };
  // A foot piece alone has bonus 0: its value is 3 x strength against 36 x 1.
  const Case cases[] = {{12, 0, 0}, {13, 1, 8}, {11, 0, 0}};
  for (const Case& c : cases) {
    SetUpBattle({{0, kFoot, 5, c.attacker}, {1, kFoot, 8, 1}});
    BuildPositionMap();
    // The remembered target is seeded with 3, so the expected 0 after a refusal shows the call
    // clears it rather than leaving the old value.
    SetRememberedTarget(3);
    EXPECT_EQ(ConsiderAttack(8), c.result) << c.attacker;
    EXPECT_EQ(RememberedTarget(), c.remembered) << c.attacker;
    // The lone attacker is selected whether or not the attack goes ahead.
    EXPECT_TRUE(IsPieceSelected(0));
  }
  SetUpBattle({{0, kFoot, 0, 3}, {1, kFoot, 8, 1}});
  // At position 0 no piece may attack, and the call returns -1 instead of a 0 or 1 verdict.
  EXPECT_EQ(ConsiderAttack(8), -1) << "nobody may attack from the home line";
}

TEST_F(BattleAiTest, ScoringAnAttackLeavesItsAttackersUnselected) {
  SetUpBattle({{0, kFoot, 5, 3}, {0, kFoot, 7, 2}, {1, kFoot, 8, 2}});
  // Equal results from two calls, no selection left over and the enemy's strength still 2 together
  // show that scoring leaves the field as it found it.
  EXPECT_EQ(ScoreAttackOption(8), ScoreAttackOption(8)) << "scoring changes nothing it reads";
  EXPECT_GT(ScoreAttackOption(8), 0);
  EXPECT_EQ(CountSelected(), 0);
  EXPECT_EQ(GetBattlePiece(2)->strength, 2);
}

TEST_F(BattleAiTest, TheRandomGridPositionWalksTheSequenceFromZero) {
  struct Case {
    int32_t n, position;
  };
  // From 26 the table runs in a cycle of 13: 26 and 27 both give 1, then the position climbs by
  // one to 12 at 38, and 39 starts again. Values 20 to 25 give 7 to 12.
  const Case cases[] = {{20, 7}, {25, 12}, {26, 1}, {27, 1}, {28, 2}, {38, 12}, {39, 1}, {40, 1}, {41, 2}, {51, 12}};
  for (const Case& c : cases) EXPECT_EQ(GridPositionForDraw(c.n), c.position) << c.n;
  for (int32_t n = 20; n <= 51; ++n) {
    EXPECT_GE(GridPositionForDraw(n), 1) << n;
    EXPECT_LE(GridPositionForDraw(n), 12) << n;
  }
  SeedRandom(&gMainRandom, 5);
  for (int32_t k = 0; k < 50; ++k) {
    RandomState copy = gMainRandom;
    // RandomGridPosition draws once below 32 and adds 20, so n always falls in the 20 to 51 range
    // checked above.
    const int32_t n = int32_t(RandomRange(&copy, 32)) + 20;
    EXPECT_EQ(RandomGridPosition(), GridPositionForDraw(n));
    EXPECT_EQ(std::memcmp(&copy, &gMainRandom, sizeof copy), 0) << "one draw";
  }
}

TEST_F(BattleAiTest, FromTurnTwoTheFrontRowCentresAreChargedFirst) {
  BeginAuto(0, 1, -1);
  // Three side-0 pieces at home face two enemies at 13.
  SetUpBattle({{0, kFoot, 0, 3}, {0, kFoot, 0, 3}, {0, kArtillery, 0, 2}, {1, kFoot, 13, 3}, {1, kFoot, 13, 3}});
  BuildPositionMap();
  // All three side-0 pieces charge to square 2 and the call reports 1.
  EXPECT_EQ(ChargeFrontRows(0), 1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(GetBattlePiece(i)->position, 2) << i;
  // The map is rebuilt so the second call sees the pieces on square 2.
  BuildPositionMap();
  EXPECT_EQ(ChargeFrontRows(0), 0) << "the centre is held and nobody has moves for the far one";

  // On the screen's path the decision of turn 2 first charges, inside a search trial.
  SetUpBattle({{0, kFoot, 0, 3}, {0, kMounted, 0, 3}, {1, kFoot, 13, 3}, {1, kFoot, 13, 3}});
  CurrentBattleState()->turn = 2;
  // A copy of the live state is kept to prove the decision leaves it alone.
  const BattleState live = *LiveBattleState();
  SeedRandom(&gMainRandom, 3);
  BattleAiDecide(0);
  ASSERT_EQ(SearchMode(), kSearchTrial);
  EXPECT_EQ(std::memcmp(&live, LiveBattleState(), sizeof live), 0) << "the trial runs on the copy";
  ASSERT_NE(SearchCopy(), nullptr);
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(SearchCopy()->pieces[i].position, 2) << i;
  // The live state is restored for the battle's teardown.
  UseLiveState();
}

// In turn 0 nothing can be attacked, so the passes run from 50 and any grid position will do:
// a decision moves a piece onto the grid, unless its pieces were all set idle first, when it
// ends the turn.
TEST_F(BattleAiTest, InTheFirstTurnsTheDecisionMovesWithoutSearching) {
  int32_t moved = 0;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SetUpBattle({{0, kFoot, 0, 3}, {0, kMounted, 0, 3}, {1, kFoot, 13, 3}});
    SeedRandom(&gMainRandom, seed);
    BattleAiDecide(1);
    // No search mode is entered in these turns.
    EXPECT_EQ(SearchMode(), kSearchIdle);
    const bool onGrid = (GetBattlePiece(0)->position >= 1 && GetBattlePiece(0)->position <= 12) ||
                        (GetBattlePiece(1)->position >= 1 && GetBattlePiece(1)->position <= 12);
    // Exactly one thing happens: either a piece reached squares 1 to 12, or the turn passed to
    // side 1.
    EXPECT_NE(onGrid, BattleTurn() == 1) << seed;
    moved += onGrid;
  }
  // At least 12 of the 16 seeds must move a piece, so ending the turn stays the rarer case.
  EXPECT_GE(moved, 12);
}

}  // namespace
