#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/choice_controls.h"
#include "engine/window.h"
#include "mapview/map_screen_hooks.h"
#include "tests/support/window_fixture.h"

namespace {
std::vector<int32_t> gPrevious;  // the previous index each action call was given
int32_t Record(Button*, int32_t previous) {
  gPrevious.push_back(previous);
  return 0;
}

class Choices : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    gPrevious.clear();
    window_ = WinNewWindow(100, 100, 300, 300, 215, 0, nullptr);
  }
  void Draw() {
    WinUpdateAll();
    WinDrawAll(kBackSurface);
    ClearDirtyList();
  }
  // A drop-down at window (20, 100), screen (120, 200), with n items "Item0".. keyed 10 x i.
  DropDown* MakeDropDown(int n) {
    DropDown* d = WinAddDropDown(window_, 20, 100, 150, Record);
    for (int i = 0; i < n; ++i) {
      std::string t = "Item" + std::to_string(i);
      std::string help = "Help" + std::to_string(i);
      WinChoiceAddItem(d, t.c_str(), 10 * i, help.c_str());
    }
    return d;
  }
  PopupList* Popup() { return dynamic_cast<PopupList*>(WinFirstWindow()); }
  Window* window_ = nullptr;
};

TEST_F(Choices, AListOpensWithTheCurrentRowOverTheField) {
  DropDown* d = MakeDropDown(5);
  WinChoiceSetIndex(d, 2);
  Draw();
  int h = FontLineHeight(11) + 2;
  ASSERT_EQ(RectHeight(d->rect), h);
  UiPress(150, 205);
  PopupList* list = Popup();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(WinCapture(), list);
  EXPECT_EQ(list->rect.y1, 200 - 2 * h);
  EXPECT_EQ(list->rect.y2, 200 + h + 2 * h);
  EXPECT_EQ(list->hoverRow, 2);
  EXPECT_EQ(list->modal, 0);
  // A click that ends where it started re-selects the current item and closes the list.
  UiRelease(150, 205);
  EXPECT_TRUE(gPrevious.empty());
  EXPECT_EQ(list->closeRequested, 1);
}

TEST_F(Choices, APressDragToAnItemAndReleaseSelectsItAndShowsItsHelp) {
  DropDown* d = MakeDropDown(5);
  Draw();
  int h = FontLineHeight(11) + 2;
  UiPress(150, 205);  // no current item: the list runs down from the field
  ASSERT_NE(Popup(), nullptr);
  UiMove(150, 205 + 3 * h, 1);
  EXPECT_STREQ(LastMapTip(), "Help3");
  UiRelease(150, 205 + 3 * h);
  EXPECT_EQ(WinChoiceKey(d), 30);
  EXPECT_STREQ(WinChoiceText(d), "Item3");
  EXPECT_EQ(d->label, "Item3");
  EXPECT_EQ(gPrevious, std::vector<int32_t>{0});
  WinProcessCloseRequests();
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(d->popup, nullptr);
}

TEST_F(Choices, AnyMoveOutsideTheListClosesIt) {
  DropDown* d = MakeDropDown(3);
  Draw();
  UiPress(150, 205);
  PopupList* list = Popup();
  ASSERT_NE(list, nullptr);
  UiMove(20, 20, 1);
  EXPECT_EQ(list->closeRequested, 1);
  UiRelease(20, 20);
  EXPECT_EQ(WinChoiceKey(d), 0);
  EXPECT_TRUE(gPrevious.empty());
}

TEST_F(Choices, AnEmptyDropDownDoesNotOpen) {
  DropDown* d = WinAddDropDownEx(window_, 11, 239, 20, 100, 150, 60, Record);
  Draw();
  EXPECT_EQ(UiClick(150, 230), 1);
  EXPECT_EQ(d->popup, nullptr);
  EXPECT_EQ(WinFirstWindow(), window_);
  EXPECT_EQ(d->HandleKey('n', 0), 1);
  EXPECT_EQ(d->popup, nullptr);
  EXPECT_EQ(WinChoiceKey(d), 0);
  EXPECT_STREQ(WinChoiceText(d), "");
}

TEST_F(Choices, ClosingTheWindowWhileItsListIsOpenLeavesNothingBehind) {
  window_->closeFn = nullptr;
  WinAddCloseBox(window_, nullptr);
  DropDown* d = MakeDropDown(4);
  d->id = 3;
  window_->id = 1;
  WinFocusChild(window_, d);
  EXPECT_EQ(UiKey('n'), 1);
  PopupList* list = d->popup;
  ASSERT_NE(list, nullptr);
  // Esc passes the list (it takes no keys) and reaches the window's close box.
  EXPECT_EQ(UiEsc(), 1);
  WinProcessCloseRequests();
  EXPECT_EQ(UiWindowCount(), 0);
  UiMove(150, 205);
  WinUpdateAll();
  WinDrawAll(kBackSurface);
}

TEST_F(Choices, TheEleventhItemKeepsEveryEarlierText) {
  DropDown* d = MakeDropDown(11);
  EXPECT_EQ(WinChoiceCount(d), 11);
  EXPECT_EQ(d->capacity, 20);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(d->items[size_t(i)].text, "Item" + std::to_string(i));
    EXPECT_STREQ(d->HelpOf(i), ("Help" + std::to_string(i)).c_str());
  }
  // The first enabled item became current without a call.
  EXPECT_EQ(d->value, 0);
  EXPECT_TRUE(gPrevious.empty());
}

TEST_F(Choices, SelectionRules) {
  DropDown* d = MakeDropDown(4);
  WinChoiceSelect(d, 0);  // already current: no call
  EXPECT_TRUE(gPrevious.empty());
  WinChoiceSelect(d, 9);  // outside: nothing
  EXPECT_EQ(d->value, 0);
  EXPECT_EQ(WinChoiceSelectKey(d, 20), 1);
  EXPECT_EQ(gPrevious, std::vector<int32_t>{0});
  EXPECT_EQ(WinChoiceSelectKey(d, 25), 0);
  // Disabling the current item's key moves to the first enabled item, with the old index.
  WinChoiceDisableKey(d, 0);
  WinChoiceDisableKey(d, 20);
  EXPECT_EQ(d->value, 1);
  EXPECT_EQ(gPrevious, (std::vector<int32_t>{0, 2}));
  WinChoiceSelect(d, 0);  // disabled: nothing
  EXPECT_EQ(d->value, 1);
  EXPECT_STREQ(d->HelpOf(0), "");  // a disabled item without help2
  WinChoiceEnableAll(d);
  WinChoiceSetKey(d, 0);
  EXPECT_EQ(d->value, 0);
  EXPECT_EQ(gPrevious.size(), 2u);
  // After ClearItems the index left over reads as none.
  d->ClearItems();
  EXPECT_EQ(WinChoiceKey(d), 0);
  EXPECT_STREQ(WinChoiceText(d), "");
  EXPECT_EQ(d->label, "Item0");  // the shown text is a copy
}

TEST_F(Choices, AListBoxSelectsTheReleasedRowAndNothingBelowTheLastRow) {
  ListBox* list = WinAddListBox(window_, 11, 239, 20, 20, 150, 15, Record);
  for (const char* t : {"A", "B", "C"}) WinChoiceAddItem(list, t, t[0], nullptr);
  EXPECT_EQ(RectHeight(list->rect), 45);
  // Screen rows: 120-134, 135-149, 150-164.
  EXPECT_EQ(UiClick(150, 155), 1);
  EXPECT_EQ(WinChoiceKey(list), 'C');
  EXPECT_EQ(gPrevious, std::vector<int32_t>{0});
  list->SetRect(Rect{20, 20, 170, 80});  // taller than its rows
  UiClick(150, 170);
  EXPECT_EQ(WinChoiceKey(list), 'C');
  EXPECT_EQ(list->hoverRow, -1);
  list->ClearItems();
  EXPECT_EQ(RectHeight(list->rect), 0);
  ListBox* thin = WinAddListBox(window_, 11, 239, 20, 200, 150, 0, Record);
  EXPECT_EQ(thin->rowHeight, 1);
}

}  // namespace
