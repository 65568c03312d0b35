// The main window is built once from the relations; the controls that change with the player's
// clicks (the quick proposals, the contract box, the demand buttons) are refreshed in place from
// the queue, which is the only place where this turn's orders live. The treaty window keeps a
// copy of the treaty being drafted and the key (seat, from, to) of the queued proposal it came
// from, never a pointer into the queue.
#include "dialogs/diplomacy_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_texts.h"
#include "dialogs/espionage_dialogs.h"
#include "dialogs/object_windows.h"
#include "dialogs/queued_records.h"
#include "dialogs/window_lookup.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/window_variants.h"
#include "flow/game_list.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "rules/diplomacy_proposal.h"

namespace {

constexpr int kColour = 239;
constexpr int kWindowWidth = 505;
constexpr int32_t kIndependent = kMotherIndependent;
constexpr int32_t kNoProposal = -10;
constexpr int32_t kTreatyBody = 5;  // behind the head and the withdraw byte
constexpr int32_t kStateTextCount = 5;
const char* const kStateTexts[kStateTextCount] = {"DD19", "DD20", "DD22", "DD21", "DD23"};

// Columns of the main table, left to right: the usual width (a column widens to its widest
// text), the caption and the heading line above it.
struct Column {
  int width;
  const char* caption;
  const char* heading;
};
constexpr Column kColumns[] = {
    {130, "DD01", "BLNK"}, {140, "DD02", "BLNK"}, {60, "DD05", nullptr}, {60, "DD06", nullptr}, {70, "DD08", "BLNK"}};
constexpr int kColumnCount = 5;
constexpr int kColumnGap = 10;
constexpr int kMargin = 10;
constexpr int kHeadingStyle = 139;
constexpr int kRowStyle = 3;
constexpr int kSmallButton = 16;
// Below the table: the Close and Demands buttons, then the quick proposals' check boxes (their
// labels end 16 pixels before the box) or the natives' contract label and box.
constexpr int kButtonWidth = 50;
constexpr int kChoiceWidth = 200;
constexpr int kCheckStyle = 147;
constexpr int kCheckRoom = 20;
constexpr int kContractWidth = 180;
constexpr int kContractStyle = 147;
constexpr int kContractGap = 5;
constexpr int kContractBox = 14;
// The advice of the treaty window's OK on a new proposal, which has no answer to send.
constexpr int32_t kNewProposalOkAdvice = 584;

struct TreatyWindowState {
  Treaty draft{};
  int32_t relationA = 0, relationB = 0;  // the relation the draft concerns
  bool fromQueue = false;                // the draft came from a queued proposal ...
  int32_t queuedFrom = 0, queuedTo = 0;  // ... of the playing seat with this from and to
};

Window* gTreatyWindow = nullptr;
Window* gDemandWindow = nullptr;
TreatyWindowState gTreaty;

int32_t Seat() { return Host().GetCurrentPlayer(); }
int32_t Count() { return GetPlayerCount(); }
int H(int style) { return FontLineHeight(style); }

Treaty TreatyOf(const uint8_t* record) {
  Treaty t;
  std::memcpy(&t, record + kTreatyBody, sizeof t);
  return t;
}
// The playing seat's queued command 19 with the from and to.
uint8_t* FindQueuedProposal(int32_t from, int32_t to) {
  const int32_t seat = Seat();
  return FindQueuedIf([&](const uint8_t* r) {
    if (CommandKindOf(r) != kCmdTreatyProposal || CommandPlayerOf(r) != seat) return false;
    const Treaty t = TreatyOf(r);
    return t.from == from && t.to == to;
  });
}
uint8_t* FindOwnProposal() { return FindQueuedProposal(Seat(), Count()); }

uint8_t* FindQueuedPayment(int32_t index) {
  const int32_t seat = Seat();
  return FindQueuedIf([&](const uint8_t* r) {
    return CommandKindOf(r) == kCmdPayDemand && CommandPlayerOf(r) == seat && GetLeS16(r + 4) == index;
  });
}
uint8_t* FindQueuedMotherFlag() {
  const int32_t seat = Seat();
  return FindQueuedIf(
      [&](const uint8_t* r) { return CommandKindOf(r) == kCmdSetMotherFlag && CommandPlayerOf(r) == seat; });
}

Window* MainWindow() { return FindOpenWindow(kDiplomacyWindowId); }

Button* AddButton(WindowObject* w, const char* text, int style, int x, int y, int width, int height, ButtonFn fn,
                  int32_t user, int32_t topic, int32_t id = 0) {
  Button* b = WinAddButton(w, text, style, kColour, x, y, width, height, fn, user);
  if (!b) return nullptr;
  WinSetAdviceTopic(b, topic);
  if (id) WinSetId(b, id);
  return b;
}

// ---- The natives' contract box ----

void RefreshContractBox(Window* w) {
  auto* label = dynamic_cast<Label*>(w ? WinFindControl(w, kContractLabelId) : nullptr);
  auto* box = dynamic_cast<CheckBox*>(w ? WinFindControl(w, kContractBoxId) : nullptr);
  if (!label || !box) return;
  const PlayerEconomy* e = GetPlayerEconomy(Seat());
  const int32_t value = e ? e->contractState : 0;
  const char* text = "CTR3";
  bool ticked = false, enabled = false;
  if (value == 0) {
    text = "CTR1";
    enabled = true;
  } else if (value == 1) {
    ticked = true;
    const bool federation = FindPlayerFeature(Seat(), kFeatureNativeFederation) >= 0;
    text = federation ? "CTR2" : "CTR1";
    enabled = !federation;
  }
  WinSetLabelText(label, DialogText(text));
  box->value = ticked ? 1 : 0;
  box->SetEnabled(enabled);
  box->dirty = 1;
}

int32_t OnContractBox(Button* button, int32_t) {
  const PlayerEconomy* e = GetPlayerEconomy(Seat());
  const int32_t value = e ? e->contractState : 0;
  if (value == 0 || value == 1) IssueSetContractState(2, nullptr, Seat(), value == 0 ? 1 : 0);
  RefreshContractBox(button ? button->GetWindow() : MainWindow());
  return 1;  // the refresh has set the box
}

// ---- Quick proposals ----

constexpr int32_t kQuickLevels[] = {1, 4, 6};

void RefreshQuickProposals() {
  Window* w = MainWindow();
  if (!w) return;
  const int32_t q = DipOwnProposalLevel();
  const int32_t seat = Seat();
  const int32_t motherLevel = RelationLevel(DipRelation(seat, Count()));
  const bool free = DipMotherState(seat) != kIndependent;
  const bool allowed[] = {free && motherLevel >= 3, free && motherLevel < 3, DipCanBreakWithMother(seat) != 0};
  for (int32_t i = 0; i < 3; ++i) {
    auto* box = dynamic_cast<CheckBox*>(WinFindControl(w, kQuickProposalId + i));
    if (!box) continue;
    box->value = q == kQuickLevels[i] ? 1 : 0;
    box->SetEnabled(allowed[i] || box->value);  // a ticked box can always be cleared
    box->dirty = 1;
  }
}

int32_t QuickProposal(int32_t level) {
  if (uint8_t* own = FindOwnProposal()) {
    RemoveCommand(own);
    DipFindOwnProposal(Seat());
  } else {
    QueueQuickProposal(level);
  }
  RefreshQuickProposals();
  return 1;  // the refresh has set the boxes
}

// ---- Main window ----

// The texts of one row of the table (empty where the row has no such line).
struct RowTexts {
  std::string who, nation;          // column 1, lines 1 and 2
  std::string level;                // column 2, line 1
  std::string previous, natural;    // column 2 onwards, line 2 (the natural one on line 3 when both do not fit);
                                    // for the mother country its attitude in place of the natural level
};

RowTexts RowTextsOf(int32_t j) {
  const int32_t seat = Seat(), count = Count();
  const bool mother = j == count;
  const RelationRecord* r = DipRelation(seat, j);
  RowTexts t;
  if (mother) {
    t.who = GetNationLabelText(PlayerNation(seat));
    // The mother country's attitude belongs with its level, not under the treaty columns.
    t.natural = DialogFormat("%s %d", DialogText("DD04"), DipMotherAttitude(seat));
  } else {
    const char* name = GetPlayerName(j);
    t.who = name ? name : "";
    if (DipMotherState(j) != kIndependent) t.nation = GetNationLabelText(PlayerNation(j));
  }
  const int32_t level = RelationLevel(r), prev = RelationPrevLevel(r);
  t.level = DialogFormat("%s (%d)", DialogText(r->RelationLevelText()), level + 1);
  if (level != prev)
    t.previous = ComposeDialogText("DD17", DialogText(DipLevelNameFor(j, prev))) + DialogFormat(" (%d)", prev + 1);
  if (!mother && DipMotherState(seat) != kIndependent && DipMotherState(j) != kIndependent) {
    const int32_t natural = DipNationRelationLevel(PlayerNation(seat), PlayerNation(j));
    if (natural != level) t.natural = ComposeDialogText("mc01", DialogText(DipLevelNameFor(j, natural)), natural + 1);
  }
  return t;
}

// The rows the table shows: the seats met, then the mother country unless independent.
std::vector<int32_t> TableRows() {
  const int32_t seat = Seat(), count = Count();
  std::vector<int32_t> rows;
  for (int32_t j = 0; j < count; ++j)
    if (j != seat && DipHasContact(seat, j)) rows.push_back(j);
  if (DipMotherState(seat) != kIndependent) rows.push_back(count);
  return rows;
}

// The width of a text on one line in the style's font.
int TextWidth(const std::string& text, int style) {
  if (text.empty()) return 0;
  TextBlock b{0, 0, kScreenWidth, uint8_t(kColour), uint8_t(style & ~kAlignMask), text.c_str()};
  const Rect* r = MeasureText(&b);
  return r ? r->x2 - r->x1 : 0;
}

// Where the window's parts stand: each column at least its usual width and as wide as the
// widest text it shows in the language at hand, the window as wide as its contents, all within
// the screen.
struct MainLayout {
  int x[kColumnCount], width[kColumnCount];
  int windowWidth;
  int buttonWidth;         // "Close" and "Demands"
  int choiceX, choiceWidth;  // the quick proposals or the contract box
  int contractWidth;
};

MainLayout LayOutMainWindow(const std::vector<RowTexts>& rows) {
  MainLayout l{};
  auto widen = [&l](int column, int textWidth) { l.width[column] = std::max(l.width[column], textWidth + kColumnGap); };
  for (int i = 0; i < kColumnCount; ++i) {
    const Column& c = kColumns[i];
    l.width[i] = c.width;
    widen(i, TextWidth(DialogText(c.caption), kHeadingStyle));
    if (c.heading) widen(i, TextWidth(DialogText(c.heading), kHeadingStyle));
  }
  const int pair = TextWidth(DialogText("DD16"), kHeadingStyle) + kColumnGap - l.width[2] - l.width[3];
  if (pair > 0) l.width[3] += pair;
  for (const RowTexts& t : rows) {
    widen(0, std::max(TextWidth(t.who, kRowStyle), TextWidth(t.nation, kRowStyle)));
    widen(1, TextWidth(t.level, kRowStyle));
  }
  // A table wider than the screen gives up the first column's room: its long names wrap.
  int total = kMargin;
  for (int i = 0; i < kColumnCount; ++i) total += l.width[i];
  const int over = total + kMargin - kScreenWidth;
  if (over > 0) l.width[0] = std::max(kColumns[0].width, l.width[0] - over);
  l.x[0] = kMargin;
  for (int i = 1; i < kColumnCount; ++i) l.x[i] = l.x[i - 1] + l.width[i - 1];
  l.windowWidth = std::max(kWindowWidth, l.x[kColumnCount - 1] + l.width[kColumnCount - 1] + kMargin);

  l.buttonWidth = kButtonWidth;
  for (const char* id : {"DD15", "DD13"}) l.buttonWidth = std::max(l.buttonWidth, TextWidth(DialogText(id), 11) + 12);
  l.choiceX = kMargin + l.buttonWidth + kMargin;
  l.choiceWidth = kChoiceWidth;
  for (const char* id : {"DD34", "DD35", "DD36"})
    l.choiceWidth = std::max(l.choiceWidth, TextWidth(DialogText(id), kCheckStyle) + kCheckRoom);
  l.contractWidth = kContractWidth;
  for (const char* id : {"CTR1", "CTR2", "CTR3"})
    l.contractWidth = std::max(l.contractWidth, TextWidth(DialogText(id), kContractStyle) + 4);
  const int choices = std::max(l.choiceWidth, l.contractWidth + kContractGap + kContractBox);
  l.windowWidth = std::min<int>(kScreenWidth, std::max(l.windowWidth, l.choiceX + choices + kMargin));
  return l;
}

// Column 2's second line from the level's column to the window's right margin: the previous
// level and the natural level side by side, or the natural level on a line of its own.
int AddLevelLines(Window* w, const MainLayout& l, const RowTexts& t, int y) {
  const int h3 = H(3), x = l.x[1], room = l.windowWidth - kMargin - x;
  const int previous = TextWidth(t.previous, kRowStyle);
  if (!t.previous.empty()) WinAddLabel(w, t.previous.c_str(), kRowStyle, kColour, x, y, room);
  if (t.natural.empty()) return y + h3;
  const int beside = previous > 0 ? previous + kColumnGap : 0;
  if (beside > 0 && beside + TextWidth(t.natural, kRowStyle) > room) {
    WinAddLabel(w, t.natural.c_str(), kRowStyle, kColour, x, y + h3, room);
    return y + 2 * h3;
  }
  WinAddLabel(w, t.natural.c_str(), kRowStyle, kColour, x + beside, y, room - beside);
  return y + h3;
}

// One row of the table; returns the y of the next row.
int AddRelationRow(Window* w, const MainLayout& l, int32_t j, const RowTexts& t, int y, bool ownColony) {
  const int32_t seat = Seat(), count = Count();
  const bool mother = j == count;
  const RelationRecord* r = DipRelation(seat, j);
  const int h3 = H(3);
  // Column 1: who; column 2: the level, then the previous one and the nations' natural one.
  WinAddLabel(w, t.who.c_str(), kRowStyle, kColour, l.x[0], y, l.width[0]);
  if (!t.nation.empty()) WinAddLabel(w, t.nation.c_str(), kRowStyle, kColour, l.x[0], y + h3, l.width[0]);
  WinAddLabel(w, t.level.c_str(), kRowStyle, kColour, l.x[1], y, l.width[1]);
  const int next = std::max(y + 2 * h3, AddLevelLines(w, l, t, y + h3));
  // Columns 3 to 5: treaty, answer, espionage.
  auto middle = [&l](int column) { return l.x[column] + (l.width[column] - kSmallButton) / 2; };
  if (mother) return next;
  const int rules = DipRulesFlag();
  Button* treaty = AddButton(w, RelationTreaty(r) ? "*" : "", 11, middle(2), y, kSmallButton, kSmallButton,
                             ProposeTreatyTo, j, 344, kTreatyButtonBase + j);
  if (treaty) {
    // Proposals open with the rule of early diplomacy, or between two independent nations; the
    // status line says so while the button is greyed.
    const bool open = rules || (DipMotherState(seat) == kIndependent && DipMotherState(j) == kIndependent);
    treaty->SetEnabled(open);
    if (!open) WinSetText(treaty, DialogText("DD37"));
  }
  if (DipIncomingProposal(seat, j)) {
    Button* answer = AddButton(w, "", 11, middle(3), y, kSmallButton, kSmallButton, AnswerTreatyFrom, j, 345,
                               kAnswerButtonBase + j);
    if (answer) answer->SetEnabled(rules || DipMotherState(seat) == kIndependent);
  }
  Button* spy = AddButton(
      w, "", 11, middle(4), y, kSmallButton, kSmallButton,
      [](Button* b, int32_t other) { return ShowSpyReportDialog(b, other); }, j, 346, kSpyButtonBase + j);
  if (spy) spy->SetEnabled(ownColony);
  return next;
}

}  // namespace

const char* PlayerNationName(int32_t player) {
  const int32_t seat = player == Count() ? Seat() : player;
  return GetNationNameText(PlayerNation(seat));
}

int32_t DipOwnProposalLevel() {
  const uint8_t* own = FindOwnProposal();
  DipFindOwnProposal(Seat());
  return own ? TreatyOf(own).level : kNoProposal;
}

int32_t DipOpenDialog(WindowObject* /*owner*/, int32_t /*unused*/) {
  if (MainWindow()) return 0;
  const int32_t seat = Seat(), count = Count();
  const std::vector<int32_t> rows = TableRows();
  std::vector<RowTexts> texts;
  for (int32_t j : rows) texts.push_back(RowTextsOf(j));
  const MainLayout l = LayOutMainWindow(texts);
  const int h3 = H(3), h46 = H(46), h139 = H(139), h11 = H(11);
  const int height = 2 * h3 + (h46 + 13) + (2 * h139 + 5) + 3 * h11 + 63 + 2 * h3 * int(rows.size());
  const bool ownColony = FindFirstColony(seat) != nullptr;
  SideWindow* w = WinNewSideWindow(nullptr, l.windowWidth, height, DialogText("MC45"), nullptr, NoCloseFn());
  if (!w) return 0;
  WinSetId(w, kDiplomacyWindowId);
  WinSetAdviceTopic(w, 347);
  int y = 3 + h46 + 10;
  const int32_t motherState = DipMotherState(seat);
  const char* stateText = motherState == kIndependent ? "XS03" : motherState == kMotherCommonwealth ? "XS02" : "XS01";
  WinAddLabel(w, ComposeDialogText("XX11", DialogText(stateText)).c_str(), kHeadingStyle, kColour, kMargin, y,
              l.windowWidth - 2 * kMargin);
  y += 20;
  for (int i = 0; i < kColumnCount; ++i) {
    const Column& c = kColumns[i];
    if (c.heading) WinAddLabel(w, DialogText(c.heading), kHeadingStyle, kColour, l.x[i], y, l.width[i]);
    WinAddLabel(w, DialogText(c.caption), kHeadingStyle, kColour, l.x[i], y + 15, l.width[i]);
  }
  WinAddLabel(w, DialogText("DD16"), kHeadingStyle, kColour, l.x[2], y, l.width[2] + l.width[3]);
  y += 2 * h139 + 5;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == count) y += 10;
    y = AddRelationRow(w, l, rows[i], texts[i], y, ownColony);
  }
  y += 10;
  if (Button* close = AddButton(w, DialogText("DD15"), 11, kMargin, y, l.buttonWidth, h11 + 4, CloseButtonWindow, 0, 338))
    w->cancelButton = close;
  if (PlayerNation(seat) == kNativeNationIndex) {
    WinAddLabel(w, "", kContractStyle, kColour, l.choiceX, y, l.contractWidth)->id = kContractLabelId;
    if (CheckBox* box = WinAddCheckBox(w, kColour, l.choiceX + l.contractWidth + kContractGap, y, kContractBox,
                                       kContractBox, OnContractBox, 0)) {
      WinSetId(box, kContractBoxId);
      WinSetAdviceTopic(box, 343);
    }
    RefreshContractBox(w);
    y += h11 + 11;
  } else {
    const ButtonFn quick[] = {DipQuickProposal1, DipQuickProposal4, DipQuickProposal6};
    const char* ids[] = {"DD34", "DD35", "DD36"};
    const int32_t topics[] = {340, 341, 342};
    auto addQuick = [&](int32_t i) {
      if (CheckBox* box = WinAddCheckBoxLabel(w, DialogText(ids[i]), l.choiceX, y, l.choiceWidth, quick[i], 0)) {
        WinSetId(box, kQuickProposalId + i);
        WinSetAdviceTopic(box, topics[i]);
      }
    };
    addQuick(0);
    y += h11 + 11;
    if (Button* demands = AddButton(w, DialogText("DD13"), 11, kMargin, y, l.buttonWidth, h11 + 4, [](Button*, int32_t) {
          ShowDemandList();
          return 0;
        }, 0, 339))
      demands->SetEnabled(motherState != kIndependent);
    addQuick(1);
    y += h11 + 6;
    addQuick(2);
    y += h11 + 11;
    RefreshQuickProposals();
  }
  SetWindowHeight(w, y + 3);
  // A tall table lifts the window so that its foot stays on the screen.
  if (w->rect.y2 > kScreenHeight) {
    Rect r = w->rect;
    const int up = std::min<int>(r.y1, r.y2 - kScreenHeight);
    r.y1 = int16_t(r.y1 - up);
    r.y2 = int16_t(r.y2 - up);
    w->SetRect(r);
  }
  return 0;
}

int32_t DipQuickProposal1(Button*, int32_t) { return QuickProposal(1); }
int32_t DipQuickProposal4(Button*, int32_t) { return QuickProposal(4); }
int32_t DipQuickProposal6(Button*, int32_t) { return QuickProposal(6); }

void QueueQuickProposal(int32_t level) {
  Treaty t = DipTreatyInit();
  t.from = uint8_t(Seat());
  t.to = uint8_t(Count());
  t.level = int8_t(level);
  t.state = kTreatyOneSided;
  IssueTreatyProposal(Seat(), 0, t);
  DipFindOwnProposal(Seat());
}

// ---- Treaty window ----

Window* GetTreatyWindow() { return gTreatyWindow; }
Window* GetDemandWindow() { return gDemandWindow; }
const Treaty& TreatyDraft() { return gTreaty.draft; }

namespace {
// A fresh treaty window state for the relation of a toward b, its draft taken from the playing
// seat's queued proposal with the from and to when there is one (then true).
bool StartDraft(int32_t a, int32_t b, int32_t from, int32_t to) {
  gTreaty = TreatyWindowState{};
  gTreaty.relationA = a;
  gTreaty.relationB = b;
  const uint8_t* queued = FindQueuedProposal(from, to);
  if (!queued) return false;
  gTreaty.draft = TreatyOf(queued);
  gTreaty.fromQueue = true;
  gTreaty.queuedFrom = from;
  gTreaty.queuedTo = to;
  return true;
}
}  // namespace

int32_t ProposeTreatyTo(Button*, int32_t j) {
  const int32_t seat = Seat();
  if (!StartDraft(seat, j, seat, j)) {
    if (const Treaty* t = RelationTreaty(DipRelation(seat, j))) {
      CopyTreaty(t, &gTreaty.draft);
    } else {
      gTreaty.draft = DipTreatyInit();
      gTreaty.draft.from = uint8_t(seat);
      gTreaty.draft.to = uint8_t(j);
    }
  }
  ShowTreatyWindow();
  return 0;
}

int32_t AnswerTreatyFrom(Button*, int32_t j) {
  const int32_t seat = Seat();
  const Treaty* proposal = DipIncomingProposal(seat, j);
  if (!proposal) return 0;
  if (!StartDraft(j, seat, j, seat)) CopyTreaty(proposal, &gTreaty.draft);
  ShowTreatyWindow();
  return 0;
}

void ShowTreatyWindow() {
  if (gTreatyWindow) WinCloseTracked(static_cast<TrackedWindow*>(gTreatyWindow));
  const Treaty& d = gTreaty.draft;
  const int32_t seat = Seat();
  const bool proposer = seat == d.from;
  const char* title = !proposer ? "DD24" : d.answer == kAnswerOpen ? "DD25" : d.answer == kAnswerNew ? "DD26" : "DD27";
  constexpr int kWidth = 330, kHeight = 150;
  Window* w = WinNewTitledWindow(50, 150, kWidth, kHeight, DialogText(title), &gTreatyWindow, NoCloseFn());
  if (!w) return;
  WinSetAdviceTopic(w, 563);
  if (Window* main = MainWindow()) WinPlaceAboveOrBelow(w, main);
  const RelationRecord* r = DipRelation(gTreaty.relationA, gTreaty.relationB);
  const int32_t current = RelationLevel(r);
  int y = 3 + H(46) + 10;
  const std::string who = proposer ? ComposeDialogText("DD28", PlayerNationName(d.to)) : ComposeDialogText("DD29", PlayerNationName(d.from));
  // The current level stands a blank's width past the nation's name, however long it is.
  const int levelX = std::max(120, 10 + TextWidth(who, 131) + kColumnGap);
  WinAddLabel(w, who.c_str(), 131, kColour, 10, y, levelX - 10);
  WinAddLabel(w, ComposeDialogText("DD30", DialogText(r->RelationLevelText())).c_str(), 131, kColour, levelX, y,
              kWidth - 10 - levelX);
  y += 20;
  WinAddLabel(w, DialogText("DD31"), 147, kColour, 10, y, 80);
  if (d.answer == kAnswerNew) {
    DropDown* levels = WinAddDropDownEx(w, 11, kColour, 95, y, kWidth - 105, 16, NoChoiceCallback);
    if (levels) {
      WinSetId(levels, kTreatyLevelChoiceId);
      WinSetAdviceTopic(levels, 564);
      const int32_t highest = current + 1 > kTopLevel ? kTopLevel : current + 1;
      for (int32_t level = kTopLevel; level >= 0; --level)
        levels->AddItem(DialogText(DipLevelNameFor(d.to, level)), level, level <= highest && level != current, nullptr,
                        nullptr);
      if (DipRulesFlag() && DipMotherState(seat) != kIndependent && RelationActive(r) == 0)
        levels->AddItem(DialogText(DipLevelNameFor(d.to, kRestoreLevelKey)), kRestoreLevelKey, 1, nullptr, nullptr);
      WinChoiceSelectKeyEx(levels, d.level, 0);
    }
  } else {
    WinAddLabel(w, DialogText(DipLevelNameFor(d.to, d.level)), 139, kColour, 95, y, kWidth - 105);
  }
  y += 20;
  if ((proposer && d.answer == kAnswerAnswered) || (!proposer && d.state != kTreatyOneSided)) {
    WinAddLabel(w, DialogText("DD32"), 147, kColour, 10, y, 65);
    if (!proposer || d.state == kTreatySentBack) {
      if (DropDown* states = WinAddDropDownEx(w, 11, kColour, 80, y, 90, 16, NoChoiceCallback)) {
        WinSetId(states, kTreatyStateChoiceId);
        WinSetAdviceTopic(states, 565);
        for (int32_t s : {0, 2, 3}) WinChoiceAddItem(states, DialogText(kStateTexts[s]), s, NoItemHelp());
        WinChoiceSelectKeyEx(states, d.state, 0);
      }
    } else {
      WinAddLabel(w, DialogText(kStateTexts[d.state < kStateTextCount ? d.state : 0]), 139, kColour, 80, y, 80);
    }
  }
  const int by = kHeight - 25;
  // A new proposal has no answer to send: its OK sends the proposal. Only a proposal sent this
  // turn (its command still queued) can be withdrawn.
  const bool composing = proposer && d.answer == kAnswerNew;
  AddButton(w, DialogText("OKOK"), 11, 10, by, 50, 16, OnTreatyOk, 1, composing ? kNewProposalOkAdvice : 566,
            kTreatyOkId);
  if (Button* cancel = AddButton(w, DialogText("CANC"), 11, 66, by, 64, 16, CloseButtonWindow, 0, 567)) w->cancelButton = cancel;
  if (composing)
    if (Button* withdraw = AddButton(w, DialogText("DD90"), 11, 136, by, 64, 16, OnTreatyOk, 0, 568, kTreatyWithdrawId))
      withdraw->SetEnabled(gTreaty.fromQueue ? 1 : 0);
}

int32_t OnTreatyOk(Button*, int32_t confirm) {
  Treaty& d = gTreaty.draft;
  Window* w = gTreatyWindow;
  // Looked up now: the queue may have moved since the window opened.
  uint8_t* queued = gTreaty.fromQueue ? FindQueuedProposal(gTreaty.queuedFrom, gTreaty.queuedTo) : nullptr;
  if (confirm) {
    if (auto* states = dynamic_cast<DropDown*>(w ? WinFindControl(w, kTreatyStateChoiceId) : nullptr);
        states && states->value >= 0)
      d.state = uint8_t(WinChoiceKey(states));
    if (auto* levels = dynamic_cast<DropDown*>(w ? WinFindControl(w, kTreatyLevelChoiceId) : nullptr);
        levels && levels->value >= 0)
      d.level = int8_t(WinChoiceKey(levels));
    const int32_t current = RelationLevel(DipRelation(gTreaty.relationA, gTreaty.relationB));
    if (d.level < current && d.state == kTreatyAsking) d.state = kTreatyOneSided;
    else if (d.level > current && d.state == kTreatyOneSided) d.state = kTreatyAsking;
    if (queued)
      std::memcpy(queued + kTreatyBody, &d, sizeof d);
    else
      IssueTreatyProposal(Seat(), 0, d);
  } else if (queued) {
    RemoveCommand(queued);
  }
  DipFindOwnProposal(Seat());
  if (gTreatyWindow) WinCloseTracked(static_cast<TrackedWindow*>(gTreatyWindow));
  return 0;
}

// ---- Demand list ----

namespace {

std::string DemandText(int32_t index, const DemandItem& d) {
  const char* mark = FindQueuedPayment(index) ? "DD11" : "BLNK";
  return ComposeDialogText("DD12", int32_t(d.amount), GoodName(d.good), DialogText(mark));
}

int32_t OnDemandButton(Button* button, int32_t index) {
  const int32_t seat = Seat();
  std::vector<DemandItem>* list = DipDemandList(seat);
  if (!list || index < 0 || index >= int32_t(list->size())) return 0;
  const DemandItem d = (*list)[size_t(index)];
  if (uint8_t* queued = FindQueuedPayment(index)) {
    const int32_t paid = GetLeS16(queued + 6);
    RemoveCommand(queued);
    PayGoodsFromColonies(2, nullptr, seat, d.good, -paid);
  } else if (PayGoodsFromColonies(1, nullptr, seat, d.good, d.amount)) {
    IssuePayDemand(seat, index, d.amount);
  }
  if (button) WinSetButtonText(button, DemandText(index, d).c_str());
  return 0;
}

int32_t OnMotherFlagBox(Button* button, int32_t) {
  const int32_t value = static_cast<CheckBox*>(button)->value ? 1 : 0;
  if (uint8_t* queued = FindQueuedMotherFlag())
    queued[8] = uint8_t(value);
  else if (value != DipMotherFlag(Seat()))
    IssueSetMotherFlag(Seat(), value);
  return 1;
}

}  // namespace

void ShowDemandList() {
  const int32_t seat = Seat();
  std::vector<DemandItem>* list = DipDemandList(seat);
  const int32_t n = list ? int32_t(list->size()) : 0;
  const int h46 = H(46), h11 = H(11);
  const int height = h46 + 13 + (h11 + 6) + 20 + (n > 0 ? (h11 + 6) * n : 30);
  Window* w = WinNewTitledWindow(110, 50, 200, height, DialogText("DD13"), &gDemandWindow, NoCloseFn());
  if (!w) return;
  WinSetAdviceTopic(w, 351);
  if (Window* main = MainWindow()) WinPlaceAboveOrBelow(w, main);
  int y = h46 + 13;
  for (int32_t i = 0; i < n; ++i) {
    AddButton(w, DemandText(i, (*list)[size_t(i)]).c_str(), 11, 10, y, 180, h11 + 6, OnDemandButton, i, 348,
              kDemandButtonBase + i);
    y += h11 + 6;
  }
  if (n == 0) WinAddLabel(w, DialogText("BLNK"), 11, kColour, 10, y + 30, 180);
  const int bottom = height - (h11 + 6) - 6;
  if (Button* close = AddButton(w, DialogText("DD15"), 11, 10, bottom, 60, h11 + 4, CloseButtonWindow, 0, 349))
    w->cancelButton = close;
  WinAddLabel(w, DialogText("DD18"), 147, kColour, 80, bottom, 80);
  if (CheckBox* box = WinAddCheckBox(w, kColour, 170, bottom, 15, 15, OnMotherFlagBox, 0)) {
    WinSetId(box, kMotherFlagBoxId);
    WinSetAdviceTopic(box, 350);
    const uint8_t* queued = FindQueuedMotherFlag();
    box->value = queued ? queued[8] == 1 : DipMotherFlag(seat) != 0;
  }
}

int32_t NoChoiceCallback(Button*, int32_t) { return 0; }
int32_t NoCallback(Button*, int32_t) { return 0; }
const char* NoHelpText(int32_t) { return nullptr; }
const char* NoHelpText2(int32_t) { return nullptr; }
char* NoTextBuffer() { return nullptr; }
