/*
 * Tests the map cell layer: per-seat seen bits, the terrain, height, shape and flag accessors that
 * answer -2 off the map, world-to-cell conversion, and the explore command run both directly and
 * through the command queue. MapCellsTest clears the player economies after the base setup, so
 * exploredLand starts at zero. Explore builds a six-byte record with the seat in byte 1 and the
 * cell in bytes 4 and 5. CountSeen scans all 65536 cells for one seat.
 */
#include <gtest/gtest.h>

#include "model/command_table.h"
#include "model/players.h"
#include "model/type_tables.h"
#include "rules/exploration.h"
#include "model_fixture.h"

namespace {
class MapCellsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ClearPlayerEconomies();
  }
  // Runs an explore record for the seat at the cell in phase 1.
  void Explore(int32_t seat, int32_t x, int32_t y, int32_t phase = kPhaseApply) {
    // uint8_t casts turn seat -1 into 255, which OnExplore must refuse just like 7.
    uint8_t record[6] = {kCmdExplore, uint8_t(seat), 0, 0, uint8_t(x), uint8_t(y)};
    OnExplore(phase, record);
  }
  int32_t Explored(int32_t seat) { return GetPlayerEconomy(seat)->exploredLand; }
  int32_t CountSeen(int32_t seat) {
    int32_t n = 0;
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) n += IsCellSeen(seat, x, y) != 0;
    return n;
  }
};

TEST_F(MapCellsTest, CellSeenAnswersTheBitAndTheEditor) {
  SetCellSeen(3, 40, 50);
  // IsCellSeen answers the seat's bit, 1 << seat: seat 3 gives 8, seat 1 gives 2, seat 5 gives 32.
  // In edit mode it answers 1 for every seat on the map.
  EXPECT_EQ(IsCellSeen(3, 40, 50), 8);
  EXPECT_EQ(IsCellSeen(2, 40, 50), 0);
  host_.editMode = 1;
  EXPECT_EQ(IsCellSeen(3, 256, 0), -2);  // off the map comes first, even in the editor
  for (int32_t seat = 0; seat < 7; ++seat) EXPECT_EQ(IsCellSeen(seat, 0, 0), 1);
}

TEST_F(MapCellsTest, EveryAccessorRefusesCellsOffTheMap) {
  const int32_t offMap[][2] = {{-1, 0}, {0, -1}, {256, 0}, {0, 256}, {-100000, 300000}};
  for (const auto& c : offMap) {
    const int32_t x = c[0], y = c[1];
    EXPECT_EQ(GetCellTerrain(x, y), -2);
    EXPECT_EQ(SetCellTerrain(1, x, y), -2);
    EXPECT_EQ(GetCellHeight(x, y), -2);
    EXPECT_EQ(SetCellHeight(1, x, y), -2);
    EXPECT_EQ(GetCellShape(x, y), -2);
    EXPECT_EQ(SetCellShape(1, x, y), -2);
    EXPECT_EQ(IsCellBuilt(x, y), -2);
    EXPECT_EQ(SetCellBuilt(x, y), -2);
    EXPECT_EQ(ClearCellBuilt(x, y), -2);
    EXPECT_EQ(SetCellSeen(0, x, y), -2);
    EXPECT_EQ(IsCellSeen(0, x, y), -2);
  }
  uint8_t* map = nullptr;
  int32_t size = 0;
  GetMapBuffer(&map, &size);
  // None of the refused writes reached the buffer, which stays all zero. Seats are valid only from
  // 0 to 6.
  for (int32_t i = 0; i < size; ++i) ASSERT_EQ(map[i], 0) << i;
  EXPECT_EQ(SetCellSeen(7, 1, 1), -2);
  EXPECT_EQ(SetCellSeen(-1, 1, 1), -2);
}

TEST_F(MapCellsTest, CellBytesAndTheirLayout) {
  uint8_t* map = nullptr;
  int32_t size = 0;
  EXPECT_EQ(GetMapBuffer(&map, &size), 0);
  // There are four bytes per cell, row by row: 256 * 256 * 4 = 262144. Cell (3, 2) starts at byte
  // 2060. Its second byte holds three flag bits above the shape, so shape 0x25 is stored as 5 and
  // the byte reads 0xe0 | 5 = 0xe5.
  EXPECT_EQ(size, 262144);
  SetCellTerrain(0x2e, 3, 2);
  SetCellHeight(90, 3, 2);
  map[(2 * 256 + 3) * 4 + 1] = 0xe0;  // the three flags
  EXPECT_EQ(SetCellShape(0x25, 3, 2), 0);
  EXPECT_EQ(GetCellShape(3, 2), 5);
  EXPECT_EQ(map[(2 * 256 + 3) * 4 + 1], 0xe5);
  EXPECT_EQ(GetCellTerrain(3, 2), 0x2e);
  EXPECT_EQ(GetCellHeight(3, 2), 90);
  EXPECT_EQ(GetCellRef(3, 2), map + (2 * 256 + 3) * 4);
  ClearMap();
  // ClearMap resets terrain to 4 and shape to 0 over the whole map.
  EXPECT_EQ(GetCellTerrain(3, 2), 4);
  EXPECT_EQ(GetCellShape(3, 2), 0);
  EXPECT_EQ(GetCellTerrain(255, 255), 4);
}

TEST_F(MapCellsTest, BuildingFootprintFlagSkipsRowZero) {
  // Setting or clearing the built flag is refused in row 0, but reading it there answers
  // kCellBuilt (0x40).
  GetCellRef(10, 0)[kCellFlags] = kCellBuilt;
  EXPECT_EQ(ClearCellBuilt(10, 0), -2);
  EXPECT_EQ(IsCellBuilt(10, 0), 0x40);  // reading row 0 works
  GetCellRef(10, 0)[kCellFlags] = 0;
  EXPECT_EQ(SetCellBuilt(10, 0), -2);
  EXPECT_EQ(IsCellBuilt(10, 0), 0);
  EXPECT_EQ(SetCellBuilt(10, 1), 0);
  EXPECT_EQ(IsCellBuilt(10, 1), 0x40);
  EXPECT_EQ(ClearCellBuilt(10, 1), 0);
  EXPECT_EQ(IsCellBuilt(10, 1), 0);
}

TEST(MapCells, WorldAndCellConversionsTruncateTowardZero) {
  // One cell is 128 world units, and division truncates toward zero: -100 gives 0, -200 gives -1,
  // and 32767 gives 255.
  const int32_t cases[][2] = {{-100, 0}, {-200, -1}, {0, 0}, {127, 0}, {128, 1}, {32767, 255}};
  for (const auto& c : cases) {
    int32_t x = c[0], y = c[0];
    EXPECT_EQ(WorldToCell(&x, &y), 0);
    EXPECT_EQ(x, c[1]) << c[0];
    EXPECT_EQ(y, c[1]) << c[0];
  }
  int32_t x = 3, y = -2;
  CellToWorld(&x, &y);
  EXPECT_EQ(x, 384);
  EXPECT_EQ(y, -256);
}

// Explore marks the 3 x 3 square around the cell, but only cells from 2 to 253 on each axis.
// Exploring (2, 2) leaves 4 cells, (1, 1) leaves only (2, 2), and (254, 100) leaves column 253
// only.
TEST_F(MapCellsTest, ExploreMarksCellsWithinTwoOfTheEdge) {
  Explore(0, 2, 2);
  EXPECT_EQ(CountSeen(0), 4);
  for (int32_t x = 2; x <= 3; ++x)
    for (int32_t y = 2; y <= 3; ++y) EXPECT_EQ(IsCellSeen(0, x, y), 1) << x << "," << y;
  Explore(1, 1, 1);
  EXPECT_EQ(CountSeen(1), 1);
  EXPECT_EQ(IsCellSeen(1, 2, 2), 2);
  Explore(2, 254, 100);
  EXPECT_EQ(CountSeen(2), 3);  // column 253 only
  Explore(3, 100, 100);
  EXPECT_EQ(CountSeen(3), 9);
}

// Of the 9 cells around (51, 51), the two ocean cells are not counted, giving 7. A cell counts
// only for the seat that sees it first, so seat 1 scores only the new column 53.
TEST_F(MapCellsTest, ExploreCountsLandForTheFirstSeatOnly) {
  SetCellTerrain(kTerrainOcean, 50, 50);
  SetCellTerrain(kTerrainOcean | 0x08, 51, 50);  // an ocean variant is still ocean
  SetCellTerrain(4, 52, 50);                     // lowland; the other cells are class 0
  Explore(0, 51, 51);
  EXPECT_EQ(Explored(0), 7);
  Explore(1, 51, 51);
  EXPECT_EQ(Explored(1), 0);
  EXPECT_EQ(CountSeen(1), 9);
  Explore(1, 52, 51);  // three new cells on the right
  EXPECT_EQ(Explored(1), 3);
}

TEST_F(MapCellsTest, ExploreIgnoresOtherPhasesAndPlayersThatAreNoSeat) {
  Explore(0, 100, 100, kPhaseTurnUpdate);
  Explore(7, 100, 100);
  Explore(-1, 100, 100);
  Explore(kNativeOwner, 100, 100);
  for (int32_t seat = 0; seat < 7; ++seat) EXPECT_EQ(CountSeen(seat), 0);
}

// Explore at (9, 9) sees (10, 10), which belongs to the 3 x 2 building, so all six footprint cells
// become seen: 9 + 5 = 14 seen, but only 9 counted.
TEST_F(MapCellsTest, ExploreRevealsTheWholeFootprintOfABuildingItSees) {
  SetBuildingRow(0, 2, 1, 3, 2);
  Building* b = Add<Building>(kKindBuilding, 1, 0, 10 * 128, 10 * 128);
  b->type = 2;
  b->level = 1;
  for (int32_t x = 10; x < 13; ++x)
    for (int32_t y = 10; y < 12; ++y) SetCellBuilt(x, y);
  SetCellTerrain(4, 10, 10);
  for (int32_t x = 11; x < 13; ++x)
    for (int32_t y = 10; y < 12; ++y) SetCellTerrain(4, x, y);
  Explore(5, 9, 9);  // sees (8..10, 8..10); (10, 10) is built
  for (int32_t x = 10; x < 13; ++x)
    for (int32_t y = 10; y < 12; ++y) EXPECT_EQ(IsCellSeen(5, x, y), 32) << x << "," << y;
  EXPECT_EQ(CountSeen(5), 9 + 5);
  EXPECT_EQ(Explored(5), 9);  // the footprint's extra cells are not counted
  EXPECT_EQ(FindBuildingAtCell(12, 11), b);
  EXPECT_EQ(FindBuildingAtCell(13, 11), nullptr);
  EXPECT_EQ(FindBuildingAtCell(12, 12), nullptr);
}

// The cells are already seen when QueueCommand returns kQueued.
TEST_F(MapCellsTest, ExploreThroughTheQueue) {
  uint8_t record[6] = {kCmdExplore, 4, 0, 0, 20, 30};
  EXPECT_EQ(QueueCommand(record), kQueued);
  EXPECT_EQ(CountSeen(4), 9);
}
}  // namespace
