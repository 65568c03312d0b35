/*
 * Tests a tree list by building a two-level tree of nodes, driving it with simulated clicks,
 * double-clicks, pointer moves and drags, and checking rows, marks, expansion and tree order. The
 * fixture puts a list inside a window, and Build fills it with A (A1, A2) and B (B1, B2) and lays
 * it out; Build must run before the row helpers mean anything. RowY turns a shown row number into
 * a screen y for the pointer helpers, and Order prints the tree for comparison. Every node is a
 * UnitNode, so tests can cast any node back to read the drop points it recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tree_list.h"
#include "engine/window.h"
#include "platform/keyboard.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/window_fixture.h"

namespace {
constexpr int kRow = 10;

// A node that remembers where it was dropped outside.
class UnitNode : public TreeNode {
 public:
  using TreeNode::TreeNode;
  // Only the first point is kept; the second point argument is ignored.
  void DropOutside(Point point, Point) override { droppedAt.push_back(point); }
  std::vector<Point> droppedAt;
};

class Tree : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // A window at screen (100, 100); the list's offset (10, 20) inside it puts its rows at (110,
    // 120).
    window_ = WinNewWindow(100, 100, 300, 300, 215, 0, nullptr);
    // The list's rows start at screen (110, 120).
    list_ = new TreeList(window_, 0, 239, 10, 20, 200, 0);
  }
  // Every node is 100 wide and one row high, and is a UnitNode, which makes the static_casts in
  // the tests valid.
  TreeNode* Node(const char* name, int id) { return new UnitNode(list_, name, id, 100, kRow, nullptr); }
  // A (A1, A2) and B (B1, B2), all expanded.
  void Build() {
    a_ = Node("A", 1);
    WinTreeAppendChild(list_, nullptr, a_);
    a1_ = Node("A1", 11);
    WinTreeAppendChild(list_, a_, a1_);
    a2_ = Node("A2", 12);
    WinTreeAppendChild(list_, a_, a2_);
    b_ = Node("B", 2);
    // B is added as A's sibling, so both are top-level rows, and the layout afterwards updates the
    // list's height to six rows.
    WinTreeAddSibling(list_, a_, b_);
    b1_ = Node("B1", 21);
    WinTreeAppendChild(list_, b_, b1_);
    b2_ = Node("B2", 22);
    WinTreeAppendChild(list_, b_, b2_);
    WinTreeListLayout(list_);
  }
  // Screen y of shown row n.
  static int RowY(int n) { return 120 + n * kRow + 3; }
  // WinTreeListNodeAt indexes every node, collapsed or not (the first test finds A1 at index 1
  // under a collapsed A), so the string lists hidden rows too.
  std::string Order() {
    std::string s;
    for (int i = 0; TreeNode* n = WinTreeListNodeAt(list_, i); ++i) {
      int depth = 0;
      // Depth is the number of ancestors, one dot each: A1 under A prints as ".A1".
      for (TreeNode* p = n->parentNode; p; p = p->parentNode) ++depth;
      s += std::string(size_t(depth), '.') + n->label + " ";
    }
    return s;
  }
  Window* window_ = nullptr;
  TreeList* list_ = nullptr;
  TreeNode *a_, *a1_, *a2_, *b_, *b1_, *b2_;
};

// Collapsing A shrinks the drawn height to four rows, yet WinTreeListNodeAt still counts hidden
// rows; only WinTreeListIndexOf with 1 and RowAt use shown rows, where B is row 1.
TEST_F(Tree, ACollapsedNodeHidesItsRowsFromTheShownIndexOnly) {
  EXPECT_EQ(RectHeight(list_->rect), kTreeDefaultHeight);
  Build();
  EXPECT_EQ(RectHeight(list_->rect), 6 * kRow);
  WinTreeNodeSetExpanded(a_, 0);
  EXPECT_EQ(RectHeight(list_->rect), 4 * kRow);
  EXPECT_EQ(WinTreeListNodeAt(list_, 1), a1_);
  EXPECT_EQ(WinTreeListNodeAt(list_, 2), a2_);
  EXPECT_EQ(WinTreeListNodeAt(list_, 3), b_);
  EXPECT_EQ(WinTreeListNodeAt(list_, 6), nullptr);
  EXPECT_EQ(WinTreeListIndexOf(list_, b_, 0), 3);
  EXPECT_EQ(WinTreeListIndexOf(list_, b_, 1), 1);
  EXPECT_EQ(list_->RowAt(Point{20, 20 + kRow + 1}), b_);
  EXPECT_EQ(list_->RowAt(Point{20, 20 + 4 * kRow + 1}), nullptr);
  EXPECT_EQ(WinTreeFindById(a_, 22), b2_);
  EXPECT_EQ(WinTreeFindById(a_, 99), nullptr);
}

// A null TreeNode* variable adds nothing, while the nullptr literal appends a top-level row after
// B's subtree; both return the list.
TEST_F(Tree, AppendingUnderNoParentAddsNothingUnlessTheCallerMeansATopLevelRow) {
  Build();
  TreeNode* none = nullptr;
  TreeNode* loose = Node("Loose", 3);
  EXPECT_EQ(WinTreeAppendChild(list_, none, loose), list_);
  EXPECT_EQ(WinTreeFindById(a_, 3), nullptr);
  EXPECT_EQ(WinTreeAppendChild(list_, nullptr, loose), list_);
  EXPECT_EQ(Order(), "A .A1 .A2 B .B1 .B2 Loose ");
  TreeNode* after = Node("After", 4);
  WinTreeInsertAfter(list_, a1_, after);
  EXPECT_EQ(Order(), "A .A1 .After .A2 B .B1 .B2 Loose ");
}

// A plain click moves the mark to one row; Shift adds to the marks, and a plain click on a marked
// row clears every mark.
TEST_F(Tree, ClicksMarkRowsAndShiftKeepsTheOtherMarks) {
  Build();
  UiClick(150, RowY(0));
  UiClick(150, RowY(3));
  EXPECT_EQ(a_->focus, 0);
  EXPECT_EQ(b_->focus, 1);
  KbdSetShiftFlags(kShiftLeft);
  UiClick(150, RowY(0));
  KbdSetShiftFlags(0);
  EXPECT_EQ(a_->focus, 1);
  EXPECT_EQ(b_->focus, 1);
  EXPECT_EQ(WinTreeListNthMarked(list_, 1), b_);
  UiClick(150, RowY(3));  // a marked row clicked again is unmarked
  EXPECT_EQ(b_->focus, 0);
  EXPECT_EQ(a_->focus, 0);
}

// After A collapses, shown row 2 is B1; having no children, it keeps its expanded flag.
TEST_F(Tree, ADoubleClickTogglesOnlyRowsWithChildren) {
  Build();
  UiDoubleClick(150, RowY(0));
  EXPECT_EQ(a_->expanded, 0);
  UiDoubleClick(150, RowY(2));  // B1 now, which has no children
  EXPECT_EQ(b1_->expanded, 1);
  UiDoubleClick(150, RowY(0));
  EXPECT_EQ(a_->expanded, 1);
}

// x = 350 lies inside the window but right of the list's rows, which end at 310.
TEST_F(Tree, TheRowUnderThePointerIsSelectedUntilThePointerLeaves) {
  Build();
  UiMove(150, RowY(4));
  EXPECT_EQ(list_->selectedNode, b1_);
  UiMove(350, RowY(4));
  UiMove(350, RowY(4));
  EXPECT_EQ(list_->selectedNode, nullptr);
}

// B1 and B2 are marked, then dragged onto A: both move under A in their order, leaving B empty,
// and the marks are cleared.
TEST_F(Tree, DraggingMarkedRowsOntoARowMovesThemUnderItInOrder) {
  Build();
  UiClick(150, RowY(4));
  KbdSetShiftFlags(kShiftLeft);
  UiClick(150, RowY(5));
  KbdSetShiftFlags(0);
  UiDrag(150, RowY(5), 150, RowY(0));
  EXPECT_EQ(Order(), "A .A1 .A2 .B1 .B2 B ");
  EXPECT_EQ(WinTreeListNthMarked(list_, 0), nullptr);
  // A row dropped onto its own descendant stays where it was; so does a top-level row.
  UiClick(150, RowY(0));
  WinTreeListLayout(list_);
  UiDrag(150, RowY(0), 150, RowY(1));
  EXPECT_EQ(Order(), "A .A1 .A2 .B1 .B2 B ");
  // AdoptNode returns 0, moving nothing, when a node would adopt its own ancestor or itself.
  EXPECT_EQ(a1_->AdoptNode(a_), 0);
  EXPECT_EQ(b_->AdoptNode(b_), 0);
  EXPECT_EQ(b_->AdoptNode(a1_), 1);
  EXPECT_EQ(Order(), "A .A2 .B1 .B2 B .A1 ");
}

// The move of 20 pixels with the button held starts a drag, so clearing the list must drop every
// pointer into it before the release.
TEST_F(Tree, ClearingTheListDuringADragLeavesNothingForTheDrop) {
  Build();
  UiPress(150, RowY(4));
  UiMove(150, RowY(4) + 20, 1);
  ASSERT_TRUE(WinDragActive());
  ASSERT_EQ(list_->dragNode, b1_);
  WinTreeListClear(list_);
  EXPECT_EQ(list_->dragNode, nullptr);
  EXPECT_EQ(list_->selectedNode, nullptr);
  EXPECT_FALSE(WinDragActive());
  UiRelease(20, 400);  // outside every window: no drop reaches a freed row
  EXPECT_EQ(WinDragSource(), nullptr);
}

TEST_F(Tree, ADropOutsideReachesTheDraggedRow) {
  Build();
  UiDrag(150, RowY(4), 20, 400);
  ASSERT_EQ(static_cast<UnitNode*>(b1_)->droppedAt.size(), 1u);
  EXPECT_EQ(static_cast<UnitNode*>(b1_)->droppedAt[0].y, 400);
}

TEST_F(Tree, TheHarnessDragsRowsByTheirNodes) {
  Build();
  WinTreeNodeSetExpanded(a_, 0);
  // A hidden row has no point; the shown rows are found past the collapsed one.
  EXPECT_LT(UiTreeRowPoint(list_, a1_).y, 0);
  EXPECT_FALSE(UiDragNodeOnto(list_, a1_, b_));
  // B2 is shown row 3 once A collapses: RowY(3) = 153, and 153 + 5 - 3 = 155, the middle of the
  // row spanning 150 to 160.
  EXPECT_EQ(UiTreeRowPoint(list_, b2_).y, RowY(3) + kRow / 2 - 3);
  ASSERT_TRUE(UiDragNodeOnto(list_, b2_, a_));
  EXPECT_EQ(Order(), "A .A1 .A2 .B2 B .B1 ");
  ASSERT_TRUE(UiDragNodeOut(list_, b1_, Point{20, 400}));
  ASSERT_EQ(static_cast<UnitNode*>(b1_)->droppedAt.size(), 1u);
  EXPECT_EQ(static_cast<UnitNode*>(b1_)->droppedAt[0].x, 20);
}

}  // namespace
