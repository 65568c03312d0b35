// The combat screen's actors and its input, inside the program on the headless backend: the
// figures walk in, walk, attack and are hit in their order, fast mode, labels, side panels,
// and the clicks of the person at this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/advisor.h"
#include "engine/input.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "mapview/combat_actors.h"
#include "model/game_settings.h"
#include "model/players.h"
#include "platform/keyboard.h"
#include "tests/mapview/battle_fixture.h"
#include "tests/mapview/combat_program.h"
#include "tests/mapview/shown_texts.h"

namespace {

TEST(StepTowardsTest, FacingsAndSnapping) {
  struct Case {
    int32_t dx, dy, facings, result;
  };
  // Facings run clockwise from 1 straight up: 3 is right, 5 down and 7 left, with 2, 4, 6 and 8
  // between them in the eight-facing case. With two facings only 1 or 5 is picked, by the sign of
  // dy, and a zero offset gives 0. The thresholds show in the pairs (30,19)->3 and (30,20)->5 for
  // four facings, and (40,9)->3 and (40,10)->4 for eight.
  const Case cases[] = {
      {0, -50, 2, 1},  {0, 50, 2, 5},   {40, 10, 2, 5},  {40, -10, 2, 1},  // two facings: up or down
      {50, 0, 4, 3},   {-50, 0, 4, 7},  {30, 19, 4, 3},  {30, 20, 4, 5},   {30, 23, 4, 5}, {-10, -40, 4, 1},
      {50, 0, 8, 3},   {-50, 0, 8, 7},  {40, 9, 8, 3},   {40, 10, 8, 4},   {40, -30, 8, 2}, {-40, 30, 8, 6},
      {-40, -30, 8, 8}, {10, 40, 8, 5}, {0, 0, 8, 0},
  };
  for (const Case& c : cases) {
    // Points are 16.16 fixed point, so the whole pixel is the value shifted right by 16.
    FixedPoint p{100 << 16, 200 << 16};
    EXPECT_EQ(StepTowards(&p, Point{int16_t(100 + c.dx), int16_t(200 + c.dy)}, 8, c.facings), c.result)
        << c.dx << "," << c.dy << " in " << c.facings;
  }
  // A step shorter than the speed snaps onto the target; a longer one moves by the speed.
  FixedPoint p{100 << 16, 200 << 16};
  // The target is 5 away (3 across, 4 down), less than the speed of 8, so the point lands exactly
  // on it. The 100-pixel step below moves 8 straight down and leaves x at 0.
  StepTowards(&p, Point{103, 204}, 8, 8);
  EXPECT_EQ(p.x >> 16, 103);
  EXPECT_EQ(p.y >> 16, 204);
  FixedPoint q{0, 0};
  StepTowards(&q, Point{0, 100}, 8, 8);
  EXPECT_EQ(q.y, 8 << 16);
  EXPECT_EQ(q.x, 0);
}

TEST(ActorSequenceTest, IndexesPerClassStateAndVariant) {
  struct Case {
    int32_t cls, code, base, ally, a, b;  // expected index for variants A and B (set 0)
  };
  const Case cases[] = {
      {kFoot, 0, 0, 0, 14, 14},        {kFoot, 4, 4, 0, 15, 15},       {kFoot, 2, 0, 0, 18, 18},
      {kFoot, 8 + 3, 0, 0, 19, 19},    {kFoot, 16 + 5, 0, 0, 26, 30},  {kFoot, 24 + 6, 0, 0, 33, 35},
      {kFoot, 32 + 1, 0, 0, 36, 38},   {kMounted, 6, 0, 0, 41, 41},    {kMounted, 8 + 2, 0, 0, 43, 43},
      {kMounted, 16 + 2, 0, 0, 47, 47}, {kMounted, 16 + 2, 4, 0, 51, 51}, {kMounted, 24 + 4, 0, 0, 55, 57},
      {kMounted, 32, 0, 0, 58, 60},    {kArtillery, 4, 0, 0, 63, 63},  {kArtillery, 8 + 6, 0, 0, 67, 67},
      {kArtillery, 16, 0, 0, 68, 68},  {kArtillery, 24 + 5, 0, 0, 71, 71}, {kArtillery, 32 + 7, 0, 0, 73, 73},
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      // Variant B is chosen when a two-way draw from the second generator gives 1. The test draws
      // on a copy so it can predict the choice without taking the draw away from ActorSequence.
      SeedRandom(&gSecondRandom, seed);
      RandomState copy = gSecondRandom;
      const bool b = RandomRange(&copy, 2) == 1;
      const RandomState main = gMainRandom;
      EXPECT_EQ(ActorSequence(0, c.cls, c.code, c.base, c.ally), b ? c.b : c.a) << c.cls << " " << c.code;
      // Picking a figure leaves the main generator's state as it was.
      EXPECT_EQ(std::memcmp(&main, &gMainRandom, sizeof main), 0);
    }
  }
  // Allies take set 5; artillery of set 5 keeps set 0's figures.
  EXPECT_EQ(ActorSequence(0, kFoot, 0, 0, 1), 14 + 66 * 5);
  EXPECT_EQ(ActorSequence(0, kArtillery, 0, 0, 1), 62);
  const int32_t undrawn = UndrawnActorCodes();
  // Code 40 has no figure, so the result is 0 and the undrawn counter rises by one.
  EXPECT_EQ(ActorSequence(0, kFoot, 40, 0, 0), 0);
  EXPECT_EQ(UndrawnActorCodes(), undrawn + 1);
}

class CombatActorsTest : public CombatProgramTest {
 protected:
  // Side A is played at this machine and side B by the computer, and the screen views the battle
  // from side 0.
  void StartAgainstComputer() {
    Start(AssaultRecord(kControlLocal, kControlComputer, 0, 0));
    ASSERT_EQ(GetGameMode(), kCombatScreenMode);
    ASSERT_EQ(ViewSide(), 0);
  }
  static const PieceActor* Actor(int32_t piece) { return PieceActorOf(FindPieceActor(piece)); }
  static Point ActorAt(int32_t piece) {
    const PieceActor* a = Actor(piece);
    // Converts the actor's 16.16 point to pixels. A piece without an actor gives -1,-1.
    return a ? Point{int16_t(a->point.x >> 16), int16_t(a->point.y >> 16)} : Point{-1, -1};
  }
  static Point PlaceOf(int32_t piece) {
    const BattlePiece* q = GetBattlePiece(piece);
    return PiecePlace(q->position, q->slot);
  }
  static bool AllStanding() {
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      const BattlePiece* q = GetBattlePiece(i);
      // Pieces on neither side are skipped, and so are dead ones, since a dead figure has no actor
      // left to stand.
      if ((q->side != 0 && q->side != 1) || q->strength == 0) continue;
      const Point at = ActorAt(i), place = PlaceOf(i);
      if (at.x != place.x || at.y != place.y) return false;
    }
    return true;
  }
  static int32_t ClickAt(Point p, int32_t event = kMouseLeftRelease) {
    // Every click is a release event, of the left button by default, sent to the combat screen's
    // sprite handler at that point.
    ComClickSprite(event, PointValue(p), 0);
    return 0;
  }
  static Point CentreOfPosition(int32_t position) {
    const Rect r = PositionRect(position);
    return FieldToScreen(Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)});
  }
  static Point CentreOfActor(int32_t piece) {
    const DisplayObject* o = FindPieceActor(piece);
    return Point{int16_t((o->bounds.x1 + o->bounds.x2) / 2), int16_t((o->bounds.y1 + o->bounds.y2) / 2)};
  }
  static void SeeAllAdvice() {
    // Marks the advice topics as seen so that no advice window takes the first click, as topic 43
    // does in the advice test.
    for (int32_t topic : {43, 44, 45, 46, 47, 48, 407, 408}) SetAdviceSeenLocal(topic, 1);
  }
};

TEST_F(CombatActorsTest, FiguresWalkInFromBelowAndAboveToTheirHomeLines) {
  StartAgainstComputer();
  Frames(1);
  const Point own = PlaceOf(0), enemy = PlaceOf(7);
  // One frame in, each figure has covered 8 of its 150 pixels. Own figures start below their place
  // and enemy figures above it.
  EXPECT_EQ(ActorAt(0).y, own.y + 150 - 8) << "own side from below";
  EXPECT_EQ(Actor(0)->code, kActorWalk * 8 + 0);
  EXPECT_EQ(ActorAt(7).y, enemy.y - 150 + 8) << "the enemy from above";
  EXPECT_EQ(Actor(7)->code, kActorWalk * 8 + 4);
  // At the 8 a frame seen in the first frame, the remaining 142 pixels take 18 frames, well inside
  // the 25 given here.
  Frames(25);
  EXPECT_TRUE(AllStanding());
  EXPECT_EQ(Actor(0)->code, kActorStand * 8 + 0);
  EXPECT_EQ(Actor(7)->code, kActorStand * 8 + 4);
}

TEST_F(CombatActorsTest, AttacksWaitForTheWalksAndVictimsFollowTheAttackers) {
  StartAgainstComputer();
  Frames(26);
  // Side A's foot to 5 and a mounted piece to 2, side B's militia to 8 (placed by hand).
  for (int32_t i : {0, 1, 2, 3}) BattleAction(kActPlace, i, 5);
  BattleAction(kActPlace, 4, 2);
  for (int32_t i : {7, 8, 9}) BattleAction(kActPlace, i, 8);
  // Forty frames let the placed figures finish walking before the attack, so any movement seen
  // later belongs to the attack itself.
  Frames(40);
  ASSERT_TRUE(AllStanding());
  // The turn is forced to 2 so that side A may attack now.
  CurrentBattleState()->turn = 2;
  Select({0, 1, 2, 3, 4});
  BattleAction(kActAttack, 8, 0);
  ASSERT_EQ(GetBattlePiece(4)->position, 5) << "the mounted piece strikes from 5";
  int32_t firstAttack = -1, lastMove = -1, firstHit = -1;
  std::vector<Point> before(11);
  for (int32_t i = 0; i < 11; ++i) before[i] = ActorAt(i);
  // Over 60 frames this records the last frame in which any figure moved, the first frame with an
  // attack pose and the first with a hit or death pose. A figure's pose is its actor code divided
  // by 8.
  for (int32_t frame = 0; frame < 60; ++frame) {
    Frames(1);
    for (int32_t i = 0; i < 11; ++i) {
      const PieceActor* a = Actor(i);
      if (!a) continue;
      const Point at = ActorAt(i);
      if (at.x != before[i].x || at.y != before[i].y) lastMove = frame;
      before[i] = at;
      const int32_t state = a->code / 8;
      if (state == kActorAttack && firstAttack < 0) firstAttack = frame;
      if ((state == kActorHit || state == kActorDeath) && firstHit < 0) firstHit = frame;
    }
  }
  int32_t lost = 0;
  // Pieces 7 to 9 are counted from a strength of 2, so any lower strength is a loss caused by the
  // attack.
  for (int32_t i : {7, 8, 9}) lost += 2 - GetBattlePiece(i)->strength;
  ASSERT_GT(lost, 0) << "the attack hit";
  ASSERT_GE(firstAttack, 0);
  ASSERT_GE(lastMove, 0) << "the mounted piece walked";
  EXPECT_GE(firstAttack, lastMove + 2) << "two frames after the last movement";
  EXPECT_GT(firstHit, firstAttack) << "victims after the attackers";
}

TEST_F(CombatActorsTest, FastModeJumpsAndDeadFiguresVanish) {
  StartAgainstComputer();
  Frames(2);
  // Piece 8 is killed and piece 9 cut to 1 before left Shift turns on fast mode.
  BattleAction(kActStrength, 8, 0);
  BattleAction(kActStrength, 9, 1);
  KbdSetShiftFlags(kShiftLeft);
  // In fast mode two frames are enough for every figure to stand in place, though the walk-in
  // otherwise takes about 18 frames.
  Frames(2);
  EXPECT_TRUE(AllStanding());
  EXPECT_EQ(FindPieceActor(8), nullptr) << "a dead figure vanishes";
  EXPECT_EQ(GetBattlePiece(9)->hit, 0) << "no hit animation";
  EXPECT_EQ(Actor(9)->code, kActorStand * 8 + 4);
  KbdSetShiftFlags(0);
}

TEST_F(CombatActorsTest, LabelsCountTheLostPointsInTheirColours) {
  StartAgainstComputer();
  struct Case {
    int32_t piece, initial, strength, unit, ally;
    const char* text;
    int32_t colour;
  };
  // The label is the strength followed by one asterisk per lost point: 4 down to 2 gives "2**" and
  // 3 down to 0 gives "0***". Colour 224 is the plain case, 52 goes with unit id -1 and 96 with an
  // ally.
  const Case cases[] = {{0, 4, 2, 200, 0, "2**", 224}, {1, 3, 3, 200, 0, "3", 224}, {2, 3, 1, -1, 0, "1**", 52},
                        {10, 3, 3, 200, 1, "3", 96}, {3, 3, 0, 200, 0, "0***", 224}};
  for (const Case& c : cases) {
    BattlePiece* q = GetBattlePiece(c.piece);
    q->initial = uint8_t(c.initial);
    q->strength = uint8_t(c.strength);
    q->ally = uint8_t(c.ally);
    // The unit id is read from the army entry on the piece's side of the record, not from the
    // piece.
    BattleSide& side = q->side == 0 ? LocalBattleRecord.a : LocalBattleRecord.b;
    side.army[q->entry].unitId = c.unit;
    char text[16];
    int32_t colour = 0;
    PieceLabel(c.piece, text, &colour);
    EXPECT_STREQ(text, c.text) << c.piece;
    EXPECT_EQ(colour, c.colour) << c.piece;
  }
}

TEST_F(CombatActorsTest, SidePanelsShowTheSideStates) {
  StartAgainstComputer();
  Frames(1);
  EXPECT_EQ(PanelShownState(0), 0);
  // Selected is introduced by state 1, which gives way to the looping 2 when it has played;
  // attacked is shown once, with the side state reset at once, and falls back to 0.
  auto until = [&](int32_t shown) {
    // Waits up to 60 frames for the panel to show the wanted state.
    for (int32_t i = 0; i < 60 && PanelShownState(0) != shown; ++i) Frames(1);
    return PanelShownState(0) == shown;
  };
  LiveBattleState()->sideState[0] = kSideSelected;
  Frames(1);
  EXPECT_EQ(PanelShownState(0), 1);
  EXPECT_TRUE(until(2));
  // The panel loops without changing the side state itself.
  EXPECT_EQ(LiveBattleState()->sideState[0], kSideSelected);
  Frames(5);
  EXPECT_EQ(PanelShownState(0), 2) << "it loops";
  LiveBattleState()->sideState[0] = kSideAttacked;
  Frames(1);
  EXPECT_EQ(PanelShownState(0), kSideAttacked);
  EXPECT_EQ(LiveBattleState()->sideState[0], kSideIdle);
  EXPECT_TRUE(until(0));
  LiveBattleState()->sideState[1] = kSideMoved;
  KbdSetShiftFlags(kShiftRight);
  Frames(1);
  EXPECT_EQ(PanelShownState(1), 0) << "fast mode forces the side state to 0";
  KbdSetShiftFlags(0);
}

TEST_F(CombatActorsTest, FramesWithoutBattleActionsLeaveTheMainGeneratorAlone) {
  StartAgainstComputer();
  // Blood is on, and a placement, two strength changes and a mark are made before the snapshot, so
  // the following 60 frames have figures to animate; only the second generator may advance.
  SetOption(kOptBlood, 1);
  BattleAction(kActPlace, 0, 2);
  BattleAction(kActStrength, 1, 0);
  BattleAction(kActStrength, 2, 1);
  BattleAction(kActMark, 3, 3);
  const RandomState main = gMainRandom;
  const RandomState second = gSecondRandom;
  Frames(60);
  EXPECT_EQ(std::memcmp(&main, &gMainRandom, sizeof main), 0);
  EXPECT_NE(std::memcmp(&second, &gSecondRandom, sizeof second), 0) << "the decorations drew";
}

TEST_F(CombatActorsTest, AdviceComesFirstThenClicksSelect) {
  StartAgainstComputer();
  LiveSettings().scenario = 1;  // the tutorial, advice on: the advisor speaks by itself
  SetAdviceSeenLocal(0, 1);
  Frames(30);
  const Point piece = CentreOfActor(0);
  ClickAt(piece);
  EXPECT_EQ(LastAdviceTopic(), 43);
  EXPECT_TRUE(IsAdviceSeen(43));
  EXPECT_FALSE(IsPieceSelected(0)) << "the advice click does nothing else";
  ASSERT_NE(WinFindWindow(kAdviceWindowId), nullptr);
  // The advice window is closed and a frame is run before the next click, which then toggles the
  // selection on and off.
  WinFindWindow(kAdviceWindowId)->Close();
  Frames(1);
  ClickAt(piece);
  EXPECT_TRUE(IsPieceSelected(0));
  ClickAt(piece);
  EXPECT_FALSE(IsPieceSelected(0));
  // A right click brings the advice back, forced even though it was already seen, and leaves the
  // selection alone.
  ClickAt(piece, kMouseRightRelease);
  EXPECT_EQ(LastAdviceTopic(), 43) << "a right click shows the advice again";
  EXPECT_EQ(LastAdviceForced(), 1);
  EXPECT_NE(WinFindWindow(kAdviceWindowId), nullptr);
  EXPECT_FALSE(IsPieceSelected(0));
  LiveSettings().scenario = 0;
}

TEST_F(CombatActorsTest, ClicksMoveAttackAndAltTogglesAPosition) {
  StartAgainstComputer();
  SeeAllAdvice();
  Frames(30);
  // Alt on the home line selects every piece there, a second time deselects them.
  KbdSetShiftFlags(kShiftAlt);
  ClickAt(CentreOfPosition(0));
  for (int32_t i = 0; i < 7; ++i) EXPECT_TRUE(IsPieceSelected(i)) << i;
  ClickAt(CentreOfPosition(0));
  EXPECT_EQ(CountSelected(), 0);
  KbdSetShiftFlags(0);
  // A piece, then an empty reachable position: it moves.
  ClickAt(CentreOfActor(0));
  ASSERT_TRUE(IsPieceSelected(0));
  // Position 2 is empty and within reach, so the click moves the piece there and clears the
  // selection.
  ClickAt(CentreOfPosition(2));
  EXPECT_EQ(GetBattlePiece(0)->position, 2);
  EXPECT_EQ(CountSelected(), 0);
  // The enemy at 5 (placed by hand), attacked by the selected piece at 2 in turn 2.
  BattleAction(kActPlace, 7, 5);
  // Turn 2, three actions and one move are set by hand so the attack is allowed. The attack then
  // takes one action and the piece's move, and it disables the give-up button.
  CurrentBattleState()->turn = 2;
  CurrentBattleState()->actionsLeft[0] = 3;
  GetBattlePiece(0)->moves = 1;
  Frames(20);
  ClickAt(CentreOfActor(0));
  ASSERT_TRUE(IsPieceSelected(0));
  ClickAt(CentreOfPosition(5));
  EXPECT_EQ(HighlightPosition(), 5);
  EXPECT_EQ(CurrentBattleState()->actionsLeft[0], 2) << "the attack took an action";
  EXPECT_EQ(GetBattlePiece(0)->moves, 0);
  EXPECT_FALSE(Enabled(kGiveUpButtonId));
}

// True when one of the combat screen's objects shows the text.
bool Shown(StringId id) {
  const std::vector<std::string> texts = ShownTexts();
  return std::find(texts.begin(), texts.end(), GetString(id)) != texts.end();
}

// A click on an enemy that no selected piece may attack is refused with its reason on the
// screen, and nothing changes: the selection, the actions and the give-up button stay.
TEST_F(CombatActorsTest, ARefusedAttackSaysWhyAndChangesNothing) {
  StartAgainstComputer();
  SeeAllAdvice();
  Frames(30);
  Select({0});
  // The move leaves piece 0 at position 2 with nothing selected, so the first click on position 4
  // finds no selected piece.
  BattleAction(kActMove, 2, 0);
  BattleAction(kActPlace, 7, 4);  // the enemy diagonally ahead of position 2
  CurrentBattleState()->turn = 2;
  CurrentBattleState()->actionsLeft[0] = 3;
  GetBattlePiece(0)->moves = 1;
  // The controls are refreshed after the state is forced, so the give-up button reflects turn 2
  // before the refusals are tried.
  RefreshCombatControls();
  Frames(20);
  ASSERT_TRUE(Enabled(kGiveUpButtonId));
  ASSERT_FALSE(Shown(MakeStringId("cB17")));

  ClickAt(CentreOfPosition(4));  // nothing selected
  Frames(1);
  // Each refusal shows only its own reason: cB18 when nothing is selected, and cB17 when the
  // selected piece cannot reach the enemy.
  EXPECT_TRUE(Shown(MakeStringId("cB18")));
  ClickAt(CentreOfActor(0));
  ASSERT_TRUE(IsPieceSelected(0));
  ClickAt(CentreOfPosition(4));
  Frames(1);
  EXPECT_TRUE(Shown(MakeStringId("cB17"))) << "the diagonal enemy is out of reach";
  EXPECT_FALSE(Shown(MakeStringId("cB18"))) << "one reason at a time";
  EXPECT_TRUE(IsPieceSelected(0));
  EXPECT_EQ(CurrentBattleState()->actionsLeft[0], 3);
  EXPECT_EQ(GetBattlePiece(7)->strength, GetBattlePiece(7)->initial);
  EXPECT_TRUE(Enabled(kGiveUpButtonId));

  // The enemy straight ahead is attacked, and the refusal goes with the redraw.
  BattleAction(kActPlace, 8, 5);
  Frames(20);
  ClickAt(CentreOfPosition(5));
  Frames(1);
  EXPECT_EQ(CurrentBattleState()->actionsLeft[0], 2);
  EXPECT_FALSE(Shown(MakeStringId("cB17")));
}

TEST_F(CombatActorsTest, ClicksDoNothingOnTheOtherSidesTurnOrAfterTheResult) {
  StartAgainstComputer();
  SeeAllAdvice();
  Frames(30);
  const Point piece = CentreOfActor(0);
  // In these tests side A acts on even turns. Turn 1 is side B's, so the click is ignored, while
  // turn 0 accepts the click once the result is cleared.
  CurrentBattleState()->turn = 1;
  ClickAt(piece);
  EXPECT_FALSE(IsPieceSelected(0));
  CurrentBattleState()->turn = 0;
  // A set result also blocks clicks, even on side A's turn.
  CurrentBattleState()->result = kSide0Wins;
  ClickAt(piece);
  EXPECT_FALSE(IsPieceSelected(0));
  CurrentBattleState()->result = 0;
  ClickAt(piece);
  EXPECT_TRUE(IsPieceSelected(0));
}

TEST_F(CombatProgramTest, TheButtonsDoNothingForASidePlayedElsewhere) {
  Start(AssaultRecord(kControlLocal, kControlRemote, 0, 4));
  // Side B is played elsewhere, so at turn 1 neither button changes the turn or the result. At
  // turn 2 side A is the local side, and button 1 ends its turn.
  CurrentBattleState()->turn = 1;
  ComCommandButton(nullptr, 1);
  ComCommandButton(nullptr, 0);
  EXPECT_EQ(BattleTurn(), 1);
  EXPECT_EQ(BattleResult(), 0);
  CurrentBattleState()->turn = 2;
  ComCommandButton(nullptr, 1);
  EXPECT_EQ(BattleTurn(), 3) << "the local side ends its turn";
}

}  // namespace
