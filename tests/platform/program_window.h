// The program in a real window for the tests: Xvfb started on a free display number, the
// program's start-up table on the window backend, frames with a short real pause so that what
// was sent to the window comes back through the server, and the window's pixels compared with
// the frame buffer.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/frame.h"
#include "app/setup_screens.h"
#include "app/startup_table.h"
#include "engine/redraw.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "mapview/map_screen.h"
#include "mapview/map_view.h"
#include "model/map_cells.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "tests/mapview/fixture_game.h"
#include "tests/platform/xvfb_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/labelled_button.h"

namespace {
// Every row's shutdown counted, so the test can see that all of them ran.
std::vector<SubsystemEntry> gRows;
int gShutdownRuns[kSubsystemCount];

template <size_t N>
int CountedShutdown() {
  ++gShutdownRuns[N];
  return gRows[N].shutdown ? gRows[N].shutdown() : 0;
}
template <size_t... N>
std::vector<SubsystemEntry> CountedTable(std::index_sequence<N...>) {
  std::vector<SubsystemEntry> table = gRows;
  int (*const counted[])() = {CountedShutdown<N>...};
  for (size_t i = 0; i < table.size(); ++i) table[i].shutdown = counted[i];
  return table;
}

class ProgramWindowTest : public XvfbTest {
 protected:
  void TearDown() override {
    if (started_) Shutdown();
    SetSubsystemTable(nullptr, 0);
    SetConsoleSink(nullptr);
    ::unsetenv("U5DATA");
    gQuitFlag = 0;
#if defined(__SANITIZE_ADDRESS__)
    if (lsanOff_) __lsan_enable();
#endif
    XvfbTest::TearDown();
  }
  // Xvfb, then the program's start-up table without the rows named in `skipped` on the
  // window backend; false (the test skipped) without Xvfb or a window backend.
  bool Start(const std::set<std::string>& skipped) {
    std::string xvfb;
    for (const char* p : kXvfbPaths)
      if (Exists(p)) xvfb = p;
    if (xvfb.empty()) return false;
    EXPECT_TRUE(StartXvfb(xvfb));
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("U5DATA", GameDirWithoutMovies().c_str(), 1);  // the logo pictures play
    // The X and SDL libraries keep a few allocations of their own until the process ends.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
    lsanOff_ = true;
#endif
    UseTestClock();
    PlatformSetBackend(Backend::Sdl);
    gRows.clear();
    for (const SubsystemEntry& row : kSubsystemTable)
      if (!skipped.count(row.name)) gRows.push_back(row);
    std::memset(gShutdownRuns, 0, sizeof gShutdownRuns);
    table_ = CountedTable(std::make_index_sequence<kSubsystemCount>());
    table_.resize(gRows.size());
    SetSubsystemTable(table_.data(), int(table_.size()));
    SetConsoleSink(&console_);
    char program[] = "tarvelon";
    char* argv[] = {program, nullptr};
    if (Init(1, argv) != 0) {
      ADD_FAILURE() << console_;
      return false;
    }
    started_ = true;
    if (!DisplayIsOpen()) return false;
    return true;
  }
  // Frames with a short real pause each, so that what was sent to the window comes back
  // through the server to the pump.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      usleep(2000);
      RunFrame();
      for (int pass = 0; pass < 50 && DispatchIdle(pass); ++pass) {
      }
    }
  }
  static void Key(uint8_t scan, uint8_t ascii) {
    ASSERT_EQ(DisplaySendKey(scan, ascii), 0);
    Frames(4);
  }
  static void Pointer(Point p, uint16_t buttons) {
    ASSERT_EQ(DisplaySendPointer(p.x, p.y, buttons), 0);
    Frames(3);
  }
  static void Click(Button* b) {
    ASSERT_NE(b, nullptr);
    const Point at = ButtonCentre(b);
    Pointer(at, 0);
    Pointer(at, 1);
    Pointer(at, 0);
  }
  // The window as the server shows it against the frame buffer: the count of differing bytes
  // once the present has reached the window (0 when they agree).
  static size_t WindowMismatches(const char* name) {
    const std::vector<uint8_t> frame = DisplayFrameRgb();
    std::vector<uint8_t> window;
    size_t mismatches = frame.size();
    for (int attempt = 0; attempt < 100 && mismatches != 0; ++attempt) {
      DisplayPresentNow();
      usleep(20000);
      if (DisplayCaptureWindow(&window) != 0) continue;
      mismatches = 0;
      for (size_t i = 0; i < frame.size(); ++i) mismatches += frame[i] != window[i];
    }
    if (const char* dir = std::getenv("U5_SAVE_FRAMES"); dir && !window.empty())
      PngWriteRgb((std::string(dir) + "/" + name + "_window.png").c_str(), 640, 480, window.data());
    return mismatches;
  }
  static bool OneColour(const std::vector<uint8_t>& rgb) {
    for (size_t i = 3; i < rgb.size(); i += 3)
      if (std::memcmp(&rgb[i], &rgb[0], 3) != 0) return false;
    return true;
  }
  static bool RunUntil(bool (*done)(), int frames) {
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    return done();
  }

  std::vector<SubsystemEntry> table_;
  std::string console_;
  bool started_ = false;
  bool lsanOff_ = false;
};

}  // namespace
