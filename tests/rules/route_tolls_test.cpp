#include <gtest/gtest.h>

#include "rules/routes.h"
#include "tests/rules/diplomacy_fixture.h"

namespace {

class RouteTollsTest : public DiplomacyTest {
 protected:
  void SetUp() override {
    DiplomacyTest::SetUp();
    ClearRouteTable();
    for (int32_t seat = 0; seat < 4; ++seat) AddSeat(seat, seat);
  }
  static void StoreRoute(ThingId key, std::initializer_list<std::pair<int, int>> points) {
    RouteRecord& r = GetRouteTable()[3];
    r = RouteRecord{};
    r.kind = kRouteOfUnit;
    r.key = key;
    for (const auto& p : points) {
      r.points[r.count][0] = uint8_t(p.first);
      r.points[r.count][1] = uint8_t(p.second);
      ++r.count;
    }
  }
};

TEST_F(RouteTollsTest, EachOwnerMetTakesItsShareOfWhatIsLeft) {
  MakeColony(IdOf(0, 1), 0, 12, 10);   // the player's own: free
  MakeColony(IdOf(1, 1), 1, 20, 10);   // met first
  MakeColony(IdOf(1, 10), 1, 24, 10);  // the same owner again: not counted twice
  MakeColony(IdOf(6, 50), 10, 28, 10); // natives: no toll
  MakeColony(IdOf(6, 60), 11, 31, 10); // an owner without a seat: not counted
  MakeColony(IdOf(2, 1), 2, 36, 10);   // met second
  MakeColony(IdOf(3, 1), 3, 36, 80);   // far away
  DipRelation(1, 0)->toll = 50;
  DipRelation(2, 0)->toll = 20;
  DipRelation(3, 0)->toll = 90;
  StoreRoute(IdOf(0, 77), {{10, 10}, {30, 10}, {40, 10}});
  int32_t amounts[7] = {5, 5, 5, 5, 5, 5, 5};
  ThingId things[7] = {-7, -7, -7, -7, -7, -7, -7};
  EXPECT_EQ(ScanRouteEncounters(amounts, things, 0, IdOf(0, 77), 1000), 600);
  const int32_t wantAmounts[7] = {0, 500, 100, 0, 0, 0, 0};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(amounts[i], wantAmounts[i]) << i;
  EXPECT_EQ(things[1], IdOf(1, 1));
  EXPECT_EQ(things[2], IdOf(2, 1));
  EXPECT_EQ(things[3], -7);  // not met: left alone
  EXPECT_EQ(things[0], -7);

  // The order of meeting decides who takes from the larger remainder.
  StoreRoute(IdOf(0, 77), {{40, 10}, {10, 10}});
  EXPECT_EQ(ScanRouteEncounters(amounts, things, 0, IdOf(0, 77), 1000), 200 + 400);
  EXPECT_EQ(amounts[2], 200);
  EXPECT_EQ(amounts[1], 400);
}

TEST_F(RouteTollsTest, NoStoredRouteCostsNothing) {
  MakeColony(IdOf(1, 1), 1, 20, 10);
  DipRelation(1, 0)->toll = 50;
  int32_t amounts[7] = {5, 5, 5, 5, 5, 5, 5};
  ThingId things[7] = {};
  EXPECT_EQ(ScanRouteEncounters(amounts, things, 0, IdOf(0, 5), 1000), 0);
  EXPECT_EQ(amounts[1], 5);
}

}  // namespace
