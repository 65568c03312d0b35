// Every set-up screen, and the new-game menu on each of its panels, drawn in each language:
// every text fits the box it is drawn in (tests/support/text_fit.h).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/strings.h"
#include "engine/window.h"
#include "flow/frame.h"
#include "flow/game_list.h"
#include "flow/scenario_file.h"
#include "flow/setup_menu.h"
#include "flow/setup_screens.h"
#include "flow/node_status.h"
#include "tests/support/text_fit.h"
#include "tests/support/window_fixture.h"

namespace {

// Runs once for each language file named in the instantiation: the fixture loads that file into
// its own string table and sets it as the override, so every screen built in the test draws its
// texts from that language.
class SetupTextFitTest : public WindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Mode 2 is set before any screen is built, since GotoSetupScreen builds nothing outside that
  // mode; the default scenario, a computer maximum of 6, saved scenario id 0 and edit mode 0 give
  // every screen the same starting state.
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_EQ(PlayersInit(), 0);
    table_.Load(GetParam());
    SetStringTableOverride(&table_);
    gGameMode.mode = 2;
    LoadScenario("default.bu5", &SetupGame());
    ComputerMaximum() = 6;
    SavedScenarioId() = 0;
    SetScenarioEditMode(0);
  }
  // The override is cleared before the window fixture tears down, so no later test reads from this
  // table.
  void TearDown() override {
    SetStringTableOverride(nullptr);
    gGameMode = GameModeCallbacks{};
    ClearGameList();
    WindowFixture::TearDown();
  }
  // The override points at this table, so it must live as long as any screen drawn from it.
  StringTable table_;
};

// Each case only opens something; the loop below checks the windows that stay open afterwards.
TEST_P(SetupTextFitTest, EveryScreenAndPanelShowsItsTextsWhole) {
  struct Case {
    std::string name;
    std::function<void()> open;
  };
  std::vector<Case> cases;
  // The screens that need no game or link to build.
  for (int32_t screen : {2, 3, 4, 5, 6, 7, 10, 11, 17, 25})
    cases.push_back({"screen " + std::to_string(screen), [screen] { GotoSetupScreen(screen); }});
  // Each panel is reached from screen 2 by choosing kTemplateCustom first and then the case's
  // choice; choosing kTemplateCustom twice is one of the cases.
  for (int32_t choice : {1, 2, 3, 4, 5, kTemplateCustom, kOptionsTab, kSeatTab})
    cases.push_back({"new-game menu, choice " + std::to_string(choice), [choice] {
                       GotoSetupScreen(2);
                       OnTemplateChoice(nullptr, kTemplateCustom);
                       OnTemplateChoice(nullptr, choice);
                     }});
  // Edit mode is on only while screen 2 is built and is set back at once, so the fixture's state
  // of 0 holds again.
  cases.push_back({"scenario editor's menu", [] {
                     SetScenarioEditMode(1);
                     GotoSetupScreen(2);
                     SetScenarioEditMode(0);
                   }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every window is dropped and the screen's window pointer forgotten, so each case starts with
    // no windows; close requests made while opening are carried out before the check, so closed
    // windows are not measured.
    WinResetAll();
    ForgetSetupWindow();
    c.open();
    WinProcessCloseRequests();
    ASSERT_NE(WinFirstWindow(), nullptr);
    // Every fault reported for a window becomes its own failure, so one run lists all the texts
    // that do not fit, not just the first.
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
      for (const std::string& fault : TextFaults(w, c.name)) ADD_FAILURE() << fault;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SetupTextFitTest,
                         ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
