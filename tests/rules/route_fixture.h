// A units model with a drawn map and a fixture movement-cost table, for the path finder and
// the movement rules.
//
// Map legend (cells of terrain class, variant): '.' lowland (4), ',' lowland with another
// variant (4, 0x08: same cost, another terrain byte), '#' rock (6, impassable on foot),
// '~' ocean (1), 'h' lowland marked hostile, 'm' lowland costing 30.
#pragma once
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "rules/routes.h"
#include "rules/unit_movement.h"
#include "tests/model/unit_fixture.h"

using Points = std::vector<std::pair<int32_t, int32_t>>;

class RouteTest : public UnitModelTest {
 protected:
  static constexpr int32_t kFoot = 0;
  static constexpr int32_t kWater = 2;
  static constexpr int32_t kLowlandCost = 10;

  void SetUp() override {
    UnitModelTest::SetUp();
    ClearMap();
    PathFinderInit();
    std::memset(gMoveCostTable, 255, sizeof gMoveCostTable);
    // Foot: lowland 10 (every lowland variant), dear lowland 30, rock and ocean impassable.
    for (int32_t column = 8; column <= 12; ++column) gMoveCostTable[kFoot][column] = kLowlandCost;
    gMoveCostTable[kFoot][12] = 30;
    gMoveCostTable[kFoot][13] = 250;
    // Water: ocean 5, nothing else.
    gMoveCostTable[kWater][0] = 5;
    SeeAll(0);
  }

  // Draws rows of the legend with the first character at (left, top).
  static void Draw(int32_t left, int32_t top, const std::vector<std::string>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const int32_t x = left + int32_t(c), y = top + int32_t(r);
        switch (rows[r][c]) {
          case '.': SetCellTerrain(4, x, y); break;
          case ',': SetCellTerrain(4 | 0x08, x, y); break;
          case 'm': SetCellTerrain(4 | 0x30, x, y); break;
          case '#': SetCellTerrain(6, x, y); break;
          case '~': SetCellTerrain(1, x, y); break;
          case 'h':
            SetCellTerrain(4, x, y);
            GetCellRef(x, y)[kCellFlags] |= kCellHostile;
            break;
        }
      }
  }
  static void SeeAll(int32_t seat) {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(seat, x, y);
  }
  static void UnseeAll() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) GetCellRef(x, y)[kCellSeen] = 0;
  }

  // Steps the finder until the request with the key is settled or nothing is left to do;
  // the number of steps taken.
  static int32_t RunUntilSettled(ThingId key, int32_t limit = 10000) {
    int32_t steps = 0;
    while (steps < limit) {
      const int32_t s = PathRequestState(key);
      if (s == kPathFound || s == kPathFailed) break;
      ++steps;
      if (PathSearchStep() == 0) break;
    }
    return steps;
  }
  static std::vector<std::pair<int32_t, int32_t>> PointsOf(const RouteRecord& r) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int32_t i = 0; i < r.count && i < kRoutePoints; ++i)
      points.emplace_back(r.points[i][0], r.points[i][1]);
    return points;
  }
  static std::vector<uint8_t> BytesOf(const RouteRecord& r) {
    std::vector<uint8_t> bytes(kRouteRecordSize);
    WriteRouteRecord(r, bytes.data());
    return bytes;
  }
  // A unit of class 0 (on foot) standing in the centre of a cell.
  Unit* AddWalker(ThingId id, int32_t cellX, int32_t cellY, int32_t owner = 0) {
    SetUnitRow(0, {0, 0, 0, {}, 100, 0, 0, 0});
    Unit* u = AddUnitOf(id, 0, 0, cellX * 128 + 64, cellY * 128 + 64, kNoThing, owner);
    return u;
  }
};
