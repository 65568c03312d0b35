/*
 * Builds each message entry as a box, holding a label when there is text, fits the view's column
 * to it and records the entry in view->items; a file-wide countdown can refuse later entries.
 */
#include "dialogs/message_view_placeholder.h"

#include "engine/controls.h"
#include "engine/tree_list.h"

namespace {
constexpr int32_t kDefaultWidth = 50;
constexpr int32_t kEmptyHeight = 30;
constexpr int kLabelStyle = 3;
constexpr int kTextColour = 239;
constexpr int kBoxColour = 215;
constexpr int kBoxStyle = 0x81;
int32_t gLimit = -1;
}  // namespace

void SetMessageEntryLimit(int32_t n) { gLimit = n; }

BoxControl* MsgAddTextItem(MessageView* view, const char* text, int32_t width, int32_t height,
                           int32_t /*flag*/) {
  if (!view || !view->column || gLimit == 0) return nullptr;
  // A positive limit counts down, so after n entries it reaches 0 and refuses the rest; -1 is
  // never changed.
  if (gLimit > 0) --gLimit;
  if (width == 0) width = kDefaultWidth;
  Label* label = nullptr;
  Rect r{0, 0, int16_t(width), int16_t(height)};
  if (text) {
    label = new Label(nullptr, text, kLabelStyle, kTextColour, 2, 2, width - 4);
    if (height == 0) {
      const Rect t = WinLabelTextRect(label);
      // Grows the label's text rect by the label's 2-pixel inset on each side.
      r = Rect{int16_t(t.x1 - 2), int16_t(t.y1 - 2), int16_t(t.x2 + 2), int16_t(t.y2 + 2)};
    }
  } else if (height == 0) {
    r.y2 = kEmptyHeight;
  }
  if (RectWidth(r) < width) r.x2 = int16_t(r.x2 + width);
  BoxControl* box = new BoxControl(nullptr, r, kBoxColour, kBoxStyle);
  if (label) WinAddChild(box, label);
  WinFitWindowToChild(view->column, box);
  view->items.push_back({text ? text : "", width, RectHeight(r)});
  return box;
}
