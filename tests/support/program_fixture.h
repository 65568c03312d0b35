// The program itself on the headless backend, for tests that drive it whole: its start-up
// table in a scratch directory with the generated game data, frame after frame on the virtual
// clock, keys and the pointer going in through the keyboard and mouse stand-ins.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/startup.h"
#include "flow/frame.h"
#include "media/movie_file.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "tests/support/harness.h"
#include "tests/support/labelled_button.h"

class ProgramFixture : public ScratchDirTest {
 protected:
  // Runs the start-up table with the shift flags held; the logo pictures stand in for the
  // movies.
  void Start(uint8_t shift) {
    UseTestClock();
    SetMoviesMissingForTest(true);
    ::setenv("U5DATA", GameDir().c_str(), 1);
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
    SetMoviesMissingForTest(false);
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
  static bool FrameIsAPicture() {
    const std::vector<uint8_t> rgb = DisplayFrameRgb();
    for (size_t i = 3; i < rgb.size(); i += 3)
      if (rgb[i] != rgb[0] || rgb[i + 1] != rgb[1] || rgb[i + 2] != rgb[2]) return true;
    return false;
  }
  static Button* FindButton(const char* label) { return FindLabelledButton(label); }
  // A left click in the middle of a button, through the mouse stand-in, a frame per event.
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
