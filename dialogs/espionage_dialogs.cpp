// The report and the mission window replace each other: the mission window is a side window
// that closes the report when it opens and reopens it, for the remembered seat, when it closes.
// An edited order is known by its number among the playing seat's queued missions against the
// report seat and found again in the queue right before it is changed or removed.
#include "dialogs/espionage_dialogs.h"

#include <cstring>
#include <string>

#include "dialogs/dialog_texts.h"
#include "dialogs/object_windows.h"
#include "dialogs/queued_records.h"
#include "dialogs/window_lookup.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/window_variants.h"
#include "model/colony.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/diplomacy.h"
#include "rules/espionage.h"

namespace {

constexpr int kColour = 239;
// A record's body starts after kind, seat and the 2-byte stamp; the cost byte is body byte 9, so
// it sits at offset 13.
constexpr int32_t kMissionBody = 4;
constexpr int32_t kMissionBodySize = 12;
constexpr int32_t kCostOffset = 13;
constexpr int32_t kBaseCost = 50;
constexpr int32_t kMaxShift = 24;  // beyond 7 the byte is 0 anyway

// Stays -1 until a report opens; FindOrder and ReopenSpyReport both read it.
int32_t gReportSeat = -1;
SpyDraft gDraft;
int32_t gPosition = 1;     // the draft's number among the ordered missions
bool gEditing = false;     // the draft edits the ordered mission at gPosition

int32_t Seat() { return Host().GetCurrentPlayer(); }

// Matches spy-mission commands issued by the seat whose target byte, body byte 0, equals the
// target.
bool IsOrderAgainst(const uint8_t* r, int32_t seat, int32_t target) {
  return CommandKindOf(r) == kCmdSpyMission && CommandPlayerOf(r) == seat && r[kMissionBody] == target;
}
// Returns the n-th matching record, with n counted from 1 as the report numbers its buttons. It is
// looked up afresh on each call.
uint8_t* FindOrder(int32_t n) {
  const int32_t seat = Seat(), target = gReportSeat;
  return FindQueuedNth(n, [&](const uint8_t* r) { return IsOrderAgainst(r, seat, target); });
}
int32_t CountOrders(int32_t target) {
  const int32_t seat = Seat();
  return CountQueuedIf([&](const uint8_t* r) { return IsOrderAgainst(r, seat, target); });
}
int32_t RunningMissions(int32_t target) {
  // Without a relation pair, no missions are counted as running.
  if (!DipIsRelationPair(Seat(), target)) return 0;
  return int32_t(DipRelation(Seat(), target)->missions.size());
}

// DraftFromBytes and DraftToBytes mirror the same 12-byte layout. The four carried bytes pass
// through untouched, so an edit keeps them.
void DraftFromBytes(const uint8_t* body) {
  gDraft.target = body[0];
  gDraft.colony = GetLeS32(body + 1);
  std::memcpy(gDraft.carried, body + 5, 4);
  gDraft.cost = body[9];
  gDraft.kind = body[10];
  gDraft.code = body[11];
}
void DraftToBytes(uint8_t* body) {
  body[0] = gDraft.target;
  PutLe32(body + 1, uint32_t(gDraft.colony));
  std::memcpy(body + 5, gDraft.carried, 4);
  body[9] = gDraft.cost;
  body[10] = gDraft.kind;
  body[11] = gDraft.code;
}

Window* MissionWindow() { return FindOpenWindow(kSpyMissionWindowId); }

Button* AddButton(WindowObject* w, const char* text, int x, int y, int width, int height, ButtonFn fn, int32_t user,
                  int32_t topic, int32_t id = 0) {
  Button* b = WinAddButton(w, text, 11, kColour, x, y, width, height, fn, user);
  if (!b) return nullptr;
  WinSetAdviceTopic(b, topic);
  if (id) WinSetId(b, id);
  return b;
}

}  // namespace

const SpyDraft& GetSpyDraft() { return gDraft; }

// The cost is 50 << n with n held to 0..24, divided by 50 for espionage, and then only its low
// byte is kept. Sabotage costs 50 for n 0 and 200 for n 2, while n 3 gives 400, whose low byte is
// 144. Espionage at n 3 costs 8.
uint8_t SpyMissionCost(int32_t kind, int32_t n) {
  if (n < 0) n = 0;
  if (n > kMaxShift) n = kMaxShift;
  int32_t c = kBaseCost << n;
  if (kind == kSpyEspionage) c /= kBaseCost;
  return uint8_t(c & 0xFF);
}

void UpdateSpyMissionCost() {
  // The mission's index is the running missions plus the ordered ones before it: with 2 running
  // and gPosition 1, n is 2.
  gDraft.cost = SpyMissionCost(gDraft.kind, RunningMissions(gReportSeat) + gPosition - 1);
  Window* w = MissionWindow();
  WindowObject* ok = w ? WinFindControl(w, kSpyOkId) : nullptr;
  if (!ok) return;
  const uint8_t* edited = gEditing ? FindOrder(gPosition) : nullptr;
  const int32_t paid = edited ? edited[kCostOffset] : 0;
  // OK is enabled only when the check call, PayGoodsFromColonies with first argument 1, is nonzero
  // for the new cost minus what the edited order already paid.
  ok->SetEnabled(PayGoodsFromColonies(1, nullptr, Seat(), kGold, gDraft.cost - paid) != 0);
}

int32_t ShowSpyReportDialog(WindowObject* /*owner*/, int32_t seat) {
  // Stored before anything else, so that FindOrder and a later reopen see this seat even when the
  // window cannot be built.
  gReportSeat = seat;
  CloseSpyReportDialog();
  Window* w = WinNewWindow(150, 50, 360, 350, kDialogWindowColour, 1, NoCloseFn());
  if (!w) return 0;
  WinSetId(w, kSpyReportId);
  WinSetAdviceTopic(w, 356);
  WinAddLabel(w, DialogText("SPD7"), 46, kTitleColour, 0, 3, 360);
  int y = 3 + FontLineHeight(46) + 10;
  // Without a relation toward the seat, the window keeps only its title and 1 is returned.
  if (!DipIsRelationPair(Seat(), seat)) return 1;
  const RelationRecord* r = DipRelation(Seat(), seat);
  WinAddLabel(w, DialogText("SPD8"), 139, kColour, 10, y, 340);
  y += 25;
  for (const SpyMission& m : r->missions) {
    const std::string line = ComposeDialogText("SPD9", GetString(GetSpyMissionKindText(m.kind)),
                                     GetString(GetSpyTargetText(m.code)), GetString(GetSpyMissionStateText(m.state)));
    WinAddLabel(w, line.c_str(), 11, kColour, 10, y, 340);
    y += 16;
  }
  if (r->missions.empty()) {
    WinAddLabel(w, DialogText("SPDa"), 11, kColour, 10, y, 340);
    y += 16;
  }
  y += 10;
  WinAddLabel(w, DialogText("SPDb"), 139, kColour, 10, y, 340);
  y += 25;
  const int32_t orders = CountOrders(seat);
  for (int32_t n = 1; n <= orders; ++n) {
    const uint8_t* order = FindOrder(n);
    const std::string text =
        ComposeDialogText("SPDc", GetString(GetSpyMissionKindText(order[14])), GetString(GetSpyTargetText(order[15])));
    AddButton(w, text.c_str(), 15, y, 330, 16, OnEditSpyCommandButton, n, 353, kSpyEditButtonBase + n);
    y += 16;
  }
  if (orders == 0) WinAddLabel(w, DialogText("SPDd"), 11, kColour, 10, y, 340);
  if (Button* close = AddButton(w, DialogText("DD15"), 10, 323, 56, 16, CloseButtonWindow, 0, 352)) w->cancelButton = close;
  if (Button* more = AddButton(w, DialogText("SPDe"), 71, 323, 150, 16, OnNewSpyMissionButton, seat, 355, kSpyNewMissionId))
    more->SetEnabled(int32_t(r->missions.size()) + orders <= kMaxSpyMissions);
  return 0;
}

int32_t OnNewSpyMissionButton(Button* button, int32_t seat) {
  if (!DipIsRelationPair(Seat(), seat)) return 0;
  gEditing = false;
  // A new order takes the place after the last queued one, starting from an empty draft aimed at
  // the seat.
  gPosition = CountOrders(seat) + 1;
  gDraft = SpyDraft{};
  gDraft.target = uint8_t(seat);
  ShowSpyMissionDialog(button, seat);
  return 0;
}

int32_t OnEditSpyCommandButton(Button* button, int32_t n) {
  const uint8_t* order = FindOrder(n);
  if (!order) return 0;
  gEditing = true;
  gPosition = n;
  // The draft is read back from the queued body, so the target comes from the record itself.
  DraftFromBytes(order + kMissionBody);
  ShowSpyMissionDialog(button, gDraft.target);
  return 0;
}

void FillSpyTargetChoices(DropDown* choice, int32_t kind) {
  if (!choice) return;
  choice->ClearItems();
  WinSetAdviceTopic(choice, kind == kSpyEspionage ? 358 : 359);
  // Espionage lists target codes 1..4 and sabotage lists 5..23; the first item is selected.
  const int32_t first = kind == kSpyEspionage ? 1 : 5, last = kind == kSpyEspionage ? 4 : 23;
  for (int32_t code = first; code <= last; ++code)
    WinChoiceAddItem(choice, GetString(GetSpyTargetText(code)), code, NoItemHelp());
  WinChoiceSetIndex(choice, 0);
}

void ShowSpyMissionDialog(WindowObject* owner, int32_t seat) {
  // A seat that owns no colony gets a notice popup instead of the mission window.
  if (!FindFirstColony(seat)) {
    PopupWindow* notice = WinNewPopup(240, 200, DialogText("SPD0"), nullptr, NoCloseFn(), 1);
    if (!notice) return;
    WinSetId(notice, kSpyNoticeId);
    WinSetAdviceTopic(notice, 543);
    WinAddLabel(notice, DialogText("SPD1"), 11, kColour, 10, 30, 220);
    return;
  }
  // A side window whose close callback reopens the report for the remembered seat.
  SideWindow* w = WinNewSideWindow(owner, 240, 200, DialogText("SPD0"), ReopenSpyReport, NoCloseFn());
  if (!w) return;
  WinSetId(w, kSpyMissionWindowId);
  WinSetAdviceTopic(w, 364);
  const int y0 = FontLineHeight(46) + 13;
  WinAddLabel(w, DialogText("SPD2"), 147, kColour, 10, y0, 60);
  if (DropDown* kinds = WinAddDropDownEx(w, 11, kColour, 80, y0, 120, 20, OnSpyKindChanged)) {
    WinSetId(kinds, kSpyKindChoiceId);
    WinSetAdviceTopic(kinds, 357);
    for (int32_t kind : {kSpyEspionage, kSpySabotage})
      WinChoiceAddItem(kinds, GetString(GetSpyMissionKindText(kind)), kind, NoItemHelp());
    WinChoiceSelectKeyEx(kinds, gDraft.kind, 0);
  }
  WinAddLabel(w, DialogText("SPD3"), 147, kColour, 10, y0 + 30, 60);
  // A fresh espionage draft has code 0, which is not listed, so it starts at 1; the code is then
  // read back from the list so that it always names a listed item.
  if (gDraft.kind == 0 && gDraft.code == 0) gDraft.code = 1;
  if (DropDown* targets = WinAddDropDownEx(w, 11, kColour, 80, y0 + 30, 120, 20, OnSpyTargetChanged)) {
    WinSetId(targets, kSpyTargetChoiceId);
    WinSetAdviceTopic(targets, 544);
    FillSpyTargetChoices(targets, gDraft.kind);
    WinChoiceSelectKeyEx(targets, gDraft.code, 0);
    gDraft.code = uint8_t(WinChoiceKey(targets));
  }
  WinAddLabel(w, DialogText("SPD4"), 147, kColour, 10, y0 + 60, 60);
  if (DropDown* colonies = WinAddDropDownEx(w, 11, kColour, 80, y0 + 60, 120, 20, nullptr)) {
    WinSetId(colonies, kSpyColonyChoiceId);
    WinSetAdviceTopic(colonies, 360);
    // Lists the seat's colonies by thing id. An empty or missing name shows the SPD5 text.
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (!e.thing || e.thing->kind != kKindColony || e.thing->owner != seat) continue;
      const char* name = e.thing->GetName();
      WinChoiceAddItem(colonies, name && *name ? name : DialogText("SPD5"), e.id, NoItemHelp());
    }
    WinChoiceSelectKeyEx(colonies, gDraft.colony, 0);
  }
  AddButton(w, DialogText("SPD6"), 10, 179, 70, 16, OnSpyMissionDialogOk, 1, 361, kSpyOkId);
  AddButton(w, DialogText("DD90"), 85, 179, 70, 16, OnSpyMissionDialogOk, 0, 362, kSpyWithdrawId);
  if (Button* cancel = AddButton(w, DialogText("CANC"), 160, 179, 70, 16, CloseButtonWindow, 0, 363)) w->cancelButton = cancel;
  // Run last, once the OK button exists, so that the cost and OK's enabled state match the draft.
  UpdateSpyMissionCost();
}

// A change of kind refills the targets, resets the code to the first one and recomputes the cost,
// since espionage and sabotage cost differ.
int32_t OnSpyKindChanged(Button* choice, int32_t) {
  auto* kinds = static_cast<DropDown*>(choice);
  Window* w = kinds->GetWindow();
  auto* targets = dynamic_cast<DropDown*>(w ? WinFindControl(w, kSpyTargetChoiceId) : nullptr);
  gDraft.kind = uint8_t(WinChoiceKey(kinds));
  FillSpyTargetChoices(targets, gDraft.kind);
  if (targets) gDraft.code = uint8_t(WinChoiceKey(targets));
  UpdateSpyMissionCost();
  return 0;
}

int32_t OnSpyTargetChanged(Button* choice, int32_t) {
  gDraft.code = uint8_t(WinChoiceKey(static_cast<DropDown*>(choice)));
  UpdateSpyMissionCost();
  return 0;
}

int32_t OnSpyMissionDialogOk(Button*, int32_t ok) {
  const int32_t seat = Seat();
  uint8_t* order = gEditing ? FindOrder(gPosition) : nullptr;
  if (ok) {
    UpdateSpyMissionCost();
    Window* w = MissionWindow();
    if (auto* colonies = dynamic_cast<DropDown*>(w ? WinFindControl(w, kSpyColonyChoiceId) : nullptr))
      gDraft.colony = WinChoiceKey(colonies);
    order = gEditing ? FindOrder(gPosition) : nullptr;
    if (order) {
      // The paid cost is read before DraftToBytes overwrites that byte. A cheaper edit gives a
      // negative difference, which is paid back.
      const int32_t paid = order[kCostOffset];
      DraftToBytes(order + kMissionBody);
      PayGoodsFromColonies(2, nullptr, seat, kGold, gDraft.cost - paid);
    } else {
      // A new order is handed to IssueSpyMission with the recomputed cost and the selected colony.
      IssueSpyMission(seat, gDraft.target, gDraft.colony, gDraft.cost, gDraft.kind, gDraft.code);
    }
  } else if (order) {
    // Read before the record is removed; paying -paid returns the whole cost.
    const int32_t paid = order[kCostOffset];
    RemoveCommand(order);
    PayGoodsFromColonies(2, nullptr, seat, kGold, -paid);
  }
  // Closing the mission window calls ReopenSpyReport through its close callback.
  CloseSpyMissionDialog();
  return 0;
}

void CloseSpyMissionDialog() {
  if (Window* w = MissionWindow()) w->Close();
}

void CloseSpyReportDialog() {
  if (Window* w = FindOpenWindow(kSpyReportId)) w->Close();
}

void ReopenSpyReport(int32_t, int32_t) {
  int32_t seat = gReportSeat;
  // When the remembered seat is the playing seat, the report shows seat 1 for seat 0 and seat 0
  // otherwise.
  if (seat == Seat()) seat = Seat() == 0 ? 1 : 0;
  ShowSpyReportDialog(nullptr, seat);
}
