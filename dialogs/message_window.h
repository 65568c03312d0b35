// The message window: the playing seat's message list as a scrolling column of boxed texts,
// one or more boxes per message, made by the view builder of each message's id range. It opens
// by itself when the map screen is entered for a new turn, and on the player's request.
#pragma once
#include <cstdint>

#include "dialogs/message_lists.h"
#include "engine/window.h"
#include "engine/window_variants.h"

class BoxControl;
class ScrollPane;

constexpr int32_t kMessageWindowId = 7878692;

// A window object with no behaviour of its own: the message window's column.
class PlainPane : public WindowObject {
 public:
  PlainPane() = default;
  PlainPane(WindowObject* parent, int x, int y, int width, int height)
      : WindowObject(parent, x, y, width, height) {}
};

class MessageWindow : public TrackedWindow {
 public:
  MessageWindow(int x, int y, int width, int height, int colour);
  ~MessageWindow() override;
  ScrollPane* pane = nullptr;
  PlainPane* column = nullptr;
  const MessageList* list = nullptr;
};

// The open message window, or null.
MessageWindow* GetMessageWindow();
// Opens the window on the list when none is open; an open one is left as it is.
void OpenMessageWindow(const MessageList* list);
// Closes the window, then opens it again for the playing seat when there is something to read.
void ReopenMessageWindow();
// Fills the open window again from the playing seat's list, keeping the line scrolled to.
void RefreshMessageWindow();
// The map screen's entry for a new turn: the advice of the first turn, or the messages (and,
// for a seat a person plays, the newspaper).
void EndOfTurnMessages();
// Rebuilds the column from the list; the window closes itself when nothing showed.
void MessageWindowFill(MessageWindow* window, const MessageList* list);
// Adds one boxed text below the column's content (width 0: 50; height 0: as the text needs,
// 30 without a text). The flag some callers pass has no effect. The new box, or null.
BoxControl* MsgAddTextItem(MessageView* view, const char* text, int32_t width, int32_t height,
                           int32_t flag = 0);
// The view of an id no builder claims.
int32_t DefaultMessageBuilder(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                              int32_t intCount, const char* const* texts, int32_t textCount);
