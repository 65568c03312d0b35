// The message window over the generated data on the headless backend.
#include "dialogs/message_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/advisor.h"
#include "dialogs/newspaper.h"
#include "engine/controls.h"
#include "engine/scroll_pane.h"
#include "model/model_state.h"
#include "tests/support/dialog_fixture.h"

namespace {

// Every test starts with seat 0 named Anna.
class MessageWindowTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    AddNamedSeat(0, "Anna");
  }
  static MessageList* Seat0() { return GetPlayerMessageList(0); }
  // Returns an empty vector when no window or column exists, so callers can check the size without
  // a null check.
  static std::vector<ViewItem> Shown() {
    MessageWindow* w = GetMessageWindow();
    return w && w->column ? ViewItems(w->column) : std::vector<ViewItem>{};
  }
  // The current top line is the pane's pixel offset divided by its line height.
  static int32_t Line() {
    ScrollPane* pane = GetMessageWindow()->pane;
    return pane->offset.y / pane->lineHeight;
  }
};

// On turn 1, EndOfTurnMessages opens neither the window nor the paper, even with a message
// pending; it records advice topic 4 instead.
TEST_F(MessageWindowTest, TheFirstTurnAsksForAdviceInsteadOfOpening) {
  PostMessage0(Seat0(), 77);
  SetTurnCounter(1);
  EndOfTurnMessages();
  EXPECT_EQ(GetMessageWindow(), nullptr);
  EXPECT_EQ(UiWindow(kMessageWindowId), nullptr);
  EXPECT_EQ(LastAdviceTopic(), 4);
  EXPECT_FALSE(IsNewsWindowOpen());
}

// Each pass resets the windows and sets up seat 0 again. Id 77 still gives one item even though no
// builder is registered for it. The paper opens only for the name "Anna".
TEST_F(MessageWindowTest, LaterTurnsOpenOnTheSeatsMessagesAndThePaperOnlyForAPerson) {
  EchoStrings echo;
  for (const char* name : {"Anna", "Sys. Anna"}) {
    SCOPED_TRACE(name);
    WinResetAll();
    AddNamedSeat(0, name);
    ClearAllMessages();
    PostMessage0(Seat0(), 77);  // no builder claims it
    EndOfTurnMessages();
    ASSERT_NE(GetMessageWindow(), nullptr) << UiDump(UiFront());
    EXPECT_EQ(WinGetId(GetMessageWindow()), kMessageWindowId);
    EXPECT_NE(UiFindByText(GetMessageWindow(), "MC46"), nullptr);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, "MS02");
    EXPECT_EQ(IsNewsWindowOpen() != 0, std::string(name) == "Anna");
  }
}

// Both posts use id 0 and nothing is shown, so the open leaves no window. UiStep runs before the
// UI-level check, and a later open with a shown message builds a window again.
TEST_F(MessageWindowTest, AListThatShowsNothingClosesItsWindow) {
  PostMessage0(Seat0(), 0);
  PostMessage1(Seat0(), 0, 5);
  OpenMessageWindow(Seat0());
  EXPECT_EQ(GetMessageWindow(), nullptr);
  UiStep();
  EXPECT_EQ(UiWindow(kMessageWindowId), nullptr);
  // The next open builds a new window.
  PostMessage0(Seat0(), 77);
  OpenMessageWindow(Seat0());
  UiStep();
  EXPECT_NE(UiWindow(kMessageWindowId), nullptr);
}

// Opening again while the window is up returns the same window without adding the new post; only
// RefreshMessageWindow picks it up.
TEST_F(MessageWindowTest, ASecondOpenDoesNotRefill) {
  PostMessage0(Seat0(), 77);
  OpenMessageWindow(Seat0());
  MessageWindow* first = GetMessageWindow();
  PostMessage0(Seat0(), 78);
  OpenMessageWindow(Seat0());
  EXPECT_EQ(GetMessageWindow(), first);
  EXPECT_EQ(Shown().size(), 1u);
  RefreshMessageWindow();
  EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(MessageWindowTest, ARefreshKeepsTheLineScrolledToOrTheLastOne) {
  for (int i = 0; i < 40; ++i) PostMessage0(Seat0(), 77);
  OpenMessageWindow(Seat0());
  ScrollPane* pane = GetMessageWindow()->pane;
  WinScrollPaneToLine(pane, 10);
  ASSERT_EQ(Line(), 10);
  RefreshMessageWindow();
  EXPECT_EQ(Line(), 10);
  MessageListClear(Seat0());
  for (int i = 0; i < 12; ++i) PostMessage0(Seat0(), 77);
  RefreshMessageWindow();
  const int32_t last = pane->bar->maximum;
  EXPECT_LT(last, 10);
  EXPECT_EQ(Line(), last);
}

// Boxes stack down the view. Null text with zero size gives a 50 by 30 box at the top, and the
// next box starts at y 30 with its given 120 by 44 size. A height of 0 with text takes the width
// given, and the view's bottom follows the last box. A null view gives null.
TEST_F(MessageWindowTest, TextItemsAreBoxesStackedDownTheColumn) {
  PlainPane view(nullptr, 0, 0, 200, 0);
  BoxControl* empty = MsgAddTextItem(&view, nullptr, 0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(SameRect(empty->rect, Rect{0, 0, 50, 30}));
  BoxControl* fixed = MsgAddTextItem(&view, "Fixed", 120, 44, 1);
  ASSERT_NE(fixed, nullptr);
  EXPECT_TRUE(SameRect(fixed->rect, Rect{0, 30, 120, 74}));
  BoxControl* text = MsgAddTextItem(&view, "A few words", 200, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->rect.y1, 74);
  EXPECT_EQ(RectWidth(text->rect), 200);
  EXPECT_GT(RectHeight(text->rect), 4);
  EXPECT_EQ(view.rect.y2, text->rect.y2);
  const std::vector<ViewItem> items = ViewItems(&view);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].text, "Fixed");
  EXPECT_EQ(items[2].text, "A few words");
  EXPECT_EQ(MsgAddTextItem(nullptr, "lost", 10, 10), nullptr);
}

// Reopening twice still leaves exactly one window after UiStep. With the seat's list emptied,
// reopening leaves none.
TEST_F(MessageWindowTest, ReopeningShowsTheListAgainAndNothingWithoutMessages) {
  PostMessage0(Seat0(), 77);
  ReopenMessageWindow();
  MessageWindow* first = GetMessageWindow();
  ASSERT_NE(first, nullptr);
  ReopenMessageWindow();
  EXPECT_NE(GetMessageWindow(), nullptr);
  UiStep();
  int open = 0;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    open += WinGetId(w) == kMessageWindowId;
  EXPECT_EQ(open, 1);
  MessageListClear(Seat0());
  ReopenMessageWindow();
  UiStep();
  EXPECT_EQ(UiWindow(kMessageWindowId), nullptr);
}

}  // namespace
