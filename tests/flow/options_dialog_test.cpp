// The options dialog over the generated data on the headless backend.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/options_dialog.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/options.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "flow/node_status.h"
#include "mapview/map_tiles.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/players.h"
#include "tests/support/advice_topics.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_fit.h"
#include "tests/support/window_fixture.h"

namespace {

// Each test starts on set-up screen 2 with enhance video at 0, and ends back on screen 1 with no
// model host set.
class OptionsDialogTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    SetCurrentSetupScreen(2);
    // With enhance video 0 the dialog shows four check boxes and no blood row, as the row test's
    // cases show.
    SetOption(kOptEnhanceVideo, 0);
  }
  void TearDown() override {
    SetCurrentSetupScreen(1);
    SetModelHost(nullptr);
    WindowFixture::TearDown();
  }
  // Seat 0, named, is the one playing here.
  void PlaySeatZero(const char* name) {
    // The host is set before the player table is reset, and one record with id 0 and the given
    // name is then registered.
    SetModelHost(&seatHost_);
    ResetPlayers();
    PlayerRecord seat{};
    seat.id = 0;
    std::snprintf(seat.name, sizeof seat.name, "%s", name);
    RegisterPlayer(&seat);
  }
  struct SeatZeroHost : ModelHost {
    // The host reports seat 0 as the current player and overrides nothing else.
    int32_t GetCurrentPlayer() override { return 0; }
  } seatHost_;
  static int CountDialogs() {
    int n = 0;
    // Counts the top-level windows carrying the options dialog id, walking from the front window
    // through its siblings.
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(WinNextSibling(w)))
      if (WinGetId(w) == kOptionsDialogId) ++n;
    return n;
  }
  // An option's control has the id kOptionsControlBase plus the option's index.
  static WindowObject* Control(int option) { return WinFindControl(FindOptionsDialog(), kOptionsControlBase + option); }
  static int CheckBoxes() {
    int n = 0;
    for (WindowObject* c = WinFirstChild(FindOptionsDialog()); c; c = WinNextSibling(c))
      if (dynamic_cast<CheckBox*>(c)) ++n;
    return n;
  }
  static std::vector<std::string> ButtonTexts() {
    std::vector<std::string> out;
    for (WindowObject* c = WinFirstChild(FindOptionsDialog()); c; c = WinNextSibling(c))
      if (auto* b = dynamic_cast<Button*>(c); b && !dynamic_cast<ToggleButton*>(b) && b->rect.y1 > 100)
        out.push_back(b->label);
    return out;
  }
};

TEST_F(OptionsDialogTest, OpeningTwiceGivesOneDialogBroughtUpToDate) {
  // The prompt starts at 0, so the first open shows the box unchecked.
  SetOption(kOptEndTurnPrompt, 0);
  OpenOptionsDialog();
  Window* first = FindOptionsDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(static_cast<ToggleButton*>(Control(kOptEndTurnPrompt))->value, 0);
  // The value changes behind the dialog's back; another window comes in front.
  SetOption(kOptEndTurnPrompt, 1);
  SetOption(kOptSound, 2);
  // A new window opened after the dialog becomes the front window and covers it.
  Window* other = WinNewWindow(0, 0, 50, 50, 215, 0, nullptr);
  ASSERT_EQ(WinFirstWindow(), other);
  // A second open builds no new dialog: it brings the existing one to the front, reloads both
  // changed options into its controls and clears the stale flag.
  OpenOptionsDialog();
  EXPECT_EQ(CountDialogs(), 1);
  EXPECT_EQ(FindOptionsDialog(), first);
  EXPECT_EQ(WinFirstWindow(), first) << "brought to the front";
  EXPECT_EQ(static_cast<ToggleButton*>(Control(kOptEndTurnPrompt))->value, 1);
  EXPECT_EQ(WinChoiceKey(static_cast<ChoiceButton*>(Control(kOptSound))), 2);
  EXPECT_FALSE(OptionsDialogStale());
}

TEST_F(OptionsDialogTest, FiveRowsOrSixWithEnhanceVideo317) {
  struct Case {
    int32_t enhance;
    int boxes;
    bool blood;
  };
  // Enhance values 0 and 316 give four boxes and no blood control; only 317 gives five boxes with
  // blood.
  for (const Case& c : {Case{0, 4, false}, Case{316, 4, false}, Case{317, 5, true}}) {
    SetOption(kOptEnhanceVideo, c.enhance);
    OpenOptionsDialog();
    EXPECT_EQ(CheckBoxes(), c.boxes) << c.enhance;
    EXPECT_EQ(Control(kOptBlood) != nullptr, c.blood) << c.enhance;
    ASSERT_NE(Control(kOptSound), nullptr);
    // Rows close up: the last box sits one row higher without "Blood".
    EXPECT_EQ(Control(kOptFinalZoom)->rect.y1, 30 + 21 * (c.blood ? 5 : 4)) << c.enhance;
    // The close is queued, and processing the requests removes the dialog, so the next open builds
    // it afresh.
    FindOptionsDialog()->Close();
    WinProcessCloseRequests();
  }
}

TEST_F(OptionsDialogTest, OpensWhereItWasClosed) {
  // The first open defaults to 300, 200.
  EXPECT_EQ(OptionsDialogPosition().x, 300);
  EXPECT_EQ(OptionsDialogPosition().y, 200);
  OpenOptionsDialog();
  // The dialog is moved, and the rect it ends up with is what the reopened dialog must match,
  // since the close keeps the position.
  WinMoveWindow(FindOptionsDialog(), Point{-150, 10});
  const Rect moved = FindOptionsDialog()->rect;
  EXPECT_NE(moved.x1, 300);
  FindOptionsDialog()->Close();
  WinProcessCloseRequests();
  ASSERT_EQ(FindOptionsDialog(), nullptr);
  OpenOptionsDialog();
  EXPECT_EQ(FindOptionsDialog()->rect.x1, moved.x1);
  EXPECT_EQ(FindOptionsDialog()->rect.y1, moved.y1);
}

TEST_F(OptionsDialogTest, RefusedAnimationsDisablesTheBox) {
  SetOption(kOptAnimations, 0);
  ASSERT_EQ(MapAnimSpritesLoaded(), 0);
  // The box is disabled only when all three hold: animations off, no animation sprites loaded, and
  // the map screen mode.
  gGameMode.mode = kMapScreenMode;
  OpenOptionsDialog();
  auto* box = static_cast<CheckBox*>(Control(kOptAnimations));
  EXPECT_FALSE(box->IsEnabled()) << "disabled on the map screen without animation sprites";
  // Checking it anyway stores 0, and the box goes back and stays disabled.
  box->SetEnabled(1);
  box->Activate();
  EXPECT_EQ(GetOption(kOptAnimations), 0);
  EXPECT_EQ(box->value, 0);
  EXPECT_FALSE(box->IsEnabled());
  // Elsewhere the value is taken.
  gGameMode.mode = 2;
  auto* prompt = static_cast<CheckBox*>(Control(kOptEndTurnPrompt));
  const int32_t before = GetOption(kOptEndTurnPrompt);
  prompt->Activate();
  EXPECT_EQ(GetOption(kOptEndTurnPrompt), before ? 0 : 1);
  EXPECT_TRUE(prompt->IsEnabled());
  // The mode is a global the fixture does not reset, so the test puts it back to 0 itself.
  gGameMode.mode = 0;
}

TEST_F(OptionsDialogTest, FinalZoomShowsTheNote) {
  OpenOptionsDialog();
  Window* dialog = FindOptionsDialog();
  // Checking final zoom opens a popup in front of the dialog, with advice topic 427, taller than
  // 40 pixels.
  static_cast<CheckBox*>(Control(kOptFinalZoom))->Activate();
  Window* note = WinFirstWindow();
  ASSERT_NE(note, dialog);
  EXPECT_NE(dynamic_cast<PopupWindow*>(note), nullptr);
  EXPECT_EQ(WinGetAdviceTopic(note), 427);
  EXPECT_GT(RectHeight(note->rect), 40);
}

TEST_F(OptionsDialogTest, ControlButtonsOnlyOnScreen9) {
  PlaySeatZero("Sys.Anna");
  const std::string net = GetString(MakeStringId("oPt5"));
  struct Case {
    int32_t screen;
    std::vector<std::string> buttons;
  };
  // Screens 2 and 8 show only the network button; screen 9 adds the "MSCG" and "PS24" buttons for
  // the seat named "Sys.Anna".
  const Case cases[] = {
      {2, {net}},
      {8, {net}},
      {9, {net, GetString(MakeStringId("MSCG")), GetString(MakeStringId("PS24"))}},
  };
  for (const Case& c : cases) {
    SetCurrentSetupScreen(c.screen);
    OpenOptionsDialog();
    EXPECT_EQ(ButtonTexts(), c.buttons) << c.screen;
    FindOptionsDialog()->Close();
    WinProcessCloseRequests();
  }
  // A human seat is offered the hand-over.
  std::snprintf(FindPlayer(0)->name, sizeof FindPlayer(0)->name, "%s", "Anna");
  SetCurrentSetupScreen(9);
  OpenOptionsDialog();
  EXPECT_EQ(ButtonTexts()[1], GetString(MakeStringId("MSCH")));
}

TEST_F(OptionsDialogTest, TheNetworkButtonOpensTheStatusWindow) {
  OpenOptionsDialog();
  for (WindowObject* c = WinFirstChild(FindOptionsDialog()); c; c = WinNextSibling(c))
    if (auto* b = dynamic_cast<Button*>(c); b && b->label == GetString(MakeStringId("oPt5"))) b->Activate();
  EXPECT_NE(FindNetStatusWindow(), nullptr);
}

// The dialog in every language, with every row and button it can show: every text fits the box
// it is drawn in (tests/support/text_fit.h).
class OptionsDialogTextFitTest : public OptionsDialogTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OptionsDialogTest::SetUp();
    // The language's strings load after the base set-up and are dropped before the base tear-down,
    // so they cover the whole life of the dialog.
    strings_.emplace(GetParam());
  }
  void TearDown() override {
    strings_.reset();
    OptionsDialogTest::TearDown();
  }
  std::optional<GameStrings> strings_;
};

TEST_P(OptionsDialogTextFitTest, EveryRowAndButtonShowsItsTextWhole) {
  PlaySeatZero("");
  struct Case {
    int32_t screen, enhanceVideo;
    const char* seatName;
  };
  // The sound option is saved here and restored after the loop, since the loop leaves it at the
  // last setting, 4.
  const int32_t sound = GetOption(kOptSound);
  std::vector<AdviceUse> adviceUses;
  // Three cases times five sound settings make fifteen openings, each checked for text that does
  // not fit and each adding its advice uses.
  for (const Case& c : {Case{2, 0, "Anna"}, Case{9, 317, "Anna"}, Case{9, 0, "Sys.Anna"}}) {
    // The sound choice shows each of its settings in turn.
    for (int32_t setting = 0; setting < 5; ++setting) {
      SCOPED_TRACE(std::to_string(c.screen) + " " + c.seatName + ", sound " + std::to_string(setting));
      std::snprintf(FindPlayer(0)->name, sizeof FindPlayer(0)->name, "%s", c.seatName);
      SetOption(kOptEnhanceVideo, c.enhanceVideo);
      SetOption(kOptSound, setting);
      SetCurrentSetupScreen(c.screen);
      OpenOptionsDialog();
      ASSERT_NE(FindOptionsDialog(), nullptr);
      for (const std::string& fault : TextFaults(FindOptionsDialog(), "options")) ADD_FAILURE() << fault;
      CollectAdviceUses("options", &adviceUses);
      FindOptionsDialog()->Close();
      WinProcessCloseRequests();
    }
  }
  SetOption(kOptSound, sound);
  // The question that hands the seat to the computer or to a person; the advisor answers a
  // person's right click.
  OpenControlSwitchDialog(nullptr, 0);
  CollectAdviceUses("control switch question", &adviceUses);
  std::snprintf(FindPlayer(0)->name, sizeof FindPlayer(0)->name, "%s", "Anna");
  for (const std::string& fault : AdviceFaults(adviceUses)) ADD_FAILURE() << fault;
}

// The suite runs once for each of the three language files.
INSTANTIATE_TEST_SUITE_P(Languages, OptionsDialogTextFitTest,
                         ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
