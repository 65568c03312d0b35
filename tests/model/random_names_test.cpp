// Random ship and unit names: which names count as taken, the redraws while a name is taken,
// and seats without a name family.
#include "model/random_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>
#include <string>

#include "engine/random.h"
#include "model/thing_store.h"
#include "rules/map_sites.h"
#include "rules/turn_update.h"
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
  // Empties the thing store for a fresh model.
  void ClearThings() {
    for (int32_t i = 0; i < GetThingCount(); ++i) DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    ThingStoreShutdown();
    ThingStoreInit();
    next_ = 0x100;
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

// Each picker draws from the family of the seat's nation: the name equals the one that the
// family's kind draws from the same generator state, with the same number of draws.
TEST_F(RandomNamesTest, EachPickerDrawsFromItsNationsFamily) {
  using Picker = char* (*)(char*, int32_t);
  struct Row {
    const char* name;
    Picker pick;
    int32_t kinds[7];  // nations 0..5 and 7; 0: none
  };
  const Row rows[] = {
      {"colony", RandomColonyName, {3, 1, 2, 5, 4, 6, 7}},
      {"peak", RandomPeakName, {10, 12, 11, 13, 9, 8, 7}},
      {"river", RandomRiverName, {16, 18, 17, 19, 15, 14, 0}},
      {"high area", RandomHighAreaName, {22, 24, 23, 25, 21, 20, 0}},
      {"water", RandomWaterName, {28, 30, 29, 31, 27, 26, 0}},
      {"ship", RandomShipName, {34, 36, 35, 37, 33, 32, 0}},
      {"unit", RandomUnitName, {40, 42, 41, 43, 39, 38, 0}},
  };
  const int32_t nations[7] = {0, 1, 2, 3, 4, 5, 7};
  for (const Row& r : rows)
    for (int32_t i = 0; i < 7; ++i) {
      SCOPED_TRACE(testing::Message() << r.name << " nation " << nations[i]);
      AddSeat(3, nations[i], kPlayerHuman);
      const RandomState start = gMainRandom;
      const uint64_t draws = MainRandomDraws();
      char name[kRandomNameSize] = "left over";
      r.pick(name, 3);
      const uint64_t used = MainRandomDraws() - draws;
      if (r.kinds[i] == 0) {
        EXPECT_STREQ(name, "");
        EXPECT_EQ(used, 0u);
        continue;
      }
      const RandomState after = gMainRandom;
      gMainRandom = start;
      EXPECT_STREQ(name, GetRandomName(r.kinds[i]));
      EXPECT_EQ(used, 1u) << "nothing is taken: one draw";
      EXPECT_EQ(std::memcmp(&after, &gMainRandom, sizeof after), 0);
    }
}

// A colony name is blocked by the names of colonies, villages, class-0 units, ships and sites,
// not by other units.
TEST_F(RandomNamesTest, AColonyNameAvoidsNamesInUse) {
  char first[kRandomNameSize];
  const RandomState start = gMainRandom;
  RandomColonyName(first, 0);
  struct Case {
    const char* holder;
    std::function<void(const char*)> give;
    bool blocks;
  };
  const Case cases[] = {
      {"infantry", [&](const char* n) { std::strcpy(AddUnitOf(next_++, kClassInfantry, 1, 0, 0)->name, n); }, false},
      {"colony", [&](const char* n) { std::strcpy(Add<Colony>(kKindColony, next_++, 1, 0, 0)->name, n); }, true},
      {"village", [&](const char* n) { std::strcpy(Add<Village>(kKindColony, next_++, 1, 0, 0)->name, n); }, true},
      {"leader", [&](const char* n) { std::strcpy(AddUnitOf(next_++, kClassLeader, 1, 0, 0)->name, n); }, true},
      {"ship", [&](const char* n) { std::strcpy(AddShip(next_++, 1, 0, 0)->name, n); }, true},
      {"site", [&](const char* n) {
         SiteTable& sites = GetSiteTable();
         std::strcpy(sites.sites[sites.count++].name, n);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    ClearThings();
    GetSiteTable() = SiteTable{};
    c.give(first);
    gMainRandom = start;
    char again[kRandomNameSize];
    RandomColonyName(again, 0);
    EXPECT_EQ(std::string(again) != first, c.blocks);
  }
}

// Two copies of a game that draw from the same generator state get the same names and leave
// the generator in the same state.
TEST_F(RandomNamesTest, TwoCopiesOfTheGameDrawTheSameNames) {
  auto build = [&] {
    ClearThings();
    for (int i = 0; i < 30; ++i) std::strcpy(AddShip(next_++, 1, 0, 0)->name, GetRandomName(34));
  };
  std::vector<std::string> names[2];
  RandomState end[2];
  for (int copy = 0; copy < 2; ++copy) {
    SeedRandom(&gMainRandom, 4242);
    build();
    for (int i = 0; i < 5; ++i) {
      char name[kRandomNameSize];
      names[copy].push_back(RandomShipName(name, 0));
      names[copy].push_back(RandomColonyName(name, 0));
    }
    end[copy] = gMainRandom;
  }
  EXPECT_EQ(names[0], names[1]);
  EXPECT_EQ(std::memcmp(&end[0], &end[1], sizeof end[0]), 0);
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
