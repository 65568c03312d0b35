// The click script of a battle against the computer on the combat screen, played the same way
// in a real window and headless: the local record (side A played here, side B by the computer)
// begun with BeginBattle(-1), the figures walking in, pieces selected and moved by clicks on
// their figures and on the field, an undo and the end of the turn with the command window's
// buttons, the computer's turn, a march by clicks until an enemy position is in reach and an
// attack on it, and a give-up that opens the result window.
//
// A driver supplies the pointer and the frames:
//   Frames(n)             runs n frames;
//   Pointer(point, b)     puts the pointer there with the buttons b and runs a few frames;
//   Checkpoint(name)      what the caller checks at the script's fixed points:
//                         "walk_in", "after_undo", "turn_ended", "after_computer",
//                         "after_attack", "result".
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/frame.h"
#include "app/meeting_room.h"
#include "engine/buttons.h"
#include "engine/objects.h"
#include "engine/random.h"
#include "engine/window.h"
#include "mapview/battle_screen.h"
#include "mapview/combat_actors.h"
#include "model/players.h"
#include "rules/battle_model.h"
#include "rules/battle_rules.h"
#include "tests/mapview/combat_program.h"
#include "tests/support/labelled_button.h"

constexpr uint32_t kClickScriptSeed = 3838;
constexpr int32_t kClickScriptComputerFrames = 400;
constexpr int32_t kClickScriptMarchTurns = 6;
constexpr int32_t kClickScriptSettleFrames = 100;

inline Point ClickScriptActorCentre(int32_t piece) {
  const DisplayObject* o = FindPieceActor(piece);
  return o ? Point{int16_t((o->bounds.x1 + o->bounds.x2) / 2), int16_t((o->bounds.y1 + o->bounds.y2) / 2)}
           : Point{0, 0};
}

inline Point ClickScriptPositionCentre(int32_t position) {
  const Rect r = PositionRect(position);
  return FieldToScreen(Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)});
}

// The first position that side B holds and that the selected pieces may attack, or -1.
inline int32_t ClickScriptAttackTarget() {
  for (int32_t p = 1; p < kBattlePositions; ++p)
    if (SideAtPosition(p) == 1 && CanSelectedAttack(p)) return p;
  return -1;
}

template <class Driver>
class ClickScript {
 public:
  explicit ClickScript(Driver& d) : d_(d) {}

  void Play() {
    SeedRandom(&gMainRandom, kClickScriptSeed);
    LocalBattleRecord = AssaultRecord(kControlLocal, kControlComputer, 0, 0);
    BeginBattle(-1);
    ASSERT_EQ(GetGameMode(), kCombatScreenMode);
    // The advice has been read: every click acts.
    for (int32_t topic : {43, 44, 45, 46, 47, 48, 407, 408}) SetAdviceSeenLocal(topic, 1);
    d_.Frames(30);
    d_.Checkpoint("walk_in");

    // Turn 0: the four foot soldiers to 2; the mounted to 1, undone, then to 3.
    ClickPieces({0, 1, 2, 3});
    for (int32_t piece : {0, 1, 2, 3}) EXPECT_TRUE(IsPieceSelected(piece)) << piece;
    ClickAt(ClickScriptPositionCentre(2));
    for (int32_t piece : {0, 1, 2, 3}) EXPECT_EQ(GetBattlePiece(piece)->position, 2) << piece;
    ClickPieces({4, 5});
    ClickAt(ClickScriptPositionCentre(1));
    for (int32_t piece : {4, 5}) EXPECT_EQ(GetBattlePiece(piece)->position, 1) << piece;
    ClickButton(kUndoButtonId);
    for (int32_t piece : {4, 5}) EXPECT_EQ(GetBattlePiece(piece)->position, 0) << piece;
    for (int32_t piece : {0, 1, 2, 3}) EXPECT_EQ(GetBattlePiece(piece)->position, 2) << piece;
    Settle();
    d_.Checkpoint("after_undo");
    ClickPieces({4, 5});
    ClickAt(ClickScriptPositionCentre(3));
    for (int32_t piece : {4, 5}) EXPECT_EQ(GetBattlePiece(piece)->position, 3) << piece;
    ClickButton(kEndTurnButtonId);
    EXPECT_EQ(SideToMove(), 1);
    d_.Checkpoint("turn_ended");

    // The computer plays its turn.
    WaitForTheComputer();
    ASSERT_EQ(SideToMove(), 0) << "the computer ended its turn";
    d_.Frames(30);
    d_.Checkpoint("after_computer");

    // From turn 2 the foot, then the mounted, attack the first enemy position in their reach,
    // or march one row on while there is none; after the first attack the turn ends.
    bool attacked = false;
    for (int32_t turn = 0; turn < kClickScriptMarchTurns && !attacked && BattleResult() == 0; ++turn) {
      for (const auto& group : {std::vector<int32_t>{0, 1, 2, 3}, std::vector<int32_t>{4, 5}}) {
        Settle();
        std::vector<int32_t> movers;
        for (int32_t piece : group)
          if (GetBattlePiece(piece)->strength > 0 && GetBattlePiece(piece)->moves > 0) movers.push_back(piece);
        if (movers.empty() || attacked || BattleResult() != 0) continue;
        ClickPieces(movers);
        const int32_t target = ClickScriptAttackTarget();
        const int32_t from = GetBattlePiece(movers.front())->position;
        if (target >= 0) {
          ClickAt(ClickScriptPositionCentre(target));
          attacked = true;
          d_.Frames(40);
          d_.Checkpoint("after_attack");
        } else if (from + 3 < kHomeLine1 && CanSelectedMove(from + 3)) {
          ClickAt(ClickScriptPositionCentre(from + 3));
        }
        Settle();
        for (int32_t piece : movers)
          if (IsPieceSelected(piece)) ClickPieces({piece});
      }
      ClickButton(kEndTurnButtonId);
      WaitForTheComputer();
    }
    EXPECT_TRUE(attacked) << "the script reached the enemy";

    // Give up with the button: the result window opens once the figures have played out.
    gaveUp_ = BattleResult() == 0;
    if (gaveUp_) ClickButton(kGiveUpButtonId);
    for (int32_t i = 0; i < 300 && !WinFindWindow(kResultWindowId); ++i) d_.Frames(1);
    ASSERT_NE(WinFindWindow(kResultWindowId), nullptr);
    d_.Checkpoint("result");
  }

  // Whether side A gave up (the battle had not ended before).
  bool GaveUp() const { return gaveUp_; }

  // Presses the result window's button: the program returns to mode 2.
  void CloseResult() {
    Window* w = WinFindWindow(kResultWindowId);
    ASSERT_NE(w, nullptr);
    Click(dynamic_cast<Button*>(WinFindControl(w, kResultButtonId)));
    d_.Frames(2);
  }

 private:
  // A left click, the press and the release apart on the clock.
  void ClickAt(Point p) {
    d_.Pointer(p, 0);
    d_.Pointer(p, 1);
    d_.Pointer(p, 0);
    d_.Frames(8);
  }
  void ClickPieces(const std::vector<int32_t>& pieces) {
    for (int32_t piece : pieces) ClickAt(ClickScriptActorCentre(piece));
  }
  // Runs frames until every figure on the field stands at its place (a walking figure is
  // not where a click aims).
  void Settle() {
    for (int32_t i = 0; i < kClickScriptSettleFrames && !AllInPlace(); ++i) d_.Frames(1);
  }
  static bool AllInPlace() {
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      const BattlePiece* q = GetBattlePiece(i);
      if ((q->side != 0 && q->side != 1) || q->strength == 0 || q->position == kOffField) continue;
      const PieceActor* a = PieceActorOf(FindPieceActor(i));
      const Point place = PiecePlace(q->position, q->slot);
      if (!a || (a->point.x >> 16) != place.x || (a->point.y >> 16) != place.y) return false;
    }
    return true;
  }
  void Click(Button* b) {
    ASSERT_NE(b, nullptr);
    const Point at = ButtonCentre(b);
    d_.Pointer(at, 0);
    d_.Pointer(at, 1);
    d_.Pointer(at, 0);
  }
  void ClickButton(int32_t id) {
    Window* w = WinFindWindow(kCommandWindowId);
    ASSERT_NE(w, nullptr);
    Click(dynamic_cast<Button*>(WinFindControl(w, id)));
  }
  void WaitForTheComputer() {
    for (int32_t i = 0; i < kClickScriptComputerFrames && SideToMove() == 1 && BattleResult() == 0; ++i)
      d_.Frames(1);
  }

  Driver& d_;
  bool gaveUp_ = false;
};
