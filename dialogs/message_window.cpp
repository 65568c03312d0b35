// The message window keeps a single instance in a global that its destructor clears. Every
// fill throws the column away and asks each message's builder for its boxes again; a fill that
// produced nothing visible closes the window (deferred, since it may run during the window's
// own creation or from a button inside the column).
#include "dialogs/message_window.h"

#include <new>

#include "dialogs/advisor.h"
#include "dialogs/newspaper.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/scroll_pane.h"
#include "engine/strings.h"
#include "engine/tree_list.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/players.h"

namespace {
// The window's place and size; the scroll pane inside it is laid out from these in the
// constructor.
constexpr int kWindowX = 0, kWindowY = 30, kWindowWidth = 300, kWindowHeight = 290;
constexpr int kWindowColour = 215;
constexpr int kWindowHelp = 328;
constexpr int kPaneHelp = 65;
constexpr int kPaneRowSpacing = 3;
constexpr int kPaneLineHeight = 15;
// A column less than 3 pixels tall counts as showing nothing, and MessageWindowFill then closes
// the window.
constexpr int kMinColumnHeight = 3;
constexpr int kBoxColour = 215;
constexpr int kBoxStyle = 0x81;  // bevelled
constexpr int kItemStyle = 3;
constexpr int kItemColour = 239;
constexpr int kItemInset = 2;
// Used by MsgAddTextItem when it is given a width of 0, and when it is given a height of 0 with no
// text.
constexpr int32_t kDefaultItemWidth = 50;
constexpr int32_t kDefaultItemHeight = 30;
// The advice topic EndOfTurnMessages shows in place of messages while the turn counter is below 2.
constexpr int32_t kFirstTurnAdvice = 4;

// Handed to TrackedWindow by address. OpenMessageWindow refuses to open a second window while it
// is non-null.
Window* gMessageWindow = nullptr;


const MessageList* PlayingSeatList() { return GetPlayerMessageList(Host().GetCurrentPlayer()); }

// The guarded open: after the first turn and only with something to read.
void OpenForPlayingSeat() {
  const MessageList* list = PlayingSeatList();
  // Both checks keep an empty or missing list from opening a window that MessageWindowFill would
  // close at once.
  if (GetTurnCounter() > 1 && list && list->head) OpenMessageWindow(list);
}
}  // namespace

MessageWindow::MessageWindow(int x, int y, int width, int height, int colourIn)
    : TrackedWindow(x, y, width, height, colourIn, &gMessageWindow, NoCloseFn()) {
  WinSetId(this, kMessageWindowId);
  WinAddLabelId(this, MakeStringId("MC46"), kTitleStyle, kTitleColour, 0, 3, width);
  WinSetAdviceTopic(this, kWindowHelp);
  // The pane starts 10 pixels below the title's line and is inset 5 pixels at the sides and
  // bottom. For example, a title line height of 20 gives top 30 and a pane height of 290 - 30 - 5
  // = 255.
  const int top = FontLineHeight(kTitleStyle) + 10;
  pane = new (std::nothrow) ScrollPane(this, 5, top, width - 10, height - top - 5, kPaneRowSpacing);
  // Allocation can fail. The window then has no pane, and MessageWindowFill returns at its first
  // check, so the window stays empty.
  if (pane) {
    WinScrollPaneSetLineHeight(pane, kPaneLineHeight);
    WinSetAdviceTopic(pane, kPaneHelp);
  }
}

MessageWindow::~MessageWindow() = default;

MessageWindow* GetMessageWindow() { return static_cast<MessageWindow*>(gMessageWindow); }

void OpenMessageWindow(const MessageList* list) {
  if (gMessageWindow) return;
  auto* w = new (std::nothrow)
      MessageWindow(kWindowX, kWindowY, kWindowWidth, kWindowHeight, kWindowColour);
  // If the allocation fails, nothing opens and no fill is tried.
  if (w) MessageWindowFill(w, list);
}

void ReopenMessageWindow() {
  // Closing first lets the guard in OpenMessageWindow pass, so the new window reads the list of
  // the seat now playing.
  if (MessageWindow* w = GetMessageWindow()) WinCloseTracked(w);
  OpenForPlayingSeat();
}

void RefreshMessageWindow() {
  if (MessageWindow* w = GetMessageWindow()) MessageWindowFill(w, PlayingSeatList());
}

void EndOfTurnMessages() {
  // Turn counters 0 and 1 only show advice: no message window and no newspaper.
  if (GetTurnCounter() < 2) {
    ShowAdvice(kFirstTurnAdvice);
    return;
  }
  ReopenMessageWindow();
  // A seat with a system seat name still gets the message window but never the newspaper.
  if (!IsSysSeatName(GetPlayerName(Host().GetCurrentPlayer()))) ShowNewspaperAfterTurn1();
}

void MessageWindowFill(MessageWindow* window, const MessageList* list) {
  if (!window || !window->pane) return;
  ScrollPane* pane = window->pane;
  window->list = list;
  const int32_t line = pane->offset.y / (pane->lineHeight < 1 ? 1 : pane->lineHeight);
  if (window->column) {
    WinRemoveChild(pane, window->column);
    WinDeleteObject(window->column);
    window->column = nullptr;
  }
  const int width = RectWidth(pane->rect);
  // The column starts 0 pixels tall and grows only through the boxes that the builders add.
  window->column = new (std::nothrow) PlainPane(pane, 0, 0, width, 0);
  if (!window->column) return;
  // A null list makes the loop empty, so the column stays 0 pixels tall and the window closes
  // below.
  for (const MessageRecord* r = list ? list->head : nullptr; r; r = MessageNext(r))
    ShowMessage(r, window->column, int16_t(width));
  WinScrollPaneToLine(pane, line);
  // Nothing visible was built, such as a list whose builders all added nothing, so the window
  // closes.
  if (RectHeight(window->column->rect) < kMinColumnHeight) WinCloseTracked(window);
  WinInvalidateObject(window);
}

BoxControl* MsgAddTextItem(MessageView* view, const char* text, int32_t width, int32_t height,
                           int32_t /*flag*/) {
  if (!view) return nullptr;
  if (width == 0) width = kDefaultItemWidth;
  Label* label = nullptr;
  if (text) {
    // The label stands 2 pixels in from the box on each side, so its width is 4 less than the
    // box's. A width of 300 gives a 296-pixel label.
    label = new (std::nothrow) Label(nullptr, text, kItemStyle, kItemColour, kItemInset,
                                     kItemInset, width - 2 * kItemInset);
    if (!label) return nullptr;
  }
  // A text with height 0 keeps height 0 here, so that the next step sizes the box from the text.
  if (height == 0 && !text) height = kDefaultItemHeight;
  Rect r{0, 0, int16_t(width), int16_t(height)};
  // The box takes the label's text rectangle, grown by the inset on every side.
  if (height == 0) {
    const Rect t = WinLabelTextRect(label);
    r = Rect{int16_t(t.x1 - kItemInset), int16_t(t.y1 - kItemInset), int16_t(t.x2 + kItemInset),
             int16_t(t.y2 + kItemInset)};
  }
  // A box narrower than the column reaches across it.
  if (RectWidth(r) < width) r.x2 = int16_t(r.x1 + width);
  // On failure the label has no parent yet, so it is deleted here, and nothing reaches the view.
  auto* box = new (std::nothrow) BoxControl(nullptr, r, kBoxColour, kBoxStyle);
  if (!box) {
    delete label;
    return nullptr;
  }
  if (label) WinAddChild(box, label);
  // The view is fitted to the new box; this is the only way the column's height grows as messages
  // are shown.
  WinFitWindowToChild(view, box);
  return box;
}

int32_t DefaultMessageBuilder(int32_t, MessageView* view, int16_t width, const int32_t*, int32_t,
                              const char* const*, int32_t) {
  // One box the full column width, sized to the text; the result is always 0.
  MsgAddTextItem(view, GetString(MakeStringId("MS02")), width, 0);
  return 0;
}
