// The training window over a colony's training building, driven by clicks: the skill rows,
// the gold budget that freezes the amounts, the natives' missing artillery rows and the
// settings command it sends.
#include "dialogs/training.h"

#include <gtest/gtest.h>

#include "engine/byte_order.h"
#include "engine/choice_controls.h"
#include "engine/spinner.h"
#include "model/colony_commands.h"
#include "model/players.h"
#include "tests/dialogs/object_windows_fixture.h"

namespace {

// Seat 0's colony holds 500 in its first stock, the gold the amounts are held to, and one training
// building stands on it.
class TrainingWindowTest : public ObjectWindowTest {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    colony_ = AddColonyAt(kColonyId, 0, kSite, kSite, 2, {500, 0, 0, 0, 0});
    building_ = static_cast<TrainingBuilding*>(AddBuildingAt(kColonyId + 0x10, colony_, kTrainingType, 1, kSite + 3,
                                                             kSite + 3));
  }
  static Window* Win() { return UiWindow(kTrainingWindowId); }
  static WindowObject* At(int32_t id) { return Control(Win(), id); }
  static NumberSpinner* Amount(int32_t id) { return dynamic_cast<NumberSpinner*>(At(id)); }
  static int32_t Mode(int32_t id) { return WinChoiceKey(dynamic_cast<DropDown*>(At(id))); }
  // Clicks the spinner's up (or down) arrow once.
  static void Spin(int32_t id, bool up) {
    NumberSpinner* s = Amount(id);
    ASSERT_NE(s, nullptr) << id;
    // Steps the UI once, then clicks the centre of the arrow's screen rect, so the click goes
    // through the spinner's own input handling.
    UiStep();
    const Rect arrow = WinRectToScreen(s, up ? s->upArrow : s->downArrow);
    UiClick((arrow.x1 + arrow.x2) / 2, (arrow.y1 + arrow.y2) / 2);
  }
  Colony* colony_ = nullptr;
  TrainingBuilding* building_ = nullptr;
};

// Seven amount rows, three for each group and one for ships, in the order of the seven modes below
// and of the amounts in the settings command.
constexpr int32_t kAllAmounts[7] = {kTrainingAmountAId, kTrainingAmountAId + 1, kTrainingAmountAId + 2,
                                    kTrainingAmountBId, kTrainingAmountBId + 1, kTrainingAmountBId + 2,
                                    kTrainingShipAmountId};
constexpr int32_t kAllModes[7] = {kTrainingModeAId, kTrainingModeAId + 1, kTrainingModeAId + 2,
                                  kTrainingModeBId, kTrainingModeBId + 1, kTrainingModeBId + 2,
                                  kTrainingShipModeId};

TEST_F(TrainingWindowTest, ASkillAtItsTopLevelShowsItAndItsAmountStaysAtZero) {
  GetPlayerEconomy(0)->skillLevel[1] = 9;  // artillery's first skill: no next threshold
  GetPlayerEconomy(0)->skillPoints[1] = 12;
  GetPlayerEconomy(0)->skillLevel[0] = 2;
  GetPlayerEconomy(0)->skillPoints[0] = 40;
  building_->groupA[1] = 70;
  ShowTrainingDialog(building_->GetId());
  ASSERT_NE(Win(), nullptr);
  // A top-level skill shows its points against 999999 instead of a next threshold.
  EXPECT_TRUE(HasLabel(Win(), "ATHi(12,999999)")) << UiDump(Win());
  EXPECT_TRUE(HasLabel(Win(), "40/7000"));
  // Its stored 70 is shown as 0 and stays at 0 however it is spun.
  NumberSpinner* top = Amount(kTrainingAmountAId + 1);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->value, 0);
  EXPECT_FALSE(UiEnabled(top));
  Spin(kTrainingAmountAId + 1, true);
  EXPECT_EQ(top->value, 0);
  EXPECT_TRUE(UiEnabled(At(kTrainingAmountAId))) << "the other skills take gold";
}

TEST_F(TrainingWindowTest, AmountsOverTheGoldFreezeEveryAmountAndSwitchEveryModeOff) {
  building_->groupA[0] = 300;
  building_->groupB[2] = 210;  // 510 against 500 gold
  building_->modes[0] = 1;
  building_->shipMode = 0;
  ShowTrainingDialog(building_->GetId());
  ASSERT_NE(Win(), nullptr);
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // Over budget, every amount's max equals its value, so no spinner can rise.
    EXPECT_EQ(UiSpinner(At(kAllAmounts[i])).max, UiSpinner(At(kAllAmounts[i])).value);
    EXPECT_EQ(Mode(kAllModes[i]), TrainingBuilding::kModeOff);
    EXPECT_FALSE(UiEnabled(At(kAllModes[i])));
  }
  Spin(kTrainingAmountBId + 2, false);  // 500: within the gold again
  // One click steps the amount by 10.
  EXPECT_EQ(Amount(kTrainingAmountBId + 2)->value, 200);
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(UiSpinner(At(kAllAmounts[i])).max, UiSpinner(At(kAllAmounts[i])).value) << "nothing left over";
    EXPECT_TRUE(UiEnabled(At(kAllModes[i])));
  }
  Spin(kTrainingAmountAId, false);  // 490: ten to spare
  // 490 leaves 10 spare, so each max is its value plus 10: 0 + 10 for ships, 290 + 10 for the
  // first amount.
  EXPECT_EQ(UiSpinner(At(kTrainingShipAmountId)).max, 10);
  EXPECT_EQ(UiSpinner(At(kTrainingAmountAId)).max, 300);
  Spin(kTrainingShipAmountId, true);
  Spin(kTrainingShipAmountId, true);  // held at the gold: the spinner stops at its maximum
  EXPECT_EQ(Amount(kTrainingShipAmountId)->value, 10);
  EXPECT_TRUE(UiEnabled(At(kTrainingShipModeId)));
}

TEST_F(TrainingWindowTest, ApplyQueuesTheSettingsAndReplacesAnEarlierOne) {
  building_->groupA[2] = 40;
  building_->modes[2] = 1;
  ShowTrainingDialog(building_->GetId());
  ASSERT_NE(Win(), nullptr);
  Spin(kTrainingAmountAId, true);  // infantry 10
  ASSERT_TRUE(UiChooseKey(At(kTrainingModeAId), 0));
  Spin(kTrainingShipAmountId, true);
  ASSERT_TRUE(UiChooseKey(At(kTrainingShipModeId), 1));
  // "ATHn" applies the settings; Frame lets the window close.
  UiClickOn(UiFindByText(Win(), "ATHn"));
  Frame();
  EXPECT_EQ(Win(), nullptr);
  // Kind 40 is the training settings command.
  ASSERT_EQ(OfKind(40).size(), 1u);
  // Building id, then modes 0 2 1 / 2 2 2 / 1, then the amounts 10 0 40 / 0 0 0 / 10.
  EXPECT_EQ(Hex(OfKind(40)[0].body),
            "10050000"
            "000201020202"
            "01"
            "0a000000" "00000000" "28000000"
            "00000000" "00000000" "00000000"
            "0a000000");
  // Applying also writes the settings into the building itself.
  EXPECT_EQ(building_->groupA[0], 10);
  EXPECT_EQ(building_->modes[0], 0);
  EXPECT_EQ(building_->shipMode, 1);
  EXPECT_EQ(building_->lastAmount, 10);

  ShowTrainingDialog(building_->GetId());
  EXPECT_EQ(Amount(kTrainingAmountAId)->value, 10) << "the window opens on the stored settings";
  Spin(kTrainingAmountAId, true);
  UiClickOn(UiFindByText(Win(), "ATHn"));
  Frame();
  // A second apply replaces the queued command instead of adding one; its first amount, at byte 11
  // after four id bytes and seven mode bytes, is now 20.
  ASSERT_EQ(OfKind(40).size(), 1u);
  EXPECT_EQ(GetLeS32(OfKind(40)[0].body.data() + 11), 20) << "the newer settings";
}

TEST_F(TrainingWindowTest, TheNativesTrainNoArtilleryAndSendItOff) {
  FindPlayer(0)->nation = 5;
  building_->groupA[1] = 90;
  building_->modes[1] = 1;
  ShowTrainingDialog(building_->GetId());
  ASSERT_NE(Win(), nullptr);
  // With nation 5 the artillery rows, the second of each group, are not built at all.
  for (int32_t id : {kTrainingAmountAId + 1, kTrainingModeAId + 1, kTrainingAmountBId + 1, kTrainingModeBId + 1})
    EXPECT_EQ(At(id), nullptr) << id;
  int32_t classRows = 0;
  for (const std::string& l : Labels(Win())) classRows += l == "Auld" || l == "Aulf";
  EXPECT_EQ(classRows, 4) << "two rows a skill";
  UiClickOn(UiFindByText(Win(), "ATHn"));
  Frame();
  ASSERT_EQ(OfKind(40).size(), 1u);
  const std::vector<uint8_t> body = OfKind(40)[0].body;
  // Modes start at byte 4, so 4 + 1 and 4 + 4 are the second row of each group; amounts start at
  // 11, four bytes each, so + 4 and + 16 are those rows' amounts. The stored 90 goes out as 0.
  EXPECT_EQ(body[4 + 1], TrainingBuilding::kModeOff);
  EXPECT_EQ(body[4 + 4], TrainingBuilding::kModeOff);
  EXPECT_EQ(GetLeS32(body.data() + 4 + 7 + 4), 0);
  EXPECT_EQ(GetLeS32(body.data() + 4 + 7 + 16), 0);
}

TEST_F(TrainingWindowTest, WithoutItsColonyNothingOpens) {
  Building* lone = Add<TrainingBuilding>(kKindBuilding, 0x777, 0, Cell(kSite), Cell(kSite));
  lone->type = kTrainingType;
  // Neither a building without its colony nor an unknown id opens the window.
  ShowTrainingDialog(lone->GetId());
  ShowTrainingDialog(0x778);
  EXPECT_EQ(Win(), nullptr);
}

}  // namespace
