// The battle model: reach and direction on the field, the legality of moves and attacks,
// drawing slots, undo and the start of a turn.
#include <gtest/gtest.h>

#include "rules/battle_model.h"
#include "rules/battle_rules.h"
#include "tests/mapview/battle_fixture.h"

namespace {

struct ReachCase {
  int32_t a, b, range, expected;
};

// Each case expects InReach to return 1 or 0. A position is never in reach of itself (5 to 5 gives
// 0). Position 255 lies off the field and gives 0 even at range 9. Position 0 reaches 1 and 3 at
// range 1, but not 4 at range 3.
TEST(BattleModelTest, InReachKeepsToLinesAndHomeLinesReachOnlyTheirRow) {
  const ReachCase cases[] = {
      {0, 1, 1, 1},  {0, 3, 1, 1},  {3, 0, 1, 1},   {0, 4, 3, 0},  {13, 10, 1, 1}, {12, 13, 1, 1},
      {13, 9, 3, 0}, {0, 13, 9, 0}, {1, 4, 1, 1},   {1, 7, 1, 0},  {1, 7, 2, 1},   {1, 10, 3, 1},
      {1, 2, 1, 1},  {1, 3, 1, 0},  {3, 1, 2, 1},   {1, 5, 3, 0},  {5, 9, 3, 0},   {5, 5, 1, 0},
      {6, 7, 1, 0},  {3, 4, 1, 0},  {0, 255, 9, 0},
  };
  for (const ReachCase& c : cases)
    EXPECT_EQ(InReach(c.a, c.b, c.range), c.expected) << c.a << " -> " << c.b << " range " << c.range;
}

// Each row is from, to and the expected code. From 5, position 6 gives 1, 4 gives 2, 8 gives 3 and
// 2 gives 4. The diagonal 9 gives 0, the same code as staying on 5.
TEST(BattleModelTest, DirectionCodeNamesTheFourWaysAndNeverADiagonal) {
  const int32_t cases[][3] = {
      {0, 2, 3},  {13, 11, 4}, {5, 0, 4}, {11, 13, 3}, {5, 2, 4}, {5, 8, 3}, {5, 4, 2},
      {5, 6, 1},  {5, 9, 0},   {5, 5, 0}, {13, 0, 4},  {0, 13, 3}, {4, 6, 1}, {12, 3, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectionCode(c[0], c[1]), c[2]) << c[0] << " -> " << c[1];
}

// Pieces are listed as side, class and position, indexed in the order given. Expected codes seen
// here: 0 allowed, 1 no live piece, 2 occupied target, 3 out of reach, 4 no moves left, 5 the
// enemy's home line, 6 over the load of the target.
struct MoveCase {
  const char* name;
  std::initializer_list<PieceAt> pieces;
  int32_t piece, target, moves, side, expected;
};

TEST(BattleModelTest, CanMovePieceGivesEachRefusal) {
  const MoveCase cases[] = {
      {"mounted two-step around a corner", {{0, kMounted, 1}}, 0, 5, 2, 0, 0},
      {"mounted two-step in a line", {{0, kMounted, 1}}, 0, 7, 2, 0, 0},
      {"mounted with one move left", {{0, kMounted, 1}}, 0, 5, 1, 0, 3},
      {"one move left, asked for the other side", {{0, kMounted, 1}}, 0, 5, 1, 1, 0},
      {"foot two steps away", {{0, kFoot, 1}}, 0, 7, 1, 0, 3},
      {"sideways along a contact line", {{0, kFoot, 4}, {1, kFoot, 7}, {1, kFoot, 8}}, 0, 5, 1, 0, 3},
      {"sideways with nothing in front of the target", {{0, kFoot, 4}, {1, kFoot, 7}}, 0, 5, 1, 0, 0},
      {"artillery into a middle row", {{0, kArtillery, 1}}, 0, 4, 1, 0, 3},
      {"artillery along its row", {{0, kArtillery, 1}}, 0, 2, 1, 0, 0},
      {"load 5 refuses a mounted piece",
       {{0, kFoot, 5}, {0, kFoot, 5}, {0, kFoot, 5}, {0, kMounted, 5}, {0, kMounted, 2}}, 4, 5, 2, 0, 6},
      {"load 5 takes a foot piece",
       {{0, kFoot, 5}, {0, kFoot, 5}, {0, kFoot, 5}, {0, kMounted, 5}, {0, kFoot, 2}}, 4, 5, 1, 0, 0},
      {"enemy-held position", {{0, kFoot, 4}, {1, kFoot, 5}}, 0, 5, 1, 0, 2},
      {"its own position", {{0, kFoot, 4}}, 0, 4, 1, 0, 2},
      {"no moves left", {{0, kFoot, 4}}, 0, 5, 0, 0, 4},
      {"the enemy's home line", {{0, kFoot, 11}}, 0, 13, 1, 0, 5},
      {"home lines have no room limit", {{0, kMounted, 1}}, 0, 0, 1, 0, 0},
      {"no such piece", {{0, kFoot, 4}}, 60, 5, 1, 0, 1},
      {"a free record", {{0, kFoot, 4}}, 1, 5, 1, 0, 1},
  };
  for (const MoveCase& c : cases) {
    SetUpBattle(c.pieces);
    // The guard skips index 60 and the free record (side below zero), so those cases keep their
    // set-up moves and Piece is never called past the table.
    if (c.piece < kBattlePieces && Piece(c.piece).side >= 0) Piece(c.piece).moves = static_cast<uint8_t>(c.moves);
    EXPECT_EQ(CanMovePiece(c.piece, c.target, c.side), c.expected) << c.name;
  }
}

// A piece at strength 0 is refused with code 1, the same answer as a piece that does not exist.
TEST(BattleModelTest, ADeadPieceCannotMove) {
  SetUpBattle({{0, kFoot, 4}});
  Piece(0).strength = 0;
  EXPECT_EQ(CanMovePiece(0, 5, 0), 1);
}

struct AttackCase {
  const char* name;
  std::initializer_list<PieceAt> pieces;
  int32_t piece, target, expected;
};

// Every case asks for side 0. Codes: 0 allowed, 9 out of reach, 3 both corners blocked, 8 no enemy
// at the target, 10 the enemy's home line, 11 attacking from its own home line, 1 no such piece.
TEST(BattleModelTest, CanAttackPositionReachesByClass) {
  const AttackCase cases[] = {
      {"artillery one row up its column", {{0, kArtillery, 1}, {1, kFoot, 4}}, 0, 4, 0},
      {"artillery two rows", {{0, kArtillery, 1}, {1, kFoot, 7}}, 0, 7, 0},
      {"artillery three rows", {{0, kArtillery, 1}, {1, kFoot, 10}}, 0, 10, 0},
      {"artillery into another column", {{0, kArtillery, 1}, {1, kFoot, 5}}, 0, 5, 9},
      {"artillery along its row", {{0, kArtillery, 1}, {1, kFoot, 2}}, 0, 2, 9},
      {"artillery from the home line", {{0, kArtillery, 0}, {1, kFoot, 1}}, 0, 1, 9},
      {"side 1 artillery down its column", {{1, kArtillery, 12}, {0, kFoot, 3}}, 0, 3, 0},
      {"foot next to the target", {{0, kFoot, 4}, {1, kFoot, 7}}, 0, 7, 0},
      {"foot two rows away", {{0, kFoot, 1}, {1, kFoot, 7}}, 0, 7, 9},
      {"mounted strikes from a corner", {{0, kMounted, 1}, {1, kFoot, 5}}, 0, 5, 0},
      {"mounted with both corners held", {{0, kMounted, 1}, {1, kFoot, 5}, {1, kFoot, 2}, {1, kFoot, 4}}, 0, 5, 3},
      {"foot on its home line", {{0, kFoot, 0}, {1, kFoot, 1}}, 0, 1, 11},
      {"the enemy's home line", {{0, kFoot, 10}, {1, kFoot, 13}}, 0, 13, 10},
      {"no enemy there", {{0, kFoot, 4}, {0, kFoot, 7}}, 0, 7, 8},
      {"an empty position", {{0, kFoot, 4}}, 0, 7, 8},
      {"no such piece", {{0, kFoot, 4}}, -1, 7, 1},
  };
  // The side-1 artillery at 12 still gets 0 against position 3, so reach follows the piece's own
  // side and not the side argument.
  for (const AttackCase& c : cases) {
    SetUpBattle(c.pieces);
    EXPECT_EQ(CanAttackPosition(c.piece, c.target, 0), c.expected) << c.name;
  }
}

// Moves and actions are only checked when the side argument is the side to move. With piece 2 out
// of both moves and actions the answer is 7, not 4, so running out of actions is reported ahead of
// running out of moves.
TEST(BattleModelTest, CanAttackPositionCountsMovesAndActionsOnlyForTheSideToMove) {
  SetUpBattle({{0, kMounted, 1}, {1, kFoot, 5}, {0, kFoot, 4}, {1, kFoot, 7}});
  Piece(0).moves = 1;
  EXPECT_EQ(CanAttackPosition(0, 5, 0), 9) << "one move left cannot reach round the corner";
  EXPECT_EQ(CanAttackPosition(0, 5, 1), 0) << "asked for the other side, moves do not count";
  Piece(2).moves = 0;
  EXPECT_EQ(CanAttackPosition(2, 7, 0), 4);
  CurrentBattleState()->actionsLeft[0] = 0;
  EXPECT_EQ(CanAttackPosition(2, 7, 0), 7);
  EXPECT_EQ(CanAttackPosition(2, 7, 1), 0);
}

// The mounted piece is at position 5 and takes slots 0 and 1. The first foot piece there lands on
// 2 and the second on 3, because only size-two pieces need an even start.
TEST(BattleModelTest, GridSlotsKeepSizeTwoPiecesOnEvenSlots) {
  SetUpBattle({{0, kMounted, 5}, {0, kFoot, 5}, {0, kArtillery, 2}, {0, kFoot, 5}});
  EXPECT_EQ(Piece(0).slot, 0);
  EXPECT_EQ(Piece(1).slot, 2) << "slot 1 is the second half of the mounted piece";
  EXPECT_EQ(Piece(3).slot, 3);
  Piece(2).position = 5;  // the artillery needs two free slots in a row
  Piece(2).slot = 100;
  // Slots 0 to 3 are taken at position 5, so the first free even pair for the artillery is 4 and
  // 5.
  EXPECT_EQ(AssignSlot(5, kArtillery, 0), 4);
}

// Capacity follows max(24, (n + 2) & ~1). For example, 22 pieces give 24, 24 pieces give 26 and 30
// pieces give 32.
TEST(BattleModelTest, HomeLinesGrowInEvenStepsFrom24) {
  SetUpBattle({});
  for (int32_t n = 1; n <= 30; ++n) {
    AddBattlePiece(0, n, kFoot, 1, 1, kHomeLine0, 0);
    EXPECT_EQ(HomeLineCapacity(kHomeLine0), std::max(24, (n + 2) & ~1)) << n << " pieces";
  }
  // The 64 flags cover the largest capacity reached here (32), and the loop checks that no two
  // pieces share a slot.
  bool seen[64] = {};
  for (int32_t i = 0; i < 30; ++i) {
    ASSERT_LT(Piece(i).slot, HomeLineCapacity(kHomeLine0));
    EXPECT_FALSE(seen[Piece(i).slot]) << "slot " << int(Piece(i).slot) << " twice";
    seen[Piece(i).slot] = true;
  }
  // Growth of one home line leaves the other at its base of 24.
  EXPECT_EQ(HomeLineCapacity(kHomeLine1), 24);
}

// Piece 0 is killed after 22 foot pieces fill slots 0 to 21. Slot 0 is then free, but slot 1 is
// still held, so the mounted piece goes to the pair 22 and 23.
TEST(BattleModelTest, AGrowingHomeLineReslotsItsPieces) {
  SetUpBattle({});
  for (int32_t n = 0; n < 22; ++n) AddBattlePiece(0, n, kFoot, 1, 1, kHomeLine0, 0);
  Piece(0).strength = 0;  // frees slot 0
  const int32_t mounted = AddBattlePiece(0, 22, kMounted, 1, 1, kHomeLine0, 0);
  EXPECT_EQ(Piece(mounted).slot, 22) << "slots 0 and 1 do not make a free even pair";
  // The 24th record raises capacity to 26 and the line is reslotted. The live foot pieces shift
  // down one, so piece 1 goes to 0 and piece 21 to 20. The mounted piece keeps 22, and the new
  // foot piece fills the gap at 21.
  const int32_t foot = AddBattlePiece(0, 23, kFoot, 1, 1, kHomeLine0, 0);
  EXPECT_EQ(HomeLineCapacity(kHomeLine0), 26);
  EXPECT_EQ(Piece(1).slot, 0) << "the live pieces close up";
  EXPECT_EQ(Piece(21).slot, 20);
  EXPECT_EQ(Piece(mounted).slot, 22);
  EXPECT_EQ(Piece(foot).slot, 21);
}

// Selects piece i and moves the selection to `target` as the side to move does.
void MoveOne(int32_t i, int32_t target) {
  BattleAction(kActSelectPiece, i, 1);
  BattleAction(kActMove, target, SideToMove());
}

TEST(BattleModelTest, TwoMovesAndTwoUndosRestoreBoth) {
  SetUpBattle({{0, kFoot, 0}, {0, kMounted, 0}, {1, kFoot, 13}});
  MoveOne(0, 2);
  MoveOne(1, 4);
  EXPECT_EQ(Piece(0).position, 2);
  EXPECT_EQ(Piece(1).position, 4);
  EXPECT_EQ(Piece(1).moves, 0) << "a two-step costs both moves";
  EXPECT_EQ(UndoCount(), 4) << "a marker and an entry per move";
  BattleAction(kActUndo, 0, 0);
  EXPECT_EQ(Piece(1).position, 0);
  EXPECT_EQ(Piece(1).moves, 2);
  EXPECT_EQ(Piece(0).position, 2) << "one undo takes back one move action";
  BattleAction(kActUndo, 0, 0);
  EXPECT_EQ(Piece(0).position, 0);
  EXPECT_EQ(Piece(0).moves, 1);
  EXPECT_EQ(UndoCount(), 0);
}

// The attack from piece 0 on position 4 empties the undo stack, so the earlier move to 2 stays.
// Ending a turn does the same for piece 3's move to 12.
TEST(BattleModelTest, NothingToUndoAfterAnAttackOrAnEndOfTurn) {
  SetUpBattle({{0, kFoot, 1}, {0, kFoot, 0}, {1, kFoot, 4}, {1, kFoot, 13}});
  SeedRandom(&gMainRandom, 5);
  MoveOne(1, 2);
  BattleAction(kActSelectPiece, 0, 1);
  BattleAction(kActAttack, 4, 0);
  EXPECT_EQ(UndoCount(), 0);
  BattleAction(kActUndo, 0, 0);
  EXPECT_EQ(Piece(1).position, 2);
  BattleAction(kActEndTurn, 0, 0);  // side 1 moves
  MoveOne(3, 12);
  BattleAction(kActEndTurn, 0, 0);
  BattleAction(kActUndo, 0, 0);
  EXPECT_EQ(Piece(3).position, 12);
}

// A second marker pushed on top of a marker is not stored again. Filling the stack past
// kUndoEntries then pushes out the oldest entry, here the marker, so the count stays at
// kUndoEntries.
TEST(BattleModelTest, UndoStackKeepsOneMarkerAndDropsTheOldestEntry) {
  SetUpBattle({});
  PushUndo(kUndoMarker, kUndoMarker, kUndoMarker);
  PushUndo(kUndoMarker, kUndoMarker, kUndoMarker);
  EXPECT_EQ(UndoCount(), 1);
  for (int32_t i = 0; i < kUndoEntries; ++i) PushUndo(i, 1, 1);
  EXPECT_EQ(UndoCount(), kUndoEntries);
  EXPECT_EQ(CurrentBattleState()->undo[0].piece, 0) << "the marker was the oldest";
  EXPECT_EQ(CurrentBattleState()->undo[kUndoEntries - 1].piece, kUndoEntries - 1);
}

// After the turn starts, side 1 is to move. Moves refill by class: foot 1, mounted 2, artillery 1,
// and a dead piece 0. The routed flag is cleared only for side 0, which has just played. The
// selection is emptied.
TEST(BattleModelTest, StartBattleTurnRefillsAndClearsTheRoutOfTheSideThatPlayed) {
  SetUpBattle({{0, kFoot, 4}, {0, kMounted, 5}, {1, kArtillery, 12}, {1, kFoot, 9}}, 2, 0);
  for (int32_t i = 0; i < 4; ++i) {
    Piece(i).moves = 0;
    Piece(i).routed = 1;
  }
  Piece(3).strength = 0;
  CurrentBattleState()->actionsLeft[0] = 0;
  ToggleSelected(0);
  StartBattleTurn();
  EXPECT_EQ(BattleTurn(), 1);
  EXPECT_EQ(SideToMove(), 1);
  EXPECT_EQ(Piece(0).moves, 1);
  EXPECT_EQ(Piece(1).moves, 2);
  EXPECT_EQ(Piece(2).moves, 1);
  EXPECT_EQ(Piece(3).moves, 0) << "a dead piece gets no moves";
  EXPECT_EQ(Piece(0).routed, 0) << "side 0 has just played";
  EXPECT_EQ(Piece(2).routed, 1);
  EXPECT_EQ(CurrentBattleState()->actionsLeft[0], 5);
  EXPECT_EQ(CurrentBattleState()->actionsLeft[1], 3);
  EXPECT_EQ(CountSelected(), 0);
}

// Only piece 0 is taken. Piece 1 belongs to side 1, piece 2 is dead and 77 does not exist.
TEST(BattleModelTest, SelectionTakesOnlyLivePiecesOfTheSideToMove) {
  SetUpBattle({{0, kFoot, 4}, {1, kFoot, 7}, {0, kFoot, 5}});
  Piece(2).strength = 0;
  ToggleSelected(0);
  ToggleSelected(1);
  ToggleSelected(2);
  ToggleSelected(77);
  EXPECT_EQ(CountSelected(), 1);
  EXPECT_TRUE(IsPieceSelected(0));
}

// Setting a current state sends piece lookups to the copy. Passing nullptr returns them to the
// live state, which the move to 5 left unchanged.
TEST(BattleModelTest, ACopyOfTheStateIsIndependentOfTheLiveOne) {
  SetUpBattle({{0, kFoot, 4}});
  BattleState copy = *LiveBattleState();
  SetCurrentBattleState(&copy);
  PlacePiece(0, 5);
  EXPECT_EQ(GetBattlePiece(0)->position, 5);
  SetCurrentBattleState(nullptr);
  EXPECT_EQ(GetBattlePiece(0)->position, 4);
}

// Placing a piece where a dead piece lies sends the dead one to kOffField and sets its removed
// flag.
TEST(BattleModelTest, PlacingOnAPositionClearsItsDeadAway) {
  SetUpBattle({{0, kFoot, 4}, {1, kFoot, 7}});
  Piece(1).strength = 0;
  PlacePiece(0, 7);
  EXPECT_EQ(Piece(1).position, kOffField);
  EXPECT_EQ(Piece(1).removed, 1);
  // Position -1 puts the piece off the field. Position 14 is rejected: the fault counter rises by
  // one and the piece is left off the field.
  PlacePiece(0, -1);
  EXPECT_EQ(Piece(0).position, kOffField);
  const int32_t faults = BattleFaults();
  PlacePiece(0, 14);
  EXPECT_EQ(BattleFaults(), faults + 1);
  EXPECT_EQ(Piece(0).position, kOffField);
}

}  // namespace
