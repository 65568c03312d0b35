// Region queries on small painted maps. A map is painted from rows of characters at an offset:
// '#' land (class 4), 'h' hostile native land, '=' coast (class 3), '.' inland water (class 0),
// '~' open sea (class 1); lower-case letters of the same kinds are painted unseen ('u' unseen
// land, 'w' unseen inland water, 's' unseen sea). Everything else of the map is class 0 water
// that nobody has seen unless a test says otherwise.
#include "model/map_regions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/model/model_fixture.h"

namespace {

constexpr int32_t kSeat = 2;

class MapRegionsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    host_.currentPlayer = kSeat;
  }

  // Paints rows at (ox, oy); seen cells are seen by kSeat.
  static void Paint(int32_t ox, int32_t oy, const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const int32_t x = ox + int32_t(c), y = oy + int32_t(r);
        int32_t terrain = 0;
        bool seen = true, hostile = false;
        switch (rows[r][c]) {
          case '#': terrain = 4; break;
          case 'h': terrain = 4; hostile = true; break;
          case 'u': terrain = 4; seen = false; break;
          case '=': terrain = 3; break;
          case '.': terrain = 0; break;
          case 'w': terrain = 0; seen = false; break;
          case '~': terrain = 1; break;
          case 's': terrain = 1; seen = false; break;
          default: continue;
        }
        SetCellTerrain(terrain, x, y);
        SetCellByte(kCellFlags, hostile ? kCellHostile : 0, x, y);
        SetCellByte(kCellSeen, 0, x, y);
        if (seen) SetCellSeen(kSeat, x, y);
      }
  }
  static void FillMap(int32_t terrain, bool seen) {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) {
        SetCellTerrain(terrain, x, y);
        SetCellByte(kCellSeen, seen ? 1 << kSeat : 0, x, y);
      }
  }
  static int32_t VisitedCount() {
    int32_t n = 0;
    for (uint8_t b : VisitedCells) n += __builtin_popcount(b);
    return n;
  }
};

using Cells = std::vector<std::pair<int32_t, int32_t>>;

// The fill enters the cells of the irregular region in the order its segment stack decides.
TEST_F(MapRegionsTest, SpanFillVisitsInTheStackOrder) {
  const std::vector<std::string> rows = {
      "..##..",
      ".####.",
      "##..##",
      ".#####",
      "...#..",
  };
  Paint(10, 10, rows);
  Cells order;
  auto inside = [](int32_t x, int32_t y) {
    return !IsVisited(VisitedCells, x, y) && GetCellTerrain(x, y) == 4;
  };
  auto set = [&](int32_t x, int32_t y) {
    MarkVisited(x, y);
    order.push_back({x - 10, y - 10});
  };
  ClearVisitedCells();
  SpanFill(13, 11, PackCell(0, 0), PackCell(255, 255), inside, set);
  const Cells golden = {{3, 1}, {2, 1}, {1, 1}, {4, 1}, {4, 2}, {5, 2}, {4, 3}, {3, 3},
                        {2, 3}, {1, 3}, {5, 3}, {3, 4}, {1, 2}, {0, 2}, {2, 0}, {3, 0}};
  EXPECT_EQ(order, golden);
}

// A seed that is not inside still lets the fill start on the cell below it, and nothing else.
TEST_F(MapRegionsTest, SpanFillLooksBelowAnOutsideSeed) {
  Paint(20, 20, {".", "#", "#"});
  Paint(19, 20, {"#"});  // beside the seed: never reached through it
  Cells order;
  auto inside = [](int32_t x, int32_t y) {
    return !IsVisited(VisitedCells, x, y) && GetCellTerrain(x, y) == 4;
  };
  auto set = [&](int32_t x, int32_t y) {
    MarkVisited(x, y);
    order.push_back({x, y});
  };
  ClearVisitedCells();
  SpanFill(20, 20, PackCell(0, 0), PackCell(255, 255), inside, set);
  EXPECT_EQ(order, (Cells{{20, 21}, {20, 22}}));
}

// Vertical teeth on every other column joined by every other row: each row leaves a segment
// per tooth behind on the stack, far more than a thousand at once, and every cell is filled.
TEST_F(MapRegionsTest, CombCoastIsFilledCompletely) {
  FillMap(0, true);
  int32_t land = 0;
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      if (x % 2 == 0 || y % 2 == 0) {
        SetCellTerrain(4, x, y);
        ++land;
      }
  EXPECT_EQ(LandMassSize(0, 0, 0, 0), land);
  EXPECT_GT(gLastFillPeakSegments, 1000u);
  EXPECT_EQ(IsUnreachableOverLand(PackCell(0, 0), PackCell(254, 255)), 0);
}

TEST_F(MapRegionsTest, LandMassSizeHonoursLimitAndHostileLand) {
  std::vector<std::string> rows(20, std::string(25, '#'));
  rows[5][5] = rows[6][7] = rows[19][24] = 'h';
  Paint(30, 30, rows);
  Paint(56, 30, {"#"});  // another land mass behind a column of water
  struct Case {
    int32_t limit, avoid, expected;
  } const cases[] = {{302, 0, 302}, {0, 0, 500}, {500, 0, 500}, {1000, 0, 500}, {0, 1, 497},
                     {302, 1, 302}};
  for (const Case& c : cases)
    EXPECT_EQ(LandMassSize(40, 40, c.limit, c.avoid), c.expected) << c.limit << " " << c.avoid;
  EXPECT_EQ(LandMassSize(29, 29, 0, 0), 0);  // a water seed whose cell below is water too
}

TEST_F(MapRegionsTest, FindUnexploredCellReturnsTheFirstUnseenCell) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int32_t sea;
    PackedCell expected;
  };
  const Case cases[] = {
      // Over land, from (1, 1): the row below is searched before the row above.
      {"land", {"####u", "####", "u###", "#h##u"}, 0, PackCell(50, 52)},
      // Hostile land and water are not passable: the unseen cell behind them is never met.
      {"walls", {"##h u", "##h", "##."}, 0, 0},
      {"all seen", {"####", "####"}, 0, 0},
      // From a land seed the fill starts on the sea below it.
      {"sea", {"~~~~", "~#~s", "~~~~", "s~~~"}, 1, PackCell(53, 51)},
      {"sea ignores land", {"~~u#", "~~~~"}, 1, 0},
  };
  for (const Case& c : cases) {
    FillMap(0, false);
    Paint(50, 50, c.rows);
    EXPECT_EQ(FindUnexploredCell(51, 51, c.sea), c.expected) << c.name;
  }
}

// A ship heads for the unseen open sea nearest it in steps (a diagonal is one step), around
// land, over seen open sea only; not for the first unseen cell a row-by-row fill would meet.
TEST_F(MapRegionsTest, FindUnexploredCellGivesAShipTheNearestUnseenSea) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> unseen;  // unseen open-sea cells
    std::vector<std::pair<int32_t, int32_t>> land;    // seen land cells
    PackedCell expected;
  };
  // The ship stands at (100, 100) on seen open sea.
  std::vector<std::pair<int32_t, int32_t>> wall;  // a land wall in column 102, rows 90 to 110
  for (int32_t y = 90; y <= 110; ++y) wall.push_back({102, y});
  const Case cases[] = {
      // The fill walks the ship's own row first and meets the far cell there.
      {"near above, far on the row", {{140, 100}, {100, 97}}, {}, PackCell(100, 97)},
      {"far to the left on the row, near below", {{60, 100}, {100, 103}}, {}, PackCell(100, 103)},
      {"a diagonal is one step", {{106, 100}, {105, 105}}, {}, PackCell(105, 105)},
      // Behind the wall the cell three columns away is 22 steps around it; eight to the left.
      {"around land", {{103, 100}, {92, 100}}, wall, PackCell(92, 100)},
      {"around land, nothing nearer", {{103, 100}, {70, 100}}, wall, PackCell(103, 100)},
      {"the ship's own cell", {{100, 100}, {101, 100}}, {}, PackCell(100, 100)},
  };
  for (const Case& c : cases) {
    FillMap(1, true);
    for (auto [x, y] : c.land) SetCellTerrain(4, x, y);
    for (auto [x, y] : c.unseen) SetCellByte(kCellSeen, 0, x, y);
    EXPECT_EQ(FindUnexploredCell(100, 100, 1), c.expected) << c.name;
  }
  // Unseen water that is not the open sea, and unseen land, are no target; nor is open sea
  // reached only across them.
  FillMap(1, true);
  Paint(100, 100, {"~.w", "#u#", "###"});
  for (int32_t y = 95; y <= 110; ++y)
    for (int32_t x = 95; x <= 110; ++x)
      if (x < 100 || x > 102 || y < 100 || y > 102) SetCellTerrain(4, x, y);
  SetCellTerrain(1, 103, 100);
  SetCellByte(kCellSeen, 0, 103, 100);
  EXPECT_EQ(FindUnexploredCell(100, 100, 1), 0);
}

TEST_F(MapRegionsTest, FindUnexploredCellKeepsToTheExplorersWindow) {
  // Seen land along the edge; the only unseen cells lie in the outer four rows and columns.
  FillMap(4, true);
  for (int32_t i = 0; i < kMapSide; ++i)
    for (int32_t edge : {0, 3, 252, 255}) {
      SetCellByte(kCellSeen, 0, i, edge);
      SetCellByte(kCellSeen, 0, edge, i);
    }
  EXPECT_EQ(FindUnexploredCell(100, 100, 0), 0);
  SetCellByte(kCellSeen, 0, 4, 200);
  EXPECT_EQ(FindUnexploredCell(100, 100, 0), PackCell(4, 200));
  SetCellByte(kCellSeen, 1 << kSeat, 4, 200);
  EXPECT_EQ(FindUnexploredCell(2, 2, 0), 0);  // a seed outside the window finds nothing
}

TEST_F(MapRegionsTest, LandReachability) {
  Paint(60, 60, {
                    "###..###",
                    "###..###",
                    "###=.###",
                    "###..###",
                });
  EXPECT_EQ(IsUnreachableOverLand(PackCell(60, 60), PackCell(67, 63)), 1);
  EXPECT_EQ(IsUnreachableOverLand(PackCell(60, 60), PackCell(63, 62)), 0);  // the coast cell
  // A target in the water beside the land is still looked at; one further out is not.
  EXPECT_EQ(IsUnreachableOverLand(PackCell(60, 60), PackCell(63, 60)), 0);
  EXPECT_EQ(IsUnreachableOverLand(PackCell(60, 60), PackCell(64, 60)), 1);
  Paint(64, 62, {"="});  // a land bridge of coast cells now joins both shores
  EXPECT_EQ(IsUnreachableOverLand(PackCell(60, 60), PackCell(67, 63)), 0);
  EXPECT_EQ(IsUnreachableOverLand(PackCell(67, 63), PackCell(60, 60)), 0);
}

TEST_F(MapRegionsTest, MarkLandMassAddsOnlyUnmarkedCells) {
  Paint(70, 70, {"###.##", "###.##"});
  ClearVisitedCells();
  MarkLandMass(PackCell(70, 70));
  EXPECT_EQ(VisitedCount(), 6);
  std::array<uint8_t, kVisitedBytes> first;
  std::memcpy(first.data(), VisitedCells, kVisitedBytes);
  MarkLandMass(PackCell(71, 71));
  EXPECT_EQ(std::memcmp(first.data(), VisitedCells, kVisitedBytes), 0);
  MarkLandMass(PackCell(75, 70));
  EXPECT_EQ(VisitedCount(), 10);
}

TEST_F(MapRegionsTest, ReachabilityWithinExploredStopsAtUnseenCells) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int32_t sea;
    int32_t expected;
  };
  const Case cases[] = {
      {"seen land", {"#####"}, 0, 1},
      {"unseen land between", {"##u##"}, 0, 0},
      {"water between", {"##.##"}, 0, 0},
      {"around the gap", {"##u##", "#####"}, 0, 1},
      {"coast joins land", {"##=##"}, 0, 1},
      {"seen water", {"=.~.="}, 1, 1},
      {"unseen water between", {"=.s.="}, 1, 0},
      {"land between", {"=.#.="}, 1, 0},
      {"unseen target", {"=...w"}, 1, 0},
  };
  for (const Case& c : cases) {
    FillMap(0, false);
    Paint(80, 80, c.rows);
    EXPECT_EQ(IsReachableWithinExplored(PackCell(80, 80), PackCell(84, 80), kSeat, c.sea),
              c.expected)
        << c.name;
    EXPECT_EQ(IsReachableWithinExplored(PackCell(80, 80), PackCell(84, 80), kSeat + 1, c.sea), 0)
        << c.name << ": another seat has seen nothing";
  }
}

TEST_F(MapRegionsTest, CoastalLandFollowsTheWaterBelowTheCell) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int32_t expected;
  };
  // The asked cell is always (1, 1) of the rows.
  const Case cases[] = {
      {"open sea itself", {"###", "#~#", "###"}, 1},
      {"water below reaches the sea", {"###", "###", "#.#", "#.~"}, 1},
      {"sea beside, lake below", {"###", "~##", "#.#", "###"}, 0},
      {"land below, sea beside", {"###", "##~", "###"}, 0},
      {"coast below is a closed pool", {"###", "###", "#=.", "###", "~~~"}, 0},
      {"coast and lake reach the sea", {"###", "###", "#=.~"}, 1},
      {"a coast cell is water itself", {"###", "#=~", "###"}, 1},
  };
  for (const Case& c : cases) {
    FillMap(4, true);
    Paint(90, 90, c.rows);
    EXPECT_EQ(IsCoastalLand(PackCell(91, 91)), c.expected) << c.name;
  }
}

TEST_F(MapRegionsTest, ReachMapMarksTheConnectedWaterSeenOrNot) {
  FillMap(4, false);
  Paint(100, 100, {"~~s##w~", "=.s##~~"});
  std::vector<uint8_t> reach(kVisitedBytes, 0xff);
  BuildReachMap(kSeat, PackCell(100, 100), reach.data());
  const Cells marked = {{100, 100}, {101, 100}, {102, 100}, {100, 101}, {101, 101}, {102, 101}};
  const Cells unmarked = {{103, 100}, {105, 100}, {106, 100}, {105, 101}, {99, 100}};
  for (auto [x, y] : marked) EXPECT_NE(InReachMap(x, y, reach.data()), 0) << x << "," << y;
  for (auto [x, y] : unmarked) EXPECT_EQ(InReachMap(x, y, reach.data()), 0) << x << "," << y;
  for (auto [x, y] : unmarked) EXPECT_EQ(InReachMap(x, y, nullptr), 1);
  BuildReachMap(kSeat, PackCell(106, 100), nullptr);  // no copy wanted
  EXPECT_EQ(VisitedCount(), 4);
}

// A rough map: land of classes 3, 4 and 6 in blobs, water of classes 0 and 1 between, some
// hostile land, and what kSeat has seen in patches, so that land masses, closed seen regions
// and coasts of every shape occur.
void PaintRoughMap(uint32_t seed) {
  std::mt19937 random(seed);
  const int32_t land[] = {3, 4, 4, 6}, water[] = {0, 1, 1};
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) {
      const bool isLand = ((x / 7 + y / 5 + (x * y) / 97) % 5 != 0) != (random() % 9 == 0);
      SetCellTerrain(isLand ? land[random() % 4] : water[random() % 3], x, y);
      SetCellByte(kCellFlags, isLand && random() % 23 == 0 ? kCellHostile : 0, x, y);
      const bool seen = ((x / 40 + y / 30) % 3 != 0) || random() % 7 == 0;
      SetCellByte(kCellSeen, seen ? 1 << kSeat : 0, x, y);
    }
}

// With the memo on, every query answers as the fill does: the same cells for the same seeds,
// over many seeds and targets, also after a hostile flag is cleared within the memo's turn.
TEST_F(MapRegionsTest, MemoAnswersAsTheFill) {
  for (uint32_t seed : {1u, 2u}) {
    PaintRoughMap(seed);
    std::mt19937 random(seed * 77);
    std::vector<std::pair<PackedCell, PackedCell>> pairs;
    std::vector<std::pair<PackedCell, int32_t>> seeds;
    const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int32_t i = 0; i < 100; ++i) {
      const PackedCell from = PackCell(int32_t(random() % 256), int32_t(random() % 256));
      // Targets near and far, on the map's edges and off the map, and the first cell that is
      // no land on a line from the cell in each of the four directions (beside its land mass).
      const int32_t tx = PackedX(from) + int32_t(random() % 9) - 4, ty = PackedY(from) + int32_t(random() % 9) - 4;
      pairs.push_back({from, i % 3 ? PackCell(tx, ty) : PackCell(int32_t(random() % 258) - 1, int32_t(random() % 258) - 1)});
      for (const auto& d : steps) {
        int32_t x = PackedX(from), y = PackedY(from);
        while (IsOnMap(x, y) && (GetCellTerrain(x, y) & kTerrainClassMask) >= 3) {
          x += d[0];
          y += d[1];
        }
        pairs.push_back({from, PackCell(x, y)});
      }
      seeds.push_back({from, int32_t(i % 2)});
    }
    pairs.push_back({PackCell(10, 255), PackCell(10, 255)});
    pairs.push_back({PackCell(10, 254), PackCell(10, 255)});
    std::vector<int32_t> unreachable, found, reached;
    auto ask = [&] {
      unreachable.clear();
      found.clear();
      reached.clear();
      for (auto [from, to] : pairs) unreachable.push_back(IsUnreachableOverLand(from, to));
      for (auto [from, to] : pairs)
        for (int32_t sea = 0; sea < 2; ++sea) reached.push_back(IsReachableWithinExplored(from, to, kSeat, sea));
      // Each seed twice, so that the second answer may come from the memo.
      for (int32_t round = 0; round < 2; ++round)
        for (auto [at, sea] : seeds) found.push_back(FindUnexploredCell(PackedX(at), PackedY(at), sea));
    };
    ask();
    const std::vector<int32_t> plainUnreachable = unreachable, plainFound = found, plainReached = reached;
    BeginRegionMemo();
    ask();
    EXPECT_EQ(unreachable, plainUnreachable) << seed;
    EXPECT_EQ(found, plainFound) << seed;
    EXPECT_EQ(reached, plainReached) << seed;
    // Within one memo's turn, the map changes and the queries are asked again; then the same
    // queries without the memo must answer alike.
    auto askAfterAndCompare = [&](auto&& change) {
      ask();
      change();
      ask();
      EndRegionMemo();
      const std::vector<int32_t> memoUnreachable = unreachable, memoFound = found, memoReached = reached;
      ask();
      EXPECT_EQ(memoUnreachable, unreachable) << seed;
      EXPECT_EQ(memoFound, found) << seed;
      EXPECT_EQ(memoReached, reached) << seed;
    };
    // Clearing hostile flags opens regions the memo has closed.
    askAfterAndCompare([] {
      for (int32_t y = 0; y < kMapSide; ++y)
        for (int32_t x = 0; x < kMapSide; x += 3) ClearCellHostile(x, y);
    });
    // Cells seen anew join seen regions the memo has filled.
    const std::vector<int32_t> reachedBefore = reached;
    BeginRegionMemo();
    askAfterAndCompare([] {
      for (int32_t y = 0; y < kMapSide; y += 2)
        for (int32_t x = y % 5; x < kMapSide; x += 5) SetCellSeen(kSeat, x, y);
    });
    EXPECT_NE(reached, reachedBefore) << seed;  // the new cells changed some answers
  }
}

// An explorer whose seen land is closed by hostile land finds nothing; once a unit steps onto
// the hostile cell and clears it, the memo of that turn lets the explorer find the unseen land.
TEST_F(MapRegionsTest, MemoForgetsAClosedRegionWhenAHostileCellClears) {
  FillMap(0, false);
  Paint(50, 50, {"####hu"});
  BeginRegionMemo();
  EXPECT_EQ(FindUnexploredCell(50, 50, 0), 0);
  EXPECT_EQ(FindUnexploredCell(51, 50, 0), 0);
  ClearCellHostile(54, 50);
  EXPECT_EQ(FindUnexploredCell(51, 50, 0), PackCell(55, 50));
  EndRegionMemo();
}

TEST_F(MapRegionsTest, QueriesWithoutAMapAnswerNothingReached) {
  MapCellsShutdown();
  EXPECT_EQ(FindUnexploredCell(10, 10, 0), 0);
  EXPECT_EQ(LandMassSize(10, 10, 0, 0), 0);
  EXPECT_EQ(IsUnreachableOverLand(PackCell(1, 1), PackCell(2, 2)), 1);
  EXPECT_EQ(IsReachableWithinExplored(PackCell(1, 1), PackCell(2, 2), kSeat, 0), 0);
  EXPECT_EQ(IsCoastalLand(PackCell(1, 1)), 0);
  MapCellsInit();
}

}  // namespace
