// A battle against the computer in a real window: the combat screen's click script (the one
// the headless golden plays) on the window backend, with its clicks sent through the window
// system: the figures walking in, pieces selected and moved, an undo, the end of the turn, the
// computer's turn, an attack by clicks and the give-up; the window's pixels equal the frame
// buffer after the walk-in, after the computer's turn, after the attack's animations and with
// the result window open.
#include <string>

#include "app/meeting_room.h"
#include "engine/controls.h"
#include "engine/window.h"
#include "mapview/battle_screen.h"
#include "mapview/combat_actors.h"
#include "model/players.h"
#include "rules/battle_model.h"
#include "rules/battle_rules.h"
#include "tests/mapview/combat_click_script.h"
#include "tests/mapview/combat_program.h"
#include "tests/platform/program_window.h"

namespace {

class CombatWindowTest : public ProgramWindowTest {
 protected:
  // The script's driver: the pointer through the window system.
  struct Driver {
    void Frames(int32_t n) { ProgramWindowTest::Frames(n); }
    void Pointer(Point p, uint16_t buttons) { ProgramWindowTest::Pointer(p, buttons); }
    void Checkpoint(const char* name) {
      const std::string shot = std::string("combat_") + name;
      if (shot != "combat_after_undo" && shot != "combat_turn_ended") {
        EXPECT_EQ(WindowMismatches(shot.c_str()), 0u) << name;
      }
    }
  };
};

TEST_F(CombatWindowTest, ABattleAgainstTheComputerByClicks) {
  if (!Start({"Network", "Sound", "Players"})) GTEST_SKIP() << "no Xvfb or no window backend";
  Driver driver;
  ClickScript<Driver> script(driver);
  script.Play();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_NE(BattleResult(), 0);
  if (script.GaveUp()) {
    EXPECT_EQ(BattleResult() & (kSide0Withdrew | kSide1Wins), kSide0Withdrew | kSide1Wins);
  }
}

}  // namespace
