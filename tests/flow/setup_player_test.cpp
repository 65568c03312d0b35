// The set-up screens as a player meets them: the program on the headless backend, driven
// through the mouse driver a frame per event. The network screens say how to open a network
// while none is open; the spinners' arrows step once per frame held, the press included; the
// computer players of a game at this machine can be chosen; the join form of an e-mail game
// offers only free nations and keeps the name typed into it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/options_dialog.h"
#include "app/setup_menu.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/spinner.h"
#include "engine/window.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/scenario_load.h"
#include "flow/setup_lists.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/program_fixture.h"

namespace {

constexpr int32_t kNewNetworkGameButton = 800;
constexpr int32_t kJoinGameButton = 801;

class SetupPlayer : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ::setenv("U5IPX", (std::string(::testing::TempDir()) + "/ipx-" + std::to_string(::getpid())).c_str(), 1);
    Start(kShiftLeft);
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  }
  void TearDown() override {
    NetClose();
    ::unsetenv("U5IPX");
    ProgramFixture::TearDown();
  }
  static void ClickControl(int32_t id) {
    auto* b = dynamic_cast<Button*>(WinFindControl(CurrentSetupWindow(), id));
    ASSERT_NE(b, nullptr) << id;
    Click(b);
  }
  static std::string Hint() {
    auto* line = dynamic_cast<Label*>(WinFindControl(CurrentSetupWindow(), kNetworkHintId));
    return line ? line->labelText : "(no hint line)";
  }
  static DropDown* NationChoice() {
    return dynamic_cast<DropDown*>(WinFindControl(CurrentSetupWindow(), kSeatNationId));
  }
  static EditField* NameField() {
    return dynamic_cast<EditField*>(WinFindControl(CurrentSetupWindow(), kSeatNameId));
  }
  static NumberSpinner* Spinner(int32_t id) {
    return dynamic_cast<NumberSpinner*>(WinFindControl(CurrentSetupWindow(), id));
  }
  // Presses the spinner's upper or lower arrow, holds it for `frames` frames (the press's own
  // frame included) and releases it.
  static void HoldArrow(NumberSpinner* s, bool up, int frames) {
    const Point o = WinParentOrigin(s);
    const Rect r = OffsetRect(up ? s->upArrow : s->downArrow, o.x, o.y);
    MouseDrvMoveToPixel((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    Frames(1);
    MouseDrvSetButtons(1);
    Frames(frames);
    MouseDrvSetButtons(0);
    Frames(1);
  }
};

// The network opens only when the player picks a transport in Options, Network: until then
// the screens of network play say so, and the line empties as soon as one is open. The join
// list also receives e-mail games, so its line says that those need no network.
TEST_F(SetupPlayer, TheNetworkScreensSayHowToOpenANetwork) {
  const struct {
    int32_t button;
    char hint[5];
  } cases[] = {{kNewNetworkGameButton, "SWno"}, {kJoinGameButton, "SWnq"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string hint = IdText(c.hint);
    GotoSetupScreen(2);
    Frames(1);
    ClickControl(c.button);
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(5) || OnSetupScreen(6); }));
    EXPECT_EQ(Hint(), hint);
    ASSERT_EQ(OnNetworkButton(nullptr, kNetIpx), 0);
    ASSERT_EQ(GetNetType(), kNetIpx);
    Frames(1);
    EXPECT_EQ(Hint(), "");
    NetOpen(kNetNone);
    Frames(1);
    EXPECT_EQ(Hint(), hint);
  }
}

// The Load Game list of network play also holds e-mail games, which the README sends there to
// go on: its line asks for a network only while none is open and the list holds network games
// and no e-mail game, and it follows the list as games arrive.
TEST_F(SetupPlayer, TheLoadGameListAsksForANetworkOnlyForNetworkGames) {
  auto list = [](std::vector<int32_t> types) {
    ClearGameList();
    uint32_t id = 0x100;
    for (int32_t type : types) {
      GameInfo g{};
      g.gameId = id++;
      g.turn = 1;
      g.settings.gameType = type;
      std::snprintf(g.name, sizeof g.name, "Game %d", int(type));
      AddListedGame(&g);
    }
  };
  const std::string ask = IdText("SWno");
  const struct {
    std::vector<int32_t> types;
    std::string hint;
  } cases[] = {{{kGameTypeNetwork}, ask},
               {{kGameTypeEmailGame}, ""},
               {{kGameTypeNetwork, kGameTypeEmailGame}, ""},
               {{kGameTypeOneHuman}, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.types.size());
    list(c.types);
    GotoSetupScreen(7);
    Frames(1);
    EXPECT_EQ(Hint(), c.hint);
  }
  list({kGameTypeNetwork});
  GotoSetupScreen(7);
  Frames(1);
  ASSERT_EQ(Hint(), IdText("SWno"));
  GameInfo email{};
  email.gameId = 0x200;
  email.settings.gameType = kGameTypeEmailGame;
  AddListedGame(&email);
  Frames(1);
  EXPECT_EQ(Hint(), "");
  ClearGameList();
}

// A game played by e-mail needs no network: the new-game form drops the line while its
// "Play by E-mail" box is ticked, and shows it again when the box is cleared.
TEST_F(SetupPlayer, TheNewGameFormNeedsNoNetworkForAnEmailGame) {
  ClickControl(kNewNetworkGameButton);
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(5); }));
  ASSERT_EQ(GetNetType(), kNetNone);
  auto* email = dynamic_cast<ToggleButton*>(WinFindControl(CurrentSetupWindow(), kOptionRowId + 11));
  ASSERT_NE(email, nullptr);
  ASSERT_EQ(email->value, 0);
  EXPECT_EQ(Hint(), IdText("SWno"));
  for (int32_t ticked : {1, 0}) {
    UiClickOn(email);
    Frames(1);
    ASSERT_EQ(email->value, ticked);
    EXPECT_EQ(Hint(), ticked ? "" : IdText("SWno"));
  }
}

// Opening IPX from the Options window, the network status window over the set-up menu:
// the menu is rebuilt for the network (nodes and games may come) but stays behind both.
TEST_F(SetupPlayer, OpeningANetworkKeepsTheOptionsInFrontOfTheMenu) {
  Click(FindButton(IdText("STW1").c_str()));
  ASSERT_TRUE(FramesUntil([] { return FindOptionsDialog() != nullptr; }));
  Click(FindButton(IdText("oPt5").c_str()));
  ASSERT_TRUE(FramesUntil([] { return FindNetStatusWindow() != nullptr; }));
  Click(FindButton(IdText("ENTb").c_str()));
  ASSERT_TRUE(FramesUntil([] { return GetNetType() == kNetIpx; }));
  Frames(3);
  std::vector<Window*> order;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling)) order.push_back(w);
  auto place = [&order](Window* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  ASSERT_NE(CurrentSetupWindow(), nullptr);
  ASSERT_TRUE(OnSetupScreen(2));
  EXPECT_LT(place(FindNetStatusWindow()), place(FindOptionsDialog()));
  EXPECT_LT(place(FindOptionsDialog()), place(CurrentSetupWindow()));
}

// A click as short as a frame steps once; an arrow held steps once a frame, the press's own
// frame included, and the lower arrow steps down.
TEST_F(SetupPlayer, ASpinnerArrowStepsOnceAFrameWhileHeld) {
  ClickControl(kNewNetworkGameButton);
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(5); }));
  NumberSpinner* turns = Spinner(kOptionRowId + 2);
  ASSERT_NE(turns, nullptr);
  const int32_t step = WinSpinGetStep(turns);
  const int32_t start = turns->value;
  HoldArrow(turns, true, 1);
  EXPECT_EQ(turns->value, start + step);
  HoldArrow(turns, true, 3);
  EXPECT_EQ(turns->value, start + 4 * step);
  HoldArrow(turns, false, 2);
  EXPECT_EQ(turns->value, start + 2 * step);
}

// In a new game at this machine the human count has no row; the computer players' arrows
// still move them, and the game's seats follow.
TEST_F(SetupPlayer, TheComputerPlayersOfAGameAtThisMachineCanBeChosen) {
  GotoSetupScreen(3);
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(3); }));
  Click(FindButton(IdText("SWNa").c_str()));
  ASSERT_TRUE(FramesUntil([] { return Spinner(kOptionRowId + 1) != nullptr; }));
  EXPECT_EQ(Spinner(kOptionRowId + 0), nullptr);
  const int32_t humans = SetupGame().settings.humanPlayers;
  const int32_t before = Spinner(kOptionRowId + 1)->value;
  ASSERT_GT(before, 1);
  HoldArrow(Spinner(kOptionRowId + 1), false, 2);
  EXPECT_EQ(Spinner(kOptionRowId + 1)->value, before - 2);
  HoldArrow(Spinner(kOptionRowId + 1), true, 1);
  EXPECT_EQ(Spinner(kOptionRowId + 1)->value, before - 1);
  Click(FindButton(IdText("SWS3").c_str()));
  ASSERT_TRUE(FramesUntil([] { return WinFindControl(CurrentSetupWindow(), kModifierId) != nullptr; }));
  EXPECT_EQ(SetupGame().settings.computerPlayers, before - 1);
  EXPECT_EQ(SetupGame().seatCount, humans + before - 1);
}

// Joining an e-mail game whose first player kept the nation the form proposes: the form
// opens on a free nation and the taken one cannot be chosen; the typed name is the new
// seat's, and it stays in the form when another player takes the chosen nation meanwhile.
TEST_F(SetupPlayer, TheJoinFormOffersOnlyFreeNationsAndTakesTheTypedName) {
  GameInfo proposed{};
  ASSERT_EQ(LoadScenario("custom.bu5", &proposed), 0);
  const int32_t taken = proposed.seats[0].nation;
  GameInfo mail{};
  std::snprintf(mail.name, sizeof mail.name, "%s", "Letters");
  mail.gameId = 0x4D41;
  mail.settings.gameType = kGameTypeEmailGame;
  mail.settings.humanPlayers = 4;
  mail.seatCount = 1;
  mail.seats[0] = proposed.seats[0];
  std::snprintf(mail.seats[0].name, sizeof mail.seats[0].name, "%s", "Anna");
  mail.seats[0].type = kSeatHuman;
  mail.seats[0].turnStatus = kTurnWaiting;
  ASSERT_EQ(MergeListedGame(&mail), 1);
  OpenListedGame(mail.gameId);
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(11); }));
  Click(FindButton(IdText("PS11").c_str()));
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(10); }));

  ASSERT_NE(NationChoice(), nullptr);
  const int32_t offered = WinChoiceKey(NationChoice());
  EXPECT_NE(offered, taken);
  EXPECT_FALSE(UiChooseKey(NationChoice(), taken));
  EXPECT_EQ(WinChoiceKey(NationChoice()), offered);
  ASSERT_NE(NameField(), nullptr);
  UiClickOn(NameField());
  UiKey(0, kScanEnd);
  while (!NameField()->buffer.empty()) UiKey(kKeyBackspace);
  UiType("Bruno");

  // Another player takes the offered nation before this one joins: refused, the name stays.
  GameInfo* game = FindListedGame(mail.gameId);
  ASSERT_NE(game, nullptr);
  game->seats[1] = game->seats[0];
  game->seats[1].nation = uint8_t(offered);
  game->seatCount = 2;
  Click(FindButton(IdText("SWa1").c_str()));
  ASSERT_TRUE(OnSetupScreen(10));
  ASSERT_NE(WinModalWindow(), nullptr);
  WinModalWindow()->Close();
  WinProcessCloseRequests();
  EXPECT_EQ(NameField()->buffer, "Bruno");
  const int32_t second = WinChoiceKey(NationChoice());
  EXPECT_NE(second, taken);
  EXPECT_NE(second, offered);

  Click(FindButton(IdText("SWa1").c_str()));
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(11); }));
  ASSERT_EQ(game->seatCount, 3);
  EXPECT_STREQ(game->seats[2].name, "Bruno");
  EXPECT_EQ(game->seats[2].nation, second);
}

}  // namespace
