// Military training: gold invested per turn, points turned into levels against the thresholds,
// modes that switch off, occupied colonies and settings that no window issues.
#include <gtest/gtest.h>

#include <array>

#include "tests/rules/trade_fixture.h"

namespace {

// Each test starts from the TradeTest fixture; kHome is the id of the one colony most tests place,
// and its training building always takes the id kHome + 5.
class TrainingTest : public TradeTest {
 protected:
  const ThingId kHome = IdOf(0, 10);

  // Adds a level-1 training building at the colony's position, owned by the colony's owner and
  // tied to the colony's id, with every skill mode and the ship mode off, so only the modes a test
  // switches on invest any gold.
  TrainingBuilding* Ground(Colony* colony, ThingId id) {
    auto* b = Add<TrainingBuilding>(kKindBuilding, id, colony->owner, WorldInt(colony->x),
                                    WorldInt(colony->y), colony->GetId());
    b->type = uint8_t(kTrainingType);
    b->level = 1;
    for (uint8_t& mode : b->modes) mode = TrainingBuilding::kModeOff;
    b->shipMode = TrainingBuilding::kModeOff;
    return b;
  }
  static PlayerEconomy& Economy(int32_t seat = 0) { return *GetPlayerEconomy(seat); }
};

TEST_F(TrainingTest, InvestmentsTurnGoldIntoPointsAndPointsIntoLevels) {
  // Skills 0 to 2 use modes[] and groupA[], 3 to 5 use modes[] and groupB[skill - 3], and 6 uses
  // shipMode and lastAmount. In these rows mode 2 acts as off: a mode of 0 invests once and then
  // reads 2, and a mode of 1 stays 1 while the gold lasts.
  struct Case {
    const char* name;
    int32_t skill;
    uint8_t mode;
    int32_t amount;
    int32_t points;  // before
    uint8_t level;   // before
    int32_t gold;
    uint8_t modeAfter;
    int32_t pointsAfter;
    uint8_t levelAfter;
    int32_t goldAfter;
  };
  // Level thresholds are consumed, not carried over: in row two, 4000 points pay 1000 for level 1
  // and 3000 for level 2 and leave 0. In row three, 600 pays the second group's 500 and leaves
  // 100.
  const Case cases[] = {
      {"999 and 1 reach level 1", 0, 1, 1, 999, 0, 10, 1, 0, 1, 9},
      {"4000 at once reach level 2", 1, 0, 4000, 0, 0, 5000, 2, 0, 2, 1000},
      {"a second skill's cheaper levels", 4, 1, 600, 0, 0, 600, 1, 100, 1, 0},
      {"the ship skill's dearer levels", 6, 1, 1999, 0, 0, 2000, 1, 1999, 0, 1},
      {"level 9 to 10 needs 999999", 2, 1, 999998, 0, 9, 999998, 1, 999998, 9, 0},
      {"level 10 and above cost 999999", 2, 1, 1, 999998, 12, 1, 1, 0, 13, 0},
      {"too little gold switches off", 3, 1, 50, 7, 0, 49, 2, 7, 0, 49},
      {"off invests nothing", 5, 2, 50, 7, 0, 100, 2, 7, 0, 100},
      {"a negative amount moves nothing", 0, 1, -50, 10, 0, 100, 1, 10, 0, 100},
      {"a negative amount once still turns off", 0, 0, -50, 10, 0, 100, 2, 10, 0, 100},
  };
  // Each row clears the economies and builds a fresh colony and building, then destroys both, so
  // no row sees another row's points, gold or building.
  for (const Case& c : cases) {
    ClearPlayerEconomies();
    Colony* colony = Place(kHome, 0, 10, 10, {c.gold, 0, 0, 0, 0});
    TrainingBuilding* b = Ground(colony, kHome + 5);
    uint8_t& mode = c.skill < 6 ? b->modes[c.skill] : b->shipMode;
    int32_t& amount = c.skill < 3 ? b->groupA[c.skill] : c.skill < 6 ? b->groupB[c.skill - 3] : b->lastAmount;
    mode = c.mode;
    amount = c.amount;
    Economy().skillPoints[c.skill] = c.points;
    Economy().skillLevel[c.skill] = c.level;
    InvestInTraining();
    EXPECT_EQ(mode, c.modeAfter) << c.name;
    EXPECT_EQ(Economy().skillPoints[c.skill], c.pointsAfter) << c.name;
    EXPECT_EQ(Economy().skillLevel[c.skill], c.levelAfter) << c.name;
    EXPECT_EQ(Stock(kHome, kGold), c.goldAfter) << c.name;
    for (ThingId id : {kHome + 5}) DestroyThingObject(UnregisterThing(id), kDestroyFreeSlot);
    Remove(kHome);
  }
}

// The skills are paid in index order from one store of 200 gold. Skill 0 takes 100 and leaves 100.
// Skill 1 cannot take 500, so it is switched off and takes nothing. Skill 2 still takes 50 and
// leaves 50.
TEST_F(TrainingTest, ASkillTheStoreCannotPayStopsWhileLaterSmallerOnesStillTrain) {
  Colony* colony = Place(kHome, 0, 10, 10, {200, 0, 0, 0, 0});
  TrainingBuilding* b = Ground(colony, kHome + 5);
  b->modes[0] = b->modes[1] = b->modes[2] = 1;
  b->groupA[0] = 100;
  b->groupA[1] = 500;
  b->groupA[2] = 50;
  InvestInTraining();
  EXPECT_EQ(b->modes[0], 1);
  EXPECT_EQ(b->modes[1], TrainingBuilding::kModeOff);
  EXPECT_EQ(b->modes[2], 1);
  EXPECT_EQ((std::array<int32_t, 3>{Economy().skillPoints[0], Economy().skillPoints[1], Economy().skillPoints[2]}),
            (std::array<int32_t, 3>{100, 0, 50}));
  EXPECT_EQ(Stock(kHome, kGold), 50);
}

// The three ship amounts of 1200 go to the single economy of seat 0, one amount from each colony
// that is not raided. 2400 points pass the ship threshold of 2000, which gives level 1 with 400
// left over. The raided colony keeps its 1500 gold.
TEST_F(TrainingTest, BuildingsPayFromTheirOwnColoniesInListOrderAndNotWhenOccupied) {
  Colony* first = Place(kHome, 0, 10, 10, {1500, 0, 0, 0, 0});
  Colony* second = Place(IdOf(0, 30), 0, 30, 10, {1500, 0, 0, 0, 0});
  Colony* raided = Place(IdOf(0, 50), 0, 50, 10, {1500, 0, 0, 0, 0});
  for (Colony* c : {first, second, raided}) {
    TrainingBuilding* b = Ground(c, c->GetId() + 5);
    b->shipMode = 1;
    b->lastAmount = 1200;
  }
  raided->colonyFlags |= kColonyRaided;
  InvestInTraining();
  EXPECT_EQ(Economy().skillLevel[6], 1);
  EXPECT_EQ(Economy().skillPoints[6], 400);
  EXPECT_EQ(Stock(kHome, kGold), 300);
  EXPECT_EQ(Stock(IdOf(0, 30), kGold), 300);
  EXPECT_EQ(Stock(IdOf(0, 50), kGold), 1500);
}

// Skill s is given level s + 1 and points 100 × (s + 1), so each expected value shows which skill
// a class reads. For A, infantry reads skill 0 and cavalry reads skill 2. For B, infantry reads
// skill 3 and artillery reads skill 4. Ship reads skill 6. A class outside a getter's group gives
// 0, and so does seat 9.
TEST_F(TrainingTest, TheGettersReadTheSkillOfTheClass) {
  PlayerEconomy& e = Economy(2);
  for (int32_t skill = 0; skill < 7; ++skill) {
    e.skillLevel[skill] = uint8_t(skill + 1);
    e.skillPoints[skill] = 100 * (skill + 1);
  }
  EXPECT_EQ(GetTrainingLevelA(2, kClassInfantry), 1);
  EXPECT_EQ(GetTrainingPointsA(2, kClassCavalry), 300);
  EXPECT_EQ(GetTrainingLevelB(2, kClassArtillery), 5);
  EXPECT_EQ(GetTrainingPointsB(2, kClassInfantry), 400);
  EXPECT_EQ(GetShipTrainingLevel(2, kClassShip), 7);
  EXPECT_EQ(GetShipTrainingPoints(2, kClassShip), 700);
  EXPECT_EQ(GetTrainingLevelA(2, kClassShip), 0);
  EXPECT_EQ(GetTrainingLevelB(2, 2), 0);
  EXPECT_EQ(GetShipTrainingLevel(2, kClassInfantry), 0);
  EXPECT_EQ(GetTrainingLevelA(9, kClassInfantry), 0);
  EXPECT_EQ(NextTrainingThresholdA(2, kClassInfantry), 3000);
  EXPECT_EQ(NextTrainingThresholdB(2, kClassInfantry), 15000);
  EXPECT_EQ(NextShipTrainingThreshold(2, kClassShip), 256000);
}

// Level 0 costs nothing, and level 10 or any higher level costs 999999. Feature 3 with value 1
// halves only the B threshold, with integer division, so 999999 becomes 499999.
TEST_F(TrainingTest, FeatureKeyThreeHalvesOnlyTheSecondSkill) {
  struct Case {
    int32_t level;
    int32_t a, b, ship, bWithKey;
  };
  const Case cases[] = {{0, 0, 0, 0, 0},
                        {1, 1000, 500, 2000, 250},
                        {9, 480000, 240000, 512000, 120000},
                        {10, 999999, 999999, 999999, 499999},
                        {40, 999999, 999999, 999999, 499999}};
  for (const Case& c : cases) {
    EXPECT_EQ(TrainingThresholdA(1, kClassInfantry, c.level), c.a) << c.level;
    EXPECT_EQ(TrainingThresholdB(1, kClassCavalry, c.level), c.b) << c.level;
    EXPECT_EQ(ShipTrainingThreshold(1, kClassShip, c.level), c.ship) << c.level;
  }
  AddPlayerFeature(1, 3, 1);
  for (const Case& c : cases) {
    EXPECT_EQ(TrainingThresholdA(1, kClassInfantry, c.level), c.a) << c.level;
    EXPECT_EQ(TrainingThresholdB(1, kClassCavalry, c.level), c.bWithKey) << c.level;
    EXPECT_EQ(ShipTrainingThreshold(1, kClassShip, c.level), c.ship) << c.level;
  }
}

}  // namespace
