// The battle rules: shots and casualties with a seeded main generator, the plan bonuses, the
// group attack, routs, withdrawal, giving up, the end test and the partner's message 14.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/frame.h"
#include "rules/battle_model.h"
#include "rules/battle_rules.h"
#include "tests/mapview/battle_fixture.h"
#include "tests/support/host_relays.h"

namespace {

// victim is the piece index hit at, d the roll and hit whether it struck. In the golden list, foot
// is hit at rolls below 8 and the other classes below 10.
struct Shot {
  int32_t victim, d, hit;
  bool operator==(const Shot&) const = default;
};
// Shared between the relay and the tests; SetUp clears it so each test sees only its own shots.
std::vector<Shot> gShots;
// Notes the shots of the attacks as the rules tell them.
class ShotRecorder : public RulesHostRelay {
 public:
  // Called by the rules once per shot, in firing order, so the vector keeps the exact sequence.
  void NoteBattleShot(int32_t victim, int32_t d, int32_t hit) override {
    gShots.push_back(Shot{victim, d, hit});
  }
};

class BattleRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gShots.clear();
    // Seed 37 makes the victim draws and rolls repeat, which the golden list depends on.
    SeedRandom(&gMainRandom, 37);
  }
  // The recorder is a fixture member, so it exists for the whole of each test.
  ShotRecorder shots_;
};

TEST_F(BattleRulesTest, ResolveAttackDrawsVictimThenRollPerShot) {
  // Side 0's foot (strength 4) fires 8 shots into a position of side 1's foot, mounted and
  // artillery; an assault on a colony, side 0 with attack value 1, side 1's foot defence 2.
  SetUpBattle({{0, kFoot, 4, 4}, {1, kFoot, 7, 3}, {1, kMounted, 7, 2}, {1, kArtillery, 7, 2}});
  SetBattleKind(1);
  SetSideValue(0, 0, 1);
  SetSideValue(1, 3, 2);
  ResolveAttack(0, 7, 4, 8);
  // Foot defends at 2 - 2 + 2 - 4 = -2 (hit below 8), the others at -4 (hit below 10).
  const std::vector<Shot> golden = {{1, 0, 1}, {1, 0, 1}, {3, 8, 1}, {1, 27, 0},
                                    {1, 4, 1}, {3, 5, 1}, {2, 10, 0}, {2, 15, 0}};
  // Pieces 1 to 3 all stand at position 7, so each shot first draws one of them and then rolls
  // against that victim's threshold.
  EXPECT_EQ(gShots, golden);
  // Piece 1 of strength 3 takes three hits and falls to 0. Piece 2 of strength 2 is missed twice
  // and keeps 2. Piece 3 of strength 2 is hit twice and falls to 0.
  EXPECT_EQ(Piece(1).strength, 0);
  EXPECT_EQ(Piece(2).strength, 2);
  EXPECT_EQ(Piece(3).strength, 0);
  // The hit flag is 1 for any piece struck at least once and 0 otherwise.
  for (int32_t i = 1; i <= 3; ++i) {
    int32_t hits = 0;
    for (const Shot& s : gShots) hits += s.victim == i && s.hit;
    EXPECT_EQ(Piece(i).hit, hits > 0 ? 1 : 0) << i;
  }
}

TEST_F(BattleRulesTest, ResolveAttackRefusesAnAttackerThatMayNotAttack) {
  SetUpBattle({{0, kFoot, 1, 4}, {1, kFoot, 7, 3}});
  const int32_t faults = BattleFaults();
  // No shot is fired; the refusal only raises the fault count by one.
  ResolveAttack(0, 7, 0, 4);
  EXPECT_TRUE(gShots.empty());
  EXPECT_EQ(BattleFaults(), faults + 1);
}

struct PlanCase {
  const char* name;
  // pieces lists the attackers first, so indices 0 to attackers-1 are the list passed to the
  // scorer.
  std::initializer_list<PieceAt> pieces;  // attackers first, then the target's pieces
  int32_t attackers;
  int32_t target;
  std::vector<int32_t> bonus;
  std::vector<int32_t> shots;
};

// bonus holds each attacker's expected plan bonus and shots its expected shot count. The shots
// equal the attacker's strength, doubled in the artillery-target row for every class but
// artillery: foot 3 gives 6, mounted 2 gives 4, artillery stays 2.
TEST_F(BattleRulesTest, ScoreAttackPlanGivesFlankArmsAndDoubleShots) {
  const PlanCase cases[] = {
      {"four directions: flank 12 each",
       {{0, kFoot, 2, 2}, {0, kFoot, 8, 2}, {0, kFoot, 4, 2}, {0, kFoot, 6, 2}, {1, kFoot, 5}},
       4, 5, {12, 12, 12, 12}, {2, 2, 2, 2}},
      {"three directions: flank 8",
       {{0, kFoot, 2, 2}, {0, kFoot, 4, 2}, {0, kFoot, 6, 2}, {1, kFoot, 5}}, 3, 5, {8, 8, 8}, {2, 2, 2}},
      {"two from one way and one from another: one pair",
       {{0, kFoot, 2, 2}, {0, kFoot, 2, 2}, {0, kFoot, 4, 2}, {1, kFoot, 5}}, 3, 5, {4, 0, 4}, {2, 2, 2}},
      {"one of each class: arms 4, artillery one row away 6 more",
       {{0, kFoot, 2, 2}, {0, kMounted, 2, 2}, {0, kArtillery, 2, 2}, {1, kFoot, 5}},
       3, 5, {4, 4, 10}, {2, 2, 2}},
      {"foot and mounted: a pair",
       {{0, kFoot, 2, 2}, {0, kMounted, 2, 2}, {1, kFoot, 5}}, 2, 5, {2, 2}, {2, 2}},
      {"a target of artillery only: double shots but for artillery",
       {{0, kFoot, 2, 3}, {0, kMounted, 2, 2}, {0, kArtillery, 2, 2}, {1, kArtillery, 5}},
       3, 5, {4, 4, 10}, {6, 4, 2}},
      {"artillery two rows away gets 2", {{0, kArtillery, 2, 2}, {1, kFoot, 8}}, 1, 8, {2}, {2}},
  };
  for (const PlanCase& c : cases) {
    SetUpBattle(c.pieces);
    std::vector<int32_t> list;
    for (int32_t i = 0; i < c.attackers; ++i) {
      list.push_back(i);
      // Each attacker plans to strike from where it stands, so the approach directions are simply
      // the starting positions.
      Piece(i).planned = Piece(i).position;
    }
    const int32_t score = ScoreAttackPlan(list.data(), c.attackers, c.target);
    int32_t expectedScore = 0;
    for (int32_t i = 0; i < c.attackers; ++i) {
      EXPECT_EQ(Piece(i).bonus, c.bonus[i]) << c.name << " piece " << i;
      EXPECT_EQ(Piece(i).shots, c.shots[i]) << c.name << " piece " << i;
      // The score is the sum of shots x (bonus + 6). In the four-direction row it is 4 x 2 x (12 +
      // 6) = 144.
      expectedScore += c.shots[i] * (c.bonus[i] + 6);
    }
    EXPECT_EQ(score, expectedScore) << c.name;
  }
}

TEST_F(BattleRulesTest, MountedChargeAndRoutedPiecesInThePlan) {
  SetUpBattle({{0, kMounted, 2, 2}, {0, kMounted, 1, 2}, {0, kFoot, 4, 2}, {1, kFoot, 5}});
  // Piece 0 still has one move this turn, which qualifies it for the charge bonus of 6.
  Piece(0).moves = 1;              // it has moved this turn
  Piece(1).planned = 4 << 4 | 2;   // approaches from 2 (low half), 4 the other candidate
  Piece(0).planned = 2;
  Piece(2).planned = 4;
  Piece(2).routed = 1;
  const int32_t list[] = {0, 1, 2};
  // Only the bonuses are checked here, so the returned score is ignored.
  ScoreAttackPlan(list, 3, 5);
  EXPECT_EQ(Piece(0).bonus, 6) << "one move left: the charge, no pair (two mounted)";
  EXPECT_EQ(Piece(1).bonus, 6) << "its approach differs from its position";
  EXPECT_EQ(Piece(2).bonus, 0) << "a routed piece takes no place";
}

TEST_F(BattleRulesTest, ChooseApproachesPicksTheCombinationThatFlanks) {
  // The mounted piece at 1 may strike 5 from 2 or 4; the foot at 2 already comes from below,
  // so the flank asks for 4.
  SetUpBattle({{0, kFoot, 2, 2}, {0, kMounted, 1, 2}, {1, kFoot, 5}});
  int32_t list[] = {0, 1};
  // Both attackers are kept, and the mounted piece's plan packs the chosen approach in the low
  // four bits and the alternative above them.
  ASSERT_EQ(ChooseAttackers(list, 2, 3, 5, 0), 2);
  EXPECT_EQ(Piece(1).planned & 15, 4);
  EXPECT_EQ(Piece(1).planned >> 4, 2);
}

TEST_F(BattleRulesTest, ChooseAttackersStopsWhenNothingScores) {
  SetUpBattle({{0, kFoot, 4, 0}, {1, kFoot, 7}});
  int32_t list[] = {0};
  // A strength-0 attacker contributes no score, so no attacker is chosen.
  EXPECT_EQ(ChooseAttackers(list, 1, 3, 7, 0), 0);
}

TEST_F(BattleRulesTest, LaterMountedAdvanceOntoAnEmptiedTargetWhileLaterFootAreSpent) {
  // A strong foot piece, a mounted piece that must ride round to strike and a weak foot piece
  // attack a lone defender of strength 1; side 0 hits almost every shot.
  SetUpBattle({{0, kFoot, 2, 6}, {0, kMounted, 1, 1}, {0, kFoot, 8, 1}, {1, kFoot, 5, 1}});
  // Values of 20 in both of side 0's slots make its shots hit almost certainly, so the first shot
  // kills the strength-1 defender.
  SetSideValue(0, 0, 20);
  SetSideValue(0, 1, 20);
  // All three attackers are selected before the attack on position 5.
  for (int32_t i = 0; i < 3; ++i) BattleAction(kActSelectPiece, i, 1);
  BattleAction(kActAttack, 5, 0);
  EXPECT_EQ(Piece(3).strength, 0);
  ASSERT_EQ(gShots.size(), 1u) << "the first shot kills; the others find nobody";
  EXPECT_EQ(Piece(1).position, 4) << "the mounted piece rides onto its approach";
  EXPECT_EQ(Piece(1).mark, DirectionCode(4, 5));
  EXPECT_EQ(Piece(2).position, 8) << "the foot stays";
  EXPECT_EQ(Piece(2).mark, DirectionCode(8, 5));
  // All three pieces have spent their moves, including those that fired no shot.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Piece(i).moves, 0) << i;
  EXPECT_EQ(CurrentBattleState()->actionsLeft[0], 0);
  EXPECT_EQ(CurrentBattleState()->sideState[0], kSideAttacked);
  EXPECT_EQ(CurrentBattleState()->moved, 1);
  EXPECT_EQ(CountSelected(), 0);
}

TEST_F(BattleRulesTest, AttackersBeyondTheActionsLeftStayOut) {
  SetUpBattle({{0, kFoot, 2, 2}, {0, kFoot, 4, 2}, {0, kFoot, 6, 2}, {1, kFoot, 5, 9}});
  // With only two actions left, just two of the three selected attackers are used.
  CurrentBattleState()->actionsLeft[0] = 2;
  for (int32_t i = 0; i < 3; ++i) BattleAction(kActSelectPiece, i, 1);
  BattleAction(kActAttack, 5, 0);
  int32_t spent = 0;
  for (int32_t i = 0; i < 3; ++i) spent += Piece(i).moves == 0;
  EXPECT_EQ(spent, 2);
  EXPECT_EQ(CurrentBattleState()->actionsLeft[0], 0);
}

struct RoutCase {
  const char* name;
  // position and strength are piece 0's expected place and strength after it routs.
  std::initializer_list<PieceAt> pieces;  // piece 0 routs
  int32_t position;
  int32_t strength;
};

TEST_F(BattleRulesTest, ARoutingPieceFallsBackOrLosesAPointWhenBlocked) {
  const RoutCase cases[] = {
      {"side 1 falls back a row", {{1, kFoot, 7, 3}}, 10, 3},
      {"side 0 falls back a row", {{0, kFoot, 4, 3}}, 1, 3},
      {"side 1 blocked by the enemy", {{1, kFoot, 7, 3}, {0, kFoot, 10}}, 7, 2},
      {"side 0 blocked by a full position", {{0, kMounted, 5, 3}, {0, kMounted, 2}, {0, kMounted, 2}, {0, kMounted, 2}},
       5, 2},
      {"side 1 onto its home line", {{1, kFoot, 11, 3}}, 13, 3},
  };
  for (const RoutCase& c : cases) {
    SetUpBattle(c.pieces);
    // A panic of 255 makes the rout certain, so the test shows only where the piece goes.
    Piece(0).panic = 255;
    RoutTest();
    EXPECT_EQ(Piece(0).routed, 1) << c.name;
    EXPECT_EQ(Piece(0).position, c.position) << c.name;
    EXPECT_EQ(Piece(0).strength, c.strength) << c.name;
  }
}

TEST_F(BattleRulesTest, PanicHoldsAgainstAGoodRoll) {
  SetUpBattle({{1, kFoot, 7, 3}});
  Piece(0).panic = 1;
  SetSideValue(1, 6, 20);  // steadiness adds 100 to every roll
  RoutTest();
  EXPECT_EQ(Piece(0).routed, 0);
  EXPECT_EQ(Piece(0).position, 7);
}

TEST_F(BattleRulesTest, WithdrawalUnderPursuit) {
  // Side 1's mounted piece and its artillery pursue; its foot not facing an enemy does not.
  SetUpBattle({{0, kFoot, 4, 3}, {0, kMounted, 0, 2}, {0, kFoot, 0, 2}, {1, kMounted, 13, 2},
               {1, kArtillery, 12, 1}, {1, kFoot, 11, 2}});
  SetSideValue(1, 1, 30);  // every mounted pursuit shot hits
  SetSideValue(1, 2, 30);
  WithdrawSide(0, 0);
  int32_t left = 0;
  // The three withdrawing pieces are checked together; each survivor must end off the field.
  for (int32_t i = 0; i < 3; ++i) {
    if (Piece(i).strength > 0) {
      EXPECT_EQ(Piece(i).position, kOffField) << i;
    }
    left += Piece(i).strength;
  }
  EXPECT_EQ(left, 7 - 3) << "one point for each of the pursuers' strength";
  // The two pursuers are marked 4, while the foot that faces no enemy keeps 0.
  EXPECT_EQ(Piece(3).mark, 4);
  EXPECT_EQ(Piece(4).mark, 4);
  EXPECT_EQ(Piece(5).mark, 0);
  EXPECT_EQ(CurrentBattleState()->withdrawn[0], 1);
  EXPECT_EQ(CurrentBattleState()->sideState[0], kSideWithdrawn);
}

TEST_F(BattleRulesTest, ASideWithNothingLeftDoesNotWithdraw) {
  SetUpBattle({{0, kFoot, 4, 3}, {1, kMounted, 13, 2}});
  Piece(0).strength = 0;
  // With no strength left, side 0 is not marked withdrawn and no pursuer is marked.
  WithdrawSide(0, 0);
  EXPECT_EQ(CurrentBattleState()->withdrawn[0], 0);
  EXPECT_EQ(Piece(1).mark, 0);
}

TEST_F(BattleRulesTest, GivingUpSetsTheResultOnce) {
  for (const int32_t side : {0, 1}) {
    SetUpBattle({{0, kFoot, 0}, {1, kFoot, 13}});
    BattleAction(kActGiveUp, side, 0);
    // Giving up by side 0 sets result 0x12 and by side 1 sets 0x21, and moves the side's piece off
    // the field.
    EXPECT_EQ(BattleResult(), side == 0 ? 0x12 : 0x21);
    EXPECT_EQ(Piece(side).position, kOffField);
    EXPECT_EQ(CurrentBattleState()->moved, 0) << "giving up is no move";
    BattleState before;
    // The whole state is snapshotted so a second give-up can be shown to change nothing at all.
    std::memcpy(&before, CurrentBattleState(), sizeof before);
    BattleAction(kActGiveUp, 1 - side, 0);
    EXPECT_EQ(std::memcmp(&before, CurrentBattleState(), sizeof before), 0) << side;
  }
}

struct EndCase {
  const char* name;
  std::initializer_list<PieceAt> pieces;
  int32_t turn;
  int32_t withdrawn1;
  int32_t expected;
};

TEST_F(BattleRulesTest, TestBattleEndFlags) {
  const EndCase cases[] = {
      {"side 1 holds no grid position, turn 2", {{0, kFoot, 4}, {1, kFoot, 13}}, 2, 0, 0x01},
      {"the same before turn 2", {{0, kFoot, 4}, {1, kFoot, 13}}, 1, 0, 0},
      {"side 0 holds none, turn 1", {{0, kFoot, 0}, {1, kFoot, 9}}, 1, 0, 0x02},
      {"the same at turn 0", {{0, kFoot, 0}, {1, kFoot, 9}}, 0, 0, 0},
      {"both hold the grid", {{0, kFoot, 4}, {1, kFoot, 9}}, 5, 0, 0},
      {"side 0 holds 11", {{0, kFoot, 11}, {1, kFoot, 9}}, 5, 0, 0x01},
      {"side 1 holds 2", {{0, kFoot, 4}, {1, kFoot, 2}}, 5, 0, 0x02},
      {"2 and 11 taken at once", {{0, kFoot, 11}, {1, kFoot, 2}}, 5, 0, 0x03},
      {"side 1 has nothing left", {{0, kFoot, 4}, {1, kFoot, 13, 0}}, 2, 0, 0x09},
      {"side 1 gone after withdrawing", {{0, kFoot, 4}, {1, kFoot, 13, 0}}, 2, 1, 0x29},
      {"nobody in the grid", {{0, kFoot, 0}, {1, kFoot, 13}}, 1, 0, 0x02},
  };
  for (const EndCase& c : cases) {
    SetUpBattle(c.pieces);
    CurrentBattleState()->turn = c.turn;
    CurrentBattleState()->withdrawn[1] = c.withdrawn1;
    // Before any move is recorded the end test reports nothing, whatever the pieces show.
    EXPECT_EQ(TestBattleEnd(), 0) << c.name << ": nothing moved yet";
    CurrentBattleState()->moved = 1;
    EXPECT_EQ(TestBattleEnd(), c.expected) << c.name;
    EXPECT_EQ(BattleResult(), c.expected) << c.name;
  }
}

TEST_F(BattleRulesTest, TheWinnerPursuesTheLoserOffTheField) {
  SetUpBattle({{0, kMounted, 4}, {1, kFoot, 13, 3}});
  CurrentBattleState()->turn = 2;
  CurrentBattleState()->moved = 1;
  // Side 1 at 13 with turn 2 loses. The end test also drives its remaining piece off the field and
  // marks the side withdrawn.
  EXPECT_EQ(TestBattleEnd(), 0x01);
  EXPECT_EQ(Piece(1).position, kOffField);
  EXPECT_EQ(CurrentBattleState()->withdrawn[1], 1);
  EXPECT_EQ(TestBattleEnd(), 0x01) << "a set result stays";
}

TEST(BattlePanicTest, PanicTableWithStrengthsBeyondIt) {
  const int32_t cases[][3] = {
      {2, 1, 30}, {3, 1, 49}, {3, 2, 16}, {4, 3, 11}, {5, 4, 9}, {6, 5, 8}, {6, 1, 74},
      {3, 3, 0},  {1, 0, 0},  {9, 1, 74}, {9, 7, 8},  {12, 5, 8}, {7, 6, 8}, {2, 2, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PanicFor(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(BattleActionTest, KindsThatTravelAndKindsThatAreRecorded) {
  for (int32_t kind = -1; kind <= 11; ++kind) {
    // Kinds 0, 1 and 8 to 10 travel and kinds 1 to 7 are recorded, so kind 1 is both. -1 and 11
    // are neither.
    const bool travels = kind == 0 || kind == 1 || (kind >= 8 && kind <= 10);
    EXPECT_EQ(ActionTravels(kind), travels ? 1 : 0) << kind;
    EXPECT_EQ(ActionIsRecorded(kind), kind >= 1 && kind <= 7 ? 1 : 0) << kind;
  }
  uint8_t bytes[12];
  // The message packs into 12 bytes as three 32-bit little-endian fields: kind 9, a = -1 as FF FF
  // FF FF, b = 0x01020304 as 04 03 02 01.
  PackBattleActionMsg(BattleActionMsg{9, -1, 0x01020304}, bytes);
  const uint8_t expected[12] = {9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1};
  EXPECT_EQ(std::memcmp(bytes, expected, 12), 0);
  const BattleActionMsg back = UnpackBattleActionMsg(bytes);
  EXPECT_EQ(back.kind, 9);
  EXPECT_EQ(back.a, -1);
  EXPECT_EQ(back.b, 0x01020304);
}

TEST(BattleActionTest, AnUnknownKindChangesNothing) {
  SetUpBattle({{0, kFoot, 4}});
  BattleState before;
  std::memcpy(&before, CurrentBattleState(), sizeof before);
  const int32_t faults = BattleFaults();
  // Kinds 11 and -1 are outside the handled range; each adds one fault and leaves the state
  // byte-for-byte unchanged.
  BattleAction(11, 0, 5);
  BattleAction(-1, 0, 5);
  EXPECT_EQ(std::memcmp(&before, CurrentBattleState(), sizeof before), 0);
  EXPECT_EQ(BattleFaults(), faults + 2);
}

}  // namespace
