// The advisor: when a topic shows by itself and when only a right click shows it, the advice
// flags it reads and writes, the window of every topic group with what closing it does, the
// hint lines, and the periodic tips.
#include "dialogs/advisor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "flow/turn_process.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "platform/keyboard.h"
#include "tests/model/site_naming_helper.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/hand_in_files.h"
#include "tests/support/sound_double.h"

namespace {

class AdvisorTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    echo_.emplace();
    ResetAdvisor();
    ClearAdviceFlags();
    gForcedAdvice = 0;
    KbdSetShiftFlags(0);
    SetGamePhase(0);
    AddNamedSeat(0, "Anna");
    AddNamedSeat(1, "Boris", 1);
    SetCurrentSetupScreen(kSetupScreenInGame);
    Tutorial(true);
  }
  void TearDown() override {
    KbdSetShiftFlags(0);
    LiveSettings().scenario = 0;
    SetCurrentSetupScreen(0);
    ClearAdviceFlags();
    ResetAdvisor();
    echo_.reset();
    DialogFixture::TearDown();
  }
  // The tutorial with advice on for both seats, or a plain game.
  static void Tutorial(bool on) {
    LiveSettings().scenario = on ? 1 : 0;
    for (int32_t seat : {0, 1}) SetAdviceSeen(seat, 0, on ? 1 : 0);
  }
  static Window* Advice() {
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
      if (AdviceWindowTopic(w) >= 0) return w;
    return nullptr;
  }
  static bool AnyWindowShows(const std::string& text) {
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
      if (UiFindByText(w, text)) return true;
    return false;
  }
  static void CloseAdvice() {
    Window* w = Advice();
    ASSERT_NE(w, nullptr);
    w->Close();
    UiStep();
  }
  static std::vector<uint8_t> Flags() {
    return std::vector<uint8_t>(GetAdviceFlagBlock(), GetAdviceFlagBlock() + kAdviceBlockSize);
  }
  std::optional<EchoStrings> echo_;
};

TEST_F(AdvisorTest, OutsideTheTutorialOnlyARightClickShowsATopicAndMarksItSeen) {
  Tutorial(false);
  SetAdviceSeen(0, 0, 1);
  ShowAdvice(20);
  EXPECT_EQ(Advice(), nullptr);
  EXPECT_FALSE(IsAdviceSeen(0)) << "advice switches itself off outside the tutorial";
  Window* host = WinNewWindow(100, 100, 100, 60, 0, 0, nullptr);
  Button* control = WinAddTextButton(host, "field", 10, 10, 60, nullptr, 0);
  WinSetAdviceTopic(control, 20);
  UiRightClickOn(control);
  Window* w = Advice();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(AdviceWindowTopic(w), 20);
  EXPECT_NE(UiFindByText(w, "A020"), nullptr);
  EXPECT_NE(UiFindByText(w, "B020"), nullptr);
  EXPECT_EQ(UiFindByText(w, "AP31"), nullptr) << "no hint while advice is off";
  EXPECT_TRUE(IsAdviceSeen(20));
  EXPECT_EQ(gForcedAdvice, 0);
  EXPECT_TRUE(QueuedCommands().empty()) << "the flags travel only at hand-in";
}

TEST_F(AdvisorTest, InTheTutorialATopicSpeaksOncePerSeat) {
  ShowAdvice(19);
  ASSERT_NE(Advice(), nullptr);
  EXPECT_NE(UiFindByText(Advice(), "AP2b"), nullptr) << "the hint of an unseen topic";
  CloseAdvice();
  EXPECT_EQ(Advice(), nullptr);
  ShowAdvice(19);
  EXPECT_EQ(Advice(), nullptr) << "seen";
  host_.currentPlayer = 1;
  ShowAdvice(19);
  ASSERT_NE(Advice(), nullptr) << "the other seat has not seen it";
  CloseAdvice();
  EXPECT_TRUE(IsPlayerAdviceSeen(0, 19));
  EXPECT_TRUE(IsPlayerAdviceSeen(1, 19));
  gForcedAdvice = 1;
  ShowAdvice(19);
  ASSERT_NE(Advice(), nullptr) << "a forced request shows a seen topic";
  EXPECT_EQ(UiFindByText(Advice(), "AP2b"), nullptr) << "no hint for a seen topic";
  EXPECT_EQ(gForcedAdvice, 0);
  EXPECT_TRUE(QueuedCommands().empty());
}

TEST_F(AdvisorTest, TheCloseButtonsOwnHelpShowsEveryTime) {
  for (int i = 0; i < 3; ++i) {
    ShowAdvice(64);
    Window* w = Advice();
    ASSERT_NE(w, nullptr) << i;
    EXPECT_EQ(WinGetAdviceTopic(w), 1);
    EXPECT_EQ(RectHeight(w->rect) < 374, true);
    CloseAdvice();
  }
  EXPECT_FALSE(IsAdviceSeen(64));
  gForcedAdvice = 1;
  ShowAdvice(64);
  EXPECT_EQ(gForcedAdvice, 1) << "its window leaves the forced flag alone";
}

TEST_F(AdvisorTest, TopicsOutsideTheTableTouchNoFlag) {
  const std::vector<uint8_t> before = Flags();
  ShowAdvice(600);
  Window* w = Advice();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(UiFindByText(w, "AP1c"), nullptr) << UiDump(w);
  EXPECT_EQ(RectWidth(w->rect), 410);
  EXPECT_EQ(Flags(), before);
  CloseAdvice();
  gForcedAdvice = 1;
  ShowAdvice(-3);
  ShowAdvice(1);
  EXPECT_EQ(Advice(), nullptr);
  EXPECT_EQ(Flags(), before);
}

TEST_F(AdvisorTest, CtrlAltAndShiftSwitchAdviceOff) {
  KbdSetShiftFlags(kShiftCtrl | kShiftAlt | kShiftLeft);
  ShowAdvice(21);
  EXPECT_EQ(Advice(), nullptr);
  EXPECT_FALSE(IsAdviceSeen(0));
  KbdSetShiftFlags(kShiftCtrl | kShiftAlt);  // no Shift: advice stays off, but is not switched
  SetAdviceSeen(0, 0, 1);
  ShowAdvice(21);
  EXPECT_NE(Advice(), nullptr);
}

TEST_F(AdvisorTest, ASeatRunByTheComputerGetsNothingOutsideTheCombatScreen) {
  struct Case {
    const char* name;
    uint8_t type;
  };
  for (const Case& c : {Case{"Carla", kPlayerComputer}, Case{"Sys.Dora", kPlayerHuman}}) {
    SCOPED_TRACE(c.name);
    ResetPlayers();
    AddNamedSeat(0, c.name, 0, c.type);
    Tutorial(true);
    gForcedAdvice = 1;
    ShowAdvice(22);
    EXPECT_EQ(Advice(), nullptr);
    EXPECT_FALSE(IsAdviceSeen(22));
  }
}

// Every group: the window's size, its portrait, its sound and what closing it does.
TEST_F(AdvisorTest, EachTopicGroupBuildsItsWindowAndActsOnClosing) {
  struct Case {
    int32_t topic;
    int width, height;       // height 0: fitted to its contents (below the size given)
    bool closeBox, portrait;
    const char* sound;       // the loop it opens, or ""
    const char* heading;     // a text it shows
    std::function<bool()> closed;  // what closing did
  };
  const auto evaluation = [] { return AnyWindowShows("NWE1") || AnyWindowShows("NWE0"); };
  const auto scores = [] { return AnyWindowShows("EN13"); };
  const auto advice152 = [] { return Advice() && AdviceWindowTopic(Advice()) == 152; };
  const auto turnEnded = [] { return HandInFiles::HandedIn(0); };
  const auto nothing = [] { return WinFirstWindow() == nullptr; };
  const Case cases[] = {
      {0, 410, 0, true, false, "", "AP05", nothing},
      {4, 410, 0, true, false, "", "AP7n(Anna)", evaluation},
      {17, 410, 0, true, false, "victory", "A017", nothing},
      {30, 410, 0, true, false, "", "B030", nothing},
      {110, 410, 0, true, false, "", "AP0d", nothing},
      {135, 410, 0, true, false, "", "AP1c", nothing},
      {149, 600, 420, true, true, "", "AP0e", nothing},
      {150, 600, 420, true, true, "", "AP14", nothing},
      {152, 600, 420, false, true, "marching", "A152", nothing},
      {153, 600, 420, false, true, "victory", "AP15", nothing},
      {155, 600, 420, false, true, "victory", "AP15", advice152},
      {156, 600, 420, false, true, "victory", "AP18", scores},
      {411, 600, 420, false, true, "victory", "A411", scores},
      {162, 600, 380, true, false, "", "AP1a", nothing},
      {164, 600, 380, false, false, "", "AP1b", scores},
      {421, 600, 380, false, false, "", "B414", scores},
      {412, 600, 380, false, false, "", "A412", scores},
      {422, 600, 0, false, false, "", "B422", turnEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    WinResetAll();
    ResetAdvisor();
    ClearAdviceFlags();
    Tutorial(true);
    SetCurrentPlayer(0);
    const HandInFiles files;
    ASSERT_TRUE(files.Ready());
    SetTurnCounter(1);
    RecordingSound sound;
    gForcedAdvice = c.topic == 0;  // topic 0 is advice's own switch: only a right click shows it
    ShowAdvice(c.topic);
    Window* w = Advice();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(RectWidth(w->rect), c.width);
    if (c.height) EXPECT_EQ(RectHeight(w->rect), c.height);
    else EXPECT_LT(RectHeight(w->rect), c.width == 410 ? 375 : 381);
    bool portrait = false;
    for (WindowObject* o = w->firstChild; o; o = o->nextSibling) portrait |= dynamic_cast<ImageControl*>(o) != nullptr;
    EXPECT_EQ(portrait, c.portrait);
    EXPECT_EQ(w->cancelButton != nullptr, c.closeBox);
    EXPECT_NE(UiFindByText(w, c.heading), nullptr) << UiDump(w);
    EXPECT_EQ(sound.Opened(), std::string(c.sound).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.sound});
    EXPECT_TRUE(c.topic == 64 || IsAdviceSeen(c.topic));
    w->Close();
    UiStep();
    EXPECT_TRUE(c.closed()) << UiDump(WinFirstWindow());
  }
}

// The welcome greets the player by the name typed in; a seat without one is greeted by title.
TEST_F(AdvisorTest, TheWelcomeGreetsThePlayerByName) {
  struct Case {
    const char* name;
    const char* greeting;
  };
  for (const Case& c : {Case{"Anna", "AP7n(Anna)"}, Case{"", "AP07"}}) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    ResetAdvisor();
    ClearAdviceFlags();
    Tutorial(true);
    std::strcpy(FindPlayer(0)->name, c.name);
    SetCurrentPlayer(0);
    ShowAdvice(4);
    ASSERT_NE(Advice(), nullptr);
    EXPECT_NE(UiFindByText(Advice(), c.greeting), nullptr) << UiDump(Advice());
  }
}

// The tutorial's step reports and its reminders end with the task of the step the seat has
// reached, so that a reminder says what to do next rather than repeating one sentence.
TEST_F(AdvisorTest, TheTutorialsReportsAndRemindersNameTheTaskOfTheStepReached) {
  struct Case {
    const char* name;
    int32_t placesNamed, topic;
    const char* task;
  };
  const Case cases[] = {
      {"the landing's report", 0, 149, "TSK0"},
      {"the report on naming places", 3, 150, "TSK1"},
      {"the report on the first colony", 3, 151, "TSK2"},
      {"a reminder after the landing", 0, 162, "TSK0"},
      {"a reminder after naming places", 3, 163, "TSK1"},
      {"the last reminder", 3, 164, "TSK1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    ResetAdvisor();
    ClearAdviceFlags();
    Tutorial(true);
    SetCurrentPlayer(0);
    SetSitesNamedBy(0, c.placesNamed);
    ShowAdvice(c.topic);
    Window* w = Advice();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(UiFindByText(w, c.task), nullptr) << UiDump(w);
    SetSitesNamedBy(0, 0);
  }
  WinResetAll();
}

// The tutorial's first five turns each say what to do: the landing's report on the first (the
// evaluation's close opens it), then a word with the same task at each turn's start; naming three
// places moves the word on to the next task.
TEST_F(AdvisorTest, TheTutorialsFirstFiveTurnsEachShowTheTaskAtHand) {
  // The turn's checks ask for advice through the model's host, as the map screen's does.
  struct AdvisingHost : RecordingHost {
    void ShowAdvice(int32_t topic) override { ::ShowAdvice(topic); }
  } advising;
  advising.currentPlayer = 0;
  SetModelHost(&advising);
  SetCurrentPlayer(0);
  SetTurnCounter(1);
  EXPECT_EQ(LocalPlayerTurnChecks(), 0);
  ShowAdvice(149);
  for (int32_t turn = 1; turn <= 6; ++turn) {
    SCOPED_TRACE(turn);
    if (turn > 1) {
      WinResetAll();  // the player has closed the turn's windows
      ResetAdvisor();
      SetTurnCounter(turn);
      if (turn == 6) SetSitesNamedBy(0, 3);
      EXPECT_EQ(LocalPlayerTurnChecks(), 1);
    }
    EXPECT_TRUE(AnyWindowShows(turn < 6 ? "TSK0" : "TSK1")) << UiDump(WinFirstWindow());
  }
  SetSitesNamedBy(0, 0);
  WinResetAll();
  SetModelHost(&host_);
}

TEST_F(AdvisorTest, TheWindowCarriesItsOwnAdviceTopic) {
  for (auto [topic, own] : {std::pair{3, 2}, std::pair{2, 1}, std::pair{40, 3}}) {
    gForcedAdvice = 1;
    ShowAdvice(topic);
    ASSERT_NE(Advice(), nullptr) << topic;
    EXPECT_EQ(WinGetAdviceTopic(Advice()), own) << topic;
    CloseAdvice();
  }
}

TEST_F(AdvisorTest, TheHintLineBelongsToTheTopicsOfTheTable) {
  for (auto [topic, hint] : {std::pair{4, "AP1d"}, std::pair{13, "AP30"}, std::pair{44, "AP2e"},
                             std::pair{147, "AP22"}, std::pair{40, ""}}) {
    SCOPED_TRACE(topic);
    WinResetAll();
    ShowAdvice(topic);
    ASSERT_NE(Advice(), nullptr);
    int32_t lines = 0;
    for (WindowObject* o = Advice()->firstChild; o; o = o->nextSibling)
      if (auto* l = dynamic_cast<Label*>(o); l && l->labelText.rfind("AP", 0) == 0 && l->labelText.size() == 4 &&
                                             l->labelText >= "AP1d")
        ++lines;
    EXPECT_EQ(lines, *hint ? 1 : 0);
    if (*hint) { EXPECT_NE(UiFindByText(Advice(), hint), nullptr); }
  }
}

TEST_F(AdvisorTest, TipsComeEveryFifteenHundredFramesWhileOneWindowIsOpen) {
  Window* map = WinNewWindow(0, 0, 50, 50, 0, 0, nullptr);  // the screen's own window
  ASSERT_NE(map, nullptr);
  SetAdviceSeen(0, 172, 1);  // the first tip is seen already
  for (int i = 1; i < 1500; ++i) PeriodicTips();
  EXPECT_EQ(Advice(), nullptr);
  PeriodicTips();
  ASSERT_NE(Advice(), nullptr);
  EXPECT_EQ(AdviceWindowTopic(Advice()), 112);
  // Two windows open: the counter holds at 1000 and nothing comes.
  for (int i = 0; i < 3000; ++i) PeriodicTips();
  EXPECT_EQ(AdviceWindowTopic(Advice()), 112);
  CloseAdvice();
  for (int i = 0; i < 499; ++i) PeriodicTips();
  EXPECT_EQ(Advice(), nullptr);
  PeriodicTips();
  ASSERT_NE(Advice(), nullptr) << "500 frames after the windows closed";
  EXPECT_EQ(AdviceWindowTopic(Advice()), 116);
  CloseAdvice();
  SetGamePhase(kGamePhaseOver);
  for (int i = 0; i < 1500; ++i) PeriodicTips();
  EXPECT_EQ(Advice(), nullptr) << "no tips once the game is over";
  SetGamePhase(0);
}

}  // namespace
