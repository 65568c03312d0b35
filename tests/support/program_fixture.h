// The program itself on the headless backend, for tests that drive it whole: its start-up
// table in a scratch directory with the generated game data, frame after frame on the virtual
// clock, keys and the pointer going in through the BIOS keyboard and mouse driver, with the
// waits for the set-up screens and the map screen that such tests share.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "app/frame.h"
#include "app/setup_screens.h"
#include "engine/buttons.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "model/host.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "tests/support/advice_windows.h"
#include "tests/support/harness.h"
#include "tests/support/labelled_button.h"

class ProgramFixture : public ScratchDirTest {
 protected:
  static constexpr int32_t kSetupMode = 2;
  static constexpr int32_t kMapMode = 4;
  static constexpr int kFrameLimit = 4000;  // frames allowed for one step of the flow

  // Runs the start-up table with the shift flags held; the logo pictures stand in for the
  // movies.
  void Start(uint8_t shift) {
    UseTestClock();
    ::setenv("U5DATA", GameDirWithoutMovies().c_str(), 1);
    SetConsoleSink(&console_);
    KbdSetShiftFlags(shift);
    char program[] = "tarvelon";
    char* argv[] = {program, nullptr};
    ASSERT_EQ(Init(1, argv), 0) << console_;
    KbdSetShiftFlags(0);
    started_ = true;
  }
  void TearDown() override {
    if (started_) Shutdown();
    SetConsoleSink(nullptr);
    ::unsetenv("U5DATA");
    gQuitFlag = 0;
    ScratchDirTest::TearDown();
  }
  // Up to n frames; nonzero once a frame asked to quit.
  static int Frames(int n) {
    int quit = 0;
    for (int i = 0; i < n && !quit; ++i) quit = RunFrame();
    return quit;
  }
  // The text of a string id in the program's language.
  static std::string IdText(const char (&id)[5]) { return GetString(MakeStringId(id)); }
  // Frames until the condition holds (false when it never did).
  template <typename Condition>
  static bool FramesUntil(Condition holds, int limit = kFrameLimit) {
    for (int i = 0; i < limit; ++i) {
      if (holds()) return true;
      Frames(1);
    }
    return holds();
  }
  static bool OnMap() { return GetGameMode() == kMapMode && Host().GetCurrentPlayer() >= 0; }
  static bool OnSetupScreen(int32_t screen) {
    return GetGameMode() == kSetupMode && GetSetupScreen() == screen && CurrentSetupWindow();
  }
  // Frames until the map screen has a seat to play; then the advice that opens by itself at
  // the first turn is read and closed, as a person does before playing, and so is the
  // landing's evaluation that answering it opens.
  static bool ReachMap() {
    if (!FramesUntil(OnMap)) return false;
    CloseAdviceWindows();
    for (int i = 0; i < 4 && WinModalWindow(); ++i) {
      WinModalWindow()->Close();
      WinProcessCloseRequests();
      CloseAdviceWindows();
    }
    return true;
  }
  static bool FrameIsAPicture() {
    const std::vector<uint8_t> rgb = DisplayFrameRgb();
    for (size_t i = 3; i < rgb.size(); i += 3)
      if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) return true;
    return false;
  }
  static Button* FindButton(const char* label) { return FindLabelledButton(label); }
  // A left click in the middle of a button, through the mouse driver, a frame per event.
  static void Click(Button* b) {
    ASSERT_NE(b, nullptr);
    const Point at = ButtonCentre(b);
    MouseDrvMoveToPixel(at.x, at.y);
    Frames(1);
    MouseDrvSetButtons(1);
    Frames(1);
    MouseDrvSetButtons(0);
    Frames(1);
  }
  static void Key(uint8_t ascii, uint8_t scan) {
    KbdPushKey(ascii, scan);
    Frames(1);
  }
  std::string console_;
  bool started_ = false;
};
