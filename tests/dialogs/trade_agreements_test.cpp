// The trade window of a colony: the native exchange arithmetic, the agreement editor's limits,
// choices and partial rebuilds, the records its buttons queue, the agreement list and the
// shipments window.
#include "dialogs/trade_agreements.h"

#include <gtest/gtest.h>

#include "dialogs/panel_selection.h"
#include "model/command_table.h"
#include "tests/dialogs/diplomacy_dialogs_fixture.h"
#include "tests/support/advice_topics.h"

namespace {

// Seats 0 and 1 have met. Seat 0 owns the selected colony, whose store starts at 95 in its first
// stock and 500 in each other one, and an empty second colony. Seat 1 owns the empty partner
// colony. Tests change single stocks through Store() before they open the dialog.
class TradeDialogTest : public DiplomacyDialogTest {
 protected:
  // Added after kColonyId, so it is the last own colony, which the internal kind picks as thing B.
  static constexpr ThingId kSecond = 0x600;
  static constexpr ThingId kPartner = (1 << 24) + 0x500;
  void SetUp() override {
    DiplomacyDialogTest::SetUp();
    Meet(0, 1, 6);
    colony_ = AddColonyAt<TradingColony>(kColonyId, 0, kSite, kSite, 1, {95, 500, 500, 500, 500});
    second_ = AddColonyAt<TradingColony>(kSecond, 0, kSite + 10, kSite, 1, {0, 0, 0, 0, 0});
    AddColonyAt<TradingColony>(kPartner, 1, kSite + 30, kSite, 1, {0, 0, 0, 0, 0});
    // OpenTradeDialog works on this colony; with kNoThing nothing opens at all.
    SelectedColonyId = kColonyId;
  }
  // These return null when the window is not open, which the tests use to see which window
  // replaced which.
  static Window* Editor() { return Open(kAgreementEditorId); }
  static Window* List() { return Open(kAgreementListId); }
  static WindowObject* Ctl(int32_t id) { return In(Editor(), id); }
  CommodityLot* Store() { return ColonyStore(colony_); }
  // The trade window, then the new agreement button, then the kind (and partner).
  static void NewAgreement(int32_t kind, int32_t partner = -1) {
    OpenTradeDialog();
    ClickOn(In(List(), kListNewButtonId));
    ASSERT_NE(Editor(), nullptr);
    // The kind is chosen only when the new draft does not already start on it; a failed ASSERT
    // here returns from this helper only, and the calling test goes on.
    if (kind != TradeDraft.type) {
      ASSERT_TRUE(UiChooseKey(Ctl(kEditorKindId), kind));
    }
    // A partner of -1 leaves the partner choice alone, for kinds that show none.
    if (partner >= 0) {
      ASSERT_TRUE(UiChooseKey(Ctl(kEditorPartnerId), partner));
    }
  }
  // Agreement rows are the buttons inside the pane's content object; a line that is no button,
  // such as the empty-list text, is skipped here but kept by PaneLines.
  static std::vector<std::string> ListRows() {
    std::vector<std::string> rows;
    auto* pane = dynamic_cast<ScrollPane*>(In(List(), kListPaneId));
    for (WindowObject* c = pane && pane->firstChild ? pane->firstChild->firstChild : nullptr; c; c = c->nextSibling)
      if (dynamic_cast<Button*>(c)) rows.push_back(UiText(c));
    return rows;
  }
  static std::vector<std::string> PaneLines(int32_t windowId, int32_t paneId) {
    std::vector<std::string> lines;
    auto* pane = dynamic_cast<ScrollPane*>(In(Open(windowId), paneId));
    for (WindowObject* c = pane && pane->firstChild ? pane->firstChild->firstChild : nullptr; c; c = c->nextSibling)
      lines.push_back(UiText(c));
    return lines;
  }
  // The seat fields stay zero from the value initialisation, so side A is the selected colony and
  // there is no thing B.
  static TradeAgreement Agreement(int32_t id, uint8_t type, int16_t amountA, uint8_t goodA, int16_t amountB,
                                  uint8_t goodB, uint8_t flags) {
    TradeAgreement a{};
    a.id = id;
    a.type = type;
    a.thingA = kColonyId;
    a.thingB = kNoThing;
    a.amountA = amountA;
    a.goodA = goodA;
    a.amountB = amountB;
    a.goodB = goodB;
    a.flags = flags;
    return a;
  }
  TradingColony* colony_ = nullptr;
  TradingColony* second_ = nullptr;
};

TEST_F(TradeDialogTest, NativeExchangeArithmeticRoundsAsGiven) {
  struct Rate {
    int32_t given, received, rate;
  };
  // The expected scale results below match amount × rate / 100 rounded up: 25 crops at 10 give 2.5
  // and expect 3, 10 goods at 33 give 3.3 and expect 4, and 10 goods at 3 give 0.3 and expect 1.
  for (const Rate& r : {Rate{kGold, kCrops, 1000}, Rate{kCrops, kGold, 10}, Rate{kGoods, kCrops, 33},
                        Rate{kCrops, kGoods, 300}, Rate{kGold, kGoods, 3000}, Rate{kGoods, kGold, 3},
                        Rate{kMetal, kWood, 100}})
    EXPECT_EQ(NativeExchangeRate(r.given, r.received), r.rate) << r.given << "->" << r.received;
  struct Scale {
    int32_t given, received, amount, result;
  };
  for (const Scale& s : {Scale{kGold, kCrops, 25, 250}, Scale{kCrops, kGold, 25, 3}, Scale{kCrops, kGold, 30, 3},
                         Scale{kGoods, kCrops, 10, 4}, Scale{kGoods, kCrops, 9, 3}, Scale{kCrops, kGoods, 10, 30},
                         Scale{kGoods, kGold, 10, 1}, Scale{kMetal, kWood, 7, 7}})
    EXPECT_EQ(ScaleTransferAmount(s.given, s.received, s.amount), s.result) << s.given << "->" << s.received;
  // Two villages: 6 units a turn, 180 in gold.
  EXPECT_EQ(GetTradeCapacity(colony_, kCrops), 6);
  // Here the gold capacity is 30 times the crop capacity; a null colony has none.
  EXPECT_EQ(GetTradeCapacity(colony_, kGold), 180);
  EXPECT_EQ(GetTradeCapacity(nullptr, kGold), 0);
  struct Limit {
    int32_t given, amount, received, result;
  };
  // Both cases with an amount of -1 expect 6, the crop capacity above; a null colony limits every
  // transfer to 0.
  for (const Limit& l : {Limit{kCrops, 100, kGold, 180}, Limit{kCrops, 10, kGold, 100}, Limit{kGold, 25, kCrops, 2},
                         Limit{kGoods, 1, kCrops, 3}, Limit{kCrops, 7, kGoods, 3}, Limit{kMetal, -1, kWood, 6},
                         Limit{kGold, -1, kCrops, 6}})
    EXPECT_EQ(ComputeTransferLimit(colony_, l.given, l.amount, l.received), l.result)
        << l.given << " " << l.amount << "->" << l.received;
  EXPECT_EQ(ComputeTransferLimit(nullptr, kCrops, 100, kGold), 0);
}

TEST_F(TradeDialogTest, TheLimitOfEachKindBoundsTheAmount) {
  struct Case {
    int32_t kind, partner, gold;
    UiSpin range;
    bool accept;
  };
  // UiSpin holds value, min and max; a range of zeros leaves accept disabled.
  const Case cases[] = {
      {kTradeMotherBuy, -1, 95, {9, 1, 9}, true},       // 95 gold at 10 a unit: 9 units
      {kTradeMotherBuy, -1, 5, {0, 0, 0}, false},       // nothing can be bought
      {kTradeMotherSell, -1, 95, {100, 1, 100}, true},  // the volume
      {kTradeTributeDemand, 1, 0, {9999, 1, 9999}, true},
      {kTradeTributeBarter, 1, 500, {500, 1, 500}, true},  // the stock of good A (gold)
      {kTradeInternal, -1, 500, {100, 1, 100}, true},     // the volumes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Set before the editor is built, so its range reflects this case's gold.
    Store()->amount[kGold] = c.gold;
    NewAgreement(c.kind, c.partner);
    WindowObject* spin = Ctl(kEditorAmountId);
    ASSERT_NE(spin, nullptr) << UiDump(Editor());
    // The spinner was set to 9999 and clamped to the limit.
    WinSpinSetValue(static_cast<NumberSpinner*>(spin), 9999);
    const UiSpin s = UiSpinner(spin);
    EXPECT_EQ(s.value, c.range.value);
    EXPECT_EQ(s.min, c.range.min);
    EXPECT_EQ(s.max, c.range.max);
    EXPECT_EQ(UiEnabled(Ctl(kEditorAcceptId)), c.accept);
    // The draft's amount A follows the spinner's clamped value.
    EXPECT_EQ(int32_t(TradeDraft.amountA), s.value);
    // Cancel closes the editor, so the next case starts again from the list.
    ClickOn(Ctl(kEditorCancelId));
  }
}

TEST_F(TradeDialogTest, TheSpinnerKeepsAmountBInsideItsSixteenBits) {
  Store()->amount[kGold] = 1000000;
  Store()->amount[kGoods] = 9999;
  colony_->volume = 9999;
  NewAgreement(kTradeMotherBuy);
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorGoodId), kGoods));  // 30 gold a unit
  // 32767 / 30 is 1092, so the gold for the largest amount, 1092 × 30 = 32760, still fits an
  // int16.
  EXPECT_EQ(UiSpinner(Ctl(kEditorAmountId)).max, 32767 / 30);
  WinSpinSetValue(static_cast<NumberSpinner*>(Ctl(kEditorAmountId)), 9999);
  EXPECT_EQ(int32_t(TradeDraft.amountB), 32767 / 30 * 30);
  ClickOn(Ctl(kEditorCancelId));

  colony_->villages = 2000;  // the villages could take far more than the field holds
  NewAgreement(kTradeNative);
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorReturnGoodId), kGold));
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorGoodId), kGoods));  // a rate of 3
  EXPECT_EQ(NativeExchangeRate(kGoods, kGold), 3);
  // 983 × 100 / 3 truncates to 32766, the expected amount B, while 984 would give 32800, past
  // 32767.
  EXPECT_EQ(UiSpinner(Ctl(kEditorAmountId)).max, 983);
  WinSpinSetValue(static_cast<NumberSpinner*>(Ctl(kEditorAmountId)), 9999);
  EXPECT_EQ(int32_t(TradeDraft.amountB), 32766);
  EXPECT_EQ(UiText(Ctl(kEditorPriceId)), "32766");
}

TEST_F(TradeDialogTest, GoldForCropsFromTheVillagesAtRate1000) {
  Store()->amount[kGold] = 95;
  colony_->villages = 20;
  NewAgreement(kTradeNative);
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorGoodId), kGold));
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorReturnGoodId), kCrops));
  WinSpinSetValue(static_cast<NumberSpinner*>(Ctl(kEditorAmountId)), 25);
  EXPECT_EQ(int32_t(TradeDraft.amountB), 2);
  EXPECT_EQ(UiText(Ctl(kEditorPriceId)), "2");
  // Twenty villages give 60 where two gave 6, three for each village.
  EXPECT_EQ(UiText(Ctl(kEditorDescriptionId)), "TRD2(60)") << "the villages' capacity in crops";
}

TEST_F(TradeDialogTest, WithoutAFreeSlotOnlyNativeTradeIsOffered) {
  // With no slot the new button still works, since native trade needs none.
  colony_->slots = 0;
  OpenTradeDialog();
  EXPECT_TRUE(UiEnabled(In(List(), kListNewButtonId)));
  // Marks a native trade already in force; ShowAgreementList rebuilds the list so the button state
  // is read again.
  colony_->flags |= kThingChangedByTrade;
  ShowAgreementList();
  EXPECT_FALSE(UiEnabled(In(List(), kListNewButtonId))) << "no slot and a native trade in force";
  colony_->flags &= uint8_t(~kThingChangedByTrade);
  ShowAgreementList();
  ClickOn(In(List(), kListNewButtonId));
  EXPECT_EQ(TradeDraft.type, kTradeNative);
  // Of the kinds, only native trade stays selectable.
  for (const UiItem& item : UiChoiceItems(Ctl(kEditorKindId)))
    EXPECT_EQ(item.enabled, item.key == kTradeNative) << item.key;
  EXPECT_EQ(List(), nullptr) << "the editor replaces the list";
}

TEST_F(TradeDialogTest, GoodChoicesLeaveOutWhatAKindCannotTrade) {
  NewAgreement(kTradeMotherBuy);
  // Mother-country kinds offer no gold as the good, and the draft does not start on it.
  EXPECT_FALSE(UiChoiceItems(Ctl(kEditorGoodId))[kGold].enabled);
  EXPECT_NE(TradeDraft.goodA, kGold);
  EXPECT_EQ(UiText(Ctl(kEditorGoldLabelId)), Text("CO00"));
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorKindId), kTradeMotherSell));
  EXPECT_FALSE(UiChoiceItems(Ctl(kEditorGoodId))[kGold].enabled);
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorKindId), kTradeNative));
  // Native trade takes gold as the given good but refuses goods as the returned one.
  EXPECT_TRUE(UiChoiceItems(Ctl(kEditorGoodId))[kGold].enabled);
  EXPECT_FALSE(UiChoiceItems(Ctl(kEditorReturnGoodId))[kGoods].enabled);
  // The same good on both sides switches the other one, both ways.
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorGoodId), kWood));
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorReturnGoodId), kCrops));
  // A is wood and B crops; picking crops for A collides with B, so B moves to gold.
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorGoodId), kCrops));
  EXPECT_EQ(TradeDraft.goodB, kGold);
  EXPECT_EQ(WinChoiceKey(static_cast<ChoiceButton*>(Ctl(kEditorReturnGoodId))), kGold);
  // Now A is crops and B gold; picking crops for B collides, so A moves to gold.
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorReturnGoodId), kCrops));
  EXPECT_EQ(TradeDraft.goodA, kGold) << "item 0 for any other good";
  // Now A is gold and B crops; picking gold for B collides, and A moves to metal instead.
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorReturnGoodId), kGold));
  EXPECT_EQ(TradeDraft.goodA, kMetal) << "item 1 for gold";
}

TEST_F(TradeDialogTest, ARebuildKeepsTheControlsBeforeItsFirstId) {
  NewAgreement(kTradeTributeGive, 1);
  // Kept before the rebuild; equal pointers afterwards show these controls were not recreated.
  WindowObject* kinds = Ctl(kEditorKindId);
  WindowObject* partners = Ctl(kEditorPartnerId);
  WindowObject* accept = Ctl(kEditorAcceptId);
  ASSERT_NE(Ctl(kEditorAmountId), nullptr);
  ASSERT_TRUE(UiChooseKey(partners, 0));  // itself: refused, the amount section goes
  EXPECT_EQ(Ctl(kEditorKindId), kinds);
  EXPECT_EQ(Ctl(kEditorPartnerId), partners);
  EXPECT_EQ(Ctl(kEditorAcceptId), accept);
  EXPECT_EQ(Ctl(kEditorAmountId), nullptr);
  EXPECT_EQ(UiText(Ctl(kEditorRefusalId)), Text("TREi"));
  EXPECT_FALSE(UiEnabled(accept));
  // A valid partner again.
  ASSERT_TRUE(UiChooseKey(partners, 1));
  EXPECT_NE(Ctl(kEditorAmountId), nullptr) << "the amount section is built again";
  // The internal kind drops the partner choice and sets thing B to an own colony.
  ASSERT_TRUE(UiChooseKey(kinds, kTradeInternal));
  EXPECT_EQ(Ctl(kEditorKindId), kinds);
  EXPECT_EQ(Ctl(kEditorPartnerId), nullptr);
  EXPECT_EQ(int32_t(TradeDraft.thingB), kSecond) << "the last own colony";
  EXPECT_EQ(Ctl(kEditorAcceptId), accept);
  EXPECT_TRUE(UiEnabled(accept));
}

TEST_F(TradeDialogTest, AcceptingAboveTheLimitQueuesOneAgreementPerLimitAndTheRest) {
  Store()->amount[kGold] = 1000;
  NewAgreement(kTradeMotherBuy);
  ASSERT_TRUE(UiChooseKey(Ctl(kEditorGoodId), kWood));
  WinSpinSetValue(static_cast<NumberSpinner*>(Ctl(kEditorAmountId)), 100);
  // The limit stays at 100 while the editor is open.
  EXPECT_EQ(TradeDraftLimit, 100);
  // The stock grew while the editor stood open: 250 units for 2500 gold.
  Store()->amount[kGold] = 5000;
  TradeDraft.amountA = 250;
  TradeDraft.amountB = 2500;
  // Accept splits amount A 250 at the limit 100 into 100, 100 and 50, and the gold 2500 into 1000,
  // 1000 and 500, one command each.
  ClickOn(Ctl(kEditorAcceptId));
  const std::vector<QueuedCommand> queued = OfKind(kCmdNewAgreement);
  ASSERT_EQ(queued.size(), 3u);
  // Behind the id: kind 0, seat 0, colony 0x500, result 0, seat 0, no thing B, amount A, wood,
  // amount B in gold, flags 0, two turns of transit.
  const char* tails[] = {"00" "00" "00050000" "00" "00" "ffffffff" "6400" "03" "e803" "00" "00" "0200",
                         "00" "00" "00050000" "00" "00" "ffffffff" "6400" "03" "e803" "00" "00" "0200",
                         "00" "00" "00050000" "00" "00" "ffffffff" "3200" "03" "f401" "00" "00" "0200"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Hex(queued[i].body).substr(8), tails[i]) << i;
  // The first four bytes hold the agreement id.
  EXPECT_NE(Hex(queued[0].body).substr(0, 8), Hex(queued[1].body).substr(0, 8)) << "each has its own id";
  EXPECT_NE(List(), nullptr) << "the list comes back";
  EXPECT_EQ(Editor(), nullptr);
}

TEST_F(TradeDialogTest, TheSplitStopsWhenTheListIsFull) {
  // Fills the list to one short of kMaxAgreements, all for the selected colony.
  for (int32_t i = 0; i < kMaxAgreements - 1; ++i)
    InsertAgreement(GetAgreementList(), Agreement(1000 + i, kTradeMotherSell, 1, kWood, 1, kGold, 0));
  Store()->amount[kGold] = 9000;
  // Enough slots that only the size of the list stops the split.
  colony_->slots = 400;
  NewAgreement(kTradeMotherBuy);
  WinSpinSetValue(static_cast<NumberSpinner*>(Ctl(kEditorAmountId)), 100);
  // 300 at a limit of 100 would split into three, but only one still fits.
  TradeDraft.amountA = 300;
  TradeDraft.amountB = 3000;
  ClickOn(Ctl(kEditorAcceptId));
  EXPECT_EQ(OfKind(kCmdNewAgreement).size(), 1u);
  // The accepted one is in the local list too, which is now full.
  EXPECT_EQ(GetAgreementCount(GetAgreementList()), kMaxAgreements);
}

TEST_F(TradeDialogTest, EditingCancelsAtOnceCancelProposesTheSavedOneAgainAndEndIssuesNothing) {
  for (int32_t action : {kEditorCancel, kEditorEnd}) {
    SCOPED_TRACE(action);
    ClearCommandQueue();
    ClearAgreements(GetAgreementList());
    // The standing flag shows later as the ticked standing box.
    InsertAgreement(GetAgreementList(), Agreement(0x777, kTradeMotherSell, 20, kWood, 200, kGold, kAgreementStanding));
    OpenTradeDialog();
    ASSERT_EQ(ListRows().size(), 1u);
    auto* pane = dynamic_cast<ScrollPane*>(In(List(), kListPaneId));
    // Clicking the row opens that agreement for editing.
    ClickOn(pane->firstChild->firstChild);
    EXPECT_EQ(List(), nullptr);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Shows(Editor(), Text("TRD5")));
    // The saved agreement is cancelled as soon as editing starts, by its id 0x777 in little-endian
    // order.
    EXPECT_EQ(HexOfKind(kCmdCancelAgreement), std::vector<std::string>{"77070000"});
    EXPECT_TRUE(UiTicked(Ctl(kEditorStandingBoxId)));
    // "TRD7" ends the agreement; "CANC" abandons the edit.
    ClickOn(UiFindByText(Editor(), Text(action == kEditorEnd ? "TRD7" : "CANC")));
    const std::vector<QueuedCommand> proposed = OfKind(kCmdNewAgreement);
    if (action == kEditorEnd) {
      EXPECT_TRUE(proposed.empty());
    } else {
      ASSERT_EQ(proposed.size(), 1u);
      EXPECT_NE(Hex(proposed[0].body).substr(0, 8), "77070000") << "a new id";
      // The same content and standing flag, under a fresh id.
      EXPECT_EQ(Hex(proposed[0].body).substr(8), "01" "00" "00050000" "00" "00" "ffffffff" "1400" "03" "c800" "00" "01" "0000");
    }
    EXPECT_NE(List(), nullptr);
    EXPECT_EQ(Editor(), nullptr);
  }
}

TEST_F(TradeDialogTest, TheListDescribesEachAgreementOnceAndWrapsASuspendedOne) {
  InsertAgreement(GetAgreementList(), Agreement(0x10, kTradeMotherBuy, 5, kMetal, 50, kGold, kAgreementStanding));
  InsertAgreement(GetAgreementList(), Agreement(0x11, kTradeNative, 25, kGold, 2, kCrops, kAgreementFailed));
  // Its side A is the partner's colony, so the selected colony's list leaves it out.
  TradeAgreement other = Agreement(0x12, kTradeMotherSell, 1, kWood, 1, kGold, 0);
  other.thingA = kPartner;
  InsertAgreement(GetAgreementList(), other);
  OpenTradeDialog();
  // The failed native agreement comes first, wrapped in TRDP, ahead of the standing buy that was
  // inserted before it.
  const std::vector<std::string> rows = {"TRDP(TRDA(25," + Text("CO00") + ",2," + Text("CO04") + "))",
                                         "TRD8(5," + Text("CO01") + ",50," + Text("CO00") + ")"};
  EXPECT_EQ(ListRows(), rows);
  ShowAgreementList();
  ShowAgreementList();
  EXPECT_EQ(ListRows(), rows) << "reopening does not repeat rows";
  // The capacity figure is shown above the rows.
  EXPECT_TRUE(Shows(List(), "3"));  // the capacity
  ClearAgreements(GetAgreementList());
  ShowAgreementList();
  EXPECT_TRUE(ListRows().empty());
  // No rows are left, but the pane still holds one line, the TRDI text.
  EXPECT_EQ(PaneLines(kAgreementListId, kListPaneId), std::vector<std::string>{Text("TRDI")});
}

// A right click anywhere on the agreement list explains what was clicked: the figures above the
// list and the list (which answers for its rows) each have advice of their own; the title gives
// the window's.
TEST_F(TradeDialogTest, ARightClickOnTheListOrItsFiguresExplainsWhatWasClicked) {
  InsertAgreement(GetAgreementList(), Agreement(0x10, kTradeMotherBuy, 5, kMetal, 50, kGold, kAgreementStanding));
  OpenTradeDialog();
  Window* list = List();
  ASSERT_NE(list, nullptr);
  list->DrawWindow(kBackSurface, nullptr);  // a button takes clicks where it was drawn
  struct Case {
    const char* what;
    int x, y;  // in the window
    int32_t topic;
  };
  // Both figures share a topic, and a row and the empty space below the rows both answer with the
  // list's topic.
  const Case cases[] = {{"the title", 200, 8, 370},        {"the capacity caption", 20, 38, 368},
                        {"the free slots figure", 280, 58, 368}, {"an agreement", 60, 82, 380},
                        {"the list below its rows", 60, 160, 380}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Window offsets become screen points through the window's top-left corner.
    WindowObject* taker =
        RightClickTaker(list, Point{int16_t(list->rect.x1 + c.x), int16_t(list->rect.y1 + c.y)});
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(taker->adviceTopic, c.topic);
  }
}

TEST_F(TradeDialogTest, DescriptionsNameTheOtherSide) {
  struct Case {
    TradeAgreement a;
    std::string text;
  };
  // An internal move of 4 wood from the selected colony to the second.
  TradeAgreement internal = Agreement(1, kTradeInternal, 4, kWood, 0, 0, 0);
  internal.thingB = kSecond;
  // The same move the other way, into the selected colony.
  TradeAgreement incoming = internal;
  incoming.thingA = kSecond;
  incoming.thingB = kColonyId;
  TradeAgreement barter = Agreement(2, kTradeTributeBarter, 3, kWood, 7, kMetal, 0);
  barter.playerB = 1;
  TradeAgreement barterIn = barter;
  // With seat 1 on side A, the description lists seat 1's amount and good first.
  barterIn.playerA = 1;
  barterIn.playerB = 0;
  TradeAgreement pact = Agreement(3, kTradePlayerPact, 1, kCrops, 0, 0, 0);
  pact.playerB = 1;
  const Case cases[] = {
      {internal, "TRDB(4," + Text("CO03") + ",Harbour)"},
      {incoming, "TRDC(4," + Text("CO03") + ",Harbour)"},
      {barter, "TRDO(3," + Text("CO03") + ",7," + Text("CO01") + ",Boris)"},
      {barterIn, "TRDO(7," + Text("CO01") + ",3," + Text("CO03") + ",Boris)"},
      {pact, "TRDQ(1," + Text("CO04") + ",Boris)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeAgreement(c.a), c.text);
  TradeAgreement longOne = barter;
  // A failed agreement's text is wrapped in TRDP(, as in the list.
  longOne.flags = kAgreementFailed;
  const std::string wrapped = DescribeAgreement(longOne);
  EXPECT_EQ(wrapped.rfind("TRDP(", 0), 0u);
}

TEST_F(TradeDialogTest, TheShipmentsWindowListsWhatIsOnItsWay) {
  OpenTradeDialog();
  // Before any shipment the pane holds just NOCR.
  EXPECT_EQ(PaneLines(kShipmentsWindowId, kShipmentsPaneId), std::vector<std::string>{Text("NOCR")});
  AddNamedSeat(0, "Anna", 1);  // a nation that earns interest on its gold
  Store()->amount[kGold] = 400;
  AddShipment(kShipMarket, 0, 3, kWood, 40, kMotherCountryPlayer, 0, -1, kColonyId);
  // Bound for the second colony, so the selected colony's window does not list it.
  AddShipment(kShipMarket, 0, 2, kCrops, 10, kMotherCountryPlayer, 0, -1, kSecond);  // another colony
  // From seat 1's partner colony to the selected one.
  AddShipment(kShipBetweenSeats, 0, 1, kGold, 7, 1, 0, kPartner, kColonyId);
  ShowIncomingShipments();
  // The interest line comes first and stays after the shipments are cleared.
  EXPECT_EQ(PaneLines(kShipmentsWindowId, kShipmentsPaneId),
            (std::vector<std::string>{"ds05(20)", "TR02(40," + Text("CO03") + ",3)", "TR2s(7," + Text("CO00") + ",1)"}));
  ClearShipments();
  ShowIncomingShipments();
  EXPECT_EQ(PaneLines(kShipmentsWindowId, kShipmentsPaneId), (std::vector<std::string>{"ds05(20)", Text("NOCR")}));
}

TEST_F(TradeDialogTest, WithoutASelectedColonyNothingOpens) {
  // Without a selected colony neither the list nor the shipments window opens.
  SelectedColonyId = kNoThing;
  OpenTradeDialog();
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(Open(kShipmentsWindowId), nullptr);
}

}  // namespace
