// The text-fit check of tests/support/text_fit.h on small windows built with the game's fonts:
// each window holds one fault a player would see, and the check must name it; a window laid out
// with room to spare gives no fault.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/spinner.h"
#include "engine/window.h"
#include "tests/support/text_fit.h"
#include "tests/support/window_fixture.h"

namespace {

constexpr int kWindowWidth = 200, kWindowHeight = 120;
constexpr int kLabelStyle = 3, kButtonStyle = 11, kColour = 239;  // left-aligned labels

class TextFitTest : public WindowFixture {
 protected:
  // Measures the text laid out with a limit of 10000, wider than any window here, and returns the
  // width of its bounds; cases use it to place controls to the pixel.
  static int TextWidth(const std::string& text, int style) {
    return RectWidth(MeasureTextFit(text, style, 0, 0, 10000).bounds);
  }
  // Puts one fault on each line, for the failure message.
  static std::string Joined(const std::vector<std::string>& faults) {
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return all;
  }
  // The faults name the fault expected, or are none when none is.
  static void ExpectFault(const std::vector<std::string>& faults, const char* fault) {
    // With no fault expected, any reported fault fails the case.
    if (!fault) {
      EXPECT_TRUE(faults.empty()) << Joined(faults);
      return;
    }
    bool named = false;
    // Matching is by substring, and other faults may be reported as well, as long as one contains
    // the expected phrase.
    for (const std::string& f : faults) named = named || f.find(fault) != std::string::npos;
    EXPECT_TRUE(named) << "expected \"" << fault << "\" in:\n" << Joined(faults);
  }
};

TEST_F(TextFitTest, EachFaultAPlayerWouldSeeIsNamed) {
  struct Case {
    const char* name;
    std::function<void(Window*)> build;
    const char* fault;  // null: the window has no fault
  };
  // FontStyle is called first, and the height is then read once for cases that place controls a
  // line apart.
  const int lineHeight = [] {
    FontStyle(kLabelStyle);
    return FontLineHeight(kLabelStyle);
  }();
  const Case cases[] = {
      {"room to spare",
       [](Window* w) {
         WinAddLabel(w, "Two short words", kLabelStyle, kColour, 10, 10, 150);
         // A window with room to spare must report nothing, spinner included.
         WinAddButton(w, "OK", kButtonStyle, kColour, 10, 40, 60, 18, nullptr, 0);
         new (std::nothrow) NumberSpinner(w, kLabelStyle, kColour, 10, 70, 90, 18, kSpinNoNegative, nullptr, 0);
       },
       nullptr},
      {"a word wider than its label",
       [](Window* w) { WinAddLabel(w, "Rundenendebestaetigung", kLabelStyle, kColour, 10, 10, 40); },
       "a word breaks"},
      {"a text that ends on the right edge",
       [](Window* w) {
         // The label is one pixel wider than its text and ends at x 200, so the text ends at x
         // 199, one pixel before the window's edge.
         const int width = TextWidth("Edge", kLabelStyle);
         WinAddLabel(w, "Edge", kLabelStyle, kColour, kWindowWidth - width - 1, 10, width + 1);
       },
       "past the right edge"},
      {"a text that starts on the left edge",
       [](Window* w) { WinAddLabel(w, "Edge", kLabelStyle, kColour, 0, 10, 100); }, "on the left edge"},
      {"a text three pixels from the left edge, touching the frame",
       [](Window* w) { WinAddLabel(w, "Name:", kLabelStyle, kColour, 3, 10, 100); }, "on the left edge"},
      {"blanks before a text keep it off the left edge",
       [](Window* w) { WinAddLabel(w, "   Gold:", kLabelStyle, kColour, 2, 10, 100); }, nullptr},
      {"two headings with less than a blank between them",
       [](Window* w) {
         // The second heading starts one pixel after the first text ends, which is less than a
         // blank.
         const int width = TextWidth("Bonus", kLabelStyle);
         WinAddLabel(w, "Bonus", kLabelStyle, kColour, 10, 10, width + 1);
         WinAddLabel(w, "Summe", kLabelStyle, kColour, 10 + width + 1, 10, 100);
       },
       "runs together with"},
      {"two headings a blank apart",
       [](Window* w) {
         // A gap of exactly one blank's width is enough.
         const int width = TextWidth("Bonus", kLabelStyle) + SpaceWidth(kLabelStyle);
         WinAddLabel(w, "Bonus", kLabelStyle, kColour, 10, 10, width);
         WinAddLabel(w, "Summe", kLabelStyle, kColour, 10 + width, 10, 100);
       },
       nullptr},
      {"a view drawn over a title's foot",
       [lineHeight](Window* w) {
         WinAddLabel(w, "Overview Map", kLabelStyle, kColour, 10, 2, 150);
         // The view starts 3 pixels above the foot of the title's line.
         new (std::nothrow) WindowObject(w, 10, 2 + lineHeight - 3, 150, 60);
       },
       "cut by a control"},
      {"a wrapped text over the row below it",
       [lineHeight](Window* w) {
         // The label is only 4 pixels wider than "Rundenende", so "bestaetigen" wraps onto the
         // second line, at y 10 + lineHeight, where "Zeitung" stands.
         WinAddLabel(w, "Rundenende bestaetigen", kLabelStyle, kColour, 10, 10, TextWidth("Rundenende", kLabelStyle) + 4);
         WinAddLabel(w, "Zeitung", kLabelStyle, kColour, 10, 10 + lineHeight, 150);
       },
       "runs into the text"},
      // The seat screen's status column: a status of two lines, 22 pixels above the next one,
      // whose second line runs with its descenders into the next row's letters.
      {"a wrapped status two rows into the next row's status",
       [](Window* w) {
         // At 106 pixels the status wraps onto two lines; at 150 in the next case it fits on one
         // and clears the row below.
         WinAddLabel(w, "handed in (playing)", kLabelStyle, kColour, 10, 12, 106);
         WinAddLabel(w, "waiting", kLabelStyle, kColour, 10, 34, 106);
       },
       "runs into the text"},
      {"a status on one line over the next row's status",
       [](Window* w) {
         WinAddLabel(w, "handed in (playing)", kLabelStyle, kColour, 10, 12, 150);
         WinAddLabel(w, "waiting", kLabelStyle, kColour, 10, 34, 150);
       },
       nullptr},
      {"a button's text that wraps out of its button",
       [](Window* w) { WinAddButton(w, "Prendre une place", kButtonStyle, kColour, 10, 10, 90, 18, nullptr, 0); },
       "wraps in its button"},
      // A paragraph across the window, as a message box sets it.
      {"a paragraph set flush right",
       [](Window* w) {
         WinAddLabel(w, "Two short words and some more", kLabelStyle | kAlignRight, kColour, 10, 10, 120);
       },
       "a paragraph flush right"},
      // The battle-choice screen's lines: one line each across the window, nothing beside them.
      {"a line across the window set flush right",
       [](Window* w) { WinAddLabel(w, "against", kLabelStyle | kAlignRight, kColour, 10, 10, 180); },
       "a paragraph flush right"},
      // A table's row label or a check box's label ends against what stands beside it.
      {"a row's label set flush right against its value",
       [](Window* w) {
         // A flush right label is accepted when something stands beside it: the value at x 130
         // here, or the check box at x 135 in the next case.
         WinAddLabel(w, "Time saved", kLabelStyle | kAlignRight, kColour, 10, 10, 120);
         WinAddLabel(w, "12", kLabelStyle | kAlignRight, kColour, 130, 10, 40);
       },
       nullptr},
      {"a label set flush right against its check box",
       [](Window* w) {
         WinAddLabel(w, "Standing order", kLabelStyle | kAlignRight, kColour, 10, 10, 120);
         WinAddCheckBox(w, kColour, 135, 10, 15, 15, nullptr, 0);
       },
       nullptr},
      {"a paragraph set centred",
       [](Window* w) {
         WinAddLabel(w, "Two short words and some more", kLabelStyle | kAlignCentre, kColour, 10, 10, 120);
       },
       nullptr},
      {"a button's text from side to side",
       [](Window* w) {
         // Buttons of text width + 2, + 5 and + 8 are flagged, while + 10 in a later case passes.
         WinAddButton(w, "Netzwerk", kButtonStyle, kColour, 10, 10, TextWidth("Netzwerk", kButtonStyle) + 2, 18,
                      nullptr, 0);
       },
       "runs onto its button's sides"},
      {"a button's text that fills its face from edge to edge",
       [](Window* w) {
         WinAddButton(w, "Ureinwohner", kButtonStyle, kColour, 10, 10, TextWidth("Ureinwohner", kButtonStyle) + 5,
                      18, nullptr, 0);
       },
       "runs onto its button's sides"},
      {"a button's text a single blank pixel off the bevel on each side",
       [](Window* w) {
         WinAddButton(w, "Forderungen", kButtonStyle, kColour, 10, 10, TextWidth("Forderungen", kButtonStyle) + 8,
                      18, nullptr, 0);
       },
       "runs onto its button's sides"},
      {"a button's text with two blank pixels beside it",
       [](Window* w) {
         WinAddButton(w, "Ureinwohner", kButtonStyle, kColour, 10, 10, TextWidth("Ureinwohner", kButtonStyle) + 10,
                      18, nullptr, 0);
       },
       nullptr},
      {"a toggle's text with three blanks inside its line",
       [](Window* w) {
         // Toggles accept text width + 8, but text width + 6 in a later case is flagged.
         WinAddToggle(w, "Shipwrights", kButtonStyle, kColour, 10, 10, TextWidth("Shipwrights", kButtonStyle) + 8, 16,
                      nullptr, 0, 0);
       },
       nullptr},
      {"a toggle's text two pixels from the frame it stands in",
       [](Window* w) {
         WinAddBox(w, Rect{5, 5, 120, 60}, kColour, kBoxDraw | kBoxBevel);
         const int width = TextWidth("Marchands", kButtonStyle) + 8;
         // The x is chosen so that the toggle's right side is 119 - 2 + 4 = 121, past the box's
         // last column 119.
         WinAddToggle(w, "Marchands", kButtonStyle, kColour, 119 - 2 - width + 4, 10, width, 16, nullptr, 0, 0);
       },
       "runs onto its frame"},
      {"a toggle's text two blank pixels inside its line",
       [](Window* w) {
         WinAddToggle(w, "Marchands", kButtonStyle, kColour, 10, 10, TextWidth("Marchands", kButtonStyle) + 6, 16,
                      nullptr, 0, 0);
       },
       "runs onto its button's sides"},
      {"a text that ends three pixels from the right edge",
       [](Window* w) {
         const int width = TextWidth("Einzelheiten", kLabelStyle);
         // Ending 3 pixels before the right edge is flagged; 4 pixels in the next case is not.
         WinAddLabel(w, "Einzelheiten", kLabelStyle, kColour, kWindowWidth - 3 - width, 10, width);
       },
       "past the right edge"},
      {"a text that ends four pixels from the right edge",
       [](Window* w) {
         const int width = TextWidth("Einzelheiten", kLabelStyle);
         WinAddLabel(w, "Einzelheiten", kLabelStyle, kColour, kWindowWidth - 4 - width, 10, width);
       },
       nullptr},
      {"a button reaching past the foot of its box",
       [](Window* w) {
         auto* box = WinAddBox(w, Rect{10, 10, 150, 60}, kColour, kBoxDraw | kBoxBevel);
         // At y 47 with height 16 the button reaches 63, more than the box's height of 60 - 10 =
         // 50; at y 30 in the next case it ends at 46.
         WinAddButton(box, "Go to", kButtonStyle, kColour, 10, 47, 80, 16, nullptr, 0);
       },
       "cut by its box"},
      {"a button inside its box",
       [](Window* w) {
         auto* box = WinAddBox(w, Rect{10, 10, 150, 60}, kColour, kBoxDraw | kBoxBevel);
         WinAddButton(box, "Go to", kButtonStyle, kColour, 10, 30, 80, 16, nullptr, 0);
       },
       nullptr},
      {"a column's text four pixels from the rule beside it",
       [](Window* w) {
         WinAddLine(w, 20, 5, 20, 100, kColour);
         // The pane starts on the rule at x 20, so a label 5 pixels into it is too close; the next
         // case puts it 8 pixels in, with a second rule at x 120.
         auto* pane = new (std::nothrow) WindowObject(w, 20, 5, 100, 95);
         WinAddLabel(pane, "Gazette", kLabelStyle, kColour, 5, 5, 90);
       },
       "close to a rule"},
      {"a column's text clear of the rules on either side",
       [](Window* w) {
         WinAddLine(w, 20, 5, 20, 100, kColour);
         WinAddLine(w, 120, 5, 120, 100, kColour);
         auto* pane = new (std::nothrow) WindowObject(w, 20, 5, 100, 95);
         WinAddLabel(pane, "Gazette", kLabelStyle, kColour, 8, 5, 84);
       },
       nullptr},
      {"a heading that wraps down onto the rule under it",
       [lineHeight](Window* w) {
         // The width is 2 pixels more than "Two short", so "words" wraps to a second line, which
         // the rule at one and a half lines below y 10 crosses.
         WinAddLabel(w, "Two short words", kLabelStyle, kColour, 10, 10, TextWidth("Two short", kLabelStyle) + 2);
         WinAddLine(w, 5, 10 + lineHeight + lineHeight / 2, 190, 10 + lineHeight + lineHeight / 2, kColour);
       },
       "runs onto a rule"},
      {"a heading on one line over the rule under it",
       [lineHeight](Window* w) {
         WinAddLabel(w, "Two short words", kLabelStyle, kColour, 10, 10, 150);
         // On one line the text ends before the rule drawn one pixel below its line.
         WinAddLine(w, 5, 10 + lineHeight + 1, 190, 10 + lineHeight + 1, kColour);
       },
       nullptr},
      {"a button's text taller than the button",
       [](Window* w) { WinAddButton(w, "Ranking", 134, kColour, 10, 10, 100, 18, nullptr, 0); },
       "taller than its button"},
      {"a number field's arrows under a drop-down",
       [](Window* w) {
         // The spinner runs from y 10 to 28 and the drop-down starts at y 24, so they share four
         // rows.
         new (std::nothrow) NumberSpinner(w, kLabelStyle, kColour, 10, 10, 90, 18, kSpinNoNegative, nullptr, 0);
         WinAddButton(w, "Many", kButtonStyle, kColour, 10, 24, 110, 18, nullptr, 0);
       },
       "overlaps the control"},
      {"a text under a button",
       [](Window* w) {
         WinAddLabel(w, "Under the button", kLabelStyle, kColour, 10, 10, 150);
         // The button covers x 40 to 100 and y 8 to 26, across the label's line at y 10.
         WinAddButton(w, "OK", kButtonStyle, kColour, 40, 8, 60, 18, nullptr, 0);
       },
       "runs under the control"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears all windows first, so controls from earlier cases cannot cause or hide a fault.
    WinResetAll();
    Window* w = WinNewWindow(50, 50, kWindowWidth, kWindowHeight, kColour, 0, nullptr);
    ASSERT_NE(w, nullptr);
    c.build(w);
    ExpectFault(TextFaults(w, c.name), c.fault);
  }
}

// A text drawn over a box, as the map's help bar draws it: one line of a one-line box is whole,
// a second line falls below the box's foot, and a word wider than the line breaks.
TEST_F(TextFitTest, ATextCutByItsBoxIsNamed) {
  const int lineHeight = [] {
    FontStyle(kLabelStyle);
    return FontLineHeight(kLabelStyle);
  }();
  struct Case {
    const char* name;
    std::string text;
    int width;
    const char* fault;  // null: the text is whole
  };
  const Case cases[] = {
      {"one line", "Two short words", 200, nullptr},
      {"two lines", "Two short words", TextWidth("Two short", kLabelStyle) + 2, "cut by its box"},
      {"a word wider than the line", "Rundenendebestaetigung", 40, "a word breaks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayObject* o = CreateObject([](DisplayObject*) {});
    ASSERT_NE(o, nullptr);
    // The box is two pixels taller than one line, so one line fits and a second falls below its
    // foot.
    const Rect box{0, 0, 220, int16_t(lineHeight + 2)};
    AddObjectPrim(o, NewBox(kColour, &box, 0));
    // The text is placed at the box's corner and wraps at the case's width.
    AddObjectPrim(o, NewText(c.text.c_str(), 0, 0, c.width, kColour, kLabelStyle));
    ExpectFault(DrawnTextFaults(o, c.name), c.fault);
    // Destroyed each time, so every case is checked on a fresh object.
    DestroyObject(o);
  }
}

// A window lies inside the screen with its title strip and close box: one taller than the room
// below its place is pushed up past the top, and one moved out at a side is cut there.
TEST_F(TextFitTest, AWindowOffTheScreenIsNamed) {
  struct Case {
    const char* name;
    int x, y, width, height;
    Point moveBy;
    const char* fault;  // null: the window lies whole on the screen
  };
  const Case cases[] = {
      {"room to spare", 50, 50, 200, 120, {0, 0}, nullptr},
      {"filling the screen", 0, 0, kScreenWidth, kScreenHeight, {0, 0}, nullptr},
      {"taller than the screen", 100, 15, 200, kScreenHeight + 20, {0, 0}, "off the screen"},
      {"moved out at the left", 50, 50, 200, 120, {-60, 0}, "its close box off the screen"},
      {"moved out at the right", 400, 50, 200, 120, {60, 0}, "off the screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    Window* w = WinNewWindow(c.x, c.y, c.width, c.height, kColour, 1, nullptr);
    ASSERT_NE(w, nullptr);
    // The shift is applied after the window is created, so the check sees the moved position.
    w->rect = OffsetRect(w->rect, c.moveBy.x, c.moveBy.y);
    ExpectFault(TextFaults(w, c.name), c.fault);
  }
}

}  // namespace
