// The sweeps' window checks on tiny windows: the advice check (tests/support/advice_topics.h),
// the edge check (tests/support/edge_gap.h) and the unresolved-reference check
// (tests/support/text_refs_shown.h). Each window holds at most one fault, and the check must name
// it; a sound window gives none.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/advisor.h"
#include "dialogs/map_events.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/scroll_pane.h"
#include "engine/window.h"
#include "rules/text_refs.h"
#include "tests/support/advice_topics.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/edge_gap.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_refs_shown.h"

namespace {

constexpr int kColour = 239, kStyle = 11;
// Topics 33 and 34 show a small window without the body: none of these.
constexpr int32_t kWindowTopic = 30, kOkTopic = 31, kBackTopic = 32, kUndoTopic = 35, kGroupTopic = 36,
                  kOtherGroupTopic = 37, kTroopsTopic = 40, kUnloadTopic = 41, kSetDownTopic = 42, kLoadTopic = 43,
                  kLoadOkTopic = 44, kSaveOkTopic = 45, kFoundOkTopic = 46, kListCancelTopic = 47,
                  kSeatCancelTopic = 48, kMailCancelTopic = 49, kRoomBackTopic = 50, kZoomTopic = 51,
                  kListBackTopic = 52, kSeatTopic = 302;

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

// The faults are the one named (a part of it), or none when none is.
void ExpectOneFault(const std::vector<std::string>& faults, const char* fault) {
  if (!fault) {
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    return;
  }
  ASSERT_EQ(faults.size(), 1u) << Joined(faults);
  EXPECT_NE(faults[0].find(fault), std::string::npos) << faults[0];
}

std::string TopicId(char kind, int32_t topic) {
  char id[8];
  std::snprintf(id, sizeof id, "%c%03d", kind, int(topic));
  return id;
}

class WindowChecksTest : public DialogFixture {
 protected:
  void TearDown() override {
    ResetAdvisor();
    ClearAdviceFlags();
    DialogFixture::TearDown();
  }
  static Window* NewWindow(int32_t topic) {
    Window* w = WinNewWindow(100, 100, 240, 160, 215, 0, nullptr);
    WinSetAdviceTopic(w, topic);
    return w;
  }
  static Button* AddButton(Window* w, const char* label, int y, int32_t topic) {
    Button* b = WinAddButton(w, label, kStyle, kColour, 20, y, 100, 18, nullptr, 0);
    WinSetAdviceTopic(b, topic);
    return b;
  }
};

TEST_F(WindowChecksTest, TheAdviceCheckNamesEachControlWithoutAdviceOfItsOwn) {
  StringEntries strings = {{"AP05", "Advisor"}, {"AP0c", "Close"}, {"AP1c", "There is no advice on this."}};
  for (const auto& [topic, title, body] : std::vector<std::tuple<int32_t, std::string, std::string>>{
           {kWindowTopic, "Orders", "The window that gives a unit its orders."},
           {kOkTopic, "OK", "Carries the order out."},
           {kBackTopic, "Back", "Goes back one step."},
           {kUndoTopic, "Undo", "Goes back one step."},  // the body of Back: a fault when both show
           // A body written for a group of controls, carried by a topic that no window here uses.
           {kGroupTopic, "Overview Map", "This control belongs to the windows of the map."},
           {kOtherGroupTopic, "Game windows", "This control belongs to the windows of the map."},
           {kScrollBarAdviceTopic, "Scroll bar", "Scrolls the list beside it."},
           // A leader's button titled as the list's Unload button is.
           {kTroopsTopic, "Unload", "Sets the leader's troops down beside it."},
           {kUnloadTopic, "Unload", "Sets the units marked in the list down."},
           {kSetDownTopic, "Set troops down", "Sets the leader's troops down beside it, here."},
           // OK buttons of three windows, each titled by what it does.
           {kLoadTopic, "Load Game", "Opens the list of saved games."},
           {kLoadOkTopic, "Load Game", "Loads the game chosen in the list."},
           {kSaveOkTopic, "Save the copy", "Saves the copy under the name typed."},
           {kFoundOkTopic, "Found the colony", "Founds the colony with the name typed."},
           // Cancel buttons of three windows; one is titled as the Back button of two other windows.
           {kListCancelTopic, "Cancel", "Closes the list."},
           {kSeatCancelTopic, "Back", "Leaves the seats of the game."},
           {kMailCancelTopic, "Cancel", "Closes the e-mail screen."},
           {kRoomBackTopic, "Back", "Goes back to the battle's name."},
           {kListBackTopic, "Back", "Goes back to the list of games."},
           {kZoomTopic, "Zoom", "Shows the map nearer or farther."},
           {kSeatTopic, "A seat", "Click a seat's player to play the seat."}}) {
    strings.push_back({TopicId('A', topic), title});
    strings.push_back({TopicId('B', topic), body});
  }
  const ScopedStringFile file(strings);
  struct Case {
    const char* name;
    std::function<void()> build;
    const char* fault;  // a part of the one fault named, or null for none
  };
  const Case cases[] = {
      {"a window and its button, each with its own topic",
       [] { AddButton(NewWindow(kWindowTopic), "OK", 20, kOkTopic); }, nullptr},
      {"a button given no topic", [] { AddButton(NewWindow(kWindowTopic), "Fortify", 20, 0); },
       "no advice of its own (topic 0): where: 'Fortify'"},
      {"a window given no topic", [] { AddButton(NewWindow(0), "OK", 20, kOkTopic); },
       "no advice of its own (topic 0): where: 'window 0'"},
      // A label takes no click: a right click on it gives its window's advice.
      {"a label given no topic",
       [] { WinAddLabel(NewWindow(kWindowTopic), "Moves left: 3", kStyle, kColour, 20, 20, 150); }, nullptr},
      // The pane takes the clicks on its rows, so that its topic answers for them.
      {"a list's rows given no topic",
       [] {
         auto* pane = new (std::nothrow) ScrollPane(NewWindow(kWindowTopic), 20, 20, 150, 100);
         WinSetAdviceTopic(pane, kOkTopic);
         auto* rows = new (std::nothrow) WindowObject(pane, 0, 0, 130, 40);
         WinAddButton(rows, "Ship", kStyle, kColour, 0, 0, 130, 18, nullptr, 0);
       },
       nullptr},
      {"two buttons that share one body",
       [] {
         Window* w = NewWindow(kWindowTopic);
         AddButton(w, "Back", 20, kBackTopic);
         AddButton(w, "Undo", 50, kUndoTopic);
       },
       "one body for different controls: \"Goes back one step.\"\n  where: 'Back' (topic 32)\n"
       "  where: 'Undo' (topic 35)"},
      {"a button whose body another topic of the table carries",
       [] { AddButton(NewWindow(kWindowTopic), "Overview Map", 20, kGroupTopic); },
       "one body for different controls: \"This control belongs to the windows of the map.\"\n"
       "  where: 'Overview Map' (topic 36)\n  and topic 37"},
      // The title names the button as the other window's Unload button is named, not as its face.
      {"a button titled as another button",
       [] {
         AddButton(NewWindow(kWindowTopic), "Set Troops Down", 20, kTroopsTopic);
         AddButton(NewWindow(kWindowTopic), "Unload", 20, kUnloadTopic);
       },
       "an advice title that does not name its button as its face reads: 'Unload' for where: 'Set Troops Down' "
       "(topic 40)"},
      {"a button titled as its face, in other letters",
       [] {
         AddButton(NewWindow(kWindowTopic), "Set Troops Down", 20, kSetDownTopic);
         AddButton(NewWindow(kWindowTopic), "Unload", 20, kUnloadTopic);
       },
       nullptr},
      // OK names no control: its title says what it does, as the button that opened its window.
      {"an OK titled as the button that opened its window",
       [] {
         AddButton(NewWindow(kWindowTopic), "Load Game", 20, kLoadTopic);
         AddButton(NewWindow(kWindowTopic), "OK", 20, kLoadOkTopic);
         AddButton(NewWindow(kWindowTopic), "OK", 20, kSaveOkTopic);
         AddButton(NewWindow(kWindowTopic), "OK", 20, kFoundOkTopic);
       },
       nullptr},
      // A Cancel, whose face buttons of three topics carry, titled as the face of the Back buttons
      // of two other topics.
      {"a Cancel titled as the face that buttons of exactly two topics carry",
       [] {
         AddButton(NewWindow(kWindowTopic), "Cancel", 20, kListCancelTopic);
         AddButton(NewWindow(kWindowTopic), "Cancel", 20, kSeatCancelTopic);
         AddButton(NewWindow(kWindowTopic), "Cancel", 20, kMailCancelTopic);
         AddButton(NewWindow(kWindowTopic), "Back", 20, kListBackTopic);
         AddButton(NewWindow(kWindowTopic), "Back", 20, kRoomBackTopic);
       },
       "an advice title that does not name its button as its face reads: 'Back' for where: 'Cancel' (topic 48)"},
      {"a Cancel titled as no other button reads",
       [] { AddButton(NewWindow(kWindowTopic), "Cancel", 20, kSeatCancelTopic); },
       "an advice title that does not name its button as its face reads: 'Back' for where: 'Cancel' (topic 48)"},
      // Faces that name nothing, and the rows a window names by what they stand for.
      {"buttons without a letter titled by what they change",
       [] {
         Window* w = NewWindow(kWindowTopic);
         AddButton(w, "+", 20, kZoomTopic);
         AddButton(w, "-", 50, kZoomTopic);
       },
       nullptr},
      {"a seat's button named by its player",
       [] { AddButton(NewWindow(kWindowTopic), "Augustina Featherstonehaugh", 20, kSeatTopic); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    c.build();
    std::vector<AdviceUse> uses;
    CollectAdviceUses("where", &uses);
    const std::vector<std::string> faults = AdviceFaults(uses);
    ExpectOneFault(faults, c.fault);
  }
}

// The words of a title against the words of its button's face: in their order, in either case
// (the font's accented capitals too), with more words around them, a compound or an ending going on
// from a face's word, and any word for a count.
TEST(AdviceTitleTest, ATitleNamesItsButtonAsTheFaceReads) {
  const std::string etat = std::string(1, char(IsoToFontChar(0xC9))) + "tat",      // "État"
      detat = "Panneau d'" + std::string(1, char(IsoToFontChar(0xE9))) + "tat";  // "Panneau d'état"
  struct Case {
    std::string title, face;
    bool names;
  };
  const Case cases[] = {
      {"Show the Unit", "Show the Unit", true},
      {"Set troops down", "Set Troops Down", true},
      {"Refit Ship", "Refit Ship...", true},
      {"Leave in peace", "Leave", true},
      {"Sauver et quitter", "Sauver, quitter", true},
      {"Statusleiste", "Status", true},
      {"Neues Abkommen", "Neu", true},
      {"Start without them", "Start without 2", true},
      {detat, etat, true},
      {"Centre on your unit", "Show the Unit", false},
      {"Kind of attack", "Assault", false},
      {"Back", "Cancel", false},
      {"Leave the list", "Save & Leave", false},  // a word of the face is missing
      {"Unit show", "Show the Unit", false},       // the face's words out of order
      {"Start", "Starten", false},                 // a face's word cut short
      {"Neues Netzwerkspiel", "Neues Spiel", false},
      {"E-Mail-Datei", "E-Mail senden", false},
      {"Eden", "E", false},  // a word of one letter names only itself
  };
  for (const Case& c : cases) EXPECT_EQ(NamesFace(c.title, c.face), c.names) << c.title << " for " << c.face;
}

// A window kind seen in two forms: one offers "Leave", which closes it, the other greys it. The
// greyed button and the window of its form must each speak of that form with a topic of their own;
// a greyed button that does not close its window may keep its advice (it says what it needs).
TEST_F(WindowChecksTest, TheAdviceCheckNamesAGreyedControlThatKeepsTheAdviceOfItsOfferedForm) {
  constexpr int32_t kGreyedTopic = 38, kGreyedWindowTopic = 39;
  StringEntries strings = {{"AP05", "Advisor"}, {"AP0c", "Close"}, {"AP1c", "There is no advice on this."}};
  for (const auto& [topic, title, body] : std::vector<std::tuple<int32_t, std::string, std::string>>{
           {kWindowTopic, "A village", "Leave the village in peace, or attack it."},
           {kOkTopic, "Leave", "Closes the window and leaves the village alone."},
           {kGreyedTopic, "Leave: no way out", "The natives attack: your unit cannot leave."},
           {kGreyedWindowTopic, "Attacked", "The natives attack your unit on their ground."}}) {
    strings.push_back({TopicId('A', topic), title});
    strings.push_back({TopicId('B', topic), body});
  }
  const ScopedStringFile file(strings);
  struct Case {
    const char* name;
    int32_t greyedWindowTopic, greyedTopic;
    bool wayOut;
    std::vector<std::string> faults;  // a part of each fault named, in order
  };
  const Case cases[] = {
      {"each form with its own advice", kGreyedWindowTopic, kGreyedTopic, true, {}},
      {"a greyed button that is no way out", kWindowTopic, kOkTopic, false, {}},
      {"the greyed button keeps the offered one's advice", kGreyedWindowTopic, kOkTopic, true,
       {"one topic for a way out offered in one form and greyed in another: offered: 'Leave' (topic 31) and "
        "greyed: 'Leave' (topic 31)"}},
      {"the greyed form keeps the window's advice", kWindowTopic, kGreyedTopic, true,
       {"one window advice (topic 30) for the form that offers offered: 'Leave' (topic 31) and the form that "
        "greys it: greyed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AdviceUse> uses;
    WinResetAll();
    AddButton(NewWindow(kWindowTopic), "Leave", 20, kOkTopic)->action = c.wayOut ? CloseParentButton : nullptr;
    CollectAdviceUses("offered", &uses);
    WinResetAll();
    Button* greyed = AddButton(NewWindow(c.greyedWindowTopic), "Leave", 20, c.greyedTopic);
    greyed->action = c.wayOut ? CloseParentButton : nullptr;
    greyed->SetEnabled(0);
    CollectAdviceUses("greyed", &uses);
    const std::vector<std::string> faults = AdviceFaults(uses);
    ASSERT_EQ(faults.size(), c.faults.size()) << Joined(faults);
    for (size_t i = 0; i < faults.size(); ++i) EXPECT_NE(faults[i].find(c.faults[i]), std::string::npos) << faults[i];
  }
}

// The edge check (tests/support/edge_gap.h) on a window 240 x 160: a button or edit field keeps
// kEdgeGap blank pixels from the left, right and bottom edges; the close box stands in the title.
TEST_F(WindowChecksTest, TheEdgeCheckNamesAControlOnTheWindowsFrame) {
  constexpr int kWidth = 240, kHeight = 160, kButtonHeight = 18;
  struct Case {
    const char* name;
    std::function<void(Window*)> build;
    const char* fault;  // a part of the one fault named, or null for none
  };
  const Case cases[] = {
      {"a button clear of every edge",
       [](Window* w) {
         WinAddButton(w, "OK", kStyle, kColour, kEdgeGap, kHeight - kEdgeGap - kButtonHeight, 60, kButtonHeight,
                      nullptr, 0);
         WinAddButton(w, "Cancel", kStyle, kColour, kWidth - kEdgeGap - 60, 20, 60, kButtonHeight, nullptr, 0);
       },
       nullptr},
      {"a button on the bottom edge",
       [](Window* w) {
         WinAddButton(w, "OK", kStyle, kColour, 20, kHeight - kEdgeGap - kButtonHeight + 1, 60, kButtonHeight, nullptr,
                      0);
       },
       "on the bottom edge: where: 'OK' (4 pixels left)"},
      {"a button standing on the window's foot",
       [](Window* w) { WinAddButton(w, "OK", kStyle, kColour, 20, kHeight - kButtonHeight, 60, kButtonHeight, nullptr, 0); },
       "on the bottom edge: where: 'OK' (0 pixels left)"},
      {"a button on the right edge",
       [](Window* w) {
         WinAddButton(w, "Cancel", kStyle, kColour, kWidth - kEdgeGap - 59, 20, 60, kButtonHeight, nullptr, 0);
       },
       "on the right edge: where: 'Cancel'"},
      {"a button on the left edge",
       [](Window* w) { WinAddButton(w, "Back", kStyle, kColour, kEdgeGap - 1, 20, 60, kButtonHeight, nullptr, 0); },
       "on the left edge: where: 'Back'"},
      {"an edit field on the bottom edge",
       [](Window* w) {
         WinSetId(WinAddEditField(w, "Name", kStyle, kColour, 20, 20, kHeight - kButtonHeight, 100, nullptr, 0), 7);
       },
       "on the bottom edge: where: 'edit field 7'"},
      {"the close box in the title", [](Window* w) { WinAddCloseBox(w, nullptr); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    Window* w = WinNewWindow(100, 100, kWidth, kHeight, 215, 0, nullptr);
    c.build(w);
    const std::vector<std::string> faults = EdgeGapFaults(w, "where");
    ExpectOneFault(faults, c.fault);
  }
}

TEST_F(WindowChecksTest, TheReferenceCheckFindsARawReferenceOnAButtonsFace) {
  struct Case {
    const char* name;
    std::string face;
    const char* fault;  // a part of the fault named, or null for none
  };
  const Case cases[] = {
      {"a resolved text", "War party", nullptr},
      {"a raw reference", TextRef("ATHA"), "where: an unresolved text reference: '<open>ATHA<close>'"},
      {"a reference with an argument", TextRef("ATD1", {TextRefOf(MakeStringId("Aula") + 3)}),
       "'<open>ATD1<arg><open>Auld<close><close>'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    Window* w = NewWindow(kWindowTopic);
    AddButton(w, c.face.c_str(), 20, kOkTopic);
    const std::vector<std::string> faults = UnresolvedReferenceFaults(w, "where");
    ExpectOneFault(faults, c.fault);
  }
}

}  // namespace
