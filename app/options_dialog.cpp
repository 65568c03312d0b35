// The options dialog. Each option control has the id 0x5901 + its option, so refreshing it
// from the stored values needs no other bookkeeping.
#include "app/options_dialog.h"

#include "app/frame.h"
#include "app/setup_screens.h"
#include "dialogs/turn_menu.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/options.h"
#include "engine/redraw.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "flow/node_status.h"
#include "mapview/map_tiles.h"
#include "model/host.h"
#include "model/players.h"

namespace {
// Size and colour of the dialog; the layout below assumes the 300-pixel width when it centres
// buttons.
constexpr int kWidth = 300, kHeight = 265;
constexpr int kColour = 239;
constexpr int32_t kAdvice = 237;
constexpr int kDialogTitleStyle = 139;
constexpr int kRowStyle = 19;
constexpr int kFirstRowY = 30, kRowStep = 21;
constexpr int kLabelX = 10, kLabelWidth = 130;
constexpr int kBoxX = 165, kBoxSize = 14;
constexpr int kNoteX = 180, kNoteWidth = 70;
constexpr int32_t kEnhancedVideo = 317;
constexpr int kButtonHeight = 18;
constexpr int32_t kInGameScreen = 9;

// Where the dialog first opens, and where ResetOptionsDialogPosition puts it back.
constexpr OptionsDialogPlace kFirstPlace{300, 200};
OptionsDialogPlace gPosition = kFirstPlace;
// Starts true; RefreshOptionsDialog does nothing unless this is set, and clears it before working.
bool gStale = true;

WindowObject* OptionControl(Window* w, int option) { return WinFindControl(w, kOptionsControlBase + option); }

// Adapters that fit the button callback signature; the second passes the button's user value on as
// the on/off argument.
int32_t NetStatusButton(Button* button, int32_t) { return OnNetStatusButton(button); }
int32_t ToggleControl(Button* button, int32_t on) { return ToggleComputerControl(button, on); }

// A button centred in the window.
Button* AddCentredButton(Window* w, const char* text, int y, int width, ButtonFn action, int32_t user,
                         int32_t advice) {
  // Centres by width: for width 80 the left edge is (300 - 80) / 2 = 110.
  Button* b = WinAddButton(w, text, kTextButtonStyle, kTextButtonColour, (kWidth - width) / 2, y, width,
                           kButtonHeight, action, user);
  if (b) WinSetAdviceTopic(b, advice);
  return b;
}

// The help topic for each option's check box; options not listed share topic 426.
int32_t CheckAdvice(int option) {
  switch (option) {
    case kOptAnimations: return 227;
    case kOptEndTurnPrompt: return 231;
    case kOptBlood: return 232;
    case kOptPaperDuringProcess: return 230;
    default: return 426;
  }
}

void BuildDialog(Window* w) {
  WinSetId(w, kOptionsDialogId);
  WinSetAdviceTopic(w, kAdvice);
  WinAddLabelId(w, MakeStringId("A199"), kDialogTitleStyle, kColour, 0, 5, kWidth);
  int y = kFirstRowY;
  // Sound becomes a drop-down of five keys; every later option becomes a labelled check box whose
  // label string is counted up from ODS2 by its distance from kOptAnimations.
  for (int option = kOptSound; option <= kOptFinalZoom; ++option) {
    if (option == kOptSound) {
      WinAddLabelId(w, MakeStringId("oPt1"), kRowStyle, kColour, kLabelX, y, kLabelWidth);
      if (DropDown* d = WinAddDropDownEx(w, kTextButtonStyle, kColour, 150, y - 4, 110, kButtonHeight, OnSoundChoice)) {
        for (int32_t key = 0; key < 5; ++key)
          WinChoiceAddItem(d, GetString(MakeStringId("oPtA") + uint32_t(key)), key, nullptr);
        WinChoiceSetKey(d, GetOption(kOptSound));
        WinSetId(d, kOptionsControlBase + option);
        WinSetAdviceTopic(d, 226);
      }
    } else {
      // Skipping with continue also skips the row step, so the rows below move up and no blank row
      // is left.
      if (option == kOptBlood && GetOption(kOptEnhanceVideo) != kEnhancedVideo) continue;
      WinAddLabelId(w, MakeStringId("ODS2") + uint32_t(option - kOptAnimations), kRowStyle, kColour, kLabelX, y, kLabelWidth);
      if (CheckBox* box = WinAddCheckBox(w, kColour, kBoxX, y, kBoxSize, kBoxSize, OnOptionCheckBox, option)) {
        // Stored option values are normalised to 0 or 1 for the box.
        box->value = GetOption(option) ? 1 : 0;
        WinSetId(box, kOptionsControlBase + option);
        WinSetAdviceTopic(box, CheckAdvice(option));
        // On the map screen the animations box is disabled while the animation sprites are not
        // loaded.
        if (option == kOptAnimations && GetGameMode() == kMapScreenMode && !MapAnimSpritesLoaded())
          box->SetEnabled(0);
      }
      // A note beside the final zoom box shows which of two strings applies, chosen by
      // MapHighDetail.
      if (option == kOptFinalZoom)
        WinAddLabelId(w, MapHighDetail() ? MakeStringId("ODSA") : MakeStringId("ODSB"), kRowStyle, kColour, kNoteX,
                      y, kNoteWidth);
    }
    y += kRowStep;
  }
  // The loop has already stepped one row past the last one, so this leaves a 35-pixel gap: a last
  // row at y 170 puts the button at 205.
  y += 35 - kRowStep;
  AddCentredButton(w, GetString(MakeStringId("oPt5")), y, 80, NetStatusButton, 0, 235);
  // The control buttons appear only on setup screen 9; the toggle passes 0 when the current seat's
  // name is a system seat name and 1 otherwise.
  if (GetSetupScreen() == kInGameScreen) {
    y += 35;
    const int32_t seat = Host().GetCurrentPlayer();
    const char* name = GetPlayerName(seat);
    const bool computerRun = IsSysSeatName(name);
    AddCentredButton(w, GetString(computerRun ? MakeStringId("MSCG") : MakeStringId("MSCH")), y, 170,
                     ToggleControl, computerRun ? 0 : 1, computerRun ? 256 : 255);
    AddCentredButton(w, GetString(MakeStringId("PS24")), y + 20, 170, OpenControlSwitchDialog, 0, 451);
  }
}
}  // namespace

OptionsDialogPlace OptionsDialogPosition() { return gPosition; }
void ResetOptionsDialogPosition() { gPosition = kFirstPlace; }
bool OptionsDialogStale() { return gStale; }

Window* FindOptionsDialog() { return WinFindWindow(kOptionsDialogId); }

void MarkOptionsDialogStale() { gStale = true; }

void RefreshOptionsDialog() {
  if (!gStale) return;
  gStale = false;
  Window* w = FindOptionsDialog();
  if (!w) return;
  // Walks every option, not just the built range; options with no control, such as a hidden blood
  // row, are skipped.
  for (int option = 0; option < kOptionCount; ++option) {
    WindowObject* control = OptionControl(w, option);
    if (!control) continue;
    if (option == kOptSound) {
      WinChoiceSetKey(static_cast<ChoiceButton*>(control), GetOption(kOptSound));
    } else {
      auto* box = static_cast<ToggleButton*>(control);
      // Boxes are changed only when they disagree with the stored value, and through
      // WinCheckToggle rather than by writing the value.
      if ((box->value != 0) != (GetOption(option) != 0)) WinCheckToggle(box);
    }
  }
}

int OnOptionsDialogClosed(Window* window, int event) {
  // The top-left corner is remembered only when closing is asked, so the next open reuses it.
  if (event == kCloseAsked && window) gPosition = OptionsDialogPlace{window->rect.x1, window->rect.y1};
  return 0;
}

void OpenOptionsDialog() {
  gStale = false;
  // An open dialog is refreshed and raised instead of a second one being built; the flag is set
  // first so the refresh is not skipped.
  if (Window* open = FindOptionsDialog()) {
    MarkOptionsDialogStale();
    RefreshOptionsDialog();
    WinBringToFront(open);
    return;
  }
  Window* w = WinNewWindow(gPosition.x, gPosition.y, kWidth, kHeight, kColour, 1, OnOptionsDialogClosed);
  if (!w) return;
  BuildDialog(w);
}

int32_t OnOptionsButton(Button*, int32_t) {
  OpenOptionsDialog();
  return 0;
}

int32_t OnSoundChoice(Button* button, int32_t) {
  auto* choice = static_cast<ChoiceButton*>(button);
  const int32_t key = WinChoiceKey(choice);
  SetOption(kOptSound, key);
  // SetOption may store a different value; the drop-down then shows the stored key and is
  // disabled.
  if (GetOption(kOptSound) != key) {
    WinChoiceSetKey(choice, GetOption(kOptSound));
    choice->SetEnabled(0);
  }
  return choice->value;
}

int32_t OnOptionCheckBox(Button* button, int32_t option) {
  auto* box = static_cast<ToggleButton*>(button);
  SetOption(option, box->value);
  // Returns 1 only if the stored value matches the box; a mismatched box is disabled.
  const bool kept = GetOption(option) == box->value;
  if (!kept) box->SetEnabled(0);
  // The final zoom note is shown on every toggle of that box, whether or not the value was kept.
  if (option == kOptFinalZoom) ShowFinalZoomNote(box->GetWindow());
  return kept ? 1 : 0;
}

Window* ShowFinalZoomNote(Window* window) {
  Rect anchor = window ? window->rect : Rect{0, 0, 0, 0};
  PopupWindow* popup = WinNewPopup(260, 100, GetString(MakeStringId("ODSC")), window ? &anchor : nullptr, nullptr, 1);
  if (!popup) return nullptr;
  WinSetAdviceTopic(popup, 427);
  Label* label = WinAddLabelId(popup, MakeStringId("ODSD"), 131, kColour, 8, 30, 248);
  if (label) {
    Rect r = popup->rect;
    // The popup is shrunk or grown to the label's text height plus 40 pixels.
    r.y2 = int16_t(r.y1 + RectHeight(WinLabelTextRect(label)) + 40);
    popup->SetRect(r);
  }
  return popup;
}

int32_t OpenControlSwitchDialog(Button* button, int32_t) {
  Window* owner = button ? button->GetWindow() : nullptr;
  Rect anchor = owner ? owner->rect : Rect{0, 0, 0, 0};
  PopupWindow* popup =
      WinNewPopup(300, 130, GetString(MakeStringId("PS20")), owner ? &anchor : nullptr, nullptr, 1);
  if (!popup) return 0;
  WinSetAdviceTopic(popup, 448);
  WinAddLabelId(popup, MakeStringId("PS21"), kDialogTitleStyle, kColour, 0, 40, 300);
  // The two choices reach OnControlSwitchChoice with user values 1 and 0.
  if (Button* b = WinAddButton(popup, GetString(MakeStringId("PS22")), kTextButtonStyle, kTextButtonColour, 70, 64,
                               160, kButtonHeight, OnControlSwitchChoice, 1))
    WinSetAdviceTopic(b, 449);
  if (Button* b = WinAddButton(popup, GetString(MakeStringId("PS23")), kTextButtonStyle, kTextButtonColour, 70, 88,
                               160, kButtonHeight, OnControlSwitchChoice, 0))
    WinSetAdviceTopic(b, 450);
  return 0;
}

int32_t OnControlSwitchChoice(Button*, int32_t on) {
  // Applies the chosen control type to the current player and then ends that player's turn.
  IssueControlType(Host().GetCurrentPlayer(), on);
  EndPlayerTurn(-1);
  return 0;
}
