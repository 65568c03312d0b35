// The rows sit in plain arrays; beside them an index per table maps (class, level) and
// (type, level) to the first row with that key, built by RebuildTypeIndexes. A lookup reads the
// index and confirms the row still carries the key; only when it does not (rows written
// without a rebuild) does it fall back to a scan, so loaded tables never scan.
//
// Effects: the debug switches act only for seats 0..6; owner 10 reads the native tables plain.
// Integer arithmetic multiplies first and truncates toward zero.
#include "model/type_tables.h"

#include "model/debug_switches.h"
#include "model/game_settings.h"
#include "model/players.h"

// Each row table is indexed first by the table number TypeTableFor gives; ResetTypeTables blanks
// the rows before anything loads.
UnitType gUnitTypes[kTableCount][kUnitTypeRows];
BuildingType gBuildingTypeTables[kTableCount][kBuildingTypeRows];
// An alias of the European table's rows, so writing gBuildingTypes writes the very rows the
// lookups read.
BuildingType (&gBuildingTypes)[kBuildingTypeRows] = gBuildingTypeTables[kEuropeanTable];
uint8_t gMoveCostTable[kMoveClassCount][kMoveCostColumns];
int8_t gModifierTable[kModifierRows][kModifierColumns];
int32_t gSiteTemplates[kSiteTemplateRows][kSiteTemplateValues];

namespace {
constexpr int32_t kNoRow = -1;
constexpr int32_t kUnitLevels = kMaxUnitLevel + 1;

// The built-in site templates: type, then attributes 0..5; the file replaces them.
constexpr int32_t kBuiltInSiteRows = 22;
// The last row, all -1, is copied like the others; rows of gSiteTemplates past these stay 0 after
// a reset.
constexpr int32_t kBuiltInSites[kBuiltInSiteRows][kSiteTemplateValues] = {
    {6, 7, 0, 70, 0, 10, 0},   {7, 9, 0, 54, 0, 6, 0},    {8, 11, 0, 44, 0, 4, 0},
    {9, 13, 0, 39, 0, 3, 0},   {10, 15, 0, 30, 0, 2, 0},  {11, 11, 0, 55, 0, 5, 0},
    {12, 13, 0, 39, 0, 3, 0},  {13, 11, 0, 33, 0, 3, 0},  {14, 13, 0, 26, 0, 2, 0},
    {15, 15, 0, 30, 0, 2, 0},  {16, 4, 0, 48, 0, 12, 0},  {17, 5, 0, 40, 0, 8, 0},
    {18, 6, 0, 36, 0, 6, 0},   {19, 7, 0, 35, 0, 5, 0},   {20, 9, 0, 27, 0, 3, 0},
    {21, 11, 7, 66, 0, 6, 0},  {22, 12, 7, 60, 0, 5, 0},  {23, 13, 7, 52, 0, 4, 0},
    {24, 14, 7, 42, 0, 3, 0},  {25, 15, 7, 30, 0, 2, 0},  {26, 15, 0, 3, 0, 0, 0},
    {-1, -1, -1, -1, -1, -1, -1},
};

// For each table and key, the row number of the first row carrying that key, or kNoRow; rebuilt
// whole by RebuildTypeIndexes, never row by row.
int8_t gUnitIndex[kTableCount][kUnitClassCount][kUnitLevels];
int8_t gBuildingIndex[kTableCount][kBuildingTypeCount][kBuildingLevelCount];

// The table number is not checked here: it always comes from TypeTableFor or kEuropeanTable. A key
// outside the index's range returns kNoRow at once, so such a row is never found. The scan returns
// the first matching row, the same row a rebuild indexes, so both paths agree.
int32_t FindUnitIn(int32_t table, int32_t unitClass, int32_t level) {
  if (unitClass < 0 || unitClass >= kUnitClassCount || level < 0 || level >= kUnitLevels)
    return kNoRow;
  const int32_t row = gUnitIndex[table][unitClass][level];
  if (row != kNoRow) {
    const UnitType& r = gUnitTypes[table][row];
    if (r.unitClass == unitClass && r.level == level) return row;
  }
  for (int32_t i = 0; i < kUnitTypeRows; ++i)
    if (gUnitTypes[table][i].unitClass == unitClass && gUnitTypes[table][i].level == level) return i;
  return kNoRow;
}

// The same index-then-scan lookup as FindUnitIn, over the building tables and their (type, level)
// keys.
int32_t FindBuildingIn(int32_t table, int32_t type, int32_t level) {
  if (type < 0 || type >= kBuildingTypeCount || level < 0 || level >= kBuildingLevelCount)
    return kNoRow;
  const int32_t row = gBuildingIndex[table][type][level];
  if (row != kNoRow) {
    const BuildingType& r = gBuildingTypeTables[table][row];
    if (r.type == type && r.level == level) return row;
  }
  for (int32_t i = 0; i < kBuildingTypeRows; ++i) {
    const BuildingType& r = gBuildingTypeTables[table][i];
    if (r.type == type && r.level == level) return i;
  }
  return kNoRow;
}

// Debug switches bend the rules only for the seats of this machine's game.
bool DebugAppliesTo(int32_t player) { return player >= 0 && player < kPlayerSeats; }

// Picks the table by the player, then the row; null when no row carries the key, which the callers
// below turn into 0.
const UnitType* UnitRowFor(int32_t player, int32_t unitClass, int32_t level) {
  const int32_t table = TypeTableFor(player);
  const int32_t row = FindUnitIn(table, unitClass, level);
  return row == kNoRow ? nullptr : &gUnitTypes[table][row];
}

const BuildingType* BuildingRowFor(int32_t player, int32_t type, int32_t level) {
  const int32_t table = TypeTableFor(player);
  const int32_t row = FindBuildingIn(table, type, level);
  return row == kNoRow ? nullptr : &gBuildingTypeTables[table][row];
}

// Bounds a commodity to the cost, output and upkeep columns of a building row; any other value
// makes the callers return 0.
bool IsBuildingCommodity(int32_t commodity) {
  return commodity >= 0 && commodity < kBuildingCommodities;
}
}  // namespace

// Blank rows get class, type and level -1, not the zero of a value-initialised row: zero is a real
// key, and every empty row would otherwise answer for class 0 or type 0 at level 0. The rebuild at
// the end then leaves every index entry kNoRow.
void ResetTypeTables() {
  for (int32_t t = 0; t < kTableCount; ++t) {
    for (UnitType& row : gUnitTypes[t]) {
      row = UnitType{};
      row.unitClass = row.level = -1;
    }
    for (BuildingType& row : gBuildingTypeTables[t]) {
      row = BuildingType{};
      row.type = row.level = -1;
    }
  }
  for (auto& row : gMoveCostTable)
    for (uint8_t& cost : row) cost = 0;
  for (auto& row : gModifierTable)
    for (int8_t& value : row) value = 0;
  for (int32_t i = 0; i < kSiteTemplateRows; ++i)
    for (int32_t j = 0; j < kSiteTemplateValues; ++j)
      gSiteTemplates[i][j] = i < kBuiltInSiteRows ? kBuiltInSites[i][j] : 0;
  RebuildTypeIndexes();
}

// Clearing every entry first drops keys that no longer appear; a row whose key lies outside the
// index's range is left out and stays unfindable.
void RebuildTypeIndexes() {
  for (int32_t t = 0; t < kTableCount; ++t) {
    for (auto& levels : gUnitIndex[t])
      for (int8_t& row : levels) row = kNoRow;
    for (auto& levels : gBuildingIndex[t])
      for (int8_t& row : levels) row = kNoRow;
    // Walk backwards so that the first row of a key wins.
    for (int32_t i = kUnitTypeRows - 1; i >= 0; --i) {
      const UnitType& r = gUnitTypes[t][i];
      if (r.unitClass >= 0 && r.unitClass < kUnitClassCount && r.level >= 0 && r.level < kUnitLevels)
        gUnitIndex[t][r.unitClass][r.level] = int8_t(i);
    }
    for (int32_t i = kBuildingTypeRows - 1; i >= 0; --i) {
      const BuildingType& r = gBuildingTypeTables[t][i];
      if (r.type >= 0 && r.type < kBuildingTypeCount && r.level >= 0 && r.level < kBuildingLevelCount)
        gBuildingIndex[t][r.type][r.level] = int8_t(i);
    }
  }
}

// kNativeVillageOwner maps to the native table without asking PlayerNation; for any other owner
// the nation decides, so a seat of the native nation also reads the native table.
int32_t TypeTableFor(int32_t player) {
  if (player == kNativeVillageOwner) return kNativeTable;
  return PlayerNation(player) == kNativeNation ? kNativeTable : kEuropeanTable;
}

int32_t FindUnitType(int32_t unitClass, int32_t level) {
  return FindUnitIn(kEuropeanTable, unitClass, level);
}

int32_t FindUnitTypeFor(int32_t player, int32_t unitClass, int32_t level) {
  return FindUnitIn(TypeTableFor(player), unitClass, level);
}

// By row number, not by key: only range-checked, so a blank row comes back too, with class -1.
const UnitType* UnitTypeRow(int32_t row) { return UnitTypeRowOf(kEuropeanTable, row); }

const UnitType* UnitTypeRowOf(int32_t table, int32_t row) {
  if (table < 0 || table >= kTableCount || row < 0 || row >= kUnitTypeRows) return nullptr;
  return &gUnitTypes[table][row];
}

// Unlike UnitTypeCost, the cheap-units switch does not halve this cost.
int32_t UnitTypePopulationCost(int32_t player, int32_t unitClass, int32_t level) {
  const UnitType* row = UnitRowFor(player, unitClass, level);
  return row ? row->cost[kPopulationCostIndex] : 0;
}

int32_t UnitTypeCost(int32_t player, int32_t unitClass, int32_t level, int32_t commodity) {
  const UnitType* row = UnitRowFor(player, unitClass, level);
  if (!row || commodity < 0 || commodity >= kCostIndexCount) return 0;
  int32_t cost = row->cost[commodity];
  // Halving truncates: a cost of 7 becomes 3.
  if (DebugAppliesTo(player) && IsDebugSwitchOn(kDebugCheapUnits)) cost /= 2;
  return cost;
}

int32_t ScaleMoveAllowance(int32_t allowance, int32_t step) {
  switch (step) {
    case 0: return int32_t(int64_t(allowance) * 7 / 10);
    case 2: return int32_t(int64_t(allowance) * 15 / 10);
    case 3: return int32_t(int64_t(allowance) * 18 / 10);
    default: return allowance;
  }
}

int32_t UnitTypeMoveAllowance(int32_t player, int32_t unitClass, int32_t level) {
  const UnitType* row = UnitRowFor(player, unitClass, level);
  int32_t allowance = row ? row->moveAllowance : 0;
  // The movement setting is the base step and the fast-movement nation adds one, so setting 2 for
  // that nation scales by 1.8; the debug bonus is added after scaling, itself unscaled.
  int32_t step = LiveSettings().movement;
  if (PlayerNation(player) == kFastMovementNation) ++step;
  allowance = ScaleMoveAllowance(allowance, step);
  if (DebugAppliesTo(player) && IsDebugSwitchOn(kDebugMoveBoost)) allowance += kDebugMoveBonus;
  return allowance;
}

int32_t FindBuildingType(int32_t type, int32_t level) {
  return FindBuildingIn(kEuropeanTable, type, level);
}

int32_t FindBuildingTypeFor(int32_t player, int32_t type, int32_t level) {
  return FindBuildingIn(TypeTableFor(player), type, level);
}

const BuildingType* BuildingTypeRow(int32_t row) { return BuildingTypeRowOf(kEuropeanTable, row); }

const BuildingType* BuildingTypeRowOf(int32_t table, int32_t row) {
  if (table < 0 || table >= kTableCount || row < 0 || row >= kBuildingTypeRows) return nullptr;
  return &gBuildingTypeTables[table][row];
}

int32_t BuildingTypeCost(int32_t player, int32_t type, int32_t level, int32_t commodity) {
  const BuildingType* row = BuildingRowFor(player, type, level);
  if (!row || !IsBuildingCommodity(commodity)) return 0;
  int32_t cost = row->cost[commodity];
  if (DebugAppliesTo(player) && IsDebugSwitchOn(kDebugCheapBuildings)) cost /= 2;
  return cost;
}

// The double-output switch doubles after the row is read; upkeep, housing and jobs below have no
// debug effect.
int32_t BuildingTypeOutput(int32_t player, int32_t type, int32_t level, int32_t commodity) {
  const BuildingType* row = BuildingRowFor(player, type, level);
  if (!row || !IsBuildingCommodity(commodity)) return 0;
  int32_t output = row->output[commodity];
  if (DebugAppliesTo(player) && IsDebugSwitchOn(kDebugDoubleOutput)) output *= 2;
  return output;
}

int32_t BuildingTypeUpkeep(int32_t player, int32_t type, int32_t level, int32_t commodity) {
  const BuildingType* row = BuildingRowFor(player, type, level);
  if (!row || !IsBuildingCommodity(commodity)) return 0;
  return row->upkeep[commodity];
}

int32_t BuildingTypeHousing(int32_t player, int32_t type, int32_t level) {
  const BuildingType* row = BuildingRowFor(player, type, level);
  return row ? row->housing : 0;
}

int32_t BuildingTypeJobs(int32_t player, int32_t type, int32_t level) {
  const BuildingType* row = BuildingRowFor(player, type, level);
  return row ? row->jobs : 0;
}

// 255 for a class or column outside the table; otherwise the entry as loaded, 0 after a reset.
uint8_t MoveCost(int32_t moveClass, int32_t column) {
  if (moveClass < 0 || moveClass >= kMoveClassCount || column < 0 || column >= kMoveCostColumns)
    return 255;
  return gMoveCostTable[moveClass][column];
}

// 1 for leaders and ships only, 0 for every other class.
int32_t IsCarrierClass(int32_t unitClass) {
  return (unitClass == kClassLeader || unitClass == kClassShip) ? 1 : 0;
}

// Starts b at 100 and, n = a / 2 - 3 times, takes off a tenth of b rounded up, returning 100 - b.
// Example: a = 10 gives n = 2, b goes 100, 90, 81, result 19. For a of 7 or less n is at most 0
// and the result is 0.
int32_t PercentCurve(int32_t a) {
  int32_t n = a / 2 - 3;
  int32_t b = 100;
  // Once b is 0 further steps change nothing, so the loop ends there.
  for (int32_t i = 0; i < n && b > 0; ++i) b -= (b + 9) / 10;
  const int32_t result = 100 - b;
  return result < 0 ? 0 : (result > 100 ? 100 : result);
}

// Example: a = 14 gives 7 - 5 = 2; a = 9 gives -1, raised to 0. Halving truncates, so a = 11 also
// gives 0.
int32_t HalfMinusFive(int32_t a) {
  const int32_t v = a / 2 - 5;
  return v > 0 ? v : 0;
}

namespace {
// The tables start empty and with the built-in site templates before anything loads.
struct TypeTablesStart {
  // Runs during this file's static initialisation, before main, so the tables hold blank rows and
  // the built-in site templates before any load.
  TypeTablesStart() { ResetTypeTables(); }
} gTypeTablesStart;
}  // namespace
