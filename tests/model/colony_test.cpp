// Colonies and villages: ranges and radii, hostility, sums over their things, trade measures
// and distances, defence, the caches, and destruction.
#include <unistd.h>

#include "colony_fixture.h"
#include "engine/byte_order.h"
#include "model/command_table.h"
#include "model/trade_offers.h"
#include "model/unit.h"

namespace {
// A unit of 10 + level people, and a ship that carries two units; no fields of their own, so
// they fit a pool slot.
struct PeopleUnit : Unit {
  // Level 1 gives 11 people and level 2 gives 12, the figures the population test adds up.
  int32_t GetTotalPeople() override { return 10 + level; }
};
struct TwoUnitShip : Unit {
  // Reports two units no matter what is loaded, so the count of units inside can be checked
  // against a fixed figure.
  int32_t CountUnits() override { return 2; }
};

class ColonyModelTest : public ColonyTest {
 protected:
  void SetUp() override {
    ColonyTest::SetUp();
    // Gives every building type a footprint of 1 by 1 before any test adds buildings, so buildings
    // placed one or two cells apart are possible.
    for (int32_t type = 0; type < kBuildingTypeCount; ++type) Footprint(type, 1, 1);
  }
  PeopleUnit* AddPeople(ThingId id, int32_t owner, ThingId container, int32_t level = 0) {
    // Places the unit at 0, 0 inside `container`. The level is cut to a uint8_t.
    PeopleUnit* u = Add<PeopleUnit>(kKindUnit, id, owner, 0, 0, container);
    u->level = uint8_t(level);
    return u;
  }
};

TEST(ColonyRules, InRangeCountsLeftAndAboveOneStepFurther) {
  struct Case {
    int32_t r, x1, y1, x2, y2, in;
  };
  // From (10, 10) with r = 3, cells at x or y 13 are in and cells at 7 are out, while 8 is in. The
  // reach is therefore r toward larger coordinates and r - 1 toward smaller ones. With r = 0 a
  // cell is still in range of itself.
  const Case cases[] = {{3, 10, 10, 13, 10, 1}, {3, 10, 10, 7, 10, 0}, {3, 10, 10, 10, 13, 1},
                        {3, 10, 10, 10, 7, 0},  {3, 10, 10, 8, 10, 1}, {2, 10, 10, 12, 11, 1},
                        {0, 5, 5, 5, 5, 1},     {2, 10, 10, 12, 13, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(IsInRange(c.r, c.x1, c.y1, c.x2, c.y2), c.in)
        << c.r << " (" << c.x1 << "," << c.y1 << ") (" << c.x2 << "," << c.y2 << ")";
}

TEST_F(ColonyModelTest, RadiusGrowsWithTheCentreAndTheWarriors) {
  AddSeat(0, 0);
  AddSeat(1, kNativeNation);
  struct Case {
    int32_t seat, level, radius;
  };
  // Seat 0 gets 4 at levels 0 and 1 and 6 at level 3. The native seat gets 5 and 11. Seat 10,
  // which has no seat added, gets 5 at level 2.
  const Case cases[] = {{0, 0, 4}, {0, 1, 4}, {0, 3, 6}, {1, 0, 5}, {1, 3, 11}, {10, 2, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(ComputeBuildRadius(c.seat, c.level), c.radius) << c.seat << " " << c.level;

  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50, 0);
  // The level-0 colony has radius 4. Following the range rule, x 54 (4 cells right) is inside and
  // x 46 (4 cells left) is outside.
  EXPECT_EQ(colony->MaxBuildingDist(), 4);
  EXPECT_EQ(colony->IsWithinRadius(54, 50), 1);
  EXPECT_EQ(colony->IsWithinRadius(46, 50), 0);
  Village* village = MakeColony<Village>(IdOf(6, 1), kNativeOwner, 80, 80);
  village->fullWarriors = 7;
  // A village with seven full warriors still gives 4.
  EXPECT_EQ(village->MaxBuildingDist(), 4);
}

TEST_F(ColonyModelTest, VillagesThreatenOnlyAtFullStrength) {
  Village* village = MakeColony<Village>(IdOf(6, 1), kNativeOwner, 80, 80);
  village->fullWarriors = 7;
  // warriorsA plus warriorsB, 4 + 3, equals fullWarriors 7. Seat 3's attitude of 100 is enough to
  // spare the friendly unit, and seat 2's 99 is not.
  village->warriorsA = 4;
  village->warriorsB = 3;
  village->attitude[2] = 99;
  village->attitude[3] = 100;
  // Positions are given in 128ths of a cell, so 82 * 128 is cell 82, two cells east of the
  // village.
  Unit* leader = AddUnit(IdOf(2, 1), 82 * 128, 80 * 128, kNoThing, 2);
  Unit* soldier = AddUnit(IdOf(2, 2), 82 * 128, 80 * 128, kNoThing, 2);
  soldier->unitClass = kClassInfantry;
  Unit* friendly = AddUnit(IdOf(3, 1), 82 * 128, 80 * 128, kNoThing, 3);
  friendly->unitClass = kClassInfantry;

  EXPECT_EQ(village->IsHostileTo(soldier, 0, 0), 1);      // its own cell, within 4
  EXPECT_EQ(village->IsHostileTo(soldier, 90, 80), 0);    // the given cell, outside
  EXPECT_EQ(village->IsHostileTo(leader, 0, 0), 0);       // class 0 is never threatened
  EXPECT_EQ(village->IsHostileTo(friendly, 0, 0), 0);     // attitude 100
  // 4 + 2 = 6 warriors is below the 7 needed, so even the soldier is no longer threatened.
  village->warriorsB = 2;
  EXPECT_EQ(village->IsHostileTo(soldier, 0, 0), 0);      // one warrior short
  Colony* colony = MakeColony(IdOf(2, 10), 2, 70, 70);
  // An ordinary colony, here of the soldier's own seat, answers 0.
  EXPECT_EQ(colony->IsHostileTo(soldier, 0, 0), 0);
}

TEST_F(ColonyModelTest, TradeCapacityAndVolumeCountTradingPosts) {
  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50, 1);
  // A level-1 colony with no trading posts gives a volume of 10 and a capacity of 1.
  EXPECT_EQ(colony->GetTradeVolume(), 10);
  EXPECT_EQ(colony->GetTradeCapacity(), 1);
  AddBuilding(colony, IdOf(0, 5), kTradingPostType, 3, 52, 50);
  AddBuilding(colony, IdOf(0, 6), kTradingPostType, 0, 53, 50);
  // Posts of level 3 and 0 plus a level-2 centre raise the figures to 40 and 3.
  colony->GetCityCenter()->level = 2;
  EXPECT_EQ(colony->GetTradeVolume(), (1 + 2) * 10 + 10);
  EXPECT_EQ(colony->GetTradeCapacity(), 2 + 1);
}

TEST_F(ColonyModelTest, DefenceFollowsTheLevelAndTheWalls) {
  AddSeat(0, 0);
  AddSeat(1, kNativeNation);
  struct Case {
    int32_t seat, wallLevels;
    uint8_t d1, d3;
  };
  // Every case starts with 4 in slots 0 and 2 and ends with 0 in both. Without walls, slot 3 keeps
  // its 9. With walls it is rewritten: 2 or 3 for seat 0 and 0 for the native seat, whose slot 1
  // also becomes 7.
  const Case cases[] = {{0, 0, 5, 9}, {0, 1, 5, 2}, {0, 3, 5, 3}, {1, 1, 7, 0}, {1, 0, 5, 9}};
  ThingId next = 1;
  for (const Case& c : cases) {
    Colony* colony = MakeColony(IdOf(c.seat, next), c.seat, 50, 50, 2);
    // The wall's id is next + 3 and each colony advances next by 10, so the ids never collide
    // across cases.
    if (c.wallLevels) AddBuilding(colony, IdOf(c.seat, next + 3), kDefenceType, c.wallLevels, 52, 52);
    next += 10;
    colony->defence[0] = colony->defence[2] = 4;
    colony->defence[3] = 9;
    colony->UpdateDefence();
    EXPECT_EQ(colony->defence[0], 0);
    EXPECT_EQ(colony->defence[1], c.d1) << c.seat << " " << c.wallLevels;
    EXPECT_EQ(colony->defence[2], 0);
    EXPECT_EQ(colony->defence[3], c.d3) << c.seat << " " << c.wallLevels;
  }
}

TEST_F(ColonyModelTest, SumsRunOverTheColonysOwnThings) {
  // The level-1 farm of type 2 yields 6 crops, costs 2 wood and adds 30 housing and 7 jobs. The
  // farm in `other` must not count toward `colony`.
  BuildingType& farm = Row(2, 1);
  farm.output[kCrops] = 6;
  farm.upkeep[kWood] = 2;
  farm.housing = 30;
  farm.jobs = 7;
  Row(kCityCenterType, 1).housing = 100;
  Row(kCityCenterType, 1).jobs = 5;
  Row(kGrowthType, 1).jobs = 1;
  Colony* colony = MakeColony(IdOf(0, 1), 0, 150, 150);
  AddBuilding(colony, IdOf(0, 5), 2, 1, 152, 150);
  AddBuilding(colony, IdOf(0, 6), 2, 1, 153, 150);
  AddBuilding(colony, IdOf(0, 7), kGrowthType, 1, 150, 152);
  Colony* other = MakeColony(IdOf(0, 20), 0, 50, 50);
  AddBuilding(other, IdOf(0, 25), 2, 1, 52, 50);

  // 6 * 108 * 2 = 1296, which integer division by 100 turns into 12.
  EXPECT_EQ(colony->GetOutput(kCrops), 6 * 108 * 2 / 100);  // crops lead by 8: bonus 8
  EXPECT_EQ(colony->GetCropsOutput(), colony->GetOutputX100(kCrops) / 100);
  // Two farms at 2 wood each make 4.
  EXPECT_EQ(colony->GetWoodUpkeep(), 4);
  EXPECT_EQ(colony->GetUpkeep(kWood), 4);
  EXPECT_EQ(colony->GetUpkeep(7), 0);
  // The centre's 100 plus two farms at 30 make 160.
  EXPECT_EQ(colony->GetHousing(), 160);
  // The centre's 5, two farms at 7 and the growth building's 1 make 20.
  EXPECT_EQ(colony->GetJobs(), 20);
  EXPECT_EQ(colony->GetBuildingLevels(2), 2);
  EXPECT_EQ(colony->GetType10Levels(), 1);
  EXPECT_EQ(colony->GetBuildingLevels(12), 0);

  // Sums are computed when asked: a building added later counts at once.
  AddBuilding(colony, IdOf(0, 8), 2, 3, 154, 150);
  // The two level-1 farms plus the new level-3 farm make 5.
  EXPECT_EQ(colony->GetBuildingLevels(2), 5);
}

TEST_F(ColonyModelTest, PeopleInUnitsLeaveOutFoundingSettlers) {
  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50);
  // The colony's own population of 200 is kept apart from the people in units and joins them only
  // in the total.
  colony->population = 200;
  AddPeople(IdOf(0, 5), 0, colony->GetId(), 1);  // 11
  PeopleUnit* settler = AddPeople(IdOf(0, 6), 0, colony->GetId(), 2);  // 12
  settler->unitClass = kClassSettler;
  AddPeople(IdOf(0, 7), 0, kNoThing, 5);  // outside
  // 11 + 12 = 23. The unit outside the colony is left out.
  EXPECT_EQ(colony->GetUnitPopulation(), 23);
  // Once the settler's unitFlags is 0x02, its 12 people drop out.
  settler->unitFlags = 0x02;
  EXPECT_EQ(colony->GetUnitPopulation(), 11);
  // 200 + 11.
  EXPECT_EQ(colony->GetTotalPopulation(), 211);
}

TEST_F(ColonyModelTest, UnitCountsReachIntoShips) {
  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50);
  // The ship sits inside the colony and is created through Add, so CountUnits reports 2.
  TwoUnitShip* ship = Add<TwoUnitShip>(kKindUnit, IdOf(0, 5), 0, 0, 0, colony->GetId());
  ship->unitClass = kClassShip;
  Unit* aboard = AddUnit(IdOf(0, 6), 0, 0, IdOf(0, 5), 0);
  aboard->unitClass = kClassInfantry;
  aboard->level = 2;
  Unit* inside = AddUnit(IdOf(0, 7), 0, 0, colony->GetId(), 0);
  inside->unitClass = kClassInfantry;
  inside->level = 2;
  Unit* foreign = AddUnit(IdOf(1, 7), 0, 0, colony->GetId(), 1);
  foreign->unitClass = kClassInfantry;
  foreign->level = 2;
  EXPECT_EQ(colony->CountUnitsInside(), 1 + 2 + 1 + 1);
  // Only infantry of level 2 is asked for, and level 1 finds none.
  EXPECT_EQ(colony->CountUnitsOfType(kClassInfantry, 2), 2);
  EXPECT_EQ(colony->CountUnitsOfType(kClassInfantry, 1), 0);
}

TEST_F(ColonyModelTest, SizeValueWeighsTradingPostsAndTheMode) {
  AddSeat(0, 0);
  AddSeat(1, 1);
  for (int32_t seat : {0, 1}) {
    // The colonies are 50 cells apart and each has one level-1 trading post.
    Colony* colony = MakeColony(IdOf(seat, 1), seat, 50 + 50 * seat, 50, 2);
    AddBuilding(colony, IdOf(seat, 5), kTradingPostType, 1, 52 + 50 * seat, 50);
    // s = 2 + 10 x 1 = 12
    EXPECT_EQ(colony->GetSizeValue(0), seat ? 15 : 10);  // ISqrt(120) or ISqrt(240)
    // Modes 1 and 2 give the same 3 and 2 for both seats.
    EXPECT_EQ(colony->GetSizeValue(1), 3);
    EXPECT_EQ(colony->GetSizeValue(2), 2);
  }
}

// Seat 0 has seen the land from (10, 10) to (13, 14) and the coast of row 12 up to column 14,
// which both land units and ships may cross.
void PaintSeenLandAndCoast() {
  for (int32_t y = 10; y <= 14; ++y)
    for (int32_t x = 10; x <= 14; ++x) {
      // Row 12 is coast (3). Elsewhere columns 10 to 13 are land (4) and column 14 is 0, the water
      // also used for the lake below.
      SetCellTerrain(y == 12 ? 3 : x <= 13 ? 4 : 0, x, y);
      SetCellSeen(0, x, y);
    }
}

TEST_F(ColonyModelTest, DistancesMeasureCellsAndTradingPosts) {
  PaintSeenLandAndCoast();
  Colony* a = MakeColony(IdOf(0, 1), 0, 10, 10);
  Colony* b = MakeColony(IdOf(0, 20), 0, 13, 14);
  // From (10, 10) to (13, 14), ISqrt(3² + 4²) = 5, and each cell counts 64.
  EXPECT_EQ(a->GetLandDistanceTo(b), 5 * 64);
  // The expected shipping time is 640 / 1920 + 1, which is 1.
  EXPECT_EQ(a->GetShippingTime(b), 640 / 1920 + 1);
  EXPECT_EQ(a->GetSeaDistanceTo(b), -1);  // no trading posts
  EXPECT_EQ(a->GetTradeDistanceTo(b), 5 * 64);

  AddBuilding(a, IdOf(0, 5), kTradingPostType, 1, 10, 12);
  AddBuilding(b, IdOf(0, 25), kTradingPostType, 1, 14, 12);
  // Posts at (10, 12) and (14, 12) lie 4 cells apart along the coast row, giving (4 / 2) * 128 / 2
  // = 128.
  EXPECT_EQ(a->GetSeaDistanceTo(b), (4 / 2) * 128 / 2);
  EXPECT_EQ(a->GetTradeDistanceTo(b), 128);  // the sea is shorter
}

TEST_F(ColonyModelTest, HomeDistanceUsesTheOwnersStartPoint) {
  host_.currentPlayer = -1;  // as during turn processing
  // Seat 2 starts at cell (20, 10). From the post at (14, 13) that is 6 across and 3 down.
  GetStartPositions()[2] = {int16_t(20 * 128), int16_t(10 * 128)};
  SetCellTerrain(kTerrainOcean, 30, 40);  // the open sea, reached over the water of the map
  Colony* colony = MakeColony(IdOf(2, 1), 2, 10, 10);
  // Without a trading post there is no home distance.
  EXPECT_EQ(colony->GetHomeDistance(), -1);
  AddBuilding(colony, IdOf(2, 5), kTradingPostType, 1, 14, 13);
  EXPECT_EQ(colony->GetHomeDistance(), 6 * 64);  // ISqrt(6² + 3²) = 6
  Village* village = MakeColony<Village>(IdOf(6, 1), kNativeOwner, 80, 80);
  // A village has no home distance.
  EXPECT_EQ(village->GetHomeDistance(), -1);
}

// The distances follow the map: unseen land, waters that do not meet and a lake.
TEST_F(ColonyModelTest, DistancesNeedAConnectionOnTheMap) {
  PaintSeenLandAndCoast();
  SetCellTerrain(kTerrainOcean, 30, 40);
  // Seat 0 starts at cell (20, 10), which the lake's home distance below is measured from.
  GetStartPositions()[0] = {int16_t(20 * 128), int16_t(10 * 128)};
  Colony* a = MakeColony(IdOf(0, 1), 0, 10, 10);
  Colony* b = MakeColony(IdOf(0, 20), 0, 13, 14);
  AddBuilding(a, IdOf(0, 5), kTradingPostType, 1, 10, 12);
  AddBuilding(b, IdOf(0, 25), kTradingPostType, 1, 14, 12);
  // Both distances are confirmed before the map is cut, so the -1 results below come from the cut
  // alone.
  ASSERT_EQ(a->GetLandDistanceTo(b), 5 * 64);
  ASSERT_EQ(a->GetSeaDistanceTo(b), 128);
  for (int32_t y = 10; y <= 14; ++y) SetCellByte(kCellSeen, 0, 12, y);  // an unseen column
  EXPECT_EQ(a->GetLandDistanceTo(b), -1);
  EXPECT_EQ(a->GetSeaDistanceTo(b), -1);
  EXPECT_EQ(a->GetTradeDistanceTo(b), -1);
  // Only (12, 12) is seen again. As land, it reopens the land path and splits the coast row
  // between the two posts.
  SetCellSeen(0, 12, 12);
  SetCellTerrain(4, 12, 12);  // the waters of the two posts no longer meet
  EXPECT_EQ(a->GetSeaDistanceTo(b), -1);
  EXPECT_EQ(a->GetLandDistanceTo(b), 5 * 64);

  // A post on a lake: water all around it, land all around the water.
  Colony* c = MakeColony(IdOf(0, 40), 0, 60, 60);
  // A 7 by 7 square: a land border at 58 and 64 around water.
  for (int32_t y = 58; y <= 64; ++y)
    for (int32_t x = 58; x <= 64; ++x)
      SetCellTerrain(x == 58 || x == 64 || y == 58 || y == 64 ? 4 : 0, x, y);
  AddBuilding(c, IdOf(0, 45), kTradingPostType, 1, 61, 61);
  EXPECT_EQ(c->GetHomeDistance(), -1);
  SetCellTerrain(0, 64, 61);  // an outlet to the water of the map, which reaches the sea
  // From (61, 61) to (20, 10) is 41 across and 51 down, and ISqrt(4282) = 65.
  EXPECT_EQ(c->GetHomeDistance(), 65 * 64);  // ISqrt(41² + 51²) = 65
}

TEST_F(ColonyModelTest, TradeUsesCountOffersAndQueuedOffersOfThePlayingSeat) {
  host_.currentPlayer = 0;
  Colony* colony = MakeColony(IdOf(0, 1), 0, 10, 10);
  const ThingId self = colony->GetId();
  // Writes one offer slot in place: the seat byte, little-endian ids for source and target, the
  // type and the flags.
  auto offer = [](int32_t slot, int32_t seat, ThingId source, ThingId destination, int32_t type,
                  uint8_t flags) {
    uint8_t* o = GetTradeOffer(slot);
    o[kOfferPlayerOffset] = uint8_t(seat);
    PutLe32(o + kOfferColonyOffset, uint32_t(source));
    PutLe32(o + kOfferTargetOffset, uint32_t(destination));
    PutLe32(o + kOfferTypeOffset, uint32_t(type));
    o[kOfferFlagsOffset] = flags;
  };
  offer(0, 0, self, 99, 1, kOfferStanding);        // slot 0 never counts
  offer(1, 0, self, 99, 1, kOfferStanding);        // 1
  offer(2, 0, self, 99, 3, kOfferStanding);        // tribute: no
  offer(3, 0, self, 99, 5, 0);                   // inactive: no
  offer(4, 0, 77, self, 7, kOfferStanding);        // 1, as destination
  offer(5, 1, self, 99, 1, kOfferStanding);        // another seat: no
  offer(6, 0, self, kFreeOffer, 1, kOfferStanding);  // a free slot: no
  // Only slot 1, as source, and slot 4, as destination, are counted.
  EXPECT_EQ(colony->CountTradeUses(), 2);

  // A queued trade offer from seat 0 whose source and target are both this colony.
  uint8_t record[kTradeOfferSize] = {};
  SetCommandHeader(record, kCmdTradeOffer, 0);
  PutLe32(record + kOfferColonyOffset, uint32_t(self));
  PutLe32(record + kOfferTargetOffset, uint32_t(self));
  PutLe32(record + kOfferTypeOffset, 7);
  ASSERT_EQ(QueueCommand(record), kQueued);
  EXPECT_EQ(colony->CountTradeUses(), 4);  // one record counts twice

  EXPECT_EQ(colony->Destroy(), 0);  // frees the offers it is the source of
  EXPECT_EQ(GetLeS32(GetTradeOffer(1) + kOfferTargetOffset), kFreeOffer);
  // Slot 4 names the colony only as destination, so its target is kept.
  EXPECT_EQ(GetLeS32(GetTradeOffer(4) + kOfferTargetOffset), self);
  EXPECT_EQ(FindThing(self), nullptr);
}

TEST_F(ColonyModelTest, TradingVillagesAreSeenFriendlyAndNear) {
  AddSeat(0, 0);
  AddSeat(1, kNativeNation);
  AddSeat(2, 2);
  // Seat 0 is nation 0 and seat 2 is nation 2.
  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50);  // radius 4: reach 24 cells
  struct Spot {
    int32_t x, y, attitude;
    bool seen;
    uint8_t flags;
  };
  const Spot spots[] = {
      {60, 50, 120, true, 0},               // counts
      {60, 60, 119, true, 0},               // not friendly enough
      {40, 50, 200, false, kVillageFederated},  // unseen
      {76, 50, 200, true, 0},               // 26 cells: too far
      {73, 50, 200, true, 0},               // 23 cells: counts
  };
  ThingId next = 1;
  for (const Spot& s : spots) {
    Village* v = MakeColony<Village>(IdOf(6, next), kNativeOwner, s.x, s.y);
    next += 10;
    // Sets every seat's attitude to the same value, so only the counting colony's seat matters.
    for (uint8_t& a : v->attitude) a = uint8_t(s.attitude);
    v->villageFlags = s.flags;
    if (s.seen)
      for (int32_t seat = 0; seat < 3; ++seat) SetCellSeen(seat, s.x, s.y);
  }
  EXPECT_EQ(colony->CountTradingVillages(), 2);
  // A nation-5 seat: the federated village counts 2, seen or not; radius 5 reaches 30 cells.
  Colony* native = MakeColony(IdOf(1, 1), 1, 50, 60);
  // From (50, 60) the native colony counts (60, 50), (76, 50) and (73, 50) once each and the
  // federated village twice, making 5.
  EXPECT_EQ(native->CountTradingVillages(), 2 + 3);
  Colony* wide = MakeColony(IdOf(2, 1), 2, 50, 50);  // nation 2 reaches one radius further
  // The wider reach takes in (76, 50) but not the unseen federated village, so 3.
  EXPECT_EQ(wide->CountTradingVillages(), 3);
}

TEST_F(ColonyModelTest, NearestColonyOfThePlayingSeat) {
  Village* village = MakeColony<Village>(IdOf(6, 1), kNativeOwner, 50, 50);
  // No colony of the playing seat exists yet, before and after the seat is set.
  EXPECT_EQ(village->FindNearestOwnColony(), nullptr);
  host_.currentPlayer = 1;
  EXPECT_EQ(village->FindNearestOwnColony(), nullptr);
  Colony* far = MakeColony(IdOf(1, 1), 1, 60, 50);
  Colony* near = MakeColony(IdOf(1, 10), 1, 45, 50);
  Colony* tie = MakeColony(IdOf(1, 20), 1, 55, 50);
  MakeColony(IdOf(0, 1), 0, 51, 50);  // another seat's
  (void)far;
  (void)tie;
  // near at x 45 and tie at x 55 are both 5 cells away. far is 10 away and seat 0's colony is
  // ignored, and the expected answer is near.
  EXPECT_EQ(village->FindNearestOwnColony(), near);
}

TEST_F(ColonyModelTest, CityCenterIsFoundAgainAfterItIsReplaced) {
  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50, 2);
  Building* first = colony->GetCityCenter();
  EXPECT_EQ(colony->GetLevel(), 2);
  // The colony must find the new building afterwards rather than return the destroyed one.
  first->Destroy();
  Building* second = AddBuilding(colony, IdOf(0, 9), kCityCenterType, 3, 51, 51);
  EXPECT_EQ(colony->GetCityCenter(), second);
  // The colony's level now follows the replacement centre.
  EXPECT_EQ(colony->GetCenterLevel(), 3);
}

TEST_F(ColonyModelTest, StoreAnswersTheStockAndTakesAdditions) {
  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50);
  // Each call returns the amount it added: 7, then -2, leaving 5 wood. Type 5 takes nothing and
  // returns 0.
  EXPECT_EQ(AddToColonyStore(colony, kWood, 7), 7);
  EXPECT_EQ(AddToColonyStore(colony, kWood, -2), -2);
  EXPECT_EQ(AddToColonyStore(colony, 5, 3), 0);
  EXPECT_EQ(colony->GetWood(), 5);
  EXPECT_EQ(colony->GetStock(kWood), 5);
  EXPECT_EQ(colony->GetStock(9), 0);
  colony->storeId = IdOf(0, 77);
  // Once storeId names a thing that does not exist, an addition returns 0.
  EXPECT_EQ(AddToColonyStore(colony, kWood, 1), 0);
}

using ColonyDeathTest = ColonyModelTest;

TEST_F(ColonyDeathTest, MissingCityCenterOrStoreIsFatal) {
  Colony* colony = MakeColony(IdOf(0, 1), 0, 50, 50);
  colony->storeId = IdOf(0, 77);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        colony->GetGold();
      },
      ::testing::ExitedWithCode(1), "ERROR 1:adt_msg 75: Commodity TOM for colony not found!");
  colony->GetCityCenter()->Destroy();
  // With its centre gone, GetLevel still answers 0 while GetCityCenter exits.
  EXPECT_EQ(colony->GetLevel(), 0);  // a colony between founding and its city center
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        colony->GetCityCenter();
      },
      ::testing::ExitedWithCode(1), "ERROR 1:adt_msg 75: City Center for colony not found!");
}
}  // namespace
