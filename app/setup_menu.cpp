// The set-up menu and the new-game screens with their option and seat panels.
#include "app/setup_menu.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/options_dialog.h"
#include "app/setup_screens.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/dos_name.h"
#include "engine/spinner.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"

namespace {
constexpr int kColour = 215;
constexpr int kTextColour = 239;
constexpr int kHeadingStyle = 139;
constexpr int kRowStyle = 19;
constexpr int kFrameTitleStyle = 11;  // the row font, centred in its frame
constexpr int kDescriptionStyle = 3;  // the row font, ranged left
constexpr int kSmallStyle = 97;
constexpr int kButtonHeight = 18;
constexpr int kMenuButtonHeight = 16;
constexpr int kRowStep = 18;
constexpr int kDropDownRise = 4;  // a drop-down stands this much above its row
// Passed with kNoSeat to SetMyStatusIds when the set-up menu is built, so this node reports the
// set-up state with no seat.
constexpr int32_t kNodeStateSetup = 1;
constexpr int32_t kNoSeat = 255;
// Human and computer players together never exceed six; LimitPlayerCounts keeps the two spinners
// within it.
constexpr int32_t kMaxPlayers = 6;
constexpr int32_t kNameChars = 30;
constexpr int32_t kGameTypeEmail = 2;
constexpr int32_t kGameTypeEditor = 5;
constexpr int32_t kNations = 6;
// Four modifier rows, each drawing its value from the same ability budget as the toggles.
constexpr int32_t kModifiers = 4;

const char* Text(StringId id) { return GetString(id); }

// Returns null when the button could not be made; the advice topic is set only on success, and
// callers check the pointer before enabling or disabling it.
Button* AddButton(WindowObject* w, const char* text, int x, int y, int width, ButtonFn action, int32_t user,
                  int32_t advice, int height = kButtonHeight) {
  Button* b = WinAddButton(w, text, kTextButtonStyle, kTextButtonColour, x, y, width, height, action, user);
  if (b) WinSetAdviceTopic(b, advice);
  return b;
}

void AddRowLabel(WindowObject* w, StringId id, int x, int y, int width = 140) {
  WinAddLabelId(w, id, kRowStyle, kTextColour, x, y, width);
}

// Allocated with nothrow new and returns null on failure. Limits, steps and the zero text are set
// before the start value, and the validator is attached only after it, so the start value is never
// passed through the validator.
NumberSpinner* AddSpinner(WindowObject* w, int32_t id, int x, int y, int32_t min, int32_t max, int32_t step,
                          int32_t page, int32_t value, SpinValidateFn validate, int32_t user, int32_t advice,
                          const char* zeroText = nullptr, int width = 90) {
  auto* s = new (std::nothrow)
      NumberSpinner(w, kRowStyle, kTextColour, x, y, width, kButtonHeight, kSpinNoNegative, nullptr, user);
  if (!s) return nullptr;
  WinSetId(s, id);
  WinSetAdviceTopic(s, advice);
  WinSpinSetMin(s, min);
  WinSpinSetMax(s, max);
  WinSpinSetStep(s, step);
  WinSpinSetPageStep(s, page);
  if (zeroText) WinSpinSetZeroText(s, zeroText);
  WinSpinSetValue(s, value);
  s->validateFn = validate;
  return s;
}

// A row shown as a fixed number while a saved scenario is the start.
void AddFixedValue(WindowObject* w, int x, int y, int32_t value) {
  // Sixteen bytes hold any int32_t in decimal: eleven characters at most plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  WinAddLabel(w, text, kRowStyle, kTextColour, x, y, 90);
}

// Items come from consecutive string ids keyed by position: first "SWr0" with count 3 gives SWr0,
// SWr0+1 and SWr0+2 with keys 0, 1 and 2. The list is drawn 4 pixels above y, 110 wide.
DropDown* AddChoice(WindowObject* w, int32_t id, int x, int y, StringId first, int32_t count, int32_t key,
                    int32_t advice) {
  DropDown* d = WinAddDropDownEx(w, kTextButtonStyle, kTextColour, x, y - 4, 110, kButtonHeight, nullptr);
  if (!d) return nullptr;
  for (int32_t k = 0; k < count; ++k) WinChoiceAddItem(d, Text(first + uint32_t(k)), k, nullptr);
  WinChoiceSetKey(d, key);
  WinSetId(d, id);
  WinSetAdviceTopic(d, advice);
  return d;
}

CheckBox* AddCheck(WindowObject* w, int32_t id, int x, int y, int32_t value, int32_t advice) {
  CheckBox* box = WinAddCheckBox(w, kTextColour, x, y, 14, 14, nullptr, 0);
  if (!box) return nullptr;
  // Any nonzero value becomes 1.
  box->value = value ? 1 : 0;
  WinSetId(box, id);
  WinSetAdviceTopic(box, advice);
  return box;
}

// Reads a control by its id according to its dynamic type: a spinner's value, a choice's key or a
// toggle's value. It returns 0 and leaves out untouched when the control is absent or of another
// type, so ApplyScenarioPanel keeps the stored setting for a row shown as a fixed label or not on
// screen.
int32_t ControlValue(WindowObject* w, int32_t id, int32_t* out) {
  WindowObject* c = WinFindControl(w, id);
  if (!c) return 0;
  if (auto* s = dynamic_cast<NumberSpinner*>(c))
    *out = s->value;
  else if (auto* d = dynamic_cast<ChoiceButton*>(c))
    *out = WinChoiceKey(d);
  else if (auto* t = dynamic_cast<ToggleButton*>(c))
    *out = t->value;
  else
    return 0;
  return 1;
}

// Turns scenario edit mode on before the screen is built; the menu passes 3 or 4 as next.
int32_t OnEditorButton(Button*, int32_t next) {
  SetScenarioEditMode(1);
  GotoSetupScreen(next);
  return 0;
}

int32_t OnJoinListButton(Button*, int32_t next) {
  // Clears the remembered list selection, so the join list opens with no earlier choice.
  ListSelectionMemory() = 0;
  GotoSetupScreen(next);
  return 0;
}

// With network true a game counts when it is neither local nor an editor game; with false only
// local games count. Editor games count for neither column.
bool AnyListedGame(bool network) {
  for (int32_t i = 0; i < ListedGameCount(); ++i) {
    const int32_t type = ListedGameAt(i)->settings.gameType;
    if (network ? (type != kGameTypeLocal && type != kGameTypeEditor) : type == kGameTypeLocal) return true;
  }
  return false;
}

const char* TemplateFile(int32_t n) {
  static const char* const kFiles[] = {"tutorial.bu5", "island.bu5", "natives.bu5", "survivor.bu5", "raidvale.bu5"};
  // Templates 1 to 5 load their own files; any other number, the custom and no-template choices
  // included, loads default.bu5.
  return n >= 1 && n <= 5 ? kFiles[n - 1] : "default.bu5";
}

void CopyName(char* out, const char* text) {
  // Copies at most kNameChars characters, also bounded by kSeatNameSize, and always terminates the
  // result; null text gives an empty name.
  std::snprintf(out, kSeatNameSize, "%.*s", int(kNameChars), text ? text : "");
}

// The whole seat is swapped and then each playerId is rewritten to its new index: swapping 0 and 3
// puts the old seat 3 at index 0 with playerId 0.
void SwapSeats(GameInfo& g, int32_t a, int32_t b) {
  const PlayerSeat t = g.seats[a];
  g.seats[a] = g.seats[b];
  g.seats[b] = t;
  g.seats[a].playerId = uint8_t(a);
  g.seats[b].playerId = uint8_t(b);
}

void ShowAbilityText(WindowObject* w, const char* text) {
  // Does nothing when the ability text line is not on this window.
  if (auto* line = dynamic_cast<Label*>(WinFindControl(w, kAbilityTextId))) WinSetLabelText(line, text);
}

// The right frame of screen 3 with a template (or nothing yet) chosen.
void AddTemplateDescription(Window* w, int x, int y) {
  // In edit mode with no template yet the frame shows a prompt and the text of Ex13; otherwise the
  // title and text are SWNa and SWD0 offset by the choice, so choice 3 uses SWNa+3 and SWD0+3.
  const bool editorNone = IsScenarioEditMode() && TemplateChoice() == kTemplateNone;
  const char* title = editorNone ? "Select Scenario Template" : Text(MakeStringId("SWNa") + uint32_t(TemplateChoice()));
  WinAddLabel(w, title, kHeadingStyle, kTextColour, x, y, 290);
  const char* desc = editorNone ? Text(MakeStringId("Ex13")) : Text(MakeStringId("SWD0") + uint32_t(TemplateChoice()));
  // As wide as the frame round it leaves, 8 pixels in from its lines on both sides.
  WinAddLabel(w, desc, kDescriptionStyle, kTextColour, x, y + 24, 288);
  // Templates 2, 4 and 5 offer a nation. Template 2 also gets the turn-limit spinner under id
  // kOptionRowId+2, which ApplyScenarioPanel reads back into turnLimit.
  if (TemplateChoice() == 2 || TemplateChoice() == 4 || TemplateChoice() == 5)
    AddTemplateNationChoice(w, x, y + 150);
  if (TemplateChoice() == 2) {
    AddRowLabel(w, MakeStringId("SWOC"), x, y + 176);
    AddSpinner(w, kOptionRowId + 2, x + 150, y + 176, 0, 300, 10, 50, SetupGame().settings.turnLimit, nullptr, 2, 270,
               Text(MakeStringId("STW3")));
  }
}
}  // namespace

int32_t CountFiles(const char* pattern) { return int32_t(DosListMatches(pattern).size()); }

// Resets the set-up state first (no current game, no chosen seat, no template, edit mode off, no
// saved scenario) and then builds two framed columns of buttons, local on the left and network on
// the right.
Window* BuildSetupMenu() {
  SetCurrentGame(nullptr);
  ChosenSeat() = -1;
  TemplateChoice() = kTemplateNone;
  SetScenarioEditMode(0);
  SavedScenarioId() = 0;
  SetMyStatusIds(kNodeStateSetup, 0, kNoSeat);
  Window* w = WinNewWindow(120, 330, 400, 135, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinSetAdviceTopic(w, 200);
  WinAddBox(w, Rect{5, 5, 197, 130}, kTextColour, kBoxDraw);
  WinAddBox(w, Rect{203, 5, 395, 130}, kTextColour, kBoxDraw);
  WinAddLabelId(w, MakeStringId("SWM0"), kHeadingStyle, kTextColour, 5, 9, 192);
  WinAddLabelId(w, MakeStringId("SWM1"), kHeadingStyle, kTextColour, 203, 9, 192);
  constexpr int kLeft = 16, kRight = 214, kTop = 27, kStep = 17, kWidth = 170;
  int y = kTop;
  AddButton(w, Text(MakeStringId("SWM2")), kLeft, y, kWidth, OnSetupButton, 3, 192, kMenuButtonHeight);
  Button* load = AddButton(w, Text(MakeStringId("SWM3")), kLeft, y += kStep, kWidth, OnSetupButton, 4, 193,
                           kMenuButtonHeight);
  // Loading a local game is offered only when at least one local game is listed.
  if (load && !AnyListedGame(false)) load->SetEnabled(0);
  AddButton(w, Text(MakeStringId("Sn00")), kLeft, y += kStep, kWidth, OnEditorButton, 3, 487, kMenuButtonHeight);
  Button* edit = AddButton(w, Text(MakeStringId("Sn01")), kLeft, y += kStep, kWidth, OnEditorButton, 4, 502,
                           kMenuButtonHeight);
  // Editing a scenario needs at least one .su5 file in the folder.
  if (edit && CountFiles("*.su5") == 0) edit->SetEnabled(0);
  AddButton(w, Text(MakeStringId("SWM7")), kLeft, y += kStep, kWidth, OnSetupButton, 17, 198, kMenuButtonHeight);
  AddButton(w, Text(MakeStringId("STW1")), kLeft, y += kStep, kWidth, OnOptionsButton, 0, 199, kMenuButtonHeight);
  y = kTop;
  // The network buttons get ids 800 to 802, so they can be found by id after the window is built.
  if (Button* b = AddButton(w, Text(MakeStringId("SWM2")), kRight, y, kWidth, OnSetupButton, 5, 194, kMenuButtonHeight))
    WinSetId(b, 800);
  if (Button* b = AddButton(w, Text(MakeStringId("SWM4")), kRight, y += kStep, kWidth, OnJoinListButton, 6, 195,
                            kMenuButtonHeight))
    WinSetId(b, 801);
  if (Button* b = AddButton(w, Text(MakeStringId("SWM3")), kRight, y += kStep, kWidth, OnSetupButton, 7, 196,
                            kMenuButtonHeight)) {
    WinSetId(b, 802);
    // Loading a network game is disabled when no network game is listed.
    if (!AnyListedGame(true)) b->SetEnabled(0);
  }
  // Placed at kTop + 5 * kStep, the height of the left column's sixth button, with one empty row
  // above it in this column.
  AddButton(w, Text(MakeStringId("SWM5")), kRight, kTop + 5 * kStep, kWidth, OnSetupButton, 1, 197, kMenuButtonHeight);
  return w;
}

// Built again by GotoSetupScreen(3) after each template or tab choice, so every control reflects
// the current set-up game and panel.
Window* BuildScenarioScreen() {
  Window* w = WinNewWindow(90, 110, 420, 365, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinSetAdviceTopic(w, IsScenarioEditMode() ? 509 : 280);
  if (IsScenarioEditMode())
    WinAddLabel(w, "CREATE MAPPED SCENARIO", kHeadingStyle, kTextColour, 0, 6, 420);
  else
    WinAddLabelId(w, MakeStringId("SWS0"), kHeadingStyle, kTextColour, 0, 6, 420);
  // Left frame: the choices.
  WinAddBox(w, Rect{5, 28, 105, 325}, kTextColour, kBoxDraw);
  if (IsScenarioEditMode())
    WinAddLabel(w, "Templates", kFrameTitleStyle, kTextColour, 5, 34, 100);
  else
    WinAddLabelId(w, MakeStringId("SWS1"), kFrameTitleStyle, kTextColour, 5, 34, 100);
  int y = 56;
  // In edit mode the five template buttons are left out, so the custom and template-list buttons
  // move up to y 56 and 78.
  if (!IsScenarioEditMode())
    for (int32_t n = 1; n <= 5; ++n, y += 22)
      AddButton(w, Text(MakeStringId("SWNa") + uint32_t(n)), 11, y, 88, OnTemplateChoice, n, 260);
  AddButton(w, Text(MakeStringId("SWNa")), 11, y, 88, OnTemplateChoice, kTemplateCustom, 260);
  y += 22;
  if (Button* b = AddButton(w, Text(MakeStringId("Sn02")), 11, y, 88, OnTemplateListButton, 0, 485))
    if (CountFiles("*.bu5") == 0) b->SetEnabled(0);
  y += 22;
  if (!IsScenarioEditMode())
    if (Button* b = AddButton(w, Text(MakeStringId("Sn03")), 11, y, 88, OnScenarioListButton, 0, 486))
      if (CountFiles("*.su5") == 0) b->SetEnabled(0);
  // Right frame: the chosen template, or the custom game's two tabs.
  WinAddBox(w, Rect{110, 28, 415, 325}, kTextColour, kBoxDraw);
  constexpr int kX = 118;
  // A template shows its description; the custom choice shows two tab buttons and then either the
  // options panel or the seat panel, chosen by SetupPanel.
  if (TemplateChoice() != kTemplateCustom) {
    AddTemplateDescription(w, kX, 36);
  } else {
    AddButton(w, Text(MakeStringId("SWS2")), kX, 34, 90, OnTemplateChoice, kOptionsTab, 258);
    AddButton(w, Text(MakeStringId("SWS3")), kX + 96, 34, 90, OnTemplateChoice, kSeatTab, 261);
    if (SetupPanel() == kOptionsTab) {
      AddNameEntryField(w, kX, 60, SetupGame().name);
      AddScenarioOptionsPanel(w, kX, 82, 0);
    } else {
      AddSeatNameField(w, kX, 60);
      AddSeatPanel(w, kX, 82);
    }
  }
  // Bottom: start (or the way to the seat tab) and cancel.
  if (TemplateChoice() != kTemplateCustom || SeatTabVisited()) {
    Button* start = AddButton(w, Text(IsScenarioEditMode() ? MakeStringId("Ex14") : MakeStringId("SWS4")), 110, 335, 90,
                              StartNewGame, 0, 262);
    if (start && TemplateChoice() == kTemplateNone) start->SetEnabled(0);
  } else {
    AddButton(w, Text(MakeStringId("SWS3")), 110, 335, 90, OnTemplateChoice, kSeatTab, 261);
  }
  w->cancelButton = AddButton(w, Text(MakeStringId("SWS5")), 220, 335, 90, OnSetupButton, 2, 263);
  return w;
}

namespace {
// A game played by e-mail needs no network: the form's hint shows only while its box is clear.
const char* MultiplayerHintText(Window* w) {
  int32_t email = 0;
  // A missing e-mail box counts as clear, so the network hint shows.
  return ControlValue(w, kOptionRowId + 11, &email) && email ? "" : NetworkHintText();
}

int MultiplayerHintTick(Window* w, int code) {
  // Refreshes the hint on each kCloseSkipped code, so ticking or clearing the e-mail box shows or
  // hides it.
  if (code == kCloseSkipped) SetNetworkHint(w, MultiplayerHintText(w));
  return 0;
}
}  // namespace

Window* BuildMultiplayerScreen() {
  // The multiplayer template is loaded again each time the screen is built, and the computer count
  // may reach all six seats.
  LoadScenario(kMultiplayerTemplate, &SetupGame());
  ComputerMaximum() = kMaxPlayers;
  Window* w = WinNewWindow(90, 115, 460, 360, kColour, 0, MultiplayerHintTick);
  if (!w) return nullptr;
  WinSetAdviceTopic(w, 289);
  WinAddLabelId(w, MakeStringId("SWma"), kHeadingStyle, kTextColour, 0, 6, 460);
  AddNameEntryField(w, 20, 34, SetupGame().name);
  // Passing 1 adds the human-count row and the e-mail box to the panel.
  AddScenarioOptionsPanel(w, 20, 58, 1);
  // Below the Early Diplomacy box, with room for accents above its capitals.
  AddNetworkHint(w, 20, 312, 420, MultiplayerHintText(w));
  AddButton(w, Text(MakeStringId("SWmb")), 130, 330, 90, CreateNetworkGame, 0, 265);
  w->cancelButton = AddButton(w, Text(MakeStringId("SWS5")), 240, 330, 90, OnSetupButton, 2, 299);
  return w;
}

// n is either a tab id or a template number.
int32_t OnTemplateChoice(Button*, int32_t n) {
  Window* w = CurrentSetupWindow();
  // Switching tabs first copies the open panel into the set-up game, so values typed there survive
  // the rebuild; pressing the tab already open does nothing.
  if (n == kOptionsTab || n == kSeatTab) {
    if (n == kSeatTab) SeatTabVisited() = 1;
    if (n != SetupPanel()) {
      if (w) ApplyScenarioPanel(w);
      SetupPanel() = n;
      GotoSetupScreen(3);
    }
    return 0;
  }
  // Choosing the template already chosen does nothing.
  if (n == TemplateChoice()) return 0;
  if (TemplateChoice() == kTemplateCustom && w) ApplyScenarioPanel(w);
  TemplateChoice() = n;
  LoadScenario(TemplateFile(n), &SetupGame());
  // The scenario number is kept only for templates 1 to 5; the custom choice stores 0.
  SetupGame().settings.scenario = n >= 1 && n <= 5 ? n : 0;
  // A fresh custom game starts on the options tab with the seat tab not yet visited.
  if (n == kTemplateCustom) {
    SetupPanel() = kOptionsTab;
    SeatTabVisited() = 0;
  }
  // The template's computer count becomes the computer spinner's maximum.
  ComputerMaximum() = SetupGame().settings.computerPlayers;
  GotoSetupScreen(3);
  return 0;
}

void AddSeatNameField(Window* w, int x, int y) {
  AddNameField(w, MakeStringId("SWx5"), kSeatNameId, kSeatNameAdvice, x, y, SetupGame().seats[0].name);
}

const char* GetSeatNameText(Window* w) { return GetNameFieldText(w, kSeatNameId); }

// The name is stored in seat 0 first and then copied into the field, with the whole text selected,
// the caret at its end and the field marked for redraw.
void SetSeatNameText(Window* w, const char* name) {
  CopyName(SetupGame().seats[0].name, name);
  auto* f = dynamic_cast<EditField*>(WinFindControl(w, kSeatNameId));
  if (!f) return;
  f->buffer = SetupGame().seats[0].name;
  f->selStart = 0;
  f->selEnd = f->caret = int32_t(f->buffer.size());
  f->dirty = 1;
}

void AddTemplateNationChoice(Window* w, int x, int y) {
  AddRowLabel(w, MakeStringId("SWx0"), x, y);
  DropDown* d = WinAddDropDownEx(w, kTextButtonStyle, kTextColour, x + 150, y - 4, 110, kButtonHeight, nullptr);
  if (!d) return;
  WinSetId(d, kTemplateNationId);
  WinSetAdviceTopic(d, 282);
  // One item per template seat up to kMaxSeats, keyed by that seat's nation, with seat 0's nation
  // chosen first.
  for (int32_t i = 0; i < SetupGame().seatCount && i < kMaxSeats; ++i)
    WinChoiceAddItem(d, Text(MakeStringId("NS01") + SetupGame().seats[i].nation), SetupGame().seats[i].nation, nullptr);
  WinChoiceSetKey(d, SetupGame().seats[0].nation);
}

int32_t GetTemplateNationKey(Window* w) {
  auto* d = dynamic_cast<ChoiceButton*>(WinFindControl(w, kTemplateNationId));
  // 0xffff when the screen has no nation choice; ApplyScenarioPanel then leaves the seat types
  // alone.
  return d ? WinChoiceKey(d) : 0xffff;
}

// Each table row gives its label (SWOA plus the row), its control id (kOptionRowId plus the row)
// and its spinner's user value. For a saved scenario, rows marked canFix show plain text, so
// ApplyScenarioPanel finds no control there and keeps the loaded values.
void AddScenarioOptionsPanel(Window* w, int x, int y, int32_t multiplayer) {
  const GameSettings& s = SetupGame().settings;
  const bool fixed = SavedScenarioId() != 0;
  const int cx = x + 150;
  const char* none = Text(MakeStringId("STW3"));
  struct SpinRow {
    int32_t row, min, max, step, page, value, advice;
    bool canFix;
    SpinValidateFn validate;
    const char* zero;
  };
  // The turn limit runs 0 to 300 in steps of 10 with pages of 50, and 0 shows the text of STW3
  // instead of a number; the computer row's maximum follows ComputerMaximum.
  const SpinRow spins[] = {
      {0, 2, 6, 1, 1, s.humanPlayers, 268, false, LimitPlayerCounts, nullptr},
      {1, 0, ComputerMaximum(), 1, 1, s.computerPlayers, 269, true, LimitPlayerCounts, nullptr},
      {2, 0, 300, 10, 50, s.turnLimit, 270, false, nullptr, none},
      {3, 0, 200000, 1000, 10000, s.winningScore, 271, false, nullptr, none},
      {4, 15, 50, 2, 20, s.nativeTribes, 272, true, nullptr, nullptr},
      {5, 10, 100, 1, 10, s.landSeeds, 274, true, nullptr, nullptr},
      {6, 5, 20, 1, 10, s.waterSeeds, 275, true, nullptr, nullptr},
  };
  for (const SpinRow& r : spins) {
    // The human count has a row only in network play.
    if (r.row == 0 && !multiplayer) continue;
    AddRowLabel(w, MakeStringId("SWOA") + uint32_t(r.row), x, y);
    if (fixed && r.canFix)
      AddFixedValue(w, cx, y, r.value);
    else
      AddSpinner(w, kOptionRowId + r.row, cx, y, r.min, r.max, r.step, r.page, r.value, r.validate, r.row, r.advice,
                 r.zero);
    y += kRowStep;
  }
  // A drop-down stands 4 pixels above its row: keep it clear of the last number field's arrows.
  y += kDropDownRise;
  struct ChoiceRow {
    int32_t row;
    // Binds to the four-letter literal and its terminator, which MakeStringId turns into the first
    // item's string id.
    const char (&first)[5];
    int32_t count, value, advice;
    bool canFix;
  };
  const ChoiceRow choices[] = {
      {7, "SWr0", 3, s.resources, 276, true},
      {8, "SWp0", 3, s.timerBonus, 277, false},
      {9, "SWm0", 3, s.movement, 278, false},
      {10, "SWm4", 5, s.difficulty, 279, false},
  };
  for (const ChoiceRow& r : choices) {
    AddRowLabel(w, MakeStringId("SWOA") + uint32_t(r.row), x, y);
    if (fixed && r.canFix)
      WinAddLabel(w, Text(MakeStringId(r.first) + uint32_t(r.value)), kRowStyle, kTextColour, cx, y, 110);
    else
      AddChoice(w, kOptionRowId + r.row, cx, y, MakeStringId(r.first), r.count, r.value, r.advice);
    y += kRowStep;
  }
  if (multiplayer) {
    AddRowLabel(w, MakeStringId("SWOL"), x, y);
    // Ticked when the game type is already e-mail.
    AddCheck(w, kOptionRowId + 11, cx, y, s.gameType == kGameTypeEmail, 441);
    y += kRowStep;
  }
  AddRowLabel(w, MakeStringId("Ex01"), x, y);
  if (fixed)
    AddFixedValue(w, cx, y, s.worldSize);
  else
    AddSpinner(w, kWorldSizeId, cx, y, 80, 256, 10, 100, s.worldSize, nullptr, 12, 484, Text(MakeStringId("Ex02")));
  y += kRowStep;
  // The box shows bit 0 of the settings flags.
  AddRowLabel(w, MakeStringId("dsed"), x, y);
  AddCheck(w, kEarlyDiplomacyId, cx, y, s.flags & 1, 497);
}

void AddSeatPanel(Window* w, int x, int y) {
  PlayerSeat& seat = SetupGame().seats[0];
  // Negative modifiers are raised to zero before the spinners, whose minimum is 0, are built.
  for (int32_t i = 0; i < 4; ++i)
    if (*SeatModifier(&seat, i) < 0) *SeatModifier(&seat, i) = 0;
  // The toggles are cleared and then filled from the seat's abilities below.
  std::memset(AbilityToggles(), 0, kAbilityCount);
  AddRowLabel(w, MakeStringId("SWx0"), x, y, 90);
  // With a saved scenario the nation is a fixed label and cannot be changed.
  if (SavedScenarioId() != 0) {
    WinAddLabel(w, Text(MakeStringId("NS01") + seat.nation), kRowStyle, kTextColour, x + 95, y, 110);
  } else if (DropDown* d = WinAddDropDownEx(w, kTextButtonStyle, kTextColour, x + 95, y - 4, 110, kButtonHeight,
                                            nullptr)) {
    WinSetId(d, kSeatNationId);
    WinSetAdviceTopic(d, 282);
    // The seat's nation when it is still free, else the first free one: a taken nation is
    // never the one on offer.
    int32_t offered = -1;
    // The first free nation is offered, and the seat's own nation replaces it when that one is
    // free too. With the seat on nation 3 and nations 1 and 3 free, 1 is taken and then 3; with
    // the seat on a taken nation 2 and nations 4 and 5 free, 4 is offered.
    for (int32_t n = 0; n < kNations; ++n) {
      WinChoiceAddItem(d, Text(MakeStringId("NS01") + uint32_t(n)), n, nullptr);
      if (!IsNationFree(n))
        WinChoiceDisableKey(d, n);
      else if (offered < 0 || n == seat.nation)
        offered = n;
    }
    // With no nation free, an item of SWN9 keyed 0 is added and the seat's nation stays as it was.
    if (offered < 0)
      WinChoiceAddItem(d, Text(MakeStringId("SWN9")), 0, nullptr);
    else
      seat.nation = uint8_t(offered);
    WinChoiceSetKey(d, seat.nation);
  }
  y += 22;
  WinAddLabelId(w, MakeStringId("SWx2"), kHeadingStyle, kTextColour, x, y, 140);
  WinAddLabelId(w, MakeStringId("SWx3"), kHeadingStyle, kTextColour, x + 145, y, 150);
  y += 20;
  for (int32_t m = 0; m < kModifiers; ++m) {
    AddRowLabel(w, MakeStringId("SWB0") + uint32_t(m), x, y + m * kRowStep, 80);
    // Narrow enough to end before the abilities' first column.
    if (NumberSpinner* s = AddSpinner(w, kModifierId + m, x + 80, y + m * kRowStep, 0, 100, 1, 10, (*SeatModifier(&seat, m)),
                                      nullptr, m, 283 + m, nullptr, 60))
      s->validateFn = ValidateModifier;
  }
  if (Label* points = WinAddLabel(w, "", kRowStyle, kTextColour, x, y + kModifiers * kRowStep + 2, 140))
    WinSetId(points, kPointsLineId);
  AddButton(w, Text(MakeStringId("SWx4")), x, y + kModifiers * kRowStep + 24, 80, ResetSeatPanel, 0, 287);
  // Each toggle chooses its own ability for its own cost, so each has advice of its own.
  static constexpr int32_t kAbilityAdvice[kOfferedAbilities] = {288, 575, 576, 577, 578, 579, 580, 581, 582, 583};
  for (int32_t j = 0; j < kOfferedAbilities; ++j) {
    bool on = false;
    // Seat abilities are stored as j+1, with 0 meaning an empty slot.
    for (uint8_t a : seat.abilities)
      if (a == j + 1) on = true;
    AbilityToggles()[j] = on ? 1 : 0;
    // The first eight toggles fill column 0 and the rest start column 1 from its top: toggle 9
    // sits in column 1, row 1, at x + 219.
    const int col = j < 8 ? 0 : 1, row = j < 8 ? j : j - 8;
    ToggleButton* t = WinAddToggle(w, Text(MakeStringId("SWBa") + uint32_t(j)), kTextButtonStyle, kTextButtonColour,
                                   x + 143 + col * 76, y + row * kRowStep, 76, 16, ToggleAbility, j, on ? 1 : 0);
    if (t) {
      WinSetId(t, kAbilityToggleId + j);
      WinSetAdviceTopic(t, kAbilityAdvice[j]);
    }
  }
  // Placed below the eight rows of toggles and filled when a toggle is switched on.
  if (Label* text = WinAddLabel(w, "", kSmallStyle, kTextColour, x, y + 8 * kRowStep + 4, 260))
    WinSetId(text, kAbilityTextId);
  ShowAbilityPoints(w);
}

// Copies every control present on the window back into the set-up game; an absent control leaves
// its setting as it was.
void ApplyScenarioPanel(Window* w) {
  GameInfo& g = SetupGame();
  GameSettings& s = g.settings;
  int32_t v = 0;
  // The player counts first, so that the seats follow the counts the panel shows.
  if (ControlValue(w, kOptionRowId + 0, &v)) s.humanPlayers = uint8_t(v);
  if (ControlValue(w, kOptionRowId + 1, &v)) s.computerPlayers = uint8_t(v);
  // With 2 humans and 3 computers the game has 5 seats, never more than kMaxSeats.
  g.seatCount = s.humanPlayers + s.computerPlayers;
  if (g.seatCount > kMaxSeats) g.seatCount = kMaxSeats;
  const int32_t key = GetTemplateNationKey(w);
  // Seats of the chosen nation become human and the others computer. The last human seat is
  // swapped to index 0, so seat 0 holds the chosen nation; no swap happens when that seat is
  // already 0 or none matches.
  if (key != 0xffff) {
    int32_t lastHuman = -1;
    for (int32_t i = 0; i < g.seatCount; ++i) {
      g.seats[i].type = g.seats[i].nation == key ? kSeatHuman : kSeatComputer;
      if (g.seats[i].type == kSeatHuman) lastHuman = i;
    }
    if (lastHuman > 0) SwapSeats(g, 0, lastHuman);
  }
  if (const char* name = GetNameEntryText(w)) CopyName(g.name, name);
  if (const char* name = GetSeatNameText(w)) CopyName(g.seats[0].name, name);
  if (ControlValue(w, kOptionRowId + 2, &v)) s.turnLimit = v;
  if (ControlValue(w, kOptionRowId + 3, &v)) s.winningScore = v;
  if (ControlValue(w, kOptionRowId + 4, &v)) s.nativeTribes = v;
  if (ControlValue(w, kOptionRowId + 5, &v)) s.landSeeds = v;
  if (ControlValue(w, kOptionRowId + 6, &v)) s.waterSeeds = v;
  if (ControlValue(w, kOptionRowId + 7, &v)) s.resources = int16_t(v);
  if (ControlValue(w, kOptionRowId + 8, &v)) s.timerBonus = int16_t(v);
  if (ControlValue(w, kOptionRowId + 9, &v)) s.movement = int16_t(v);
  if (ControlValue(w, kOptionRowId + 10, &v)) {
    s.difficulty = int16_t(v);
    // Difficulty 3 or 4 sets native disposition 2; any other difficulty sets 1.
    s.nativeDisposition = v == 3 || v == 4 ? 2 : 1;
  }
  // A ticked box makes the game e-mail; a clear box leaves the game type unchanged.
  if (ControlValue(w, kOptionRowId + 11, &v) && v) s.gameType = kGameTypeEmail;
  if (ControlValue(w, kWorldSizeId, &v)) s.worldSize = v;
  // Only bit 0 of the flags is set or cleared; the other bits are kept.
  if (ControlValue(w, kEarlyDiplomacyId, &v)) s.flags = int16_t(v ? (s.flags | 1) : (s.flags & ~1));
  PlayerSeat& seat = g.seats[0];
  if (ControlValue(w, kSeatNationId, &v)) seat.nation = uint8_t(v);
  bool modifierRows = false;
  for (int32_t m = 0; m < kModifiers; ++m)
    if (ControlValue(w, kModifierId + m, &v)) {
      (*SeatModifier(&seat, m)) = int8_t(v);
      modifierRows = true;
    }
  // The abilities are rebuilt only when the seat panel's modifier rows are on screen. The toggles
  // are packed in order as j+1 into at most kSeatAbilities slots, and any beyond that are dropped.
  if (modifierRows) {
    int32_t n = 0;
    std::memset(seat.abilities, 0, sizeof seat.abilities);
    for (int32_t j = 0; j < kAbilityCount && n < kSeatAbilities; ++j)
      if (AbilityToggles()[j]) seat.abilities[n++] = uint8_t(j + 1);
  }
}

Window* BuildCustomScenarioScreen() {
  // The seat panel's last ability row ends at y 236; the buttons go below it.
  Window* w = WinNewWindow(130, 205, 380, 270, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinSetAdviceTopic(w, 264);
  char text[160];
  const GameInfo* g = CurrentGame();
  // The heading is formatted with the current game's name, or with an empty name when there is no
  // current game.
  xsprintf(text, Text(MakeStringId("SWa0")), g ? g->name : "");
  WinAddLabel(w, text, kHeadingStyle, kTextColour, 0, 6, 380);
  GameInfo custom{};
  // When custom.bu5 loads (LoadScenario returns 0), its first seat becomes seat 0 before the panel
  // is built from it.
  if (LoadScenario("custom.bu5", &custom) == 0) SetupGame().seats[0] = custom.seats[0];
  AddSeatNameField(w, 10, 30);
  AddSeatPanel(w, 10, 52);
  AddButton(w, Text(MakeStringId("SWa1")), 80, 243, 100, JoinNetworkGame, 0, 266);
  w->cancelButton = AddButton(w, Text(MakeStringId("SWS5")), 200, 243, 100, OnSetupButton, 2, 299);
  return w;
}

int32_t JoinNetworkGame(Button*, int32_t) {
  if (Window* w = CurrentSetupWindow()) ApplyScenarioPanel(w);
  // Works on a copy of seat 0 marked human and waiting, so the set-up game's seat keeps its type.
  PlayerSeat seat = SetupGame().seats[0];
  seat.type = kSeatHuman;
  seat.turnStatus = kTurnWaiting;
  seat.playerId = 0;
  // A nation taken meanwhile sends the player back to screen 10, with the typed name put back into
  // the rebuilt form.
  if (!IsNationFree(seat.nation)) {
    // The form is built again from the template; the name the player typed stays in it.
    SetSeatNameText(GotoSetupScreen(10), seat.name);
    ShowMessageBox(Text(MakeStringId("SWP2")));
    return 0;
  }
  seat.mapZoom = -1;
  GameInfo* g = CurrentGame();
  // With no current game, or when the seat cannot be added, the player returns to screen 2.
  if (!g || AddSeatToGame(g, &seat) != 0) {
    GotoSetupScreen(2);
    return 0;
  }
  // The updated game goes to all nodes, and this node takes the game's last seat index as its own.
  SendGameInfo(kNetAllNodes, g);
  ChosenSeat() = g->seatCount - 1;
  SetMyName(seat.name, ChosenSeat());
  OpenListedGame(g->gameId);
  return 0;
}

int32_t StartNewGame(Button*, int32_t) {
  if (Window* w = CurrentSetupWindow()) ApplyScenarioPanel(w);
  SetupGame().gameId = NewGameId();
  // A saved scenario forces a local game, and edit mode, tested second, forces an editor game over
  // it.
  if (SavedScenarioId() != 0) SetupGame().settings.gameType = kGameTypeLocal;
  if (IsScenarioEditMode()) SetupGame().settings.gameType = kGameTypeEditor;
  MergeListedGame(&SetupGame());
  ChosenSeat() = -1;
  OpenListedGame(SetupGame().gameId);
  return 0;
}

int32_t CreateNetworkGame(Button*, int32_t) {
  if (Window* w = CurrentSetupWindow()) ApplyScenarioPanel(w);
  SetupGame().gameId = NewGameId();
  // The game is listed with no seats; players join it later through JoinNetworkGame.
  SetupGame().seatCount = 0;
  MergeListedGame(&SetupGame());
  // The listed copy is the one sent to all nodes.
  SendGameInfo(kNetAllNodes, FindListedGame(SetupGame().gameId));
  ChosenSeat() = -1;
  OpenListedGame(SetupGame().gameId);
  GotoSetupScreen(10);
  return 0;
}

// Validator of the two player-count rows. When both are present and the sum passes six, the other
// count drops to fill the rest and this one is trimmed to match: with 3 computers and the humans
// raised to 5, computers become 1 and humans stay 5.
int32_t LimitPlayerCounts(NumberSpinner* s, int32_t row) {
  Window* w = s ? s->GetWindow() : nullptr;
  auto* other = w ? dynamic_cast<NumberSpinner*>(WinFindControl(w, kOptionRowId + (row == 0 ? 1 : 0))) : nullptr;
  // Without the other row only the computer row is checked: 2 template humans allow up to 4
  // computers.
  if (!other) {
    // Outside network play the human count has no row: it stays as the template gives it, and
    // the computer count may take what is left of the six seats.
    if (row != 1) return 0;
    return s->value + SetupGame().settings.humanPlayers <= kMaxPlayers ? 1 : 0;
  }
  if (s->value + other->value > kMaxPlayers) {
    WinSpinSetValue(other, kMaxPlayers - s->value);
    s->value = kMaxPlayers - other->value;
  }
  return 1;
}

// Budget minus every modifier spinner's value minus the cost of each ability toggled on; the
// result may be negative.
int32_t AbilityPointsLeft(WindowObject* w) {
  int32_t left = kAbilityBudget;
  for (int32_t m = 0; m < kModifiers; ++m)
    if (auto* s = dynamic_cast<NumberSpinner*>(WinFindControl(w, kModifierId + m))) left -= s->value;
  for (int32_t j = 0; j < kAbilityCount; ++j)
    if (AbilityToggles()[j]) left -= AbilityCosts[j];
  return left;
}

void ShowAbilityPoints(WindowObject* w) {
  auto* line = dynamic_cast<Label*>(WinFindControl(w, kPointsLineId));
  if (!line) return;
  char text[128];
  const int32_t left = AbilityPointsLeft(w);
  // A negative remainder is shown as 0.
  xsprintf(text, Text(MakeStringId("SWp9")), left < 0 ? 0 : left);
  WinSetLabelText(line, text);
}

// Rejects the value when the points left, with this spinner's value counted, fall below zero;
// otherwise refreshes the points line.
int32_t ValidateModifier(NumberSpinner* s, int32_t) {
  Window* w = s->GetWindow();
  if (AbilityPointsLeft(w) < 0) return 0;
  ShowAbilityPoints(w);
  return 1;
}

// An out-of-range index is ignored. Turning an ability off is always allowed; turning it on needs
// the window and at least its cost left, so with 5 points left an ability costing 8 stays off.
// Returns the new state.
int32_t ToggleAbility(Button* button, int32_t j) {
  if (j < 0 || j >= kAbilityCount) return 0;
  Window* w = button ? button->GetWindow() : nullptr;
  if (AbilityToggles()[j] || (w && AbilityPointsLeft(w) >= AbilityCosts[j])) AbilityToggles()[j] ^= 1;
  if (w) {
    // Shows the ability's text when it is on and clears the line when it is off.
    ShowAbilityText(w, AbilityToggles()[j] ? Text(MakeStringId("SWAb") + uint32_t(j)) : "");
    ShowAbilityPoints(w);
  }
  return AbilityToggles()[j];
}

// Zeroes the modifier spinners, clears the toggle buttons and the toggle array, and shows the full
// budget again.
int32_t ResetSeatPanel(Button* button, int32_t) {
  Window* w = button ? button->GetWindow() : nullptr;
  if (!w) return 0;
  for (int32_t m = 0; m < kModifiers; ++m)
    if (auto* s = dynamic_cast<NumberSpinner*>(WinFindControl(w, kModifierId + m))) WinSpinSetValue(s, 0);
  for (int32_t j = 0; j < kOfferedAbilities; ++j)
    if (auto* t = dynamic_cast<ToggleButton*>(WinFindControl(w, kAbilityToggleId + j))) {
      t->value = 0;
      // The toggle is marked for redraw, since only its value is changed here.
      t->dirty = 1;
    }
  std::memset(AbilityToggles(), 0, kAbilityCount);
  ShowAbilityText(w, "");
  ShowAbilityPoints(w);
  return 0;
}
