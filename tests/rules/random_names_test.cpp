// Random ship and unit names: which names count as taken, the redraws while a name is taken,
// and seats without a name family.
#include "rules/random_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flow/random.h"
#include "model/turn_update.h"
#include "rules/map_sites.h"
#include "tests/model/unit_fixture.h"

namespace {

class RandomNamesTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    GetSiteTable() = SiteTable{};
    SeedRandom(&gMainRandom, 77);
  }
  void TearDown() override {
    GetSiteTable() = SiteTable{};
    UnitModelTest::TearDown();
  }
  ThingId next_ = 0x100;
};

TEST_F(RandomNamesTest, ColoniesLeadersShipsAndSitesTakeTheirNames) {
  auto* colony = Add<Colony>(kKindColony, next_++, 0, 10, 10);
  std::strcpy(colony->name, "Harbour");
  struct Case {
    uint8_t unitClass;
    bool blocks;
  };
  for (const Case& c : {Case{kClassLeader, true}, Case{kClassInfantry, false},
                        Case{kClassSettler, false}}) {
    Unit* unit = c.unitClass == kClassShip ? Add<Ship>(kKindUnit, next_++, 0, 0, 0) : AddUnit(next_++);
    unit->unitClass = c.unitClass;
    const std::string name = "Unit " + std::to_string(c.unitClass);
    std::strcpy(unit->name, name.c_str());
    EXPECT_EQ(IsNameTaken(name.c_str()), c.blocks) << int(c.unitClass);
  }
  Ship* ship = Add<Ship>(kKindUnit, next_++, 1, 0, 0);
  ship->unitClass = kClassShip;
  std::strcpy(ship->name, "Silver Keel");
  SiteTable& sites = GetSiteTable();
  sites.count = 1;
  std::strcpy(sites.sites[0].name, "Cold Peak");
  std::strcpy(sites.sites[1].name, "Beyond The Count");
  EXPECT_TRUE(IsNameTaken("Harbour"));
  EXPECT_TRUE(IsNameTaken("Silver Keel"));
  EXPECT_TRUE(IsNameTaken("Cold Peak"));
  EXPECT_FALSE(IsNameTaken("silver keel"));  // the comparison minds case
  EXPECT_FALSE(IsNameTaken("Beyond The Count"));
}

// Each family's names all in use: the picker draws twenty times and keeps the last, taken or
// not; with a free name it stops at the first draw.
TEST_F(RandomNamesTest, ATakenNameIsDrawnAgainAtMostTwentyTimes) {
  char name[kRandomNameSize];
  const uint64_t before = MainRandomDraws();
  RandomShipName(name, 0);  // Britain's ships
  EXPECT_EQ(MainRandomDraws() - before, 1u);
  EXPECT_STRNE(name, "");

  for (int i = 0; i < 40; ++i) {  // more than the family's names
    Ship* ship = Add<Ship>(kKindUnit, next_++, 0, 0, 0);
    ship->unitClass = kClassShip;
    std::strcpy(ship->name, GetRandomName(34));
  }
  RandomState replay = gMainRandom;
  std::string twentieth;
  {
    RandomState saved = gMainRandom;
    gMainRandom = replay;
    for (int i = 0; i < 20; ++i) twentieth = GetRandomName(34);
    gMainRandom = saved;
  }
  ASSERT_TRUE(IsNameTaken(twentieth.c_str()));
  const uint64_t start = MainRandomDraws();
  RandomShipName(name, 0);
  EXPECT_EQ(MainRandomDraws() - start, 20u);
  EXPECT_EQ(name, twentieth);
}

TEST_F(RandomNamesTest, ASeatWithoutANameFamilyGetsAnEmptyNameAndNoDraw) {
  AddSeat(2, 7, kPlayerComputer);
  for (int32_t seat : {2, 5}) {  // a nation without a family; no seat record
    char name[kRandomNameSize] = "left over";
    const uint64_t before = MainRandomDraws();
    EXPECT_STREQ(RandomUnitName(name, seat), "");
    EXPECT_STREQ(RandomShipName(name, seat), "");
    EXPECT_EQ(MainRandomDraws(), before);
  }
}

}  // namespace
