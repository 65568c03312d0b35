/*
 * Tests for loading the seven rules files into the unit, building, site, move cost and modifier
 * tables. Generated tables cover the row form and the table rules, the files shipped in the source
 * data folder are checked against what the rules and the colony planner assume, and full loads run
 * through the data library. Each test resets the type tables. The data folder variable is put back
 * after each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/colony_plan.h"
#include "engine/datalib.h"
#include "model/rules_files.h"
#include "model/type_tables.h"
#include "tests/support/harness.h"
#include "tests/support/kept_environment.h"

namespace {
// A valid unit table: classes 0..6 with levels 1..5, one row per line.
std::vector<std::string> UnitLines() {
  // Thirty-five rows: seven classes times levels 1 to 5. Each row is a name ending in a period,
  // then 14 numbers starting with class and level.
  std::vector<std::string> lines;
  for (int c = 0; c < 7; ++c)
    for (int l = 1; l <= 5; ++l)
      lines.push_back("Unit " + std::to_string(c) + std::to_string(l) + ". " + std::to_string(c) +
                      " " + std::to_string(l) + " 10 1 2 3 4 20 7 5000 0 0 10 0");
  return lines;
}

// A valid building table: types 0..11 with levels 0..4, footprint 2 x 1.
std::vector<std::string> BuildingLines() {
  // Sixty rows, 12 types times levels 0 to 4. The last row, type 11 level 4, is index 59.
  std::vector<std::string> lines;
  for (int t = 0; t < 12; ++t)
    for (int l = 0; l <= 4; ++l)
      lines.push_back("B" + std::to_string(t) + "." + " " + std::to_string(t) + " " +
                      std::to_string(l) + " 10 0 0 5 0  0 0 0 0 6  0 0 0 0 0  100 40  0 0 0 0  2 1");
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text = "# a comment line\n\n";
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Reads a shipped rules file byte for byte from the source tree's data folder; a missing file
// reads as empty text.
std::string ReadSource(const std::string& name) {
  std::ifstream in(SourceDir() + "/data/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RulesFilesTest : public ::testing::Test {
  KeptEnvironment keptData_{{"U5DATA"}};  // the data folder its tests point elsewhere, put back

 protected:
  void SetUp() override { ResetTypeTables(); }
  std::string error_;
};

// The European tables are parsed before the native ones, and the native row order is checked only
// after all four are loaded.
TEST_F(RulesFilesTest, ShippedRulesSetPassesEveryCheck) {
  ASSERT_TRUE(ParseUnitTypes("adt_su.dat", ReadSource("adt_su.dat"), kEuropeanTable, &error_)) << error_;
  ASSERT_TRUE(ParseUnitTypes("adt_nu.dat", ReadSource("adt_nu.dat"), kNativeTable, &error_)) << error_;
  ASSERT_TRUE(ParseBuildingTypes("adt_sb.dat", ReadSource("adt_sb.dat"), kEuropeanTable, &error_)) << error_;
  ASSERT_TRUE(ParseBuildingTypes("adt_nb.dat", ReadSource("adt_nb.dat"), kNativeTable, &error_)) << error_;
  ASSERT_TRUE(CheckNativeRowOrder(&error_)) << error_;
  ASSERT_TRUE(ParseSiteTemplates("adt_dis.dat", ReadSource("adt_dis.dat"), &error_)) << error_;
  ASSERT_TRUE(ParseMoveCosts("adt_m.dat", ReadSource("adt_m.dat"), &error_)) << error_;
  ASSERT_TRUE(ParseModifiers("adt_mod.dat", ReadSource("adt_mod.dat"), &error_)) << error_;
  // What the rules rely on: the tutorial's fleet and settlers, and a fleet that holds the
  // settlers with their lot of 100 gold, 40 wood and 10 crops (load 60).
  const UnitType* fleet = UnitTypeRow(FindUnitType(kClassLeader, 2));
  const UnitType* settlers = UnitTypeRow(FindUnitType(kClassSettler, 1));
  ASSERT_TRUE(fleet && settlers);
  EXPECT_GE(settlers->capacity, 60);
  // The fleet must carry the settlers' own load plus the 60 of goods they bring.
  EXPECT_GE(fleet->capacity, settlers->load + 60);
  // A new colony can pay for its town centre from its settlers' costs (all but goods).
  const BuildingType* centre = BuildingTypeRow(FindBuildingType(0, 1));
  ASSERT_TRUE(centre);
  for (int c = 0; c < 5; ++c) {
    if (c == 2) continue;
    // Cost index 2 is skipped; the other four costs of the level-1 town centre must not exceed the
    // settlers'.
    EXPECT_LE(centre->cost[c], settlers->cost[c]) << c;
  }
  EXPECT_GT(centre->housing, settlers->cost[kPopulationCostIndex]);
  // The site templates are the built-in default.
  EXPECT_EQ(gSiteTemplates[0][0], 6);
  EXPECT_EQ(gSiteTemplates[20][0], 26);
  EXPECT_EQ(gSiteTemplates[21][0], -1);
}

// What the computer players' colony planning assumes of the shipped tables: the 2 x 2 blocks
// it keeps free are for types 0, 2, 7 and 11 only, every building it places or upgrades has a
// price, and every unit it orders comes from the building it asks.
TEST_F(RulesFilesTest, ShippedTablesFitTheColonyPlanner) {
  ASSERT_TRUE(ParseUnitTypes("adt_su.dat", ReadSource("adt_su.dat"), kEuropeanTable, &error_)) << error_;
  ASSERT_TRUE(ParseUnitTypes("adt_nu.dat", ReadSource("adt_nu.dat"), kNativeTable, &error_)) << error_;
  ASSERT_TRUE(ParseBuildingTypes("adt_sb.dat", ReadSource("adt_sb.dat"), kEuropeanTable, &error_)) << error_;
  ASSERT_TRUE(ParseBuildingTypes("adt_nb.dat", ReadSource("adt_nb.dat"), kNativeTable, &error_)) << error_;
  for (int32_t table : {kEuropeanTable, kNativeTable}) {
    for (int32_t row = 0; row < kBuildingTypeRows; ++row) {
      const BuildingType* b = BuildingTypeRowOf(table, row);
      if (!b || b->name[0] == 0) continue;
      // Types 0, 2, 7 and 11 must be 2 x 2, and every other type 1 x 1. Rows without a name are
      // skipped.
      const bool block = b->type == 0 || b->type == 2 || b->type == 7 || b->type == 11;
      EXPECT_EQ(b->width, block ? 2 : 1) << table << " " << b->name;
      EXPECT_EQ(b->height, block ? 2 : 1) << table << " " << b->name;
      // Type 0 and level-0 rows need no price. Every other row must cost more than 0 summed over
      // its commodities.
      if (b->type < 1 || b->level < 1) continue;
      int32_t cost = 0;
      for (int32_t c = 0; c < kBuildingCommodities; ++c) cost += b->cost[c];
      EXPECT_GT(cost, 0) << table << " " << b->name;
    }
    for (int32_t row = 0; row < kUnitTypeRows; ++row) {
      const UnitType* u = UnitTypeRowOf(table, row);
      if (!u || u->name[0] == 0) continue;
      EXPECT_EQ(u->buildingType, TrainingBuildingOf(u->unitClass)) << table << " " << u->name;
    }
  }
}

TEST_F(RulesFilesTest, StartupLoadsTheSevenFilesFromTheGameDirectory) {
  // Points the data library at the game directory. The kept environment restores the variable
  // after the test.
  setenv("U5DATA", GameDir().c_str(), 1);
  ASSERT_EQ(DataLibraryInit(), 0);
  LoadRulesTables();
  DataLibraryShutdown();
  EXPECT_GE(FindUnitType(kClassSettler, 1), 0);
  EXPECT_GE(FindBuildingType(11, 4), 0);
  // Checks only that the move cost from the loaded table fits in a byte, 255 at most.
  EXPECT_LT(MoveCost(0, 0), 255 + 1);
  EXPECT_EQ(gMoveCostTable[2][0], 2);  // ships on the ocean
  EXPECT_EQ(gModifierTable[2][1], 5);
}

TEST_F(RulesFilesTest, NameKeepsTwentyNineCharacters) {
  std::vector<std::string> lines = UnitLines();
  const std::string name(40, 'n');
  lines[0] = name + "." + lines[0].substr(lines[0].find('.') + 1);
  ASSERT_TRUE(ParseUnitTypes("u", Join(lines), kEuropeanTable, &error_)) << error_;
  // The 40-character name keeps its first 29 characters, and the numbers after the period still
  // land in their fields.
  EXPECT_EQ(std::string(gUnitTypes[0][0].name), name.substr(0, 29));
  EXPECT_EQ(gUnitTypes[0][0].cost[kPopulationCostIndex], 20);
  EXPECT_EQ(gUnitTypes[0][0].buildingType, 7);
  EXPECT_EQ(gUnitTypes[0][0].moveAllowance, 5000);
  EXPECT_EQ(gUnitTypes[0][0].load, 10);
}

TEST_F(RulesFilesTest, RowFormErrorsNameFileAndRow) {
  struct Case {
    const char* replacement;  // row 3 of the unit file
    const char* message;
  } cases[] = {
      {"No period 0 3 10 1 2 3 4 20 7 5000 0 0 10 0", "u row 3 (line 5): no period ends the name"},
      {"Short. 0 3 10 1 2 3 4 20 7 5000 0 0 10", "fewer numbers"},
      {"Long. 0 3 10 1 2 3 4 20 7 5000 0 0 10 0 9", "more numbers"},
      {"Word. 0 3 10 1 2 3 four 20 7 5000 0 0 10 0", "not a number"},
      {"Big. 0 3 10 1 2 3 4 20 7 5000000000 0 0 10 0", "out of range"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = UnitLines();
    // Index 2 is the third row, so every message must say row 3.
    lines[2] = c.replacement;
    EXPECT_FALSE(ParseUnitTypes("u", Join(lines), kEuropeanTable, &error_)) << c.replacement;
    EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
    EXPECT_NE(error_.find("u row 3"), std::string::npos) << error_;
  }
}

TEST_F(RulesFilesTest, UnitTableRulesAreEnforced) {
  struct Case {
    int row;
    const char* replacement;
    const char* message;
  } cases[] = {
      {0, "Z. 0 0 1 1 1 1 1 1 1 1 0 0 0 0", "class 0 has no level-0 row"},
      {1, "D. 0 1 1 1 1 1 1 1 1 1 0 0 0 0", "same class and level"},
      {5, "C. 7 1 1 1 1 1 1 1 1 1 0 0 0 0", "class outside"},
      {5, "M. 1 1 1 1 1 1 1 1 1 1 4 0 0 0", "move class"},
      {5, "N. 1 1 -1 1 1 1 1 1 1 1 0 0 0 0", "negative"},
      {5, "B. 1 1 1 1 1 1 1 1 12 1 0 0 0 0", "building type"},
      // Level 5 of class 6 replaced by level 7: level 4 has no level above it.
      {34, "G. 6 7 1 1 1 1 1 1 1 1 0 0 0 0", "class 6 has level 4 but no level 5"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = UnitLines();
    lines[c.row] = c.replacement;
    EXPECT_FALSE(ParseUnitTypes("u", Join(lines), kEuropeanTable, &error_)) << c.replacement;
    EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
  }
  std::vector<std::string> lines = UnitLines();
  lines.pop_back();
  EXPECT_FALSE(ParseUnitTypes("u", Join(lines), kEuropeanTable, &error_));
  // One row short: 34 rows where 35 are needed.
  EXPECT_NE(error_.find("34 rows where 35"), std::string::npos) << error_;
  lines = UnitLines();
  // A repeated last row is refused as an extra row 36.
  lines.push_back(lines.back());
  EXPECT_FALSE(ParseUnitTypes("u", Join(lines), kEuropeanTable, &error_));
  EXPECT_NE(error_.find("row 36"), std::string::npos) << error_;
}

TEST_F(RulesFilesTest, BuildingTableRulesAreEnforced) {
  ASSERT_TRUE(ParseBuildingTypes("b", Join(BuildingLines()), kEuropeanTable, &error_)) << error_;
  // Type 11 level 4 is the last generated row; its footprint, housing, jobs and output come from
  // the trailing numbers.
  const BuildingType* row = BuildingTypeRow(FindBuildingType(11, 4));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->width, 2);
  EXPECT_EQ(row->height, 1);
  EXPECT_EQ(row->housing, 100);
  EXPECT_EQ(row->jobs, 40);
  EXPECT_EQ(row->output[4], 6);
  struct Case {
    int row;
    const char* replacement;
    const char* message;
  } cases[] = {
      {3, "W. 0 3 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 1", "footprint outside"},
      {3, "W. 0 3 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", "footprint outside"},
      {3, "F. 0 3 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1", "footprint unlike"},
      {3, "L. 0 5 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 1", "level outside"},
      {3, "T. 12 3 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 1", "type outside"},
      {3, "D. 0 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 1", "same type and level"},
  };
  // Row 3 is type 0 level 3. Every other type-0 row is 2 x 1, so a 1 x 1 row differs from them,
  // and level 2 already exists.
  for (const Case& c : cases) {
    std::vector<std::string> lines = BuildingLines();
    lines[c.row] = c.replacement;
    EXPECT_FALSE(ParseBuildingTypes("b", Join(lines), kEuropeanTable, &error_)) << c.replacement;
    EXPECT_NE(error_.find(c.message), std::string::npos) << error_;
  }
}

TEST_F(RulesFilesTest, NativeTablesMustFollowTheEuropeanOrder) {
  ASSERT_TRUE(ParseUnitTypes("su", Join(UnitLines()), kEuropeanTable, &error_));
  ASSERT_TRUE(ParseBuildingTypes("sb", Join(BuildingLines()), kEuropeanTable, &error_));
  ASSERT_TRUE(ParseBuildingTypes("nb", Join(BuildingLines()), kNativeTable, &error_));
  std::vector<std::string> units = UnitLines();
  // Swapping native rows 3 and 4 breaks the match at 1-based row 4. The message names the standard
  // file names, not the ones passed to the parser.
  std::swap(units[3], units[4]);
  ASSERT_TRUE(ParseUnitTypes("nu", Join(units), kNativeTable, &error_)) << error_;
  EXPECT_FALSE(CheckNativeRowOrder(&error_));
  EXPECT_EQ(error_, "adt_nu.dat row 4: class and level differ from adt_su.dat");
  ASSERT_TRUE(ParseUnitTypes("nu", Join(UnitLines()), kNativeTable, &error_));
  EXPECT_TRUE(CheckNativeRowOrder(&error_));
  std::vector<std::string> buildings = BuildingLines();
  // Swapping the first and last building rows is reported at the first row that differs, row 1.
  std::swap(buildings[0], buildings[59]);
  ASSERT_TRUE(ParseBuildingTypes("nb", Join(buildings), kNativeTable, &error_));
  EXPECT_FALSE(CheckNativeRowOrder(&error_));
  EXPECT_EQ(error_, "adt_nb.dat row 1: type and level differ from adt_sb.dat");
}

// Each case lists the first column of the first three template rows. A -1 there marks where the
// table ends.
TEST_F(RulesFilesTest, SiteTemplatesEndAtTheTerminatorRow) {
  struct Case {
    const char* text;
    int32_t firstTypes[3];
  } cases[] = {
      {"6 1 2 3 4 5 6\n-1 0 0 0 0 0 0\n9 9 9 9 9 9 9\n", {6, -1, 0}},  // rows after -1 unread
      {"-1 -1 -1 -1 -1 -1 -1\n", {-1, 0, 0}},                         // no site type at all
      {"", {-1, 0, 0}},                                                // empty file: empty table
      {"# only a comment\n7 1 1 1 1 1 1\n", {7, -1, 0}},              // ends without a terminator
  };
  for (const Case& c : cases) {
    ResetTypeTables();
    ASSERT_TRUE(ParseSiteTemplates("dis", c.text, &error_)) << error_;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gSiteTemplates[i][0], c.firstTypes[i]) << c.text << i;
  }
  // 31 rows without a terminator fill the table.
  std::string full;
  for (int i = 0; i < 40; ++i) full += std::to_string(100 + i) + " 0 0 0 0 0 0\n";
  ASSERT_TRUE(ParseSiteTemplates("dis", full, &error_));
  // The table holds 31 rows, indexes 0 to 30; rows 31 to 39 of the 40 are dropped without error.
  EXPECT_EQ(gSiteTemplates[30][0], 130);
  // A row with six numbers instead of seven fails and names its row.
  EXPECT_FALSE(ParseSiteTemplates("dis", "6 1 2 3 4 5\n", &error_));
  EXPECT_NE(error_.find("dis row 1"), std::string::npos);
}

TEST_F(RulesFilesTest, CostAndModifierLinesAreChecked) {
  const std::string costLine = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n";
  // Four rows of 18 numbers each; the leading tab on the fourth row is accepted, and 255 is the
  // largest cost.
  ASSERT_TRUE(ParseMoveCosts("m", costLine + costLine + costLine + "\t255 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 9\n", &error_));
  EXPECT_EQ(gMoveCostTable[3][0], 255);
  EXPECT_EQ(gMoveCostTable[3][17], 9);
  EXPECT_FALSE(ParseMoveCosts("m", costLine + costLine + costLine, &error_));
  // A cost of 256 in the fourth row fails with that row named; three rows alone also fail.
  EXPECT_FALSE(ParseMoveCosts("m", costLine + costLine + costLine + "256 " + costLine.substr(2), &error_));
  EXPECT_NE(error_.find("m row 4"), std::string::npos) << error_;

  std::string mods;
  // Twelve rows of eight numbers. The third column is the row number, so row 5 reads 5 there, and
  // -128 and 127 are the limits.
  for (int r = 0; r < 12; ++r) mods += "-128 127 " + std::to_string(r) + " 0 0 0 0 1\n";
  ASSERT_TRUE(ParseModifiers("mod", mods, &error_)) << error_;
  EXPECT_EQ(gModifierTable[5][0], -128);
  EXPECT_EQ(gModifierTable[5][2], 5);
  EXPECT_EQ(gModifierTable[11][7], 1);
  EXPECT_EQ(gModifierTable[11][8], 0);  // the last four of a row stay 0
  // A thirteenth row fails, and so does a value of 128 in the first row.
  EXPECT_FALSE(ParseModifiers("mod", mods + "0 0 0 0 0 0 0 0\n", &error_));
  EXPECT_FALSE(ParseModifiers("mod", "128 0 0 0 0 0 0 0\n" + mods.substr(mods.find('\n') + 1), &error_));
}

TEST_F(RulesFilesTest, RefusedFileStopsTheProgram) {
  const std::string dir = ::testing::TempDir() + "rules_bad";
  std::system(("mkdir -p " + dir).c_str());
  for (const char* name : {"adt_su.dat", "adt_nu.dat", "adt_sb.dat", "adt_nb.dat", "adt_dis.dat",
                           "adt_m.dat", "adt_mod.dat"}) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    std::string text = ReadSource(name);
    // Every file is copied as shipped except the European building file. That file gets one extra
    // row, row 61, after its sixty valid rows.
    if (std::string(name) == "adt_sb.dat") text += "Extra. 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1\n";
    out << text;
  }
  setenv("U5DATA", dir.c_str(), 1);
  // The load runs in a child process. The exit code is compared through its low eight bits, and
  // the message is matched on the child's error output.
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the fatal message goes to the console
        DataLibraryInit();
        LoadRulesTables();
      },
      ::testing::ExitedWithCode(kFatalBadRulesFile & 0xff), "ERROR 303:adt_sb.dat row 61");
}
}  // namespace
