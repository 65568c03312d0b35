// Starting a battle from a record and writing its outcome back, on auto battles (two
// computer sides, no screen) begun from the battle table.
#include <gtest/gtest.h>

#include <cstring>

#include "app/frame.h"
#include "app/meeting_room.h"
#include "engine/random.h"
#include "mapview/battle_screen.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"

namespace {

// Every entry carries unit 100, and damage defaults to 0. A piece starts at strength minus damage,
// as the expectations below trace.
ArmyEntry Entry(uint8_t cls, int8_t strength, int8_t damage = 0) { return ArmyEntry{100, cls, strength, damage}; }

// Two computer sides; side A with the given army, side B with one foot piece of strength 2.
BattleRecord AutoRecord(std::initializer_list<ArmyEntry> army) {
  BattleRecord r{};
  r.status = kBattlePending;
  r.battleKind = 1;
  std::strcpy(r.a.title, "Column");
  std::strcpy(r.b.title, "Fort");
  for (const ArmyEntry& e : army) r.a.army[r.a.armyCount++] = e;
  r.b.army[0] = Entry(3, 2);
  r.b.armyCount = 1;
  // With both sides under computer control, BeginBattle picks an auto run with no screen mode, as
  // the first test checks.
  r.a.control = r.b.control = kControlComputer;
  r.a.node = 7;  // a computer side plays here
  return r;
}

// Begins the record as table battle 0.
void BeginFromTable(const BattleRecord& record) {
  // The table is set up again on every call, so a test may begin several battles in turn, as the
  // write-back loop does. Slot 0 is always the one used.
  BattleRecordsInit();
  PackBattle(record, GetBattleRecord(0));
  BeginBattle(0);
}

// Reads slot 0 back after EndBattle has written the outcome into it. A refused unpack fails the
// test but still returns the zeroed record.
BattleRecord TableRecord() {
  BattleRecord r{};
  EXPECT_TRUE(UnpackBattle(GetBattleRecord(0), &r));
  return r;
}

// Each test starts in no screen mode; one that leaves its battle begun has it ended, so that
// the next one begins its own.
class BattleStartTest : public ::testing::Test {
 protected:
  void SetUp() override { gGameMode = GameModeCallbacks{}; }
  void TearDown() override { EndBattle(); }
};

TEST_F(BattleStartTest, ArmyEntriesBecomePiecesOnTheHomeLines) {
  BeginFromTable(AutoRecord({Entry(0, 3, 3), Entry(5, 4, 1), Entry(4, 2, 5), Entry(9, 2), Entry(0x86, 3),
                             Entry(1, 0), Entry(2, -3, -5)}));
  ASSERT_EQ(BattleRunState(), kBattleAuto);
  EXPECT_EQ(GetGameMode(), 0) << "an auto battle enters no screen mode";
  EXPECT_EQ(CurrentBattleRecord()->a.node, 0u) << "a computer side plays at this machine";
  struct Expected {
    int32_t entry, cls, strength, initial, ally;
  };
  // Traced through the seven entries: entry 1 (strength 4, damage 1) gives a mounted piece of 3
  // out of 4. Entry 3's class 9 and entry 4's 0x86 both become foot, the latter as an ally.
  // Entries 0 (3 less 3), 2 (2 less 5), 5 (strength 0) and 6 (negative) give no piece, so piece 3
  // is side B's only entry and piece 4 an unused slot.
  const Expected expected[] = {{1, kMounted, 3, 4, 0}, {3, kFoot, 2, 2, 0}, {4, kFoot, 3, 3, 1}};
  for (int32_t i = 0; i < 3; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    EXPECT_EQ(q.side, 0) << i;
    EXPECT_EQ(q.entry, expected[i].entry) << i;
    EXPECT_EQ(q.cls, expected[i].cls) << i;
    EXPECT_EQ(q.strength, expected[i].strength) << i;
    EXPECT_EQ(q.initial, expected[i].initial) << i;
    EXPECT_EQ(q.ally, expected[i].ally) << i;
    EXPECT_EQ(q.position, kHomeLine0) << i;
  }
  EXPECT_EQ(GetBattlePiece(3)->side, 1);
  EXPECT_EQ(GetBattlePiece(3)->position, kHomeLine1);
  EXPECT_EQ(GetBattlePiece(4)->side, -1);
  EXPECT_EQ(BattleKind(), 1);
  EndBattle();
  const BattleRecord after = TableRecord();
  EXPECT_EQ(after.a.army[0].damage, 3) << "an entry without a piece keeps its damage";
  // Entry 1's piece lost nothing during the battle, so its damage stays 1. The damages 5 and -5
  // come back unchanged because those entries never had pieces.
  EXPECT_EQ(after.a.army[1].damage, 1);
  EXPECT_EQ(after.a.army[2].damage, 5);
  EXPECT_EQ(after.a.army[6].damage, -5);
}

TEST_F(BattleStartTest, AnArmyCountAbove40ReadsOnly40Entries) {
  BattleRecord& r = LocalBattleRecord;
  r = AutoRecord({});
  for (int32_t i = 0; i < kBattleArmyEntries; ++i) r.a.army[i] = Entry(0, 1);
  r.a.armyCount = 200;  // unpacking refuses this; the meeting room's record is used as it is
  r.b.armyCount = 200;
  r.b.army[1] = Entry(0, 1);
  gGameMode.mode = 0;
  // Index -1 begins the meeting room's LocalBattleRecord instead of a table slot.
  BeginBattle(-1);
  // Side A's count of 200 is read as 40 entries, all of strength 1. Side B reads 40 too, but only
  // entry 0 from AutoRecord and entry 1 have any strength, and zeroed entries give no piece, so it
  // fields 2.
  int32_t pieces[2] = {};
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const int8_t side = GetBattlePiece(i)->side;
    if (side == 0 || side == 1) ++pieces[side];
  }
  EXPECT_EQ(pieces[0], 40);
  EXPECT_EQ(pieces[1], 2);
  EXPECT_EQ(BattleRunState(), kBattleOnScreen) << "the local battle always runs on the screen";
}

TEST_F(BattleStartTest, AnAutoBattleEndsAtTheFirstStepWhenTheComputerGivesUp) {
  // AdvanceBattle returns 1 whenever no battle is running, both before this begin and after the
  // EndBattle below.
  EXPECT_EQ(AdvanceBattle(), 1) << "no battle";
  // Side A's strength 2 against 8 is a ratio of 25: the battle AI gives up at once.
  BattleRecord hopeless = AutoRecord({Entry(0, 2)});
  hopeless.b.army[0] = Entry(3, 8);
  BeginFromTable(hopeless);
  // The first step already returns the result 0x12, and since no turn was started, battleTurns is
  // written back as 0.
  EXPECT_EQ(AdvanceBattle(), 0x12);
  EndBattle();
  EXPECT_EQ(BattleRunState(), kBattleNone);
  EXPECT_EQ(CurrentBattleRecord(), nullptr);
  const BattleRecord after = TableRecord();
  EXPECT_EQ(after.status, int32_t(kBattleBWon));
  EXPECT_EQ(after.a.outcomeFlags, 1) << "side A withdrew";
  EXPECT_EQ(after.b.outcomeFlags, 0);
  EXPECT_EQ(after.battleTurns, 0);
  EXPECT_EQ(AdvanceBattle(), 1);
}

struct WriteBackCase {
  int32_t result;
  int32_t status;
  uint8_t outcomeA, outcomeB;
};

TEST_F(BattleStartTest, WriteBackTurnsTheResultIntoStatusAndOutcomes) {
  // The table pairs mirrored results: 0x12 and 0x21 swap the winner and the side that gets outcome
  // 1, as 0x06 and 0x09 do for outcome 2. The results 0x03, 0x00 and 0x3C leave the battle
  // undecided.
  const WriteBackCase cases[] = {
      {0x12, kBattleBWon, 1, 0}, {0x09, kBattleAWon, 0, 2}, {0x21, kBattleAWon, 0, 1},
      {0x06, kBattleBWon, 2, 0}, {0x03, kBattleUndecided, 0, 0}, {0x00, kBattleUndecided, 0, 0},
      {0x3C, kBattleUndecided, 3, 3},
  };
  for (const WriteBackCase& c : cases) {
    BeginFromTable(AutoRecord({Entry(0, 4, 1), Entry(5, 2)}));
    SetBattleResult(c.result);
    // Piece 0 starts at 3 (strength 4, damage 1) and is set to 1, so a damage of 4 - 1 = 3 is
    // written back. Piece 1 is taken off the field with position -1, and its entry's damage
    // becomes 0.
    BattleAction(kActStrength, 0, 1);
    BattleAction(kActPlace, 1, -1);
    // Two turn starts give the battleTurns of 2 that is checked below for every result.
    StartBattleTurn();
    StartBattleTurn();
    EndBattle();
    const BattleRecord after = TableRecord();
    EXPECT_EQ(after.status, c.status) << c.result;
    EXPECT_EQ(after.a.outcomeFlags, c.outcomeA) << c.result;
    EXPECT_EQ(after.b.outcomeFlags, c.outcomeB) << c.result;
    EXPECT_EQ(after.battleTurns, 2) << c.result;
    EXPECT_EQ(after.a.army[0].damage, 3) << "strength 4, one left";
    EXPECT_EQ(after.a.army[1].damage, 0) << "a piece that left the field survives";
  }
}

TEST_F(BattleStartTest, ASecondBeginIsIgnored) {
  BattleRecord other = AutoRecord({Entry(0, 3)});
  BeginFromTable(AutoRecord({Entry(0, 3), Entry(0, 3)}));
  PackBattle(other, GetBattleRecord(1));
  const int32_t faults = BattleFaults();
  BeginBattle(1);
  EXPECT_EQ(BattleIndex(), 0);
  EXPECT_EQ(BattleFaults(), faults + 1);
  // In the first battle side A has two entries, so piece 1 belongs to side A. Had the second
  // record been begun, piece 1 would be side B's single entry.
  EXPECT_EQ(GetBattlePiece(1)->side, 0) << "the first battle's pieces stay";
}

TEST_F(BattleStartTest, ABadIndexOrRecordBeginsNothing) {
  BattleRecordsInit();
  for (const int32_t index : {-2, 20, 1000}) {
    BeginBattle(index);
    EXPECT_EQ(CurrentBattleRecord(), nullptr) << index;
  }
  BattleRecord r = AutoRecord({Entry(0, 3)});
  PackBattle(r, GetBattleRecord(0));
  // An army count of 41, one above the 40 entries a side reads, is written straight into the
  // packed bytes so that unpacking refuses the record and nothing begins.
  GetBattleRecord(0)[kBattleSideAOffset + kSideArmyCountOffset] = 41;
  BeginBattle(0);
  EXPECT_EQ(CurrentBattleRecord(), nullptr);
}

TEST_F(BattleStartTest, ArmySpriteSets) {
  // Sets 0, 1, 4 and 5 map to themselves and 7 maps to 5. Sets 6 and 8, and the out-of-range -1
  // and 255, fall back to 0.
  const int32_t cases[][2] = {{0, 0}, {1, 1}, {4, 4}, {5, 5}, {6, 0}, {7, 5}, {8, 0}, {-1, 0}, {255, 0}};
  for (const auto& c : cases) EXPECT_EQ(ArmySpriteSet(c[0]), c[1]) << c[0];
}

}  // namespace
