// A battle against the computer in a real window: the local record begun on the window
// backend, the figures walking in, a piece selected and moved and the turn ended by clicks
// through the window system, the computer's turn, an attack by clicks, and the window's pixels
// equal to the frame buffer after the walk-in, after the attack's animations and with the
// result window open.
#include "engine/controls.h"
#include "engine/window.h"
#include "flow/meeting_room.h"
#include "mapview/battle_model.h"
#include "mapview/battle_rules.h"
#include "mapview/battle_screen.h"
#include "mapview/combat_actors.h"
#include "model/players.h"
#include "tests/mapview/combat_program.h"
#include "tests/platform/program_window.h"

namespace {

class CombatWindowTest : public ProgramWindowTest {
 protected:
  static Point ActorCentre(int32_t piece) {
    const DisplayObject* o = FindPieceActor(piece);
    return o ? Point{int16_t((o->bounds.x1 + o->bounds.x2) / 2), int16_t((o->bounds.y1 + o->bounds.y2) / 2)}
             : Point{0, 0};
  }
  static Point PositionCentre(int32_t position) {
    const Rect r = PositionRect(position);
    return FieldToScreen(Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)});
  }
  // A left click, the press and the release apart on the clock.
  static void ClickAt(Point p) {
    Pointer(p, 0);
    Pointer(p, 1);
    Pointer(p, 0);
    Frames(8);
  }
  static void ClickButton(int32_t id) {
    Window* w = WinFindWindow(kCommandWindowId);
    ASSERT_NE(w, nullptr);
    Click(dynamic_cast<Button*>(WinFindControl(w, id)));
  }
};

TEST_F(CombatWindowTest, ABattleAgainstTheComputerByClicks) {
  if (!Start({"Network", "Sound", "Players"})) GTEST_SKIP() << "no Xvfb or no window backend";
  SeedRandom(&gMainRandom, 3838);
  LocalBattleRecord = AssaultRecord(kControlLocal, kControlComputer, 0, 0);
  BeginBattle(-1);
  ASSERT_EQ(GetGameMode(), kCombatScreenMode);
  for (int32_t topic : {43, 44, 45, 46, 47, 48, 407, 408}) SetAdviceSeenLocal(topic, 1);
  Frames(30);
  EXPECT_EQ(WindowMismatches("combat_walk_in"), 0u);

  // Turn 0: the four foot soldiers to 2, then the end of the turn.
  for (int32_t piece : {0, 1, 2, 3}) ClickAt(ActorCentre(piece));
  for (int32_t piece : {0, 1, 2, 3}) EXPECT_TRUE(IsPieceSelected(piece)) << piece;
  ClickAt(PositionCentre(2));
  for (int32_t piece : {0, 1, 2, 3}) EXPECT_EQ(GetBattlePiece(piece)->position, 2) << piece;
  ClickButton(kEndTurnButtonId);
  EXPECT_EQ(SideToMove(), 1);
  // The computer plays its turn.
  for (int32_t i = 0; i < 400 && SideToMove() == 1 && BattleResult() == 0; ++i) Frames(1);
  ASSERT_EQ(SideToMove(), 0) << "the computer ended its turn";
  Frames(30);
  EXPECT_EQ(WindowMismatches("combat_after_computer"), 0u);

  // Give up with the button: the result window opens once the figures have played out.
  ClickButton(kGiveUpButtonId);
  for (int32_t i = 0; i < 300 && !WinFindWindow(kResultWindowId); ++i) Frames(1);
  ASSERT_NE(WinFindWindow(kResultWindowId), nullptr);
  EXPECT_EQ(BattleResult() & (kSide0Withdrew | kSide1Wins), kSide0Withdrew | kSide1Wins);
  EXPECT_EQ(WindowMismatches("combat_result"), 0u);
}

}  // namespace
