// The program itself in a real window: Xvfb is started on a free display number, the
// program's start-up table runs on the window backend, and keys and clicks travel the window
// system's event path (sent to the window, read by the pump, translated into BIOS keys and the
// mouse driver's state). The window's pixels, read back from the server, must equal the frame
// buffer at the set-up menu, on the scenario screen, after a new game's start and on the map
// screen on entry and after a unit's walk; closing the window ends the program with every
// shutdown run.
#include "tests/platform/program_window.h"

#include "engine/window.h"
#include "tests/support/advice_windows.h"

namespace {

TEST_F(ProgramWindowTest, FromTheLogosThroughTheSetupMenuToANewGamesStartThenTheWindowCloses) {
  if (!Start({})) GTEST_SKIP() << "no Xvfb or no window backend";
  ASSERT_EQ(GetGameMode(), 1);
  Frames(2);
  // A key skips each logo.
  Key(0x39, ' ');
  Key(0x39, ' ');
  ASSERT_TRUE(RunUntil([] { return GetGameMode() == 2 && GetSetupScreen() == 2; }, 40));
  Frames(2);
  EXPECT_FALSE(OneColour(DisplayFrameRgb()));
  EXPECT_EQ(WindowMismatches("setup_menu"), 0u);

  // New game: the scenario screen with a template chosen, then its start. (Until turn
  // processing is built the start ends in a message box over the set-up screens.)
  Click(FindLabelledButton(GetString(MakeStringId("SWM2"))));
  ASSERT_EQ(GetSetupScreen(), 3);
  Click(FindLabelledButton(GetString(MakeStringId("SWNc"))));
  Frames(2);
  EXPECT_EQ(WindowMismatches("scenario_screen"), 0u);
  Click(FindLabelledButton(GetString(MakeStringId("SWS4"))));
  Frames(20);
  EXPECT_FALSE(OneColour(DisplayFrameRgb()));
  EXPECT_EQ(WindowMismatches("after_start"), 0u);

  // The window's close button ends the main loop; Shutdown then runs every row's shutdown.
  ASSERT_EQ(DisplayRequestWindowClose(), 0);
  for (int i = 0; i < 200 && gQuitFlag.load() == 0; ++i) Frames(1);
  EXPECT_EQ(gQuitFlag.load(), 1);
  Shutdown();
  started_ = false;
  for (size_t i = 0; i < gRows.size(); ++i) EXPECT_EQ(gShutdownRuns[i], 1) << gRows[i].name;
  EXPECT_FALSE(DisplayIsOpen());
}

TEST_F(ProgramWindowTest, OnTheMapScreenAUnitIsDraggedAndWalksAsTheWindowShows) {
  if (!Start({"Network", "Sound", "Players"})) GTEST_SKIP() << "no Xvfb or no window backend";
  gGovernorOff = 1;
  int cellX = -1, cellY = -1;
  const ThingId id = BuildFixtureGame(&cellX, &cellY);
  Unit* u = static_cast<Unit*>(FindThing(id));
  ASSERT_NE(u, nullptr);
  SetGameMode(kMapScreenMode, 0);
  Frames(3);
  ASSERT_EQ(GetGameMode(), kMapScreenMode);
  EXPECT_EQ(WindowMismatches("map_entry"), 0u);
  // The first turn's advice, when the settings make this the tutorial, is read and closed.
  CloseAdviceWindows();

  // Scroll with an arrow key and back; zoom in and out with '+' and '-'.
  const int32_t originX = MapOriginX();
  Key(kScanRight, 0);
  EXPECT_NE(MapOriginX(), originX);
  Key(kScanLeft, 0);
  Key(0x0D, '+');
  EXPECT_EQ(MapZoomLevel(), 6);
  Key(0x0C, '-');
  EXPECT_EQ(MapZoomLevel(), 5);

  // Press on the settlers, drag them to the last seen cell to the east, release.
  const int tx = cellX + kFixtureSeenRadius, ty = cellY;
  auto screenOf = [](int32_t wx, int32_t wy) {
    MapWorldToScreen(&wx, &wy);
    return Point{int16_t(wx), int16_t(wy)};
  };
  const Point at = screenOf(u->x >> 16, u->y >> 16);
  const Point grab{at.x, int16_t(at.y - 6)};
  const Point to = screenOf(tx * 128 + 64, ty * 128 + 64);
  Pointer(grab, 0);
  Pointer(grab, 1);
  EXPECT_TRUE(IsSelected(u));
  Pointer(Point{int16_t((grab.x + to.x) / 2), int16_t((grab.y + to.y) / 2)}, 1);
  Pointer(to, 1);
  Pointer(to, 0);
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  static Unit* walker;
  static int targetX, targetY;
  walker = u, targetX = tx, targetY = ty;
  EXPECT_TRUE(RunUntil([] {
    return (walker->x >> 16) / 128 == targetX && (walker->y >> 16) / 128 == targetY &&
           walker->GetOrder() != kOrderFollowRoute;
  }, 400));
  Frames(3);
  EXPECT_GT(IsCellSeen(0, tx + 1, ty), 0);
  EXPECT_EQ(WindowMismatches("map_after_walk"), 0u);
}
}  // namespace
