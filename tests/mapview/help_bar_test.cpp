// The help bar at the map screen's top shows every text given to it whole, in every language:
// each founding refusal for each kind of ground and for another colony's reach, on each side (the
// side where the ground or the colony lies on the map, and a way that leads away from it), the
// cost lines of unit, ship and building orders at the largest amounts, and the controls' status
// lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/object_windows.h"
#include "engine/compose.h"
#include "engine/font.h"
#include "engine/strings.h"
#include "mapview/map_extras.h"
#include "mapview/map_screen_hooks.h"
#include "mapview/map_view.h"
#include "model/building.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/rules_files.h"
#include "model/site_table.h"
#include "model/terrain_yield.h"
#include "model/type_tables.h"
#include "model/unit_production.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_fit.h"

namespace {

constexpr int32_t kFirstSite = 10, kSiteStep = 6, kSitesPerRow = 8;
constexpr int32_t kWater = 1, kSteep = 2;
constexpr int32_t kColonyReach = 4;  // the refusal kind after the four kinds of ground

// The compass points from north clockwise as steps along the map's x and y: north toward row 0
// and east toward the last column (MapCompassTest: as the map draws them).
constexpr int32_t kCompassX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kCompassY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Whether something at the offset (dx, dy) lies on the side of compass point k: nearer to it than
// to the points two eighths of a turn away on either side.
bool LiesToward(int32_t k, int64_t dx, int64_t dy) {
  const int32_t before = (k + 7) % 8, after = (k + 1) % 8;
  return kCompassX[before] * dy - kCompassY[before] * dx > 0 && dx * kCompassY[after] - dy * kCompassX[after] > 0;
}

// What a founding refusal of kind k ('Fgr0' + k) says: the compass point of the side it names and
// of the way it sends the settlers; both -1 for the refusal that names no side ('Fgh0' + k).
struct Reading {
  int32_t side, way;
};
std::optional<Reading> Read(const std::string& text, int32_t k) {
  if (text == GetString(MakeStringId("Fgh0") + StringId(k))) return Reading{-1, -1};
  for (int32_t side = 0; side < 8; ++side)
    for (int32_t way = 0; way < 8; ++way) {
      char composed[512];
      xsprintf(composed, sizeof composed, GetString(MakeStringId("Fgr0") + StringId(k)),
               GetString(MakeStringId("Fgd0") + StringId(side)), GetString(MakeStringId("Fgw0") + StringId(way)));
      if (text == composed) return Reading{side, way};
    }
  return std::nullopt;
}

class HelpBarTest : public MapScreenTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    MapScreenTest::SetUp();
    strings_.emplace(GetParam());
    LoadRulesTables();  // the game's own costs, jobs and footprints
    ASSERT_EQ(FontInit(), 0);
    Enter();
  }
  void TearDown() override {
    FontShutdown();
    strings_.reset();
    MapScreenTest::TearDown();
  }

  // The faults of the bar showing the text.
  static std::vector<std::string> Shown(const std::string& text, const std::string& where) {
    DisplayObject* bar = ShowMapTip(text.c_str());
    if (!bar) return {"no help bar for " + where};
    return DrawnTextFaults(bar, where);
  }

  // The status line of seat 0's settlers' "Found Colony" button (the help bar shows it under the
  // pointer) with the settlers standing at the world point: the window checks the site where
  // they stand.
  static std::string FoundText(Unit* settlers, int32_t worldX, int32_t worldY) {
    settlers->x = worldX << 16;
    settlers->y = worldY << 16;
    OpenUnitWindow(settlers);
    return UiStatusText(WinFindControl(UiWindow(kUnitWindowId), kFoundColonyButtonId));
  }

  // Follows a refusal of kind k as a player would, from settlers at the world point: moves them a
  // cell the way each refusal says until none is left. Each way leads away from the point (far)
  // that the refusals name: it lies nearer straight behind than to either side. The faults.
  static std::vector<std::string> Followed(Unit* settlers, int32_t k, int32_t worldX, int32_t worldY,
                                           int32_t farX, int32_t farY) {
    const std::string allowed = GetString(MakeStringId("CB03"));
    std::string text = FoundText(settlers, worldX, worldY);
    for (int32_t steps = 0; steps < 8; ++steps) {
      const std::optional<Reading> reading = Read(text, k);
      if (!reading) return text == allowed ? std::vector<std::string>{} : std::vector<std::string>{"then reads " + text};
      if (reading->way < 0) return {"then names no way: " + text};
      if (!LiesToward((reading->way + 4) % 8, farX - worldX, farY - worldY))
        return {"the way of '" + text + "' does not lead away"};
      worldX += kCompassX[reading->way] * kWorldUnitsPerCell;
      worldY += kCompassY[reading->way] * kWorldUnitsPerCell;
      text = FoundText(settlers, worldX, worldY);
    }
    return {"still refused after 8 steps: " + text};
  }

  std::optional<GameStrings> strings_;
};

// Settlers whose town hall's footprint would take in refusing ground, for each kind of ground
// and each side (from north clockwise, then all round): the refusal shows whole, names the side
// where the refusing cells lie from the settlers and the kind of ground, and a step the way it
// says leaves that ground behind.
TEST_P(HelpBarTest, EveryFoundingRefusalShowsWhole) {
  struct Ground {
    const char* name;
    std::function<void(int32_t, int32_t)> refuse;
    bool unseen;
  };
  const Ground grounds[] = {
      {"water", [](int32_t x, int32_t y) { SetCellTerrain(kWater, x, y); }, false},
      {"steep ground", [](int32_t x, int32_t y) { SetCellShape(kSteep, x, y); }, false},
      {"unexplored land", [](int32_t, int32_t) {}, true},
      {"a building", [](int32_t x, int32_t y) { SetCellBuilt(x, y); }, false},
  };
  using Cells = std::vector<std::pair<int32_t, int32_t>>;
  // The footprint's refusing cells (from its first cell) for each side, then all round.
  const Cells sides[] = {{{0, 0}, {1, 0}}, {{1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}}, {{0, 1}, {1, 1}},
                         {{0, 1}},         {{0, 0}, {0, 1}}, {{0, 0}}, {{0, 0}, {1, 1}}};
  int32_t w = 0, h = 0;
  ASSERT_TRUE(BuildingFootprint(kCityCenterType, &w, &h));
  int32_t site = 0;
  std::vector<std::string> texts;
  for (int32_t k = 0; k < 4; ++k)
    for (const Cells& cells : sides) {
      const Ground& ground = grounds[k];
      const int32_t x = kFirstSite + site % kSitesPerRow * kSiteStep, y = kFirstSite + site / kSitesPerRow * kSiteStep;
      for (int32_t dy = -2; dy <= 3; ++dy)
        for (int32_t dx = -2; dx <= 3; ++dx) {
          bool refusing = false;
          for (const auto& [cx, cy] : cells) refusing = refusing || (cx == dx && cy == dy);
          if (!(ground.unseen && refusing)) SetCellSeen(0, x + dx, y + dy);
        }
      // The settlers stand in the footprint's middle; the cells' middles from them.
      const int32_t standX = x * kWorldUnitsPerCell + w * kWorldUnitsPerCell / 2;
      const int32_t standY = y * kWorldUnitsPerCell + h * kWorldUnitsPerCell / 2;
      int64_t towardX = 0, towardY = 0;
      for (const auto& [cx, cy] : cells) {
        ground.refuse(x + cx, y + cy);
        towardX += (x + cx) * kWorldUnitsPerCell + kWorldUnitsPerCell / 2 - standX;
        towardY += (y + cy) * kWorldUnitsPerCell + kWorldUnitsPerCell / 2 - standY;
      }
      Unit* settlers = AddUnitOf(0x200 + site++, kClassSettler, 1, standX, standY);
      const std::string text = FoundText(settlers, standX, standY);
      SCOPED_TRACE(std::string(ground.name) + " at " + std::to_string(cells.size()) + " cells from (" +
                   std::to_string(cells[0].first) + ", " + std::to_string(cells[0].second) + "): " + text);
      for (const std::string& fault : Shown(text, ground.name)) ADD_FAILURE() << fault;
      texts.push_back(text);
      const std::optional<Reading> reading = Read(text, k);
      ASSERT_TRUE(reading.has_value());
      if (towardX == 0 && towardY == 0) {
        EXPECT_EQ(reading->side, -1);
        continue;
      }
      EXPECT_TRUE(LiesToward(reading->side, towardX, towardY));
      const int32_t farX = standX + int32_t(towardX / int64_t(cells.size()));
      const int32_t farY = standY + int32_t(towardY / int64_t(cells.size()));
      for (const std::string& fault : Followed(settlers, k, standX, standY, farX, farY)) ADD_FAILURE() << fault;
    }
  // Each side and each kind of ground gives its own text.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
}

// Settlers all round another colony's town hall, half a cell apart, as far as its reach goes:
// each refusal shows whole and names the side where the town hall stands on the map (drawn over
// its footprint from the colony's cell) from the settlers, and following it step by step leads
// out of the reach, each step away from the town hall. All eight sides come, so the longest
// pair of direction words of each language shows whole (a diagonal's: "to the north-west ...
// south-east", "au nord-ouest ... vers le sud-est", "im Nordwesten ... nach Südosten"), and the
// refusal with no side, for settlers in the town hall's middle.
TEST_P(HelpBarTest, EveryColonyReachRefusalShowsWhole) {
  constexpr int32_t kHallX = 60, kHallY = 60;
  SeeAll(0);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(BuildingFootprint(kCityCenterType, &w, &h));
  Colony* colony = AddColony(0x400, 1, kHallX * kWorldUnitsPerCell, kHallY * kWorldUnitsPerCell);
  AddBuilding(0x402, colony, kCityCenterType, 1, kHallX * kWorldUnitsPerCell, kHallY * kWorldUnitsPerCell);
  for (int32_t i = 0; i < w; ++i)
    for (int32_t j = 0; j < h; ++j) SetCellBuilt(kHallX + i, kHallY + j);
  const int32_t middleX = kHallX * kWorldUnitsPerCell + w * kWorldUnitsPerCell / 2;
  const int32_t middleY = kHallY * kWorldUnitsPerCell + h * kWorldUnitsPerCell / 2;
  Unit* settlers = AddUnitOf(0x420, kClassSettler, 1, middleX, middleY);
  const std::string allowed = GetString(MakeStringId("CB03"));
  constexpr int32_t kStep = kWorldUnitsPerCell / 2, kSpan = 6 * kWorldUnitsPerCell;
  std::set<std::string> texts;
  std::set<int32_t> sides;
  for (int32_t dy = -kSpan; dy <= kSpan; dy += kStep)
    for (int32_t dx = -kSpan; dx <= kSpan; dx += kStep) {
      const std::string text = FoundText(settlers, middleX + dx, middleY + dy);
      SCOPED_TRACE("settlers at (" + std::to_string(dx) + ", " + std::to_string(dy) + ") from the town hall's middle: " + text);
      const std::optional<Reading> reading = Read(text, kColonyReach);
      if (!reading) {
        EXPECT_EQ(text, allowed);
        continue;
      }
      if (texts.insert(text).second)
        for (const std::string& fault : Shown(text, "another colony's reach")) ADD_FAILURE() << fault;
      sides.insert(reading->side);
      if (reading->side < 0) {
        // No side to name: they stand in the town hall's middle.
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
        continue;
      }
      EXPECT_TRUE(LiesToward(reading->side, -dx, -dy));
      for (const std::string& fault : Followed(settlers, kColonyReach, middleX + dx, middleY + dy, middleX, middleY))
        ADD_FAILURE() << fault;
    }
  EXPECT_EQ(sides, (std::set<int32_t>{-1, 0, 1, 2, 3, 4, 5, 6, 7}));
}

// Every order of the game's tables from a colony with an empty store: the cost and what is short
// of every unit and ship, of every building placed (with and without the site's yields) and of
// every upgrade. The colony holds two buildings of every type, so its jobs leave hundreds of
// workers short, as a colony that lost its people keeps its buildings; and the seat owns four
// gold sites, so a gold mine's line carries a site yield besides the ground's.
TEST_P(HelpBarTest, CostLinesAtTheLargestAmountsShowWhole) {
  const int32_t x = 40, y = 40;
  auto world = [](int32_t cell) { return cell * kWorldUnitsPerCell; };
  Colony* colony = AddColony(0x300, 0, world(x), world(y), 1, {0, 0, 0, 0, 0});
  SeeAll(0);
  SiteTable& sites = GetSiteTable();
  for (int32_t i = 0; i < 4; ++i) {
    SiteRecord& site = sites.sites[sites.count++];
    site = SiteRecord{};
    site.type = 29;
    site.x[kSiteAttrFirstByte + kSiteAttrOwner] = 0;
  }
  ASSERT_EQ(SiteYieldForBuilding3(x + 3, y + 3, 0), 100);
  std::vector<std::pair<std::string, std::string>> lines;
  char text[kIssueTextSize] = "";
  for (int32_t type = 0; type < kBuildingTypeCount; ++type) {
    Building* top = AddBuilding(0x310 + type, colony, type, kBuildingLevelCount - 1, world(x), world(y));
    Building* below = AddBuilding(0x330 + type, colony, type, kBuildingLevelCount - 2, world(x), world(y));
    const std::string where = "building type " + std::to_string(type);
    text[0] = '\0';
    IssueUpgradeBuilding(kPhaseApply, text, 0, below->GetId());
    lines.push_back({where + " upgraded", text});
    for (int32_t detail : {0, 1}) {
      text[0] = '\0';
      IssuePlaceBuilding(kPhaseApply, text, 0, colony->GetId(), type, detail ? x + 3 : kNoSite, y + 3, detail);
      lines.push_back({where + " placed", text});
    }
    for (const UnitType& row : gUnitTypes[kEuropeanTable]) {
      if (row.unitClass < 0 || row.level > top->level) continue;
      const std::string unit = where + " making class " + std::to_string(row.unitClass) + " level " +
                               std::to_string(row.level);
      text[0] = '\0';
      if (row.unitClass == kClassShip) {
        const uint8_t attributes[4] = {5, 5, 5, 5};
        IssueBuildShip(kPhaseApply, text, 0, top->GetId(), row.level, -1, 0, kNoThing, attributes, 5, 5, "", 0,
                       nullptr);
      } else {
        IssueBuildUnit(kPhaseApply, text, 0, top->GetId(), row.unitClass, row.level, -1, 0, kNoThing, 0, nullptr);
      }
      if (text[0]) lines.push_back({unit, text});
    }
  }
  // With one gold site of the four, a gold mine's ground yields less than nothing but not
  // hopelessly so: the poor-site line, with the site's yield after it.
  sites.count -= 3;
  ASSERT_EQ(SiteYieldForBuilding3(x + 3, y + 3, 0), 25);
  text[0] = '\0';
  IssuePlaceBuilding(kPhaseApply, text, 0, colony->GetId(), kGoldType, x + 3, y + 3, 1);
  ASSERT_LT(ComputeTerrainYield(x + 3, y + 3, kGoldType, 0), 0);
  lines.push_back({"gold mine placed on a poor site", text});
  // Without the site, the ground would yield nothing.
  sites.count -= 1;
  text[0] = '\0';
  IssuePlaceBuilding(kPhaseApply, text, 0, colony->GetId(), kGoldType, x + 3, y + 3, 1);
  ASSERT_LT(ComputeTerrainYield(x + 3, y + 3, kGoldType, 0), -99);
  lines.push_back({"gold mine placed on hopeless ground", text});
  for (const auto& [where, line] : lines) {
    SCOPED_TRACE(where);
    for (const std::string& fault : Shown(line, where)) ADD_FAILURE() << fault;
  }
}

TEST_P(HelpBarTest, StatusLinesShowWhole) {
  static constexpr char kStatusIds[][5] = {"Wn01", "Wn02", "MC07", "MC15", "MC16", "MC17", "MC19",
                                           "MC21", "MC27", "MC28", "MC31", "MC34", "MCu3", "TM56", "TM64", "TM66",
                                           "TOM9", "CD25", "CB03", "LN10", "LN11", "LN18"};
  for (const auto& id : kStatusIds)
    for (const std::string& fault : Shown(GetString(MakeStringId(id)), id)) ADD_FAILURE() << fault;
}

// The compass the refusals name runs on the screen as README and the readme tell the player (the
// map shows none): north toward the upper left, east the upper right, south the lower right, west
// the lower left, north-east straight up, south-east straight right, and so on round.
class MapCompassTest : public MapScreenTest {};
TEST_F(MapCompassTest, NorthIsTheScreensUpperLeft) {
  Enter();
  // The screen's way for each compass point: -1 left or up, 1 right or down, 0 neither.
  constexpr int32_t kScreenX[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
  constexpr int32_t kScreenY[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
  constexpr int32_t kFrom = 60 * kWorldUnitsPerCell, kCells = 8;
  for (int32_t zoom : {1, 4, 7}) {
    MapSetZoom(zoom);
    MapScrollToCell(60, 60);
    int32_t fromX = kFrom, fromY = kFrom;
    MapWorldToScreen(&fromX, &fromY);
    for (int32_t k = 0; k < 8; ++k) {
      int32_t x = kFrom + kCompassX[k] * kCells * kWorldUnitsPerCell, y = kFrom + kCompassY[k] * kCells * kWorldUnitsPerCell;
      MapWorldToScreen(&x, &y);
      auto way = [](int32_t d) { return d > 1 ? 1 : d < -1 ? -1 : 0; };  // a pixel of rounding is none
      EXPECT_EQ(way(x - fromX), kScreenX[k]) << "point " << k << " at zoom " << zoom;
      EXPECT_EQ(way(y - fromY), kScreenY[k]) << "point " << k << " at zoom " << zoom;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpBarTest, ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
