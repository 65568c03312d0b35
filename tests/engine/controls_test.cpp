/*
 * Tests the window controls, labels, gauges, lines, edit fields and images, each made with a
 * WinAdd function inside the 400 by 300 window that the Controls fixture opens for every test.
 * Edit fields are driven key by key through HandleKey, whose result says whether the key was
 * taken, and checked through their buffer, selection and caret. Drawing is checked by rendering
 * the window tree with WinUpdateAll and WinDrawAll into the back surface and comparing CRCs of
 * screen regions. The caret test moves a test clock so the blink follows the BIOS tick count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls.h"
#include "engine/sprite_groups.h"
#include "engine/timebase.h"
#include "engine/window.h"
#include "tests/support/window_fixture.h"

namespace {
// Extended key codes handed to HandleKey, named for the keys the edit cases treat them as;
// ExtendedKey keeps them apart from typed characters.
constexpr int32_t kLeft = ExtendedKey(0x4B), kRight = ExtendedKey(0x4D), kHome = ExtendedKey(0x47),
                  kEnd = ExtendedKey(0x4F), kDelete = ExtendedKey(0x53), kUp = ExtendedKey(0x48),
                  kDown = ExtendedKey(0x50);

class Controls : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // A fresh parent window per test at (20, 20), made after the base SetUp has readied the window
    // system.
    window_ = WinNewWindow(20, 20, 400, 300, 215, 0, nullptr);
  }
  Window* window_ = nullptr;
};

TEST_F(Controls, AnAutomaticWidthLabelReachesItsParentsRightEdgeOrTheScreens) {
  WindowObject* box = WinAddBox(window_, Rect{0, 0, 200, 50}, 215, 129);
  // With AutoWidth a label runs from its x of 10 to its parent's right edge: 200 - 10 = 190 inside
  // the box, and 640 - 10 = 630 with no parent, the screen's width.
  EXPECT_EQ(WinAddLabel(box, "x", 0, 239, 10, 5, AutoWidth())->width, 190);
  Label* loose = WinAddLabel(nullptr, "x", 0, 239, 10, 5, AutoWidth());
  EXPECT_EQ(loose->width, 630);
  EXPECT_EQ(RectHeight(loose->rect), FontLineHeight(0));
  // A label without a parent belongs to no window, so it is freed here.
  delete loose;
  // Unlike a label, an edit field needs a parent; without one none is made.
  EXPECT_EQ(WinAddEditField(nullptr, "x", 0, 239, 10, 0, 0, 50, nullptr, 0), nullptr);
}

TEST_F(Controls, AGaugeIsDirtyOnlyWhenItsFilledWidthChanges) {
  auto* g = new Gauge(window_, 10, 10, 100, 8, 52);
  WinGaugeSetMax(g, 1000);
  struct Step {
    int32_t value;
    bool dirty;
    int32_t fill;
  };
  // The fill is value * 100 / 1000 with the fraction dropped: 50, 51 and 59 all give 5 pixels, so
  // only the first of them dirties the gauge, 60 gives 6, values over the maximum fill all 100
  // pixels and negative ones 0.
  const Step steps[] = {{50, true, 5}, {51, false, 5}, {59, false, 5}, {60, true, 6},
                        {5000, true, 100}, {-4, true, 0}};
  for (const Step& s : steps) {
    // Cleared before each step so only that step's change shows.
    g->dirty = 0;
    WinGaugeSetValue(g, s.value);
    EXPECT_EQ(g->dirty, s.dirty) << s.value;
    EXPECT_EQ(g->FillWidth(), s.fill) << s.value;
  }
  // Large values do not overflow the width computation.
  auto* wide = new Gauge(window_, 10, 30, 200, 8, 52);
  // 1000000000 times the 200-pixel width would overflow 32 bits, yet the fill comes out as half,
  // 100.
  WinGaugeSetMax(wide, 2000000000);
  WinGaugeSetValue(wide, 1000000000);
  EXPECT_EQ(wide->FillWidth(), 100);
  // A maximum below the value becomes the value; 0 or less becomes 1.
  WinGaugeSetMax(wide, 5);
  EXPECT_EQ(wide->max, 1000000000);
  WinGaugeSetValue(wide, 0);
  WinGaugeSetMax(wide, -3);
  EXPECT_EQ(wide->max, 1);
}

TEST_F(Controls, ALineCoversBothEndsAndIsNeverEmpty) {
  LineControl* l = WinAddLine(window_, 30, 10, 5, 10, 239);
  // A line from x 30 back to x 5 is ordered into a rect from 5 to 30, one pixel high at y 10 to
  // 11, so even a flat line covers a row.
  EXPECT_TRUE(SameRect(l->rect, Rect{5, 10, 30, 11}));
}

// One key sequence: the field's start, each key with the HandleKey result it should give (1 taken,
// 0 passed on), and the text, selection and caret after all of them.
struct EditCase {
  const char* name;
  const char* initial;
  int32_t maxLength;
  bool identifierOnly;
  std::vector<int32_t> keys;
  std::vector<int> handled;
  const char* text;
  int32_t selStart, selEnd, caret;
};

TEST_F(Controls, EditFieldKeysFollowTheEditingRules) {
  // A new field starts with all its text selected, as the Up and Down case shows with its 0 to 2
  // selection, so a typed key replaces it; Left collapses "abc" 0 to 3 to a caret at 2, so 'x'
  // gives "abxc", and at the maximum length the selection is deleted but the key is not inserted.
  const EditCase cases[] = {
      {"typing replaces the selected text", "abc", 10, false, {'x'}, {1}, "x", 1, 1, 1},
      {"at the maximum a key only deletes the selection", "abcd", 4, false, {'x'}, {1}, "", 0, 0, 0},
      {"Left collapses the selection and moves left of its end", "abc", 10, false, {kLeft, 'x'},
       {1, 1}, "abxc", 3, 3, 3},
      {"Right at the end stays", "ab", 10, false, {kRight, kRight}, {1, 1}, "ab", 2, 2, 2},
      {"Home then insert", "ab", 10, false, {kHome, 'x'}, {1, 1}, "xab", 1, 1, 1},
      {"Backspace deletes the selection only", "abc", 10, false, {8}, {1}, "", 0, 0, 0},
      {"Backspace and Delete", "abcd", 10, false, {kEnd, 8, kHome, kDelete}, {1, 1, 1, 1}, "bc",
       0, 0, 0},
      {"Delete at the end does nothing but is taken", "ab", 10, false, {kEnd, kDelete}, {1, 1},
       "ab", 2, 2, 2},
      {"a full field drops characters", "", 3, false, {'a', 'b', 'c', 'd'}, {1, 1, 1, 1}, "abc",
       3, 3, 3},
      {"an identifier field refuses a blank", "", 10, true, {'a', ' ', '_', '1', '-'},
       {1, 0, 1, 1, 0}, "a_1", 3, 3, 3},
      {"Up, Down and function keys are taken", "ab", 10, false, {kUp, kDown, ExtendedKey(0x3B)},
       {1, 1, 1}, "ab", 0, 2, 2},
      {"Enter, Esc and Tab go on to the window", "ab", 10, false, {13, 27, 9}, {0, 0, 0}, "ab", 0,
       2, 2},
      {"an accented letter is typed", "", 10, false, {0x8E}, {1}, "\x8E", 1, 1, 1},
  };
  for (const EditCase& c : cases) {
    EditField* f = WinAddEditField(window_, c.initial, 0, 239, c.maxLength, 10, 10, 300, nullptr, 0);
    // Set after creation, so it affects only the keys that follow.
    f->identifierOnly = c.identifierOnly;
    for (size_t i = 0; i < c.keys.size(); ++i)
      EXPECT_EQ(f->HandleKey(c.keys[i], 0), c.handled[i]) << c.name << " key " << i;
    EXPECT_EQ(f->buffer, c.text) << c.name;
    EXPECT_EQ(f->selStart, c.selStart) << c.name;
    EXPECT_EQ(f->selEnd, c.selEnd) << c.name;
    EXPECT_EQ(f->caret, c.caret) << c.name;
  }
}

TEST_F(Controls, TextThatNoLongerFitsOneLineIsUndone) {
  // A 40-pixel field can hold far fewer than 50 W's: each key that would push the text past one
  // line is undone, so the text stays within the inner width (rect width less 2) and the caret
  // stays at its end.
  EditField* f = WinAddEditField(window_, "", 0, 239, 200, 10, 10, 40, nullptr, 0);
  for (int i = 0; i < 50; ++i) f->HandleKey('W', 0);
  ASSERT_GT(f->buffer.size(), 0u);
  ASSERT_LT(f->buffer.size(), 50u);
  TextBlock b{0, 0, f->width, 239, 0, f->buffer.c_str()};
  const Rect* m = MeasureText(&b);
  EXPECT_LE(m->x2 - m->x1, RectWidth(f->rect) - 2);
  EXPECT_EQ(f->caret, int32_t(f->buffer.size()));
}

// Fast typing must not turn a long word into a shorter one: once a letter is refused, a narrower
// one after it is refused too, and the focus frame turns red, until a letter is deleted.
TEST_F(Controls, ARefusedLetterShowsAndEveryLaterLetterIsRefusedUntilOneIsDeleted) {
  struct Case {
    const char* name;
    int32_t maxLength, width;
  } cases[] = {{"refused for width", 200, 40}, {"refused for length", 3, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditField* f = WinAddEditField(window_, "", 0, 239, c.maxLength, 10, 10, c.width, nullptr, 0);
    f->SetFocus(1);
    Rect r = WinRectToScreen(f, f->rect);
    // Renders everything and takes the CRC of the one-pixel column at the field's left edge, so a
    // change in the frame's colour changes the value.
    auto frame = [&] {
      WinUpdateAll();
      WinDrawAll(kBackSurface);
      return UiRegionCrc(kBackSurface, Rect{r.x1, r.y1, int16_t(r.x1 + 1), r.y2});  // the frame's left side
    };
    const uint32_t typing = frame();
    std::string before;
    // Types W until a key leaves the buffer as it was, the first refused letter; before then holds
    // the full text.
    do {
      before = f->buffer;
      f->HandleKey('W', 0);
    } while (f->buffer != before);
    // 'i' is narrower than 'W' but is still refused, though reported as taken, and the frame no
    // longer looks as it did while typing.
    EXPECT_EQ(f->HandleKey('i', 0), 1);
    EXPECT_EQ(f->buffer, before);
    EXPECT_EQ(f->caret, int32_t(before.size()));
    EXPECT_NE(frame(), typing);
    // Backspace removes a letter and ends the refusal, so the frame is back to its typing look and
    // the next 'i' takes the deleted W's place.
    f->HandleKey(8, 0);
    EXPECT_EQ(frame(), typing);
    f->HandleKey('i', 0);
    EXPECT_EQ(f->buffer, before.substr(0, before.size() - 1) + "i");
  }
}

TEST_F(Controls, TheChangeCallbackRunsAtCreationAndForEveryHandledKey) {
  static std::vector<std::string> seen;
  seen.clear();
  // A lambda without captures converts to the callback's function pointer, so it records into a
  // static vector: the buffer followed by the user value.
  auto record = [](EditField* f, int32_t user) { seen.push_back(f->buffer + std::to_string(user)); };
  EditField* f = WinAddEditField(window_, "ab", 0, 239, 10, 10, 10, 200, record, 4);
  EXPECT_EQ(seen, std::vector<std::string>{"ab4"});
  f->HandleKey('c', 0);
  f->HandleKey(13, 0);
  // 'c' replaced the selected "ab" and called back with "c4"; Enter is passed on to the window and
  // adds no entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"ab4", "c4"}));
}

TEST_F(Controls, AMaskedFieldShowsOneStarPerCharacterAndKeepsTheText) {
  EditField* masked = WinAddEditField(window_, "abc", 0, 239, 10, 10, 10, 100, nullptr, 0);
  masked->masked = 1;
  EditField* stars = WinAddEditField(window_, "***", 0, 239, 10, 10, 40, 100, nullptr, 0);
  WinAddBox(window_, Rect{0, 0, 1, 1}, 0, 0);  // a second child hands the focus round
  masked->SetFocus(0);
  stars->SetFocus(0);
  WinUpdateAll();
  WinDrawAll(kBackSurface);
  Rect a = WinRectToScreen(masked, masked->rect), b = WinRectToScreen(stars, stars->rect);
  // With the focus off both, masked "abc" must draw exactly like "***"; b is shifted to a's row so
  // both CRCs cover the same shape of pixels.
  EXPECT_EQ(UiRegionCrc(kBackSurface, a), UiRegionCrc(kBackSurface, OffsetRect(b, 0, a.y1 - b.y1)));
  EXPECT_EQ(masked->buffer, "abc");
}

TEST_F(Controls, AFocusedFieldsCaretBlinksWithTheBiosTicks) {
  EditField* f = WinAddEditField(window_, "abc", 0, 239, 10, 10, 10, 100, nullptr, 0);
  f->SetFocus(1);
  // End collapses the initial selection, so only the caret changes between frames.
  f->HandleKey(kEnd, 0);
  Rect r = WinRectToScreen(f, f->rect);
  std::vector<uint32_t> on, off;
  for (int i = 0; i < 12; ++i) {
    bool caretTime = (BiosTicks() & 4) != 0;
    WinUpdateAll();
    WinDrawAll(kBackSurface);
    EXPECT_EQ(f->dirty, 1);  // a focused field redraws itself every frame
    (caretTime ? on : off).push_back(UiRegionCrc(kBackSurface, r));
    // 55 ms is about one BIOS tick, so twelve frames step tick bit 2 through both values.
    AdvanceClockMs(55);
  }
  // Two looks only, with and without the caret, as tick bit 2 says.
  ASSERT_FALSE(on.empty());
  ASSERT_FALSE(off.empty());
  for (uint32_t c : on) EXPECT_EQ(c, on[0]);
  for (uint32_t c : off) EXPECT_EQ(c, off[0]);
  EXPECT_NE(on[0], off[0]);
}

}  // namespace

namespace {
TEST_F(Controls, AnImageHoldsOneUseOfItsSpriteWhileItLives) {
  constexpr SpriteId kSprite = MakeSpriteId(1, 1);
  int before = SpriteUseCount(kSprite);
  // Making the image takes one use of the sprite, and its rect at (30, 40) is 10 by 20.
  ImageControl* image = WinAddImage(window_, 30, 40, kSprite);
  EXPECT_EQ(SpriteUseCount(kSprite), before + 1);
  EXPECT_TRUE(SameRect(image->rect, Rect{30, 40, 40, 60}));
  // WinDeleteChild finds the child by id, so one is given; deleting it gives the sprite use back.
  image->id = 6;
  WinDeleteChild(window_, 6);
  EXPECT_EQ(SpriteUseCount(kSprite), before);
}
}  // namespace
