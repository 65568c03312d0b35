// The program itself on the headless backend: its start-up table, then frame after frame with
// keys and the pointer going in through the BIOS keyboard and mouse driver, from the logos to
// the set-up menu, the new-game screen, the options dialog and the exit screen. The displayed
// frames at fixed points are checked by their CRC-32 (program_golden.txt beside this file;
// U5_UPDATE_GOLDEN=1 rewrites it, U5_SAVE_FRAMES=<dir> saves them as PNG images).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/options_dialog.h"
#include "app/setup_screens.h"
#include "engine/buttons.h"
#include "engine/crc32.h"
#include "engine/options.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "media/movie_file.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/png.h"
#include "tests/support/frame_golden.h"
#include "tests/support/harness.h"
#include "tests/support/labelled_button.h"
#include "tests/support/program_fixture.h"

namespace {

class ProgramTest : public ProgramFixture {
 protected:
  // The displayed frame's CRC, checked against its recorded value.
  uint32_t FrameCrc(const char* name) { return golden_.Check(name); }
  // A click on the options dialog's close box.
  static void CloseOptionsDialog() {
    Window* w = FindOptionsDialog();
    ASSERT_NE(w, nullptr);
    MouseDrvMoveToPixel(w->rect.x1 + 9, w->rect.y1 + 9);
    Frames(1);
    MouseDrvSetButtons(1);
    Frames(1);
    MouseDrvSetButtons(0);
    Frames(2);
    EXPECT_EQ(FindOptionsDialog(), nullptr);
  }
  FrameGolden golden_{SourceDir() + "/tests/flow/program_golden.txt"};
};

TEST_F(ProgramTest, LogosThenTheSetupMenu) {
  Start(0);
  EXPECT_EQ(GetGameMode(), 1);
  Frames(1);
  EXPECT_TRUE(FrameIsAPicture()) << "the first logo from the first frame";
  const uint32_t first = FrameCrc("intro_logo1");
  Frames(62);
  EXPECT_EQ(FrameCrc("intro_logo1_later"), first);
  Frames(1);  // frame 64
  EXPECT_TRUE(FrameIsAPicture());
  EXPECT_NE(FrameCrc("intro_logo2"), first) << "the second logo from frame 64";
  Frames(63);
  EXPECT_EQ(GetGameMode(), 1);
  Frames(1);  // frame 128
  EXPECT_EQ(GetGameMode(), 2);
  EXPECT_EQ(GetSetupScreen(), 2);
  Frames(2);
  EXPECT_TRUE(FrameIsAPicture());
  FrameCrc("setup_menu");
}

TEST_F(ProgramTest, AKeySkipsTheFirstLogo) {
  Start(0);
  Frames(3);
  const uint32_t first = FrameCrc("skip_logo1");
  Key(' ', 0x39);
  EXPECT_NE(FrameCrc("skip_logo2"), first) << "the second logo in the frame the key arrives";
  Key(' ', 0x39);
  Frames(1);
  EXPECT_EQ(GetGameMode(), 2);
}

TEST_F(ProgramTest, ShiftAtStartGoesStraightToTheMenuAndLeaveEndsTheProgram) {
  Start(kShiftLeft);
  EXPECT_EQ(GetGameMode(), 2);
  Frames(2);
  EXPECT_EQ(GetSetupScreen(), 2);
  // 'O' opens the options dialog.
  Key('o', 0x18);
  EXPECT_NE(FindOptionsDialog(), nullptr);
  const uint32_t fiveRows = FrameCrc("options_dialog");
  // With "EnhanceVideo" 317 the dialog, closed by its box and opened again, shows a sixth
  // row; without it five again.
  SetOption(kOptEnhanceVideo, 317);
  CloseOptionsDialog();
  Key('o', 0x18);
  EXPECT_NE(FrameCrc("options_dialog_317"), fiveRows);
  SetOption(kOptEnhanceVideo, 0);
  CloseOptionsDialog();
  Key('o', 0x18);
  FrameCrc("options_dialog_again");
  // New game: the scenario screen, a template, then the custom options and the seat tab.
  Click(FindButton(GetString(MakeStringId("SWM2"))));
  EXPECT_EQ(GetSetupScreen(), 3);
  Click(FindButton(GetString(MakeStringId("SWNc"))));
  EXPECT_EQ(GetSetupScreen(), 3);
  FrameCrc("scenario_template");
  Click(FindButton(GetString(MakeStringId("SWNa"))));
  FrameCrc("scenario_custom_options");
  Click(FindButton(GetString(MakeStringId("SWS3"))));
  FrameCrc("scenario_custom_seat");
  Click(FindButton(GetString(MakeStringId("SWS5"))));
  EXPECT_EQ(GetSetupScreen(), 2);
  // Leave: the exit screen, then the quit flag after 40 frames.
  Click(FindButton(GetString(MakeStringId("SWM5"))));
  EXPECT_EQ(GetGameMode(), 3);
  int frames = 0;
  while (!RunFrame() && frames < 100) ++frames;
  EXPECT_LT(frames, 45);
  EXPECT_EQ(gQuitFlag.load(), 1);
  Shutdown();
  started_ = false;
  EXPECT_TRUE(std::filesystem::exists("tarvelon.cfg")) << "the missing options file is written";
}

}  // namespace
