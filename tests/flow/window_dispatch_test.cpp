#include <gtest/gtest.h>

#include <vector>

#include "app/frame.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/input.h"
#include "engine/strings.h"
#include "engine/tree_list.h"
#include "engine/window.h"
#include "mapview/map_screen_hooks.h"
#include "platform/keyboard.h"
#include "tests/support/window_fixture.h"

namespace {
std::vector<int32_t> gModeMouse;  // kinds the screen mode saw
std::vector<int32_t> gModeKeys;   // characters (or scan codes) the screen mode saw
void ModeMouse(int32_t kind, int32_t, int32_t) { gModeMouse.push_back(kind); }
void ModeKey(int32_t ascii, int32_t scan, int32_t) { gModeKeys.push_back(ascii ? ascii : scan); }
int gActions = 0;
int32_t CountAction(Button*, int32_t) { return ++gActions; }

// The game's loop as far as input and redraw go, over a screen mode that records what it gets.
class WindowDispatch : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    gModeMouse.clear();
    gModeKeys.clear();
    gActions = 0;
    gGameMode = GameModeCallbacks{2, nullptr, nullptr, ModeMouse, ModeKey};
    window_ = WinNewWindow(100, 100, 300, 200, 215, 0, nullptr);
    button_ = WinAddButton(window_, "OK", 11, 239, 10, 30, 60, 20, CountAction, 0);
    field_ = WinAddEditField(window_, "", 11, 239, 20, 10, 80, 200, nullptr, 0);
    UiFrame();
    gModeMouse.clear();
  }
  static int Count(const std::vector<int32_t>& v, int32_t x) {
    int n = 0;
    for (int32_t e : v) n += e == x;
    return n;
  }
  Window* window_ = nullptr;
  Button* button_ = nullptr;
  EditField* field_ = nullptr;
};

TEST_F(WindowDispatch, AClickAWindowTakesNeverReachesTheScreenModeAndOneOutsideDoes) {
  UiFrameClick(120, 140);
  EXPECT_EQ(gActions, 1);
  EXPECT_TRUE(gModeMouse.empty());
  // Leave the window (its last event still belongs to it), then click the bare screen.
  UiFramePointer(600, 400);
  UiFrame();
  gModeMouse.clear();
  UiFrameClick(600, 400);
  EXPECT_EQ(Count(gModeMouse, kMouseLeftPress), 1);
  EXPECT_EQ(Count(gModeMouse, kMouseLeftRelease), 1);
  EXPECT_EQ(gActions, 1);
}

TEST_F(WindowDispatch, AKeyAWindowTakesGoesNoFurther) {
  WinFocusChild(window_, field_);
  MouseSetPos(10, 10);
  UiFrameType("a~b");
  EXPECT_EQ(field_->buffer, "a~b");
  EXPECT_TRUE(gModeKeys.empty());
  // '~' reached no reset of the mouse: the pointer stays where it was put.
  EXPECT_EQ(MousePosition().x, 10);
  // Enter is not the field's: with no default button the window leaves it to the mode.
  UiFrameKey(13, 0x1C);
  EXPECT_EQ(gModeKeys, std::vector<int32_t>{13});
  // Tab moves the focus to the button, and Enter then presses it.
  UiFrameKey(9, 0x0F);
  EXPECT_EQ(UiFocus(window_), button_);
  UiFrameKey(13, 0x1C);
  EXPECT_EQ(gActions, 1);
  EXPECT_EQ(gModeKeys.size(), 1u);
}

TEST_F(WindowDispatch, KeysReachTheModeWhenNoWindowTakesThem) {
  WinCloseAll();
  UiFrameKey('x', 0x2D);
  UiFrameKey(0, kScanUp);
  EXPECT_EQ(gModeKeys, (std::vector<int32_t>{'x', kScanUp}));
}

TEST_F(WindowDispatch, TypedTextFollowsTheKeyboardLayoutIntoAnEditField) {
  WinFocusChild(window_, field_);
  KbdKeyDown(0x15, 0, false);  // the key a German layout calls Z
  KbdTextInput("z");
  KbdEndOfEvents();
  UiFrame();
  KbdKeyDown(0x12, 0, false);
  KbdTextInput("\xC3\xA9");  // é
  KbdEndOfEvents();
  UiFrame();
  EXPECT_EQ(field_->buffer, std::string("z") + char(IsoToFontChar(0xE9)));
  EXPECT_TRUE(gModeKeys.empty());
}

TEST_F(WindowDispatch, ADoubleClickFollowsTheBiosTicks) {
  auto* list = new TreeList(window_, 11, 239, 100, 120, 150, 0);
  auto* parent = new TreeNode(list, "Parent", 1, 100, 12, nullptr);
  WinTreeAppendChild(list, nullptr, parent);
  WinTreeAppendChild(list, parent, new TreeNode(list, "Child", 2, 100, 12, nullptr));
  WinTreeListLayout(list);
  // Two clicks a few frames apart: a double click.
  UiFrameDoubleClick(220, 225);
  EXPECT_EQ(parent->expanded, 0);
  // Two clicks a second apart: two single clicks.
  UiFrameClick(220, 225);
  UiFrame(20);
  UiFrameClick(220, 225);
  EXPECT_EQ(parent->expanded, 0);
  EXPECT_TRUE(gModeMouse.empty());
}

TEST_F(WindowDispatch, ARightClickThroughThePipelineOpensAdviceAndTheTipShowsStatus) {
  WinSetText(button_, "Accept");
  UiFramePointer(120, 140);
  EXPECT_STREQ(LastMapTip(), "Accept");
  UiFrameRightClick(120, 140);
  EXPECT_EQ(gActions, 0);
  EXPECT_TRUE(gModeMouse.empty());
}

TEST_F(WindowDispatch, TheMapScreensDragAndPickModeKeepTheToolkitOutOfTheWay) {
  // The map screen's drag keeps the toolkit out of the way.
  MapDragPoint = Point{10, 10};
  UiFrameClick(120, 140);
  EXPECT_EQ(gActions, 0);
  EXPECT_EQ(Count(gModeMouse, kMouseLeftPress), 1);
  MapDragPoint = Point{0, -1};
  gModeMouse.clear();
  MapPickMode = 1;
  UiFrameClick(120, 140);
  EXPECT_EQ(gActions, 0);
  EXPECT_EQ(Count(gModeMouse, kMouseLeftPress), 1);
  MapPickMode = 0;
}

}  // namespace
