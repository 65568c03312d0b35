// The help bar at the map screen's top shows every text given to it whole, in every language:
// each founding refusal for each kind of ground and for another colony's reach, on each side, the
// cost lines of unit, ship and building orders at the largest amounts, and the controls' status
// lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/font.h"
#include "engine/strings.h"
#include "mapview/map_extras.h"
#include "mapview/map_screen_hooks.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/rules_files.h"
#include "model/site_table.h"
#include "model/terrain_yield.h"
#include "model/type_tables.h"
#include "model/unit_production.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_fit.h"

namespace {

constexpr int32_t kFirstSite = 10, kSiteStep = 6, kSitesPerRow = 8;
constexpr int32_t kWater = 1, kSteep = 2;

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

  // The refusal of settlers founding at a site of their own, where the ground of the given cells
  // of the town hall's footprint refuses (or, unseen, the cells are not explored).
  std::string FoundingRefusal(int32_t site, const std::function<void(int32_t, int32_t)>& refuse,
                              const std::vector<std::pair<int32_t, int32_t>>& cells, bool unseen) {
    const int32_t x = kFirstSite + site % kSitesPerRow * kSiteStep, y = kFirstSite + site / kSitesPerRow * kSiteStep;
    for (int32_t dy = -2; dy <= 3; ++dy)
      for (int32_t dx = -2; dx <= 3; ++dx) {
        bool refusing = false;
        for (const auto& [cx, cy] : cells) refusing = refusing || (cx == dx && cy == dy);
        if (!(unseen && refusing)) SetCellSeen(0, x + dx, y + dy);
      }
    for (const auto& [cx, cy] : cells) refuse(x + cx, y + cy);
    return RefusalAt(0x200 + site, x, y);
  }

  // The refusal of seat 0's settlers (a new unit of the id) founding where they stand.
  std::string RefusalAt(ThingId id, int32_t x, int32_t y) {
    AddUnitOf(id, kClassSettler, 1, x * kWorldUnitsPerCell, y * kWorldUnitsPerCell);
    char text[kIssueTextSize] = "";
    char name[] = "Name";
    IssueFoundColony(kPhaseApply, text, 0, id, name, x, y);
    return text;
  }

  std::optional<GameStrings> strings_;
};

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
  // The footprint's refusing cells for each side from north clockwise, then all round.
  const Cells sides[] = {{{0, 0}, {1, 0}}, {{1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}}, {{0, 1}, {1, 1}},
                         {{0, 1}},         {{0, 0}, {0, 1}}, {{0, 0}}, {{0, 0}, {1, 1}}};
  int32_t site = 0;
  std::vector<std::string> texts;
  for (const Ground& ground : grounds)
    for (const Cells& cells : sides) {
      const std::string text = FoundingRefusal(site++, ground.refuse, cells, ground.unseen);
      SCOPED_TRACE(ground.name);
      ASSERT_FALSE(text.empty());
      for (const std::string& fault : Shown(text, ground.name)) ADD_FAILURE() << fault;
      texts.push_back(text);
    }
  // Each side and each kind of ground gives its own text.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
}

// A site within another colony's reach: the refusal names the side where that colony stands and
// the opposite way to move the settlers, for each of the eight sides, so the longest pair of
// direction words of each language shows whole (a diagonal's: "to the north-west ... south-east",
// "au nord-ouest ... vers le sud-est", "im Nordwesten ... nach Südosten", the four diagonals
// the same words); and the refusal with no side to name.
TEST_P(HelpBarTest, EveryColonyReachRefusalShowsWhole) {
  // The colony's cell from the settlers', for each side from north clockwise; the sites stand
  // farther apart than a colony reaches.
  const std::pair<int32_t, int32_t> sides[] = {{0, -3}, {2, -2}, {3, 0},  {2, 2},
                                               {0, 3},  {-2, 2}, {-3, 0}, {-2, -2}};
  constexpr int32_t kRow = 120, kStep = 16;
  const std::string reach = GetString(MakeStringId("Fgr4"));
  std::vector<std::string> texts;
  for (int32_t side = 0; side < 8; ++side) {
    const int32_t x = kFirstSite + side * kStep;
    const auto [dx, dy] = sides[side];
    AddColony(0x400 + 2 * side, 1, (x + dx) * kWorldUnitsPerCell, (kRow + dy) * kWorldUnitsPerCell);
    const std::string text = RefusalAt(0x420 + side, x, kRow);
    SCOPED_TRACE("colony on side " + std::to_string(side));
    EXPECT_EQ(text.rfind(reach.substr(0, reach.find('%')), 0), 0u) << text;
    for (const std::string& fault : Shown(text, "another colony's reach")) ADD_FAILURE() << fault;
    texts.push_back(text);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
  for (const std::string& fault : Shown(GetString(MakeStringId("Fgh4")), "Fgh4")) ADD_FAILURE() << fault;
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

INSTANTIATE_TEST_SUITE_P(Languages, HelpBarTest, ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
