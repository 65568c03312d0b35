/*
 * Drives buttons, check boxes, toggles and window variants (popups, titled windows and side
 * windows) through simulated presses, moves, releases and keys, and counts how often the action
 * callbacks run. SetUp gives each test a fresh window at screen (100, 100), so a control at window
 * (x, y) sits at screen (x + 100, y + 100). Most tests call Draw before clicking, because a button
 * that has never been drawn ignores clicks. The rebuild test clears every window and builds its
 * own windows for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/advisor.h"
#include "engine/buttons.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "tests/support/window_fixture.h"

namespace {
// Counts action calls since the last reset, and each test clears it before the events it checks.
int gActions = 0;
// Holds the user value passed to the latest action call, such as 5 from the first test's button or
// 2 from button B.
int32_t gLastUser = 0;
// The return value is the new count, which is nonzero after a reset, so a check box built with
// this action, as in the rebuild test, keeps its flip.
int32_t CountAction(Button*, int32_t user) {
  gLastUser = user;
  return ++gActions;
}

class Buttons : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    gActions = 0;
    window_ = WinNewWindow(100, 100, 300, 200, 215, 0, nullptr);
  }
  // Clearing the dirty list after drawing leaves the next frame with nothing pending from this
  // one.
  void Draw() {
    WinUpdateAll();
    WinDrawAll(kBackSurface);
    ClearDirtyList();
  }
  Window* window_ = nullptr;
};

// Button at window (10, 30) 60 x 20: screen (110, 130) to (170, 150).
TEST_F(Buttons, OnlyAPressAndReleaseOverTheButtonActivateIt) {
  struct Case {
    const char* name;
    std::function<void()> events;
    int actions;
  };
  // Each case gives an event sequence and the exact number of actions it must cause; a press only
  // counts if it was never dragged off the button.
  const Case cases[] = {
      {"press and release inside", [] { UiClick(120, 140); }, 1},
      {"press, drag out, release outside",
       [] {
         UiPress(120, 140);
         UiMove(200, 140, 1);
         UiRelease(200, 140);
       },
       0},
      {"press, drag out and back, release inside",
       [] {
         UiPress(120, 140);
         UiMove(200, 140, 1);
         UiMove(120, 140, 1);
         UiRelease(120, 140);
       },
       0},
      {"a double click counts each release", [] { UiDoubleClick(120, 140); }, 2},
      {"press outside, release inside",
       [] {
         UiPress(200, 140);
         UiRelease(120, 140);
       },
       0},
      {"a right click opens advice, not the action", [] { UiRightClick(120, 140); }, 0},
  };
  for (const Case& c : cases) {
    // Deleting and re-adding the button for every case keeps pressed or focus state from leaking
    // out of the previous sequence.
    WinDeleteChildren(window_);
    Button* b = WinAddButton(window_, "OK", 0, 239, 10, 30, 60, 20, CountAction, 5);
    WinSetAdviceTopic(b, 33);
    Draw();
    // Reset after Draw, so only this case's events are counted.
    gActions = 0;
    c.events();
    EXPECT_EQ(gActions, c.actions) << c.name;
    // Every sequence, including one dragged off the button, must leave the button unpressed.
    EXPECT_EQ(b->pressed, 0) << c.name;
  }
  EXPECT_EQ(gLastUser, 5);
  // Set by the right-click case through the topic given to the button.
  EXPECT_EQ(LastAdviceTopic(), 33);
}

TEST_F(Buttons, AButtonNeverDrawnIgnoresClicks) {
  WinAddButton(window_, "OK", 0, 239, 10, 30, 60, 20, CountAction, 0);
  UiClick(120, 140);
  EXPECT_EQ(gActions, 0);
  Draw();
  UiClick(120, 140);
  EXPECT_EQ(gActions, 1);
}

TEST_F(Buttons, ADisabledButtonSwallowsClicksButEnterStillRunsADefaultButton) {
  Button* b = WinAddButton(window_, "OK", 0, 239, 10, 30, 60, 20, CountAction, 0);
  Button* other = WinAddButton(window_, "Other", 0, 239, 100, 30, 60, 20, nullptr, 0);
  window_->defaultButton = b;
  b->SetEnabled(0);
  Draw();
  // A disabled button still takes the press and the capture, but the release runs no action.
  EXPECT_EQ(UiPress(120, 140), 1);
  EXPECT_EQ(WinCapture(), b);
  UiRelease(120, 140);
  EXPECT_EQ(gActions, 0);
  EXPECT_EQ(b->focus, 0);  // a disabled button cannot keep the focus
  EXPECT_NE(UiFocus(window_), b);
  (void)other;
  // Enter still runs the default button even though it is disabled, which makes the count 1.
  EXPECT_EQ(UiEnter(), 1);
  EXPECT_EQ(gActions, 1);
}

TEST_F(Buttons, EnterActivatesTheFocusedButton) {
  WinAddButton(window_, "A", 0, 239, 10, 30, 60, 20, CountAction, 1);
  WinAddButton(window_, "B", 0, 239, 100, 30, 60, 20, CountAction, 2);
  // No Draw here: one Tab moves the focus to B, and Enter then passes B's user value 2 to the
  // action.
  UiTab();
  EXPECT_EQ(UiEnter(), 1);
  EXPECT_EQ(gLastUser, 2);
}

int32_t gSeenValue = -1;
int32_t gVerdict = 0;
// Records the value the box holds while its action runs and returns gVerdict; zero refuses the
// flip.
int32_t Judge(Button* b, int32_t) {
  gSeenValue = static_cast<CheckBox*>(b)->value;
  return gVerdict;
}

TEST_F(Buttons, ACheckBoxWhoseActionRefusesStaysAsItWas) {
  CheckBox* box = WinAddCheckBox(window_, 239, 10, 30, 12, 12, Judge, 0);
  WinSetText(box, "off");
  WinSetCheckedText(box, "on");
  Draw();
  gVerdict = 0;
  // Trace: value 0 flips to 1 before Judge runs, Judge returns 0, and the box goes back to 0 with
  // its status text still "off".
  UiClick(115, 135);
  EXPECT_EQ(gSeenValue, 1);  // the action saw the flipped value
  EXPECT_EQ(box->value, 0);
  EXPECT_STREQ(box->GetStatusText(), "off");
  gVerdict = 1;
  UiClick(115, 135);
  EXPECT_EQ(box->value, 1);
  EXPECT_STREQ(box->GetStatusText(), "on");
}

TEST_F(Buttons, ALabelledCheckBoxEndsTheRowAndItsLabelFillsTheRest) {
  CheckBox* box = WinAddCheckBoxLabel(window_, "Sound", 20, 40, 200, nullptr, 0);
  // The row runs from x 20 for 200 pixels; the 12-wide box starts at 206, and the label fills 20
  // to 204, a width of 184.
  EXPECT_EQ(box->rect.x1, 206);
  EXPECT_EQ(RectWidth(box->rect), 12);
  EXPECT_EQ(box->rect.y1, 40 + (FontLineHeight(147) - 12) / 2);
  auto* label = dynamic_cast<Label*>(box->nextSibling);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->rect.x1, 20);
  EXPECT_EQ(label->width, 184);
  EXPECT_EQ(label->style, 147);
}

// The toggle keeps whatever its action returns, so this action flips the value on each click: 0 to
// 1, then 1 to 0.
int32_t FlipValue(Button* b, int32_t) { return static_cast<ToggleButton*>(b)->value ? 0 : 1; }

TEST_F(Buttons, AToggleKeepsTheValueItsActionReturns) {
  ToggleButton* t = WinAddToggle(window_, "T", 11, 239, 10, 30, 60, 20, FlipValue, 0, 0);
  Draw();
  UiClick(120, 140);
  EXPECT_EQ(t->value, 1);
  UiClick(120, 140);
  EXPECT_EQ(t->value, 0);
  EXPECT_EQ(WinCheckToggle(t), 1);
}

// A screen that rebuilds its window while a button is held down: the release reaches the same
// button rebuilt in the same place, and nothing else. The window's first build and the
// rebuild both put "OK" at window (10, 30), screen (110, 130) to (170, 150), unless the case
// changes it.
TEST_F(Buttons, APressHeldWhileTheWindowIsRebuiltReachesTheSameButtonRebuilt) {
  // The defaults describe a rebuild identical to the first build; each case overrides one field to
  // see whether the held press still reaches the new button.
  struct Rebuild {
    const char* label = "OK";
    int x = 10;
    int32_t id = 7;
    bool enabled = true;
    bool sameWindow = false;  // the controls are rebuilt in place, not the window
    bool coverInFront = false;
  };
  struct Case {
    const char* name;
    Rebuild rebuild;
    std::function<void()> afterRebuild;
    int actions;
  };
  const Case cases[] = {
      {"window rebuilt, release on the button", {}, [] { UiRelease(120, 140); }, 1},
      {"controls rebuilt in place", {.sameWindow = true}, [] { UiRelease(120, 140); }, 1},
      {"held still over the new button, then released",
       {},
       [] {
         UiHold(121, 141, 3);
         UiRelease(121, 141);
       },
       1},
      {"a check box rebuilt", {}, [] { UiRelease(120, 140); }, 1},
      {"released off the button", {}, [] { UiRelease(200, 140); }, 0},
      {"moved off and back before the release",
       {},
       [] {
         UiMove(200, 140, 1);
         UiMove(120, 140, 1);
         UiRelease(120, 140);
       },
       0},
      {"another label in its place", {.label = "Cancel"}, [] { UiRelease(120, 140); }, 0},
      {"another control id", {.id = 8}, [] { UiRelease(120, 140); }, 0},
      {"moved by five pixels", {.x = 15}, [] { UiRelease(120, 140); }, 0},
      {"disabled when rebuilt", {.enabled = false}, [] { UiRelease(120, 140); }, 0},
      {"a window in front of it", {.coverInFront = true}, [] { UiRelease(120, 140); }, 0},
      {"a new press after the rebuild counts once",
       {},
       [] {
         // Releasing far off the button ends the held press with no action, so only the new click
         // counts.
         UiRelease(300, 300);
         UiClick(120, 140);
       },
       1},
  };
  // Removes the fixture's window so that only each case's own windows can take the press.
  WinResetAll();
  for (const Case& c : cases) {
    // The check-box case is picked by its name.
    const bool box = std::string(c.name).find("check box") != std::string::npos;
    auto build = [&](Window* w, const char* label, int x, int32_t id) {
      Button* b = box ? WinAddCheckBox(w, 239, x, 30, 60, 20, CountAction, 0)
                      : WinAddButton(w, label, 0, 239, x, 30, 60, 20, CountAction, 0);
      // A check box is created without text, so its label is set afterwards; that way the label
      // comparison covers it too.
      if (box) b->label = label;
      WinSetId(b, id);
      return b;
    };
    Window* w = WinNewWindow(100, 100, 300, 200, 215, 0, nullptr);
    build(w, "OK", 10, 7);
    Draw();
    gActions = 0;
    // The press lands on a button that is destroyed before the release.
    UiPress(120, 140);
    // The screen rebuilds itself between the press and the release.
    const Rebuild& r = c.rebuild;
    if (r.sameWindow) {
      WinDeleteChildren(w);
    } else {
      w->Close();
      WinProcessCloseRequests();
      w = WinNewWindow(100, 100, 300, 200, 215, 0, nullptr);
    }
    Button* fresh = build(w, r.label, r.x, r.id);
    fresh->SetEnabled(r.enabled ? 1 : 0);
    // The cover spans screen (110, 120) to (210, 170), over the release point (120, 140).
    if (r.coverInFront) WinNewWindow(110, 120, 100, 50, 215, 0, nullptr);
    Draw();
    c.afterRebuild();
    EXPECT_EQ(gActions, c.actions) << c.name;
    EXPECT_EQ(fresh->pressed, 0) << c.name;
    // No case may leave the capture behind, whether or not the action ran.
    EXPECT_EQ(WinCapture(), nullptr) << c.name;
    WinResetAll();
  }
}

// ---- Window variants ----

TEST_F(Buttons, APopupGoesBesideItsAnchorRightOnATieAndAboveAtTheBottom) {
  struct Case {
    Rect anchor;
    int width, height;
    int x, y;
  };
  // Trace: in the first case the anchor has 300 pixels of room on each side, and the tie puts the
  // popup at the anchor's right edge, 340. In the third case there is no room beside it, so the
  // 100-high popup sits at 440 - 100 = 340.
  const Case cases[] = {
      {{300, 100, 340, 120}, 200, 100, 340, 100},   // equal room: right
      {{500, 100, 560, 120}, 200, 100, 300, 100},   // more room on the left
      {{0, 440, 640, 470}, 200, 100, 0, 340},       // no room beside, bottom: above
      {{0, 10, 640, 30}, 200, 100, 0, 30},          // no room beside, top: below
      {{0, 10, 640, 470}, 200, 100, 40, 40},        // no room at all: stays
  };
  for (const Case& c : cases) {
    PopupWindow* p = WinNewPopup(c.width, c.height, "Title", &c.anchor, nullptr, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rect.x1, c.x) << c.anchor.x1 << "," << c.anchor.y1;
    EXPECT_EQ(p->rect.y1, c.y) << c.anchor.x1 << "," << c.anchor.y1;
    // Each new popup becomes the modal window.
    EXPECT_EQ(WinModalWindow(), p);
  }
}

TEST_F(Buttons, ATitledWindowOpenedTwiceForOneOwnerIsOneWindowBroughtToFront) {
  static Window* owner = nullptr;
  // The pointer is static, so it is cleared again on each run.
  owner = nullptr;
  Window* first = WinNewTitledWindow(50, 50, 200, 100, "Title", &owner, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(owner, first);
  WinNewWindow(300, 50, 100, 100, 215, 0, nullptr);
  // A second open for the same owner returns null and brings the first window back in front of the
  // window opened just before.
  EXPECT_EQ(WinNewTitledWindow(60, 60, 200, 100, "Title", &owner, nullptr), nullptr);
  EXPECT_EQ(WinFirstWindow(), first);
  auto* title = dynamic_cast<Label*>(first->firstChild->nextSibling);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->style, kTitleStyle);
  EXPECT_EQ(title->width, 200);
  // Closing it untracks it even when its close callback refuses.
  first->closeFn = [](Window*, int code) { return code == kCloseAsked ? 1 : 0; };
  // The close callback refuses the close, so WinCloseTracked returns 0, yet the owner pointer is
  // still cleared.
  EXPECT_EQ(WinCloseTracked(static_cast<TrackedWindow*>(first)), 0);
  EXPECT_EQ(owner, nullptr);
  first->closeFn = nullptr;
  Window* again = WinNewTitledWindow(60, 60, 200, 100, "Title", &owner, nullptr);
  EXPECT_NE(again, nullptr);
  // Deleting the window directly also leaves the owner pointer null.
  delete again;
  EXPECT_EQ(owner, nullptr);
}

TEST_F(Buttons, ASideWindowReplacesItsOwnersWindowAndNotifiesEvenOnAVeto) {
  static int notified = 0;
  notified = 0;
  Window* from = WinNewWindow(100, 120, 200, 100, 215, 0, nullptr);
  Button* b = WinAddButton(from, "x", 0, 239, 10, 30, 60, 20, nullptr, 0);
  SideWindow* side = WinNewSideWindow(b, 150, 200, "Side", [](int32_t, int32_t) { ++notified; },
                                      [](Window*, int code) { return code == kCloseAsked ? 1 : 0; });
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->rect.x1, 490);
  EXPECT_EQ(side->rect.y1, 120);
  // Opening the side window queues its owner's window to close, and processing that request leaves
  // the fixture window and the side window.
  EXPECT_EQ(UiWindowCount(), 3);  // with the fixture's window
  WinProcessCloseRequests();
  EXPECT_EQ(UiWindowCount(), 2);
  EXPECT_EQ(WinFirstWindow(), side);
  // The callback vetoes the close, so Close returns 0; the notify callback still runs once and the
  // close request is cleared.
  EXPECT_EQ(side->Close(), 0);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(side->closeRequested, 0);
}

}  // namespace
