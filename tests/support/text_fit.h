// Whether the texts of an open window fit the boxes they are drawn in, as a player reads them:
// no word is broken across two lines, a button's text stays on one line inside the button, a
// label of fixed height holds all its lines, a text stays inside its parent and clear of the
// window's edges, and no text runs under a button or an edit field beside it, nor a button
// under another. Each fault comes back as a line naming the text and where it is.
#pragma once
#include <utility>
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/window.h"

// Pixels a text keeps from its window's left and right edges.
constexpr int kTextEdgeMargin = 2;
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

// Two rectangles share more than the border pixels that stacked buttons may share.
inline bool Overlaps(const Rect& a, const Rect& b) {
  const Rect both = RectIntersect(a, b);
  return !RectIsEmpty(both) && RectWidth(both) > 2 && RectHeight(both) > 2;
}

inline std::string DescribeText(const std::string& where, WindowObject* o, const std::string& text) {
  return where + ": '" + text + "' at " + std::to_string(o->rect.x1) + "," + std::to_string(o->rect.y1);
}

// The faults of the texts under the object (its rectangle in its parent's coordinates).
inline void CollectTextFaults(WindowObject* parent, const std::string& where, bool topLevel,
                              std::vector<std::string>* faults) {
  const int width = RectWidth(parent->rect), height = RectHeight(parent->rect);
  std::vector<std::pair<Rect, std::string>> texts;
  std::vector<std::pair<Rect, std::string>> controls;  // buttons and edit fields
  std::vector<Rect> frames;  // drawn boxes that hold texts
  for (WindowObject* c = parent->firstChild; c; c = c->nextSibling)
    if (dynamic_cast<BoxControl*>(c)) frames.push_back(c->rect);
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
      if (dynamic_cast<FixedLabel*>(c) && fit.bounds.y2 > r.y2) faults->push_back("cut at the bottom: " + what);
      within(fit.bounds, what);
      // A text that starts inside a frame ends inside it, clear of its lines.
      for (const Rect& f : frames)
        if (r.x1 > f.x1 && r.x1 < f.x2 && r.y1 > f.y1 && r.y1 < f.y2 &&
            (fit.bounds.x2 > f.x2 - 1 - kFrameMargin || fit.bounds.y2 > f.y2 - 1 - kFrameMargin))
          faults->push_back("runs onto its frame: " + what);
      texts.push_back({fit.bounds, what});
      continue;
    }
    auto* button = dynamic_cast<Button*>(c);
    if (button && !button->label.empty() && !dynamic_cast<CheckBox*>(c)) {
      const std::string what = DescribeText(where, c, button->label);
      const TextFit fit = MeasureTextFit(button->label, button->style, r.x1 + 1, r.y1, RectWidth(r) - 2);
      const TextFit line = MeasureTextFit(button->label, button->style, 0, 0, 10000);
      const std::string widths = " (" + std::to_string(RectWidth(line.bounds)) + " pixels in " +
                                 std::to_string(RectWidth(r) - 2) + ")";
      if (RectHeight(fit.bounds) > FontLineHeight(button->style)) faults->push_back("wraps in its button: " + what + widths);
      else if (fit.bounds.x1 < r.x1 || fit.bounds.x2 > r.x2) faults->push_back("wider than its button: " + what + widths);
    }
    if (button) {
      for (const auto& [other, name] : controls)
        if (Overlaps(r, other)) faults->push_back(DescribeText(where, c, button->label) + " overlaps the control " + name);
      controls.push_back({r, DescribeText(where, c, button->label)});
    }
    if (auto* field = dynamic_cast<EditField*>(c)) controls.push_back({r, DescribeText(where, c, field->buffer)});
    CollectTextFaults(c, where, false, faults);
  }
  for (const auto& [text, what] : texts)
    for (const auto& [control, name] : controls)
      if (Overlaps(text, control)) faults->push_back(what + " runs under the control " + name);
}

// The faults of every text in the window.
inline std::vector<std::string> TextFaults(Window* w, const std::string& where) {
  std::vector<std::string> faults;
  CollectTextFaults(w, where, true, &faults);
  return faults;
}
