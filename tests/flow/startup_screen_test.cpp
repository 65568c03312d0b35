// The start-up screen mode: the set-up screen it opens by node state, its per-frame requests,
// its keys and the hidden labels of the start picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/frame.h"
#include "app/options_dialog.h"
#include "app/setup_screens.h"
#include "app/startup_screen.h"
#include "engine/objects.h"
#include "engine/redraw.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/node_status.h"
#include "mapview/ambience.h"
#include "model/debug_switches.h"
#include "platform/keyboard.h"
#include "tests/support/sound_double.h"
#include "tests/support/window_fixture.h"

namespace {

class StartupTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(PlayersInit(), 0);
  }
  void TearDown() override {
    gGameMode = GameModeCallbacks{};
    gDebugSwitches = DebugSwitches{};
    WindowFixture::TearDown();
  }
  static void Frame() { gGameMode.frame(); }
  RecordingSound sound_;
  static int LiveObjects() {
    int n = 0;
    for (int i = 0; i < kObjectCount; ++i)
      if (ObjectAt(i)->inUse && !ObjectAt(i)->destroyed) ++n;
    return n;
  }
  static void ClickAt(int x, int y) { DispatchMouse(kMouseReleaseLeft, PointValue(Point{int16_t(x), int16_t(y)}), 0); }
  static void ClickSpot(int spot) {
    const StartupSpot& s = kStartupSpotTable[spot];
    ClickAt(s.right - 1, s.bottom - 1);
  }
  // Lets a label rise until clicks are taken again.
  static void LetTheLabelSettle() {
    for (int i = 0; i < 100 && StartupLabelInFlight(); ++i) RunObjectProcesses();
  }
};

TEST_F(StartupTest, TheNodeStateChoosesTheScreen) {
  struct Case {
    int32_t state;
    int32_t screen;
    int32_t stateAfter;
  };
  // 0: the first entry reads the game list and goes to the menu; 3: the game of the node
  // status is reopened, and with no such game listed the menu follows.
  for (const Case& c : {Case{0, 2, 1}, Case{1, 2, 1}, Case{5, 8, 5}, Case{3, 2, 1}}) {
    SetMyState(c.state);
    SetGameMode(2, 0);
    EXPECT_EQ(GetSetupScreen(), c.screen) << c.state;
    EXPECT_EQ(GetMyNodeState(), c.stateAfter) << c.state;
    EXPECT_EQ(gGameMode.key, StartupKey);
    EXPECT_EQ(gGameMode.idle, StartupIdle);
    const SoundChannel* menu = sound_.Find((kAmbienceTagClass << 8) + kAmbienceMenu);
    ASSERT_NE(menu, nullptr) << "ambience asked for at once";
    EXPECT_EQ(sound_.NameOf(menu), "menu");
  }
}

TEST_F(StartupTest, TheFirstEntryMarksTheOptionsDialogStale) {
  SetMyState(1);
  RefreshOptionsDialog();
  SetGameMode(2, 0);
  EXPECT_FALSE(OptionsDialogStale());
  SetMyState(0);
  SetGameMode(2, 0);
  // The frame refreshes a stale dialog, so look before it.
  EXPECT_TRUE(OptionsDialogStale());
}

TEST_F(StartupTest, AmbienceEveryFourSecondSlot) {
  SetGameMode(2, 0);
  // Every request fades the menu loop in (or back) to its volume.
  const auto requests = [this] { return sound_.CallsOf("fade").size(); };
  const size_t before = requests();
  Frame();
  EXPECT_EQ(requests(), before);
  AdvanceClockMs(4000);
  Frame();
  EXPECT_EQ(requests(), before + 1);
}

TEST_F(StartupTest, AReopenRequestRebuildsMenuScreensOnly) {
  SetGameMode(2, 0);
  Frame();  // the node table's own change on entry asks for one rebuild
  Window* menu = CurrentSetupWindow();
  ASSERT_NE(menu, nullptr);
  Frame();
  EXPECT_EQ(CurrentSetupWindow(), menu) << "no request, no rebuild";
  EXPECT_EQ(RequestSetupReopen(), 1);
  Frame();
  EXPECT_EQ(GetSetupScreen(), 2);
  EXPECT_NE(CurrentSetupWindow(), menu) << "screen 2 is built again";
  GotoSetupScreen(13);
  RequestSetupReopen();
  Frame();
  EXPECT_EQ(GetSetupScreen(), 13) << "other screens stay as they are";
}

TEST_F(StartupTest, KeysWithoutACharacterNeverReachTheCodeMatcher) {
  const char* const words[] = {"abc"};
  const DebugCodeTable codes = MakeDebugCodeTable(words, 1);
  gDebugSwitches = DebugSwitches{};
  gDebugSwitches.codes = &codes;
  gDebugSwitches.value[5] = 1;  // the matcher's first key clears every switch
  SetGameMode(2, 0);
  DispatchKey(0, 0x3B, 0);
  DispatchKey(0, 0x48, 0);
  EXPECT_EQ(gDebugSwitches.value[5], 1);
  EXPECT_EQ(gDebugSwitches.firstUse, 1);
  for (char c : std::string("abc")) DispatchKey(c, 0, 0);
  EXPECT_EQ(gDebugSwitches.value[5], 0);
  EXPECT_NE(gDebugSwitches.value[0], 0) << "a code typed on the set-up menu turns its switch on";
}

TEST_F(StartupTest, OOpensTheOptionsDialogOnce) {
  SetGameMode(2, 0);
  for (char key : {'o', 'O', 'x'}) {
    DispatchKey(key, 0, 0);
    int dialogs = 0;
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(WinNextSibling(w)))
      if (WinGetId(w) == kOptionsDialogId) ++dialogs;
    EXPECT_EQ(dialogs, 1) << key;
  }
}

// Clicks made before the screen was left do not count once it is entered again.
TEST_F(StartupTest, TheClicksTowardsTheSecondPictureStartOverOnEachEntry) {
  SetGameMode(2, 0);
  for (int click = 1; click <= 2; ++click) {
    ClickSpot(0);
    LetTheLabelSettle();
  }
  SetGameMode(2, 0);
  ClickSpot(0);
  LetTheLabelSettle();
  EXPECT_STREQ(StartupBackgroundName(), "SSTARTUP.LBM");
  EXPECT_EQ(StartupSpotZeroClicks(), 1);
}

TEST_F(StartupTest, ThreeClicksOnSpotZeroSwapThePictureOnce) {
  SetGameMode(2, 0);
  EXPECT_STREQ(StartupBackgroundName(), "SSTARTUP.LBM");
  for (int click = 1; click <= 2; ++click) {
    ClickSpot(0);
    LetTheLabelSettle();
  }
  EXPECT_STREQ(StartupBackgroundName(), "SSTARTUP.LBM");
  ClickSpot(0);
  LetTheLabelSettle();
  EXPECT_STREQ(StartupBackgroundName(), "SSTART2.LBM");
  // Mark the background: a fourth click does not load the picture again.
  gSurfaces[kBackgroundSurface].pixels[0] = 7;
  ClickSpot(0);
  LetTheLabelSettle();
  EXPECT_EQ(StartupSpotZeroClicks(), 4);
  EXPECT_EQ(gSurfaces[kBackgroundSurface].pixels[0], 7);
}

TEST_F(StartupTest, AnotherSpotBreaksTheRun) {
  SetGameMode(2, 0);
  for (int spot : {0, 0, 3, 0}) {
    ClickSpot(spot);
    LetTheLabelSettle();
  }
  EXPECT_EQ(StartupSpotZeroClicks(), 1);
  EXPECT_STREQ(StartupBackgroundName(), "SSTARTUP.LBM");
}

TEST_F(StartupTest, LabelsRiseAndOnlyOneIsInFlight) {
  SetGameMode(2, 0);
  const int before = LiveObjects();
  ClickAt(10, 10);  // no spot
  EXPECT_EQ(LiveObjects(), before);
  ClickSpot(2);
  EXPECT_EQ(LiveObjects(), before + 1);
  RunObjectProcesses();
  EXPECT_TRUE(StartupLabelInFlight());
  ClickSpot(4);
  EXPECT_EQ(LiveObjects(), before + 1) << "a click while a label rises does nothing";
  // The label rises 2 pixels a frame from 480 and lets clicks through at 400.
  int frames = 1;
  while (StartupLabelInFlight()) {
    RunObjectProcesses();
    ++frames;
  }
  EXPECT_EQ(frames, 40);
  ClickSpot(4);
  EXPECT_EQ(LiveObjects(), before + 2);
  // Each label destroys itself above y -200.
  for (int i = 0; i < 400; ++i) RunObjectProcesses();
  EXPECT_EQ(LiveObjects(), before);
  EXPECT_FALSE(StartupLabelInFlight());
}

TEST_F(StartupTest, LeavingDestroysObjectsClosesWindows) {
  SetGameMode(2, 0);
  ClickSpot(1);
  RunObjectProcesses();
  ASSERT_NE(WinFirstWindow(), nullptr);
  SetGameMode(3, 0);
  RunObjectProcesses();
  EXPECT_EQ(LiveObjects(), 0);
  EXPECT_EQ(WinFirstWindow(), nullptr);
  EXPECT_EQ(CurrentSetupWindow(), nullptr);
}

// The label texts are reached as 'EGG1' + spot.
TEST(StartupLabels, EverySpotHasATextInEveryLanguage) {
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    std::ifstream in(SourceDir() + "/data/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const StartupSpot& s : kStartupSpotTable)
      EXPECT_NE(text.find(std::string("\n") + s.label), std::string::npos) << file << " " << s.label;
  }
}

}  // namespace
