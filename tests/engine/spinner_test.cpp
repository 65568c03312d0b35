#include <gtest/gtest.h>

#include <vector>

#include "engine/spinner.h"
#include "engine/window.h"
#include "platform/keyboard.h"
#include "tests/support/window_fixture.h"

namespace {
class Spinner : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    window_ = WinNewWindow(100, 100, 300, 200, 215, 0, nullptr);
  }
  // A spinner at window (10, 20), 80 x 20: screen (110, 120) to (190, 140); the upper arrow
  // is screen x 178..189, y 120..129, the lower one y 130..139.
  NumberSpinner* Make(int flags = 0, SpinValidateFn validate = nullptr) {
    return new NumberSpinner(window_, 11, 239, 10, 20, 80, 20, flags, validate, 0);
  }
  Window* window_ = nullptr;
};

TEST_F(Spinner, TheShownTextFollowsTheValue) {
  NumberSpinner* percent = Make(kSpinPercent);
  EXPECT_EQ(percent->labelText, "0%");
  EXPECT_EQ(WinSpinSetValue(percent, 150), 1);
  EXPECT_EQ(percent->labelText, "100%");
  NumberSpinner* plain = Make(kSpinNoNegative);
  EXPECT_EQ(plain->labelText, "0");
  WinSpinSetValue(plain, -5);
  EXPECT_EQ(WinSpinValue(plain), 0);
  WinSpinSetZeroText(plain, "None");
  EXPECT_EQ(plain->labelText, "None");
  WinSpinSetValue(plain, 7);
  EXPECT_EQ(plain->labelText, "7");
  WinSpinSetValue(plain, 0);
  EXPECT_EQ(plain->labelText, "None");
  EXPECT_EQ(WinSpinSetValue(plain, 0), 0);
  EXPECT_TRUE(SameRect(plain->upArrow, Rect{78, 20, 90, 30}));
  EXPECT_TRUE(SameRect(plain->downArrow, Rect{78, 30, 90, 40}));
}

TEST_F(Spinner, SettingTheBoundsClampsTheValueAndTheOtherBound) {
  NumberSpinner* s = Make();
  WinSpinSetValue(s, 50);
  WinSpinSetMin(s, 10);
  EXPECT_EQ(s->max, 10);  // raised to the minimum
  EXPECT_EQ(WinSpinValue(s), 10);
  WinSpinSetMax(s, 100);
  WinSpinSetValue(s, 80);
  WinSpinSetMax(s, 5);
  EXPECT_EQ(WinSpinValue(s), 5);
  EXPECT_EQ(s->min, 5);
}

int32_t gCalls = 0;
int32_t RefuseOdd(NumberSpinner* s, int32_t) {
  ++gCalls;
  return WinSpinValue(s) % 2 == 0;
}

TEST_F(Spinner, AValidatorVetoRestoresTheOldValueAndStillReportsAChange) {
  gCalls = 0;
  NumberSpinner* s = Make(0, RefuseOdd);
  EXPECT_EQ(WinSpinValue(s), 0);
  EXPECT_EQ(WinSpinSetValue(s, 3), 1);
  EXPECT_EQ(WinSpinValue(s), 0);
  EXPECT_EQ(s->labelText, "0");
  EXPECT_EQ(WinSpinSetValue(s, 4), 1);
  EXPECT_EQ(WinSpinValue(s), 4);
}

TEST_F(Spinner, HoldingAnArrowStepsOncePerEventByTheShiftState) {
  struct Case {
    uint8_t shift;
    int y;  // upper or lower arrow
    int start, events;
    int expected;
  };
  const Case cases[] = {
      {0, 125, 0, 3, 3},                                  // the press steps, then each event
      {kShiftLeft, 125, 0, 2, 20},                        // page step
      {kShiftRight | kShiftCtrl, 135, 1000, 1, 900},      // big step down
      {kShiftLeft, 125, 95, 3, 100},                      // clamped at the maximum
  };
  for (const Case& c : cases) {
    NumberSpinner* s = Make();
    WinSpinSetMax(s, 100000);
    WinSpinSetMin(s, -100000);
    if (c.start == 95) WinSpinSetMax(s, 100);
    WinSpinSetValue(s, c.start);
    KbdSetShiftFlags(c.shift);
    UiPress(184, c.y);
    KbdSetShiftFlags(0);
    if (c.start == 95) { EXPECT_EQ(s->labelText, "100"); }  // from the first event on
    UiHold(184, c.y, c.events - 1);
    EXPECT_EQ(WinSpinValue(s), c.expected) << int(c.shift) << " " << c.y;
    UiRelease(184, c.y);
    EXPECT_EQ(s->repeat, 0);
  }
}

// Each arrow box carries a mark in the text colour that points its way: its rows widen
// downward in the upper box and narrow in the lower one.
TEST_F(Spinner, EachArrowShowsWhichWayItSteps) {
  NumberSpinner* s = Make();
  WinInvalidateAll();
  WinDrawAll(kBackSurface);
  auto markWidths = [](int top, int bottom) {
    std::vector<int> widths;
    for (int y = top; y < bottom; ++y) {
      uint8_t row[12];
      GetRow(kBackSurface, row, y, 178, 12);
      int n = 0;
      for (uint8_t p : row) n += p == 239;
      if (n) widths.push_back(n);
    }
    return widths;
  };
  const std::vector<int> up = markWidths(120, 130), down = markWidths(130, 140);
  ASSERT_GE(up.size(), 2u);
  ASSERT_GE(down.size(), 2u);
  EXPECT_LT(up.front(), up.back()) << "points up";
  EXPECT_GT(down.front(), down.back()) << "points down";
  (void)s;
}

TEST_F(Spinner, LeavingTheHeldArrowStopsTheSteppingWhileTheButtonStaysDown) {
  NumberSpinner* s = Make();
  WinSpinSetMax(s, 100);
  UiPress(184, 125);
  UiHold(184, 125, 2);
  EXPECT_EQ(WinSpinValue(s), 3);
  UiHold(184, 135, 1);  // onto the other arrow
  UiHold(184, 125, 3);  // back again: no new press, no steps
  EXPECT_EQ(WinSpinValue(s), 3);
  UiRelease(184, 125);
  EXPECT_EQ(s->HandleKey('x', 0), 1);
}

}  // namespace
