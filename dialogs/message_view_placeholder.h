// The entry of the message window's column as the view builders reach it. The message window
// builds it; until then a plain column of the window toolkit (MessageView::column) stands in,
// so that the builders' entries can be built and drawn.
#pragma once
#include <cstdint>

#include "model/neighbour_placeholders.h"

class BoxControl;

// Adds one boxed text below the column's content and returns the box, or null when refused
// (no view, no column, or the entry limit reached). A width of 0 means 50; with a text the box
// holds it as a label (style 3, colour 239, at (2, 2)); a height of 0 fits the text, or is 30
// without one. The flag is accepted and ignored. Each entry is also kept in view->items.
BoxControl* MsgAddTextItem(MessageView* view, const char* text, int32_t width, int32_t height,
                           int32_t flag);
// Lets the next n entries through and refuses the ones after them; -1 lets every entry through.
void SetMessageEntryLimit(int32_t n);
