// The control bar, the turn clock and the next-unit searches.
#include <gtest/gtest.h>

#include "dialogs/object_windows.h"

#include "dialogs/advisor.h"
#include "dialogs/panel_selection.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "model/building.h"
#include "model/unit_commands.h"
#include "engine/strings.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/support/advice_topics.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_fit.h"
#include "tests/support/text_refs_shown.h"

namespace {

// ControlBarTest adds lookups over the control bar to the map screen fixture. Each helper searches
// the live bar found by kControlBarId, so it reads whatever the last Enter() built.
class ControlBarTest : public MapScreenTest {
 protected:
  // Gives -1 when no bar window exists, so a width check fails plainly instead of dereferencing
  // null.
  static int BarWidth() {
    Window* bar = WinFindWindow(kControlBarId);
    return bar ? RectWidth(bar->rect) : -1;
  }
  // Labels come in child order, so comparing vectors checks both which buttons exist and their
  // order. The bar is not checked for null, so call this only after Enter().
  static std::vector<std::string> Buttons() {
    std::vector<std::string> labels;
    for (WindowObject* c = WinFindWindow(kControlBarId)->firstChild; c; c = c->nextSibling)
      if (auto* b = dynamic_cast<Button*>(c)) labels.push_back(b->label);
    return labels;
  }
  // Returns null both when no bar exists and when the bar has no child with the clock's id; tests
  // use this to see that a bar was built without a clock.
  static Label* ClockLabel() {
    Window* bar = WinFindWindow(kControlBarId);
    for (WindowObject* c = bar ? bar->firstChild : nullptr; c; c = c->nextSibling)
      if (c->id == kTurnClockLabelId) return dynamic_cast<Label*>(c);
    return nullptr;
  }
  // Looks up a four-letter string id in the loaded strings, so expected labels follow whichever
  // language file is in use.
  static std::string Text(const char (&id)[5]) { return GetString(MakeStringId(id)); }
};

TEST_F(ControlBarTest, WidthsAndButtonSetsPerKindOfGame) {
  struct Case {
    const char* name;
    int32_t scenario, timer, editor, over;
    int width;
    std::vector<std::string> buttons;
  };
  // The tutorial (scenario 1) adds Map4 before Map0. The editor bar is 300 wide with its own
  // buttons. Only full-width bars outside the tutorial carry the clock, as checked below.
  const std::vector<Case> cases = {
      {"untimed", 0, 0, 0, 0, 564,
       {Text("MC42"), Text("MC44"), Text("MC45"), Text("MC47"), Text("Map0"), Text("Map1"), Text("Map2"), Text("Map3")}},
      {"timed", 0, 1, 0, 0, 640,
       {Text("MC42"), Text("MC44"), Text("MC45"), Text("MC47"), Text("Map0"), Text("Map1"), Text("Map2"), Text("Map3")}},
      {"tutorial", 1, 1, 0, 0, 640,
       {Text("MC42"), Text("MC44"), Text("MC45"), Text("MC47"), Text("Map4"), Text("Map0"), Text("Map1"), Text("Map2"),
        Text("Map3")}},
      {"finished", 0, 1, 0, 1, 640,
       {Text("MC42"), Text("MC44"), Text("MC45"), Text("MC47"), Text("Map0"), Text("Map1"), Text("Map2"), Text("Map3")}},
      {"editor", 0, 0, 1, 0, 300, {Text("Sn07"), Text("Sn09"), Text("MC43"), Text("Map1"), Text("Map2")}},
  };
  // Each case sets the global settings and then calls Enter(). SetGameMode(0, 0) at the end leaves
  // the screen, so the next Enter() builds a fresh bar.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveSettings().scenario = c.scenario;
    LiveSettings().timerBonus = int16_t(c.timer);
    SetScenarioEditMode(c.editor);
    SetGamePhase(c.over ? kGamePhaseOver : 0);
    Enter();
    EXPECT_EQ(BarWidth(), c.width);
    // Every width keeps the right edge at 640, so narrower bars are anchored right: the 564-wide
    // untimed bar starts at x 76.
    EXPECT_EQ(WinFindWindow(kControlBarId)->rect.x2, 640);
    EXPECT_EQ(Buttons(), c.buttons);
    EXPECT_EQ(ClockLabel() != nullptr, c.width == 640 && c.scenario != 1);
    if (c.over) {
      EXPECT_FALSE(NextUnitButton()->IsEnabled());
      StartTurnClock();  // a click after the end: the clock's face stays empty
      UpdateTurnClock();
      StopTurnClock();
      ASSERT_NE(ClockLabel(), nullptr);
      EXPECT_EQ(ClockLabel()->labelText, "");
    }
    SetGameMode(0, 0);
  }
  // The editor case leaves editor mode on, so both global settings are put back for later tests.
  SetScenarioEditMode(0);
  SetGamePhase(0);
}

// Every kind of bar, in each language, shows its button texts whole, and each button's advice
// explains that button.
TEST_F(ControlBarTest, EveryBarShowsItsTextsWholeInEachLanguage) {
  // Each language is loaded as GameStrings, and four bars are entered with the timer on: editor or
  // not, tutorial or not. Advice uses are gathered across all four bars and judged once per
  // language after the loop.
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    GameStrings strings(file);
    std::vector<AdviceUse> adviceUses;
    for (int32_t editor : {0, 1})
      for (int32_t scenario : {0, 1}) {
        SCOPED_TRACE(std::string(file) + (editor ? " editor" : "") + (scenario ? " tutorial" : ""));
        LiveSettings().scenario = scenario;
        LiveSettings().timerBonus = 1;
        SetScenarioEditMode(editor);
        Enter();
        for (const std::string& fault : TextFaults(WinFindWindow(kControlBarId), file)) ADD_FAILURE() << fault;
        for (const std::string& fault : UnresolvedReferenceFaults(WinFindWindow(kControlBarId), file)) ADD_FAILURE() << fault;
        CollectAdviceUses(WinFindWindow(kControlBarId), WinFindWindow(kControlBarId), file, &adviceUses);
        SetGameMode(0, 0);
      }
    for (const std::string& fault : AdviceFaults(adviceUses)) ADD_FAILURE() << fault;
  }
  SetScenarioEditMode(0);
}

TEST_F(ControlBarTest, ZoomButtonsFollowTheLevel) {
  Enter();
  Window* bar = WinFindWindow(kControlBarId);
  auto button = [bar](int32_t id) {
    for (WindowObject* c = bar->firstChild; c; c = c->nextSibling)
      if (c->id == id) return c;
    return static_cast<WindowObject*>(nullptr);
  };
  // The top zoom level is 8 with high detail and 7 without. Level 1 and the top are the ends where
  // one button must be disabled; level 4 is a middle level where both are enabled.
  const int top = MapHighDetail() ? 8 : 7;
  for (int level : {1, 4, top}) {
    MapSetZoom(level);
    EXPECT_EQ(button(kZoomInButtonId)->IsEnabled(), level < top) << level;
    EXPECT_EQ(button(kZoomOutButtonId)->IsEnabled(), level > 1) << level;
  }
}

TEST_F(ControlBarTest, TheTurnClockCountsDownFromTheAllowance) {
  LiveSettings().timerBonus = 1;
  SetAverageTurnTime(300);
  SetSeatTurnSeconds(0, 0);
  Enter();
  ASSERT_NE(ClockLabel(), nullptr);
  Frame();
  EXPECT_EQ(ClockLabel()->labelText, "");  // stands still until the player acts
  // The key press counts as the player's first act, so from here the advanced clock time is
  // counted.
  gGameMode.key('z', 0, 0);
  AdvanceClockMs(25000);
  Frame();
  // Seconds used are whole seconds: 25000 ms gives 25.
  EXPECT_EQ(TurnSecondsUsed(), 25);
  char want[40];
  // The expected text is the MST2 format filled with the figure the clock should show. Running
  // past the allowance turns the figure negative and switches the colour to kTurnClockLateColour.
  std::snprintf(want, sizeof want, GetString(MakeStringId("MST2")), 27);
  EXPECT_EQ(ClockLabel()->labelText, want);
  EXPECT_NE(ClockLabel()->colour, kTurnClockLateColour);
  AdvanceClockMs(300000);
  Frame();
  std::snprintf(want, sizeof want, GetString(MakeStringId("MST2")), -2);
  EXPECT_EQ(ClockLabel()->labelText, want);
  EXPECT_EQ(ClockLabel()->colour, kTurnClockLateColour);
}

// Scenarios 1 through 5 all lack the clock even with the timer on, widening the tutorial rule of
// the width test.
TEST_F(ControlBarTest, TemplatesOneToFiveNeverShowTheClock) {
  LiveSettings().timerBonus = 1;
  for (int32_t scenario = 1; scenario <= 5; ++scenario) {
    LiveSettings().scenario = scenario;
    Enter();
    EXPECT_EQ(ClockLabel(), nullptr) << scenario;
    SetGameMode(0, 0);
  }
}

TEST_F(ControlBarTest, NextOwnUnitWrapsAndAnswersALoneUnitAgain) {
  // The unit with id 0x1000001 is never answered by any search below. The carried unit sits inside
  // 0x101 and is skipped too.
  Unit* a = AddUnitOf(0x100, 1, 1, 40 * 128, 40 * 128);
  AddUnitOf(0x1000001, 1, 1, 41 * 128, 40 * 128, kNoThing, 1);
  Unit* b = AddUnitOf(0x101, 6, 1, 42 * 128, 40 * 128);
  Unit* carried = AddUnitOf(0x102, 1, 1, 42 * 128, 40 * 128, 0x101);
  a->movesLeft = b->movesLeft = carried->movesLeft = 10;
  // From -1 the search starts at the list's head. A second argument of 1 here answers only units
  // with moves left, and a third argument of -1 accepts any class.
  EXPECT_EQ(NextOwnUnit(-1, 1, -1), 0x100);
  EXPECT_EQ(NextOwnUnit(0x100, 1, -1), 0x101);
  EXPECT_EQ(NextOwnUnit(0x101, 1, -1), 0x100);  // wraps; the carried unit never counts
  EXPECT_EQ(NextOwnUnit(0x101, 1, 6), 0x101);   // the only ship: itself again
  // With b out of moves, the moves-requiring search comes back to a itself. With a second argument
  // of 0, class 6 still finds b, and no unit of class 2 gives -1.
  b->movesLeft = 0;
  EXPECT_EQ(NextOwnUnit(0x100, 1, -1), 0x100);
  EXPECT_EQ(NextOwnUnit(0x100, 0, 6), 0x101);
  EXPECT_EQ(NextOwnUnit(-1, 0, 2), -1);
}

TEST_F(ControlBarTest, FunctionKeysContinueFromOneSharedCursor) {
  // The ship 0x400 is added before the colony and 0x100 after it. Stepping on from the colony
  // therefore reaches 0x100 first and then wraps to 0x400, which proves F1 and F2 share one
  // cursor.
  AddShip(0x400, 1, 60 * 128, 60 * 128);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 40 * 128);
  Building* centre = Add<Building>(kKindBuilding, 0x302, 0, 40 * 128, 40 * 128, colony->GetId());
  centre->type = uint8_t(kCityCenterType);
  centre->level = 1;
  AddShip(0x100, 1, 50 * 128, 50 * 128);
  Enter();
  gGameMode.key(0, 0x3B, 0);  // F1: the colony, its city center selected
  EXPECT_EQ(NextUnitCursor(), colony->GetId());
  EXPECT_TRUE(IsSelected(centre));
  EXPECT_EQ(SelectedColonyId, colony->GetId());
  EXPECT_EQ(SelectedBuildingId, 0x302);
  gGameMode.key(0, 0x3C, 0);  // F2: the first ship after the colony in list order
  EXPECT_EQ(NextUnitCursor(), 0x100);
  EXPECT_TRUE(IsSelected(FindThing(0x100)));
  EXPECT_FALSE(IsSelected(centre));
  gGameMode.key(0, 0x3C, 0);  // and on, wrapping to the first
  EXPECT_EQ(NextUnitCursor(), 0x400);
  EXPECT_FALSE(IsSelected(FindThing(0x100)));
  // The unit window shows the last unit stepped to.
  EXPECT_NE(WinFindWindow(kUnitWindowId), nullptr);
  EXPECT_EQ(UnitWindowUnitId(), 0x400);
}

// A request made while no map screen draws, or by the screen left before, is not kept for the
// next map screen: its bar is set as it is built and checked again only on a new request.
TEST_F(ControlBarTest, ANextUnitRequestOffTheMapScreenIsNotKept) {
  Unit* a = AddUnitOf(0x100, 1, 1, 40 * 128, 40 * 128);
  // With no moves left, a real check would disable the Next Unit button. The button is enabled by
  // hand, so an unchanged enabled state shows that no check ran.
  a->movesLeft = 0;
  for (bool enteredBefore : {false, true}) {
    SCOPED_TRACE(enteredBefore ? "requested on a screen since left" : "requested before any screen");
    if (enteredBefore) {
      Enter();
      RequestNextUnitCheck();
      SetGameMode(0, 0);
    } else {
      RequestNextUnitCheck();
    }
    Enter();
    Button* next = NextUnitButton();
    ASSERT_NE(next, nullptr);
    next->SetEnabled(1);
    NextUnitCheck(WinFindWindow(kControlBarId), kCloseSkipped);
    EXPECT_TRUE(next->IsEnabled());
    SetGameMode(0, 0);
  }
}

TEST_F(ControlBarTest, NextUnitCheckDisablesOnceWithAdviceAndEnablesAgain) {
  Unit* a = AddUnitOf(0x100, 1, 1, 40 * 128, 40 * 128);
  a->movesLeft = 0;
  Enter();
  Window* bar = WinFindWindow(kControlBarId);
  Button* next = NextUnitButton();
  ASSERT_NE(next, nullptr);
  next->SetEnabled(1);
  // Without a request nothing is checked.
  NextUnitCheck(bar, kCloseSkipped);
  EXPECT_TRUE(next->IsEnabled());
  RequestNextUnitCheck();
  // Three passes after one request leave the button disabled. Once moves are restored, one more
  // check without a new request enables it again.
  for (int pass = 0; pass < 3; ++pass) NextUnitCheck(bar, kCloseSkipped);
  EXPECT_FALSE(next->IsEnabled());
  EXPECT_EQ(LastAdviceTopic(), 175) << "no unit awaits orders: its advice is asked for";
  a->movesLeft = 5;
  NextUnitCheck(bar, kCloseSkipped);
  EXPECT_TRUE(next->IsEnabled());
  // The re-enabled button's user field holds the id of the unit it found.
  EXPECT_EQ(next->user, 0x100);
}

}  // namespace
