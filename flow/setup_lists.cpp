// The game and file lists, the seat screens, the turn-done and battle-choice screens, the
// opening, processing and loading of listed games, and the state the set-up screens keep.
// The set-up screen machine itself is the program's: screens are changed through the flow host.
#include "flow/setup_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/debug.h"
#include "engine/dos_name.h"
#include "engine/font.h"
#include "engine/frame_step.h"
#include "engine/handle_file.h"
#include "engine/scroll_pane.h"
#include "engine/strings.h"
#include "flow/battle_phase.h"
#include "flow/file_transfer.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/host.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "model/game_settings.h"
#include "platform/keyboard.h"
#include "rules/battle_records.h"
#include "rules/text_refs.h"

const int32_t AbilityCosts[kAbilityCount] = {5, 10, 5, 5, 15, 10, 15, 15, 10, 10, 0, 0, 0};

namespace {
constexpr int32_t kSetupMode = 2;
constexpr int32_t kMapMode = 4;
constexpr int32_t kNodeSetup = 1, kNodePlaying = 2, kNodeSeatTaken = 3, kNodeReady = 4, kNodeProcessing = 5;
constexpr int32_t kNoSeat = 255;
constexpr int kColour = 215;
constexpr int kTextColour = 239;
constexpr int kHighlight = 52;
constexpr int kHeadingStyle = 139;
// Right-aligned: a label that ends against the field or box beside it.
constexpr int kRowStyle = 19;
// A paragraph of a message, question or progress box, and a line that stands alone in a box
// (the battle choice's lines), reads from the left.
constexpr int kParagraphStyle = kRowStyle & ~kAlignMask;
constexpr int kButtonHeight = 18;
constexpr int kListButtonsY = 210;
constexpr int kSmallStyle = 97;
constexpr int32_t kGameTypeEditor = 5, kGameTypeEmail = 2;
constexpr int32_t kMaxGameSeats = 6;
constexpr int32_t kNameChars = 30;
constexpr int32_t kProfiledNations = 6;
constexpr int32_t kModifiers = 4;
constexpr int32_t kTickEvery = 10;
// The advice topics of the set-up lists' scroll pane and of the battle-choice screen.
constexpr int32_t kSetupListAdvice = 534;
constexpr int32_t kBattleChoiceAdvice = 532;
constexpr int32_t kProgressAdvice = 585;  // the box shown while a world is made or a turn processed

// Computer seats' profiles: a nation, then (item, percent) pairs ended by -1. Percent 0: the
// item is an ability; otherwise a modifier (0 colony, 1 exploration, 2 combat, 3 diplomacy)
// that receives that share of the points still unspent.
const int8_t kNationProfiles[kProfiledNations][12] = {
    {0, 2, 0, 10, 0, 0, 50, 1, 25, 3, 25, -1},
    {2, 5, 0, 4, 0, 0, 50, 1, 50, -1, 0, 0},
    {4, 7, 0, 4, 0, 2, 50, 1, 25, 0, 25, -1},
    {1, 9, 0, 2, 0, 0, 50, 1, 25, 3, 25, -1},
    {3, 6, 0, 10, 0, 3, 50, 0, 25, 1, 25, -1},
    {5, 7, 0, 8, 0, 2, 100, -1, 0, 0, 0, 0},
};

GameInfo gSetupGame{};
int32_t gTemplateChoice = kTemplateNone;
int32_t gSetupPanel = kOptionsTab;
int32_t gSeatTabVisited = 0;
uint32_t gSavedScenarioId = 0;
int32_t gComputerMaximum = kMaxGameSeats;
uint8_t gAbilityToggles[kAbilityCount] = {};
int32_t gChosenSeat = -1;
int32_t gEditMode = 0;
std::string gNameCopy;
int32_t gListSelection = 0;
int32_t gShowDetails = 0;
int32_t gMissingHumans = 0;
uint8_t gSeatEnabled[kMaxSeats] = {};
std::string gProcessText;
int32_t gOpenAfterSend = 0;
int32_t gProcessSteps = 0;
int32_t gSeatTicks = 0;
// What the seat screen's status line shows while no file is sent: the way on while a seat's
// turn waits for a player who is not here, or nothing.
StringId gSeatLineText = 0;
// The seat this machine played before it took the turn of a seat whose player is not here (with
// the network open): once that turn is handed in, the machine goes back to its own seat and the
// taken one is free for its player again. Kept for one game, turn and taken seat.
struct HomeSeat {
  uint32_t game = 0;
  int32_t turn = -1;
  int32_t taken = -1;
  int32_t home = -1;
};
HomeSeat gHomeSeat;
int32_t gDeleteIndex = -1;
SetupListWindow* gDeleteList = nullptr;

// An e-mail game whose first processed turn arrived as a turn file alone: its world is made here
// from the record, as on the machine that processed turn 0; the received record and turn file
// come back once it is made.
struct WorldRebuild {
  bool active = false;
  GameInfo record{};
  std::vector<uint8_t> turnFile;
};
WorldRebuild gRebuild;

const char* Text(StringId id) { return GetString(id); }

Button* AddButton(WindowObject* w, const char* text, int x, int y, int width, ButtonFn action, int32_t user,
                  int32_t advice, int colour = kTextButtonColour) {
  Button* b = WinAddButton(w, text, kTextButtonStyle, colour, x, y, width, kButtonHeight, action, user);
  if (b) WinSetAdviceTopic(b, advice);
  return b;
}

int32_t CloseOwnWindow(Button* button, int32_t) {
  if (Window* w = button ? button->GetWindow() : nullptr) w->Close();
  return 0;
}

bool ShiftHeld() { return (KbdShiftFlags() & (kShiftRight | kShiftLeft)) != 0; }

// The chosen seat of a game, or null when it names none of its seats.
PlayerSeat* ChosenSeatOf(GameInfo* g) {
  const int32_t seat = ChosenSeat();
  if (!g || seat < 0 || seat >= g->seatCount || seat >= kMaxSeats) return nullptr;
  return &g->seats[seat];
}

ListBox* ListOf(Window* w) { return dynamic_cast<ListBox*>(WinFindControl(w, kListControlId)); }

// The key of the list's selected item, or -1.
int32_t SelectedKey(SetupListWindow* w) {
  ListBox* list = ListOf(w);
  return list && list->value >= 0 ? WinChoiceKey(list) : -1;
}

int32_t OnListChoose(Button* button, int32_t) {
  auto* w = dynamic_cast<SetupListWindow*>(button ? button->GetWindow() : nullptr);
  if (!w) return 0;
  const int32_t key = SelectedKey(w);
  if (key < 0) return 0;
  if (!w->chooseFn) {
    FlowHooks().GotoSetupScreen(2);
    return 0;
  }
  return w->chooseFn(button, key);
}

int32_t OnListDelete(Button* button, int32_t) {
  auto* w = dynamic_cast<SetupListWindow*>(button ? button->GetWindow() : nullptr);
  if (!w || !w->deleteFn) return 0;
  const int32_t key = SelectedKey(w);
  return key < 0 ? 0 : w->deleteFn(button, key);
}

int32_t OnListBack(Button* button, int32_t) {
  Window* w = button ? button->GetWindow() : nullptr;
  if (w && w != FlowHooks().CurrentSetupWindow()) w->Close();
  FlowHooks().GotoSetupScreen(2);
  return 0;
}

int32_t OnListItem(Button* button, int32_t) {
  if (auto* list = dynamic_cast<ListBox*>(button)) {
    const int32_t screen = GetSetupScreen();
    if (screen == 6 || screen == 7) gListSelection = WinChoiceKey(list);
  }
  return 0;
}

int32_t OnDetailsBox(Button* button, int32_t) {
  auto* box = static_cast<ToggleButton*>(button);
  gShowDetails = box->value ? 1 : 0;
  if (auto* w = dynamic_cast<SetupListWindow*>(button->GetWindow())) RefillSetupList(w);
  return 1;
}

void FillListFromFiles(SetupListWindow* w, ListBox* list) {
  for (int32_t i = 0; i < w->count; ++i) {
    const FileListEntry& e = w->files->entries[i];
    std::string text = e.desc;
    if (gShowDetails) text = text + " (" + e.name + ")";
    WinChoiceAddItem(list, text.c_str(), i, nullptr);
  }
}

void FillListFromGames(SetupListWindow* w, ListBox* list) {
  char buffer[128];
  for (int32_t i = 0; i < ListedGameCount(); ++i) {
    const GameInfo* g = w->filterFn ? w->filterFn(w->filter, i) : nullptr;
    if (!g) continue;
    // The game's name with the language's colon, then its turn.
    xsprintf(buffer, Text(MakeStringId("LBL1")), g->name);
    std::string text = std::string(buffer) + " ";
    xsprintf(buffer, Text(MakeStringId("SWL0")), g->turn);
    text += buffer;
    if (w->showSeats) {
      text += "\n";
      for (int32_t s = 0; s < g->seatCount && s < kMaxSeats; ++s) text += (s ? ", " : "") + std::string(g->seats[s].name);
    }
    if (gShowDetails) {
      std::snprintf(buffer, sizeof buffer, " (%08lx)", static_cast<unsigned long>(g->gameId));
      text += buffer;
    }
    WinChoiceAddItem(list, text.c_str(), i, nullptr);
  }
}

int32_t DeleteGameConfirmed(Button* button, int32_t) {
  if (!IsFileTransferIdle()) return 0;
  if (GameInfo* g = ListedGameAt(gDeleteIndex)) DeleteListedGameFiles(g->gameId);
  if (gDeleteList && gDeleteList == FlowHooks().CurrentSetupWindow()) RefillSetupList(gDeleteList);
  return CloseOwnWindow(button, 0);
}

int32_t DeleteFileConfirmed(Button* button, int32_t) {
  if (!IsFileTransferIdle()) return 0;
  if (gDeleteList && gDeleteIndex >= 0 && gDeleteIndex < gDeleteList->count) {
    std::remove(gDeleteList->files->entries[gDeleteIndex].name);
    RemoveFileListEntry(gDeleteList, gDeleteIndex);
  }
  return CloseOwnWindow(button, 0);
}

Window* ConfirmBox(const char* text, ButtonFn confirm) {
  Window* w = WinNewWindow(190, 320, 260, 155, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinMakeModal(w);
  WinSetAdviceTopic(w, 312);
  WinAddLabel(w, text, kParagraphStyle, kTextColour, 10, 10, 240);
  WinAddLabelId(w, MakeStringId("SWDb"), kParagraphStyle, kTextColour, 10, 70, 240);
  AddButton(w, Text(MakeStringId("SWDc")), 30, 125, 90, confirm, 0, 310);
  w->cancelButton = AddButton(w, Text(MakeStringId("SWS5")), 140, 125, 90, CloseOwnWindow, 0, 311);
  WinBringToFront(w);
  return w;
}

void SetProcessStatusText() {
  ++gProcessSteps;
  if (auto* line = dynamic_cast<Label*>(WinFindInWindow(kProcessLineId, kTurnDoneWindowId)))
    WinSetLabelText(line, gProcessText.c_str());
}

int32_t OpenPbemScreen(Button*, int32_t) {
  FlowHooks().GotoSetupScreen(25);
  return 0;
}

constexpr int32_t kGameListAdvice[4] = {293, 290, 291, 292};
constexpr int32_t kScenarioListAdvice[4] = {489, 490, 491, 492};
constexpr int32_t kNewNetListAdvice[4] = {296, 294, 0, 295};
constexpr int32_t kNetListAdvice[4] = {300, 297, 298, 299};
constexpr int32_t kTemplateListAdvice[4] = {493, 494, 495, 496};

SetupListWindow* NewListWindow(int width, StringId title, ListChooseFn choose, ListChooseFn erase,
                               const int32_t advice[4]) {
  auto* w = new (std::nothrow) SetupListWindow(width, 255);
  if (!w) return nullptr;
  w->title = Text(title);
  w->chooseFn = choose;
  w->deleteFn = erase;
  WinSetAdviceTopic(w, advice[0]);
  w->adviceOk = advice[1];
  w->adviceDelete = advice[2];
  w->adviceBack = advice[3];
  return w;
}
}  // namespace

int32_t GetSetupScreen() { return CurrentSetupScreen(); }

int32_t OnSetupButton(Button*, int32_t next) {
  if (next == kSetupCancelCode) {
    const int32_t screen = GetSetupScreen();
    if (screen == 15 || screen == 16) CancelFileReceive();
    next = 2;
  }
  FlowHooks().GotoSetupScreen(next);
  return 0;
}

void SetScenarioEditMode(int32_t on) { gEditMode = on ? 1 : 0; }
int32_t IsScenarioEditMode() { return gEditMode; }
GameInfo& SetupGame() { return gSetupGame; }
int32_t& TemplateChoice() { return gTemplateChoice; }
int32_t& SetupPanel() { return gSetupPanel; }
int32_t& SeatTabVisited() { return gSeatTabVisited; }
uint32_t& SavedScenarioId() { return gSavedScenarioId; }
int32_t& ComputerMaximum() { return gComputerMaximum; }
uint8_t* AbilityToggles() { return gAbilityToggles; }
int32_t& ChosenSeat() { return gChosenSeat; }
int32_t& ListSelectionMemory() { return gListSelection; }
int32_t& ShowListDetails() { return gShowDetails; }
int32_t& MissingHumans() { return gMissingHumans; }
uint8_t* SeatEnabled() { return gSeatEnabled; }
std::string& ProcessStatusText() { return gProcessText; }
int32_t& OpenAfterSend() { return gOpenAfterSend; }

void AddNameField(Window* w, StringId label, int32_t id, int32_t topic, int x, int y, const char* text) {
  WinAddLabelId(w, label, kRowStyle, kTextColour, x, y, 105);
  if (EditField* f = WinAddEditField(w, text ? text : "", kRowStyle, kTextColour, kNameChars, x + 108, y, 170,
                                     nullptr, 0)) {
    WinSetId(f, id);
    WinSetAdviceTopic(f, topic);
  }
}

const char* GetNameFieldText(Window* w, int32_t id) {
  auto* f = dynamic_cast<EditField*>(WinFindControl(w, id));
  if (!f) return nullptr;
  gNameCopy = f->buffer;
  return gNameCopy.c_str();
}

void AddNameEntryField(Window* w, int x, int y, const char* text) {
  AddNameField(w, MakeStringId("SWga"), kGameNameId, kGameNameAdvice, x, y, text);
}

const char* GetNameEntryText(Window* w) { return GetNameFieldText(w, kGameNameId); }

// ---- list windows ----

SetupListWindow::SetupListWindow(int width, int height) : Window(180, 220, width, height, kColour, 0, nullptr) {}
SetupListWindow::~SetupListWindow() { delete files; }

GameInfo* GameListFilter(int32_t filter, int32_t index) {
  GameInfo* g = ListedGameAt(index);
  if (!g) return nullptr;
  const int32_t type = g->settings.gameType;
  switch (filter) {
    case 1: return type == kGameTypeLocal ? g : nullptr;
    case 2: return type != kGameTypeLocal && type != kGameTypeEditor ? g : nullptr;
    case 3: return type != kGameTypeLocal && type != kGameTypeEditor && g->turn == 0 ? g : nullptr;
    case 4: return type == kGameTypeEditor ? g : nullptr;
    default: return nullptr;
  }
}

SetupListWindow* NewGameListWindow(int32_t filter, StringId title, ListChooseFn choose, ListChooseFn erase,
                                   const int32_t advice[4], int32_t showSeats, int32_t pbemButton) {
  SetupListWindow* w = NewListWindow(showSeats ? 380 : 280, title, choose, erase, advice);
  if (!w) return nullptr;
  w->filterFn = GameListFilter;
  w->filter = filter;
  w->count = ListedGameCount();
  w->showSeats = showSeats;
  w->pbemButton = pbemButton;
  SetupListLayout(w);
  return w;
}

SetupListWindow* NewFileListWindow(FileList* files, int32_t count, StringId title, ListChooseFn choose,
                                   ListChooseFn erase, const int32_t advice[4]) {
  SetupListWindow* w = NewListWindow(280, title, choose, erase, advice);
  if (!w) {
    delete files;
    return nullptr;
  }
  w->files = files;
  w->count = count;
  SetupListLayout(w);
  return w;
}

void SetupListLayout(SetupListWindow* w) {
  const int width = RectWidth(w->rect);
  // With the details box at the top right, the title is centred in the room left of it.
  constexpr int kDetailsRoom = 110;
  WinAddLabel(w, w->title.c_str(), kHeadingStyle, kTextColour, 0, 8, w->showSeats ? width - kDetailsRoom : width);
  auto* pane = new (std::nothrow) ScrollPane(w, 10, 35, width - 20, 160);
  if (pane) {
    WinSetAdviceTopic(pane, kSetupListAdvice);
    WinScrollPaneSetLineHeight(pane, 16);
    if (ListBox* list = WinAddListBox(pane, kTextButtonStyle, kTextColour, 0, 0, width - 40, w->showSeats ? 32 : 16,
                                      OnListItem))
      WinSetId(list, kListControlId);
  }
  int x = 10;
  if (w->showSeats) {
    if (CheckBox* box = WinAddCheckBox(w, kTextColour, width - 106, 8, 14, 14, OnDetailsBox, 0)) {
      box->value = gShowDetails;
      WinSetId(box, kListDetailsId);
      WinSetAdviceTopic(box, 510);
      WinAddLabelId(w, MakeStringId("dssf"), kRowStyle, kTextColour, width - 88, 8, 80);
    }
  }
  if (Button* ok = AddButton(w, Text(MakeStringId("OKOK")), x, kListButtonsY, 100, OnListChoose, 0, w->adviceOk)) {
    WinSetId(ok, kListOkId);
    w->defaultButton = ok;
  }
  x += 105;
  if (w->deleteFn) {
    if (Button* del = AddButton(w, Text(MakeStringId("SWDc")), x, kListButtonsY, 75, OnListDelete, 0, w->adviceDelete))
      WinSetId(del, kListDeleteId);
    x += 80;
  }
  w->cancelButton = AddButton(w, Text(MakeStringId("SWS5")), x, kListButtonsY, 75, OnListBack, 0, w->adviceBack);
  x += 80;
  if (w->pbemButton) AddButton(w, Text(MakeStringId("PS03")), x, kListButtonsY, 110, OpenPbemScreen, 0, 428);
  RefillSetupList(w);
}

void RefillSetupList(SetupListWindow* w) {
  ListBox* list = ListOf(w);
  if (!list) return;
  list->ClearItems();
  if (w->files)
    FillListFromFiles(w, list);
  else
    FillListFromGames(w, list);
  ListBoxLayout(list);
  const int32_t screen = GetSetupScreen();
  if ((screen == 6 || screen == 7) && gListSelection != 0) WinChoiceSetKey(list, gListSelection);
  const bool any = WinChoiceCount(list) > 0;
  for (int32_t id : {kListOkId, kListDeleteId})
    if (WindowObject* b = WinFindControl(w, id)) b->SetEnabled(any ? 1 : 0);
  WinInvalidateObject(w);
}

int32_t CollectFiles(const char* pattern, FileList* list) {
  int32_t n = 0;
  for (const std::string& name : DosListMatches(pattern)) {
    if (n >= kFileListMax) break;
    // A cut name would name another file.
    if (name.size() >= size_t(kFileNameBytes)) continue;
    FileListEntry& e = list->entries[n++];
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.name, name.c_str(), name.size());
  }
  return n;
}

int32_t CollectTemplateFiles(FileList* list) {
  const int32_t n = CollectFiles("*.bu5", list);
  ScenarioRecord record;
  for (int32_t i = 0; i < n; ++i) {
    ClearScenario(&record);
    const int failed = ReadScenarioFile(list->entries[i].name, &record, 1);
    std::snprintf(list->entries[i].desc, kFileDescBytes, "%s%s", ScenarioNameInLanguage(record), failed ? " [!]" : "");
  }
  return n;
}

int32_t CollectSavedScenarios(FileList* list) {
  const int32_t n = CollectFiles("*.su5", list);
  GameInfo info;
  for (int32_t i = 0; i < n; ++i) {
    info = GameInfo{};
    const bool found = ReadGameInfo(list->entries[i].name, &info) != 0;
    std::snprintf(list->entries[i].desc, kFileDescBytes, "%s", found ? info.name : "???");
  }
  return n;
}

void RemoveFileListEntry(SetupListWindow* w, int32_t index) {
  if (!w || !w->files || index < 0 || index >= w->count) return;
  for (int32_t i = index; i + 1 < w->count; ++i) w->files->entries[i] = w->files->entries[i + 1];
  --w->count;
  RefillSetupList(w);
}

// ---- list screens ----

Window* BuildLoadScreen() { return IsScenarioEditMode() ? BuildSavedScenarioList() : BuildSavedGameList(); }

Window* BuildSavedGameList() {
  return NewGameListWindow(1, MakeStringId("SWS6"), OpenGameFromList, ConfirmDeleteGame, kGameListAdvice, 0, 0);
}

Window* BuildSavedScenarioList() {
  auto* files = new (std::nothrow) FileList();
  if (!files) return nullptr;
  const int32_t n = CollectSavedScenarios(files);
  return NewFileListWindow(files, n, MakeStringId("Sn05"), OpenScenarioFromList, ConfirmDeleteFile,
                           kScenarioListAdvice);
}

const char* NetworkHintText() { return GetNetType() == kNetNone ? Text(MakeStringId("SWno")) : ""; }

namespace {
// The join list also receives e-mail games, which need no network: while none is open its
// line says both ways in.
const char* JoinListHintText() { return GetNetType() == kNetNone ? Text(MakeStringId("SWnq")) : ""; }

int JoinListHintTick(Window* w, int code) {
  if (code == kCloseSkipped) SetNetworkHint(w, JoinListHintText());
  return 0;
}

// The Load Game list of network play also holds e-mail games, which need no network: its line
// asks for one only while none is open and the list holds network games and no e-mail game.
const char* LoadListHintText(const SetupListWindow* w) {
  if (!w || GetNetType() != kNetNone) return "";
  bool needed = false;
  for (int32_t i = 0; i < ListedGameCount(); ++i) {
    const GameInfo* g = GameListFilter(w->filter, i);
    if (!g) continue;
    if (g->settings.gameType == kGameTypeEmail) return "";
    needed = needed || g->settings.gameType == kGameTypeNetwork;
  }
  return needed ? Text(MakeStringId("SWno")) : "";
}

int LoadListHintTick(Window* w, int code) {
  if (code == kCloseSkipped) SetNetworkHint(w, LoadListHintText(dynamic_cast<SetupListWindow*>(w)));
  return 0;
}

// A network game list with the hint below its buttons.
Window* NetGameListWithHint(SetupListWindow* w, const char* text, int (*tick)(Window*, int)) {
  if (!w) return nullptr;
  AddNetworkHint(w, 10, kListButtonsY + kButtonHeight + 2, RectWidth(w->rect) - 20, text);
  w->closeFn = tick;
  return w;
}
}  // namespace

void AddNetworkHint(Window* w, int x, int y, int width, const char* text) {
  auto* line =
      new (std::nothrow) FixedLabel(w, text, kSmallStyle, kHighlight, x, y, width, FontLineHeight(kSmallStyle));
  if (line) WinSetId(line, kNetworkHintId);
}

void SetNetworkHint(Window* w, const char* text) {
  auto* line = dynamic_cast<Label*>(WinFindControl(w, kNetworkHintId));
  if (line && line->labelText != text) WinSetLabelText(line, text);
}

int NetworkHintTick(Window* w, int code) {
  if (code == kCloseSkipped) SetNetworkHint(w, NetworkHintText());
  return 0;
}

Window* BuildNewNetGameList() {
  return NetGameListWithHint(
      NewGameListWindow(3, MakeStringId("SWmc"), OpenGameFromList, nullptr, kNewNetListAdvice, 1, 1),
      JoinListHintText(), JoinListHintTick);
}

Window* BuildNetGameList() {
  SetupListWindow* w =
      NewGameListWindow(2, MakeStringId("SWmd"), OpenGameFromList, ConfirmDeleteGame, kNetListAdvice, 1, 0);
  return NetGameListWithHint(w, LoadListHintText(w), LoadListHintTick);
}

Window* ShowTemplateList() {
  auto* files = new (std::nothrow) FileList();
  if (!files) return nullptr;
  const int32_t n = CollectTemplateFiles(files);
  SetupListWindow* w =
      NewFileListWindow(files, n, MakeStringId("Sn05"), LoadTemplateFile, ConfirmDeleteFile, kTemplateListAdvice);
  if (w) WinMakeModal(w);
  return w;
}

Window* ShowSavedScenarioList() {
  auto* files = new (std::nothrow) FileList();
  if (!files) return nullptr;
  const int32_t n = CollectSavedScenarios(files);
  SetupListWindow* w =
      NewFileListWindow(files, n, MakeStringId("Sn05"), ChooseSavedScenario, ConfirmDeleteFile, kScenarioListAdvice);
  if (w) WinMakeModal(w);
  return w;
}

int32_t OnTemplateListButton(Button*, int32_t) {
  ShowTemplateList();
  return 0;
}

int32_t OnScenarioListButton(Button*, int32_t) {
  ShowSavedScenarioList();
  return 0;
}

// ---- choose and delete ----

int32_t OpenGameFromList(Button*, int32_t index) {
  if (CheckPeerVersions()) return 0;
  const bool newGames = GetSetupScreen() == 6;
  GameInfo* g = ListedGameAt(index);
  if (!g) return 0;
  const uint32_t id = g->gameId;
  OpenListedGame(id);
  g = FindListedGame(id);
  if (newGames && g && g->seatCount < g->settings.humanPlayers) FlowHooks().GotoSetupScreen(10);
  return 0;
}

int32_t OpenScenarioFromList(Button* button, int32_t index) {
  auto* w = dynamic_cast<SetupListWindow*>(button ? button->GetWindow() : nullptr);
  if (!w || !w->files || index < 0 || index >= w->count) return 0;
  GameInfo info{};
  if (ReadGameInfo(w->files->entries[index].name, &info) == 0) return 0;
  OpenListedGame(info.gameId);
  return 0;
}

int32_t ChooseSavedScenario(Button* button, int32_t index) {
  auto* w = dynamic_cast<SetupListWindow*>(button ? button->GetWindow() : nullptr);
  if (!w || !w->files || index < 0 || index >= w->count) return 0;
  GameInfo& g = SetupGame();
  if (ReadGameInfo(w->files->entries[index].name, &g) == 0) return 0;
  g.settings.gameType = kGameTypeLocal;
  SavedScenarioId() = g.gameId;
  g.gameId = 0;
  w->Close();
  SetupPanel() = kOptionsTab;
  TemplateChoice() = kTemplateCustom;
  SeatTabVisited() = 0;
  for (int32_t i = 0; i < g.seatCount && i < kMaxSeats; ++i) g.seats[i].turnStatus = kTurnHandedIn;
  FlowHooks().GotoSetupScreen(3);
  return 0;
}

int32_t LoadTemplateFile(Button* button, int32_t index) {
  auto* w = dynamic_cast<SetupListWindow*>(button ? button->GetWindow() : nullptr);
  if (!w || !w->files || index < 0 || index >= w->count) return 0;
  const std::string name = w->files->entries[index].name;
  w->Close();
  if (LoadScenario(name.c_str(), &SetupGame()) != 0) return 0;
  SetupPanel() = kOptionsTab;
  SetupGame().settings.scenario = 0;
  TemplateChoice() = kTemplateCustom;
  SeatTabVisited() = 0;
  ComputerMaximum() = SetupGame().settings.computerPlayers;
  FlowHooks().GotoSetupScreen(3);
  return 0;
}

int32_t ConfirmDeleteGame(Button* button, int32_t index) {
  const GameInfo* g = ListedGameAt(index);
  if (!g) return 0;
  gDeleteIndex = index;
  gDeleteList = dynamic_cast<SetupListWindow*>(button ? button->GetWindow() : nullptr);
  char text[160];
  xsprintf(text, Text(MakeStringId("SWDa")), g->name, static_cast<unsigned long>(g->gameId));
  ConfirmBox(text, DeleteGameConfirmed);
  return 0;
}

int32_t ConfirmDeleteFile(Button* button, int32_t index) {
  auto* w = dynamic_cast<SetupListWindow*>(button ? button->GetWindow() : nullptr);
  if (!w || !w->files || index < 0 || index >= w->count) return 0;
  gDeleteIndex = index;
  gDeleteList = w;
  char text[200];
  xsprintf(text, Text(MakeStringId("Ex03")), w->files->entries[index].desc, w->files->entries[index].name);
  ConfirmBox(text, DeleteFileConfirmed);
  return 0;
}

// ---- opening and playing ----

Window* ShowMessageBox(const char* text) {
  Window* w = WinNewWindow(170, 200, 300, 100, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinMakeModal(w);
  WinSetAdviceTopic(w, kMessageBoxAdvice);
  WinAddLabel(w, text ? text : "", kParagraphStyle, kTextColour, 10, 15, 280);
  Button* ok = WinAddButton(w, "OK", kTextButtonStyle, kTextButtonColour, 110, 72, 80, kButtonHeight, CloseOwnWindow, 0);
  if (ok) WinSetAdviceTopic(ok, kMessageOkAdvice);
  w->defaultButton = ok;
  w->cancelButton = ok;
  WinBringToFront(w);
  return w;
}

int ReturnToSetupMenu(const char* message) {
  SetMyStatusIds(kNodeSetup, 0, kNoSeat);
  if (GetGameMode() != kSetupMode) SetGameMode(kSetupMode, 0);
  FlowHooks().GotoSetupScreen(2);
  // The reason goes to the player over the menu; its line break is the debug log's.
  if (message && *message) {
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    ShowMessageBox(text.c_str());
  }
  return 1;
}

int32_t CheckPeerVersions() {
  if (ShiftHeld() || !IsVersionMismatch()) return 0;
  FlowHooks().GotoSetupScreen(2);
  ShowMessageBox("Another player is using a different version of the game.");
  return 1;
}

int32_t CountHumanSeats(const GameInfo* g) {
  int32_t n = 0;
  for (int32_t i = 0; g && i < g->seatCount && i < kMaxSeats; ++i)
    if (g->seats[i].type == kSeatHuman) ++n;
  return n;
}

int32_t AllHumansHandedIn(const GameInfo* g) {
  if (!g) return 0;
  for (int32_t i = 0; i < g->seatCount && i < kMaxSeats; ++i)
    if (g->seats[i].type == kSeatHuman && g->seats[i].turnStatus != kTurnHandedIn) return 0;
  return g->turn != 0 || CountHumanSeats(g) >= g->settings.humanPlayers ? 1 : 0;
}

void ApplyNationProfile(PlayerSeat* seat) {
  if (!seat) return;
  const int8_t* profile = nullptr;
  for (const auto& p : kNationProfiles)
    if (p[0] == seat->nation) profile = p;
  if (!profile) return;
  for (int32_t i = 0; i < 4; ++i) *SeatModifier(seat, i) = 0;
  int32_t budget = kAbilityBudget;
  int32_t next = 0;
  while (next < kSeatAbilities && seat->abilities[next] != 0) ++next;
  for (int32_t i = 1; i + 1 < 12 && budget > 0 && profile[i] != -1; i += 2) {
    const int32_t item = profile[i], percent = profile[i + 1];
    if (percent == 0) {
      if (next < kSeatAbilities) seat->abilities[next++] = uint8_t(item);
      if (item >= 1 && item <= kAbilityCount) budget -= AbilityCosts[item - 1];
    } else if (item >= 0 && item < kModifiers) {
      (*SeatModifier(seat, item)) = int8_t(budget * percent / 100);
    }
  }
}

void FillComputerSeats(GameInfo* g) {
  if (!g) return;
  for (int32_t i = 0; i < g->settings.computerPlayers && g->seatCount < kMaxGameSeats; ++i) {
    PlayerSeat& seat = g->seats[g->seatCount];
    seat = PlayerSeat{};
    seat.turnStatus = kTurnHandedIn;
    std::snprintf(seat.name, sizeof seat.name, "%.30s", Text(MakeStringId("SWC0") + uint32_t(i)));
    seat.password = 0;
    seat.playerId = uint8_t(g->seatCount);
    seat.type = kSeatComputer;
    seat.nation = uint8_t(i);
    ApplyNationProfile(&seat);
    seat.mapZoom = -1;
    ++g->seatCount;
  }
  for (int32_t i = 0; i < g->seatCount && i < kMaxSeats; ++i) g->seats[i].turnStatus = kTurnHandedIn;
}

namespace {

std::string GameFileOf(int32_t ext, uint32_t id) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, ChunkTagName(ext), id);
  return name;
}

bool ReadStoredFile(const std::string& name, std::vector<uint8_t>* out) {
  const int fd = FileOpen(name.c_str(), kFileRead);
  if (fd < 0) return false;
  out->clear();
  uint8_t piece[4096];
  for (int32_t n; (n = FileRead(fd, piece, sizeof piece)) > 0;) out->insert(out->end(), piece, piece + n);
  FileClose(fd);
  return true;
}

bool WriteStoredFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const int fd = FileOpen(name.c_str(), kFileWrite);
  if (fd < 0) return false;
  const bool ok = bytes.empty() || FileWrite(fd, bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
  return FileClose(fd) == 0 && ok;
}

// The world of turn 0 is made from the scenario record. A multi-player game's is read again from
// its template, so that every machine makes the same world whatever an earlier screen of this
// program loaded (the join form reads another template for its seat); a template that cannot be
// read is named in the reader's box, and a world made then is not the other machines'. A game of
// this machine alone keeps the template its set-up screens loaded just before.
void LoadTemplateOfGame(const GameInfo& g) {
  if (g.settings.gameType != kGameTypeEmail && g.settings.gameType != kGameTypeNetwork) return;
  GameInfo scenario;
  LoadScenario(kMultiplayerTemplate, &scenario);
}

// An e-mail game at turn 1 with its turn file but no game file: this machine has not made the
// world. Turn 0 is processed here from the record with the seats as they were then; false when
// there is nothing to rebuild.
bool StartWorldRebuild(GameInfo* g) {
  if (g->settings.gameType != kGameTypeEmail || g->turn != 1 || g->owner != 0) return false;
  const std::string turnFile = GameFileOf(kExtTurn, g->gameId);
  if (FileExists(GameFileOf(kExtGame, g->gameId).c_str())) return false;
  WorldRebuild rebuild;
  if (!ReadStoredFile(turnFile, &rebuild.turnFile)) return false;
  rebuild.record = *g;
  // Turn 0 as the processing machine saw it: no saved game yet, every seat handed in, no map view.
  g->turn = 0;
  g->crc = 0;
  for (int32_t i = 0; i < g->seatCount && i < kMaxSeats; ++i) {
    g->seats[i].turnStatus = kTurnHandedIn;
    g->seats[i].mapZoom = -1;
    g->seats[i].centreX = 0;
    g->seats[i].centreY = 0;
  }
  DebugWriteLine("E-mail game: making the world of turn 0 here");
  StartSetupProcess();
  if (GetProcessState() == 0) {
    *g = rebuild.record;
    return false;
  }
  rebuild.active = true;
  gRebuild = std::move(rebuild);
  return true;
}

// The world is made: the received turn file and record take their place again, byte for byte,
// whatever the outcome. A saved game that is not the one the other machine saved is removed, so
// the turn cannot be played from it. 0 when the game may open, else the failure's text.
StringId FinishWorldRebuild(GameInfo* g) {
  WorldRebuild rebuild = std::move(gRebuild);
  gRebuild = WorldRebuild{};
  if (g->gameId != rebuild.record.gameId) return 0;
  StringId failure = 0;
  if (LastSavedCrc() != rebuild.record.crc) {
    DebugWriteLine("E-mail game: the world made here is not the one of the turn file");
    failure = MakeStringId("GLF1");
  }
  if (!WriteStoredFile(GameFileOf(kExtTurn, g->gameId), rebuild.turnFile)) {
    DebugWriteLine("E-mail game: the received turn file could not be put back");
    failure = MakeStringId("GLF2");
  }
  if (failure != 0) std::remove(DosResolve(GameFileOf(kExtGame, g->gameId).c_str()).c_str());
  *g = rebuild.record;
  g->owner = 0;
  return failure;
}

// Why the chosen seat's turn of the game cannot be loaded: its files are not here, or they are
// there but cannot be read.
StringId LoadFailure(const GameInfo* g) {
  if (!g) return MakeStringId("GLF3");
  const bool present = IsScenarioEditMode()
                           ? FileExists(GameFileOf(kExtScenario, g->gameId).c_str())
                           : FileExists(GameFileOf(kExtTurn, g->gameId).c_str()) &&
                                 (SavedScenarioId() != 0 || FileExists(GameFileOf(kExtGame, g->gameId).c_str()));
  return present ? MakeStringId("GLF2") : MakeStringId("GLF3");
}

// A machine that played the turn of a seat whose player is not here goes back to its own seat
// once that turn is handed in, so that the seat is its player's again when she comes back.
void ReturnToHomeSeat(const GameInfo* g) {
  const HomeSeat home = gHomeSeat;
  int32_t& chosen = ChosenSeat();
  if (home.game != g->gameId || home.turn != g->turn || home.taken != chosen) {
    gHomeSeat = HomeSeat{};
    return;
  }
  if (chosen < 0 || chosen >= g->seatCount || g->seats[chosen].turnStatus != kTurnHandedIn) return;
  gHomeSeat = HomeSeat{};
  if (home.home < 0 || home.home >= g->seatCount || home.home >= kMaxSeats) return;
  // Its own seat stays with another machine that took it meanwhile.
  if (g->seats[home.home].type != kSeatHuman || FindNodeIndex(g->gameId, home.home) > 0) return;
  chosen = home.home;
}

// The human seats of a game at turn 0 whose player's machine is not here and ready: the players
// the game may start without. From turn 1 on every order is in once the game reaches this point,
// and no seat is missing, however many seats a machine has played.
int32_t SeatsWithoutAReadyMachine(const GameInfo& g) {
  if (g.turn != 0) return 0;
  int32_t missing = 0;
  for (int32_t i = 0; i < g.seatCount && i < kMaxSeats; ++i)
    if (g.seats[i].type == kSeatHuman && FindNodeState(g.gameId, i) < kNodeReady) ++missing;
  return missing;
}

}  // namespace

void StartSetupProcess() {
  gRebuild = WorldRebuild{};
  GameInfo* g = CurrentGame();
  if (!g) return;
  if (g->turn == 0) LoadTemplateOfGame(*g);
  const PlayerSeat* seat = ChosenSeatOf(g);
  // Without a chosen seat (a world made again before a seat is chosen) the name stays.
  SetMyStatus(kNodeProcessing, seat ? seat->name : nullptr, g->gameId, ChosenSeat(), g->turn);
  gProcessSteps = 0;
  if (StartProcess(g, g->settings.gameType == kGameTypeLocal ? 3 : 2) != 0) FlowHooks().GotoSetupScreen(8);
}

void ContinueSetupProcess() {
  if (GetProcessState() == 0) return;
  if (ContinueProcess() == 0) {
    // The processed game's record comes from the model, then the game opens again.
    if (GameInfo* g = CurrentGame()) {
      BuildGameInfoRecord(g);
      // A rebuilt world is made once: when it fails, the player is told and the game stays
      // closed until it is opened again.
      if (gRebuild.active)
        if (const StringId failure = FinishWorldRebuild(g)) {
          ReturnToSetupMenu(Text(failure));
          return;
        }
      OpenListedGame(g->gameId);
    }
    return;
  }
  SetProcessStatusText();
}

int32_t LoadListedGame() {
  if (CheckPeerVersions()) return 1;
  GameInfo* g = CurrentGame();
  const PlayerSeat* seat = ChosenSeatOf(g);
  if (!seat || LoadPlayerTurn(ChosenSeat()) != 0) return ReturnToSetupMenu(Text(LoadFailure(g)));
  SetMyStatus(kNodePlaying, seat->name, g->gameId, ChosenSeat(), g->turn);
  FlowHooks().GotoSetupScreen(9);
  return 0;
}

void OpenListedGame(uint32_t id) {
  if (GetProcessState() != 0) return;
  GameInfo* g = FindListedGame(id);
  SetCurrentGame(g);
  if (!g) {
    ReturnToSetupMenu(Text(MakeStringId("GLF4")));
    return;
  }
  int32_t& chosen = ChosenSeat();
  if (!ChosenSeatOf(g) || ChosenSeatOf(g)->type == kSeatClosed) chosen = -1;
  const int32_t type = g->settings.gameType;
  if (type == kGameTypeLocal || type == kGameTypeEditor) {
    chosen = -1;
    for (int32_t i = 0; i < g->seatCount && i < kMaxSeats && chosen < 0; ++i)
      if (g->seats[i].type == kSeatHuman) chosen = i;
    if (chosen < 0) {
      ReturnToSetupMenu(Text(MakeStringId("GLF5")));
      return;
    }
    SetMyGame(g->gameId, g->seats[chosen].name, chosen);
    if (g->seats[chosen].turnStatus == kTurnHandedIn)
      StartSetupProcess();
    else
      LoadListedGame();
    return;
  }
  gMissingHumans = 0;
  if (!IsFileTransferIdle()) {
    gOpenAfterSend = 1;
    FlowHooks().GotoSetupScreen(11);
    return;
  }
  if (StartWorldRebuild(g)) return;
  ReturnToHomeSeat(g);
  PlayerSeat* seat = ChosenSeatOf(g);
  if (!seat) {
    // No seat chosen here (the game opened from a list, or after a restart): once every human
    // seat has handed in, the turn goes on as on the seat screen of a player who has; else the
    // player chooses a seat. At turn 0 a machine takes part by taking a seat.
    if (g->turn == 0 || !AllHumansHandedIn(g)) {
      // A machine that chose no seat plays no part in the game's turn.
      if (GetMyGameId() == g->gameId && GetMyNodeState() > kNodeSetup) SetMyStatusIds(kNodeSetup, 0, kNoSeat);
      FlowHooks().GotoSetupScreen(11);
      return;
    }
  } else {
    SetMyGame(g->gameId, seat->name, chosen);
    if (g->turn == 0 && g->seatCount == g->settings.humanPlayers) FillComputerSeats(g);
    if (seat->turnStatus == kTurnWaiting) {
      if (g->turn > 0)
        LoadListedGame();
      else
        FlowHooks().GotoSetupScreen(11);
      return;
    }
    if (!AllHumansHandedIn(g)) {
      SetMyStatus(kNodeSeatTaken, seat->name, g->gameId, chosen, g->turn);
      FlowHooks().GotoSetupScreen(11);
      return;
    }
  }
  if (g->turn > 0 && g->owner != 0) {
    FlowHooks().GotoSetupScreen(11);
    return;
  }
  SetMyStatus(kNodeReady, seat ? seat->name : nullptr, g->gameId, chosen, g->turn);
  // An e-mail game's orders come in files and the computer fights its battles: with every human
  // seat handed in it waits for no other machine, whether or not the network is open.
  if (type == kGameTypeEmail) {
    StartSetupProcess();
    return;
  }
  if (CountNodesReady() != CountNodesInGame()) {
    FlowHooks().GotoSetupScreen(11);
    return;
  }
  const int32_t missing = GetNetType() == kNetNone ? 0 : SeatsWithoutAReadyMachine(*g);
  if (missing == 0 || CountNodesWaiting() != 0) {
    StartSetupProcess();
    return;
  }
  gMissingHumans = missing;
  FlowHooks().GotoSetupScreen(11);
}

// ---- screens 8, 9, 10, 11 and 14 ----

Window* BuildTurnDoneScreen() {
  Window* w = WinNewWindow(180, 340, 280, 135, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinSetId(w, kTurnDoneWindowId);
  WinSetAdviceTopic(w, kProgressAdvice);
  const GameInfo* g = CurrentGame();
  char text[160];
  const int32_t turn = g ? g->turn : 0;
  xsprintf(text, Text(turn == 0 ? MakeStringId("SWP0") : MakeStringId("SWP1")), g ? g->name : "", turn);
  WinAddLabel(w, text, kParagraphStyle, kTextColour, 10, 20, 260);
  if (Label* line = WinAddLabel(w, "", kParagraphStyle, kTextColour, 10, 80, 260)) WinSetId(line, kProcessLineId);
  return w;
}

Window* EnterMapScreen() {
  SetGameMode(kMapMode, 0);
  return nullptr;
}

// The seat screen's layout: a seat's name button holds the longest name the name field takes,
// the status column beside it the longest status text, and the bottom row its buttons, each
// text on one line; the window grows upwards with the rows it holds.
constexpr int kSeatWindowWidth = 360, kSeatWindowBottom = 460;
constexpr int kSeatNameWidth = 184, kSeatStatusX = 200, kSeatStatusWidth = 150;
constexpr int kSeatRowStep = 22, kSeatLineHeight = 18;
constexpr int kEmailButtonWidth = 60, kTakeSeatWidth = 120, kSeatCancelWidth = 76;

namespace {

// A seat's button takes a click when it is the chosen seat or no machine plays it, while the
// game's files are here; a computer seat's only with a Shift key held, a closed seat's never.
bool SeatButtonEnabled(const GameInfo& g, int32_t i) {
  const PlayerSeat& seat = g.seats[i];
  if (g.owner != 0 || seat.type == kSeatClosed) return false;
  if (!ShiftHeld() && seat.type != kSeatHuman) return false;
  return ChosenSeat() == i || FindNodeState(g.gameId, i) == 0;
}

// A human seat of a network game that has not handed in and that no machine plays (its button
// takes a click, and it is not this machine's seat): its player's program was lost, or never
// came, and the turn waits on it until someone plays it here or its player comes back. An
// e-mail seat's turn comes in a file; at turn 0 no seat plays a turn.
bool SeatWaitsForALostPlayer(const GameInfo& g, int32_t i) {
  const PlayerSeat& seat = g.seats[i];
  return g.turn > 0 && g.settings.gameType != kGameTypeEmail && seat.type == kSeatHuman &&
         seat.turnStatus != kTurnHandedIn && i != ChosenSeat() && SeatButtonEnabled(g, i);
}

// The way on past the seats that wait for a player who is not here, as their rows read: a seat
// whose machine left the network, or a waiting seat; with no network open (its seats shared at
// this machine) only playing its turn here helps. None before this machine has chosen its seat:
// the seat that waits may be its own.
StringId WayOnLine(const GameInfo& g) {
  if (ChosenSeat() < 0) return 0;
  bool waits = false, left = false;
  for (int32_t i = 0; i < std::min(g.seatCount, kMaxSeats); ++i)
    if (SeatWaitsForALostPlayer(g, i)) {
      waits = true;
      left = left || FindLeftNode(g.gameId, i) > 0;
    }
  if (!waits) return 0;
  if (left) return MakeStringId("SWgk");
  return GetNetType() == kNetNone ? MakeStringId("SWgj") : MakeStringId("SWgi");
}

}  // namespace

Window* BuildSeatScreen() {
  GameInfo* g = CurrentGame();
  const bool missingLine = g && g->turn == 0 && g->seatCount < g->settings.humanPlayers;
  const int32_t rows = g ? std::min(g->seatCount, kMaxSeats) : 0;
  gSeatLineText = g ? WayOnLine(*g) : 0;
  // The way on takes two lines; a send's progress, one.
  const int lineHeight = gSeatLineText != 0 ? 2 * kSeatLineHeight : kSeatLineHeight;
  int by = 26 + (missingLine ? kSeatLineHeight : 0) + rows * kSeatRowStep + (gMissingHumans != 0 ? kSeatRowStep : 0) +
           lineHeight;
  by = std::max(by, 196);
  const int height = by + kButtonHeight + 6;
  Window* w = WinNewWindow(180 - (kSeatWindowWidth - 280) / 2, std::min(240, kSeatWindowBottom - height),
                           kSeatWindowWidth, height, kColour, 0, SeatScreenTick);
  if (!w) return nullptr;
  WinSetId(w, kSeatScreenId);
  WinSetAdviceTopic(w, 305);
  gSeatTicks = 0;
  char text[160];
  xsprintf(text, Text(MakeStringId("SWI0")), g ? g->name : "", g ? g->turn : 0);
  WinAddLabel(w, text, kHeadingStyle, kTextColour, 0, 6, kSeatWindowWidth);
  int y = 26;
  if (missingLine) {
    const int32_t missing = g->settings.humanPlayers - g->seatCount;
    xsprintf(text, Text(missing == 1 ? MakeStringId("SWgb") : MakeStringId("SWgc")), missing);
    WinAddLabel(w, text, kParagraphStyle, kTextColour, 10, y, kSeatWindowWidth - 20);
    y += kSeatLineHeight;
  }
  std::memset(gSeatEnabled, 0, sizeof gSeatEnabled);
  for (int32_t i = 0; i < rows; ++i, y += kSeatRowStep) {
    const PlayerSeat& seat = g->seats[i];
    if (ChosenSeat() == i && seat.type == kSeatClosed) ChosenSeat() = -1;
    const bool chosen = ChosenSeat() == i;
    const int32_t node = FindNodeState(g->gameId, i);
    const bool enabled = SeatButtonEnabled(*g, i);
    Button* b = AddButton(w, seat.name, 10, y, kSeatNameWidth, ChooseSeat, i, 302, chosen ? kHighlight : kTextButtonColour);
    if (b) {
      WinSetId(b, kSeatButtonId + i);
      b->SetEnabled(enabled ? 1 : 0);
    }
    gSeatEnabled[i] = enabled ? 1 : 0;
    StringId status;
    if (seat.type == kSeatClosed)
      status = MakeStringId("Sn84");
    else if (node != 0)
      status = seat.turnStatus == kTurnHandedIn ? MakeStringId("SWgf") : MakeStringId("SWgg");
    else if (seat.turnStatus != kTurnHandedIn && FindLeftNode(g->gameId, i) > 0)
      status = MakeStringId("SWgh");
    else
      status = seat.turnStatus == kTurnHandedIn ? MakeStringId("SWgd") : MakeStringId("SWge");
    WinAddLabelId(w, status, kRowStyle, kTextColour, kSeatStatusX, y + 2, kSeatStatusWidth);
  }
  int bx = 10;
  if (g && g->settings.gameType == kGameTypeEmail) {
    AddButton(w, Text(MakeStringId("PS03")), bx, by, kEmailButtonWidth, OpenPbemScreen, 0, 429);
    bx += kEmailButtonWidth + 4;
  }
  if (missingLine) {
    std::snprintf(text, sizeof text, "%s", Text(MakeStringId("PS11")));
    AddButton(w, text, bx, by, kTakeSeatWidth, OnSetupButton, 10, 442);
  }
  w->cancelButton = AddButton(w, Text(MakeStringId("SWS5")), kSeatWindowWidth - 10 - kSeatCancelWidth, by,
                              kSeatCancelWidth, OnSetupButton, 2, 303);
  // The way on reads as a paragraph, from the left.
  if (Label* line = WinAddLabel(w, gSeatLineText != 0 ? Text(gSeatLineText) : "",
                                gSeatLineText != 0 ? kParagraphStyle : kRowStyle, kTextColour, 10, by - lineHeight,
                                kSeatWindowWidth - 20))
    WinSetId(line, kSeatStatusLineId);
  if (gMissingHumans != 0) {
    xsprintf(text, Text(MakeStringId("STW4")), gMissingHumans);
    AddButton(w, text, 10, by - lineHeight - kSeatRowStep, 150, [](Button*, int32_t) -> int32_t {
      StartSetupProcess();
      return 0;
    }, 0, kStartWithoutAdvice);
  }
  return w;
}

int SeatScreenTick(Window*, int code) {
  if (code != kCloseSkipped) return 0;
  if (++gSeatTicks % kTickEvery != 0) return 0;
  Window* w = WinFindWindow(kSeatScreenId);
  auto* line = w ? dynamic_cast<Label*>(WinFindControl(w, kSeatStatusLineId)) : nullptr;
  if (!line) return 0;
  const bool sending = !IsFileTransferIdle();
  if (sending) {
    char left[64], label[64], text[160];
    xsprintf(left, Text(MakeStringId("SG01")), FileSendBytesLeft() / 1000);
    xsprintf(label, Text(MakeStringId("LBL1")), Text(MakeStringId("PS12")));
    std::snprintf(text, sizeof text, "%s %s", label, left);
    WinSetLabelText(line, text);
  } else {
    WinSetLabelText(line, gSeatLineText != 0 ? Text(gSeatLineText) : "");
  }
  for (int32_t i = 0; i < kMaxSeats; ++i)
    if (WindowObject* b = WinFindControl(w, kSeatButtonId + i)) b->SetEnabled(!sending && gSeatEnabled[i] ? 1 : 0);
  return 0;
}

int32_t ChooseSeat(Button*, int32_t i) {
  GameInfo* g = CurrentGame();
  if (!IsFileTransferIdle() || !g || i < 0 || i >= g->seatCount || i >= kMaxSeats) return 0;
  if (g->seats[i].type == kSeatClosed) return 0;
  // Taking the turn of a seat whose player is not here, from a seat that has handed in: this
  // machine goes back to its own seat once that turn is handed in.
  const int32_t from = ChosenSeat();
  if (GetNetType() != kNetNone && from >= 0 && from != i && from < g->seatCount &&
      g->seats[from].turnStatus == kTurnHandedIn && SeatWaitsForALostPlayer(*g, i))
    gHomeSeat = HomeSeat{g->gameId, g->turn, i, from};
  ChosenSeat() = i;
  SetMyName(g->seats[i].name, i);
  OpenListedGame(g->gameId);
  return 0;
}

Window* BuildPlayerInfoScreen() {
  Window* w = WinNewWindow(160, 300, 320, 235, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinSetAdviceTopic(w, kBattleChoiceAdvice);
  const int32_t battle = GetMyBattleIndex();
  char text[160];
  std::snprintf(text, sizeof text, "%s %d", Text(MakeStringId("SWCa")), int(battle + 1));
  WinAddLabel(w, text, kHeadingStyle, kTextColour, 0, 6, 320);
  if (Label* line = WinAddLabel(w, "", kParagraphStyle, kTextColour, 10, 26, 300)) WinSetId(line, kProcessLineId);
  xsprintf(text, Text(MakeStringId("SWCb")), battle + 1);
  WinAddLabel(w, text, kParagraphStyle, kTextColour, 10, 46, 300);
  const uint8_t* record = GetBattleRecord(battle);
  const GameInfo* g = CurrentGame();
  int y = 70;
  for (int32_t side = 0; side < 2; ++side) {
    char stored[kBattleNameSize + 1] = {};
    int32_t owner = -1;
    if (record) {
      const uint8_t* s = record + 11 + 401 * side;
      std::memcpy(stored, s + 60, kBattleNameSize);
      owner = s[93];
    }
    // The stored name is a text reference: shown in this machine's language.
    const std::string resolved = ResolveText(std::string(stored));
    const char* name = resolved.c_str();
    const int32_t node = g ? FindNodeIndex(g->gameId, owner) : -1;
    if (GetMyBattleChoice(side) == 3 && (node == 0 || node == -1)) {
      AddButton(w, name, 10, y, 190, OnBattleChoiceButton, side, 313);
      AddButton(w, Text(MakeStringId("KMBA")), 210, y, 100, OnBattleChoiceButton, side + 2, 398);
    } else {
      WinAddLabel(w, name, kParagraphStyle, kTextColour, 10, y, 300);
    }
    y += 26;
    if (side == 0) {
      WinAddLabelId(w, MakeStringId("SWCc"), kParagraphStyle, kTextColour, 10, y, 300);
      y += 22;
    }
  }
  WinAddLabel(w, GetMyStateName(), kParagraphStyle, kTextColour, 10, y + 10, 300);
  return w;
}

int32_t OnBattleChoiceButton(Button*, int32_t user) {
  SetMyBattleChoice(user & 1, (user >> 1) & 1);
  ResolveBattleChoices();
  FlowHooks().GotoSetupScreen(14);
  return 0;
}
