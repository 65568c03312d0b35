// Every turn-menu button calls TurnMenuAction with its user value as the action. The three
// questions (end turn, leave, save) are small modal windows whose buttons call it again with
// the confirmed action or 3 (cancel). A seat handed to the computer is renamed "Sys. <name>";
// taking it back removes those five characters again.
#include "dialogs/turn_menu.h"

#include <cstring>
#include <string>

#include "dialogs/message_lists.h"
#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/frame_step.h"
#include "engine/options.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "flow/file_transfer.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/seat_turns.h"

namespace {
constexpr int kAskX = 200, kAskY = 300, kAskWidth = 240, kAskHeight = 100;
constexpr int kAskMargin = 10;  // the question's text keeps clear of the window's edges
constexpr int kAskColour = 215;
constexpr int kTextColour = 239;
constexpr int kQuestionStyle = 11;
constexpr int kButtonWidth = 80, kButtonHeight = 18;
constexpr int kYesX = 30, kNoX = 130, kButtonY = 75;
// The save window is wide enough for its name field (label and field as the set-up screens lay
// them out, at x 5), so that nothing of it is drawn outside the window.
constexpr int kSaveWidth = 300;
constexpr int kSaveYesX = 60, kSaveNoX = 160;
constexpr int32_t kSetupMode = 2;
constexpr int32_t kIssuedNameMax = kCmdNameField - 1;
// The end-turn question's own advice, as the leave and save questions have theirs: topic 58
// belongs to the Turn button that opens it.
constexpr int32_t kEndTurnQuestionAdvice = 71;

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }

int32_t OnTurnButton(Button* button, int32_t user) { return TurnMenuAction(button, user); }

Button* AddActionButton(Window* w, StringId id, int x, int32_t action, int32_t help) {
  Button* b = WinAddButton(w, GetString(id), kTextButtonStyle, kTextButtonColour,
                           x, kButtonY, kButtonWidth, kButtonHeight, OnTurnButton, action);
  if (b) WinSetAdviceTopic(b, help);
  return b;
}

// The question window: modal, without close box.
Window* NewQuestion(int32_t id, int32_t help, int width = kAskWidth) {
  Window* w = WinNewWindow(kAskX, kAskY, width, kAskHeight, kAskColour, 0, NoCloseFn());
  if (!w) return nullptr;
  WinSetId(w, id);
  WinSetAdviceTopic(w, help);
  WinMakeModal(w);
  return w;
}

// A yes-or-cancel question: the text, "DD21" with the confirmed action and "CANC".
void Ask(int32_t id, int32_t help, StringId text, int32_t yesAction, int32_t yesHelp) {
  Window* w = NewQuestion(id, help);
  if (!w) return;
  WinAddLabelId(w, text, kQuestionStyle, kTextColour, kAskMargin, 10, kAskWidth - 2 * kAskMargin);
  AddActionButton(w, MakeStringId("DD21"), kYesX, yesAction, yesHelp);
  AddActionButton(w, MakeStringId("CANC"), kNoX, kTurnCancel, 438);
}

void AskSave() {
  Window* w = NewQuestion(kSaveWindowId, 337, kSaveWidth);
  if (!w) return;
  WinAddLabelId(w, MakeStringId("A330"), kTitleStyle, kTextColour, 0, 5, kSaveWidth);
  AddNameEntryField(w, 5, 35, GetGameName());
  AddActionButton(w, MakeStringId("SPD6"), kSaveYesX, kTurnSave, 335);
  AddActionButton(w, MakeStringId("CANC"), kSaveNoX, kTurnCancel, 336);
}

// A copy of the game under a new id, named from the window's name field (even when emptied).
void SaveCopy(Window* w) {
  const char* entered = w ? GetNameEntryText(w) : nullptr;
  const std::string name = entered ? entered : GetGameName();
  CopyGameFiles(GetSaveSerial(), NewGameId(), name.c_str());
}

void CloseWindowOf(WindowObject* pressed) {
  if (Window* w = pressed ? pressed->GetWindow() : nullptr) w->Close();
}

// Units and ships of the seat lose the mark that keeps them automatic.
void ClearStayAutomatic(int32_t seat) {
  int32_t cursor = 0;
  for (ThingId id = 0;;) {
    NextThingOfCategory(kCategoryUnits, &cursor, &id);
    if (id == -1) break;
    Unit* u = FindUnit(id);
    if (u && u->owner == seat) u->unitFlags = uint8_t(u->unitFlags & ~kUnitStaysAuto);
  }
}
}  // namespace

int32_t TurnMenuAction(WindowObject* pressed, int32_t action) {
  if (IsGameOver()) return ReturnToSetupMenu("");
  switch (action) {
    case kTurnEnd: return EndPlayerTurn(0);
    case kTurnSuspend: return EndPlayerTurn(1);
    case kTurnEndAsk:
      if (IsSysSeatName(GetPlayerName(PlayingSeat())) || !GetOption(kOptEndTurnPrompt))
        return EndPlayerTurn(0);
      Ask(kEndTurnWindowId, kEndTurnQuestionAdvice, MakeStringId("MC35"), kTurnEnd, 508);
      return 0;
    case kTurnCancel: CloseWindowOf(pressed); return 0;
    case kTurnSaveAsk: AskSave(); return 0;
    case kTurnSave:
      SaveCopy(pressed ? pressed->GetWindow() : nullptr);
      CloseWindowOf(pressed);
      return 0;
    case kTurnLeaveAsk: Ask(kLeaveWindowId, 439, MakeStringId("PS17"), kTurnLeave, 437); return 0;
    case kTurnLeave: return EndPlayerTurn(7);
    default: return EndPlayerTurn(action);
  }
}

int32_t EndPlayerTurn(int32_t kind) {
  if (!IsFileTransferIdle()) return 0;
  switch (kind) {
    case -1:
      CheckPlayerRespawn(PlayingSeat());
      SubmitTurn(1);
      ReturnToSetupMenu("");
      break;
    case 0:
      CheckPlayerRespawn(PlayingSeat());
      SubmitTurn(1);
      SetGameMode(kSetupMode, 0);
      break;
    case 1:
      SubmitTurn(0);
      ReturnToSetupMenu("");
      break;
    case 7: ReturnToSetupMenu(""); break;
    default: break;
  }
  return kind;
}

int32_t ToggleComputerControl(Button* button, int32_t on) {
  const int32_t seat = PlayingSeat();
  PlayerRecord* player = FindPlayer(seat);
  if (player) {
    if (on) {
      char name[kPlayerNameSize + 8] = {};
      xsprintf(name, GetString(MakeStringId("MSCF")), player->name);
      name[kIssuedNameMax] = 0;
      IssuePlayerName(seat, name);
      ClearStayAutomatic(seat);
    } else if (IsSysSeatName(player->name)) {
      char name[kPlayerNameSize] = {};
      std::strncpy(name, player->name + kSysSeatPrefixLength, kPlayerNameSize - 1);
      std::memset(player->name, 0, sizeof player->name);
      std::memcpy(player->name, name, std::strlen(name));
      IssuePlayerName(seat, name);
    }
  }
  if (button) {
    button->label = GetString(MakeStringId(on ? "MSCG" : "MSCH"));
    button->user = on ? 0 : 1;
    WinInvalidateObject(button);
  }
  Window* panel = WinFindWindow(kStatusPanelId);
  if (!panel) return 0;
  if (auto* label = dynamic_cast<Label*>(WinFindControl(panel, kStatusNameLabelId)))
    WinSetLabelText(label, player ? player->name : "");
  return 1;
}
