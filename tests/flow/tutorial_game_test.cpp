// The tutorial played through the program on the headless backend: its first turn opens with
// the advisor's briefing (topic 4); answering it brings the start briefing, the landing's
// evaluation with the tutorial's text and the advisor's first portrait window (topic 149). A
// right click on each button of the status panel then shows that button's advice. The frames
// are saved as PNG images for a person to look at when U5_SAVE_FRAMES names a directory.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/advisor.h"
#include "dialogs/status_panel.h"
#include "model/host.h"
#include "model/players.h"
#include "tests/flow/one_seat_game.h"
#include "tests/support/frame_golden.h"

namespace {

class TutorialGame : public OneSeatGame {
 protected:
  // The tutorial template from the new-game screen, up to the first turn's map screen.
  void StartTutorial() {
    OpenNewGameScreen();
    ASSERT_FALSE(HasFatalFailure());
    Click(FindButton(IdText("SWNb").c_str()));
    Click(FindButton(IdText("SWS4").c_str()));
    ASSERT_TRUE(FramesUntil(OnMap)) << "mode " << GetGameMode() << " screen " << GetSetupScreen();
    ASSERT_EQ(LiveSettings().scenario, 1);
    Frames(2);
  }
  // The topic of the advice window in front, -1 when none is open.
  static int32_t AdviceInFront() {
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
      if (w->id == kAdviceWindowId) return AdviceWindowTopic(w);
    return -1;
  }
  static std::string Topic(char letter, int32_t topic) {
    char id[5];
    std::snprintf(id, sizeof id, "%c%03d", letter, int(topic));
    return GetString(MakeStringId(id));
  }
  // Whether any open window shows the text.
  static bool OnScreen(const std::string& text) {
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
      if (UiFindByText(w, text)) return true;
    return false;
  }
  // A right click at a screen point through the mouse driver.
  static void RightClickAt(Point at) {
    MouseDrvMoveToPixel(at.x, at.y);
    Frames(1);
    MouseDrvSetButtons(2);
    Frames(1);
    MouseDrvSetButtons(0);
    Frames(1);
  }
};

TEST_F(TutorialGame, TheFirstTurnOpensWithTheBriefingAndItsAnswerWithTheStartBriefing) {
  StartTutorial();
  ASSERT_FALSE(HasFatalFailure());

  // Topic 4: its title and the briefing's lines, with the hint that the topic is new.
  ASSERT_EQ(AdviceInFront(), 4);
  Window* briefing = WinFindWindow(kAdviceWindowId);
  // The greeting names the seat's player.
  const std::string greeting = std::string(FindPlayer(Host().GetCurrentPlayer())->name) + ",";
  for (const std::string& text : {Topic('A', 4), greeting, IdText("AP08"), IdText("AP0b"), IdText("AP1d")})
    EXPECT_NE(UiFindByText(briefing, text), nullptr) << text << "\n" << UiDump(briefing);
  FrameGolden::FrameCrc("tutorial_briefing");
  EXPECT_TRUE(IsAdviceSeen(4));

  // Answered through its button: the landing's evaluation in front with the tutorial's text;
  // once it is closed, the advisor's first portrait window.
  Click(FindButton(IdText("AP0c").c_str()));
  Frames(2);
  EXPECT_EQ(AdviceInFront(), -1);
  EXPECT_TRUE(OnScreen(IdText("NWS1")));
  EXPECT_TRUE(OnScreen(IdText("NWE3")));
  EXPECT_FALSE(IsAdviceSeen(149));
  FrameGolden::FrameCrc("tutorial_start_briefing");
  Window* evaluation = nullptr;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    if (UiFindByText(w, IdText("NWS1"))) evaluation = w;
  ASSERT_NE(evaluation, nullptr);
  evaluation->Close();
  Frames(2);
  EXPECT_EQ(AdviceInFront(), 149);
  EXPECT_TRUE(OnScreen(Topic('A', 149)));
  EXPECT_TRUE(IsAdviceSeen(149));

  // Read and closed, neither comes back by itself.
  CloseAdviceWindows();
  Frames(2);
  EXPECT_EQ(AdviceInFront(), -1);
}

TEST_F(TutorialGame, ARightClickOnEachStatusPanelButtonShowsItsTopic) {
  StartTutorial();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(ReachMap());
  // The panel (key 1); the advisor speaks first about the panel itself, once.
  Key('1', 0x02);
  ASSERT_NE(GetStatusPanel(), nullptr);
  EXPECT_EQ(AdviceInFront(), 5);
  CloseAdviceWindows();

  const struct {
    char label[5];
    int32_t topic;
  } buttons[] = {{"MC42", 58}, {"MC43", 59}, {"A330", 330}, {"MC44", 60}, {"MC45", 61},
                 {"MC46", 62}, {"MC47", 63}, {"A331", 331}, {"A332", 332}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.label);
    Button* button = FindButton(GetString(MakeStringId(b.label)));
    ASSERT_NE(button, nullptr) << UiDump(GetStatusPanel());
    RightClickAt(ButtonCentre(button));
    EXPECT_EQ(AdviceInFront(), b.topic);
    EXPECT_TRUE(OnScreen(Topic('A', b.topic)));
    EXPECT_TRUE(IsAdviceSeen(b.topic));
    CloseAdviceWindows();
    Frames(1);
    EXPECT_NE(GetStatusPanel(), nullptr) << "a right click leaves the panel open";
  }
}

}  // namespace
