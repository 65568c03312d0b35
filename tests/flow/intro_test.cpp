// The intro, the exit screen, the credits and the start-up screen mode over the generated data
// on the headless backend and the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/intro.h"
#include "app/options_dialog.h"
#include "app/setup_screens.h"
#include "app/startup_screen.h"
#include "engine/crc32.h"
#include "engine/cursor.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "flow/node_status.h"
#include "mapview/ambience.h"
#include "model/debug_switches.h"
#include "platform/keyboard.h"
#include "tests/support/window_fixture.h"

namespace {

// True when the screen (surface 0) holds more than one colour.
bool ScreenShowsAPicture() {
  const uint8_t first = ScreenGetPixel(0, 0);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 5)
      if (ScreenGetPixel(x, y) != first) return true;
  return false;
}

uint32_t ScreenCrc() {
  uint32_t crc = 0;
  uint8_t row[640];
  for (int y = 0; y < 480; ++y) {
    ReadScreenRow(row, y, 0, 640);
    crc = Crc32Update(crc, row, 640);
  }
  return crc;
}

class ModeTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    DataPath = GameDirWithoutMovies() + "/";  // the logo pictures, as without the movies
    gQuitFlag = 0;
    ResetExitCountdown();  // as the game's start sets it
    ASSERT_EQ(PlayersInit(), 0);
  }
  void TearDown() override {
    gQuitFlag = 0;
    gGameMode = GameModeCallbacks{};
    WindowFixture::TearDown();
  }
  static void Frame() {
    ASSERT_NE(gGameMode.frame, nullptr);
    gGameMode.frame();
  }
};

using IntroTest = ModeTest;

TEST_F(IntroTest, EachLogoStays64FramesThenTheSetupMenu) {
  SetGameMode(1, 0);
  EXPECT_EQ(CursorHideCount(), 1) << "the pointer is hidden";
  Frame();
  EXPECT_EQ(IntroStep(), 1);
  EXPECT_TRUE(ScreenShowsAPicture()) << "the first logo from the first frame";
  const uint32_t firstLogo = ScreenCrc();
  for (int i = 2; i < 64; ++i) Frame();
  EXPECT_EQ(IntroStep(), 1);
  EXPECT_EQ(ScreenCrc(), firstLogo);
  Frame();  // frame 64
  EXPECT_EQ(IntroStep(), 2);
  EXPECT_TRUE(ScreenShowsAPicture());
  EXPECT_NE(ScreenCrc(), firstLogo) << "the second logo";
  for (int i = 65; i < 128; ++i) Frame();
  EXPECT_EQ(GetGameMode(), 1) << "the introduction movie is missing: its step passes at once";
  Frame();  // frame 128
  EXPECT_EQ(GetGameMode(), 2);
  EXPECT_EQ(GetSetupScreen(), 2);
  EXPECT_EQ(CursorHideCount(), 0) << "the pointer is back";
}

TEST_F(IntroTest, AKeySkipsALogoAtOnce) {
  SetGameMode(1, 0);
  Frame();
  Frame();
  EXPECT_EQ(IntroStep(), 1);
  DispatchKey(' ', 0x39, 0);
  Frame();
  EXPECT_EQ(IntroStep(), 2) << "the second logo on the frame after the key";
  DispatchKey(0, 0x3B, 0);  // a key without a character skips too
  Frame();
  Frame();  // the missing movie's step is followed at once by the set-up screens
  EXPECT_EQ(GetGameMode(), 2);
}

TEST_F(IntroTest, APlayedLogoMovieIsFollowedOnTheNextFrame) {
  // This one plays its movie, found in the current directory.
  std::filesystem::copy_file(GameDir() + "/testcard.mve", "jxlogo.mve");
  SetGameMode(1, 0);
  Frame();
  EXPECT_EQ(IntroStep(), 1);
  EXPECT_EQ(IntroFrameCount(), -1);
  Frame();
  EXPECT_EQ(IntroStep(), 2) << "the second logo follows the movie at once";
}

using ExitTest = ModeTest;

TEST_F(ExitTest, ShiftQuitsOnTheFirstFrameOtherwiseAfter40) {
  struct Case {
    uint8_t shift;
    int frames;
  };
  // The countdown runs once per program run: the Shift case comes first, before it has moved.
  for (const Case& c : {Case{kShiftLeft, 1}, Case{0, 40}}) {
    gQuitFlag = 0;
    KbdSetShiftFlags(c.shift);
    SetGameMode(3, 0);
    EXPECT_GE(CursorHideCount(), 1) << "the pointer is hidden";
    int frames = 0;
    while (!gQuitFlag && frames < 100) {
      Frame();
      ++frames;
    }
    KbdSetShiftFlags(0);
    if (c.shift == 0) {
      EXPECT_EQ(frames, c.frames) << "the countdown started at 40 and went on from 39";
    } else {
      EXPECT_EQ(frames, c.frames);
    }
    // The quit frame fades to black.
    for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(DisplayedPalette()[i], 0) << i;
  }
}

TEST_F(ExitTest, AKeyQuitsOnTheNextFrame) {
  SetGameMode(3, 0);
  Frame();
  EXPECT_EQ(gQuitFlag.load(), 0);
  DispatchKey('x', 0x2D, 0);
  Frame();
  EXPECT_EQ(gQuitFlag.load(), 1);
}

}  // namespace
