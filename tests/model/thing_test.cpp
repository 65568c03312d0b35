#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "model/int_sqrt.h"
#include "model/model_text.h"
#include "model/type_tables.h"
#include "model_fixture.h"
#include "tests/support/harness.h"

namespace {
class ThingTest : public ModelTest {};

// What a thing holds counted straight from the thing list: level by level down to as many levels
// as there are things, each level one walk of the whole list, every holder of a level counted
// as often as it appears there, lots left out.
int32_t CountByWalkingTheList(Thing* holder) {
  const ThingId self = holder->GetId();
  if (self == kNoThing) return 0;
  std::vector<ThingId> level{self};
  int32_t total = 0;
  for (int32_t depth = GetThingCount(); depth > 0 && !level.empty(); --depth) {
    std::vector<ThingId> next;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t->kind == kKindLot || t->container == kNoThing) continue;
      for (ThingId id : level)
        if (id == t->container) next.push_back(t->GetId());
    }
    total += int32_t(next.size());
    level = std::move(next);
  }
  return total;
}

TEST(IntSqrt, ExactFloorRoot) {
  struct Case {
    uint64_t x;
    uint32_t root;
  };
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {3, 1},
                        {4, 2},
                        {99, 9},
                        {100, 10},
                        {2147483647ull, 46340},
                        {4294967295ull, 65535},
                        {4294967296ull, 65536},
                        {(1ull << 62) - 1, (1u << 31) - 1},
                        {18446744073709551615ull, 4294967295u},
                        {uint64_t(4294967295u) * 4294967295u, 4294967295u},
                        {uint64_t(4294967295u) * 4294967295u - 1, 4294967294u}};
  for (const Case& c : cases) EXPECT_EQ(ISqrt64(c.x), c.root) << c.x;
}

TEST_F(ThingTest, DistanceToPointsColoniesAndBuildingFootprints) {
  SetBuildingRow(0, 3, 1, 3, 2);  // a 3 x 2 footprint
  SetBuildingRow(1, 4, 1, 5, 2);  // a width outside 0..3: 1 x 1
  Building* wide = Add<Building>(kKindBuilding, 1, 0, 1000, 2000);
  wide->type = 3;
  wide->level = 1;
  Building* odd = Add<Building>(kKindBuilding, 2, 0, 1000, 2000);
  odd->type = 4;
  odd->level = 1;
  Building* rowless = Add<Building>(kKindBuilding, 3, 0, 1000, 2000);
  rowless->type = 9;
  Colony* colony = Add<Colony>(kKindColony, 4, 0, 640, 640);
  Unit* far = AddUnit(5, 32767, 32767);

  struct Case {
    const char* what;
    Thing* target;
    int32_t fromX, fromY;
    int32_t distance;
  };
  const Case cases[] = {
      {"point", far, 32764, 32763, 5},
      {"point across the whole world", far, -32768, -32768, 92680},
      {"colony from its own position", colony, 640, 640, 1},
      {"3x2 corner top-left", wide, 999, 1999, 0},
      {"3x2 corner top-right", wide, 1383, 1999, 0},
      {"3x2 corner bottom-left", wide, 999, 2255, 0},
      {"3x2 corner bottom-right", wide, 1383, 2255, 0},
      {"inside the 3x2 footprint", wide, 1183, 2127, 224},
      {"footprint row outside 0..3", odd, 1127, 2127, 0},
      {"building without a row", rowless, 1127, 2127, 0},
  };
  for (const Case& c : cases) {
    Unit from;
    from.x = c.fromX << 16;
    from.y = c.fromY << 16;
    EXPECT_EQ(from.DistanceTo(c.target), c.distance) << c.what;
  }
}

TEST_F(ThingTest, OutermostIdFollowsContainers) {
  Colony* colony = Add<Colony>(kKindColony, 100, 0, 0, 0);
  Unit* ship = Add<Ship>(kKindUnit, 200, 0, 0, 0, 100);
  Unit* unit = AddUnit(300, 0, 0, 200);
  EXPECT_EQ(unit->GetOutermostId(), 100);
  EXPECT_EQ(colony->GetOutermostId(), 100);
  EXPECT_EQ(UnregisterThing(200), ship);
  EXPECT_EQ(unit->GetOutermostId(), kNoThing);
  DestroyThingObject(ship, kDestroyFreeSlot);
}

TEST_F(ThingTest, OutermostIdOfContainerCycleEnds) {
  Unit* a = AddUnit(1, 0, 0, 2);
  AddUnit(2, 0, 0, 1);
  EXPECT_EQ(a->GetOutermostId(), kNoThing);
  EXPECT_EQ(a->CountContents(), 2);  // bounded, whatever the cycle holds
}

TEST_F(ThingTest, CountContentsLeavesOutLots) {
  Unit* ship = Add<Ship>(kKindUnit, 10, 0, 0, 0);
  AddUnit(11, 0, 0, 10);
  AddUnit(12, 0, 0, 10);
  Add<CommodityLot>(kKindLot, 13, 0, 0, 0, 10);
  AddUnit(14, 0, 0, 13);  // inside the lot: never counted
  EXPECT_EQ(ship->CountContents(), 2);
  AddUnit(15, 0, 0, 11);
  EXPECT_EQ(ship->CountContents(), 3);
  Unit loose;
  EXPECT_EQ(loose.CountContents(), 0);  // an unregistered thing holds nothing
}

// Every level of a nesting is counted, from whichever container is asked; what another holder
// holds, what a lot holds and what has moved out or been unregistered is not.
TEST_F(ThingTest, CountContentsFollowsEveryLevelOfNesting) {
  Add<Ship>(kKindUnit, 10, 0, 0, 0);
  AddUnit(11, 0, 0, 10);
  AddUnit(12, 0, 0, 10);
  AddUnit(13, 0, 0, 11);
  Unit* deepest = AddUnit(14, 0, 0, 13);
  Add<CommodityLot>(kKindLot, 15, 0, 0, 0, 14);
  AddUnit(16, 0, 0, 15);
  AddUnit(20, 0, 0);
  AddUnit(21, 0, 0, 20);
  struct Case {
    ThingId holder;
    int32_t contents;
  };
  auto check = [](const char* when, std::initializer_list<Case> cases) {
    for (const Case& c : cases)
      EXPECT_EQ(FindThing(c.holder)->CountContents(), c.contents) << when << ", holder " << c.holder;
  };
  check("as built", {{10, 4}, {11, 2}, {13, 1}, {14, 0}, {12, 0}, {20, 1}, {21, 0}});
  deepest->SetContainer(12);
  check("moved across", {{10, 4}, {11, 1}, {12, 1}, {13, 0}});
  deepest->SetContainer(21);
  check("moved to another holder", {{10, 3}, {20, 2}, {21, 1}});
  UnregisterThing(11);
  check("a middle level unregistered", {{10, 1}, {13, 0}, {20, 2}});
}

// In a cycle (damaged data) the levels come round again until the depth, the number of things,
// runs out: here A holds B and D, B holds C, C holds A, and six loose things make the depth 10.
TEST_F(ThingTest, CountContentsOfACycleRunsToTheDepth) {
  AddUnit(1, 0, 0, 3);
  AddUnit(2, 0, 0, 1);
  AddUnit(3, 0, 0, 2);
  AddUnit(4, 0, 0, 1);
  for (ThingId id = 5; id <= 10; ++id) AddUnit(id);
  ASSERT_EQ(GetThingCount(), 10);
  EXPECT_EQ(FindThing(1)->CountContents(), 14);  // levels 2, 1, 1, 2, 1, 1, 2, 1, 1, 2
  EXPECT_EQ(FindThing(2)->CountContents(), 13);  // levels 1, 1, 2, 1, 1, 2, 1, 1, 2, 1
  EXPECT_EQ(FindThing(4)->CountContents(), 0);
}

// A cycle through a thing listed twice never repeats a level, as each level holds twice what the
// level two above held: it is counted to the depth, the number of list entries, and not a level
// further.
TEST_F(ThingTest, CountContentsOfAGrowingCycleStopsAtTheDepth) {
  Ship* ship = Add<Ship>(kKindUnit, 10, 0, 0, 0);
  Unit* twice = AddUnit(11, 0, 0, 10);
  ASSERT_EQ(RegisterThing(twice, 12, kKindUnit), 12);
  ship->SetContainer(11);
  ASSERT_EQ(GetThingCount(), 3);
  EXPECT_EQ(ship->CountContents(), 8);   // levels 2, 2, 4
  EXPECT_EQ(twice->CountContents(), 5);  // levels 1, 2, 2
  UnregisterThing(12);                    // the fixture destroys each listed thing once
}

// Random moves (into listed things, lots, ids nobody has and onto the map, so cycles come and
// go), unregistrations, moves while unregistered and registrations again: after every step
// each thing, listed or not, counts what the walk of the list counts.
TEST_F(ThingTest, CountContentsEqualsAWalkOfTheListThroughRandomChanges) {
  constexpr ThingId kIds = 24;  // ids 1 .. kIds; a few more are never registered
  constexpr ThingId kUnusedIds = 3;
  std::vector<Thing*> things;
  for (ThingId id = 1; id <= kIds; ++id)
    things.push_back(id % 5 == 0 ? static_cast<Thing*>(Add<CommodityLot>(kKindLot, id, 0, 0, 0))
                     : id % 3 == 0 ? static_cast<Thing*>(Add<Ship>(kKindUnit, id, 0, 0, 0))
                                   : AddUnit(id));
  std::mt19937 random(4417);
  auto pick = [&random](int32_t n) { return int32_t(random() % uint32_t(n)); };
  std::vector<bool> listed(things.size(), true);
  for (int32_t step = 0; step < 600; ++step) {
    const int32_t i = pick(int32_t(things.size()));
    Thing* t = things[size_t(i)];
    const int32_t what = pick(10);
    if (what < 7) {
      const int32_t to = pick(kIds + kUnusedIds + 2);
      t->SetContainer(to <= kIds + kUnusedIds ? to : kNoThing);
    } else if (listed[size_t(i)]) {
      ASSERT_EQ(UnregisterThing(t->GetId()), t);
      listed[size_t(i)] = false;
    } else {
      // A free id at or above a random one; the thing's own id field is refreshed from it.
      t->id = RegisterThing(t, 1 + pick(kIds), uint8_t(t->kind));
      ASSERT_NE(t->id, kNoThing);
      listed[size_t(i)] = true;
    }
    for (Thing* each : things)
      ASSERT_EQ(each->CountContents(), CountByWalkingTheList(each))
          << "step " << step << ", thing " << each->GetId();
  }
  for (size_t i = 0; i < things.size(); ++i)
    if (!listed[i]) DestroyThingObject(things[i], kDestroyFreeSlot);
}

// A thing listed under two ids is held twice: both entries follow it into each new holder, each
// unregistration takes one away, and what it carries is counted once for each entry.
TEST_F(ThingTest, AThingListedTwiceIsHeldTwiceWhereverItGoes) {
  Ship* ship = Add<Ship>(kKindUnit, 10, 0, 0, 0);
  Ship* other = Add<Ship>(kKindUnit, 20, 0, 0, 0);
  Unit* twice = AddUnit(11, 0, 0, 10);
  ASSERT_EQ(RegisterThing(twice, 12, kKindUnit), 12);
  AddUnit(13, 0, 0, 11);  // carried by the unit under its first id
  struct Case {
    const char* when;
    int32_t inShip, inOther;
  };
  auto check = [&](const Case& c) {
    EXPECT_EQ(ship->CountContents(), c.inShip) << c.when;
    EXPECT_EQ(other->CountContents(), c.inOther) << c.when;
    EXPECT_EQ(ship->CountContents(), CountByWalkingTheList(ship)) << c.when;
    EXPECT_EQ(other->CountContents(), CountByWalkingTheList(other)) << c.when;
  };
  check({"listed twice in the ship", 4, 0});
  twice->SetContainer(20);
  check({"moved to the other ship", 0, 4});
  UnregisterThing(12);
  check({"one entry unregistered", 0, 2});
  twice->SetContainer(10);
  check({"moved back", 2, 0});
}

TEST_F(ThingTest, GetIdWritesTheRegisteredIdBack) {
  Unit* unit = NewThing<Unit>();
  EXPECT_EQ(unit->GetId(), kNoThing);
  EXPECT_EQ(RegisterThing(unit, 42, kKindUnit), 42);
  EXPECT_EQ(unit->id, kNoThing);  // registering does not write it
  EXPECT_EQ(unit->GetId(), 42);
  EXPECT_EQ(unit->id, 42);
}

TEST_F(ThingTest, FindNearestOwnThingTakesTheFirstOfEqualDistance) {
  Unit* self = AddUnit(1, 500, 500, kNoThing, 1);
  AddUnit(2, 501, 500, kNoThing, 2);          // closer, other owner
  Unit* a = AddUnit(3, 510, 500, kNoThing, 1);
  AddUnit(4, 490, 500, kNoThing, 1);          // as close as a, later in the list
  EXPECT_EQ(self->FindNearestOwnThing(), self);
  Unit probe;
  probe.owner = 1;
  probe.x = 505 << 16;
  probe.y = 500 << 16;
  EXPECT_EQ(probe.FindNearestOwnThing(), self);  // 5 away, first in the list
  probe.x = 511 << 16;
  EXPECT_EQ(probe.FindNearestOwnThing(), a);
  AddUnit(5, 500, 500, kNoThing, 1);
  EXPECT_EQ(self->FindNearestOwnThing(), self);  // an equal later entry does not win
}

class TerrainProbe : public Thing {
 public:
  int32_t GetGoldTerrainModifier2() override { return 10; }
  int32_t GetMetalTerrainModifier2() override { return 11; }
  int32_t GetGoodsTerrainModifier2() override { return 12; }
  int32_t GetWoodTerrainModifier2() override { return 13; }
  int32_t GetCropsTerrainModifier2() override { return 14; }
};

TEST(Thing, TerrainModifier2ByCommodityLowByte) {
  TerrainProbe probe;
  const int32_t cases[][2] = {{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14},
                              {5, 0},  {0x103, 13}, {0x100, 10}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(probe.GetTerrainModifier2(c[0]), c[1]) << c[0];
  Thing bare;
  EXPECT_EQ(bare.GetTerrainModifier2(5), 0);
  EXPECT_EQ(bare.GetTerrainModifier2(0), 0);
}

TEST(Thing, SetFlagBitsOneByOne) {
  struct Case {
    int32_t (Thing::*set)(int32_t);
    uint8_t before;
    int32_t on;
    uint8_t after;
  };
  const Case cases[] = {{&Thing::SetFlagBit7, 0x00, 1, 0x80}, {&Thing::SetFlagBit7, 0xff, 0, 0x7f},
                        {&Thing::SetFlagBit6, 0x01, 5, 0x41}, {&Thing::SetFlagBit6, 0x40, 0, 0x00},
                        {&Thing::SetFlagBit5, 0x00, -1, 0x20}, {&Thing::SetFlagBit5, 0x21, 0, 0x01},
                        {&Thing::SetFlagBit4, 0x10, 1, 0x10}, {&Thing::SetFlagBit4, 0x1f, 0, 0x0f}};
  for (const Case& c : cases) {
    Thing t;
    t.flags = c.before;
    EXPECT_EQ((t.*c.set)(c.on), 0);
    EXPECT_EQ(t.flags, c.after);
  }
}

TEST(Thing, BaseAnswersAndConstruction) {
  Thing bare;
  EXPECT_STREQ(bare.GetName(), "???");
  EXPECT_EQ(bare.GetTypeName(), nullptr);
  EXPECT_STREQ(bare.GetDescription(), ModelString(MakeStringId("CM03")));
  EXPECT_EQ(bare.id, kNoThing);
  EXPECT_EQ(bare.container, 0);
  EXPECT_EQ(bare.GetType(), -1);
  EXPECT_EQ(bare.GetModeBits(), -1);
  EXPECT_EQ(bare.Destroy(), -1);
  EXPECT_EQ(bare.GetLandDistanceTo(&bare), -1);

  Unit unit;
  EXPECT_STREQ(unit.name, ModelString(MakeStringId("CM01")));
  EXPECT_EQ(unit.heading, 205);
  Ship ship;
  EXPECT_STREQ(ship.name, ModelString(MakeStringId("CM02")));
  TrainingBuilding training;
  EXPECT_EQ(training.container, kNoThing);
  for (uint8_t mode : training.modes) EXPECT_EQ(mode, 2);
  EXPECT_EQ(training.shipMode, 2);
  Village village;
  EXPECT_EQ(village.container, kNoThing);
  EXPECT_EQ(village.storeId, kNoThing);
  for (int32_t levels : village.buildingLevels) EXPECT_EQ(levels, -1);
  CommodityLot lot;  // a plain value on the stack
  for (int32_t amount : lot.amount) EXPECT_EQ(amount, 0);
}

// The default unit and ship names and the base description come from the string tables, so
// each must have a text in every language.
TEST(Thing, ItsTextsExistInEveryLanguage) {
  ::setenv("U5DATA", (SourceDir() + "/data").c_str(), 1);
  std::string console;
  SetConsoleSink(&console);
  DataLibraryInit();  // no library in the source tree: the loose files are read
  SetConsoleSink(nullptr);
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    TextLanguage = language;
    ASSERT_EQ(StringsInit(), 0);
    for (StringId id : {MakeStringId("CM01"), MakeStringId("CM02"), MakeStringId("CM03")}) {
      const std::string text = ModelString(id);
      EXPECT_NE(text, kStringNotFound) << language << " " << id;
      EXPECT_FALSE(text.empty()) << language << " " << id;
    }
    StringsShutdown();
  }
  DataLibraryShutdown();
  ::unsetenv("U5DATA");
}

TEST_F(ThingTest, SaveCodesConstructTheirClasses) {
  struct Case {
    uint8_t code;
    bool (*is)(Thing*);
  };
  const Case cases[] = {
      {1, [](Thing* t) { return dynamic_cast<Colony*>(t) && !dynamic_cast<Village*>(t); }},
      {2,
       [](Thing* t) { return dynamic_cast<Building*>(t) && !dynamic_cast<TrainingBuilding*>(t); }},
      {3, [](Thing* t) { return dynamic_cast<Unit*>(t) && !dynamic_cast<Ship*>(t); }},
      {4, [](Thing* t) { return dynamic_cast<CommodityLot*>(t) != nullptr; }},
      {5, [](Thing* t) { return dynamic_cast<Ship*>(t) != nullptr; }},
      {6, [](Thing* t) { return dynamic_cast<TrainingBuilding*>(t) != nullptr; }},
      {7, [](Thing* t) { return dynamic_cast<Village*>(t) != nullptr; }},
  };
  for (const Case& c : cases) {
    Thing* t = NewThingOfSaveCode(c.code);
    ASSERT_NE(t, nullptr) << int(c.code);
    EXPECT_TRUE(c.is(t)) << int(c.code);
    DestroyThingObject(t, kDestroyFreeSlot);
  }
  EXPECT_EQ(NewThingOfSaveCode(0), nullptr);
  EXPECT_EQ(NewThingOfSaveCode(8), nullptr);
}

TEST_F(ThingTest, DestroyWithSlotFlagReturnsTheSlot) {
  Thing* a = NewThing<Village>();
  DestroyThingObject(a, 0);
  Thing* b = NewThing<Unit>();
  EXPECT_NE(b, a);  // flags 0 kept the slot
  DestroyThingObject(b, kDestroyFreeSlot);
  EXPECT_EQ(NewThing<Unit>(), b);
}

TEST_F(ThingTest, SelectDeselectsEverythingElse) {
  Unit* a = AddUnit(1);
  Colony* b = Add<Colony>(kKindColony, 2, 0, 0, 0);
  Unit* c = AddUnit(3);
  SetSelected(a, 1);
  SetSelected(b, 1);
  EXPECT_EQ(c->Select(), 0);
  EXPECT_FALSE(IsSelected(a));
  EXPECT_FALSE(IsSelected(b));
  EXPECT_TRUE(IsSelected(c));
}
}  // namespace
