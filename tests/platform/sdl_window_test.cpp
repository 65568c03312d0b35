// The window backend on a real X server: Xvfb is started on a free display number, the
// generated start picture is loaded and shown, and the window's pixels, read back from the
// server, must equal the frame buffer converted through the DAC.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/datalib.h"
#include "engine/input.h"
#include "engine/picture.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/png.h"
#include "tests/platform/xvfb_fixture.h"
#include "tests/support/harness.h"
#include "tools/writers/wad_writer.h"

namespace {
TEST_F(XvfbTest, WindowShowsTheFrameBuffer) {
  std::string xvfb;
  for (const char* p : kXvfbPaths)
    if (Exists(p)) xvfb = p;
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartXvfb(xvfb));
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::vector<uint8_t> lib;
  ASSERT_TRUE(ReadFileBytes(GameDir() + "/MVDPICS.wad", &lib));
  ASSERT_TRUE(WriteFileBytes("MVDPICS.wad", lib));
  ASSERT_EQ(DataLibraryInit(), 0);

  // The X and SDL libraries keep a few allocations of their own until the process ends.
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler libraryAllocations;
#endif
  PlatformSetBackend(Backend::Sdl);
  gLowMemBase = DpmiFirstMegabyte();
  int opened = ScreenInit();
  if (opened != 0) GTEST_SKIP() << "this build has no window backend";
  ASSERT_EQ(LoadImage(2, "SSTARTUP.LBM", 0), kImageLoaded);
  Fade(0);
  BlitToScreen(2, nullptr);

  std::vector<uint8_t> frame = DisplayFrameRgb();
  std::vector<uint8_t> window;
  size_t mismatches = frame.size();
  for (int attempt = 0; attempt < 100 && mismatches != 0; ++attempt) {
    DisplayPump();
    DisplayPresentNow();
    usleep(20000);
    if (DisplayCaptureWindow(&window) != 0) continue;
    mismatches = 0;
    for (size_t i = 0; i < frame.size(); ++i) mismatches += frame[i] != window[i];
  }
  // For a person to look at: the window as captured.
  if (!window.empty()) PngWriteRgb((GameDir() + "/../sdl_window_test.png").c_str(), 640, 480, window.data());
  EXPECT_EQ(mismatches, 0u);
  // Some of the picture is not black: the comparison saw real content.
  size_t lit = 0;
  for (uint8_t v : frame) lit += v != 0;
  EXPECT_GT(lit, frame.size() / 2);

  ScreenShutdown();
  EXPECT_FALSE(DisplayIsOpen());
  DataLibraryShutdown();
}
TEST_F(XvfbTest, ClosingTheWindowAsksTheGameToQuit) {
  std::string xvfb;
  for (const char* p : kXvfbPaths)
    if (Exists(p)) xvfb = p;
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartXvfb(xvfb));
  setenv("SDL_RENDER_DRIVER", "software", 1);
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler libraryAllocations;
#endif
  PlatformSetBackend(Backend::Sdl);
  gLowMemBase = DpmiFirstMegabyte();
  gQuitFlag = 0;
  PlatformInstallQuitSignals(&gQuitFlag);
  if (ScreenInit() != 0) GTEST_SKIP() << "this build has no window backend";
  ASSERT_EQ(DisplayRequestWindowClose(), 0);
  // The close arrives with the events that the input step pumps, as the quit request that
  // ends the main loop.
  for (int i = 0; i < 200 && gQuitFlag.load() == 0; ++i) {
    InputFrame();
    usleep(10000);
  }
  EXPECT_EQ(gQuitFlag.load(), 1);
  EXPECT_EQ(ScreenShutdown(), 0);
  EXPECT_FALSE(DisplayIsOpen());
  EXPECT_EQ(gTextMode, 1);
}
}  // namespace
