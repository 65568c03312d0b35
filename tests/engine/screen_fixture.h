// A screen on the headless backend and the test clock, for the drawing, screen, picture and
// cursor tests.
#pragma once
#include <gtest/gtest.h>

#include "engine/screen.h"
#include "engine/startup.h"
#include "engine/surface.h"
#include "platform/dpmi.h"
#include "tests/support/harness.h"

class ScreenFixture : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    gLowMemBase = DpmiFirstMegabyte();
    ASSERT_EQ(ScreenInit(), 0);
  }
  void TearDown() override {
    ScreenShutdown();
    ScratchDirTest::TearDown();
  }
  // Pixel (x, y) of a memory surface by screen coordinates.
  static uint8_t At(int s, int x, int y) { return gSurfaces[s].pixels[y * gSurfaces[s].pitch + x]; }
};
