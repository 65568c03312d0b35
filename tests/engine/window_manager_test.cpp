#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/advisor.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "mapview/map_screen_hooks.h"
#include "model/seat_checks.h"
#include "tests/support/advice_windows.h"
#include "tests/support/window_fixture.h"

namespace {
// Draws every window once, as the redraw does, so buttons get their hot rectangles.
void DrawWindows() {
  WinUpdateAll();
  WinDrawAll(kBackSurface);
  ClearDirtyList();
}

// A control that starts a toolkit drag on a left press and records what happens to it.
class DragSource : public WindowObject {
 public:
  using WindowObject::WindowObject;
  MouseResult HandleMouse(int32_t kind, Point point, Point) override {
    if (!PointInRect(point, rect)) return nullptr;
    if ((kind & kMouseKindMask) == kMousePressLeft) {
      Point o = WinParentOrigin(this);
      WinStartDrag(this, OffsetPoint(point, o.x, o.y), WinRectToScreen(this, rect));
    }
    return this;
  }
  void DropOutside(Point point, Point) override { outside.push_back(point); }
  std::vector<Point> outside;
};

// A control that takes drops and counts them.
class DropTarget : public WindowObject {
 public:
  using WindowObject::WindowObject;
  int Drop(Point point, WindowObject* dragged, Point) override {
    if (!PointInRect(point, rect)) return 0;
    drops.push_back(dragged);
    return 1;
  }
  std::vector<WindowObject*> drops;
};

int gActions = 0;
int32_t CountAction(Button*, int32_t) { return ++gActions; }

class WindowManager : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    gActions = 0;
  }
};

TEST_F(WindowManager, AMoveOfTwoPixelsIsStillAClickAndThreeStartADrag) {
  struct Case {
    int dx, dy;
    bool drops;
  };
  const Case cases[] = {{2, 2, false}, {-2, 0, false}, {3, 0, true}, {0, -3, true}, {5, 5, true}};
  for (const Case& c : cases) {
    WinResetAll();
    Window* w = WinNewWindow(100, 100, 200, 200, 215, 0, nullptr);
    auto* source = new DragSource(w, 10, 10, 50, 20);
    auto* target = new DropTarget(w, 100, 100, 50, 50);
    UiPress(120, 120);
    EXPECT_EQ(WinDragSource(), source);
    UiMove(120 + c.dx, 120 + c.dy, 1);
    EXPECT_EQ(WinDragActive(), c.drops) << c.dx << "," << c.dy;
    UiRelease(120 + c.dx, 120 + c.dy);
    EXPECT_EQ(WinDragSource(), nullptr);
    EXPECT_FALSE(WinDragActive());
    // The drop landed on the window's background: taken, never "outside".
    EXPECT_TRUE(source->outside.empty());
    EXPECT_TRUE(target->drops.empty());
  }
}

TEST_F(WindowManager, ADropInsideAnyWindowIsTakenAndOnlyOneOutsideAllReachesDropOutside) {
  Window* w = WinNewWindow(100, 100, 200, 200, 215, 0, nullptr);
  auto* source = new DragSource(w, 10, 10, 50, 20);
  auto* target = new DropTarget(w, 100, 100, 50, 50);
  Window* other = WinNewWindow(400, 100, 100, 100, 215, 0, nullptr);
  (void)other;
  // Onto the target control.
  UiDrag(120, 120, 220, 220);
  ASSERT_EQ(target->drops.size(), 1u);
  EXPECT_EQ(target->drops[0], source);
  // Onto another window's background: taken by that window.
  UiDrag(120, 120, 450, 150);
  EXPECT_TRUE(source->outside.empty());
  // Outside every window.
  UiDrag(120, 120, 50, 400);
  ASSERT_EQ(source->outside.size(), 1u);
  EXPECT_EQ(source->outside[0].x, 50);
  EXPECT_EQ(source->outside[0].y, 400);
  EXPECT_EQ(target->drops.size(), 1u);
}

TEST_F(WindowManager, DeletingTheDragSourceEndsTheDrag) {
  Window* w = WinNewWindow(100, 100, 200, 200, 215, 0, nullptr);
  auto* source = new DragSource(w, 10, 10, 50, 20);
  source->id = 5;
  UiPress(120, 120);
  UiMove(140, 140, 1);
  ASSERT_TRUE(WinDragActive());
  WinDeleteChild(w, 5);
  EXPECT_EQ(WinDragSource(), nullptr);
  EXPECT_FALSE(WinDragActive());
  EXPECT_EQ(WinCapture(), nullptr);
  UiRelease(20, 20);  // outside every window: nobody left to tell
}

TEST_F(WindowManager, AModalWindowTakesEveryClickAndKeyAndHandsModalityOnWhenItGoes) {
  Window* back = WinNewWindow(20, 20, 200, 200, 215, 0, nullptr);
  Button* b = WinAddButton(back, "x", 0, 239, 10, 10, 50, 20, CountAction, 0);
  Window* firstModal = WinNewWindow(300, 300, 100, 100, 215, 0, nullptr);
  WinMakeModal(firstModal);
  Window* modal = WinNewWindow(300, 20, 100, 100, 215, 0, nullptr);
  WinMakeModal(modal);
  DrawWindows();
  EXPECT_FALSE(b->IsEnabled());
  // A click on the back window's button: taken, and nobody acts.
  EXPECT_EQ(UiClick(35, 35), 1);
  EXPECT_EQ(gActions, 0);
  EXPECT_EQ(WinCapture(), nullptr);
  // A click on the bare screen is taken too, so the screen mode sees nothing.
  EXPECT_EQ(UiClick(600, 400), 1);
  // Every key is swallowed.
  EXPECT_EQ(UiKey('a'), 1);
  EXPECT_EQ(UiEnter(), 1);
  // The modal window goes: the other window still flagged modal takes over.
  WinRequestClose(modal);
  WinProcessCloseRequests();
  EXPECT_EQ(WinModalWindow(), firstModal);
  WinRequestClose(firstModal);
  WinProcessCloseRequests();
  EXPECT_EQ(WinModalWindow(), nullptr);
  EXPECT_TRUE(b->IsEnabled());
  DrawWindows();
  UiClick(35, 35);
  EXPECT_EQ(gActions, 1);
  // The first event after the pointer left a window still goes to that window.
  EXPECT_EQ(UiMove(600, 400), 1);
  EXPECT_EQ(UiClick(600, 400), 0);
}

// The modal window stays on top of the windows it blocks, however they open or are raised, so
// that the close box the player sees is the one a click reaches.
TEST_F(WindowManager, AModalWindowIsDrawnOverTheWindowsItBlocksAndTakesTheClickThePlayerAims) {
  constexpr int kModalColour = 215, kOtherColour = 100;
  // Each window shows a plain field of its colour where the two lie over each other.
  auto Field = [](Window* w, int colour) {
    WinAddBox(w, Rect{50, 50, 150, 150}, colour, kBoxDraw | kBoxSunkenOrFilled);
    return w;
  };
  // The pixel in the middle of the windows' common place, as the screen shows it.
  auto FacePixel = [] {
    WinInvalidateAll();
    DrawWindows();
    const Rect all{0, 0, kScreenWidth, kScreenHeight};
    BlitToScreen(kBackSurface, &all);
    return ScreenGetPixel(140, 140);
  };
  const std::pair<const char*, std::function<Window*(Window* modal)>> cases[] = {
      {"a window opened after the modal one",
       [](Window*) { return WinNewWindow(40, 40, 200, 200, kOtherColour, 1, nullptr); }},
      {"a window raised while the modal one is open",
       [](Window*) {
         Window* w = WinNewWindow(40, 40, 200, 200, kOtherColour, 1, nullptr);
         WinBringToFront(w);
         return w;
       }},
      {"a window raised under a later modal one, which then closed",
       [](Window*) {
         Window* top = WinNewWindow(300, 20, 100, 100, kModalColour, 0, nullptr);
         WinMakeModal(top);
         Window* w = WinNewWindow(40, 40, 200, 200, kOtherColour, 1, nullptr);
         WinBringToFront(w);
         WinRequestClose(top);
         WinProcessCloseRequests();
         return w;
       }},
      {"a modal window under a later one, raised",
       [](Window* modal) {
         Window* w = WinNewWindow(40, 40, 200, 200, kOtherColour, 1, nullptr);
         WinMakeModal(w);
         WinMakeModal(modal);
         WinBringToFront(w);
         return w;
       }},
  };
  for (const auto& [name, open] : cases) {
    SCOPED_TRACE(name);
    WinResetAll();
    Window* modal = Field(WinNewWindow(40, 40, 200, 200, kModalColour, 1, nullptr), kModalColour);
    WinMakeModal(modal);
    const int face = FacePixel();
    Window* other = open(modal);
    Field(other, kOtherColour);
    EXPECT_EQ(WinFirstWindow(), modal);
    EXPECT_EQ(FacePixel(), face) << "the modal window's face shows";
    // A click on the close box in sight closes the modal window, not the one below it.
    UiClick(48, 48);
    EXPECT_EQ(modal->closeRequested, 1);
    EXPECT_EQ(other->closeRequested, 0);
  }
  // The modal window goes: the window still flagged modal comes to the top.
  WinProcessCloseRequests();
  ASSERT_NE(WinModalWindow(), nullptr);
  EXPECT_EQ(WinFirstWindow(), WinModalWindow());
}

TEST_F(WindowManager, TabAndShiftTabCycleTheFocusOverEnabledChildrenAndWrap) {
  Window* w = WinNewWindow(20, 20, 300, 200, 215, 0, nullptr);
  Button* a = WinAddButton(w, "a", 0, 239, 10, 30, 50, 20, nullptr, 0);
  Button* off = WinAddButton(w, "off", 0, 239, 70, 30, 50, 20, nullptr, 0);
  Button* b = WinAddButton(w, "b", 0, 239, 130, 30, 50, 20, nullptr, 0);
  Button* c = WinAddButton(w, "c", 0, 239, 190, 30, 50, 20, nullptr, 0);
  off->SetEnabled(0);
  ASSERT_EQ(UiFocus(w), a);
  const std::vector<std::pair<bool, Button*>> steps = {
      {true, b}, {true, c}, {true, a}, {false, c}, {false, b}, {false, a}, {false, c}};
  for (auto [tab, expected] : steps) {
    EXPECT_EQ(tab ? UiTab() : UiShiftTab(), 1);
    EXPECT_EQ(UiFocus(w), expected) << expected->label;
    int focused = 0;
    for (WindowObject* o = w->firstChild; o; o = o->nextSibling) focused += o->focus;
    EXPECT_EQ(focused, 1);
  }
}

TEST_F(WindowManager, WindowsStayOnTheScreenAndBelowTheTipLine) {
  struct Case {
    int x, y, w, h;
    Rect expected;
  };
  const Case cases[] = {
      {600, 100, 100, 50, {540, 100, 640, 150}},
      {-20, -5, 100, 50, {0, 0, 100, 50}},
      {100, 450, 100, 100, {100, 380, 200, 480}},
      {10, 10, 700, 50, {-60, 10, 640, 60}},
  };
  for (const Case& c : cases) {
    Window* w = WinNewWindow(c.x, c.y, c.w, c.h, 215, 0, nullptr);
    EXPECT_TRUE(SameRect(w->rect, c.expected)) << c.x << "," << c.y;
  }
  // Dragged by its background towards the top, a window stops at y = 15.
  Window* w = WinNewWindow(200, 200, 100, 100, 215, 0, nullptr);
  UiPress(250, 250);
  UiMove(250, 100, 1);
  UiMove(250, 20, 1);
  UiRelease(250, 20);
  EXPECT_EQ(w->rect.y1, 15);
  EXPECT_EQ(w->rect.x1, 200);
  EXPECT_EQ(RectHeight(w->rect), 100);
}

TEST_F(WindowManager, AWindowWithinTheTopEighteenRowsGetsNoKeys) {
  for (int height : {18, 19}) {
    WinResetAll();
    Window* w = WinNewWindow(0, 0, 300, height, 215, 0, nullptr);
    WinAddEditField(w, "", 0, 239, 10, 5, 2, 100, nullptr, 0);
    WinAddEditField(w, "", 0, 239, 10, 150, 2, 100, nullptr, 0);
    EXPECT_EQ(UiKey('a'), height > 18 ? 1 : 0) << height;
  }
}

TEST_F(WindowManager, ARightClickOpensTheObjectsAdviceTopicAsAskedByThePlayer) {
  Window* w = WinNewWindow(20, 20, 300, 200, 215, 0, nullptr);
  Button* plain = WinAddButton(w, "a", 0, 239, 10, 30, 50, 20, CountAction, 0);
  Button* topical = WinAddButton(w, "b", 0, 239, 100, 30, 50, 20, CountAction, 0);
  WinSetAdviceTopic(topical, 77);
  (void)plain;
  DrawWindows();
  gForcedAdvice = 0;
  UiRightClick(35, 55);
  EXPECT_EQ(LastAdviceTopic(), 0);
  EXPECT_EQ(LastAdviceForced(), 1);
  // The advice window opened over the object; it goes before the next click.
  CloseAdviceWindows();
  UiRightClick(125, 55);
  EXPECT_EQ(LastAdviceTopic(), 77);
  EXPECT_EQ(gActions, 0);
}

TEST_F(WindowManager, CloseRequestPassesCallEveryWindowInFrontOfAMarkedOneAgain) {
  static std::vector<std::string> calls;
  calls.clear();
  auto record = [](Window* w, int code) {
    calls.push_back(w->text + std::to_string(code));
    return w->text == "V" && code == kCloseAsked ? 1 : 0;
  };
  Window* back = WinNewWindow(0, 100, 50, 50, 215, 0, record);
  Window* marked = WinNewWindow(100, 100, 50, 50, 215, 0, record);
  Window* front = WinNewWindow(200, 100, 50, 50, 215, 0, record);
  WinSetText(back, "B");
  WinSetText(marked, "M");
  WinSetText(front, "F");
  marked->Close();
  calls.clear();
  WinProcessCloseRequests();
  EXPECT_EQ(calls, (std::vector<std::string>{"F3", "M2", "F3", "B3"}));
  EXPECT_EQ(UiWindowCount(), 2);
  // A close callback refuses code 1: the window stays.
  WinSetText(front, "V");
  EXPECT_EQ(front->Close(), 0);
  WinProcessCloseRequests();
  EXPECT_EQ(UiWindowCount(), 2);
  WinCloseAll();
  EXPECT_EQ(UiWindowCount(), 0);
}

TEST_F(WindowManager, TheStatusLineShowsTheTextOfTheObjectUnderThePointer) {
  Window* w = WinNewWindow(20, 20, 300, 200, 215, 0, nullptr);
  Button* b = WinAddButton(w, "a", 0, 239, 10, 30, 50, 20, nullptr, 0);
  WinSetText(b, "Press me");
  DrawWindows();
  EXPECT_EQ(UiMove(35, 55), 1);
  EXPECT_STREQ(LastMapTip(), "Press me");
  UiMove(200, 150);
  EXPECT_STREQ(LastMapTip(), GetString(MakeStringId("Wn02")));
  UiMove(600, 400);  // still the window's: it lay under the previous point
  EXPECT_EQ(UiMove(600, 400), 0);
  EXPECT_STREQ(LastMapTip(), "");
  EXPECT_EQ(WinStatusObject(), nullptr);
}

// The line never keeps the text of a control or a state that is gone: it follows a text the
// control changes under a still pointer, and it is cleared when the window under the pointer
// closes. A tip that another part of the program shows meanwhile stays.
TEST_F(WindowManager, TheStatusLineFollowsAChangedTextAndClearsWhenItsControlIsGone) {
  Window* w = WinNewWindow(20, 20, 300, 200, 215, 1, nullptr);
  Button* b = WinAddButton(w, "a", 0, 239, 10, 30, 50, 20, nullptr, 0);
  WinSetText(b, "No room here");
  DrawWindows();
  UiMove(35, 55);
  EXPECT_STREQ(LastMapTip(), "No room here");
  WinSetText(b, "Found a colony here");
  UiMove(35, 55);
  EXPECT_STREQ(LastMapTip(), "Found a colony here");
  ShowMapTip("A refusal of the moment");
  UiMove(35, 55);
  EXPECT_STREQ(LastMapTip(), "A refusal of the moment");
  UiMove(28, 28);
  EXPECT_STREQ(LastMapTip(), GetString(MakeStringId("Wn01")));
  UiClick(28, 28);
  WinProcessCloseRequests();
  ASSERT_EQ(UiWindowCount(), 0);
  UiMove(28, 28);
  EXPECT_STREQ(LastMapTip(), "");
}

TEST_F(WindowManager, APressOnABackWindowBringsItToTheFront) {
  Window* back = WinNewWindow(20, 20, 200, 200, 215, 0, nullptr);
  Window* front = WinNewWindow(300, 20, 200, 200, 215, 0, nullptr);
  ASSERT_EQ(WinFirstWindow(), front);
  UiMove(50, 50);
  EXPECT_EQ(WinFirstWindow(), front);  // no button held
  UiPress(50, 50);
  EXPECT_EQ(WinFirstWindow(), back);
  UiRelease(50, 50);
}

TEST_F(WindowManager, TheCloseBoxClosesTheWindowOnTheNextPassAndEscPressesIt) {
  Window* w = WinNewWindow(20, 20, 200, 200, 215, 1, nullptr);
  ASSERT_NE(w->cancelButton, nullptr);
  EXPECT_STREQ(w->cancelButton->GetStatusText(), GetString(MakeStringId("Wn01")));
  EXPECT_EQ(w->cancelButton->adviceTopic, kCloseBoxAdviceTopic);
  DrawWindows();
  UiClick(28, 28);
  EXPECT_EQ(w->closeRequested, 1);
  EXPECT_EQ(UiWindowCount(), 1);
  WinProcessCloseRequests();
  EXPECT_EQ(UiWindowCount(), 0);
  Window* v = WinNewWindow(20, 20, 200, 200, 215, 1, nullptr);
  EXPECT_EQ(UiEsc(), 1);
  EXPECT_EQ(v->closeRequested, 1);
}

// A control whose action deletes every child of its window, itself included, while its own
// click is being handled: nothing of it may be used afterwards.
int32_t RebuildWindow(Button* b, int32_t) {
  Window* w = b->GetWindow();
  WinDeleteChildren(w);
  WinAddButton(w, "new", 0, 239, 10, 30, 50, 20, nullptr, 0)->id = 9;
  return 0;
}

TEST_F(WindowManager, AControlThatDeletesItselfFromItsOwnClickIsNeverUsedAgain) {
  Window* w = WinNewWindow(20, 20, 200, 200, 215, 0, nullptr);
  Button* b = WinAddButton(w, "old", 0, 239, 10, 30, 50, 20, RebuildWindow, 0);
  WinSetText(b, "old");
  w->defaultButton = b;
  DrawWindows();
  UiMove(35, 55);
  ASSERT_EQ(WinStatusObject(), b);
  UiPress(35, 55);
  EXPECT_EQ(UiRelease(35, 55), 1);
  EXPECT_EQ(WinCapture(), nullptr);
  EXPECT_EQ(WinStatusObject(), nullptr);
  EXPECT_EQ(w->defaultButton, nullptr);
  ASSERT_NE(UiFind(9), nullptr);
  WinProcessCloseRequests();  // deletes the old button
  DrawWindows();
  UiMove(35, 55);
  EXPECT_EQ(WinStatusObject(), UiFind(9));
}

TEST_F(WindowManager, LookupsByIdGiveNeutralValuesWhenSomethingIsMissing) {
  Window* w = WinNewWindow(20, 20, 200, 200, 215, 0, nullptr);
  w->id = 1;
  WindowObject* box = WinAddBox(w, Rect{5, 5, 100, 100}, 215, 129);
  EditField* f = WinAddEditField(box, "abc", 0, 239, 10, 10, 10, 60, nullptr, 0);
  f->id = 7;
  EXPECT_EQ(WinFindInWindow(7, 1), f);
  EXPECT_EQ(WinFindChild(w, 7), nullptr);
  EXPECT_STREQ(WinControlText(box, 7), "abc");
  char copy[3];
  WinCopyControlText(f, 7, copy, sizeof copy);
  EXPECT_STREQ(copy, "ab");
  EXPECT_STREQ(WinControlText(box, 8), "");
  EXPECT_STREQ(WinControlText(nullptr, 7), "");
  EXPECT_EQ(WinSpinValueById(box, 7), 0);
  EXPECT_EQ(WinSetSpinValueById(box, 7, 3), 0);
  EXPECT_EQ(WinControlKey(box, 7), 0);
  EXPECT_EQ(WinSelectKeyById(box, 7, 3), 0);
  EXPECT_EQ(WinFindWindow(2), nullptr);
  EXPECT_EQ(WinRemoveChild(w, f), 0);
  EXPECT_EQ(WinRemoveChild(box, f), 1);
  delete f;
}

// A held pointer goes null with its window, whether the window closes or all are reset, and
// stays when it has moved on to another window by then.
TEST_F(WindowManager, AHeldWindowPointerNeverOutlivesItsWindow) {
  Window* held = nullptr;
  WinHoldIn(WinNewWindow(20, 20, 100, 100, 215, 1, nullptr), &held);
  ASSERT_NE(held, nullptr);
  held->Close();
  WinProcessCloseRequests();
  EXPECT_EQ(held, nullptr) << "closed";

  WinHoldIn(WinNewWindow(20, 20, 100, 100, 215, 1, nullptr), &held);
  WinResetAll();
  EXPECT_EQ(held, nullptr) << "reset";

  Window* first = WinNewWindow(20, 20, 100, 100, 215, 1, nullptr);
  WinHoldIn(first, &held);
  first->Close();
  Window* second = WinNewWindow(40, 40, 100, 100, 215, 1, nullptr);
  WinHoldIn(second, &held);
  WinProcessCloseRequests();
  EXPECT_EQ(held, second) << "the first window went after the pointer moved on";
  WinHoldIn(nullptr, &held);
  EXPECT_EQ(held, nullptr);
}

}  // namespace
