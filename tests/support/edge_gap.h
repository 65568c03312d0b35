// Whether a window's controls stand clear of its frame and of its texts: a button or edit field
// of the window itself keeps at least kEdgeGap blank pixels from the window's left, right and
// bottom edges, so that it does not sit on the frame's line (the close box stands in the title;
// a bar of buttons drawn flush with its edges on purpose is not a window this is run on); and a
// text's ink keeps a blank row (kInkGap) from a control above or below it: no row of it lies
// under the control, not even the one or two rows that two stacked controls may share; and no
// picture is drawn over a text's ink (a picture draws round its hotspot, past the small place
// it takes clicks in).
#pragma once
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/sprite.h"
#include "engine/window.h"
#include "tests/support/text_fit.h"

constexpr int kEdgeGap = 5;
constexpr int kInkGap = 1;

inline std::vector<std::string> EdgeGapFaults(Window* w, const std::string& where) {
  std::vector<std::string> faults;
  const int width = RectWidth(w->rect), height = RectHeight(w->rect);
  for (WindowObject* c = w->firstChild; c; c = c->nextSibling) {
    std::string what;
    auto* b = dynamic_cast<Button*>(c);
    if (b && b->action == CloseBoxCallback) continue;  // the close box stands in the title strip
    if (b) what = b->label;
    else if (dynamic_cast<EditField*>(c)) what = "edit field " + std::to_string(c->id);
    else continue;
    const Rect& r = c->rect;
    const std::string named = where + ": '" + what + "'";
    if (r.x1 < kEdgeGap) faults.push_back("on the left edge: " + named);
    if (r.x2 > width - kEdgeGap) faults.push_back("on the right edge: " + named);
    if (r.y2 > height - kEdgeGap)
      faults.push_back("on the bottom edge: " + named + " (" + std::to_string(height - r.y2) + " pixels left)");
  }
  return faults;
}

// The rectangle of the label's ink (its first line's top to its last line's foot); false for a
// label that draws nothing.
inline bool LabelInk(Label* label, Rect* ink) {
  if (!label->hasText || label->labelText.empty()) return false;
  const Rect& r = label->rect;
  const TextFit fit = MeasureTextFit(label->labelText, label->style, r.x1, r.y1, label->width);
  const auto [inkTop, inkBottom] = InkRows(label->labelText, label->style);
  if (RectIsEmpty(fit.bounds) || inkTop >= inkBottom) return false;
  *ink = fit.bounds;
  ink->y1 = int16_t(fit.bounds.y1 + inkTop);
  ink->y2 = int16_t(fit.bounds.y2 - FontLineHeight(label->style) + inkBottom);
  return true;
}

inline std::vector<std::string> InkUnderControlFaults(Window* w, const std::string& where) {
  std::vector<std::string> faults;
  for (WindowObject* t = w->firstChild; t; t = t->nextSibling) {
    auto* label = dynamic_cast<Label*>(t);
    Rect ink;
    if (!label || dynamic_cast<NumberSpinner*>(t) || !LabelInk(label, &ink)) continue;
    ink.y1 = int16_t(ink.y1 - kInkGap);
    ink.y2 = int16_t(ink.y2 + kInkGap);
    for (WindowObject* c = w->firstChild; c; c = c->nextSibling) {
      if (!dynamic_cast<Button*>(c) && !dynamic_cast<EditField*>(c)) continue;
      const Rect under = RectIntersect(ink, c->rect);
      if (!RectIsEmpty(under))
        faults.push_back("under a control: " + where + ": '" + label->labelText + "' (" +
                         (RectHeight(under) > kInkGap ? std::to_string(RectHeight(under) - kInkGap) + " rows of ink under it"
                                                      : std::string("no blank row between")) + ")");
    }
  }
  return faults;
}

inline std::vector<std::string> PictureOverTextFaults(Window* w, const std::string& where) {
  std::vector<std::string> faults;
  for (WindowObject* p = w->firstChild; p; p = p->nextSibling) {
    auto* image = dynamic_cast<ImageControl*>(p);
    int16_t width = 0, height = 0, hotX = 0, hotY = 0;
    if (!image || GetSpriteInfo(image->spriteId, &width, &height, &hotX, &hotY) != 0 || width <= 0) continue;
    const Rect drawn{int16_t(image->x - hotX), int16_t(image->y - hotY), int16_t(image->x - hotX + width),
                     int16_t(image->y - hotY + height)};
    for (WindowObject* t = w->firstChild; t; t = t->nextSibling) {
      auto* label = dynamic_cast<Label*>(t);
      Rect ink;
      if (label && LabelInk(label, &ink) && !RectIsEmpty(RectIntersect(ink, drawn)))
        faults.push_back("a picture covers: " + where + ": '" + label->labelText.substr(0, 60) + "' (the picture from " +
                         std::to_string(drawn.x1) + "," + std::to_string(drawn.y1) + " to " + std::to_string(drawn.x2) +
                         "," + std::to_string(drawn.y2) + ", the text from " + std::to_string(ink.x1) + "," +
                         std::to_string(ink.y1) + " to " + std::to_string(ink.x2) + "," + std::to_string(ink.y2) + ")");
    }
  }
  return faults;
}
