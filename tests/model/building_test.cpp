// Buildings: housing and jobs and their gains, outputs and upkeep by commodity, the cell
// lookup over footprints, and destruction.
#include "colony_fixture.h"

namespace {
class BuildingTest : public ColonyTest {
 protected:
  // Every level of the three types gets housing and jobs from its type and level. This lets a gain
  // be read as the difference between two rows.
  void SetUp() override {
    ColonyTest::SetUp();
    for (int32_t type : {kCityCenterType, kHousingType, 2}) {
      for (int32_t level = 0; level < kBuildingLevelCount; ++level) {
        BuildingType& r = Row(type, level);
        r.housing = 100 * (level + 1) + type;  // 100, 200, ... plus the type
        r.jobs = 10 * (level + 1) * (level + 1);  // 10, 40, 90, 160, 250
      }
    }
  }
};

TEST_F(BuildingTest, GainsFollowTheLevelTheUpgradeAndTheColony) {
  struct Case {
    int32_t type, level;
    uint8_t flags;
    int32_t colonyLevel;
    int32_t housingGain, jobsGain, housing;
  };
  // Gains are the next row minus this one. For level 0, jobs are 40-10=30 and housing is
  // 208-108=100. At level 2 with an upgrade waiting, jobs are 160-90=70 and housing is
  // 408-308=100. With a colony below level 1, GetHousing gives 208, the level-1 row. Type 2 gains
  // jobs but no housing.
  const Case cases[] = {
      {kHousingType, 0, 0, 1, 100, 30, 108},                       // level 0: its own row
      {kHousingType, 2, kBuildingUpgradeWaiting, 1, 100, 70, 308},
      {kHousingType, 2, 0, 1, 0, 0, 308},                          // nothing waiting
      {kHousingType, 4, kBuildingUpgradeWaiting, 1, 0, 0, 508},    // no level 5
      {kHousingType, 0, 0, 0, 0, 30, 208},                         // colony below level 1
      {2, 0, 0, 1, 0, 30, 102},                                    // housing gain: type 8 only
  };
  // Ids advance by 10 per case, and each building sits at its colony's id plus 3. This keeps every
  // case's things distinct while earlier colonies remain.
  ThingId next = IdOf(0, 1);
  for (const Case& c : cases) {
    Colony* colony = MakeColony(next, 0, 20, 20, c.colonyLevel);
    Building* b = AddBuilding(colony, next + 3, c.type, c.level, 22, 22);
    b->buildingFlags = c.flags;
    next += 10;
    EXPECT_EQ(b->GetHousingGain(), c.housingGain) << c.type << " " << c.level;
    EXPECT_EQ(b->GetBuildingJobsGain(), c.jobsGain) << c.type << " " << c.level;
    EXPECT_EQ(b->GetHousing(), c.housing) << c.type << " " << c.level;
    // Jobs always come from the building's own level row, whatever the flags or colony level.
    // Level 4 gives 10*5*5=250.
    EXPECT_EQ(b->GetBuildingJobs(), 10 * (c.level + 1) * (c.level + 1));
    EXPECT_EQ(b->IsUpgrading(), c.flags ? 1 : 0);
  }
}

TEST_F(BuildingTest, OutputsAndUpkeepsAnswerOnlyForTheFiveCommodities) {
  // Type 9 level 2 gets outputs 3..7 and upkeeps 20..24, one per commodity index. The named
  // getters below show gold at index 0 through crops at index 4.
  BuildingType& r = Row(9, 2);
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    r.output[c] = 3 + c;
    r.upkeep[c] = 20 + c;
  }
  Colony* colony = MakeColony(IdOf(0, 1), 0, 20, 20);
  Building* b = AddBuilding(colony, IdOf(0, 9), 9, 2, 22, 22);
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    EXPECT_EQ(b->GetOutputX100(c), (3 + c) * 100);  // no formula for type 9: modifier 0
    EXPECT_EQ(b->GetOutput(c), 3 + c);
    EXPECT_EQ(b->GetUpkeep(c), 20 + c);
  }
  EXPECT_EQ(b->GetGoldOutput(), 3);
  EXPECT_EQ(b->GetMetalOutput(), 4);
  EXPECT_EQ(b->GetGoodsOutput(), 5);
  EXPECT_EQ(b->GetWoodOutput(), 6);
  EXPECT_EQ(b->GetCropsOutput(), 7);
  EXPECT_EQ(b->GetGoldUpkeep(), 20);
  EXPECT_EQ(b->GetCropsUpkeep(), 24);
  // Index 5 is one past the last commodity, and -1 is below the first. All four getters answer 0
  // rather than reading the rows.
  for (int32_t bad : {5, -1}) {
    EXPECT_EQ(b->GetOutput(bad), 0);
    EXPECT_EQ(b->GetOutputX100(bad), 0);
    EXPECT_EQ(b->GetUpkeep(bad), 0);
    EXPECT_EQ(b->GetTerrainModifier(bad), 0);
  }
}

// At difficulty 4 the computer seat's building gets a modifier of 60 for gold and crops, so the
// x100 output is 10*(100+60)=1600. The human's stays at 0. The modifier is read from LiveSettings
// at call time: after difficulty is set to 0, the same building yields 8 instead of 10.
TEST_F(BuildingTest, ComputerPlayersGetTheDifficultyEvenWithoutAFormula) {
  AddSeat(0, 0, kPlayerHuman);
  AddSeat(1, 0, kPlayerComputer);
  BuildingType& r = Row(9, 1);
  r.output[kGold] = 10;
  Colony* human = MakeColony(IdOf(0, 1), 0, 20, 20);
  Colony* computer = MakeColony(IdOf(1, 1), 1, 40, 40);
  Building* a = AddBuilding(human, IdOf(0, 9), 9, 1, 22, 22);
  Building* b = AddBuilding(computer, IdOf(1, 9), 9, 1, 42, 42);
  LiveSettings().difficulty = 4;
  EXPECT_EQ(a->GetTerrainModifier(kGold), 0);
  EXPECT_EQ(b->GetTerrainModifier(kGold), 60);
  EXPECT_EQ(b->GetTerrainModifier(kCrops), 60);
  EXPECT_EQ(b->GetOutputX100(kGold), 10 * 160);
  LiveSettings().difficulty = 0;
  EXPECT_EQ(b->GetOutput(kGold), 8);
}

// Footprint takes a type, then a width and a height, as the cases show. The wide type 5 covers 6x2
// cells from (10,10), but the lookup finds it only up to x 13: (14,10) is inside its footprint yet
// answers nullptr.
TEST_F(BuildingTest, CellLookupSeesOnlyTheFirstFourByFourCellsOfAFootprint) {
  Footprint(5, 6, 2);  // wider than the lookup reaches
  Footprint(2, 2, 2);
  Colony* colony = MakeColony(IdOf(0, 1), 0, 30, 30);
  Building* wide = AddBuilding(colony, IdOf(0, 5), 5, 1, 10, 10);
  Building* small = AddBuilding(colony, IdOf(0, 6), 2, 1, 11, 11);  // overlaps the wide one
  struct Case {
    int32_t x, y;
    Building* found;
  };
  const Case cases[] = {
      {10, 10, wide}, {13, 11, wide}, {11, 11, wide},  // list order: the wide one first
      {12, 12, small}, {14, 10, nullptr}, {9, 10, nullptr}, {10, 12, nullptr}, {31, 31, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindBuildingAtCell(c.x, c.y), c.found) << c.x << "," << c.y;
}

// Type 2's footprint at (10,10) covers x 10..11 and y 10..11. Cells at x 12 are marked built too,
// to show Destroy leaves cells outside the footprint alone.
TEST_F(BuildingTest, DestroyClearsItsFootprintAndNothingElse) {
  Footprint(2, 2, 2);
  Colony* colony = MakeColony(IdOf(0, 1), 0, 30, 30);
  Building* b = AddBuilding(colony, IdOf(0, 5), 2, 1, 10, 10);
  for (int32_t x = 10; x <= 12; ++x)
    for (int32_t y = 10; y <= 11; ++y) SetCellBuilt(x, y);
  EXPECT_EQ(b->Destroy(), 0);
  EXPECT_EQ(FindThing(IdOf(0, 5)), nullptr);
  EXPECT_EQ(IsCellBuilt(10, 10), 0);
  EXPECT_EQ(IsCellBuilt(11, 11), 0);
  EXPECT_NE(IsCellBuilt(12, 10), 0);
}

TEST_F(BuildingTest, NamesComeFromTheTypeOrTheNatives) {
  LoadStrings();
  Colony* colony = MakeColony(IdOf(0, 1), 0, 30, 30);
  const char* ids[] = {"Abla", "Ablb", "Ablc", "Abld", "Able", "Ablf",
                       "Ablg", "Ablh", "Abli", "Ablj", "Ablk", "Abll"};
  // ids is indexed by type, so it needs an entry for every type below kBuildingTypeCount. A native
  // owner turns every type's name into the "NNNM" text.
  for (int32_t type = 0; type < kBuildingTypeCount; ++type) {
    Building* b = AddBuilding(colony, IdOf(0, 10 + type), type, 1, 1, 1);
    EXPECT_STREQ(b->GetName(), GetString(Sid(ids[type])));
    b->owner = kNativeOwner;
    EXPECT_STREQ(b->GetTypeName(), Text("NNNM").c_str());
  }
}

// Every text the colonies, buildings and lots show exists in the three languages.
TEST_F(BuildingTest, EveryModelTextExistsInEveryLanguage) {
  const char* ids[] = {"Acml", "Acm1", "Acm2", "Abla", "Ablb", "Ablc", "Abld", "Able",
                       "Ablf", "Ablg", "Ablh", "Abli", "Ablj", "Ablk", "Abll", "Acll",
                       "NNNM", "CB24", "CB25", "CB26", "CB27", "CB28"};
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    // Each language is unloaded before the next is loaded. A missing id would come back as
    // kStringNotFound.
    LoadStrings(language);
    for (const char* id : ids) {
      EXPECT_STRNE(GetString(Sid(id)), kStringNotFound) << id << " in language " << language;
    }
    UnloadStrings();
  }
}
}  // namespace
