// Whether the texts of an open window fit the boxes they are drawn in, as a player reads them:
// no word is broken across two lines, a button's text stays on one line on the button's face,
// off its outer line and bevel at the sides with two pixels to spare, a label of fixed height
// holds all its lines, a text stays inside its parent and clear of the window's edges, no text
// that wraps runs into another text by as much as one row of ink, a paragraph (or a line that
// stands alone across its box) is not set flush right, two texts on one line keep at least a
// blank between them,
// no text runs under a button, an edit field or a number field's arrows beside it, no view or
// picture is drawn over a text, no control lies on another, a button lies whole inside the box
// that holds it, a text keeps clear of the rules drawn beside, above and below it, and the
// window lies inside the screen with its title strip and close box; a text drawn over a box (the
// map's help bar) stays whole inside it. Each fault comes back as a line naming the text and
// where it is.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/draw_prims.h"
#include "engine/spinner.h"
#include "engine/font.h"
#include "engine/scroll_pane.h"
#include "engine/window.h"

// Pixels a text keeps from its window's left and right edges, and the more that a text on one
// line keeps from either edge: closer, it touches the frame.
constexpr int kTextEdgeMargin = 2;
constexpr int kLineStartMargin = 4;
// Blank pixels between a text and the lines of a frame drawn round it.
constexpr int kFrameMargin = 6;

// The bounds of a text laid out at (x, y) within the width, and whether a line of it breaks
// inside a word (a word wider than the width).
struct TextFit {
  Rect bounds;
  bool brokenWord = false;
};

inline TextFit MeasureTextFit(const std::string& text, int style, int x, int y, int32_t width) {
  TextFit fit;
  TextBlock b{int16_t(x), int16_t(y), width, 239, uint8_t(style), text.c_str()};
  fit.bounds = *MeasureText(&b);
  FontStyle(style);
  for (const char* line = text.c_str(); line && *line;) {
    const char* brk = FindLineBreak(line, width);
    if (!brk || *brk == 0 || brk == line) break;
    if (uint8_t(brk[-1]) > ' ') fit.brokenWord = true;
    line = brk;
  }
  return fit;
}

// Pixels from a button's outer edge to its text: past the outer line (1) and the bevel (2),
// two blank pixels of the face, so that the text does not fill the face from edge to edge.
constexpr int kButtonTextMargin = 5;
// Toggles, drop-downs and lists draw no raised face round their text: a line and three blank
// pixels, so that the text does not stand against the line.
constexpr int kToggleTextMargin = 4;

// The width of a blank in the style: two texts on one line closer than that read as one.
inline int SpaceWidth(int style) {
  return RectWidth(MeasureTextFit("i i", style, 0, 0, 10000).bounds) -
         RectWidth(MeasureTextFit("ii", style, 0, 0, 10000).bounds);
}

// Where the text's first visible character starts: blanks at its start draw nothing.
inline int LeadingBlankWidth(const std::string& text, int style) {
  const size_t first = text.find_first_not_of(' ');
  if (first == 0 || first == std::string::npos) return 0;
  return RectWidth(MeasureTextFit(text.substr(0, first) + "i", style, 0, 0, 10000).bounds) -
         RectWidth(MeasureTextFit("i", style, 0, 0, 10000).bounds);
}

// The rows of the text's line (from the line's top) that its glyphs ink, first and one past the
// last; {0, 0} for a text without ink. Read from the font's glyph bitmap, as the glyphs are drawn.
inline std::pair<int, int> InkRows(const std::string& text, int style) {
  const uint8_t* record = FontStyle(style);
  if (!record) return {0, 0};
  const int stride = int(int16_t(record[4] | record[5] << 8)), cellHeight = record[6];
  auto column = [&](int c) { return int(int16_t(record[521 + 2 * c] | record[522 + 2 * c] << 8)); };
  int top = cellHeight, bottom = 0;
  for (unsigned char c : text)
    for (int row = 0; row < cellHeight; ++row)
      for (int bit = column(c); bit < column(c + 1); ++bit)
        if (record[kFontHeadBytes + row * stride + (bit >> 3)] & (0x80 >> (bit & 7))) {
          top = std::min(top, row);
          bottom = std::max(bottom, row + 1);
        }
  return top < bottom ? std::pair{top, bottom} : std::pair{0, 0};
}

// Two rectangles share more than the border pixels that stacked buttons may share.
inline bool Overlaps(const Rect& a, const Rect& b) {
  const Rect both = RectIntersect(a, b);
  return !RectIsEmpty(both) && RectWidth(both) > 2 && RectHeight(both) > 2;
}

// Whether something stands on the one-line text's line past the end of its box: a text, a
// control or a box that the text is set flush right against.
inline bool EndsAgainstANeighbour(WindowObject* parent, Label* label, const Rect& line) {
  for (WindowObject* c = parent->firstChild; c; c = c->nextSibling) {
    if (c == label) continue;
    if (auto* other = dynamic_cast<Label*>(c); other && (!other->hasText || other->labelText.empty())) continue;
    const Rect& r = c->rect;
    if (r.y1 < line.y2 && line.y1 < r.y2 && r.x1 >= label->rect.x2) return true;
  }
  return false;
}

inline std::string DescribeText(const std::string& where, WindowObject* o, const std::string& text) {
  return where + ": '" + text + "' at " + std::to_string(o->rect.x1) + "," + std::to_string(o->rect.y1);
}

// The faults of the texts under the object (its rectangle in its parent's coordinates).
inline void CollectTextFaults(WindowObject* parent, const std::string& where, bool topLevel,
                              std::vector<std::string>* faults) {
  const int width = RectWidth(parent->rect), height = RectHeight(parent->rect);
  struct Placed {
    Rect rect;
    std::string what;
    WindowObject* object;
    bool wrapped = false;
    int style = 0;
    Rect drawn{};  // from the first to the last visible character
    Rect tail{};   // the ink of the lines it wraps onto; empty on one line
  };
  std::vector<Placed> texts;
  std::vector<Placed> controls;  // buttons, edit fields and number fields' arrows
  // A control lies on none placed before it.
  auto place = [&](const Rect& r, const std::string& what, WindowObject* object) {
    for (const Placed& other : controls)
      if (Overlaps(r, other.rect)) faults->push_back(what + " overlaps the control " + other.what);
    controls.push_back({r, what, object});
  };
  std::vector<Rect> frames;  // drawn boxes that hold texts
  std::vector<Placed> others;  // controls that draw over their place: views, pictures
  for (WindowObject* c = parent->firstChild; c; c = c->nextSibling) {
    if (dynamic_cast<BoxControl*>(c)) frames.push_back(c->rect);
    else if (!dynamic_cast<Label*>(c) && !dynamic_cast<Button*>(c) && !dynamic_cast<EditField*>(c) &&
             !dynamic_cast<LineControl*>(c) && !c->firstChild)
      others.push_back({c->rect, DescribeText(where, c, "control"), c});
  }
  // Scrolled contents may run past their pane; only a window's own texts must lie inside it.
  auto within = [&](const Rect& t, const std::string& what) {
    if (!topLevel) return;
    if (t.x1 < kTextEdgeMargin) faults->push_back("on the left edge: " + what);
    if (t.x2 > width - kTextEdgeMargin) faults->push_back("past the right edge: " + what);
    if (t.y2 > height) faults->push_back("below the bottom: " + what);
  };
  for (WindowObject* c = parent->firstChild; c; c = c->nextSibling) {
    const Rect& r = c->rect;
    if (auto* label = dynamic_cast<Label*>(c)) {
      if (!label->hasText || label->labelText.empty()) continue;
      const std::string what = DescribeText(where, c, label->labelText);
      const TextFit fit = MeasureTextFit(label->labelText, label->style, r.x1, r.y1, label->width);
      if (RectIsEmpty(fit.bounds)) continue;
      if (fit.brokenWord) faults->push_back("a word breaks: " + what);
      // A paragraph, or a line standing alone as one does (a text across half its window or
      // more), reads from the left or about its middle: flush right, its lines start each at
      // another place, away from the buttons at the box's left. A label that ends against what
      // stands right of it on its line (a value, a field, a check box) is set flush right to it.
      if (topLevel && 2 * label->width >= width && (label->style & kAlignMask) == kAlignRight &&
          (RectHeight(fit.bounds) > FontLineHeight(label->style) || !EndsAgainstANeighbour(parent, label, fit.bounds)))
        faults->push_back("a paragraph flush right: " + what);
      if (dynamic_cast<FixedLabel*>(c) && fit.bounds.y2 > r.y2) faults->push_back("cut at the bottom: " + what);
      within(fit.bounds, what);
      const int lead = LeadingBlankWidth(label->labelText, label->style);
      const bool oneLine = RectHeight(fit.bounds) <= FontLineHeight(label->style);
      if (topLevel && oneLine && fit.bounds.x1 + lead < kLineStartMargin && fit.bounds.x1 >= kTextEdgeMargin)
        faults->push_back("on the left edge: " + what);
      if (topLevel && oneLine && fit.bounds.x2 > width - kLineStartMargin && fit.bounds.x2 <= width - kTextEdgeMargin)
        faults->push_back("past the right edge: " + what);
      // A text that starts inside a frame ends inside it, clear of its lines.
      for (const Rect& f : frames)
        if (r.x1 > f.x1 && r.x1 < f.x2 && r.y1 > f.y1 && r.y1 < f.y2 &&
            (fit.bounds.x2 > f.x2 - 1 - kFrameMargin || fit.bounds.y2 > f.y2 - 1 - kFrameMargin))
          faults->push_back("runs onto its frame: " + what);
      // A text that wraps runs with its ink (its first line's top to its last line's foot) into
      // no other text's ink, nor another text into its lines.
      Rect ink = fit.bounds;
      const auto [inkTop, inkBottom] = InkRows(label->labelText, label->style);
      if (inkTop < inkBottom) {
        ink.y1 = int16_t(fit.bounds.y1 + inkTop);
        ink.y2 = int16_t(fit.bounds.y2 - FontLineHeight(label->style) + inkBottom);
        const bool wrapped = RectHeight(fit.bounds) > FontLineHeight(label->style);
        // The lines a text wraps onto share not one row of ink with another text: a second line
        // whose letters run into the next row's reads as one jumble. (Its first line stands to
        // the rows above as a line of one does.)
        Rect tail{};
        if (wrapped) {
          tail = ink;
          tail.y1 = int16_t(fit.bounds.y1 + FontLineHeight(label->style) + inkTop);
        }
        auto into = [](const Rect& a, const Rect& b) { return !RectIsEmpty(a) && !RectIsEmpty(RectIntersect(a, b)); };
        for (const Placed& other : texts)
          if ((wrapped && (Overlaps(ink, other.rect) || into(tail, other.rect))) || into(other.tail, ink))
            faults->push_back(what + " runs into the text " + other.what);
        Rect drawn = ink;  // blanks at either end draw nothing
        drawn.x1 = int16_t(drawn.x1 + LeadingBlankWidth(label->labelText, label->style));
        const size_t last = label->labelText.find_last_not_of(' ');
        if (last != std::string::npos && last + 1 < label->labelText.size())
          drawn.x2 = int16_t(drawn.x2 - (RectWidth(MeasureTextFit(label->labelText, label->style, 0, 0, 10000).bounds) -
                                         RectWidth(MeasureTextFit(label->labelText.substr(0, last + 1), label->style, 0, 0, 10000).bounds)));
        texts.push_back({ink, what, c, wrapped, label->style, drawn, tail});
        // A view or picture drawn over the text's place cuts its ink.
        for (const Placed& other : others)
          if (!RectIsEmpty(RectIntersect(ink, other.rect))) faults->push_back("cut by a control: " + what);
      }
      if (auto* spinner = dynamic_cast<NumberSpinner*>(c)) {
        Rect arrows = spinner->upArrow;
        RectUnion(&arrows, &spinner->downArrow);
        place(arrows, "the arrows of " + what, c);
      }
      continue;
    }
    auto* button = dynamic_cast<Button*>(c);
    if (button && !button->label.empty() && !dynamic_cast<CheckBox*>(c)) {
      const std::string what = DescribeText(where, c, button->label);
      const int margin = dynamic_cast<ToggleButton*>(c) ? kToggleTextMargin : kButtonTextMargin;
      // Laid out as the button draws it: one pixel in from its sides, centred in its height.
      const int lineTop = r.y1 + 1 + ((RectHeight(r) - 2) / 2 - FontLineHeight(button->style) / 2 + 1);
      const TextFit fit = MeasureTextFit(button->label, button->style, r.x1 + 1, lineTop, RectWidth(r) - 2);
      const TextFit line = MeasureTextFit(button->label, button->style, 0, 0, 10000);
      const std::string widths = " (" + std::to_string(RectWidth(line.bounds)) + " pixels in " +
                                 std::to_string(RectWidth(r) - 2 * margin) + ")";
      const auto [inkTop, inkBottom] = InkRows(button->label, button->style);
      if (RectHeight(fit.bounds) > FontLineHeight(button->style))
        faults->push_back("wraps in its button: " + what + widths);
      else if (RectWidth(line.bounds) > RectWidth(r) - 2 * margin || fit.bounds.x1 < r.x1 + 1 ||
               fit.bounds.x2 > r.x2 - 1)
        faults->push_back("runs onto its button's sides: " + what + widths);
      // A button standing inside a frame keeps its text clear of the frame's lines, as a label does.
      for (const Rect& f : frames)
        if (r.x1 > f.x1 && r.x1 < f.x2 && r.y1 > f.y1 && r.y1 < f.y2 && fit.bounds.x2 > f.x2 - 1 - kFrameMargin)
          faults->push_back("runs onto its frame: " + what);
      // Its glyphs' ink stays on the button's face, inside the outer line.
      if (inkTop < inkBottom && (lineTop + inkTop < r.y1 + 1 || lineTop + inkBottom > r.y2 - 1))
        faults->push_back("taller than its button: " + what + " (" + std::to_string(inkBottom - inkTop) +
                          " rows in " + std::to_string(RectHeight(r) - 2) + ")");
    }
    if (button) place(r, DescribeText(where, c, button->label), c);
    // A button reaching past its box is cut where the box ends: a sliver, or no label at all
    // (beyond the border pixels a button may share with the box's edge). Rows of a scrolled pane
    // run past it on purpose.
    if (button && !dynamic_cast<ScrollPane*>(parent) &&
        (r.x1 < -2 || r.y1 < -2 || r.x2 > width + 2 || r.y2 > height + 2))
      faults->push_back("cut by its box: " + DescribeText(where, c, button->label));
    if (auto* field = dynamic_cast<EditField*>(c)) place(r, DescribeText(where, c, field->buffer), c);
    CollectTextFaults(c, where, false, faults);
  }
  // Two texts on one line with less than a blank between them read as one ("Bonus Summe").
  for (const Placed& a : texts)
    for (const Placed& b : texts) {
      if (&a == &b || a.wrapped || b.wrapped || a.drawn.x1 >= b.drawn.x1)
        continue;
      const bool sameLine = std::abs(a.object->rect.y1 - b.object->rect.y1) <= 3;
      if (sameLine && a.drawn.x2 <= b.drawn.x1 + 1 && b.drawn.x1 - a.drawn.x2 < SpaceWidth(a.style))
        faults->push_back(a.what + " runs together with " + b.what);
    }
  for (const Placed& text : texts)
    for (const Placed& control : controls)
      if (text.object != control.object && Overlaps(text.rect, control.rect))
        faults->push_back(text.what + " runs under the control " + control.what);
}

// Blank pixels between a text and a rule drawn beside it (a column's line), and the blank rows
// between a text and a rule drawn above or below it (a heading's underline).
constexpr int kRuleMargin = 6;
constexpr int kLevelRuleMargin = 1;

// The rules drawn in a window, on the screen: upright ones and level ones.
struct Rules {
  std::vector<Rect> upright, level;
};

// The screen rectangles of the rules and of the texts' ink under the object, whose children
// start at `at` on the screen.
inline void CollectRulesAndInk(WindowObject* o, Point at, Rules* rules,
                               std::vector<std::pair<Rect, std::string>>* inks, const std::string& where) {
  for (WindowObject* c = o->firstChild; c; c = c->nextSibling) {
    if (auto* line = dynamic_cast<LineControl*>(c)) {
      if (line->p1.x == line->p2.x) rules->upright.push_back(OffsetRect(c->rect, at.x, at.y));
      else if (line->p1.y == line->p2.y) rules->level.push_back(OffsetRect(c->rect, at.x, at.y));
    } else if (auto* label = dynamic_cast<Label*>(c); label && label->hasText && !label->labelText.empty()) {
      const TextFit fit = MeasureTextFit(label->labelText, label->style, c->rect.x1, c->rect.y1, label->width);
      const auto [inkTop, inkBottom] = InkRows(label->labelText, label->style);
      if (!RectIsEmpty(fit.bounds) && inkTop < inkBottom) {
        Rect ink = fit.bounds;
        // Blanks before a text leave its first line's start blank; the lines below start at the left.
        if (RectHeight(fit.bounds) <= FontLineHeight(label->style))
          ink.x1 = int16_t(ink.x1 + LeadingBlankWidth(label->labelText, label->style));
        ink.y1 = int16_t(ink.y1 + inkTop);
        ink.y2 = int16_t(fit.bounds.y2 - FontLineHeight(label->style) + inkBottom);
        inks->push_back({OffsetRect(ink, at.x, at.y), DescribeText(where, c, label->labelText)});
      }
    }
    const Point inner = c->GetPosition();
    CollectRulesAndInk(c, OffsetPoint(at, inner.x, inner.y), rules, inks, where);
  }
}


// The faults of the window's place: it lies inside the screen, and so do its title strip and its
// close box, which a window pushed up past the top or out at a side half hides.
inline std::vector<std::string> PlacementFaults(Window* w, const std::string& where) {
  std::vector<std::string> faults;
  const Rect& r = w->rect;
  const std::string place = where + ": window at " + std::to_string(r.x1) + "," + std::to_string(r.y1) + " to " +
                            std::to_string(r.x2) + "," + std::to_string(r.y2);
  auto onScreen = [](const Rect& a) { return a.x1 >= 0 && a.y1 >= 0 && a.x2 <= kScreenWidth && a.y2 <= kScreenHeight; };
  if (!onScreen(r)) faults.push_back("off the screen: " + place);
  if (WindowObject* close = w->cancelButton; close && !onScreen(WinRectToScreen(close, close->rect)))
    faults.push_back("its close box off the screen: " + place);
  return faults;
}

// The faults of every text in the window, and of its place on the screen.
inline std::vector<std::string> TextFaults(Window* w, const std::string& where) {
  std::vector<std::string> faults = PlacementFaults(w, where);
  CollectTextFaults(w, where, true, &faults);
  // A text beside an upright rule keeps a margin from it, as from a frame; a text above or
  // below a level rule (its lines wrapped down onto it, or set on it) keeps a blank row.
  Rules rules;
  std::vector<std::pair<Rect, std::string>> inks;
  CollectRulesAndInk(w, Point{w->rect.x1, w->rect.y1}, &rules, &inks, where);
  for (const auto& [ink, what] : inks) {
    for (const Rect& rule : rules.upright)
      if (ink.y1 < rule.y2 && rule.y1 < ink.y2 &&
          ((ink.x1 >= rule.x2 && ink.x1 - rule.x2 < kRuleMargin) ||
           (ink.x2 <= rule.x1 && rule.x1 - ink.x2 < kRuleMargin)))
        faults.push_back("close to a rule: " + what);
    for (const Rect& rule : rules.level)
      if (ink.x1 < rule.x2 && rule.x1 < ink.x2 && ink.y1 < rule.y2 + kLevelRuleMargin &&
          rule.y1 < ink.y2 + kLevelRuleMargin)
        faults.push_back("runs onto a rule: " + what);
  }
  return faults;
}

// The faults of the texts a display object draws over its box (the map's help bar): each text,
// laid out at its width as it is drawn, lies whole inside the box drawn before it, with no word
// broken. A text past the box's foot is a line the player does not see.
inline std::vector<std::string> DrawnTextFaults(const DisplayObject* o, const std::string& where) {
  std::vector<std::string> faults;
  Rect box{0, 0, 0, 0};
  for (const DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p)) {
    if (p->kind == kPrimBox) box = Rect{p->box.x1, p->box.y1, p->box.x2, p->box.y2};
    if (p->kind != kPrimText) continue;
    const std::string text = PrimTextOf(p);
    const TextFit fit = MeasureTextFit(text, p->text.style, p->text.x, p->text.y, p->text.width);
    const std::string what = where + ": '" + text + "'";
    if (fit.brokenWord) faults.push_back("a word breaks: " + what);
    if (RectIsEmpty(fit.bounds)) continue;
    const int lineWidth = RectWidth(MeasureTextFit(text, p->text.style, 0, 0, 10000).bounds);
    if (fit.bounds.y2 > box.y2 || fit.bounds.x2 > box.x2 || fit.bounds.x1 < box.x1 || fit.bounds.y1 < box.y1)
      faults.push_back("cut by its box: " + what + " (" + std::to_string(RectHeight(fit.bounds)) + " rows in " +
                       std::to_string(RectHeight(box)) + "; " + std::to_string(lineWidth) + " pixels on one line, " +
                       std::to_string(p->text.width) + " wide)");
  }
  return faults;
}
