// The colony economy: a turn's population change with its explanation, production with its
// upkeep and the cut for unfilled jobs, and the projection and wealth of the next turn.
#include <string>

#include "colony_fixture.h"
#include "engine/compose.h"
#include "model/unit.h"
#include "rules/colony_projection.h"

namespace {
// A unit whose GetTotalPeople always reports 10, so each one added to a colony puts ten more
// people against its housing. In the case with 250 people, 255 housing and one unit, 260 people
// need housing, so (260 - 255 + 9) / 10 = 1 leaves.
struct TenPeople : Unit {
  int32_t GetTotalPeople() override { return 10; }
};

class EconomyTest : public ColonyTest {
 protected:
  void SetUp() override {
    ColonyTest::SetUp();
    // Every level of every type gets a 1 x 1 footprint, so buildings set one cell apart in these
    // tests do not overlap.
    for (int32_t type = 0; type < kBuildingTypeCount; ++type) Footprint(type, 1, 1);
  }
  // A level-1 colony at (100, 100) whose city center gives the housing and jobs.
  Colony* MakeTown(int32_t population, int32_t housing, int32_t jobs) {
    // The housing and jobs are written into the level-1 city center row before the colony is made,
    // and every call overwrites both. A case therefore sets them afresh rather than keeping the
    // previous case's values.
    BuildingType& center = Row(kCityCenterType, 1);
    center.housing = housing;
    center.jobs = jobs;
    Colony* colony = MakeColony(IdOf(0, 1), 0, 100, 100);
    colony->population = population;
    return colony;
  }
  Building* Add9(Colony* colony, ThingId n, int32_t level) {
    // Lays type-9 buildings out in rows of eight cells from (100, 102). For example, n = 5 goes to
    // (105, 102) and n = 8 to (100, 103).
    return AddBuilding(colony, IdOf(0, n), 9, level, 100 + int32_t(n % 8), 102 + int32_t(n / 8));
  }
  static void Fill(CommodityLot* lot, int32_t value) {
    // Sets every commodity of the lot to one value. Tests use it to give a full store or to
    // pre-soil an output lot, so that the 0s read back later show the lot was overwritten.
    for (int32_t& a : lot->amount) a = value;
  }
};

TEST_F(EconomyTest, PopulationEatsGrowsAndMeetsItsHousing) {
  LoadStrings();
  struct Case {
    int32_t population, crops, housing, units;
    int32_t change, cropsAfter;
    const char* text;
  };
  // Each row lists the population, crops, housing and TenPeople units, then the expected change,
  // the crops left and the expected text id. For the growth row, 250 x 8 / 100 = 20 people join,
  // and eating 3 takes the crops from 10 to 7.
  const Case cases[] = {
      {250, 2, 1000, 0, -10, 0, "CB24"},   // eats 3: one short, ten die
      {250, 10, 1000, 0, 20, 7, "CB25"},   // 8 % growth
      {250, 10, 230, 0, -2, 7, "CB27"},    // (250 - 230 + 9) / 10 leave
      {250, 10, 260, 0, 10, 7, "CB28"},    // growth stops at the housing
      {250, 10, 255, 1, -1, 7, "CB27"},    // people in units need housing too
      {5, 0, 1000, 0, -5, 0, "CB24"},      // never below 0
      {100, -300000000, 1000, 0, -100, 0, "CB24"},  // an overdrawn store: at most all die
  };
  for (const Case& c : cases) {
    Colony* colony = MakeTown(c.population, c.housing, 10);
    for (int32_t u = 0; u < c.units; ++u)
      Add<TenPeople>(kKindUnit, IdOf(0, 50 + u), 0, 0, 0, colony->GetId());
    int32_t crops = c.crops;
    char text[kColonyTextSize] = {};
    // The call lowers the crops through the pointer, so they are reset to the case's value before
    // the second call. That call passes no text buffer and must return the same change.
    EXPECT_EQ(colony->ComputePopulationChange(&crops, text), c.change) << c.population << " " << c.crops;
    EXPECT_EQ(crops, c.cropsAfter);
    EXPECT_STREQ(text, GetString(Sid(c.text)));
    crops = c.crops;
    EXPECT_EQ(colony->ComputePopulationChange(&crops, nullptr), c.change);  // no text wanted
    // Removes and frees every thing before the next case. Each case then starts from an empty
    // world and can use the same ids again.
    for (int32_t i = GetThingCount() - 1; i >= 0; --i) {
      Thing* t = ThingListAt(i).thing;
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
  }
}

TEST_F(EconomyTest, GrowthBuildingsAddTenPerLevelAndSayWhenGrowing) {
  LoadStrings();
  Colony* colony = MakeTown(250, 1000, 10);
  AddBuilding(colony, IdOf(0, 5), kGrowthType, 2, 102, 100);
  int32_t crops = 10;
  char text[kColonyTextSize] = {};
  // Growth of 250 x 8 / 100 = 20, plus 10 for each of the growth building's 2 levels, makes 40.
  EXPECT_EQ(colony->ComputePopulationChange(&crops, text), 20 + 20);
  char expected[kColonyTextSize];
  xsprintf(expected, sizeof expected, Text("CB26").c_str(), 20);
  EXPECT_STREQ(text, expected);
  EXPECT_NE(std::string(text).find("20"), std::string::npos);

  // With no crops, 250 people are three short and 30 die. The building's 20 still counts, giving
  // -10, and the text is the starving one.
  crops = 0;  // starving: the bonus still counts, without its text
  EXPECT_EQ(colony->ComputePopulationChange(&crops, text), -30 + 20);
  EXPECT_STREQ(text, Text("CB24").c_str());
}

TEST_F(EconomyTest, UnfilledJobsCutTheLargestSharesFirst) {
  Row(4, 1).output[kMetal] = 4;
  Row(5, 1).output[kWood] = 4;
  Colony* colony = MakeTown(5, 1000, 10);
  AddBuilding(colony, IdOf(0, 5), 4, 1, 102, 100);
  AddBuilding(colony, IdOf(0, 6), 5, 1, 104, 100);
  CommodityLot upkeep, output;
  colony->ComputeProduction(colony->GetStore(), &upkeep, &output);
  // 8 units of output against 5 of 10 jobs filled lose 8 - 8 x 5 / 10 = 4. Metal and wood share
  // the cut as the largest shares, so each of their 4 becomes 2.
  const int32_t expected[kCommodityCount] = {0, 2, 0, 2, 0};
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    EXPECT_EQ(output.amount[c], expected[c]) << c;
    EXPECT_EQ(upkeep.amount[c], 0);
  }
}

TEST_F(EconomyTest, TiesInTheCutTakeMetalFirstAndFullJobsCutNothing) {
  // 4 metal and 4 wood weigh the same; the cut is 8 - 8 x workers / 10.
  Row(4, 1).output[kMetal] = 4;
  Row(5, 1).output[kWood] = 4;
  struct Case {
    int32_t workers, metal, wood;
  };
  // Nine workers cut 8 - 72 / 10 = 1, which comes from metal. Eight workers cut 2, one from each.
  // Ten or eleven workers cut 0, so more workers than jobs never add output.
  const Case cases[] = {{9, 3, 4}, {8, 3, 3}, {10, 4, 4}, {11, 4, 4}};
  for (const Case& c : cases) {
    Colony* colony = MakeTown(c.workers, 1000, 10);
    AddBuilding(colony, IdOf(0, 5), 4, 1, 102, 100);
    AddBuilding(colony, IdOf(0, 6), 5, 1, 104, 100);
    CommodityLot upkeep, output;
    colony->ComputeProduction(colony->GetStore(), &upkeep, &output);
    EXPECT_EQ(output.amount[kMetal], c.metal) << c.workers;
    EXPECT_EQ(output.amount[kWood], c.wood) << c.workers;
    for (int32_t i = GetThingCount() - 1; i >= 0; --i) {
      Thing* t = ThingListAt(i).thing;
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
  }
}

TEST_F(EconomyTest, AnUnaffordableBuildingIsSkippedAndLaterOnesStillWork) {
  BuildingType& dear = Row(9, 1);
  dear.upkeep[kGold] = 10;
  dear.output[kCrops] = 5;
  BuildingType& cheap = Row(9, 2);
  cheap.upkeep[kGold] = 3;
  cheap.output[kCrops] = 6;
  Row(9, 3).output[kWood] = 2;
  Colony* colony = MakeTown(10, 1000, 10);
  // The buildings are paid for in order against the 5 gold in the store, with the upkeep summed as
  // it goes. The first needs 10 and is skipped. The second brings the sum to 3. The third would
  // bring it to 6 and is skipped. The fourth has no upkeep.
  Add9(colony, 5, 1);  // needs 10 gold: skipped
  Add9(colony, 6, 2);  // 3 gold: works
  Add9(colony, 7, 2);  // 3 more would make 6: skipped
  Add9(colony, 8, 3);  // no upkeep: works
  colony->GetStore()->amount[kGold] = 5;
  CommodityLot upkeep, output;
  colony->ComputeProduction(colony->GetStore(), &upkeep, &output);
  EXPECT_EQ(upkeep.amount[kGold], 3);
  EXPECT_EQ(output.amount[kCrops], 6);
  EXPECT_EQ(output.amount[kWood], 2);
  EXPECT_EQ(colony->GetStore()->amount[kGold], 5);  // the stock is only read
}

TEST_F(EconomyTest, NoJobsMeansNoOutputAndNoUpkeep) {
  BuildingType& row = Row(9, 2);
  row.upkeep[kGold] = 3;
  row.output[kCrops] = 6;
  Colony* colony = MakeTown(10, 1000, 0);
  Add9(colony, 5, 2);
  Fill(colony->GetStore(), 100);
  CommodityLot upkeep, output;
  // The 7s show that the output lots are overwritten with zeros, not added to.
  Fill(&upkeep, 7);
  Fill(&output, 7);
  colony->ComputeProduction(colony->GetStore(), &upkeep, &output);
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    EXPECT_EQ(upkeep.amount[c], 0);
    EXPECT_EQ(output.amount[c], 0);
  }
  // Nothing is checked after this call beyond that it returns.
  colony->ComputeProduction(nullptr, &upkeep, &output);  // not three lots: nothing
}

TEST_F(EconomyTest, GoodsNotMadeGiveBackTheirInputs) {
  BuildingType& workshop = Row(6, 1);
  workshop.output[kGoods] = 4;
  workshop.upkeep[kMetal] = workshop.upkeep[kWood] = workshop.upkeep[kCrops] = 2;
  Colony* colony = MakeTown(5, 1000, 10);
  AddBuilding(colony, IdOf(0, 5), 6, 1, 102, 100);
  Fill(colony->GetStore(), 100);
  CommodityLot upkeep, output;
  colony->ComputeProduction(colony->GetStore(), &upkeep, &output);
  // Half of the jobs are filled, so the 4 goods lose 4 - 4 x 5 / 10 = 2, and the three inputs then
  // read zero upkeep.
  EXPECT_EQ(output.amount[kGoods], 2);
  EXPECT_EQ(upkeep.amount[kMetal], 0);
  EXPECT_EQ(upkeep.amount[kWood], 0);
  EXPECT_EQ(upkeep.amount[kCrops], 0);
}

TEST_F(EconomyTest, ABuildingUpgradedThisTurnWorksAtItsOldLevel) {
  Row(9, 1).output[kCrops] = 3;
  Row(9, 2).output[kCrops] = 5;
  Colony* colony = MakeTown(10, 1000, 10);
  Building* b = Add9(colony, 5, 2);
  // With this flag set, the building produces from the level-1 row (3 crops) while its level stays
  // 2. Clearing the flag gives the level-2 row's 5.
  b->buildingFlags = kBuildingUpgradedThisTurn;
  CommodityLot upkeep, output;
  colony->ComputeProduction(colony->GetStore(), &upkeep, &output);
  EXPECT_EQ(output.amount[kCrops], 3);
  EXPECT_EQ(b->level, 2);
  EXPECT_EQ(colony->buildingLevels[9], -1);  // no level sums held after the pass
  b->buildingFlags = 0;
  colony->ComputeProduction(colony->GetStore(), &upkeep, &output);
  EXPECT_EQ(output.amount[kCrops], 5);
}

TEST_F(EconomyTest, ProjectionAndWealthOfTheNextTurn) {
  BuildingType& row = Row(9, 4);
  row.output[kGold] = 500;
  row.output[kGoods] = 33;
  row.output[kCrops] = 100;
  row.output[kMetal] = 1;
  row.upkeep[kWood] = 5;
  Colony* colony = MakeTown(250, 1000, 10);
  Add9(colony, 5, 4);
  colony->GetStore()->amount[kCrops] = 10;
  colony->GetStore()->amount[kWood] = 5;

  CommodityLot change;
  ProjectColonyStock(colony->GetId(), &change);
  // The crops are 100 made less 3 eaten by 250 people. The wood is the 5 of upkeep. The order is
  // gold, metal, goods, wood and crops.
  const int32_t expected[kCommodityCount] = {500, 1, 33, -5, 100 - 3};
  for (int32_t c = 0; c < kCommodityCount; ++c) EXPECT_EQ(change.amount[c], expected[c]) << c;
  EXPECT_EQ(colony->GetStore()->amount[kCrops], 10);  // the store is left as it was
  // (500 x 100 / 500 + 1 x 100 / 50 + 33 x 100 / 33 + 97 x 100 / 50) / 100; wood is a loss.
  EXPECT_EQ(GetColonyWealth(colony->GetId()), (100 + 2 + 100 + 194) / 100);

  // A colony id that names nothing gives all zeros: the 9s are overwritten and the wealth is 0.
  Fill(&change, 9);
  ProjectColonyStock(IdOf(0, 99), &change);
  for (int32_t a : change.amount) EXPECT_EQ(a, 0);
  EXPECT_EQ(GetColonyWealth(IdOf(0, 99)), 0);
}
}  // namespace
