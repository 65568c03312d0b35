// The path finder's step costs as a search meets them (a river's flow, the least step that lets
// the flood pass a cell by), and cells seen anew during a computer turn: the seen-bit counter
// and the region memo's answers.
#include <gtest/gtest.h>

#include <functional>

#include "model/command_record.h"
#include "model/command_table.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "rules/exploration.h"
#include "tests/rules/route_fixture.h"

namespace {
constexpr int32_t kRiver = 3;  // the terrain class; its variant gives the flow
constexpr int32_t kRock = 6;   // impassable on foot
constexpr int32_t kWithFlow = 5, kAgainstFlow = 20, kAcrossFlow = 40;

class RouteCostTest : public RouteTest {
 protected:
  // The flood's value at a map cell: 1 at the goal plus the cost of the cheapest way there.
  static int32_t ValueAt(int32_t x, int32_t y) {
    const PathFinder& f = GetPathFinder();
    return f.grid[(x - f.windowLeft) * kPathGridSide + (y - f.windowTop)];
  }
  static int32_t Search(ThingId key, int32_t allowUnseen, int32_t sx, int32_t sy, int32_t gx,
                        int32_t gy) {
    EXPECT_EQ(PathRequest(kRouteOfUnit, allowUnseen, 1, 0, key, kNoThing, kFoot, sx, sy, gx, gy), 1);
    RunUntilSettled(key);
    return PathRequestState(key);
  }
};

// Seven river cells in a line with rock all around: a search down the line pays the
// with-the-flow cost for each of its six steps, the search the other way the against-the-flow
// cost, for each of the four flows.
TEST_F(RouteCostTest, ARiverIsCheaperWithItsFlowThanAgainstIt) {
  gMoveCostTable[kFoot][2] = kAgainstFlow;
  gMoveCostTable[kFoot][3] = kWithFlow;
  gMoveCostTable[kFoot][4] = kAcrossFlow;
  struct Case {
    const char* flow;
    int32_t variant;
    int32_t dx, dy;  // the way the water flows
  };
  const Case cases[] = {{"toward smaller y", 0x00, 0, -1},
                        {"toward larger x", 0x08, 1, 0},
                        {"toward larger y", 0x10, 0, 1},
                        {"toward smaller x", 0x18, -1, 0}};
  ThingId key = 930;
  int32_t left = 40;
  for (const Case& c : cases) {
    // The line's upstream end.
    const int32_t ux = c.dx < 0 ? left + 6 : left, uy = c.dy < 0 ? 106 : 100;
    // Rock all around the line, so that no way leaves it.
    for (int32_t y = 99; y <= 107; ++y)
      for (int32_t x = left - 1; x <= left + 7; ++x) SetCellTerrain(kRock, x, y);
    for (int32_t i = 0; i <= 6; ++i) SetCellTerrain(kRiver | c.variant, ux + i * c.dx, uy + i * c.dy);
    const int32_t dx = ux + 6 * c.dx, dy = uy + 6 * c.dy;  // the downstream end
    ASSERT_EQ(Search(key++, 0, ux, uy, dx, dy), kPathFound) << c.flow;
    EXPECT_EQ(ValueAt(ux, uy), 1 + 6 * kWithFlow) << c.flow << ": downstream";
    ASSERT_EQ(Search(key++, 0, dx, dy, ux, uy), kPathFound) << c.flow;
    EXPECT_EQ(ValueAt(dx, dy), 1 + 6 * kAgainstFlow) << c.flow << ": upstream";
    left += 20;
  }
}

// A search that may cross unseen cells, where a seen step (2) is cheaper than an unseen one
// (10): the cell X is first reached over the unseen cell U for 13, and the flood must still
// look at it again from the seen diagonal D, which reaches it for 5.
//
//     G U X S      (row 100 from column 100; G the goal, S the start)
//       D          (101, 101); rock all around
TEST_F(RouteCostTest, AnUnseenSearchStillFindsTheWayOverCheaperSeenSteps) {
  gMoveCostTable[kFoot][12] = 2;
  Draw(99, 99, {"######", "#mmmm#", "##m###", "######"});
  GetCellRef(101, 100)[kCellSeen] = 0;
  ASSERT_EQ(Search(940, 1, 103, 100, 100, 100), kPathFound);
  EXPECT_EQ(ValueAt(101, 100), 11);
  EXPECT_EQ(ValueAt(101, 101), 3);
  EXPECT_EQ(ValueAt(102, 100), 5);
  EXPECT_EQ(ValueAt(103, 100), 7);
}

// Within one computer turn (between BeginRegionMemo and EndRegionMemo) a row of seen land with
// one unseen cell in it becomes one region as soon as that cell is revealed, whether by a unit
// stepping onto it or by the explore command: each newly set seen bit is counted.
TEST_F(RouteCostTest, CellsSeenAnewChangeTheRegionMemosAnswersWithinATurn) {
  struct Case {
    const char* how;
    std::function<void()> reveal;
  };
  const Case cases[] = {
      {"a unit steps onto the cell",
       [this] {
         Unit* u = AddWalker(950, 104, 100);
         u->movesLeft = 100000;
         u->SetMoveTarget(105 * 128 + 64, 100 * 128 + 64);
         AdvanceAlongRoute(u, 100000);
         ASSERT_EQ(CellOf(u->x), 105);
       }},
      {"the explore command",
       [] {
         uint8_t record[6] = {};
         SetCommandHeader(record, kCmdExplore, 0);
         record[4] = 105;
         record[5] = 100;
         OnExplore(1, record);
       }},
  };
  for (const Case& c : cases) {
    UnseeAll();
    Draw(100, 100, {"..........."});
    for (int32_t x = 100; x <= 110; ++x)
      if (x != 105) SetCellSeen(0, x, 100);
    BeginRegionMemo();
    EXPECT_EQ(IsReachableWithinExplored(PackCell(100, 100), PackCell(110, 100), 0, 0), 0) << c.how;
    const uint32_t before = gSeenBitsSet;
    c.reveal();
    // The 3 x 3 cells around (105, 100) less the two seen before.
    EXPECT_EQ(gSeenBitsSet - before, 7u) << c.how;
    EXPECT_EQ(IsReachableWithinExplored(PackCell(100, 100), PackCell(110, 100), 0, 0), 1) << c.how;
    EndRegionMemo();
  }
}
}  // namespace
