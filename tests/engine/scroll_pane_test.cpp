/*
 * Tests a scroll pane and the scroll bar it owns. The fixture opens a window at screen (100, 50),
 * puts a 200 x 200 pane at window (10, 20) with 20-pixel lines, and places 150 x 400 content in
 * it. The bar's page and maximum follow the content's height, and WinScrollPaneToLine,
 * ScrollBarSetPos and ScrollBarSetMax all keep the position within 0..max. The tests drive the
 * pane and bar with synthetic presses, moves, holds and releases, then read the position, the pane
 * offset, pointer capture or the content's screen origin. gCalls is shared with RecordScroll and
 * is cleared before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scroll_pane.h"
#include "engine/tree_list.h"
#include "engine/window.h"
#include "tests/support/window_fixture.h"

namespace {
// Positions passed to RecordScroll, in call order. SetUp empties it, so a test sees only its own
// callbacks.
std::vector<int32_t> gCalls;
void RecordScroll(ScrollPane*, int32_t position) { gCalls.push_back(position); }

class Scroll : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    gCalls.clear();
    // The window's top-left is at screen (100, 50). All screen coordinates in the tests below are
    // based on this.
    window_ = WinNewWindow(100, 50, 300, 300, 215, 0, nullptr);
    // Pane at window (10, 20), 200 high; its content area is screen (110, 70) to (294, 270)
    // and its bar screen x 294..309.
    pane_ = new ScrollPane(window_, 10, 20, 200, 200);
    // With 20-pixel lines, 400 pixels of content make 20 lines. The maximum is that count minus
    // the page of 8, which is 12.
    WinScrollPaneSetLineHeight(pane_, 20);
    content_ = new WindowObject(pane_, 0, 0, 150, 0);
    // Resizing the content is what updates the bar. The content starts 400 high, so there is
    // something to scroll.
    content_->SetRect(Rect{0, 0, 150, 400});
  }
  Window* window_ = nullptr;
  ScrollPane* pane_ = nullptr;
  WindowObject* content_ = nullptr;
};

TEST_F(Scroll, PageAndMaximumFollowTheContentSize) {
  ASSERT_NE(pane_->bar, nullptr);
  // The bar's 16 pixels come out of the 200-pixel width. 200 - 16 = 184 is left for the content,
  // and the bar's window x1 is 10 + 184 = 194.
  EXPECT_EQ(RectWidth(pane_->rect), 184);
  EXPECT_EQ(pane_->bar->rect.x1, 194);
  EXPECT_EQ(pane_->bar->page, 8);
  EXPECT_EQ(ScrollBarGetMax(pane_->bar), 12);
  // 100 pixels is 5 lines, which is fewer than the page of 8. The maximum clamps at 0 rather than
  // going negative.
  content_->SetRect(Rect{0, 0, 150, 100});
  EXPECT_EQ(ScrollBarGetMax(pane_->bar), 0);
}

TEST_F(Scroll, ScrollingToALineIsClampedAndMovesTheContent) {
  struct Case {
    int32_t line, expected;
  };
  // -3 clamps up to 0 and 40 clamps down to the maximum 12. 5 and 12 pass through unchanged.
  for (Case c : {Case{-3, 0}, Case{5, 5}, Case{40, 12}, Case{12, 12}}) {
    WinScrollPaneToLine(pane_, c.line);
    EXPECT_EQ(ScrollBarGetPos(pane_->bar), c.expected) << c.line;
    EXPECT_EQ(pane_->offset.y, c.expected * 20) << c.line;
    EXPECT_EQ(WinScreenOrigin(content_).y, 70 + 2 - c.expected * 20);
  }
}

TEST_F(Scroll, ALowerMaximumPullsThePositionDownWithoutACallBack) {
  pane_->bar->callback = RecordScroll;
  // Setting the position directly calls the bar's callback once, with the new value.
  ScrollBarSetPos(pane_->bar, 10);
  EXPECT_EQ(gCalls, std::vector<int32_t>{10});
  // Lowering the maximum below the position drags the position down to 4. This happens without a
  // second callback.
  ScrollBarSetMax(pane_->bar, 4);
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), 4);
  EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(Scroll, DraggingJustAboveThePaneScrollsALinePerEventAndFurtherLetsGo) {
  WinScrollPaneToLine(pane_, 6);
  // A press inside the content area gives the pane pointer capture. While it holds capture,
  // dragging outside the pane scrolls it.
  UiPress(150, 150);
  EXPECT_EQ(WinCapture(), pane_);
  UiMove(150, 60, 1);  // 10 rows above
  UiMove(150, 60, 1);
  UiMove(150, 60, 1);
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), 3);
  EXPECT_EQ(WinCapture(), pane_);
  UiMove(150, 40, 1);  // 30 rows above
  // Dragging 30 pixels above the content's top at 70 ends the capture. Later moves no longer
  // scroll.
  EXPECT_NE(WinCapture(), pane_);
  UiMove(150, 60, 1);
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), 3);
  UiRelease(150, 60);
}

TEST_F(Scroll, HoldingOnTheTroughRepeatsUntilThePartUnderThePointerChanges) {
  // Track = 200 - 48 = 152; the thumb starts at y 50 + 20 + 16 = 86 on the screen.
  UiPress(300, 200);
  // The bar's screen x is 294..309, so x 300 is on it. y 200 is below the thumb at 86, in the
  // trough, and the press steps a page at once: 0 + 8.
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), 8);  // the press steps at once
  UiHold(300, 200, 5);
  // The thumb passed the pointer: the part changed and the stepping stopped.
  int32_t stopped = ScrollBarGetPos(pane_->bar);
  // The stepping stopped short of the maximum 12 because the thumb reached the pointer.
  EXPECT_LT(stopped, 12);
  UiHold(300, 200, 3);
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), stopped);
  UiRelease(300, 200);
  // The arrows step by one.
  UiPress(300, 262);
  // y 262 lies in the lower arrow, 16 pixels up from the bar's bottom at 270. y 75 lies in the
  // upper arrow at 70..86.
  UiRelease(300, 262);
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), stopped + 1);
  UiPress(300, 75);
  UiRelease(300, 75);
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), stopped);
}

TEST_F(Scroll, DraggingTheThumbMapsItsTopOntoThePositions) {
  UiPress(300, 90);  // on the thumb at the top
  // Part 3 is the part the thumb press is expected to record.
  ASSERT_EQ(pane_->bar->pressedPart, 3);
  UiMove(300, 90 + 76, 1);  // half the track down
  // The thumb top maps linearly onto the positions. 76 of the 152 track pixels gives 76 / 152 x 12
  // = 6.
  EXPECT_EQ(ScrollBarGetPos(pane_->bar), 6);
  // Drags far below the bar and then releases there, ending the drag before the fixture tears
  // down.
  UiMove(300, 400, 1);
  UiRelease(300, 400);
}

TEST_F(Scroll, ABarWithoutATrackHasNoThumbAndNoDrag) {
  // A 48-pixel bar has 200 - 48... rather, 48 - 48 = 0 track pixels, and 30 pixels is less than no
  // track. Neither gets a thumb.
  for (int height : {48, 30}) {
    auto* bar = new ScrollBar(window_, 250, 100, 16, height, 0, 10, 0, 1, nullptr, nullptr);
    EXPECT_TRUE(RectIsEmpty(bar->Thumb())) << height;
    // The bar sits at screen (350, 150). A press and drag over its middle must not fail without a
    // thumb, and no position is checked.
    UiPress(358, 150 + height / 2);
    UiMove(358, 170 + height / 2, 1);
    UiRelease(358, 170 + height / 2);
  }
}

TEST_F(Scroll, DeletingThePaneDetachesItsBar) {
  ScrollBar* bar = pane_->bar;
  // WinDeleteChild finds the child by id, so the pane is given id 4 first.
  pane_->id = 4;
  WinDeleteChild(window_, 4);
  EXPECT_EQ(bar->pane, nullptr);
  UiPress(300, 262);  // the bar moves without calling back into the pane
  UiRelease(300, 262);
  // The lower arrow still steps the detached bar from 0 to 1.
  EXPECT_EQ(ScrollBarGetPos(bar), 1);
}

TEST_F(Scroll, ATreeListInAPaneSendsItsSizeToTheBar) {
  // The list is created without a parent and is added to the pane after the pane is rebuilt.
  auto* list = new TreeList(nullptr, 0, 239, 0, 0, 150, 10);
  WinDeleteChildren(window_);
  // Removes the fixture's pane and makes a 104-high one. Together with 10-pixel lines, this gives
  // a page of 9.
  pane_ = new ScrollPane(window_, 10, 20, 200, 104);
  WinScrollPaneSetLineHeight(pane_, 10);
  WinAddChild(pane_, list);
  for (int i = 0; i < 30; ++i) WinTreeAppendChild(list, nullptr, new TreeNode(list, "row", i, 100, 10, nullptr));
  WinTreeListLayout(list);
  // 30 rows of 10 pixels make 30 lines. The page is 9, and the maximum is 30 - 9 = 21.
  EXPECT_EQ(pane_->bar->page, 9);
  EXPECT_EQ(ScrollBarGetMax(pane_->bar), 21);
  // Rows under the pointer follow the offset.
  WinScrollPaneToLine(pane_, 5);
  // After scrolling 5 lines, the first visible row is row 5. y 75 is 3 pixels below the content's
  // shifted top at 72, so it hits that row.
  UiMove(150, 50 + 20 + 2 + 3);
  EXPECT_EQ(list->selectedNode, WinTreeListNodeAt(list, 5));
}

TEST_F(Scroll, WinFitWindowToChildStacksRowsInAContainer) {
  auto* column = new WindowObject(pane_, 0, 0, 100, 0);
  // The fixture's content is shrunk to nothing before the column is filled.
  content_->SetRect(Rect{0, 0, 0, 0});
  // Each call appends a 120 x 30 child under the column and grows the column to fit. The column is
  // widened from 100 to 120 and lengthened by 30 each time.
  for (int i = 0; i < 3; ++i) WinFitWindowToChild(column, new WindowObject(nullptr, 0, 0, 120, 30));
  EXPECT_TRUE(SameRect(column->rect, Rect{0, 0, 120, 90}));
  // The third child is stacked below the first two, at 2 x 30 = 60.
  EXPECT_EQ(column->firstChild->nextSibling->nextSibling->rect.y1, 60);
}

}  // namespace
