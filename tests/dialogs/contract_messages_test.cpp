// The contract messages: which seat hears of which agreement, what the message view shows, the
// answer dialog with its checks and its command 46, and command 37, which changes nothing.
#include "dialogs/contract_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "dialogs/dialog_texts.h"
#include "dialogs/message_builders.h"
#include "dialogs/message_window.h"
#include "dialogs/panel_selection.h"
#include "model/command_table.h"
#include "tests/dialogs/diplomacy_dialogs_fixture.h"
#include "tests/support/edge_gap.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/long_names.h"
#include "tests/support/text_fit.h"

namespace {

// Seats 0 and 1 have met, and seat 0 owns a trading colony at kColonyId with 500 of each good.
// Message builders are registered so that posted ids can be formatted.
class ContractTest : public DiplomacyDialogTest {
 protected:
  // Little-endian, this id is the bytes 00 05 00 01 seen in the queued answer record.
  static constexpr ThingId kAnswerColony = (1 << 24) + 0x500;
  void SetUp() override {
    DiplomacyDialogTest::SetUp();
    echo_.reset();
    RegisterMessageBuilders();
    Meet(0, 1, 6);
    AddColonyAt<TradingColony>(kColonyId, 0, kSite, kSite, 1, {500, 500, 500, 500, 500});
  }
  // Windows are closed before the base fixture tears down.
  void TearDown() override {
    WinResetAll();
    DiplomacyDialogTest::TearDown();
  }
  // Seat A gives 20 wood from the fixture colony, and seat B gives 30 metal with no thing of its
  // own.
  static TradeAgreement Contract(int32_t id, uint8_t type, int32_t a, int32_t b, uint8_t flags) {
    TradeAgreement t{};
    t.id = id;
    t.type = type;
    t.playerA = uint8_t(a);
    t.playerB = uint8_t(b);
    t.thingA = kColonyId;
    t.thingB = kNoThing;
    t.amountA = 20;
    t.goodA = kWood;
    t.amountB = 30;
    t.goodB = kMetal;
    t.flags = flags;
    return t;
  }
  // The boxes the builder adds for a message, with the texts of what lies in each box.
  static std::vector<std::vector<std::string>> View(int32_t id, std::vector<int32_t> ints) {
    // A 300-wide pane of zero height, given the integers as the message record.
    PlainPane view(nullptr, 0, 0, 300, 0);
    FormatContractMessage(id, &view, 300, ints.data(), int32_t(ints.size()), nullptr, 0);
    std::vector<std::vector<std::string>> out;
    for (WindowObject* box = view.firstChild; box; box = box->nextSibling) out.push_back(Texts(box));
    return out;
  }
  // As seat 1, the answering seat, with a colony of the stock.
  TradingColony* AnswerAsSeat1(std::initializer_list<int32_t> stock) {
    // Answers are made as seat 1, from a colony at kSite + 30.
    objectHost_.currentPlayer = 1;
    return AddColonyAt<TradingColony>(kAnswerColony, 1, kSite + 30, kSite, 1, stock);
  }
};

TEST_F(ContractTest, EachAgreementBetweenSeatsTellsTheSeatThatMustActOrHear) {
  struct Case {
    uint8_t type, flags;
    int32_t a, b;
    int32_t seat, id;  // the one message expected, seat -1 for none
  };
  // An awaiting agreement tells seat B with 37000, even when it is also settled. Otherwise seat A
  // hears: 37002 once settled, 37001 before that. Agreements with the native owner, with the
  // mother country or within one seat post nothing.
  const Case cases[] = {
      {kTradeTributeGive, kAgreementAwaiting, 0, 1, 1, 37000},
      {kTradePlayerPact, kAgreementAwaiting | kAgreementSettled, 1, 0, 0, 37000},
      {kTradeTributeDemand, 0, 0, 1, 0, 37001},
      {kTradeTributeBarter, kAgreementAccepted, 1, 0, 1, 37001},
      {kTradeTributeBarter, kAgreementSettled, 0, 1, 0, 37002},
      {kTradeTributeGive, kAgreementAwaiting, 0, kNativeVillageOwner, -1, 0},
      {kTradeTributeDemand, 0, kNativeVillageOwner, 0, -1, 0},
      {kTradeMotherBuy, kAgreementAwaiting, 0, 1, -1, 0},
      {kTradeInternal, 0, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " flags " << int(c.flags));
    ClearAllMessages();
    ClearAgreements(GetAgreementList());
    InsertAgreement(GetAgreementList(), Contract(0x321, c.type, c.a, c.b, c.flags));
    // PostContractMessages returns 1 in every case, including cases that post nothing.
    EXPECT_EQ(PostContractMessages(), 1);
    for (int32_t seat = 0; seat < 2; ++seat) {
      const std::vector<SeenMessage> seen = ListContents(GetPlayerMessageList(seat));
      if (seat == c.seat)
        EXPECT_EQ(seen, (std::vector<SeenMessage>{{c.id, {0x321}, {}}}));
      else
        EXPECT_TRUE(seen.empty()) << seat;
    }
  }
}

TEST_F(ContractTest, TheViewShowsTheContractItsAnswerButtonAndTheAnswer) {
  InsertAgreement(GetAgreementList(), Contract(1, kTradeTributeGive, 0, 1, kAgreementAwaiting));
  InsertAgreement(GetAgreementList(), Contract(2, kTradeTributeDemand, 0, 1, kAgreementAccepted));
  InsertAgreement(GetAgreementList(), Contract(3, kTradeTributeBarter, 0, 1, 0));
  InsertAgreement(GetAgreementList(), Contract(4, kTradePlayerPact, 0, 1, kAgreementSettled));
  InsertAgreement(GetAgreementList(), Contract(5, kTradePlayerPact, 0, 1, kAgreementSettled | kAgreementDeliveredAgain));
  InsertAgreement(GetAgreementList(), Contract(6, kTradeMotherSell, 0, 1, kAgreementAwaiting));
  using Boxes = std::vector<std::vector<std::string>>;
  // The names come from the fixture's seats, and the amounts and goods from Contract.
  const std::string answer = Text("DD32");
  EXPECT_EQ(View(37000, {1}), (Boxes{{"Anna offers Boris a tribute of 20 Wood.", answer}}));
  EXPECT_EQ(View(37001, {2}), (Boxes{{"Anna demands a tribute of 20 Wood from Boris.", answer, Text("CTR7")}}));
  EXPECT_EQ(View(37001, {3}), (Boxes{{"Anna offers Boris 20 Wood for 30 Metal.", answer, Text("CTR8")}}));
  EXPECT_EQ(View(37002, {4}), (Boxes{{"Pact over 20 Wood between Anna and Boris.", Text("CTR8")}}));
  EXPECT_EQ(View(37001, {4}), Boxes{}) << "settled: nothing under the current ids";
  EXPECT_EQ(View(37050, {5}), Boxes{}) << "bit 7 hides the later ids";
  EXPECT_EQ(View(37000, {6}), Boxes{}) << "not between seats";
  EXPECT_EQ(View(37000, {}), Boxes{}) << "no integer";
  EXPECT_EQ(View(37000, {99}), Boxes{}) << "the agreement is gone";
}

// The Answer button and the answer stand clear below the contract's text in the message window,
// as far from the ink of its last line as its lines' inks stand from each other (so they read as
// a row of their own, not as one more line of the text), however many lines the seats' names
// make the text take.
TEST_F(ContractTest, TheAnswerRowStandsClearBelowTheText) {
  InsertAgreement(GetAgreementList(), Contract(1, kTradeTributeGive, 0, 1, kAgreementAwaiting));
  InsertAgreement(GetAgreementList(), Contract(2, kTradeTributeBarter, 0, 1, kAgreementAccepted));
  std::set<int> lineCounts;
  // Three name lengths make the text take one, two and three lines, as the last check requires.
  for (const char* name : {"Anna", "Anna Marie", kLongestPlayerName}) {
    std::snprintf(FindPlayer(0)->name, kPlayerNameSize, "%s", name);
    std::snprintf(FindPlayer(1)->name, kPlayerNameSize, "%s", name);
    for (const auto& [id, agreement] : {std::pair{37000, 1}, std::pair{37001, 2}}) {
      SCOPED_TRACE(std::string(name) + ", message " + std::to_string(id));
      WinResetAll();
      ClearAllMessages();
      PostMessage1(GetPlayerMessageList(0), id, agreement);
      OpenMessageWindow(GetPlayerMessageList(0));
      ASSERT_NE(GetMessageWindow(), nullptr);
      WindowObject* box = GetMessageWindow()->column->firstChild;
      ASSERT_NE(box, nullptr);
      auto* text = dynamic_cast<Label*>(box->firstChild);
      Rect ink;
      ASSERT_TRUE(text && LabelInk(text, &ink));
      // A line count is the label's text height divided by its font's line height.
      lineCounts.insert(RectHeight(WinLabelTextRect(text)) / FontLineHeight(text->style));
      const auto [inkTop, inkBottom] = InkRows(text->labelText, text->style);
      const int lineGap = FontLineHeight(text->style) - (inkBottom - inkTop);  // blank rows between two lines' inks
      ASSERT_GE(lineGap, kInkGap);
      int rowItems = 0;
      // Every item after the text, meaning the Answer button and for 37001 also the answer, must
      // begin at least lineGap below the ink's bottom.
      for (WindowObject* o = text->nextSibling; o; o = o->nextSibling, ++rowItems)
        EXPECT_GE(o->rect.y1 - ink.y2, lineGap)
            << UiText(o) << " at " << o->rect.y1 << ", the text's ink down to " << ink.y2;
      EXPECT_EQ(rowItems, id == 37000 ? 1 : 2);
    }
  }
  EXPECT_EQ(lineCounts, (std::set<int>{1, 2, 3})) << "texts of one, two and three lines";
}

TEST_F(ContractTest, TheAnswerButtonOpensTheDialogAndAnAnswerQueuesCommand46) {
  AnswerAsSeat1({0, 40, 0, 0, 0});
  InsertAgreement(GetAgreementList(), Contract(0x55, kTradeTributeDemand, 0, 1, kAgreementAwaiting));
  // The demand is changed to 30 metal, which the colony's 40 metal covers, so Accept is enabled.
  TradeAgreement* a = &GetAgreementList()->records[0];
  a->goodA = kMetal;
  a->amountA = 30;
  PostMessage1(GetPlayerMessageList(1), kContractAwaiting, 0x55);
  // A colony is selected beforehand so that the next check shows the dialog replaced it with the
  // agreement's thing B.
  SelectedColonyId = kColonyId;
  OpenMessageWindow(GetPlayerMessageList(1));
  ASSERT_NE(GetMessageWindow(), nullptr);
  ClickOn(WinFindControl(GetMessageWindow(), kContractAnswerButtonId));
  Window* dialog = Open(kAnswerDialogId);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ContractAnswerId, 0x55);
  EXPECT_EQ(SelectedColonyId, kNoThing) << "the agreement's thing B";
  EXPECT_TRUE(Shows(dialog, "Anna demands a tribute of 30 Metal. Which colony pays it?"));
  // The colony choice starts on seat 1's only colony.
  EXPECT_EQ(WinChoiceKey(static_cast<ChoiceButton*>(In(dialog, kAnswerColonyId))), kAnswerColony);
  EXPECT_NE(UiText(In(dialog, kAnswerStoreId)).find("Metal: 40"), std::string::npos);
  ASSERT_TRUE(UiEnabled(In(dialog, kAnswerAcceptId)));
  ClickOn(In(dialog, kAnswerAcceptId));
  EXPECT_EQ(Open(kAnswerDialogId), nullptr);
  // The agreement 0x55, the colony, accepted; queued for seat 1.
  EXPECT_EQ(HexOfKind(kCmdAgreementAnswer), std::vector<std::string>{"55000000" "00050001" "01000000"});
  EXPECT_EQ(OfKind(kCmdAgreementAnswer)[0].seat, 1);
  // Its first phase took the answer; the refreshed window shows it.
  EXPECT_TRUE(Shows(GetMessageWindow(), Text("CTR7")));
}

TEST_F(ContractTest, AcceptWaitsForTheGoodsTheAnswerWouldCost) {
  TradingColony* mine = AnswerAsSeat1({0, 0, 0, 0, 0});
  struct Case {
    uint8_t type;
    int32_t good, stock, slots;
    bool accept;
  };
  // Demand: seat 1 pays amount A (20) of good A; barter: amount B (30) of good B.
  const Case cases[] = {{kTradeTributeDemand, kWood, 19, 3, false}, {kTradeTributeDemand, kWood, 20, 3, true},
                        {kTradeTributeBarter, kMetal, 29, 3, false}, {kTradeTributeBarter, kMetal, 30, 3, true},
                        {kTradeTributeGive, kWood, 0, 3, true},       {kTradeTributeGive, kWood, 0, 0, false}};
  // The amounts 19 and 29 fall one short, so the stock must reach the amount. A tribute given
  // costs seat 1 no goods, yet Accept stays grey when the colony has 0 slots.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.stock << " slots " << c.slots);
    ClearAgreements(GetAgreementList());
    InsertAgreement(GetAgreementList(), Contract(0x66, c.type, 0, 1, kAgreementAwaiting));
    // The store is cleared for each case so that only c.good holds stock.
    for (int32_t g = 0; g < kCommodityCount; ++g) ColonyStore(mine)->amount[g] = 0;
    ColonyStore(mine)->amount[c.good] = c.stock;
    mine->slots = c.slots;
    OpenAgreementAnswerDialog(nullptr, 0x66);
    EXPECT_EQ(UiEnabled(In(Open(kAnswerDialogId), kAnswerAcceptId)), c.accept);
  }
}

// The colony's store beside the answer: each good with the language's colon, French with its space.
TEST_F(ContractTest, TheStoreListTakesTheLanguagesColon) {
  // Seat 1's colony holds 40 metal and nothing else.
  AnswerAsSeat1({0, 40, 0, 0, 0});
  InsertAgreement(GetAgreementList(), Contract(0x55, kTradeTributeDemand, 0, 1, kAgreementAwaiting));
  for (const auto& [file, colon] : {std::pair{"ENGLISH.STR", ": "}, std::pair{"FRENCH.STR", " : "}}) {
    SCOPED_TRACE(file);
    GameStrings strings(file);
    OpenAgreementAnswerDialog(nullptr, 0x55);
    Window* dialog = Open(kAnswerDialogId);
    ASSERT_NE(dialog, nullptr);
    const std::string store = UiText(In(dialog, kAnswerStoreId));
    for (int32_t g = 0; g < kCommodityCount; ++g) {
      // Each row is the good's name, the colon, the amount (40 for metal, 0 otherwise) and a
      // newline.
      const std::string row = std::string(GoodName(g)) + colon + (g == kMetal ? "40" : "0") + "\n";
      EXPECT_NE(store.find(row), std::string::npos) << row << " in " << store;
    }
    dialog->Close();
    // Close requests are processed so that the next language opens a new dialog.
    WinProcessCloseRequests();
  }
}

TEST_F(ContractTest, ASeatWithoutColoniesAnswersWithNoColony) {
  objectHost_.currentPlayer = 1;
  InsertAgreement(GetAgreementList(), Contract(0x77, kTradeTributeDemand, 0, 1, kAgreementAwaiting));
  OpenAgreementAnswerDialog(nullptr, 0x77);
  Window* dialog = Open(kAnswerDialogId);
  ASSERT_NE(dialog, nullptr);
  // With no colony, the only choice is DD19 with key -1, yet Accept stays enabled.
  const std::vector<UiItem> items = UiChoiceItems(In(dialog, kAnswerColonyId));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, Text("DD19"));
  EXPECT_EQ(items[0].key, -1);
  EXPECT_TRUE(UiEnabled(In(dialog, kAnswerAcceptId)));
  EXPECT_EQ(UiText(In(dialog, kAnswerStoreId)), "");
  ClickOn(In(dialog, kAnswerDeclineId));
  // The bytes are the id 0x77, then -1 for no colony, then 0 for declined.
  EXPECT_EQ(HexOfKind(kCmdAgreementAnswer), std::vector<std::string>{"77000000" "ffffffff" "00000000"});
}

// Records from a saved file or a peer: any id of the range, any integers, agreements with any
// kind, goods and flags. The view adds at most one box and never reads past the record.
TEST_F(ContractTest, RandomRecordsAndAgreementsNeverBreakTheView) {
  // A fixed seed makes every round repeat exactly on a failure.
  std::mt19937 random(3611);
  for (int32_t round = 0; round < 300; ++round) {
    ClearAgreements(GetAgreementList());
    for (int32_t i = 0; i < 4; ++i) {
      // Types 0 to 9 and seats 0 to 11 reach beyond the two seats met. The flags, goods and
      // amounts are unrestricted bytes and 16-bit values.
      TradeAgreement a = Contract(i + 1, uint8_t(random() % 10), int32_t(random() % 12), int32_t(random() % 12),
                                  uint8_t(random()));
      a.goodA = uint8_t(random());
      a.goodB = uint8_t(random());
      a.amountA = int16_t(random());
      a.amountB = int16_t(random());
      InsertAgreement(GetAgreementList(), a);
    }
    // Up to three integers of 0 to 5, so some name agreements 1 to 4 and some name none.
    std::vector<int32_t> ints(random() % 4);
    for (int32_t& v : ints) v = int32_t(random() % 6);
    // Ids run from kContractAwaiting up to 100 beyond it.
    const int32_t id = kContractAwaiting + int32_t(random() % 101);
    SCOPED_TRACE(testing::Message() << "round " << round << " id " << id);
    EXPECT_LE(View(id, ints).size(), 1u);
  }
}

TEST_F(ContractTest, Command37ChangesNothing) {
  InsertAgreement(GetAgreementList(), Contract(0x88, kTradeTributeGive, 0, 1, kAgreementAwaiting));
  const TradeAgreement before = GetAgreementList()->records[0];
  const std::vector<int32_t> stock = Amounts(ColonyStore(ColonyById(kColonyId)));
  uint8_t record[40];
  // The record is filled with the bytes 0xA5 ^ i, then byte 0 is set to kind 37 and byte 1 to 0.
  for (int32_t i = 0; i < 40; ++i) record[i] = uint8_t(0xA5 ^ i);
  record[0] = kCmdSpare37;
  record[1] = 0;
  EXPECT_EQ(GetCommandSize(record), 40);
  // The handler returns 1 in both phases. After that, the agreement, the store, the queue and the
  // contract state must all be as they were.
  for (int32_t phase : {kPhaseApply, kPhaseTurnUpdate}) EXPECT_EQ(RunCommandHandler(phase, record), 1) << phase;
  EXPECT_EQ(GetAgreementCount(GetAgreementList()), 1);
  EXPECT_EQ(std::memcmp(&GetAgreementList()->records[0], &before, sizeof before), 0);
  EXPECT_EQ(Amounts(ColonyStore(ColonyById(kColonyId))), stock);
  EXPECT_TRUE(QueuedCommands().empty());
  EXPECT_EQ(GetPlayerEconomy(0)->contractState, 0);
}

}  // namespace
