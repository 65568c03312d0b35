// Terrain yields: the cell scans of crops, wood, gold and metal, the resources and difficulty
// scaling, the natives' gold floor and the rank bonus of a colony's leading branch.
#include "colony_fixture.h"

namespace {
constexpr int8_t kWeights[8] = {1, 2, 4, 8, 16, 32, 64, -100};

class TerrainYieldTest : public ColonyTest {
 protected:
  void SetUp() override {
    ColonyTest::SetUp();
    for (int32_t row : {2, 4, 5})
      for (int32_t i = 0; i < 8; ++i) gModifierTable[row][i] = kWeights[i];
    for (int32_t type = 0; type < kBuildingTypeCount; ++type) Footprint(type, 1, 1);
  }
  static void Cell(int32_t x, int32_t y, int32_t cls, int32_t variant, int32_t shape = 0) {
    SetCellTerrain(cls | variant << 3, x, y);
    SetCellShape(shape, x, y);
  }
  // Around (50, 50): every counter once in the inner ring, an extra ocean cell two cells out,
  // an extra river cell three cells out, and two sloped cells.
  static void LayOutTheTestGround() {
    Cell(49, 49, 1, 3);     // ocean, whatever its variant
    Cell(50, 49, 2, 0);     // inland water: a river cell for crops only
    Cell(51, 49, 3, 0, 5);  // river, sloped
    Cell(49, 50, 6, 3, 5);  // highland: its slope does not count
    Cell(50, 50, 4, 3);
    Cell(51, 50, 4, 2);
    Cell(49, 51, 4, 1);
    Cell(50, 51, 4, 6);
    Cell(51, 51, 4, 5);
    Cell(52, 52, 1, 0);     // within the wood and mine borders
    Cell(47, 47, 3, 0);     // within the mine border only
    Cell(53, 53, 0, 0, 2);  // sloped, nothing else
  }
};

TEST(TerrainScaling, ResourcesScaleHalvesGoodSitesAndDoublesBadOnes) {
  struct Case {
    int32_t setting, v, scaled;
  };
  const Case cases[] = {{0, -30, -60}, {0, 30, 15}, {1, -30, -40}, {1, 30, 22}, {2, -30, -30},
                        {3, 30, 30},   {0, 0, 0},   {0, -1, -2},   {1, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleByResourcesFor(c.v, c.setting), c.scaled) << c.setting << " " << c.v;
    SetResourcesSetting(c.setting);
    EXPECT_EQ(ScaleByResources(c.v), c.scaled);
  }
  SetResourcesSetting(-1);  // read as unsigned: no scaling
  EXPECT_EQ(ScaleByResources(-30), -30);
}

TEST(TerrainScaling, DifficultyRaisesAndLowersComputerModifiers) {
  struct Case {
    int32_t m, difficulty, scaled;
  };
  const Case cases[] = {{50, 0, 20}, {50, 4, 140}, {50, 1, 50}, {0, 3, 40},
                        {-100, 2, -100}, {-50, 0, -60}, {7, 5, 7}};
  for (const Case& c : cases)
    EXPECT_EQ(ScaleForDifficulty(c.m, c.difficulty), c.scaled) << c.m << " " << c.difficulty;
}

TEST(TerrainScaling, RankBonusPaysTheLeadingBranchByItsMargin) {
  struct Case {
    int32_t crops, gold, metal, wood, type, bonus;
  };
  const Case cases[] = {
      {5, 0, 0, 0, 2, 20},   // crops weigh 4 x levels: margin 20
      {0, 30, 10, 0, 3, 30}, // gold and metal together, margin 40
      {0, 30, 10, 0, 4, 30}, // metal shares the branch's bonus
      {0, 60, 0, 0, 3, 35},
      {0, 250, 0, 0, 3, 39}, // never 40
      {2, 8, 0, 0, 3, 0},    // a tie: the later branch is second, margin 0
      {2, 8, 0, 0, 2, 0},
      {0, 0, 0, 20, 5, 20},
      {0, 0, 0, 20, 2, 0},   // not the leader
      {1, 1, 0, 0, 3, 0},    // crops 4 leads gold 1: margin 3 for crops only
      {1, 1, 0, 0, 2, 3},
      {0, 0, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    int32_t sums[kBuildingTypeCount] = {};
    sums[2] = c.crops;
    sums[3] = c.gold;
    sums[4] = c.metal;
    sums[5] = c.wood;
    EXPECT_EQ(RankBonusFor(c.type, sums), c.bonus)
        << c.crops << " " << c.gold << " " << c.metal << " " << c.wood << " type " << c.type;
  }
}

TEST_F(TerrainYieldTest, CropsAndWoodCountEachCellOnceByTheFirstRuleThatFits) {
  LayOutTheTestGround();
  // Crops: A 1, B 2 (inland water and river), C..H 1 each, border 1.
  EXPECT_EQ(ComputeTerrainYield(50, 50, 2, 0), 1 + 2 * 2 + 4 + 8 + 16 + 32 + 64 - 100);
  // Wood: A 2 (border 2), B 1, the inland water cell counts by its variant 0: nothing.
  EXPECT_EQ(ComputeTerrainYield(50, 50, 5, 0), 2 + 2 + 4 + 8 + 16 + 32 + 64 - 100);
  SetResourcesSetting(0);
  EXPECT_EQ(ComputeTerrainYield(50, 50, 2, 0), 29 / 2);
}

TEST_F(TerrainYieldTest, MinesCountClassAndVariantAndNeedHighland) {
  LayOutTheTestGround();
  // A 2 (ocean cells), B' = min(B 2, F 1) = 1, C 3 (the ocean and highland cells' variants
  // count too), D, E, F, G, H 1 each, S 2 sloped cells that are not highland.
  const int32_t sum = 2 * 1 + 1 * 2 + 3 * 4 + 8 + 16 + 32 + 64 - 100 + 2;
  EXPECT_EQ(ComputeTerrainYield(50, 50, 4, 0), sum);
  EXPECT_EQ(ComputeTerrainYield(50, 50, 3, 0), sum - 100);

  // The same ground without its highland cell: gold yields site yield - 100, metal keeps its
  // base output.
  Cell(49, 50, 4, 0);
  EXPECT_EQ(ComputeTerrainYield(50, 50, 3, 0), -100);
  EXPECT_EQ(ComputeTerrainYield(50, 50, 4, 0), 0);
  EXPECT_EQ(ComputeTerrainYield(50, 50, 6, 0), 0);  // goods: site yield alone
  EXPECT_EQ(ComputeTerrainYield(50, 50, 7, 0), 0);
}

TEST_F(TerrainYieldTest, RowAndColumnZeroNeverCount) {
  Cell(0, 1, 6, 0);
  Cell(1, 0, 6, 0);
  Cell(0, 0, 6, 0);
  EXPECT_EQ(ComputeTerrainYield(1, 1, 3, 0), -100);
  Cell(2, 1, 6, 0);
  EXPECT_EQ(ComputeTerrainYield(1, 1, 3, 0), 32 - 100);
  EXPECT_EQ(ComputeTerrainYield(255, 255, 4, 0), 0);  // the scan stops at the map's edge
}

TEST_F(TerrainYieldTest, NativeGoldNeverFallsBelowNinety) {
  AddSeat(3, kNativeNation);
  AddSeat(4, 1);
  EXPECT_EQ(ComputeTerrainYield(100, 100, 3, 3), kNativeGoldFloor);
  EXPECT_EQ(ComputeTerrainYield(100, 100, 3, 4), -100);
  EXPECT_EQ(ComputeTerrainYield(100, 100, 3, -1), -100);

  Row(3, 1).output[kGold] = 10;
  CopyRowsToNativeTable();
  Colony* colony = MakeColony(IdOf(3, 1), 3, 100, 100);
  Building* mine = AddBuilding(colony, IdOf(3, 5), 3, 1, 101, 101);
  EXPECT_EQ(mine->GetGoldTerrainModifier(), kNativeGoldFloor);
  EXPECT_EQ(mine->GetOutputX100(kGold), 10 * 10);
}

TEST_F(TerrainYieldTest, BuildingModifiersAddTheirColonysRankBonus) {
  Colony* colony = MakeColony(IdOf(0, 1), 0, 150, 150);
  Building* farm = AddBuilding(colony, IdOf(0, 5), 2, 3, 152, 150);  // crops 12
  Building* mine = AddBuilding(colony, IdOf(0, 6), 4, 1, 150, 152);  // gold and metal 1
  EXPECT_EQ(ComputeRankBonus(farm), 11);
  EXPECT_EQ(farm->GetCropsTerrainModifier(), 11);
  EXPECT_EQ(farm->GetTerrainModifier(kCrops), 11);
  EXPECT_EQ(farm->GetMetalTerrainModifier(), 0);
  EXPECT_EQ(mine->GetMetalTerrainModifier(), 0);
  EXPECT_EQ(farm->GetTerrainYield(), 0);  // without the colony's bonus

  // A second farm changes the sums at once: nothing is cached between questions.
  AddBuilding(colony, IdOf(0, 7), 2, 1, 154, 150);
  EXPECT_EQ(ComputeRankBonus(farm), 15);

  Building loose;
  EXPECT_EQ(ComputeRankBonus(&loose), 0);
}
}  // namespace
