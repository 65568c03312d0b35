// The editor is built in sections, each marked by the id of its first control; a change of the
// kind, the partner or the target deletes the controls from the next section's id on and builds
// them again, so the controls before it stay the same objects. While the editor builds or
// updates itself, the controls' callbacks (which run when a value is set) do nothing.
#include "dialogs/trade_agreements.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/colony_page.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "dialogs/window_lookup.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/scroll_pane.h"
#include "engine/spinner.h"
#include "engine/tree_list.h"
#include "engine/window_variants.h"
#include "dialogs/message_window.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "rules/diplomacy.h"
#include "rules/shipments.h"
#include "rules/trade_rules.h"

// The agreement the editor is building or changing; its controls and callbacks read and write it
// directly.
TradeAgreement TradeDraft{};
// The agreement as it stood before editing; Cancel issues it again.
TradeAgreement TradeDraftSaved{};
// The largest amount one agreement may carry for the split kinds, set by UpdateAgreementEditor; -1
// for the other kinds.
int32_t TradeDraftLimit = -1;
// 1 while a new agreement is drafted, 0 while an agreement taken from the list is edited.
int32_t TradeDraftIsNew = 1;

namespace {

constexpr int kColour = 239;
constexpr int kTitleRed = 52;
constexpr int kCaptionStyle = 19;
constexpr int32_t kMaxAmount = 9999;
constexpr int32_t kMaxField = 32767;  // amount B is a signed 16-bit field
// The amount limit for a demanded tribute, which does not depend on stock.
constexpr int32_t kDemandLimit = 10000;
constexpr int32_t kDescribeSize = 256;
constexpr int32_t kWrappedMax = 99;
constexpr int32_t kGoldInterestPercent = 5;
constexpr int32_t kInterestNation = 1;
constexpr int32_t kNoRefusal = 0;
constexpr int32_t kRefusedStore = 12;
constexpr int32_t kShipmentListAdvice = 531;  // the list of goods on their way
constexpr int32_t kFiguresAdvice = 368;       // capacity, volume and free slots
constexpr int32_t kAgreementListAdvice = 380;  // the list of agreements itself

// The colony the trade windows were opened for, set by OpenTradeDialog.
ThingId gTradeColonyId = kNoThing;
// A counter rather than a flag, so each increment needs a matching decrement before the callbacks
// act again.
int32_t gBusy = 0;  // the editor is building or updating itself

int32_t Seat() { return Host().GetCurrentPlayer(); }
const char* ThingName(ThingId id) {
  Thing* t = FindThing(id);
  return t ? t->GetName() : "";
}
AgreementList* List() { return GetAgreementList(); }
int32_t Volume(ThingId thing, int32_t good) { return GetTradeCapacityOf(List(), thing, good); }
int32_t FreeSlots(ThingId thing) { return GetFreeTradeCapacity(List(), thing); }

// The kinds numbered up to kTradeNative, and the barter, show a row for what comes back.
bool HasReturnRow(int32_t kind) { return kind <= kTradeNative || kind == kTradeTributeBarter; }
bool HasStandingBox(int32_t kind) { return kind <= kTradeNative || kind == kTradeInternal; }
// For these kinds an accepted amount above TradeDraftLimit is divided into several agreements.
bool IsSplitKind(int32_t kind) { return kind <= kTradeNative || kind == kTradeInternal; }

// Null for a null window, a missing id or a control of another type.
template <class T>
T* Find(Window* w, int32_t id) {
  return w ? dynamic_cast<T*>(WinFindControl(w, id)) : nullptr;
}


Label* AddLabel(Window* w, int32_t id, const char* text, int style, int colour, int x, int y, int width) {
  Label* l = WinAddLabel(w, text, style, colour, x, y, width);
  if (l) WinSetId(l, id);
  return l;
}
DropDown* AddChoice(Window* w, int32_t id, int x, int y, int width, ButtonFn fn, int32_t topic) {
  DropDown* d = WinAddDropDownEx(w, 11, kColour, x, y, width, 18, fn);
  if (!d) return nullptr;
  WinSetId(d, id);
  WinSetAdviceTopic(d, topic);
  return d;
}
// The range runs from 1 to kMaxAmount with a page step of 100; the value is set after the range.
NumberSpinner* AddSpinner(Window* w, int32_t id, int x, int y, SpinValidateFn fn, int32_t topic, int32_t value) {
  auto* s = new (std::nothrow) NumberSpinner(w, 11, kColour, x, y, 38, 14, kSpinClamp, fn, 0);
  if (!s) return nullptr;
  WinSetId(s, id);
  WinSetAdviceTopic(s, topic);
  WinSpinSetMax(s, kMaxAmount);
  WinSpinSetMin(s, 1);
  WinSpinSetPageStep(s, 100);
  WinSpinSetValue(s, value);
  return s;
}
// Lists every commodity keyed by its index; disabledGood is listed but cannot be chosen, and -1
// disables none.
void AddGoods(DropDown* d, int32_t disabledGood) {
  for (int32_t g = 0; g < kCommodityCount; ++g) d->AddItem(GoodName(g), g, g != disabledGood, nullptr, nullptr);
}
// An id of 0 leaves the button without an id.
Button* AddButton(Window* w, int32_t id, const char* text, int x, int y, ButtonFn fn, int32_t user, int32_t topic) {
  Button* b = WinAddButton(w, text, 11, kColour, x, y, 80, 18, fn, user);
  if (!b) return nullptr;
  if (id) WinSetId(b, id);
  WinSetAdviceTopic(b, topic);
  return b;
}

Window* Editor() { return FindOpenWindow(kAgreementEditorId); }

// The captions and figures above the agreement list, as one object that takes a press: a right
// click on any of them explains the figures, where a bare label would give the window's advice.
class FiguresGroup : public WindowObject {
 public:
  using WindowObject::WindowObject;
  MouseResult HandleMouse(int32_t, Point point, Point) override { return PointInRect(point, rect) ? this : nullptr; }
};

// The last colony of the playing seat in the thing list, or -1.
ThingId LastOwnColony() {
  ThingId last = kNoThing;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    // Later entries overwrite earlier ones, so the last match in list order wins.
    if (e.thing && e.thing->kind == kKindColony && e.thing->owner == Seat()) last = e.id;
  }
  return last;
}
bool IsOwnColony(ThingId id) {
  Thing* t = FindThing(id);
  return t && t->kind == kKindColony && t->owner == Seat();
}

// Example: 40000 becomes 32767, and -40000 becomes -32768.
int32_t Clamp16(int64_t v) { return int32_t(std::clamp<int64_t>(v, -32768, kMaxField)); }

}  // namespace

Thing* TradeColony() { return gTradeColonyId == kNoThing ? nullptr : FindThing(gTradeColonyId); }

// Zero when there is no trade colony, when the thing is not a colony, when the commodity is out of
// range, or when the colony has no store.
int32_t GetTradeColonyStock(int32_t commodity) {
  Thing* t = TradeColony();
  if (!t || t->kind != kKindColony || commodity < 0 || commodity >= kCommodityCount) return 0;
  const CommodityLot* store = ColonyStore(static_cast<Colony*>(t));
  return store ? store->amount[commodity] : 0;
}

// ---- Descriptions ----

const char* DescribeAgreement(const TradeAgreement& a) {
  // One shared buffer: each call overwrites the text that the previous call returned.
  static char text[kDescribeSize];
  const int32_t amountA = a.amountA, amountB = a.amountB;
  switch (a.type) {
    case kTradeMotherBuy:
    case kTradeMotherSell:
    case kTradeNative: {
      const char* id = a.type == kTradeMotherBuy ? "TRD8" : a.type == kTradeMotherSell ? "TRD9" : "TRDA";
      xsprintf(text, DialogText(id), amountA, GoodName(a.goodA), amountB, GoodName(a.goodB));
      break;
    }
    case kTradeTributeGive:
    case kTradeTributeDemand:
    case kTradePlayerPact: {
      const char* id = a.type == kTradeTributeGive ? "TRDM" : a.type == kTradeTributeDemand ? "TRDN" : "TRDQ";
      xsprintf(text, DialogText(id), amountA, GoodName(a.goodA), SeatName(a.playerB));
      break;
    }
    case kTradeTributeBarter:
      // A barter is worded from the viewer's side: when the playing seat is partner B, both sides
      // swap, so B's own give comes first and seat A is named.
      if (Seat() == a.playerB)
        xsprintf(text, DialogText("TRDO"), amountB, GoodName(a.goodB), amountA, GoodName(a.goodA), SeatName(a.playerA));
      else
        xsprintf(text, DialogText("TRDO"), amountA, GoodName(a.goodA), amountB, GoodName(a.goodB), SeatName(a.playerB));
      break;
    case kTradeInternal:
      // Names the other end of the trade: the target when the selected colony sends, the sender
      // otherwise.
      if (a.thingA == SelectedColonyId)
        xsprintf(text, DialogText("TRDB"), amountA, GoodName(a.goodA), ThingName(a.thingB));
      else
        xsprintf(text, DialogText("TRDC"), amountA, GoodName(a.goodA), ThingName(a.thingA));
      break;
    default:
      xsprintf(text, DialogText("TRDD"), "", amountA, GoodName(a.goodA), amountB, GoodName(a.goodB));
      break;
  }
  if (a.flags & kAgreementFailed) {
    // The failure frame wraps the description cut to its first kWrappedMax characters.
    char inner[kWrappedMax + 1];
    // The description is copied out first, because text is both the format's output and its
    // argument.
    const size_t kept = std::min(std::strlen(text), sizeof inner - 1);
    std::memcpy(inner, text, kept);
    inner[kept] = '\0';
    xsprintf(text, DialogText("TRDP"), inner);
  }
  return text;
}

// ---- Agreement list and shipments ----

int32_t OpenTradeDialog(Window*, int32_t) {
  // Needs a selected colony; the draft is cleared and given the colony and its owner as side A.
  Thing* colony = FindThing(SelectedColonyId);
  if (!colony || colony->kind != kKindColony) return 0;
  gTradeColonyId = colony->GetId();
  std::memset(&TradeDraft, 0, sizeof TradeDraft);
  TradeDraft.thingA = gTradeColonyId;
  TradeDraft.playerA = colony->owner;
  ShowIncomingShipments();
  ShowAgreementList();
  return 0;
}

// Opens the window of the id empty, with its title on top; an open one gives way to it at its
// place, so that nothing of its old content stays.
static Window* FreshWindow(int32_t id, int x, int y, int width, int height, int topic, const char* title) {
  // An open window with the id is closed, and its corner is reused.
  if (Window* open = FindOpenWindow(id)) {
    x = open->rect.x1;
    y = open->rect.y1;
    open->Close();
  }
  Window* w = WinNewWindow(x, y, width, height, kDialogWindowColour, 1, NoCloseFn());
  if (!w) return nullptr;
  WinSetId(w, id);
  WinSetAdviceTopic(w, topic);
  WinAddLabel(w, DialogText(title), 46, kTitleRed, 0, 4, width);
  return w;
}

// A scroll pane with an empty plain column that rows are fitted into.
static PlainPane* AddColumn(Window* w, int32_t id, int32_t topic, int x, int y, int width, int height) {
  // Returns the plain column inside the pane, not the pane itself. The column is narrower by the
  // scroll bar, starts with no height, and grows as rows are fitted into it.
  auto* pane = new (std::nothrow) ScrollPane(w, x, y, width, height, 1);
  if (!pane) return nullptr;
  WinSetId(pane, id);
  WinSetAdviceTopic(pane, topic);
  WinScrollPaneSetLineHeight(pane, 15);
  return new (std::nothrow) PlainPane(pane, 0, 0, width - kScrollBarWidth, 0);
}

// The list is wide enough for a suspended pact's line with the longest name a player can give;
// its figures and buttons stand centred in it.
constexpr int kListWidth = 440;
// Leaves 20 on each side of the 400-wide figures and the buttons.
constexpr int kListInset = (kListWidth - 400) / 2;

void ShowAgreementList() {
  Thing* colony = TradeColony();
  Window* w = FreshWindow(kAgreementListId, 20, 50, kListWidth, 200, 370, "TRDE");
  if (!w) return;
  const ThingId id = colony ? colony->GetId() : kNoThing;
  // Captions go on the first line and figures 18 below: the total capacity, the crop volume and
  // the free slots.
  if (auto* figures = new (std::nothrow) FiguresGroup(w, kListInset, 35, 400, 38)) {
    WinSetAdviceTopic(figures, kFiguresAdvice);
    WinAddLabel(figures, DialogText("TRDF"), 139, kColour, 0, 0, 123);
    WinAddLabel(figures, DialogText("TRDG"), 139, kColour, 123, 0, 143);
    WinAddLabel(figures, DialogText("TRDH"), 139, kColour, 266, 0, 133);
    WinAddLabel(figures, DialogFormat("%d", GetTradeCapacityTotal(List(), id)).c_str(), 11, kColour, 0, 18, 123);
    WinAddLabel(figures, DialogFormat("%d", Volume(id, kCrops)).c_str(), 11, kColour, 123, 18, 143);
    WinAddLabel(figures, DialogFormat("%d", FreeSlots(id)).c_str(), 11, kColour, 276, 18, 123);
  }
  if (PlainPane* column = AddColumn(w, kListPaneId, kAgreementListAdvice, 10, 73, kListWidth - 20, 102)) {
    const int width = RectWidth(column->rect);
    int32_t rows = 0;
    const AgreementList* list = List();
    for (int32_t i = 0; i < GetAgreementCount(list); ++i) {
      // Only agreements that involve the trade colony are listed.
      if (!AgreementInvolves(list, i, id)) continue;
      const TradeAgreement& a = list->records[i];
      auto* b = new (std::nothrow)
          Button(nullptr, DescribeAgreement(a), 3, kColour, 2, 2, width - 4, 18, OnEditAgreementButton, a.id);
      if (!b) break;
      WinSetAdviceTopic(b, 366);
      // An entry can be pressed only when one of the two binding checks holds for this colony.
      b->SetEnabled(AgreementBindsIndex(list, i, id) || AgreementBindsOtherSide(list, i, id));
      WinFitWindowToChild(column, b);
      ++rows;
    }
    // With no entry, the column shows the TRDI text instead.
    if (rows == 0) WinAddLabel(column, DialogText("TRDI"), 11, kColour, 0, 4, width);
  }
  if (Button* more = AddButton(w, kListNewButtonId, DialogText("TRDJ"), kListInset + 40, 178, OnNewAgreementButton, 0, 365))
    more->SetEnabled(!(colony && FreeSlots(id) < 1 && (colony->flags & kThingChangedByTrade)));
  if (Button* close = AddButton(w, 0, DialogText("DD15"), kListInset + 280, 178, OnCloseTradeWindow, 0, 369)) w->cancelButton = close;
  AddButton(w, kListShipmentsButtonId, DialogText("TRDK"), kListInset + 160, 178, OnShowShipmentsButton, 0, 74);
  RefreshColonyStockPanel();
}

void ShowIncomingShipments() {
  Window* w = FreshWindow(kShipmentsWindowId, 220, 270, 200, 200, 371, "TRDL");
  if (!w) return;
  WinBringToFront(w);
  PlainPane* column = AddColumn(w, kShipmentsPaneId, kShipmentListAdvice, 10, 30, 180, 145);
  if (!column) return;
  const int width = RectWidth(column->rect);
  auto line = [&](const std::string& text) {
    if (auto* l = new (std::nothrow) Label(nullptr, text.c_str(), 11, kColour, 2, 2, width)) {
      l->SetRect(Rect{0, 0, int16_t(width), 15});
      WinFitWindowToChild(column, l);
    }
  };
  const int32_t seat = Seat();
  // A seat of the interest nation first sees 5 percent of the colony's gold, rounded down, so 250
  // gold shows 12.
  if (PlayerNation(seat) == kInterestNation) line(ComposeDialogText("ds05", GetTradeColonyStock(kGold) * kGoldInterestPercent / 100));
  int32_t lines = 0;
  for (int32_t slot = 0; slot < kShipmentSlots; ++slot) {
    const Shipment* s = GetShipment(slot);
    // Free slots are skipped, as are shipments to other seats and shipments to another colony.
    if (!s || s->tag == kFreeShipment || s->toPlayer != seat || s->toColony != gTradeColonyId) continue;
    // A shipment one turn away uses the singular text.
    line(ComposeDialogText(s->turnsLeft == 1 ? "TR2s" : "TR02", s->amount, GoodName(s->good), s->turnsLeft));
    ++lines;
  }
  if (lines == 0) line(DialogText("NOCR"));
}

int32_t OnNewAgreementButton(Button*, int32_t) {
  if (Window* list = FindOpenWindow(kAgreementListId)) list->Close();
  // Without a free slot only native trade can be chosen, so the draft starts as that kind.
  TradeDraft.type = FreeSlots(gTradeColonyId) < 1 ? kTradeNative : kTradeMotherBuy;
  TradeDraftIsNew = 1;
  ShowAgreementEditor(kAgreementEditorId);
  return 0;
}

int32_t OnEditAgreementButton(Button*, int32_t agreementId) {
  TradeAgreement saved;
  // An unknown id does nothing.
  if (!CopyAgreementOf(List(), agreementId, &saved)) return 0;
  TradeDraftIsNew = 0;
  TradeDraftSaved = saved;
  // The agreement is copied before it is cancelled. In the editor, Cancel issues the copy again,
  // End leaves the agreement cancelled, and Accept issues the edited draft.
  IssueCancelAgreementOf(List(), agreementId);
  TradeDraft = TradeDraftSaved;
  ShowAgreementEditor(kAgreementEditorId);
  if (Window* list = FindOpenWindow(kAgreementListId)) list->Close();
  return 0;
}

int32_t OnShowShipmentsButton(Button*, int32_t) {
  ShowIncomingShipments();
  return 0;
}

int32_t OnCloseTradeWindow(Button* button, int32_t) {
  // Without a button, the handler closes the agreement list.
  if (Window* w = button ? button->GetWindow() : FindOpenWindow(kAgreementListId)) w->Close();
  return 0;
}

// ---- Editor ----

// The editor is wide enough for a partner's choice that shows the longest name a player can give.
constexpr int kPartnerWidth = 190;
// 440 wide.
constexpr int kEditorWidth = 230 + kPartnerWidth + 20;

// first names the section to rebuild. When no editor is open, only kAgreementEditorId creates the
// window; any other id does nothing.
void ShowAgreementEditor(int32_t first) {
  Window* w = Editor();
  if (!w && first == kAgreementEditorId) {
    w = WinNewWindow(20, 155, kEditorWidth, 215, kDialogWindowColour, 0, NoCloseFn());
    if (w) {
      WinSetId(w, kAgreementEditorId);
      WinSetAdviceTopic(w, 382);
      WinAddLabel(w, DialogText(TradeDraftIsNew ? "TRD4" : "TRD5"), 46, kTitleRed, 0, 4, kEditorWidth);
    }
  }
  if (!w) return;
  ++gBusy;
  // Deletes every child whose id runs from first (but not below kEditorAcceptId) through
  // kEditorRefusalId, repeating while a child with the id remains. The title has no id and stays.
  for (int32_t id = std::max(kEditorAcceptId, first); id <= kEditorRefusalId; ++id)
    while (WinFindChild(w, id)) WinDeleteChild(w, id);
  TradeAgreement& d = TradeDraft;
  const int32_t seat = Seat();
  // An internal agreement's target must be the seat's own colony; otherwise it becomes the last
  // such colony in the thing list.
  if (d.type == kTradeInternal && !IsOwnColony(d.thingB)) d.thingB = LastOwnColony();
  Thing* colony = TradeColony();
  // Validation writes checkResult. On a refusal, the amount, goods, return and standing sections
  // are not built, and only the refusal line appears.
  ValidateTradeProposal(seat, &d, colony && colony->kind == kKindColony ? static_cast<Colony*>(colony) : nullptr);
  const bool ok = d.checkResult == kNoRefusal;
  // An existing pact keeps its kind, partner and good: those choices are disabled.
  const bool existingPact = !TradeDraftIsNew && d.type == kTradePlayerPact;
  if (first <= kEditorKindId)
    if (DropDown* kinds = AddChoice(w, kEditorKindId, 20, 32, 200, OnAgreementKindChosen, 372)) {
      const bool noSlot = FreeSlots(gTradeColonyId) < 1;
      const bool independent = DipMotherState(seat) == kMotherIndependent;
      for (int32_t k = 0; k < kAgreementTypes; ++k) {
        // When the seat's mother state is kMotherIndependent, the kinds up to kTradeMotherSell
        // take the PS01 and PS02 texts.
        const char* name = independent && k <= kTradeMotherSell ? DialogText(k == 0 ? "PS01" : "PS02")
                                                                 : GetString(MakeStringId("TRDa") + StringId(k));
        // Without a free slot, every kind except native trade is greyed.
        kinds->AddItem(name, k, !noSlot || k == kTradeNative, nullptr, nullptr);
      }
      WinChoiceSelectKeyEx(kinds, d.type, 0);
      kinds->SetEnabled(!existingPact);
    }
  // Kinds from kTradeTributeGive on, apart from internal trade, pick a partner seat; internal
  // trade picks a target colony instead.
  const bool withPartner = d.type >= kTradeTributeGive && d.type != kTradeInternal;
  if (withPartner && first <= kEditorPartnerId)
    if (DropDown* partners = AddChoice(w, kEditorPartnerId, 230, 32, kPartnerWidth, OnAgreementPartnerChosen, 373)) {
      for (int32_t s = 0; s < GetPlayerCount(); ++s) WinChoiceAddItem(partners, SeatName(s), s, NoItemHelp());
      // A new agreement, or one this seat proposed, shows partner B; when the seat is B of an
      // existing agreement, side A is shown.
      const int32_t shown = TradeDraftIsNew || seat == d.playerA ? d.playerB : d.playerA;
      WinChoiceSelectKeyEx(partners, shown, 0);
      // The draft takes the list's seat when the agreement is new, or when the shown seat could
      // not be selected.
      if (TradeDraftIsNew || WinChoiceKey(partners) != shown) d.playerB = uint8_t(WinChoiceKey(partners));
      partners->SetEnabled(!existingPact);
    }
  if (d.type == kTradeInternal && first <= kEditorTargetId)
    if (DropDown* targets = AddChoice(w, kEditorTargetId, 230, 32, kPartnerWidth, OnAgreementTargetChosen, 373)) {
      for (int32_t i = 0; i < GetThingCount(); ++i) {
        const ThingListEntry& e = ThingListAt(i);
        if (e.thing && e.thing->kind == kKindColony && e.thing->owner == seat)
          WinChoiceAddItem(targets, e.thing->GetName(), e.id, NoItemHelp());
      }
      WinChoiceSelectKeyEx(targets, d.thingB, 0);
      // With no own colony listed, the target stays unchanged.
      if (WinChoiceCount(targets) > 0) d.thingB = WinChoiceKey(targets);
    }
  if (ok && first <= kEditorGoodId) {
    if (d.type != kTradePlayerPact) {
      AddLabel(w, kEditorAmountCaptionId, GetString(MakeStringId("TREA") + StringId(d.type)), kCaptionStyle, kColour, 0,
               63, 180);
      // The spinner's clamped value goes back into the draft.
      if (NumberSpinner* amount = AddSpinner(w, kEditorAmountId, 190, 63, OnAgreementAmountChanged, 374, d.amountA))
        d.amountA = int16_t(amount->value);
    }
    if (DropDown* goods = AddChoice(w, kEditorGoodId, 230, 60, 100, OnAgreementGoodChosen, 375)) {
      // Gold cannot be chosen as the traded good of the kinds up to kTradeMotherSell, whose return
      // is gold.
      AddGoods(goods, d.type <= kTradeMotherSell ? kGold : -1);
      WinChoiceSelectKeyEx(goods, d.goodA, 0);
      d.goodA = uint8_t(WinChoiceKey(goods));
      goods->SetEnabled(!existingPact);
    }
  }
  if (ok && first <= kEditorGoldLabelId && HasReturnRow(d.type)) {
    AddLabel(w, kEditorReturnCaptionId, DialogText("TRD6"), kCaptionStyle, kColour, 0, 83, 180);
    if (d.type == kTradeTributeBarter) {
      if (NumberSpinner* back = AddSpinner(w, kEditorReturnAmountId, 190, 83, OnAgreementReturnAmountChanged, 376, d.amountB))
        d.amountB = int16_t(back->value);
    } else {
      AddLabel(w, kEditorPriceId, "", 11, kColour, 190, 83, 28);
    }
    if (d.type == kTradeNative || d.type == kTradeTributeBarter) {
      // A return good equal to the give good moves to commodity 1 when the give good is gold, and
      // to 0 otherwise.
      if (d.goodB == d.goodA) d.goodB = d.goodA == kGold ? 1 : 0;
      if (DropDown* goods = AddChoice(w, kEditorReturnGoodId, 230, 80, 100, OnAgreementReturnGoodChosen, 377)) {
        // Native trade cannot ask for kGoods in return.
        AddGoods(goods, d.type == kTradeNative ? kGoods : -1);
        WinChoiceSelectKeyEx(goods, d.goodB, 0);
        d.goodB = uint8_t(WinChoiceKey(goods));
      }
    } else {
      // The other return rows are gold, shown as a fixed label; their price label is filled by
      // UpdateAgreementEditor.
      AddLabel(w, kEditorGoldLabelId, GoodName(kGold), 11, kColour, 230, 82, 100);
    }
  }
  if (ok && first <= kEditorGoldLabelId && HasStandingBox(d.type)) {
    // The internal kind has no return row, so its box sits higher.
    const int row = d.type == kTradeInternal ? 112 : 132;
    AddLabel(w, kEditorStandingCaptionId, DialogText("TR54"), kCaptionStyle, kColour, 150, row + 1, 70);
    if (CheckBox* box = WinAddCheckBox(w, kColour, 224, row, 10, 10, nullptr, 0)) {
      WinSetId(box, kEditorStandingBoxId);
      WinSetAdviceTopic(box, 178);
      box->value = d.flags & kAgreementStanding ? 1 : 0;
    }
  }
  if (first <= kEditorRefusalId) {
    const int row = HasReturnRow(d.type) ? 152 : 132;
    // A single label takes the description id when the draft is valid and the refusal id, in red,
    // when it is not; UpdateAgreementEditor fills whichever one exists.
    AddLabel(w, ok ? kEditorDescriptionId : kEditorRefusalId, "", 11, ok ? kColour : kTitleRed, 0, row, kEditorWidth);
  }
  if (first <= kEditorEndId) {
    if (Button* accept = AddButton(w, kEditorAcceptId, DialogText("TR90"), 20, 195, OnAgreementEditorButton, kEditorAccept, 378))
      accept->SetEnabled(ok);
    if (!TradeDraftIsNew)
      if (Button* end = AddButton(w, kEditorEndId, DialogText("TRD7"), 160, 195, OnAgreementEditorButton, kEditorEnd, 367))
        end->SetEnabled(d.checkResult != kRefusedStore);
    if (Button* cancel = AddButton(w, kEditorCancelId, DialogText("CANC"), 300, 195, OnAgreementEditorButton, kEditorCancel, 379))
      w->cancelButton = cancel;
  }
  // The busy count drops before the update, which counts for itself.
  --gBusy;
  UpdateAgreementEditor(w);
}

// Recomputes the amount's range, the price and the description from the draft without rebuilding
// any controls; every change of a good or an amount calls it.
void UpdateAgreementEditor(Window* w) {
  if (!w) return;
  ++gBusy;
  TradeAgreement& d = TradeDraft;
  Thing* colony = TradeColony();
  const ThingId a = d.thingA;
  NumberSpinner* amount = Find<NumberSpinner>(w, kEditorAmountId);
  int32_t limit = -1;
  if (amount) {
    const int32_t stockA = GetTradeColonyStock(d.goodA);
    // The largest amount whose counter-value still fits the 16-bit amount B.
    int32_t maxField = kMaxAmount;  // amount B must fit its field
    switch (d.type) {
      case kTradeMotherBuy: {
        const int32_t step = GetTradeUnitPrice(1, d.goodA);
        // Example: a price of 7, 500 gold and a volume of 100 give a limit of min(100, 500/7 = 71)
        // = 71 and a field cap of 32767/7 = 4681.
        limit = step > 0 ? std::min(Volume(a, d.goodA), GetTradeColonyStock(kGold) / step) : 0;
        if (step > 0) maxField = kMaxField / step;
        break;
      }
      case kTradeMotherSell: {
        limit = std::min(stockA, Volume(a, d.goodA));
        const int32_t step = GetTradeUnitPrice(0, d.goodA);
        if (step > 0) maxField = kMaxField / step;
        break;
      }
      case kTradeTributeDemand:
        limit = kDemandLimit;
        break;
      case kTradeTributeBarter:
        limit = stockA;
        break;
      case kTradeNative: {
        const int32_t rate = NativeExchangeRate(d.goodA, d.goodB);
        limit = int32_t(std::min<int64_t>(stockA, int64_t(GetTradeCapacity(colony, d.goodB)) * rate / 100));
        // With rate 50 the cap is (32768*50 - 1)/100 = 16383, whose price of 16383*100/50 = 32766
        // fits. The limit is the return good's capacity times rate/100, for example 40*50/100 =
        // 20, or the stock if that is less.
        if (rate > 0) maxField = int32_t((int64_t(kMaxField + 1) * rate - 1) / 100);
        break;
      }
      case kTradeInternal:
        // Internal trade is capped by the volume at both ends and by the stock; without a colony
        // or a target the cap is 0.
        limit = colony && FindThing(d.thingB) ? std::min({Volume(a, d.goodA), Volume(d.thingB, d.goodA), stockA}) : 0;
        break;
      default:
        limit = std::min(stockA, Volume(a, d.goodA));
        break;
    }
    if (limit < 0) limit = 0;
    WinSpinSetMax(amount, std::min({limit, kMaxAmount, maxField}));
    // A zero limit lowers the minimum to 0, so the minimum does not exceed the maximum.
    WinSpinSetMin(amount, limit == 0 ? 0 : 1);
    // Setting the current value again pulls it into the new range, and the draft takes the result.
    WinSpinSetValue(amount, amount->value);
    d.amountA = int16_t(amount->value);
  }
  TradeDraftLimit = IsSplitKind(d.type) ? limit : -1;
  const bool ok = d.checkResult == kNoRefusal;
  if (!ok) {
    if (auto* refusal = Find<Label>(w, kEditorRefusalId))
      WinSetLabelText(refusal, GetString(MakeStringId("TREa") + StringId(d.checkResult)));
  } else {
    std::string description;
    auto* price = Find<Label>(w, kEditorPriceId);
    if (d.type <= kTradeMotherSell) {
      const int32_t step = GetTradeUnitPrice(d.type == kTradeMotherBuy, d.goodA);
      d.goodB = kGold;
      // Mother trade returns gold: the amount times the unit price, clamped to 16 bits, so 20 at a
      // price of 7 gives 140.
      d.amountB = int16_t(Clamp16(int64_t(d.amountA) * step));
      if (price) WinSetLabelText(price, DialogFormat("%d", d.amountB).c_str());
      description = ComposeDialogText(d.transitTurns == 1 ? "TRDs" : "TRD1", step, int32_t(d.transitTurns));
    } else if (d.type == kTradeNative) {
      const int32_t rate = NativeExchangeRate(d.goodA, d.goodB);
      // Native trade returns the amount times 100 divided by the rate, so 20 at rate 50 gives 40;
      // a zero rate gives 0.
      d.amountB = int16_t(rate ? Clamp16(int64_t(d.amountA) * 100 / rate) : 0);
      if (price) WinSetLabelText(price, DialogFormat("%d", d.amountB).c_str());
      description = ComposeDialogText("TRD2", GetTradeCapacity(colony, d.goodB));
    } else {
      description = ComposeDialogText(d.transitTurns == 1 ? "TRDt" : "TRD3", int32_t(d.transitTurns));
    }
    if (auto* label = Find<Label>(w, kEditorDescriptionId)) WinSetLabelText(label, description.c_str());
  }
  const bool existingPact = !TradeDraftIsNew && d.type == kTradePlayerPact;
  // Accept also needs a positive limit whenever an amount spinner exists, and stays disabled for
  // an existing pact.
  if (Button* accept = Find<Button>(w, kEditorAcceptId)) accept->SetEnabled(ok && (!amount || limit > 0) && !existingPact);
  --gBusy;
}

// When the other goods choice shows the same good and has a selection, it moves to index 1 if that
// good is gold, and to index 0 otherwise.
void AvoidSameGood(Window* w, int32_t choiceId, int32_t good) {
  auto* choice = Find<DropDown>(w, choiceId);
  if (!choice || WinChoiceKey(choice) != good || choice->value < 0) return;
  WinChoiceSelectIndex(choice, good == kGold ? 1 : 0, 1);
}

int32_t OnAgreementKindChosen(Button* choice, int32_t) {
  const int32_t kind = WinChoiceKey(static_cast<ChoiceButton*>(choice));
  // Ignored while the editor is busy or when the kind is unchanged; a new kind rebuilds from the
  // partner section on, so the kind choice itself is kept.
  if (gBusy || kind == TradeDraft.type) return 0;
  TradeDraft.type = uint8_t(kind);
  ShowAgreementEditor(kEditorPartnerId);
  return 0;
}

int32_t OnAgreementPartnerChosen(Button* choice, int32_t) {
  const int32_t seat = WinChoiceKey(static_cast<ChoiceButton*>(choice));
  if (gBusy || seat == TradeDraft.playerB) return 0;
  TradeDraft.playerB = uint8_t(seat);
  // A new partner rebuilds from the target section on.
  ShowAgreementEditor(kEditorTargetId);
  return 0;
}

int32_t OnAgreementTargetChosen(Button* choice, int32_t) {
  const int32_t target = WinChoiceKey(static_cast<ChoiceButton*>(choice));
  if (gBusy || target == TradeDraft.thingB) return 0;
  TradeDraft.thingB = target;
  // A new target rebuilds from the amount caption on.
  ShowAgreementEditor(kEditorAmountCaptionId);
  return 0;
}

int32_t OnAgreementGoodChosen(Button* choice, int32_t) {
  const int32_t good = WinChoiceKey(static_cast<ChoiceButton*>(choice));
  if (gBusy || good == TradeDraft.goodA) return 0;
  TradeDraft.goodA = uint8_t(good);
  Window* w = choice->GetWindow();
  // The return choice is moved off the same good before the update.
  AvoidSameGood(w, kEditorReturnGoodId, good);
  UpdateAgreementEditor(w);
  return 0;
}

int32_t OnAgreementReturnGoodChosen(Button* choice, int32_t) {
  const int32_t good = WinChoiceKey(static_cast<ChoiceButton*>(choice));
  if (gBusy || good == TradeDraft.goodB) return 0;
  TradeDraft.goodB = uint8_t(good);
  Window* w = choice->GetWindow();
  AvoidSameGood(w, kEditorGoodId, good);
  UpdateAgreementEditor(w);
  return 0;
}

int32_t OnAgreementAmountChanged(NumberSpinner* spinner, int32_t) {
  // Returns 1 in every case, including when the change is ignored.
  if (gBusy || spinner->value == TradeDraft.amountA) return 1;
  TradeDraft.amountA = int16_t(spinner->value);
  UpdateAgreementEditor(spinner->GetWindow());
  return 1;
}

int32_t OnAgreementReturnAmountChanged(NumberSpinner* spinner, int32_t) {
  if (gBusy || spinner->value == TradeDraft.amountB) return 1;
  TradeDraft.amountB = int16_t(spinner->value);
  UpdateAgreementEditor(spinner->GetWindow());
  return 1;
}

int32_t OnAgreementEditorButton(Button* button, int32_t action) {
  Window* w = button ? button->GetWindow() : Editor();
  TradeAgreement& d = TradeDraft;
  const int32_t seat = Seat();
  // The flags are rebuilt from the standing box alone. A pact is always standing with an amount of
  // 1, and only internal trade keeps a target.
  d.flags = 0;
  if (auto* box = Find<CheckBox>(w, kEditorStandingBoxId); box && box->value) d.flags |= kAgreementStanding;
  if (d.type != kTradeInternal) d.thingB = kNoThing;
  if (d.type == kTradePlayerPact) {
    d.flags |= kAgreementStanding;
    d.amountA = 1;
  }
  if (action == kEditorAccept) {
    if (IsSplitKind(d.type)) {
      // Example: a total of 250 priced at 1000 with a limit of 100 issues 100 for 400 twice, then
      // 50 for 200. A refused issue stops the rest, and a limit or total that is not above 0
      // issues nothing.
      const int32_t total = d.amountA, price = d.amountB, limit = TradeDraftLimit;
      if (limit > 0 && total > 0) {
        auto issue = [&](int32_t part) {
          TradeAgreement one = d;
          one.amountA = int16_t(part);
          one.amountB = int16_t(Clamp16(int64_t(part) * price / total));
          return IssueNewAgreement(List(), seat, &one) != 0;
        };
        bool room = true;
        for (int32_t i = 0; room && i < total / limit; ++i) room = issue(limit);
        if (room && total % limit != 0) issue(total % limit);
      }
    } else {
      TradeAgreement one = d;
      IssueNewAgreement(List(), seat, &one);
    }
  } else if (action == kEditorCancel && !TradeDraftIsNew) {
    TradeAgreement again = TradeDraftSaved;
    IssueNewAgreement(List(), seat, &again);
  }
  if (w) w->Close();
  // The list is rebuilt so that it shows the result.
  ShowAgreementList();
  return 0;
}
