// A click on a set-up screen that the screen rebuilds between the press and the release (a
// node's status or a game record arrived meanwhile) still reaches its button: the program on
// the headless backend, the pointer and button going in through the mouse driver.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/setup_screens.h"
#include "app/startup_screen.h"
#include "engine/window.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "tests/support/program_fixture.h"

namespace {

constexpr int32_t kSetupMode = 2;
constexpr int32_t kMultiplayerButtonId = 800;

class SetupClick : public ProgramFixture {};

TEST_F(SetupClick, AClickSurvivesTheScreenRebuiltUnderIt) {
  struct Case {
    const char* name;
    std::function<void()> rebuild;
  };
  const Case cases[] = {
      {"a reopen request", [] { RequestSetupReopen(); }},
      {"another node's status",
       [] {
         uint8_t status[28] = {1};  // state 1: in the set-up screens
         std::memcpy(status + 11, "Kai", 3);
         OnNodeStatusMsg(3, status, sizeof status);
       }},
  };
  Start(kShiftLeft);
  for (int i = 0; i < 200 && !(GetGameMode() == kSetupMode && GetSetupScreen() == 2); ++i) Frames(1);
  ASSERT_EQ(GetSetupScreen(), 2);
  for (const Case& c : cases) {
    GotoSetupScreen(2);
    Frames(2);
    Window* before = CurrentSetupWindow();
    auto* b = dynamic_cast<Button*>(WinFindControl(before, kMultiplayerButtonId));
    ASSERT_NE(b, nullptr) << c.name;
    const Point at = ButtonCentre(b);
    MouseDrvMoveToPixel(at.x, at.y);
    Frames(1);
    MouseDrvSetButtons(1);
    Frames(1);
    c.rebuild();
    Frames(1);
    ASSERT_NE(CurrentSetupWindow(), before) << c.name << ": the screen was built again";
    ASSERT_EQ(GetSetupScreen(), 2) << c.name;
    MouseDrvSetButtons(0);
    Frames(1);
    EXPECT_EQ(GetSetupScreen(), 5) << c.name << ": the click went through";
  }
}

// A saved-game conflict noted before the program starts (by an earlier run in this process)
// is no conflict of this run: no box covers the set-up menu, and its buttons take clicks.
TEST_F(SetupClick, AConflictLeftFromBeforeTheStartIsForgotten) {
  NoteGameConflict(0x1234, 1, 2);
  Start(kShiftLeft);
  for (int i = 0; i < 200 && !(GetGameMode() == kSetupMode && GetSetupScreen() == 2); ++i) Frames(1);
  ASSERT_EQ(GetSetupScreen(), 2);
  Frames(2);
  EXPECT_EQ(GameConflictState(), 0);
  EXPECT_EQ(GameConflictOpen(), 0);
}

}  // namespace
