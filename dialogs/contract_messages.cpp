// A contract message carries only the agreement's id, so its view is built from the agreement
// as it stands when the message window fills; a message whose agreement is gone shows nothing.
#include "dialogs/contract_messages.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "dialogs/dialog_texts.h"
#include "dialogs/map_events.h"
#include "dialogs/message_window.h"
#include "dialogs/panel_selection.h"
#include "dialogs/trade_agreements.h"
#include "dialogs/window_lookup.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/tree_list.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/trade_rules.h"

// The agreement of the answer dialog opened last. UpdateAgreementAnswer and
// OnAgreementAnswerButton read it, and opening a new answer dialog closes any open one, so one
// answer is handled at a time.
int32_t ContractAnswerId = 0;

namespace {

constexpr int kColour = 239;
constexpr int kTitleRed = 52;
// The key returned when no colony is chosen; it is also the key of the placeholder entry when the
// seat has no colonies.
constexpr int32_t kNoColonyKey = -1;
constexpr int32_t kItemHeight = 70;
constexpr int kButtonRow = 40;  // the Answer button's and the answer's row, below a text of two lines
constexpr int kRowGap = 4;
constexpr int kStatusX = 180;
constexpr int32_t kTextSize = 512;


// Only these four kinds are posted and formatted; every other agreement is skipped.
bool IsBetweenSeats(int32_t kind) {
  return kind == kTradeTributeGive || kind == kTradeTributeDemand || kind == kTradeTributeBarter ||
         kind == kTradePlayerPact;
}
// The template of a kind: by message for ids 37000 and 37001, for later ids, and for the answer.
const char* KindTemplate(int32_t kind, int32_t column) {
  static const char* const kTemplates[3][4] = {
      {"TRp0", "TRp1", "TRp2", "TRp6"}, {"TRp3", "TRp4", "TRp5", "TRp7"}, {"TR13", "TR14", "TR15", "TR16"}};
  // The pact takes row 3, and the tribute kinds take rows 0 to 2 by their offset from
  // kTradeTributeGive. Callers pass only kinds that pass IsBetweenSeats.
  const int32_t row = kind == kTradePlayerPact ? 3 : kind - kTradeTributeGive;
  return kTemplates[column][row];
}

int32_t ChosenColony(Window* w) {
  auto* choice = w ? dynamic_cast<ChoiceButton*>(WinFindControl(w, kAnswerColonyId)) : nullptr;
  // Returns the selected item's key, or kNoColonyKey when there is no window, no drop-down or no
  // selection.
  return choice && choice->value >= 0 ? WinChoiceKey(choice) : kNoColonyKey;
}

int32_t OnShipmentsOfChosen(Button* button, int32_t) {
  const int32_t colony = ChosenColony(button->GetWindow());
  // The chosen colony becomes the selection before the trade dialog opens; with none chosen, the
  // selection stays as it was.
  if (colony != kNoColonyKey) SelectedColonyId = colony;
  OpenTradeDialog();
  return 0;
}

}  // namespace

// An awaiting agreement posts kContractAwaiting to playerB. Any other posts kContractSettled or
// kContractAnswered to playerA. The count returned covers every agreement looked at, skipped ones
// included.
int32_t PostContractMessages() {
  const AgreementList* list = GetAgreementList();
  int32_t examined = 0;
  for (int32_t i = 0; i < GetAgreementCount(list); ++i, ++examined) {
    const TradeAgreement& a = list->records[i];
    if (!IsBetweenSeats(a.type)) continue;
    if (a.flags & kAgreementAwaiting)
      PostMessage1(GetPlayerMessageList(a.playerB), kContractAwaiting, a.id);
    else
      PostMessage1(GetPlayerMessageList(a.playerA), a.flags & kAgreementSettled ? kContractSettled : kContractAnswered,
                   a.id);
  }
  return examined;
}

void ComposeContractText(char* buffer, int32_t size, const char* templateId, const TradeAgreement& a) {
  SetNamedPointer("player", SeatName(a.playerA));
  SetNamedPointer("toPlayer", SeatName(a.playerB));
  // commd and amt are the first party's good. forCommd and forAmt are goodA for a demand but goodB
  // for a barter, and a demand sets no commd.
  if (a.type == kTradeTributeGive || a.type == kTradePlayerPact || a.type == kTradeTributeBarter) {
    SetNamedPointer("commd", GoodName(a.goodA));
    SetNamedInt("amt", a.amountA);
  }
  if (a.type == kTradeTributeDemand) {
    SetNamedPointer("forCommd", GoodName(a.goodA));
    SetNamedInt("forAmt", a.amountA);
  } else if (a.type == kTradeTributeBarter) {
    SetNamedPointer("forCommd", GoodName(a.goodB));
    SetNamedInt("forAmt", a.amountB);
  }
  SetNamedPointer("response", DialogText(a.flags & kAgreementAccepted ? "DD11" : "DD12"));
  xsprintf(buffer, size_t(size), DialogText(templateId));
}

int32_t FormatContractMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints, int32_t intCount,
                              const char* const*, int32_t) {
  TradeAgreement a;
  // ints[0] is the agreement id. An item is added only when the agreement can still be copied, and
  // 0 is returned on every path.
  if (!view || !ints || intCount < 1 || !CopyAgreementOf(GetAgreementList(), ints[0], &a)) return 0;
  if (!IsBetweenSeats(a.type)) return 0;
  const bool current = id == kContractAwaiting || id == kContractAnswered;
  // Awaiting and answered messages disappear once the agreement is settled, and settled messages
  // once it is flagged as delivered again.
  if (current ? (a.flags & kAgreementSettled) != 0 : (a.flags & kAgreementDeliveredAgain) != 0) return 0;
  char text[kTextSize];
  ComposeContractText(text, kTextSize, KindTemplate(a.type, current ? 0 : 1), a);
  BoxControl* item = MsgAddTextItem(view, text, width, kItemHeight, 0);
  if (!item) return 0;
  // The Answer button and the answer stand below the text, however many lines the names make it
  // take; the box and the column grow by what they move down.
  auto* label = dynamic_cast<Label*>(item->firstChild);
  // Worked: with the label's top at 5, text 48 high and a gap of 4, row is 57 and everything grows
  // by 17; a shorter text keeps row at 40 with no growth.
  const int row = label ? std::max(kButtonRow, label->rect.y1 + RectHeight(WinLabelTextRect(label)) + kRowGap)
                        : kButtonRow;
  if (current)
    if (Button* answer = WinAddButton(item, DialogText("DD32"), 11, kColour, 100, row, 60, 16, OpenAgreementAnswerDialog, a.id))
      WinSetId(answer, kContractAnswerButtonId);
  // The Accepted or Declined status appears only once the agreement is no longer awaiting an
  // answer.
  if (!(a.flags & kAgreementAwaiting))
    if (Label* status = WinAddLabel(item, DialogText(a.flags & kAgreementAccepted ? "CTR7" : "CTR8"), 3, kColour, kStatusX, row,
                                    width - kStatusX - 10))
      WinSetId(status, kContractStatusId);
  const int grow = row - kButtonRow;
  item->SetRect(Rect{item->rect.x1, item->rect.y1, item->rect.x2, int16_t(item->rect.y2 + grow)});
  view->SetRect(Rect{view->rect.x1, view->rect.y1, view->rect.x2, int16_t(view->rect.y2 + grow)});
  return 0;
}

int32_t OpenAgreementAnswerDialog(Button*, int32_t agreementId) {
  // The id is stored before the agreement is looked up, so it is set even when the copy fails and
  // no window opens.
  ContractAnswerId = agreementId;
  TradeAgreement a;
  if (!CopyAgreementOf(GetAgreementList(), agreementId, &a)) return 0;
  SelectedColonyId = a.thingB;
  if (Window* open = FindOpenWindow(kAnswerDialogId)) open->Close();
  Window* w = WinNewWindow(50, 100, 350, 360, kDialogWindowColour, 1, NoCloseFn());
  if (!w) return 0;
  WinSetId(w, kAnswerDialogId);
  WinSetAdviceTopic(w, 535);
  WinAddLabel(w, DialogText("DD32"), 46, kTitleRed, 0, 4, 350);
  char text[kTextSize];
  ComposeContractText(text, kTextSize, KindTemplate(a.type, 2), a);
  // The rows below the contract text move down when it takes more than one line.
  Label* offer = WinAddLabel(w, text, 11, kColour, 1, 35, 348);
  const int y = RowBelowLabel(offer, 35, 20);
  WinAddLabel(w, DialogText("CTR9"), 3, kColour, 30, y, 60);
  if (DropDown* colonies = WinAddDropDownEx(w, 11, kColour, 80, y, 120, 18, UpdateAgreementAnswer)) {
    WinSetId(colonies, kAnswerColonyId);
    WinSetAdviceTopic(colonies, 536);
    const int32_t seat = Host().GetCurrentPlayer();
    // The drop-down lists the current seat's colonies with their thing ids as keys and then
    // preselects the agreement's thingB.
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (e.thing && e.thing->kind == kKindColony && e.thing->owner == seat)
        WinChoiceAddItem(colonies, e.thing->GetName(), e.id, NoItemHelp());
    }
    if (WinChoiceCount(colonies) == 0) WinChoiceAddItem(colonies, DialogText("DD19"), kNoColonyKey, NoItemHelp());
    WinChoiceSelectKey(colonies, a.thingB);
  }
  if (Label* store = WinAddLabel(w, "", 66, kColour, 220, y, 120)) WinSetId(store, kAnswerStoreId);
  if (Button* shipments = WinAddButton(w, DialogText("TR00"), 11, kColour, 10, y + 30, 130, 16, OnShipmentsOfChosen, 0))
    WinSetAdviceTopic(shipments, 537);
  if (Button* accept = WinAddButton(w, DialogText("DD21"), 11, kColour, 10, y + 50, 66, 16, OnAgreementAnswerButton, 1)) {
    WinSetId(accept, kAnswerAcceptId);
    WinSetAdviceTopic(accept, 538);
  }
  if (Button* decline = WinAddButton(w, DialogText("DD22"), 11, kColour, 82, y + 50, 66, 16, OnAgreementAnswerButton, 0)) {
    WinSetId(decline, kAnswerDeclineId);
    WinSetAdviceTopic(decline, 539);
  }
  // Fills the store column and sets the Accept button before the dialog is first shown.
  UpdateAgreementAnswer();
  Rect r = w->rect;
  // The height ends 30 below the 16-high button row at y + 50: for y = 60 the window is 156 high.
  r.y2 = int16_t(r.y1 + y + 50 + 16 + 30);
  w->SetRect(r);
  return 0;
}

int32_t UpdateAgreementAnswer(Button*, int32_t) {
  Window* w = FindOpenWindow(kAnswerDialogId);
  if (!w) return 0;
  const int32_t k = ChosenColony(w);
  // Refused only when a chosen colony has no free trade capacity. With no colony chosen, Accept
  // stays enabled and the store column is blank.
  bool allowed = !(k != kNoColonyKey && GetFreeTradeCapacity(GetAgreementList(), k) <= 0);
  TradeAgreement a;
  const bool exists = CopyAgreementOf(GetAgreementList(), ContractAnswerId, &a) != 0;
  auto* store = dynamic_cast<Label*>(WinFindControl(w, kAnswerStoreId));
  Colony* colony = k != kNoColonyKey ? ColonyById(k) : nullptr;
  const CommodityLot* lot = colony ? ColonyStore(colony) : nullptr;
  std::string lines;
  if (allowed && lot) {
    char name[32], line[64];
    for (int32_t g = 0; g < kCommodityCount; ++g) {
      // The good's name set right, with the language's colon.
      std::snprintf(name, sizeof name, "%6s", GoodName(g));
      xsprintf(line, GetString(MakeStringId("LBL1")), name);
      lines += std::string(line) + " " + std::to_string(lot->amount[g]) + "\n";
    }
    // A barter needs amountB of goodB in stock and a demand needs amountA of goodA: a demand for
    // 50 against a stock of 30 disables Accept.
    if (exists && a.type == kTradeTributeBarter && a.goodB < kCommodityCount) allowed = lot->amount[a.goodB] >= a.amountB;
    if (exists && a.type == kTradeTributeDemand && a.goodA < kCommodityCount) allowed = lot->amount[a.goodA] >= a.amountA;
  }
  if (store) WinSetLabelText(store, lines.c_str());
  if (WindowObject* accept = WinFindControl(w, kAnswerAcceptId)) accept->SetEnabled(allowed);
  return 0;
}

int32_t OnAgreementAnswerButton(Button* button, int32_t answer) {
  Window* w = button ? button->GetWindow() : FindOpenWindow(kAnswerDialogId);
  // answer is the button's user value (1 for Accept, 0 for Decline), sent with the chosen colony
  // or kNoColonyKey. The message window is then refreshed so the messages are rebuilt from the
  // agreement's new flags.
  IssueAgreementAnswer(GetAgreementList(), ContractAnswerId, ChosenColony(w), answer);
  if (w) w->Close();
  RefreshMessageWindow();
  return 0;
}
