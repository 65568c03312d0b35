/*
 * Builds the status panel at the right screen edge and tracks the one open panel in gPanel, which
 * the window's constructor sets and its destructor clears only while gPanel still points at it.
 * Opening the panel closes the other side windows and any old panel. It then lays out the seat's
 * name, the turn and the nation, followed by a column of buttons taken from a table; every row
 * below the name moves down by the extra lines a long name takes. The button callbacks pass
 * through to the turn menu, the unit list, diplomacy, messages, scores, the minimap and the
 * options.
 */
#include "dialogs/status_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dialogs/advisor.h"
#include "dialogs/diplomacy_dialog.h"
#include "dialogs/host.h"
#include "dialogs/map_events.h"
#include "dialogs/map_windows.h"
#include "dialogs/message_lists.h"
#include "dialogs/message_window.h"
#include "dialogs/newspaper.h"
#include "dialogs/text_ids.h"
#include "dialogs/turn_menu.h"
#include "dialogs/unit_list.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/surface.h"
#include "flow/scores.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"

namespace {

Window* gPanel = nullptr;

constexpr int kPanelColour = 239;
constexpr int kNameStyle = 139;
constexpr int kNameWidth = 148;
constexpr SpriteId kPanelPicture = MakeSpriteId(9, 1);

class StatusPanelWindow : public Window {
 public:
  StatusPanelWindow(int x, int y, int w, int h) : Window(x, y, w, h, kDialogWindowColour, 1, nullptr) {
    gPanel = this;
  }
  ~StatusPanelWindow() override {
    // A panel replaced by OpenStatusPanel may be destroyed after the new panel has set gPanel, so
    // only its own pointer is cleared.
    if (gPanel == this) gPanel = nullptr;
  }
};

int32_t OnPanelTurn(Button* b, int32_t action) { return TurnMenuAction(b, action); }
int32_t OnPanelUnitList(Button*, int32_t) {
  ShowObjectUnitList(nullptr, -1);
  return 0;
}
int32_t OnPanelDiplomacy(Button*, int32_t) {
  DipOpenDialog();
  return 0;
}
int32_t OnPanelMessages(Button*, int32_t) {
  const int32_t seat = Host().GetCurrentPlayer();
  const MessageList* list = GetPlayerMessageList(seat);
  // Messages open only after the first turn, and only when the seat's list holds any.
  if (GetTurnCounter() > 1 && list && MessageListCount(list) > 0) OpenMessageWindow(list);
  return 0;
}
int32_t OnPanelScores(Button* b, int32_t) { return OnScoreButton(b, 0); }
int32_t OnPanelMiniMap(Button*, int32_t) {
  DialogsHooks().OpenMinimapWindow();
  return 0;
}
int32_t OnPanelOptions(Button*, int32_t) {
  DialogsHooks().OpenOptionsDialog();
  return 0;
}

struct PanelButton {
  const char* text;
  ButtonFn action;
  int32_t user;
  int32_t topic;
  // disabledWhenOver greys the button once the game is over; leaveOnly shows the button only in a
  // local game.
  bool disabledWhenOver;
  bool leaveOnly;
};
constexpr PanelButton kButtons[] = {
    {"MC42", OnPanelTurn, kTurnEndAsk, 58, false, false},
    {"MC43", OnPanelTurn, kTurnSuspend, 59, true, false},
    {"A330", OnPanelTurn, kTurnSaveAsk, 330, true, false},
    {"PS16", OnPanelTurn, kTurnLeaveAsk, 436, false, true},
    {"MC44", OnPanelUnitList, 0, 60, true, false},
    {"MC45", OnPanelDiplomacy, 0, 61, true, false},
    {"MC46", OnPanelMessages, 0, 62, true, false},
    {"MC47", OnPanelScores, 0, 63, false, false},
    {"A331", OnPanelMiniMap, 0, 331, false, false},
    {"A332", OnPanelOptions, 0, 332, false, false},
};


}  // namespace

Window* GetStatusPanel() { return gPanel; }
bool IsStatusPanelOpen() { return gPanel != nullptr; }
void CloseStatusPanel() {
  // gPanel is cleared at once, so the panel reads as closed even before the requested close takes
  // effect.
  if (gPanel) WinRequestClose(gPanel);
  gPanel = nullptr;
}

void CloseSideWindows() {
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling)) {
    // The panel, the top bar and the minimap window are kept open.
    if (w == gPanel || w->id == kControlBarId || w->id == kMinimapWindowId) continue;
    w->Close();
  }
}

void OpenStatusPanel() {
  CloseSideWindows();
  ShowAdvice(5);
  DeselectAll(0);
  CloseStatusPanel();
  auto* w = new StatusPanelWindow(kScreenWidth - kStatusPanelWidth, 34, kStatusPanelWidth, 321);
  WinSetId(w, kStatusPanelId);
  WinSetAdviceTopic(w, 5);
  if (CanLoadPicture(kPanelPicture)) WinAddImage(w, 10, 0, kPanelPicture);
  const int32_t seat = Host().GetCurrentPlayer();
  // A name too long for one line takes two, and what stands below moves down with it; a word
  // wider than the panel is broken at its width.
  const std::string shownName = BreakWideWords(GetPlayerName(seat), kNameStyle, kNameWidth);
  Label* name = WinAddLabel(w, shownName.c_str(), kNameStyle, kPanelColour, 5, 103, kNameWidth);
  // The extra height a name takes beyond one line; every row below moves down by it. Example: a
  // line height of 12 and a two-line name 24 high give 12.
  const int below = name ? std::max(0, RectHeight(WinLabelTextRect(name)) - FontLineHeight(kNameStyle)) : 0;
  if (name) WinSetId(name, kStatusNameLabelId);
  WinAddLabelId(w, MakeStringId("MC39"), 147, kPanelColour, 10, 118 + below, 50);
  char turn[16];
  std::snprintf(turn, sizeof turn, "%d", int(GetTurnCounter()));
  WinAddLabel(w, turn, 3, kPanelColour, 65, 118 + below, 103);
  WinAddLabelId(w, MakeStringId("MC41"), 147, kPanelColour, 10, 133 + below, 50);
  const int32_t nation = PlayerNation(seat);
  // A negative nation shows the first nation text.
  WinAddLabelId(w, MakeStringId("NS01") + StringId(nation < 0 ? 0 : nation), 3, kPanelColour, 65, 133 + below,
                103);
  const bool over = IsGameOver() != 0;
  int y = kStatusButtonTop + below;
  int last = y;
  for (const PanelButton& p : kButtons) {
    // Outside local games the leave button is skipped, and each later button moves up one step.
    if (p.leaveOnly && SharedGameType() != kGameTypeLocal) continue;
    Button* b = WinAddButtonId(w, TextId(p.text), 15, y, 123, p.action, p.user);
    if (b) {
      WinSetAdviceTopic(b, p.topic);
      if (over && p.disabledWhenOver) b->SetEnabled(0);
    }
    last = y;
    y += kStatusButtonStep;
  }
  // The panel ends 24 below the last button. With no extra name lines, ten buttons put the last
  // one at 158 + 9*19 = 329, so the panel is 353 high; nine buttons give 334.
  w->rect.y2 = int16_t(w->rect.y1 + last + 24);
  WinInvalidateObject(w);
}
