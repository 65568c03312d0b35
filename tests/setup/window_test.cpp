// The text-mode window library on the screen memory of the emulated first megabyte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/setup/services.h"
#include "install/setup/window.h"
#include "tests/setup/setup_harness.h"

using namespace setup;
using setup_test::Attr;
using setup_test::Cells;
using setup_test::Char;

namespace {

// Runs the window library on the emulated screen memory: each test starts from a fresh winit, a
// screen filled with character 176 in attribute 0x19 (bright blue on blue), and ends with wdeinit,
// so comparisons against a snapshot show exactly which cells a call touched.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock();
    winit();
    // The patterned background of the program.
    for (int i = 0; i < 80 * 25; ++i) Video[i] = uint16_t(176 | 0x19 << 8);
  }
  void TearDown() override { wdeinit(); }
  // Copies all 80 x 25 cells, character and attribute together, so an equality check covers
  // colours as well as text.
  std::vector<uint16_t> Screen() { return std::vector<uint16_t>(Cells(), Cells() + 80 * 25); }
  // Reads n characters along row y from column x, dropping attributes.
  std::string Text(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(Char(x + i, y));
    return s;
  }
};

// Each case gives the requested position and size, then the result. For example, x 60 with width
// 30 would end at 90, so the column becomes 80 - 30 = 50; row 23 with height 6 becomes 25 - 6 =
// 19; width 3 is raised to 5; negative positions go to 0; and an oversize window is cut to 80 x
// 25.
TEST_F(Windows, OpeningClampsToTheScreen) {
  struct Case {
    int x, y, w, h;
    int column, row, width, height;
  } cases[] = {
      {60, 3, 30, 5, 50, 3, 30, 5},   // moved left to fit
      {10, 3, 3, 4, 10, 3, 5, 4},     // at least 5 wide
      {-4, -2, 10, 4, 0, 0, 10, 4},
      {10, 23, 20, 6, 10, 19, 20, 6}, // moved up to fit
      {0, 0, 100, 40, 0, 0, 80, 25},
  };
  // Each window is closed before the next opens, so no case sees another's cells.
  for (const Case& c : cases) {
    WINDOW* w = wopen(c.x, c.y, c.w, c.h, 15, 1, 1, 1);
    EXPECT_EQ(w->column, c.column);
    EXPECT_EQ(w->row, c.row);
    EXPECT_EQ(w->width, c.width);
    EXPECT_EQ(w->height, c.height);
    // A fresh window has no current gadget and draws nothing until display_window.
    EXPECT_EQ(w->citem, -1);
    EXPECT_FALSE(w->is_visible);
    wclose(w);
  }
}

// The window spans columns 10-21 and rows 5-10 with its shadow: the right shadow takes columns
// 20-21 from row 6 and the bottom shadow takes row 10 from column 12, each drawn in attribute 0x08
// over the old characters.
TEST_F(Windows, ShadowedWindowShowsAndHidesExactly) {
  std::vector<uint16_t> before = Screen();
  WINDOW* w = wopen(10, 5, 12, 6, 15, 1, 1, 1);
  // Two rounds show that a second showing and hiding restores the saved cells just as the first
  // did.
  for (int round = 0; round < 2; ++round) {
    display_window(w);
    // Frame and inside in the window's colour; the shadow keeps the characters in grey.
    EXPECT_EQ(Char(10, 5), 218);
    EXPECT_EQ(Char(19, 5), 191);
    EXPECT_EQ(Char(10, 9), 192);
    EXPECT_EQ(Char(19, 9), 217);
    EXPECT_EQ(Attr(12, 7), 0x1F);
    EXPECT_EQ(Cells()[5 * 80 + 20], before[5 * 80 + 20]);  // right shadow, row 0: untouched
    EXPECT_EQ(Char(20, 6), 176);
    EXPECT_EQ(Attr(20, 6), 0x08);
    EXPECT_EQ(Attr(21, 10), 0x08);
    EXPECT_EQ(Cells()[10 * 80 + 11], before[10 * 80 + 11]);  // bottom shadow, columns 0-1
    EXPECT_EQ(Attr(12, 10), 0x08);
    hide_window(w);
    EXPECT_EQ(Screen(), before) << "round " << round;
  }
  // A text written while hidden appears at the next showing.
  wprintf_at(w, 2, 2, "hi");
  display_window(w);
  // Offset (2, 2) inside a window at (10, 5) lands on screen cell (12, 7).
  EXPECT_EQ(Text(12, 7, 2), "hi");
  wclose(w);
  // Closing a shown window hides it first, so the pattern comes back.
  EXPECT_EQ(Screen(), before);
}

TEST_F(Windows, BordersSingleAndDouble) {
  struct Case {
    int border;
    uint8_t corners[4];
    uint8_t side, flat;
  } cases[] = {{1, {218, 191, 192, 217}, 179, 196}, {2, {201, 187, 200, 188}, 186, 205}};
  for (const Case& c : cases) {
    WINDOW* w = wopen(0, 0, 10, 5, 7, 0, c.border, 0);
    display_window(w);
    EXPECT_EQ(Char(0, 0), c.corners[0]);
    EXPECT_EQ(Char(9, 0), c.corners[1]);
    EXPECT_EQ(Char(0, 4), c.corners[2]);
    EXPECT_EQ(Char(9, 4), c.corners[3]);
    EXPECT_EQ(Char(0, 2), c.side);
    EXPECT_EQ(Char(9, 2), c.side);
    EXPECT_EQ(Char(4, 0), c.flat);
    EXPECT_EQ(Char(4, 4), c.flat);
    EXPECT_EQ(Char(4, 2), ' ');
    wclose(w);
  }
}

TEST_F(Windows, TextPlacementAndPadding) {
  WINDOW* w = wopen(0, 0, 24, 6, 15, 1, 1, 1);  // usable width 21
  display_window(w);
  wprintc(w, 1, "abcd");  // (21 - 4) / 2 + 1 = 9
  EXPECT_EQ(Text(8, 1, 6), " abcd ");
  wprint_row(w, 2, "xy");  // row 3, from column 1, blanks up to column 20
  // Attribute 0x1F is the window's colour 15 in the low nibble over background 1 in the high
  // nibble, across the whole padded row.
  for (int x = 1; x < 21; ++x) EXPECT_EQ(Attr(x, 3), 0x1F);
  EXPECT_EQ(Text(1, 3, 4), "xy  ");
  EXPECT_EQ(Char(21, 3), 179);  // the border stays
  wprintf_at(w, 3, 4, "%d-%s", 42, "z");
  EXPECT_EQ(Text(3, 4, 4), "42-z");
  wclose(w);

  // A borderless, shadowless window covers the screen. After wsetcolor the centred bar fills all
  // 80 cells of row 0 in 0x1F, not only the text.
  WINDOW* bar = wopen(0, 0, 80, 25, 7, 1, 0, 0);
  display_window(bar);
  wsetcolor(bar, 15, 1);
  wprintc_bar(bar, 0, " Bar ");  // (80 - 5) / 2 + 1 = 38
  EXPECT_EQ(Text(38, 0, 5), " Bar ");
  for (int x = 0; x < 80; ++x) EXPECT_EQ(Attr(x, 0), 0x1F) << x;
  EXPECT_EQ(Char(0, 0), ' ');
  wclose(bar);
}

TEST_F(Windows, WritesOutsideTheWindowChangeNothing) {
  std::vector<uint16_t> before = Screen();
  // Columns 70-79 and rows 20-24 fill the screen's corner exactly, with no border or shadow.
  WINDOW* w = wopen(70, 20, 10, 5, 15, 1, 0, 0);
  display_window(w);
  std::vector<uint16_t> shown = Screen();
  // Only "a " fits at window columns 8-9, screen cells 78 and 79 of row 21, which are the two
  // cells excluded below; the rest of the text is dropped.
  wprintf_at(w, 8, 1, "a long text that runs past the edge");
  displ(w, -1, 0, 'x', 7);
  displ(w, 0, 5, 'x', 7);
  // A read outside the window gives a blank in attribute 7 instead of a screen cell.
  EXPECT_EQ(dget(w, 10, 0), uint16_t(0x0720));
  std::vector<uint16_t> after = Screen();
  for (int i = 0; i < 80 * 25; ++i)
    if (i != 21 * 80 + 78 && i != 21 * 80 + 79) {
      EXPECT_EQ(after[i], shown[i]) << i;
    }
  hide_window(w);
  // Text written while hidden must not reach the screen, even when far wider than the window.
  wprintc(w, 1, "a text far wider than this small window");
  wclose(w);
  EXPECT_EQ(Screen(), before);
}

// Opens and shows a 40 x 12 window with border and shadow before each test. Current reads the
// index of the gadget that has the focus.
class Gadgets : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    w = wopen(0, 0, 40, 12, 15, 1, 1, 1);
    display_window(w);
  }
  void TearDown() override {
    wclose(w);
    Windows::TearDown();
  }
  int Current() { return w->citem; }
  WINDOW* w = nullptr;
};

TEST_F(Gadgets, MenuColours) {
  static char a[] = "Alpha", b[] = "Beta", c[] = "Gamma";
  wadd_menu_gadget(w, 1, 1, a, 1);
  wadd_menu_gadget(w, 1, 2, b, 0);
  wadd_menu_gadget(w, 1, 3, c, 1);
  // Key 0 only draws the gadgets and gives the focus to the first active one.
  window_process(w, 0);
  // Centred at (37 - 5) / 2 + 1 = 17: current white on grey, inactive dimmed, active plain.
  EXPECT_EQ(Char(17, 1), 'A');
  EXPECT_EQ(Attr(17, 1), 0x7F);
  EXPECT_EQ(Attr(18, 2), 0x18);  // 15 / 2 + 1 = 8 on blue
  EXPECT_EQ(Attr(17, 3), 0x1F);
  window_process(w, KEY_DOWN);  // skips the inactive one
  EXPECT_EQ(Current(), 2);
  EXPECT_EQ(Attr(17, 1), 0x1F);
  EXPECT_EQ(Attr(17, 3), 0x7F);
  window_process(w, KEY_PAD_DOWN);  // wraps
  EXPECT_EQ(Current(), 0);
  window_process(w, KEY_PAD_UP);
  EXPECT_EQ(Current(), 2);
  // Enter sets the current entry's value to 1; the other entries keep 0.
  window_process(w, KEY_ENTER);
  EXPECT_EQ(w->gadgets[2].value, 1);
  EXPECT_EQ(w->gadgets[0].value, 0);
  window_process(w, KEY_ESC | KEY_SHIFTED);  // no character, no move
  EXPECT_EQ(Current(), 2);
}

// Keys are passed as scan codes. From "None", each "s" moves to the next active entry starting
// with s: 1, then 3 past the inactive 2, then 4, then wrapping to 1.
TEST_F(Gadgets, HotKeysCycleFromTheCurrentEntry) {
  static char n[] = "None", sb[] = "Sound Blaster", sbp[] = "Sound Blaster Pro",
              sb16[] = "Sound Blaster 16/AWE32", sm[] = "Sound Master II", ex[] = "Exit";
  wadd_menu_gadget(w, 1, 1, n, 1);
  wadd_menu_gadget(w, 1, 2, sb, 1);
  wadd_menu_gadget(w, 1, 3, sbp, 0);
  wadd_menu_gadget(w, 1, 4, sb16, 1);
  wadd_menu_gadget(w, 1, 5, sm, 1);
  wadd_menu_gadget(w, 1, 6, ex, 1);
  window_process(w, 0);
  const int s = 0x1F;  // "s"
  std::vector<int> visited;
  for (int i = 0; i < 4; ++i) {
    window_process(w, s);
    visited.push_back(Current());
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 3, 4, 1}));
  window_process(w, 0x12 | KEY_SHIFTED);  // "E"
  EXPECT_EQ(Current(), 5);
  window_process(w, 0x2D);  // "x": no entry, stays
  EXPECT_EQ(Current(), 5);
  EXPECT_EQ(w->gadgets[5].value, 0);  // a hot key does not choose
}

// Leading blanks are skipped when matching, so "3" finds "  330", and "2" from there wraps to 0,
// then moves on to 1.
TEST_F(Gadgets, DigitHotKeysOverBlankLedEntries) {
  static char p1[] = "  220", p2[] = "  240", p3[] = "  330";
  wadd_menu_gadget(w, 1, 1, p1, 1);
  wadd_menu_gadget(w, 1, 2, p2, 1);
  wadd_menu_gadget(w, 1, 3, p3, 1);
  window_process(w, 0);
  window_process(w, 0x04);  // "3"
  EXPECT_EQ(Current(), 2);
  window_process(w, 0x03);  // "2"
  EXPECT_EQ(Current(), 0);
  window_process(w, 0x03);
  EXPECT_EQ(Current(), 1);
}

TEST_F(Gadgets, InputBox) {
  char text[16] = "blaster";
  wadd_inputbox_gadget(w, 2, 2, 10, text);
  // Attribute 0x03 marks a field without the focus; key -1 gives it the focus without editing.
  EXPECT_EQ(Attr(2, 2), 0x03);  // not current
  window_process(w, -1);
  EXPECT_EQ(Attr(2, 2), 0x70);  // current and untouched
  EXPECT_EQ(Attr(11, 2), 0x07);  // the rest of the field
  window_process(w, 0x1F);  // "s" replaces the untouched text
  EXPECT_STREQ(text, "s");
  EXPECT_EQ(Attr(2, 2), 0x07);
  EXPECT_EQ(Char(3, 2), ' ');
  // The two bytes at 0x450 hold the cursor position, column then row: column 3 is just after the
  // "s" typed at column 2.
  const uint8_t* cursor = DpmiFirstMegabyte() + 0x450;
  EXPECT_EQ(cursor[0], 3);
  EXPECT_EQ(cursor[1], 2);
  // The field is 10 wide, so after "s" only nine "a" fit and the remaining presses are ignored.
  for (int i = 0; i < 12; ++i) window_process(w, 0x1E);  // "a" up to the limit
  EXPECT_STREQ(text, "saaaaaaaaa");
  window_process(w, KEY_BACKSP);
  EXPECT_STREQ(text, "saaaaaaaa");

  // Backspace right after the focus shortens the old text.
  char second[16] = "voodoo";
  wadd_inputbox_gadget(w, 2, 4, 10, second);
  // Moving the focus to the second box starts it untouched, yet Backspace and the pad's Left key
  // both delete its last character instead of clearing it.
  window_process(w, KEY_DOWN);
  EXPECT_EQ(Current(), 1);
  window_process(w, KEY_BACKSP);
  EXPECT_STREQ(second, "voodo");
  window_process(w, KEY_PAD_LEFT);
  EXPECT_STREQ(second, "vood");
  window_process(w, 0x1E);
  EXPECT_STREQ(second, "vooda");
}

TEST_F(Gadgets, TheTwentyFifthGadgetStopsTheProgram) {
  static char item[] = "Item";
  // After 23 entries, a 24th still fits; the 25th fails the MAX_GADGETS assertion and ends the
  // process, which EXPECT_DEATH checks in a child.
  for (int i = 0; i < 24 - 1; ++i) wadd_menu_gadget(w, 1, 1, item, 1);
  EXPECT_EQ(w->ngadgets, 23);
  wadd_menu_gadget(w, 1, 1, item, 1);  // 24 fit
  EXPECT_DEATH(wadd_menu_gadget(w, 1, 1, item, 1),
               "Assertion failed: wnd->ngadgets < MAX_GADGETS");
}

// wdeinit writes the closing text on a blank screen in attribute 7 and leaves the cursor at column
// 1, row 10.
TEST_F(Windows, ClosingScreen) {
  wdeinit();
  EXPECT_EQ(Text(0, 0, 15), "Marvendal Setup");
  EXPECT_EQ(Text(0, 3, 20), "Marvendal PC Version");
  EXPECT_EQ(Text(0, 6, 26), "Type ./tarvelon to run Mar");
  EXPECT_EQ(Char(0, 2), ' ');
  EXPECT_EQ(Attr(40, 12), 7);
  const uint8_t* cursor = DpmiFirstMegabyte() + 0x450;
  EXPECT_EQ(cursor[0], 1);
  EXPECT_EQ(cursor[1], 10);
}

}  // namespace
