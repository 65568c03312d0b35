// The combat screen inside the program: the start-up table on the headless backend and the
// virtual clock, a stand-alone battle begun from the local record and fought by a script of
// battle actions between frames, the result window's button pressed with the pointer, and
// the record written back. Also the partner's message 14 and the field geometry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/meeting_room.h"
#include "dialogs/advisor.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/compose.h"
#include "engine/crc32.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/random.h"
#include "engine/startup.h"
#include "engine/window.h"
#include "mapview/ambience.h"
#include "mapview/battle_screen.h"
#include "mapview/combat_actors.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/png.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"
#include "tests/mapview/combat_program.h"
#include "tests/mapview/shown_texts.h"
#include "tests/support/harness.h"

namespace {

TEST_F(CombatProgramTest, AScriptedBattleOnTheCombatScreen) {
  Start(AssaultRecord(kControlLocal, kControlLocal, 0, 0));
  ASSERT_EQ(GetGameMode(), kCombatScreenMode);
  EXPECT_EQ(LastAdviceTopic(), 42);
  EXPECT_EQ(MapRequestedAmbience(), 7);
  Frames(3);
  EXPECT_FALSE(Enabled(kEndTurnButtonId)) << "not before the first move of each side";
  EXPECT_TRUE(Enabled(kGiveUpButtonId));
  EXPECT_FALSE(Enabled(kUndoButtonId)) << "nothing to undo";
  Window* gauges = WinFindWindow(kGaugeWindowId);
  ASSERT_NE(gauges, nullptr);
  EXPECT_EQ(LabelText(gauges, kGaugeLabel1Id), "Assault: 0%");
  EXPECT_EQ(LabelText(gauges, kGaugeLabel2Id), "Defence: 0");
  const uint32_t entryCrc = FrameCrc("combat_entry");

  // Turn 0, side A: the foot to 2, the mounted to 1 and back (undo), then to 3.
  Select({0, 1, 2, 3});
  BattleAction(kActMove, 2, 0);
  Select({4, 5});
  BattleAction(kActMove, 1, 0);
  Frames(1);
  EXPECT_TRUE(Enabled(kUndoButtonId));
  BattleAction(kActUndo, 0, 0);
  EXPECT_EQ(GetBattlePiece(4)->position, 0);
  Select({4, 5});
  BattleAction(kActMove, 3, 0);
  BattleAction(kActEndTurn, 0, 0);
  Frames(2);
  EXPECT_EQ(ViewSide(), 1) << "both sides play here: the view follows the side to move";
  // Turn 1, side B forward to 11.
  Select({7, 8, 9, 10});
  BattleAction(kActMove, 11, 1);
  BattleAction(kActEndTurn, 0, 0);
  Frames(2);
  // Turn 2, side A: foot to 5, mounted two steps to 9, artillery to 2.
  Select({0, 1, 2, 3});
  BattleAction(kActMove, 5, 0);
  Select({4, 5});
  BattleAction(kActMove, 9, 0);
  Select({6});
  BattleAction(kActMove, 2, 0);
  Frames(1);
  EXPECT_TRUE(Enabled(kEndTurnButtonId));
  BattleAction(kActEndTurn, 0, 0);
  Frames(2);
  // Turn 3, side B to 8, facing the foot at 5 and the mounted at 9.
  Select({7, 8, 9, 10});
  BattleAction(kActMove, 8, 1);
  BattleAction(kActEndTurn, 0, 0);
  Frames(2);
  // Turn 4, side A attacks 8 with the foot and the mounted.
  Select({0, 1, 2, 3, 4, 5});
  BattleAction(kActAttack, 8, 0);
  Frames(1);
  const uint32_t attackCrc = FrameCrc("combat_first_attack");
  BattleAction(kActEndTurn, 0, 0);
  Frames(2);
  // Turn 5, side B gives up.
  BattleAction(kActGiveUp, 1, 0);
  // The result window opens once the pursuit's animations and the withdrawal have played.
  int32_t waited = 0;
  for (; waited < 200 && !WinFindWindow(kResultWindowId); ++waited) Frames(1);
  EXPECT_GT(waited, 4) << "the figures play out first";
  Frames(1);
  EXPECT_FALSE(Enabled(kEndTurnButtonId));
  EXPECT_FALSE(Enabled(kGiveUpButtonId));
  const std::vector<std::string> lines = ResultLines();
  const std::vector<std::string> expectedLines = {"The battle is over", "Captain Rell's column is victorious.",
                                                  "Fort Anselm withdrew from the field."};
  EXPECT_EQ(lines, expectedLines);
  const uint32_t resultCrc = FrameCrc("combat_result");

  // The result window's button, pressed with the pointer.
  Window* result = WinFindWindow(kResultWindowId);
  ASSERT_NE(result, nullptr);
  const Rect button = WinRectToScreen(WinFindControl(result, kResultButtonId),
                                      WinFindControl(result, kResultButtonId)->rect);
  MouseDrvMoveToPixel((button.x1 + button.x2) / 2, (button.y1 + button.y2) / 2);
  Frames(1);
  MouseDrvSetButtons(1);
  Frames(1);
  MouseDrvSetButtons(0);
  Frames(2);
  EXPECT_EQ(GetGameMode(), 2);
  EXPECT_EQ(BattleRunState(), kBattleNone);

  // Side B gave up after the attack; the pursuit took the last of its strength.
  uint8_t bytes[kBattleRecordSize];
  PackBattle(LocalBattleRecord, bytes);
  EXPECT_EQ(Crc32Update(0, bytes, kBattleRecordSize), 0xa0aef073u);
  const int8_t damagesB[] = {2, 2, 2, 3};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(LocalBattleRecord.b.army[i].damage, damagesB[i]) << i;
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(LocalBattleRecord.a.army[i].damage, 0) << i;
  EXPECT_EQ(entryCrc, 0xfe0300d0u);
  EXPECT_EQ(attackCrc, 0x8b3e8119u);
  EXPECT_EQ(resultCrc, 0xe8b15f24u);
  EXPECT_EQ(LocalBattleRecord.status, int32_t(kBattleAWon));
  EXPECT_EQ(LocalBattleRecord.battleTurns, 5);
  EXPECT_EQ(LocalBattleRecord.a.outcomeFlags, 0);
  EXPECT_EQ(LocalBattleRecord.b.outcomeFlags, 1);
}

// A battle against a partner at node 4: side A plays here, side B there.
class PartnerMessageTest : public CombatProgramTest {
 protected:
  void SetUp() override {
    CombatProgramTest::SetUp();
    Start(AssaultRecord(kControlLocal, kControlRemote, 0, 4));
  }
};

std::vector<uint8_t> Message(int32_t kind, int32_t a, int32_t b) {
  std::vector<uint8_t> bytes(kBattleActionMsgSize);
  PackBattleActionMsg(BattleActionMsg{kind, a, b}, bytes.data());
  return bytes;
}

TEST_F(PartnerMessageTest, MalformedAndForgedMessagesChangeNothing) {
  ASSERT_EQ(GetGameMode(), kCombatScreenMode);
  struct Case {
    const char* name;
    int32_t node;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> longer = Message(kActPlace, 7, 5);
  longer.push_back(0);
  std::vector<uint8_t> shorter = Message(kActPlace, 7, 5);
  shorter.pop_back();
  const Case cases[] = {
      {"not a side node", 5, Message(kActPlace, 7, 5)},
      {"node 0", 0, Message(kActPlace, 7, 5)},
      {"too short", 4, shorter},
      {"too long", 4, longer},
      {"select", 4, Message(kActSelectPiece, 7, 1)},
      {"select side", 4, Message(kActSelectSide, 1, 1)},
      {"move", 4, Message(kActMove, 11, 1)},
      {"undo", 4, Message(kActUndo, 0, 0)},
      {"attack", 4, Message(kActAttack, 0, 1)},
      {"give up", 4, Message(kActGiveUp, 0, 0)},
      {"kind 11", 4, Message(11, 7, 5)},
      {"kind -1", 4, Message(-1, 7, 5)},
      {"piece -1", 4, Message(kActPlace, -1, 5)},
      {"piece 60", 4, Message(kActPlace, 60, 5)},
      {"a free record", 4, Message(kActPlace, 30, 5)},
      {"position -2", 4, Message(kActPlace, 7, -2)},
      {"position 14", 4, Message(kActPlace, 7, 14)},
      {"position 254", 4, Message(kActPlace, 7, 254)},
      {"strength -1", 4, Message(kActStrength, 7, -1)},
      {"strength above the initial", 4, Message(kActStrength, 7, 3)},
      {"strength of piece 60", 4, Message(kActStrength, 60, 0)},
      {"mark 5", 4, Message(kActMark, 7, 5)},
      {"mark -1", 4, Message(kActMark, 7, -1)},
      {"result 0x40", 4, Message(kActResult, 0x40, 0)},
      {"result -1", 4, Message(kActResult, -1, 0)},
  };
  for (const Case& c : cases) {
    BattleState before;
    std::memcpy(&before, LiveBattleState(), sizeof before);
    ComNetMessage(c.node, c.bytes.data(), int32_t(c.bytes.size()));
    EXPECT_EQ(std::memcmp(&before, LiveBattleState(), sizeof before), 0) << c.name;
  }
  BattleState before;
  std::memcpy(&before, LiveBattleState(), sizeof before);
  ComNetMessage(4, nullptr, 12);
  EXPECT_EQ(std::memcmp(&before, LiveBattleState(), sizeof before), 0) << "no payload";
}

// The partner's side moves at its machine and only its attacks' marks travel: each mark on a
// piece of the side to move counts down the actions left shown here, as the partner sees them,
// and the count stands clear of that side's shield at the far end of the field.
TEST_F(PartnerMessageTest, ThePartnersActionsLeftFollowItsAttacksClearOfItsShield) {
  for (int32_t i = 0; i < 4 && SideToMove() != 1; ++i) BattleAction(kActEndTurn, 0, 0);
  ASSERT_EQ(SideToMove(), 1);
  ASSERT_NE(ViewSide(), 1);
  Frames(3);
  auto countText = [](int32_t left) {
    char text[96];
    if (left == 0) return std::string(GetString(MakeStringId("cB07")));
    if (left == 1) return std::string(GetString(MakeStringId("cB15")));
    xsprintf(text, GetString(MakeStringId("cB16")), left);
    return std::string(text);
  };
  auto shown = [](const std::string& text) {
    for (const std::string& t : ShownTexts())
      if (t == text) return true;
    return false;
  };
  const int32_t start = ActionsLeft();
  ASSERT_GE(start, 2);
  EXPECT_TRUE(shown(countText(start)));
  std::vector<int32_t> partnerPieces;
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (GetBattlePiece(i)->side == 1 && GetBattlePiece(i)->strength > 0) partnerPieces.push_back(i);
  ASSERT_GE(partnerPieces.size(), size_t(start));
  for (int32_t k = 1; k <= start; ++k) {
    const std::vector<uint8_t> mark = Message(kActMark, partnerPieces[size_t(k - 1)], 1);
    ComNetMessage(4, mark.data(), int32_t(mark.size()));
    EXPECT_EQ(ActionsLeft(), start - k);
    Frames(2);
    EXPECT_TRUE(shown(countText(start - k))) << k;
  }
  // The count's text and the far side's shield do not overlap.
  const std::string last = countText(0);
  Rect text{}, shield{};
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    if (o->destroyed) continue;
    for (const DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p))
      if (p->kind == kPrimText && last == PrimTextOf(p)) {
        const Rect r = *GetPrimBounds(p);
        text = OffsetRect(r, o->x, o->y);
      }
    if (o->kind == kPanelKind && o->x == 500 && o->y == 135) shield = o->bounds;  // the far side's panel
  }
  ASSERT_FALSE(RectIsEmpty(text));
  ASSERT_FALSE(RectIsEmpty(shield));
  EXPECT_TRUE(RectIsEmpty(RectIntersect(text, shield)))
      << "text " << text.x1 << "," << text.y1 << "-" << text.x2 << "," << text.y2 << " shield " << shield.x1 << ","
      << shield.y1 << "-" << shield.x2 << "," << shield.y2;
  FrameCrc("combat_partner_actions");
}

TEST_F(PartnerMessageTest, ThePartnersPlainActionsApply) {
  const int32_t mover = 7;  // side B's first militia
  const std::vector<uint8_t> msgs[] = {Message(kActEndTurn, 0, 0), Message(kActPlace, mover, 11),
                                       Message(kActStrength, mover, 1), Message(kActMark, mover, 4),
                                       Message(kActPlace, mover, -1), Message(kActResult, 0x21, 0)};
  for (const auto& m : msgs) ComNetMessage(4, m.data(), int32_t(m.size()));
  EXPECT_EQ(BattleTurn(), 1);
  EXPECT_EQ(GetBattlePiece(mover)->position, kOffField);
  EXPECT_EQ(GetBattlePiece(mover)->strength, 1);
  EXPECT_EQ(GetBattlePiece(mover)->hit, 1);
  EXPECT_EQ(GetBattlePiece(mover)->mark, 4);
  EXPECT_EQ(BattleResult(), 0x21);
  EXPECT_EQ(LiveBattleState()->moved, 0) << "received actions never set the moved flag";
  SetGameMode(2, 0);
  BattleState before;
  std::memcpy(&before, LiveBattleState(), sizeof before);
  const std::vector<uint8_t> late = Message(kActPlace, mover, 11);
  ComNetMessage(4, late.data(), 12);
  EXPECT_EQ(std::memcmp(&before, LiveBattleState(), sizeof before), 0) << "outside the combat screen";
}

TEST_F(PartnerMessageTest, GeometryFromSideAsEnd) {
  EXPECT_EQ(ViewSide(), 0);
  EXPECT_EQ(LocalSide(), 0);
  // Side A plays from the bottom: its home line 0 is the bottom rectangle.
  const Rect home = PositionRect(0);
  EXPECT_EQ(home.y1, 380);
  EXPECT_EQ(PositionRect(13).y1, 73);
  EXPECT_EQ(PositionRect(1).x1, 384) << "seen from side A, column 1 is on the right";
  EXPECT_EQ(PositionRect(1).y1, 305);
  for (int32_t p = 0; p < kBattlePositions; ++p) {
    const Rect r = PositionRect(p);
    const Point centre = FieldToScreen(Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)});
    EXPECT_EQ(ScreenToPosition(centre), p) << p;
  }
  EXPECT_EQ(ScreenToPosition(Point{5, 5}), -1);
  for (const Point field : {Point{128, 73}, Point{300, 200}, Point{511, 449}, Point{400, 300}}) {
    const Point back = ScreenToField(FieldToScreen(field));
    EXPECT_LE(std::abs(back.x - field.x), 1) << field.x << "," << field.y;
    EXPECT_EQ(back.y, field.y);
  }
  // Slots on the grid and on both home lines.
  const Point grid = PiecePlace(5, 3);
  const Rect r5 = PositionRect(5);
  EXPECT_EQ(grid.x, FieldToScreen(Point{int16_t(r5.x1 + 26 + 40), int16_t(r5.y1 + 56)}).x);
  EXPECT_EQ(grid.y, r5.y1 + 56);
  EXPECT_EQ(PiecePlace(0, 3).y, 380 + 28 + 28) << "the bottom home line's rows are 28 apart";
  EXPECT_EQ(PiecePlace(13, 3).y, 73 + 20 + 20) << "the top one's 20";
  EXPECT_EQ(PiecePlace(13, 4).x, FieldToScreen(Point{int16_t(128 + 20 + 32 * 2), int16_t(93)}).x);
}

}  // namespace
