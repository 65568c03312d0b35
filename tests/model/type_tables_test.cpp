/*
 * Tests the unit and building type tables: lookup by key, which table an owner reads, commodity
 * index ranges, movement scaling by setting and nation, and the debug switches that change values,
 * along with a few rules helpers. The fixture writes its own rows into every table, rebuilds the
 * indexes, registers three seats and opens a game of type 3 with default settings plus movement 1.
 * Each expected number follows from those rows.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/debug_switches.h"
#include "model/game_settings.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/type_tables.h"
#include "tests/support/open_game.h"

namespace {
constexpr int kSeatEuropean = 0;  // nation 0
constexpr int kSeatFast = 1;      // nation 3
constexpr int kSeatNative = 2;    // nation 5

// Small tables: the European rows cost 7 of each commodity, the native rows 100 + row.
class TypeTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTypeTables();
    // Unit rows run class by class with levels 1..5, so a row is class * 5 + level - 1: class 6
    // level 5 is row 34, class 1 level 2 row 6. Building rows are type * kBuildingLevelCount +
    // level; the expected 59 for type 11 level 4 matches five levels a type.
    for (int t = 0; t < kTableCount; ++t) {
      int row = 0;
      for (int c = 0; c < kUnitClassCount; ++c) {
        for (int l = 1; l <= 5; ++l, ++row) {
          UnitType& u = gUnitTypes[t][row];
          u.unitClass = c;
          u.level = l;
          // Native rows cost 100 + row, so row 6 costs 106, which tells the tables apart in a
          // result.
          for (int& cost : u.cost) cost = t == kEuropeanTable ? 7 : 100 + row;
          u.moveAllowance = t == kEuropeanTable ? 1000 : 2000;
        }
      }
      row = 0;
      for (int type = 0; type < kBuildingTypeCount; ++type) {
        for (int l = 0; l < kBuildingLevelCount; ++l, ++row) {
          BuildingType& b = gBuildingTypeTables[t][row];
          b.type = type;
          b.level = l;
          for (int c = 0; c < 5; ++c) {
            b.cost[c] = t == kEuropeanTable ? 7 : 70;
            b.output[c] = t == kEuropeanTable ? 3 : 30;
            b.upkeep[c] = t == kEuropeanTable ? 1 : 10;
          }
          b.housing = t == kEuropeanTable ? 50 : 500;
          b.jobs = t == kEuropeanTable ? 20 : 200;
        }
      }
    }
    RebuildTypeIndexes();
    ResetPlayers();
    Register(kSeatEuropean, 0, kPlayerHuman);
    Register(kSeatFast, 3, kPlayerHuman);
    Register(kSeatNative, kNativeNation, kPlayerComputer);
    LiveSettings() = LiveGameSettings{};
    LiveSettings().movement = 1;
    OpenGameOfType(3);
    SetCurrentSetupScreen(0);
    gDebugSwitches = DebugSwitches{};
  }
  void Register(int id, int nation, int type) {
    PlayerRecord r{};
    r.id = uint8_t(id);
    r.nation = uint8_t(nation);
    r.type = uint8_t(type);
    RegisterPlayer(&r);
  }
  // Turns one switch on in the program's list without knowing its code.
  void SwitchOn(int index) {
    // firstUse is cleared before the value is set at the list index, so the switch is picked up by
    // position alone.
    gDebugSwitches.firstUse = 0;
    gDebugSwitches.value[index] = 1;
  }
};

// Keys the fixture never wrote are absent: class 7, levels 0 and 200, building type 12 and level
// -1. Setting row 0's level to 9 without a rebuild still moves its match from level 1 to level 9.
TEST_F(TypeTablesTest, LookupsFindRowsByKey) {
  EXPECT_EQ(FindUnitType(0, 1), 0);
  EXPECT_EQ(FindUnitType(6, 5), 34);
  EXPECT_EQ(FindUnitType(0, 0), -1);
  EXPECT_EQ(FindUnitType(7, 1), -1);
  EXPECT_EQ(FindUnitType(3, 200), -1);
  EXPECT_EQ(FindBuildingType(11, 4), 59);
  EXPECT_EQ(FindBuildingType(12, 0), -1);
  EXPECT_EQ(FindBuildingType(0, -1), -1);
  // A row written without rebuilding the indexes is still found.
  gUnitTypes[kEuropeanTable][0].level = 9;
  EXPECT_EQ(FindUnitType(0, 9), 0);
  EXPECT_EQ(FindUnitType(0, 1), -1);
}

// After native row 6 is changed to level 8 and the indexes rebuilt, key (1, 2) is missing only for
// the native seat, whose cost then reads 0. Villages read the native table too.
TEST_F(TypeTablesTest, NativeSeatsAndVillagesReadTheNativeTables) {
  EXPECT_EQ(UnitTypeCost(kSeatNative, 1, 2, kGold), 106);
  EXPECT_EQ(UnitTypePopulationCost(kSeatNative, 1, 2), 106);
  EXPECT_EQ(UnitTypeCost(kSeatEuropean, 1, 2, kGold), 7);
  // A key that only the European table holds is absent for a native seat.
  gUnitTypes[kNativeTable][6].level = 8;
  RebuildTypeIndexes();
  EXPECT_EQ(FindUnitTypeFor(kSeatNative, 1, 2), -1);
  EXPECT_EQ(UnitTypeCost(kSeatNative, 1, 2, kGold), 0);
  EXPECT_EQ(FindUnitTypeFor(kSeatNative, 1, 8), 6);
  EXPECT_EQ(BuildingTypeOutput(kNativeVillageOwner, 2, 1, kCrops), 30);
  EXPECT_EQ(BuildingTypeCost(kSeatNative, 2, 1, kWood), 70);
  EXPECT_EQ(BuildingTypeHousing(kSeatNative, 8, 2), 500);
  EXPECT_EQ(BuildingTypeJobs(kNativeVillageOwner, 8, 2), 200);
  EXPECT_EQ(BuildingTypeUpkeep(kSeatEuropean, 8, 2, kMetal), 1);
  // An owner without a seat reads the European table.
  EXPECT_EQ(BuildingTypeCost(kMotherCountryOwner, 2, 1, kWood), 7);
}

// Unit costs accept commodities 0..5, building costs and output only 0..4; any other index gives
// 0. Output is 3 wherever the building cost is valid.
TEST_F(TypeTablesTest, CommodityIndexRanges) {
  struct Case {
    int commodity;
    int unitCost, buildingCost;
  } cases[] = {{-1, 0, 0}, {0, 7, 7}, {4, 7, 7}, {5, 7, 0}, {6, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(UnitTypeCost(kSeatEuropean, 3, 1, c.commodity), c.unitCost) << c.commodity;
    EXPECT_EQ(BuildingTypeCost(kSeatEuropean, 3, 1, c.commodity), c.buildingCost) << c.commodity;
    EXPECT_EQ(BuildingTypeOutput(kSeatEuropean, 3, 1, c.commodity), c.buildingCost ? 3 : 0);
  }
  EXPECT_EQ(UnitTypeCost(kSeatEuropean, 3, 0, kGold), 0);  // absent type
  EXPECT_EQ(BuildingTypeOutput(kSeatEuropean, 3, 7, kGold), 0);
}

// The European row allows 1000. Settings 0..3 give 700, 1000, 1500 and 1800, and the nation-3 seat
// sits one step higher, up to 1800 at setting 2; at setting 3 it gets 1000. The native row's 2000
// becomes 1400 at setting 0.
TEST_F(TypeTablesTest, MovementSettingAndNationScaleAllowance) {
  struct Case {
    int16_t setting;
    int seat;
    int32_t allowance;
  } cases[] = {
      {0, kSeatEuropean, 700},  {1, kSeatEuropean, 1000}, {2, kSeatEuropean, 1500},
      {0, kSeatFast, 1000},     {1, kSeatFast, 1500},     {2, kSeatFast, 1800},
      {3, kSeatFast, 1000},  // step 4: unchanged
      {3, kSeatEuropean, 1800}, {0, kSeatNative, 1400},
  };
  for (const Case& c : cases) {
    LiveSettings().movement = c.setting;
    EXPECT_EQ(UnitTypeMoveAllowance(c.seat, 3, 1), c.allowance) << c.setting << " " << c.seat;
  }
  // 9 scaled at setting 0 is 6.3, kept as 6; -9 at setting 2 is -13.5, kept as -13.
  EXPECT_EQ(ScaleMoveAllowance(9, 0), 6);  // truncates
  EXPECT_EQ(ScaleMoveAllowance(-9, 2), -13);
}

// Cheap units and cheap buildings turn 7 into 3, double output turns 3 into 6, and upkeep stays 1.
// The move boost adds 20000, giving 21000 for a row of 1000 and 20000 for an absent type.
TEST_F(TypeTablesTest, DebugSwitchesBendCostsOutputAndMovement) {
  SwitchOn(kDebugCheapUnits);
  EXPECT_EQ(UnitTypeCost(kSeatEuropean, 3, 1, kGold), 3);
  EXPECT_EQ(UnitTypeCost(kSeatEuropean, 3, 1, kPopulationCostIndex), 3);
  SwitchOn(kDebugCheapBuildings);
  SwitchOn(kDebugDoubleOutput);
  EXPECT_EQ(BuildingTypeCost(kSeatEuropean, 3, 1, kGold), 3);
  EXPECT_EQ(BuildingTypeOutput(kSeatEuropean, 3, 1, kGold), 6);
  EXPECT_EQ(BuildingTypeUpkeep(kSeatEuropean, 3, 1, kGold), 1);
  SwitchOn(kDebugMoveBoost);
  EXPECT_EQ(UnitTypeMoveAllowance(kSeatEuropean, 3, 1), 21000);
  EXPECT_EQ(UnitTypeMoveAllowance(kSeatEuropean, 3, 0), 20000);  // absent type too
  // The villages never see them.
  EXPECT_EQ(BuildingTypeOutput(kNativeVillageOwner, 3, 1, kGold), 30);
  EXPECT_EQ(BuildingTypeCost(kNativeVillageOwner, 3, 1, kGold), 70);
  // Outside a game of type 3 nothing bends.
  OpenGameOfType(4);
  EXPECT_EQ(UnitTypeCost(kSeatEuropean, 3, 1, kGold), 7);
  EXPECT_EQ(UnitTypeMoveAllowance(kSeatEuropean, 3, 1), 1000);
}

// Inputs below 8 give 0, 60 gives 99, and anything from 100 up gives 100.
TEST(RulesHelpersTest, PercentCurve) {
  const int32_t cases[][2] = {{-50, 0}, {0, 0},   {7, 0},   {8, 10},  {10, 19},  {12, 28},
                              {16, 43}, {20, 55}, {30, 75}, {40, 87}, {60, 99},  {100, 100},
                              {INT32_MAX, 100}};
  for (const auto& c : cases) EXPECT_EQ(PercentCurve(c[0]), c[1]) << c[0];
}

// HalfMinusFive never goes below 0: 31 gives 15 - 5 = 10, and 12 gives 1. Of classes 0..7, only 0
// and 6 count as carriers.
TEST(RulesHelpersTest, HalfMinusFiveAndCarriers) {
  const int32_t half[][2] = {{-20, 0}, {10, 0}, {11, 0}, {12, 1}, {31, 10}};
  for (const auto& c : half) EXPECT_EQ(HalfMinusFive(c[0]), c[1]) << c[0];
  const int32_t carriers[] = {1, 0, 0, 0, 0, 0, 1, 0};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(IsCarrierClass(c), carriers[c]) << c;
}
}  // namespace
