// The generated test card played through PlayMovieFile in a real window (Xvfb, SDL's dummy
// audio driver): after a frame is presented the window shows exactly the frame buffer, and
// the window stays open through the movie and after it, in the game's mode again.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/datalib.h"
#include "engine/options.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "media/movie.h"
#include "media/movie_file.h"
#include "media/movie_video.h"
#include "media/sound.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/dpmi.h"
#include "platform/png.h"
#include "platform/vga.h"
#include "tests/platform/xvfb_fixture.h"

namespace {

int gShows = 0;
int gCompared = 0;
size_t gMismatches = 0;
size_t gLit = 0;
bool gOpenThroughout = true;

void ComparingShowHook(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t left,
                       uint32_t top, uint32_t width, uint32_t n, uint32_t x, uint32_t y) {
  ShowMovieFrameDefault(buf, rowBytes, lines, left, top, width, n, x, y);
  DisplayPresentNow();
  gOpenThroughout = gOpenThroughout && DisplayIsOpen();
  ++gShows;
}

// After the poll routine's present of frame 20 (its palette loaded), the window is read back.
void CompareAfterPresent() {
  if (gShows != 20 || gCompared != 0) return;
  gCompared = 1;
  std::vector<uint8_t> frame = DisplayFrameRgb();
  std::vector<uint8_t> window;
  gMismatches = frame.size();
  for (int attempt = 0; attempt < 100 && gMismatches != 0; ++attempt) {
    usleep(20000);
    if (DisplayCaptureWindow(&window) != 0) continue;
    gMismatches = 0;
    for (size_t i = 0; i < frame.size(); ++i) gMismatches += frame[i] != window[i];
  }
  for (uint8_t v : frame) gLit += v != 0;
  if (!window.empty())
    PngWriteRgb((GameDir() + "/../movie_window_test.png").c_str(), 640, 480, window.data());
}

TEST_F(XvfbTest, TestCardPlaysInTheWindow) {
  std::string xvfb;
  for (const char* p : kXvfbPaths)
    if (Exists(p)) xvfb = p;
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(StartXvfb(xvfb));
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler libraryAllocations;
#endif
  PlatformSetBackend(Backend::Sdl);
  gLowMemBase = DpmiFirstMegabyte();
  // No quit asked yet (a quit ends the movie), and nothing counted.
  gQuitFlag = 0;
  gShows = gCompared = 0;
  gMismatches = gLit = 0;
  gOpenThroughout = true;
  UseGameDataPath();
  std::ofstream("tarvelon.cfg") << "DigiDeviceID=0xE018\r\n";
  SetOption(kOptSound, 4);
  SndInit();
  if (ScreenInit() != 0) GTEST_SKIP() << "this build has no window backend";
  SetMovieShowHook(ComparingShowHook);
  SetDisplayPresentObserver(CompareAfterPresent);
  EXPECT_EQ(PlayMovieFile("testcard.mve"), 0);
  SetDisplayPresentObserver(nullptr);
  SetMovieShowHook(nullptr);
  EXPECT_EQ(gShows, 90);
  EXPECT_EQ(gCompared, 1);
  EXPECT_EQ(gMismatches, 0u);
  EXPECT_GT(gLit, 640u * 480u * 3 / 2) << "frame 20 shows a colour";
  EXPECT_TRUE(gOpenThroughout);
  EXPECT_TRUE(DisplayIsOpen());
  EXPECT_EQ(VgaCurrentMode(), 0x101);
  SndShutdown();
  ScreenShutdown();
}

}  // namespace
