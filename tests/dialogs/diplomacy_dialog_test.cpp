// The diplomacy window, the treaty window and the demand list, driven by clicks: what each row
// shows and allows, and the exact records that every order leaves in the queue.
#include "dialogs/diplomacy_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "flow/game_list.h"
#include "model/command_table.h"
#include "tests/dialogs/diplomacy_dialogs_fixture.h"
#include "tests/support/advice_topics.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_fit.h"

namespace {

class DipWindowTest : public DiplomacyDialogTest {
 protected:
  static Window* Main() { return Open(kDiplomacyWindowId); }
  static void Reopen() {
    if (Window* w = Main()) w->Close();
    Frame();
    DipOpenDialog();
    ASSERT_NE(Main(), nullptr);
  }
  static std::string LevelName(int32_t other, int32_t level) { return GetString(DipLevelNameFor(other, level)); }
  static CommodityLot* Store() { return ColonyStore(FindFirstColony(0)); }
};

TEST_F(DipWindowTest, RowsFollowContactAndTheMotherState) {
  struct Case {
    bool met;
    int16_t motherState;
    bool motherRow, seatRow, demandsEnabled, quickEnabled;
  };
  const Case cases[] = {{false, kMotherColony, true, false, true, true},
                        {true, kMotherColony, true, true, true, true},
                        {true, kMotherCommonwealth, true, true, true, true},
                        {true, kMotherIndependent, false, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "met " << c.met << " state " << c.motherState);
    DipResetRelations();
    if (c.met) Meet(0, 1, 4);
    DipMotherRelation(0)->state = c.motherState;
    // DD34 needs the mother relation at 3 or more, DD35 below 3: one window each.
    for (int32_t motherLevel : {5, 2}) {
      DipMotherRelation(0)->level = int8_t(motherLevel);
      Reopen();
      EXPECT_EQ(Shows(Main(), Text("DD04") + " " + std::to_string(DipMotherAttitude(0))), c.motherRow);
      EXPECT_EQ(Shows(Main(), "Boris"), c.seatRow);
      EXPECT_EQ(In(Main(), kTreatyButtonBase + 1) != nullptr, c.seatRow);
      EXPECT_EQ(UiEnabled(UiFindByText(Main(), Text("DD13"))), c.demandsEnabled);
      const int32_t box = motherLevel >= 3 ? kQuickProposalId : kQuickProposalId + 1;
      EXPECT_EQ(UiEnabled(In(Main(), box)), c.quickEnabled) << motherLevel;
      EXPECT_FALSE(UiEnabled(In(Main(), motherLevel >= 3 ? kQuickProposalId + 1 : kQuickProposalId)));
    }
  }
}

// The mother country's attitude stands in the level's column, below its level, and nothing of
// it under the treaty and answer columns, which it has no buttons in.
TEST_F(DipWindowTest, TheMotherCountrysAttitudeStandsBelowItsLevel) {
  DipMotherRelation(0)->attitude = 77;
  Reopen();
  const std::string level = std::string(GetString(DipMotherRelation(0)->RelationLevelText())) + " (" +
                            std::to_string(RelationLevel(DipMotherRelation(0)) + 1) + ")";
  WindowObject* levelLabel = UiFindByText(Main(), level);
  WindowObject* attitude = UiFindByText(Main(), Text("DD04") + " 77");
  ASSERT_NE(levelLabel, nullptr);
  ASSERT_NE(attitude, nullptr);
  EXPECT_EQ(attitude->rect.x1, levelLabel->rect.x1);
  EXPECT_GT(attitude->rect.y1, levelLabel->rect.y1);
  EXPECT_FALSE(Shows(Main(), "77"));
}

// The mother country's row names the seat's nation as a label reads it ("Tamari Lands"), not as
// a sentence does ("the Tamari Lands", French "la Valdorie"), in each language.
TEST_F(DipWindowTest, TheMotherCountrysRowNamesItsNationAsALabel) {
  echo_.reset();
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    GameStrings strings(file);
    for (int32_t nation : {0, 5}) {
      SCOPED_TRACE(std::string(file) + ", nation " + std::to_string(nation));
      AddNamedSeat(0, "Anna", nation);
      Reopen();
      const std::string label = GetNationLabelText(nation), sentence = GetNationNameText(nation);
      EXPECT_TRUE(Shows(Main(), label));
      if (sentence != label) {
        EXPECT_FALSE(Shows(Main(), sentence));
      }
    }
  }
}

TEST_F(DipWindowTest, EachColumnShowsTheRelationAndItsButtons) {
  const int32_t natural = DipNationRelationLevel(0, 1);
  const int32_t level = natural == kTopLevel ? 6 : natural + 1;
  Meet(0, 1, level);
  DipRelation(0, 1)->prevLevel = 2;
  Reopen();
  EXPECT_TRUE(Shows(Main(), GetNationLabelText(1)));
  EXPECT_TRUE(Shows(Main(), std::string(GetString(DipLevelName(level))) + " (" + std::to_string(level + 1) + ")"));
  EXPECT_TRUE(Shows(Main(), "DD17(" + LevelName(1, 2) + ") (3)"));
  EXPECT_TRUE(Shows(Main(), "mc01(" + LevelName(1, natural) + "," + std::to_string(natural + 1) + ")"));
  EXPECT_EQ(UiText(In(Main(), kTreatyButtonBase + 1)), "");
  EXPECT_EQ(In(Main(), kAnswerButtonBase + 1), nullptr) << "no proposal waits";
  EXPECT_FALSE(UiEnabled(In(Main(), kSpyButtonBase + 1))) << "no own colony";

  // A treaty, a waiting proposal from seat 1 and an own colony; seat 1 independent hides its
  // nation line and the natural level.
  DipRelation(0, 1)->treaty = std::make_unique<Treaty>(MakeTreaty(0, 1, level, kTreatyAgreed, kAnswerAnswered));
  DipRelation(1, 0)->treaty = std::make_unique<Treaty>(MakeTreaty(1, 0, level + 1, kTreatyAsking, kAnswerOpen));
  DipMotherRelation(1)->state = kMotherIndependent;
  AddColonyAt(kColonyId, 0, kSite, kSite, 1);
  Reopen();
  EXPECT_EQ(UiText(In(Main(), kTreatyButtonBase + 1)), "*");
  EXPECT_NE(In(Main(), kAnswerButtonBase + 1), nullptr);
  EXPECT_TRUE(UiEnabled(In(Main(), kSpyButtonBase + 1)));
  EXPECT_FALSE(Shows(Main(), GetNationLabelText(1)));
  EXPECT_FALSE(Shows(Main(), "mc01(" + LevelName(1, natural) + "," + std::to_string(natural + 1) + ")"));
}

// A greyed treaty button's status line says when proposals open.
TEST_F(DipWindowTest, TreatyAndAnswerButtonsFollowTheRulesFlagAndIndependence) {
  struct Case {
    int32_t rules;
    int16_t own, other;
    bool treaty, answer;
  };
  const Case cases[] = {{0, 0, 0, false, false}, {0, 1, 0, false, true}, {0, 1, 1, true, true},
                        {1, 0, 0, true, true},   {1, 0, 1, true, true}};
  Meet(0, 1, 4);
  DipRelation(1, 0)->treaty = std::make_unique<Treaty>(MakeTreaty(1, 0, 5, kTreatyAsking, kAnswerOpen));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rules << c.own << c.other);
    LiveSettings().flags = c.rules;
    DipMotherRelation(0)->state = c.own;
    DipMotherRelation(1)->state = c.other;
    Reopen();
    EXPECT_EQ(UiEnabled(In(Main(), kTreatyButtonBase + 1)), c.treaty);
    EXPECT_EQ(UiStatusText(In(Main(), kTreatyButtonBase + 1)), c.treaty ? "" : "DD37");
    EXPECT_EQ(UiEnabled(In(Main(), kAnswerButtonBase + 1)), c.answer);
  }
}

// In a default game (no early diplomacy, neither nation independent) the greyed treaty button
// says, on one line of the help bar (620 pixels of style 3), when proposals open: with the rule
// as the set-up screen names it, or once both nations are independent. Its advice and the
// rule's own advice say the same.
TEST_F(DipWindowTest, AGreyedTreatyButtonSaysWhenProposalsOpenInEachLanguage) {
  echo_.reset();
  constexpr int kHelpBarStyle = 3, kHelpBarWidth = 620;
  struct Language {
    const char* file;
    const char* independence;  // the stem every form of the word shares
  };
  const Language languages[] = {
      {"ENGLISH.STR", "independen"}, {"FRENCH.STR", "ind\xe9pendan"}, {"GERMAN.STR", "nabh\xe4ngig"}};
  Meet(0, 1, 4);
  for (const Language& l : languages) {
    SCOPED_TRACE(l.file);
    GameStrings strings(l.file);
    std::string independence = l.independence;
    for (char& c : independence) c = char(IsoToFontChar(uint8_t(c)));
    const std::string rule = GetString(MakeStringId("dsed"));
    Reopen();
    WindowObject* treaty = In(Main(), kTreatyButtonBase + 1);
    ASSERT_NE(treaty, nullptr);
    EXPECT_FALSE(UiEnabled(treaty));
    const std::string status = UiStatusText(treaty);
    const int lineHeight = RectHeight(MeasureTextFit("A", kHelpBarStyle, 0, 0, kHelpBarWidth).bounds);
    EXPECT_EQ(RectHeight(MeasureTextFit(status, kHelpBarStyle, 0, 0, kHelpBarWidth).bounds), lineHeight) << status;
    const std::pair<const char*, std::string> texts[] = {
        {"status line", status}, {"advice", GetString(MakeStringId("B344"))}};
    for (const auto& [what, text] : texts) {
      EXPECT_NE(text.find(rule), std::string::npos) << what << ": " << text;
      EXPECT_NE(text.find(independence), std::string::npos) << what << ": " << text;
    }
    const std::string ruleAdvice = GetString(MakeStringId("B497"));
    EXPECT_NE(ruleAdvice.find(independence), std::string::npos) << ruleAdvice;
  }
}

TEST_F(DipWindowTest, ANativesSeatSetsItsContractStateThroughCommand43) {
  AddNamedSeat(0, "Anna", kNativeNationIndex);
  struct Case {
    int32_t state;
    bool federation;
    const char* label;
    bool ticked, enabled;
  };
  const Case cases[] = {{0, false, "CTR1", false, true},
                        {1, false, "CTR1", true, true},
                        {1, true, "CTR2", true, false},
                        {2, false, "CTR3", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ClearPlayerEconomies();
    GetPlayerEconomy(0)->contractState = c.state;
    if (c.federation) AddPlayerFeature(0, kFeatureNativeFederation, 1);
    Reopen();
    EXPECT_EQ(UiText(In(Main(), kContractLabelId)), Text(c.label));
    EXPECT_EQ(UiTicked(In(Main(), kContractBoxId)), c.ticked);
    EXPECT_EQ(UiEnabled(In(Main(), kContractBoxId)), c.enabled);
    EXPECT_EQ(In(Main(), kQuickProposalId), nullptr) << "no quick proposals for natives";
  }
  ClearPlayerEconomies();
  Reopen();
  ClickOn(In(Main(), kContractBoxId));
  EXPECT_EQ(HexOfKind(kCmdSetContractState), std::vector<std::string>{"01000000"});
  EXPECT_EQ(GetPlayerEconomy(0)->contractState, 1) << "phase 1 sets it at once";
  EXPECT_TRUE(UiTicked(In(Main(), kContractBoxId)));
  ClickOn(In(Main(), kContractBoxId));
  EXPECT_EQ(HexOfKind(kCmdSetContractState), (std::vector<std::string>{"01000000", "00000000"}));
  EXPECT_EQ(GetPlayerEconomy(0)->contractState, 0);
  EXPECT_FALSE(UiTicked(In(Main(), kContractBoxId)));
}

TEST_F(DipWindowTest, AQuickProposalIsQueuedByOneClickAndWithdrawnByTheNext) {
  DipMotherRelation(0)->level = 5;
  Reopen();
  ClickOn(In(Main(), kQuickProposalId));
  // Withdraw flag 0, then the treaty: from 0, to the player count 2, level 1, ten term bytes,
  // state 1, previous state 0, answer 1.
  EXPECT_EQ(HexOfKind(kCmdTreatyProposal), std::vector<std::string>{"00" "000201" "00000000000000000000" "010001"});
  EXPECT_EQ(DipOwnProposalLevel(), 1);
  EXPECT_TRUE(UiTicked(In(Main(), kQuickProposalId)));
  ClickOn(In(Main(), kQuickProposalId));
  EXPECT_TRUE(QueuedCommands().empty());
  EXPECT_EQ(DipOwnProposalLevel(), -10);
  EXPECT_FALSE(UiTicked(In(Main(), kQuickProposalId)));
  // A reopened window ticks the box of the queued level.
  DipQuickProposal6();
  Reopen();
  EXPECT_TRUE(UiTicked(In(Main(), kQuickProposalId + 2)));
  EXPECT_FALSE(UiTicked(In(Main(), kQuickProposalId)));
}

// ---- Treaty window ----

TEST_F(DipWindowTest, TheTreatyWindowTitleFollowsTheSideAndTheAnswer) {
  Meet(0, 1, 4);
  struct Case {
    bool proposer;
    uint8_t answer;
    const char* title;
  };
  const Case cases[] = {{false, kAnswerOpen, "DD24"},
                        {true, kAnswerOpen, "DD25"},
                        {true, kAnswerNew, "DD26"},
                        {true, kAnswerAnswered, "DD27"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.proposer) {
      DipRelation(0, 1)->treaty = std::make_unique<Treaty>(MakeTreaty(0, 1, 5, kTreatyAsking, c.answer));
      ProposeTreatyTo(nullptr, 1);
    } else {
      DipRelation(1, 0)->treaty = std::make_unique<Treaty>(MakeTreaty(1, 0, 5, kTreatyAsking, c.answer));
      AnswerTreatyFrom(nullptr, 1);
    }
    ASSERT_NE(GetTreatyWindow(), nullptr);
    EXPECT_TRUE(Shows(GetTreatyWindow(), Text(c.title)));
    // The level is chosen only while composing; the proposer withdraws only then.
    EXPECT_EQ(In(GetTreatyWindow(), kTreatyLevelChoiceId) != nullptr, c.answer == kAnswerNew);
    EXPECT_EQ(In(GetTreatyWindow(), kTreatyWithdrawId) != nullptr, c.proposer && c.answer == kAnswerNew);
    // The answering side picks the state; the proposer sees it once answered.
    EXPECT_EQ(In(GetTreatyWindow(), kTreatyStateChoiceId) != nullptr, !c.proposer);
    EXPECT_EQ(Shows(GetTreatyWindow(), Text("DD32")), !c.proposer || c.answer == kAnswerAnswered);
  }
  DipRelation(1, 0)->treaty.reset();
  GetTreatyWindow()->Close();
  Frame();
  AnswerTreatyFrom(nullptr, 1);
  EXPECT_EQ(GetTreatyWindow(), nullptr) << "nothing waits, nothing opens";
}

TEST_F(DipWindowTest, LevelItemsStopAboveTheNextLevelAndSkipTheCurrentOne) {
  Meet(0, 1, 4);
  ProposeTreatyTo(nullptr, 1);
  std::vector<UiItem> items = UiChoiceItems(In(GetTreatyWindow(), kTreatyLevelChoiceId));
  ASSERT_EQ(items.size(), 9u);
  for (const UiItem& item : items) {
    SCOPED_TRACE(item.key);
    EXPECT_EQ(item.text, LevelName(1, item.key));
    EXPECT_EQ(item.enabled, item.key <= 5 && item.key != 4);
  }
  EXPECT_EQ(items.front().key, 8);
  // The restore item: the rules flag, a seat not independent and an inactive relation.
  struct Case {
    int32_t rules;
    int16_t state;
    uint8_t active;
    bool restore;
  };
  for (const Case& c : {Case{1, 0, 0, true}, Case{0, 0, 0, false}, Case{1, 1, 0, false}, Case{1, 0, 1, false}}) {
    LiveSettings().flags = c.rules;
    DipMotherRelation(0)->state = c.state;
    DipRelation(0, 1)->active = c.active;
    ProposeTreatyTo(nullptr, 1);
    items = UiChoiceItems(In(GetTreatyWindow(), kTreatyLevelChoiceId));
    const bool has = items.size() == 10 && items.back().key == kRestoreLevelKey && items.back().enabled &&
                     items.back().text == Text("Sn86");
    EXPECT_EQ(has, c.restore) << c.rules << c.state << int(c.active);
  }
}

TEST_F(DipWindowTest, OkSendsTheStateThatFitsTheDirectionAndEditsTheQueuedProposal) {
  Meet(0, 1, 4);
  LiveSettings().flags = 1;
  ProposeTreatyTo(nullptr, 1);  // a new treaty: state 0
  ASSERT_TRUE(UiChooseKey(In(GetTreatyWindow(), kTreatyLevelChoiceId), 2));
  ClickOn(In(GetTreatyWindow(), kTreatyOkId));
  EXPECT_EQ(GetTreatyWindow(), nullptr);
  // Below the current level with state 0: sent as state 1.
  EXPECT_EQ(HexOfKind(kCmdTreatyProposal), std::vector<std::string>{"00" "000102" "00000000000000000000" "010001"});

  ProposeTreatyTo(nullptr, 1);  // found in the queue
  EXPECT_EQ(TreatyDraft().level, 2);
  ASSERT_TRUE(UiChooseKey(In(GetTreatyWindow(), kTreatyLevelChoiceId), 5));
  ClickOn(In(GetTreatyWindow(), kTreatyOkId));
  // Above it with state 1: sent as state 0, in the same record.
  EXPECT_EQ(HexOfKind(kCmdTreatyProposal), std::vector<std::string>{"00" "000105" "00000000000000000000" "000001"});

  ProposeTreatyTo(nullptr, 1);
  ClickOn(In(GetTreatyWindow(), kTreatyWithdrawId));
  EXPECT_TRUE(QueuedCommands().empty());
}

// A new proposal has no answer: its OK sends the proposal and says so, in each language, where the
// answering side's OK sends the answer chosen. Withdraw takes back only a proposal sent this turn
// (its command queued): on one not yet sent, also one a battle left with the relation, it is grey.
TEST_F(DipWindowTest, ANewProposalsOkSendsItAndOnlyASentOneCanBeWithdrawn) {
  echo_.reset();
  Meet(0, 1, 4);
  struct Language {
    const char* file;
    const char* answer;  // the stem of the word
  };
  const Language languages[] = {{"ENGLISH.STR", "answer"}, {"FRENCH.STR", "r\xe9ponse"}, {"GERMAN.STR", "Antwort"}};
  for (const Language& l : languages) {
    SCOPED_TRACE(l.file);
    GameStrings strings(l.file);
    std::string answer = l.answer;
    for (char& c : answer) c = char(IsoToFontChar(uint8_t(c)));
    auto okBody = [] { return AdviceText('B', In(GetTreatyWindow(), kTreatyOkId)->adviceTopic); };
    DipRelation(1, 0)->treaty = std::make_unique<Treaty>(MakeTreaty(1, 0, 5, kTreatyAsking, kAnswerOpen));
    AnswerTreatyFrom(nullptr, 1);
    ASSERT_NE(GetTreatyWindow(), nullptr);
    EXPECT_NE(okBody().find(answer), std::string::npos) << okBody();
    DipRelation(1, 0)->treaty.reset();

    for (const bool leftByABattle : {false, true}) {
      SCOPED_TRACE(leftByABattle);
      ClearCommandQueue();
      DipRelation(0, 1)->treaty.reset();
      if (leftByABattle) DipRelation(0, 1)->treaty = std::make_unique<Treaty>(MakeTreaty(0, 1, 2, kTreatyOneSided, kAnswerNew));
      ProposeTreatyTo(nullptr, 1);
      ASSERT_NE(GetTreatyWindow(), nullptr);
      EXPECT_EQ(okBody().find(answer), std::string::npos) << okBody();
      EXPECT_NE(okBody(), AdviceText('B', 566));
      WindowObject* withdraw = In(GetTreatyWindow(), kTreatyWithdrawId);
      ASSERT_NE(withdraw, nullptr);
      EXPECT_FALSE(UiEnabled(withdraw));
      ClickOn(withdraw);
      EXPECT_NE(GetTreatyWindow(), nullptr) << "a grey Withdraw does nothing";
      ASSERT_TRUE(UiChooseKey(In(GetTreatyWindow(), kTreatyLevelChoiceId), 5));
      ClickOn(In(GetTreatyWindow(), kTreatyOkId));
      ASSERT_EQ(QueuedCommands().size(), 1u);

      ProposeTreatyTo(nullptr, 1);  // sent: found in the queue
      withdraw = In(GetTreatyWindow(), kTreatyWithdrawId);
      EXPECT_TRUE(UiEnabled(withdraw));
      ClickOn(withdraw);
      EXPECT_TRUE(QueuedCommands().empty());
      EXPECT_EQ(GetTreatyWindow(), nullptr);
    }
    DipRelation(0, 1)->treaty.reset();
  }
}

TEST_F(DipWindowTest, TheAnsweringSideChoosesAStateForTheProposal) {
  Meet(0, 1, 4);
  LiveSettings().flags = 1;
  DipRelation(1, 0)->treaty = std::make_unique<Treaty>(MakeTreaty(1, 0, 6, kTreatyAsking, kAnswerOpen));
  AnswerTreatyFrom(nullptr, 1);
  const std::vector<UiItem> states = UiChoiceItems(In(GetTreatyWindow(), kTreatyStateChoiceId));
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].text, Text("DD19"));
  EXPECT_EQ(states[1].text, Text("DD22"));
  EXPECT_EQ(states[2].text, Text("DD21"));
  ASSERT_TRUE(UiChooseKey(In(GetTreatyWindow(), kTreatyStateChoiceId), kTreatyAgreed));
  ClickOn(In(GetTreatyWindow(), kTreatyOkId));
  // The proposal from seat 1 to seat 0, agreed, answer byte still 0.
  EXPECT_EQ(HexOfKind(kCmdTreatyProposal), std::vector<std::string>{"00" "010006" "00000000000000000000" "030000"});
}

TEST_F(DipWindowTest, OkAfterTheQueueMovedChangesOnlyTheProposal) {
  Meet(0, 1, 4);
  LiveSettings().flags = 1;
  IssueSetMotherFlag(0, 0);
  IssueTreatyProposal(0, 0, MakeTreaty(0, 1, 5, kTreatyAsking, kAnswerNew));
  IssuePayDemand(0, 3, 7);
  ProposeTreatyTo(nullptr, 1);
  ASSERT_TRUE(TreatyDraft().level == 5);
  ShiftQueue();  // a record at the front of the queue, one removed
  std::vector<QueuedCommand> before = QueuedCommands();
  ASSERT_TRUE(UiChooseKey(In(GetTreatyWindow(), kTreatyLevelChoiceId), 3));
  ClickOn(In(GetTreatyWindow(), kTreatyOkId));
  std::vector<QueuedCommand> after = QueuedCommands();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].kind, before[i].kind);
    if (after[i].kind == kCmdTreatyProposal)
      EXPECT_EQ(Hex(after[i].body), "00" "000103" "00000000000000000000" "010001");
    else
      EXPECT_EQ(after[i].body, before[i].body);
  }
}

// ---- Demand list ----

TEST_F(DipWindowTest, ADemandIsPaidByOneClickAndRefundedExactlyByTheNext) {
  AddColonyAt(kColonyId, 0, kSite, kSite, 1, {120, 0, 0, 0, 0});
  DipDemandList(0)->push_back({kGold, 50});
  DipDemandList(0)->push_back({kGold, 500});
  Reopen();
  ClickOn(UiFindByText(Main(), Text("DD13")));
  ASSERT_NE(GetDemandWindow(), nullptr);
  WinBringToFront(GetDemandWindow());
  WindowObject* first = In(GetDemandWindow(), kDemandButtonBase);
  EXPECT_EQ(UiText(first), "DD12(50," + Text("CO00") + "," + Text("BLNK") + ")");
  ClickOn(first);
  EXPECT_EQ(HexOfKind(kCmdPayDemand), std::vector<std::string>{"0000" "3200"});
  EXPECT_EQ(Store()->amount[kGold], 70);
  EXPECT_EQ(UiText(first), "DD12(50," + Text("CO00") + "," + Text("DD11") + ")");
  // The second demand cannot be paid: no command, the text stays.
  WindowObject* second = In(GetDemandWindow(), kDemandButtonBase + 1);
  const std::string text = UiText(second);
  ClickOn(second);
  EXPECT_EQ(HexOfKind(kCmdPayDemand).size(), 1u);
  EXPECT_EQ(UiText(second), text);
  ClickOn(first);
  EXPECT_TRUE(OfKind(kCmdPayDemand).empty());
  EXPECT_EQ(Store()->amount[kGold], 120);
}

TEST_F(DipWindowTest, TheMotherFlagBoxEditsItsQueuedRecordOrQueuesOneOnlyForAChange) {
  ShowDemandList();
  ASSERT_NE(GetDemandWindow(), nullptr);
  WindowObject* box = In(GetDemandWindow(), kMotherFlagBoxId);
  EXPECT_TRUE(UiTicked(box)) << "the flag is set";
  ClickOn(box);
  EXPECT_EQ(HexOfKind(kCmdSetMotherFlag), std::vector<std::string>{"00000000" "00"});
  ClickOn(box);
  EXPECT_EQ(HexOfKind(kCmdSetMotherFlag), std::vector<std::string>{"00000000" "01"}) << "edited in place";
  GetDemandWindow()->Close();
  Frame();
  ClearCommandQueue();
  DipSetMotherFlag(0, 0);
  ShowDemandList();
  EXPECT_FALSE(UiTicked(In(GetDemandWindow(), kMotherFlagBoxId)));
  ClickOn(In(GetDemandWindow(), kMotherFlagBoxId));
  EXPECT_EQ(HexOfKind(kCmdSetMotherFlag), std::vector<std::string>{"00000000" "01"});
}

}  // namespace
