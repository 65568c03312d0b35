// The espionage report and the mission window, driven by clicks: the cost of each mission
// ordered in a turn, what an edit or a withdrawal pays back, and the queued command 22.
#include "dialogs/espionage_dialogs.h"

#include <gtest/gtest.h>

#include "engine/buttons.h"
#include "model/command_table.h"
#include "rules/espionage.h"
#include "tests/dialogs/diplomacy_dialogs_fixture.h"

namespace {

// Fixture in which seats 0 and 1 have met, seat 0 owns the colony whose gold pays for missions,
// and seat 1 owns the only target colony. Every expected gold figure starts from the 1000 stocked
// here.
class EspionageTest : public DiplomacyDialogTest {
 protected:
  static constexpr ThingId kTargetColony = (1 << 24) + 0x500;
  void SetUp() override {
    DiplomacyDialogTest::SetUp();
    Meet(0, 1, 4);
    own_ = AddColonyAt(kColonyId, 0, kSite, kSite, 1, {1000, 0, 0, 0, 0});
    AddColonyAt(kTargetColony, 1, kSite + 30, kSite, 1);
  }
  static Window* Report() { return Open(kSpyReportId); }
  static Window* Mission() { return Open(kSpyMissionWindowId); }
  int32_t Gold() { return ColonyStore(own_)->amount[kGold]; }
  // From the report: a new mission of the kind, confirmed.
  static void OrderMission(int32_t kind) {
    ClickOn(In(Report(), kSpyNewMissionId));
    ASSERT_NE(Mission(), nullptr);
    // Kind 0 skips the choice and keeps the window's default kind, which the test at 116 shows
    // costs 1. The ASSERTs in this void helper stop only the helper, not the calling test.
    if (kind != 0) {
      ASSERT_TRUE(UiChooseKey(In(Mission(), kSpyKindChoiceId), kind));
    }
    ClickOn(In(Mission(), kSpyOkId));
    ASSERT_EQ(Mission(), nullptr);
    ASSERT_NE(Report(), nullptr) << "the report reopens";
  }
  // Byte 9 of each queued body is the cost: per the layout at 87, one target byte and a four-byte
  // colony and four carried bytes come before it (1 + 4 + 4 = 9). Costs are read in queue order.
  static std::vector<int32_t> Costs() {
    std::vector<int32_t> out;
    for (const QueuedCommand& c : OfKind(kCmdSpyMission)) out.push_back(c.body[9]);
    return out;
  }
  Colony* own_ = nullptr;
};

// A cost doubles with each mission already counted and keeps only its low byte. For sabotage, 400
// becomes 144 (400 - 256), 800 becomes 32 and 1600 becomes 64. With two running, the first new
// order already costs 200, and only four more fit under the cap of six.
TEST_F(EspionageTest, MissionsOrderedInOneTurnCostMoreEachAndTheCostKeepsOneByte) {
  struct Case {
    int32_t kind, running;
    std::vector<int32_t> costs;
  };
  const Case cases[] = {{kSpySabotage, 0, {50, 100, 200, 144, 32, 64}},
                        {kSpyEspionage, 0, {1, 2, 4, 8, 16, 32}},
                        {kSpySabotage, 2, {200, 144, 32, 64}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " running " << c.running);
    ClearCommandQueue();
    ColonyStore(own_)->amount[kGold] = 1000;
    // Running missions are empty entries; only their count matters to the cost and to the cap.
    DipRelation(0, 1)->missions.assign(size_t(c.running), SpyMission{});
    ShowSpyReportDialog(nullptr, 1);
    for (size_t i = 0; i < c.costs.size(); ++i) {
      EXPECT_TRUE(UiEnabled(In(Report(), kSpyNewMissionId))) << i;
      OrderMission(c.kind);
    }
    EXPECT_EQ(Costs(), c.costs);
    int32_t paid = 0;
    // For the first case, 50 + 100 + 200 + 144 + 32 + 64 = 590 is paid, so 410 gold is left.
    for (int32_t cost : c.costs) paid += cost;
    EXPECT_EQ(Gold(), 1000 - paid);
    EXPECT_FALSE(UiEnabled(In(Report(), kSpyNewMissionId))) << "six running and ordered";
    // Edit buttons are numbered from 1 upward from the base, one for each order.
    for (size_t n = 1; n <= c.costs.size(); ++n) EXPECT_NE(In(Report(), kSpyEditButtonBase + int32_t(n)), nullptr);
    // The report is closed and a frame is run before the next case reopens it.
    Report()->Close();
    Frame();
  }
}

// The cost is the base shifted left by n, truncated to a byte. For kind 1, 50 << 7 = 6400 = 25 *
// 256, which gives 0. For kind 0, 1 << 7 = 128, while 1 << 8 gives 0. Large n also gives 0, and a
// negative n gives the base.
TEST_F(EspionageTest, TheCostOfLateMissionsIsZeroWithoutShiftingTooFar) {
  struct Case {
    int32_t kind, n, cost;
  };
  for (const Case& c : {Case{1, 7, 0}, Case{1, 8, 0}, Case{0, 7, 128}, Case{0, 8, 0}, Case{1, 31, 0},
                        Case{1, 40, 0}, Case{0, 400, 0}, Case{1, -3, 50}})
    EXPECT_EQ(SpyMissionCost(c.kind, c.n), c.cost) << c.kind << " " << c.n;
}

TEST_F(EspionageTest, TheOrderIsCommand22WithTheDraftBytes) {
  ShowSpyReportDialog(nullptr, 1);
  OrderMission(kSpyEspionage);
  // Target 1, the colony 0x01000500, four carried bytes, cost 1, kind 0, target code 1.
  EXPECT_EQ(HexOfKind(kCmdSpyMission), std::vector<std::string>{"01" "00050001" "00000000" "01" "00" "01"});
  EXPECT_EQ(OfKind(kCmdSpyMission)[0].seat, 0);
}

// Two sabotages cost 50 + 100. Editing the second to espionage reprices it at 2 and refunds 98,
// leaving 948. Withdrawing the first refunds its 50, leaving 998, and the remaining order keeps
// its cost of 2.
TEST_F(EspionageTest, EditingToACheaperMissionPaysTheDifferenceBackAndWithdrawingPaysAll) {
  ShowSpyReportDialog(nullptr, 1);
  OrderMission(kSpySabotage);
  OrderMission(kSpySabotage);
  EXPECT_EQ(Gold(), 850);
  ClickOn(In(Report(), kSpyEditButtonBase + 2));
  ASSERT_NE(Mission(), nullptr);
  EXPECT_EQ(GetSpyDraft().cost, 100);
  ASSERT_TRUE(UiChooseKey(In(Mission(), kSpyKindChoiceId), kSpyEspionage));
  EXPECT_EQ(GetSpyDraft().cost, 2);
  ClickOn(In(Mission(), kSpyOkId));
  EXPECT_EQ(Costs(), (std::vector<int32_t>{50, 2}));
  EXPECT_EQ(Gold(), 948);
  ClickOn(In(Report(), kSpyEditButtonBase + 1));
  ClickOn(In(Mission(), kSpyWithdrawId));
  EXPECT_EQ(Costs(), std::vector<int32_t>{2});
  EXPECT_EQ(Gold(), 998);
  EXPECT_NE(Report(), nullptr);
}

// With 10 gold, the 1 for espionage is payable but the 50 for sabotage is not, and the OK button
// then shows the SPD6 text instead.
TEST_F(EspionageTest, OkIsDisabledWhenTheSeatCannotPay) {
  ColonyStore(own_)->amount[kGold] = 10;
  ShowSpyReportDialog(nullptr, 1);
  ClickOn(In(Report(), kSpyNewMissionId));
  EXPECT_TRUE(UiEnabled(In(Mission(), kSpyOkId))) << "espionage costs 1";
  ASSERT_TRUE(UiChooseKey(In(Mission(), kSpyKindChoiceId), kSpySabotage));
  EXPECT_FALSE(UiEnabled(In(Mission(), kSpyOkId))) << "sabotage costs 50";
  EXPECT_EQ(Text("SPD6"), UiText(In(Mission(), kSpyOkId)));
}

// Espionage offers four target codes from 1. Sabotage offers the 19 codes 5 to 23, and the draft's
// code resets to the first of them. The colony choice lists only seat 1's colonies.
TEST_F(EspionageTest, TheTargetChoiceFollowsTheKindAndTheColoniesAreTheTargetSeats) {
  ShowSpyReportDialog(nullptr, 1);
  ClickOn(In(Report(), kSpyNewMissionId));
  std::vector<UiItem> targets = UiChoiceItems(In(Mission(), kSpyTargetChoiceId));
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets.front().key, 1);
  EXPECT_EQ(WinGetAdviceTopic(In(Mission(), kSpyTargetChoiceId)), 358);
  ASSERT_TRUE(UiChooseKey(In(Mission(), kSpyKindChoiceId), kSpySabotage));
  targets = UiChoiceItems(In(Mission(), kSpyTargetChoiceId));
  ASSERT_EQ(targets.size(), 19u);
  EXPECT_EQ(targets.front().key, 5);
  EXPECT_EQ(targets.back().key, 23);
  EXPECT_EQ(targets.back().text, GetString(GetSpyTargetText(23)));
  EXPECT_EQ(GetSpyDraft().code, 5);
  const std::vector<UiItem> colonies = UiChoiceItems(In(Mission(), kSpyColonyChoiceId));
  ASSERT_EQ(colonies.size(), 1u);
  EXPECT_EQ(colonies[0].key, kTargetColony);
}

// Seat 2 has no colonies, so a new mission opens the notice instead of the mission window and
// queues nothing.
TEST_F(EspionageTest, ATargetWithoutColoniesGetsTheNotice) {
  Meet(0, 2, 4);
  AddNamedSeat(2, "Cleo", 2);
  ShowSpyReportDialog(nullptr, 2);
  ClickOn(In(Report(), kSpyNewMissionId));
  EXPECT_EQ(Mission(), nullptr);
  ASSERT_NE(Open(kSpyNoticeId), nullptr);
  EXPECT_TRUE(Shows(Open(kSpyNoticeId), Text("SPD1")));
  EXPECT_TRUE(QueuedCommands().empty());
}

TEST_F(EspionageTest, ClosingTheMissionWindowReopensTheReportOfTheRememberedSeat) {
  ShowSpyReportDialog(nullptr, 1);
  ClickOn(In(Report(), kSpyNewMissionId));
  ASSERT_NE(Mission(), nullptr);
  EXPECT_EQ(Report(), nullptr) << "the mission window replaces the report";
  ClickOn(UiFindByText(Mission(), Text("CANC")));
  ASSERT_NE(Report(), nullptr);
  // The button's user field carries the remembered seat, 1.
  EXPECT_EQ(static_cast<Button*>(In(Report(), kSpyNewMissionId))->user, 1);
  EXPECT_EQ(ShowSpyReportDialog(nullptr, 0), 1) << "no relation toward the playing seat";
}

// The edit opened before the queue shifted must still find its own order by content. The other
// bodies stay unchanged, and only the last one's cost byte becomes 02.
TEST_F(EspionageTest, AnEditAfterTheQueueMovedChangesOnlyThatOrder) {
  ShowSpyReportDialog(nullptr, 1);
  IssueSetMotherFlag(0, 0);
  OrderMission(kSpySabotage);
  OrderMission(kSpySabotage);
  ClickOn(In(Report(), kSpyEditButtonBase + 2));
  ShiftQueue();
  const std::vector<QueuedCommand> before = QueuedCommands();
  ASSERT_TRUE(UiChooseKey(In(Mission(), kSpyKindChoiceId), kSpyEspionage));
  ClickOn(In(Mission(), kSpyOkId));
  const std::vector<QueuedCommand> after = QueuedCommands();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_EQ(after[i].body, before[i].body) << i;
  EXPECT_EQ(Hex(after.back().body), "01" "00050001" "00000000" "02" "00" "01");
  EXPECT_EQ(Gold(), 1000 - 50 - 2);
}

}  // namespace
