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
#include "tests/support/harness.h"
#include "tools/writers/wad_writer.h"

namespace {
const char* const kXvfbPaths[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class XvfbTest : public ScratchDirTest {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    ScratchDirTest::TearDown();
  }
  // Starts Xvfb, which picks a free display number itself and writes it to a pipe; false
  // when it does not come up within ten seconds.
  bool StartXvfb(const std::string& binary) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execl(binary.c_str(), binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
            "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) == 1) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }
  pid_t pid_ = -1;
};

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
