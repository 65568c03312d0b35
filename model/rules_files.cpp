// A file is read whole through a data stream and cut into lines; comment and blank lines are
// skipped, every other line is one row. Numbers are scanned as signed decimals into 64 bits and
// range-checked before they are stored, so no text can overflow a field. Every refusal names
// the file, the row (counting data rows from 1) and the line.
#include "model/rules_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/startup.h"
#include "engine/stream.h"
#include "model/type_tables.h"

namespace {
// One byte of the name field is kept for the terminating zero, so SplitNamedRow copies at most
// this many characters of a name.
constexpr int32_t kStoredNameLength = kTypeNameSize - 1;
// Battles promote units of these levels by one.
constexpr int32_t kFirstPromotedLevel = 1;
// Each level from kFirstPromotedLevel to kLastPromotedLevel needs a row one level higher in the
// same class; ParseUnitTypes checks this only after all rows are read.
constexpr int32_t kLastPromotedLevel = 4;
// Columns of a unit row's numbers.
enum UnitColumn : int32_t {
  // Each enumerator is the index of that value among the row's scanned numbers; the cost column
  // starts a run of kCostIndexCount values, so the building column comes right after the last
  // cost.
  kUnitClassColumn, kUnitLevelColumn, kUnitCostColumn,  // 6 costs: 5 commodities, population
  kUnitBuildingColumn = kUnitCostColumn + kCostIndexCount, kUnitAllowanceColumn,
  kUnitMoveClassColumn, kUnitCapacityColumn, kUnitLoadColumn, kUnitContentsColumn,
};
// Columns of a building row's numbers.
enum BuildingColumn : int32_t {
  // Cost, output and upkeep each take kBuildingCommodities consecutive numbers and the extra
  // values take kBuildingExtraValues, so each later column is offset by those widths.
  kBuildingTypeColumn, kBuildingLevelColumn, kBuildingCostColumn,
  kBuildingOutputColumn = kBuildingCostColumn + kBuildingCommodities,
  kBuildingUpkeepColumn = kBuildingOutputColumn + kBuildingCommodities,
  kBuildingHousingColumn = kBuildingUpkeepColumn + kBuildingCommodities, kBuildingJobsColumn,
  kBuildingExtraColumn, kBuildingWidthColumn = kBuildingExtraColumn + kBuildingExtraValues,
  kBuildingHeightColumn,
};
// These tie the column layouts to the counts ScanNumbers is asked for: a column added or removed
// without changing kUnitRowNumbers or kBuildingRowNumbers stops the build.
static_assert(kUnitContentsColumn + 1 == kUnitRowNumbers);
static_assert(kBuildingHeightColumn + 1 == kBuildingRowNumbers);

// One data line as a view into the text passed to DataLines, so it stays valid only while that
// text lives; a trailing carriage return is removed, leading blanks are kept.
struct Line {
  std::string_view text;
  int32_t number;  // 1-based line number in the file
};

// The data lines of a file: every line that is neither blank nor a comment.
std::vector<Line> DataLines(std::string_view text) {
  std::vector<Line> lines;
  // Every physical line is counted, skipped ones included, so messages give the line as an editor
  // shows it.
  int32_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++number;
    // When no newline was found, end is the size, so start passes it and the loop ends after this
    // line.
    start = end + 1;
    // A line ending in CR LF is treated like one ending in LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    // An empty line or one of only blanks and tabs gives npos and is skipped like a '#' line; a
    // '#' after other text does not make the line a comment.
    if (first == std::string_view::npos || line[first] == '#') continue;
    lines.push_back({line, number});
  }
  return lines;
}

// Builds the message prefix; row counts data lines from 1 while line.number is the physical line,
// and a very long file name is cut by the 96-byte buffer.
std::string Where(const char* file, int32_t row, const Line& line) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s row %d (line %d): ", file, row, line.number);
  return buffer;
}

// Always returns false, so a check can end with return Fail(...); error may be null, and then only
// the false is returned.
bool Fail(std::string* error, const std::string& where, const char* what) {
  if (error) *error = where + what;
  return false;
}

// Scans exactly `want` signed decimals separated by blanks or tabs into out[0..want).
bool ScanNumbers(std::string_view text, int64_t* out, int32_t want, const std::string& where,
                 std::string* error) {
  // count is the number of values stored; it never passes want, since a further number is refused
  // before it is stored.
  int32_t count = 0;
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Reached only after skipping blanks, so trailing blanks are allowed and empty text yields
    // zero numbers.
    if (i == text.size()) break;
    if (count == want) return Fail(error, where, "more numbers than the row holds");
    bool negative = false;
    // One sign is accepted: "+5" reads as 5 and "-5" as -5; a sign with no digit after it is
    // refused below.
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9')
      return Fail(error, where, "a value that is not a number");
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i++] - '0');
      // Checked after every digit, so value never exceeds INT32_MAX*10+9 and the 64-bit sum cannot
      // overflow; "2147483648" is refused at its last digit. The bound applies before the sign, so
      // -2147483647 is accepted and -2147483648 refused.
      if (value > INT32_MAX) return Fail(error, where, "a number out of range");
    }
    // A number must end at a blank, a tab or the end of the text, so "12a" or "3.5" is refused
    // rather than read as 12 or 3.
    if (i < text.size() && text[i] != ' ' && text[i] != '\t')
      return Fail(error, where, "a value that is not a number");
    out[count++] = negative ? -value : value;
  }
  // For want 14 and a row of 13 values, the loop ends at the text's end with count 13 and this
  // refuses the row.
  if (count < want) return Fail(error, where, "fewer numbers than the row needs");
  return true;
}

// Splits a row line into its name (cut to 29 characters) and the numbers after the period.
bool SplitNamedRow(const Line& line, int32_t maxNumbersLength, char (&name)[kTypeNameSize],
                   std::string_view* numbers, const std::string& where, std::string* error) {
  // The first period ends the name, so a name cannot contain one; any blanks before the name are
  // copied as part of it.
  const size_t period = line.text.find('.');
  if (period == std::string_view::npos) return Fail(error, where, "no period ends the name");
  // A name longer than the field is cut, not refused: with a limit of 29, a 40-character name
  // keeps its first 29 characters.
  const size_t kept = period < size_t(kStoredNameLength) ? period : size_t(kStoredNameLength);
  // Zeroing the whole field first terminates the kept characters and leaves no bytes of an earlier
  // name behind.
  std::memset(name, 0, sizeof name);
  std::memcpy(name, line.text.data(), kept);
  *numbers = line.text.substr(period + 1);
  // Only the part after the period is measured, so a long name never makes a line too long.
  if (numbers->size() > size_t(maxNumbersLength)) return Fail(error, where, "the line is too long");
  return true;
}

// Both bounds are inclusive.
bool InRange(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

bool AllAtLeastZero(const int64_t* v, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (v[i] < 0) return false;
  return true;
}

// Reports a wrong count of data rows for the whole file, naming no row or line.
bool RowCountIs(const char* file, size_t have, int32_t want, std::string* error) {
  if (have == size_t(want)) return true;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s: %zu rows where %d are needed", file, have, want);
  if (error) *error = buffer;
  return false;
}
}  // namespace

// Rows are parsed into a local array and copied to gUnitTypes[table] only when every row and the
// whole file pass, so a refused file leaves the table as it was.
bool ParseUnitTypes(const char* file, std::string_view text, int32_t table, std::string* error) {
  const std::vector<Line> lines = DataLines(text);
  UnitType rows[kUnitTypeRows] = {};
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::string where = Where(file, int32_t(r + 1), lines[r]);
    // Checked before rows[r] is touched, so the local array is never overrun; the message names
    // the first surplus row.
    if (r >= size_t(kUnitTypeRows)) return Fail(error, where, "more rows than the table holds");
    std::string_view numbers;
    UnitType& row = rows[r];
    if (!SplitNamedRow(lines[r], kUnitLineLength, row.name, &numbers, where, error)) return false;
    int64_t v[kUnitRowNumbers];
    if (!ScanNumbers(numbers, v, kUnitRowNumbers, where, error)) return false;
    if (!InRange(v[kUnitClassColumn], 0, kUnitClassCount - 1)) return Fail(error, where, "class outside 0..6");
    if (!InRange(v[kUnitLevelColumn], 0, kMaxUnitLevel)) return Fail(error, where, "level outside 0..9");
    // A class-0 row must have a level of 1 or more.
    if (v[kUnitClassColumn] == kClassLeader && v[kUnitLevelColumn] == 0)
      return Fail(error, where, "class 0 has no level-0 row");
    // Covers every column from the first cost to the last, including building and move class,
    // whose ranges are checked next.
    if (!AllAtLeastZero(v + kUnitCostColumn, kUnitRowNumbers - kUnitCostColumn))
      return Fail(error, where, "a negative cost, allowance or capacity");
    if (!InRange(v[kUnitBuildingColumn], 0, kBuildingTypeCount - 1))
      return Fail(error, where, "producing building type outside 0..11");
    if (!InRange(v[kUnitMoveClassColumn], 0, kMoveClassCount - 1)) return Fail(error, where, "move class outside 0..3");
    row.unitClass = int32_t(v[kUnitClassColumn]);
    row.level = int32_t(v[kUnitLevelColumn]);
    for (int32_t c = 0; c < kCostIndexCount; ++c) row.cost[c] = int32_t(v[kUnitCostColumn + c]);
    row.buildingType = int32_t(v[kUnitBuildingColumn]);
    // The unused field is always set to 0, whatever the file holds.
    row.unused = 0;
    row.moveAllowance = int32_t(v[kUnitAllowanceColumn]);
    row.moveClass = int32_t(v[kUnitMoveClassColumn]);
    row.capacity = int32_t(v[kUnitCapacityColumn]);
    row.load = int32_t(v[kUnitLoadColumn]);
    row.maxContents = int32_t(v[kUnitContentsColumn]);
    // Each row is compared with every row before it, so of two rows with one class and level, the
    // second is refused.
    for (size_t e = 0; e < r; ++e)
      if (rows[e].unitClass == row.unitClass && rows[e].level == row.level)
        return Fail(error, where, "a second row for the same class and level");
  }
  // Too many rows were refused in the loop; this refuses too few, an empty file included.
  if (!RowCountIs(file, lines.size(), kUnitTypeRows, error)) return false;
  // Battles promote units of levels 1..4 by one level, and a unit's class and level always
  // name a row, so the next level must exist.
  for (const UnitType& row : rows) {
    // For a class-2 row of level 4, a class-2 row of level 5 must exist; rows of level 0 or above
    // 4 need no successor.
    if (row.level < kFirstPromotedLevel || row.level > kLastPromotedLevel) continue;
    bool next = false;
    for (const UnitType& other : rows) next |= other.unitClass == row.unitClass && other.level == row.level + 1;
    if (!next) {
      char buffer[128];
      std::snprintf(buffer, sizeof buffer, "%s: class %d has level %d but no level %d", file,
                    row.unitClass, row.level, row.level + 1);
      if (error) *error = buffer;
      return false;
    }
  }
  // Reached only when every check passed; the indexes are rebuilt after the copy so they are built
  // from the new rows.
  std::memcpy(gUnitTypes[table], rows, sizeof rows);
  RebuildTypeIndexes();
  return true;
}

bool ParseBuildingTypes(const char* file, std::string_view text, int32_t table,
                        std::string* error) {
  const std::vector<Line> lines = DataLines(text);
  // Parsed like the unit rows: into a local array that reaches the global table only when the file
  // passes.
  BuildingType rows[kBuildingTypeRows] = {};
  for (size_t r = 0; r < lines.size(); ++r) {
    const std::string where = Where(file, int32_t(r + 1), lines[r]);
    if (r >= size_t(kBuildingTypeRows)) return Fail(error, where, "more rows than the table holds");
    std::string_view numbers;
    BuildingType& row = rows[r];
    if (!SplitNamedRow(lines[r], kBuildingLineLength, row.name, &numbers, where, error))
      return false;
    int64_t v[kBuildingRowNumbers];
    if (!ScanNumbers(numbers, v, kBuildingRowNumbers, where, error)) return false;
    if (!InRange(v[kBuildingTypeColumn], 0, kBuildingTypeCount - 1)) return Fail(error, where, "type outside 0..11");
    if (!InRange(v[kBuildingLevelColumn], 0, kBuildingLevelCount - 1)) return Fail(error, where, "level outside 0..4");
    // From the first cost through jobs every value must be 0 or more; the extra values may be
    // negative, and width and height are checked separately.
    if (!AllAtLeastZero(v + kBuildingCostColumn, kBuildingExtraColumn - kBuildingCostColumn))
      return Fail(error, where, "a negative cost, output, upkeep, housing or jobs value");
    if (!InRange(v[kBuildingWidthColumn], 1, kMaxFootprintCells) ||
        !InRange(v[kBuildingHeightColumn], 1, kMaxFootprintCells))
      return Fail(error, where, "footprint outside 1..3 cells");
    row.type = int32_t(v[kBuildingTypeColumn]);
    row.level = int32_t(v[kBuildingLevelColumn]);
    for (int32_t c = 0; c < kBuildingCommodities; ++c) {
      row.cost[c] = int32_t(v[kBuildingCostColumn + c]);
      row.output[c] = int32_t(v[kBuildingOutputColumn + c]);
      row.upkeep[c] = int32_t(v[kBuildingUpkeepColumn + c]);
    }
    row.housing = int32_t(v[kBuildingHousingColumn]);
    row.jobs = int32_t(v[kBuildingJobsColumn]);
    for (int32_t e = 0; e < kBuildingExtraValues; ++e) row.extra[e] = int32_t(v[kBuildingExtraColumn + e]);
    row.width = int16_t(v[kBuildingWidthColumn]);
    row.height = int16_t(v[kBuildingHeightColumn]);
    // Against every earlier row of the same type: a repeated level is refused, and so is a
    // footprint unlike any earlier level's, so all levels of a type share one width and height.
    for (size_t e = 0; e < r; ++e) {
      if (rows[e].type != row.type) continue;
      if (rows[e].level == row.level)
        return Fail(error, where, "a second row for the same type and level");
      if (rows[e].width != row.width || rows[e].height != row.height)
        return Fail(error, where, "a footprint unlike the other levels of its type");
    }
  }
  // 60 distinct keys of 12 types x 5 levels: every type has every level.
  if (!RowCountIs(file, lines.size(), kBuildingTypeRows, error)) return false;
  // Copied only after the count check; RebuildTypeIndexes then sees the new rows.
  std::memcpy(gBuildingTypeTables[table], rows, sizeof rows);
  RebuildTypeIndexes();
  return true;
}

// Unlike the other parsers there is no fixed row count: rows are read until an end row or a full
// table, and any lines after that are never scanned.
bool ParseSiteTemplates(const char* file, std::string_view text, std::string* error) {
  const std::vector<Line> lines = DataLines(text);
  int32_t rows[kSiteTemplateRows][kSiteTemplateValues] = {};
  int32_t count = 0;
  bool ended = false;
  // A file that fills all kSiteTemplateRows rows without an end row gets no end marker.
  for (size_t r = 0; r < lines.size() && count < kSiteTemplateRows && !ended; ++r) {
    int64_t v[kSiteTemplateValues];
    // Values are held only to the 32-bit range; the row number in a message counts data lines from
    // 1.
    if (!ScanNumbers(lines[r].text, v, kSiteTemplateValues, Where(file, int32_t(r + 1), lines[r]),
                     error))
      return false;
    for (int32_t j = 0; j < kSiteTemplateValues; ++j) rows[count][j] = int32_t(v[j]);
    // Only the first value of a row decides whether it ends the table, and the end row itself is
    // stored.
    ended = rows[count][0] == kSiteTemplateEnd;
    ++count;
  }
  // A file that ends early still ends the table.
  if (!ended && count < kSiteTemplateRows)
    for (int32_t& value : rows[count]) value = kSiteTemplateEnd;
  // Rows after the end row stay zero from the initialiser; nothing is copied when any row fails to
  // scan.
  std::memcpy(gSiteTemplates, rows, sizeof rows);
  return true;
}

namespace {
// A file of exactly `rows` lines of `fileColumns` numbers within [low, high]; the numbers go
// into the first columns of the table's rows, the other columns become 0.
template <typename T, int32_t kRows, int32_t kColumns>
bool ParseGrid(const char* file, std::string_view text, int32_t fileColumns, int64_t low,
               int64_t high, const char* rangeMessage, T (&table)[kRows][kColumns],
               std::string* error) {
  // Checked first, so lines[r] below always exists.
  const std::vector<Line> lines = DataLines(text);
  if (!RowCountIs(file, lines.size(), kRows, error)) return false;
  T rows[kRows][kColumns] = {};
  for (int32_t r = 0; r < kRows; ++r) {
    const std::string where = Where(file, r + 1, lines[r]);
    // v holds kColumns values, so fileColumns must not exceed the table's column count; columns
    // from fileColumns on stay 0.
    int64_t v[kColumns];
    if (!ScanNumbers(lines[r].text, v, fileColumns, where, error)) return false;
    for (int32_t c = 0; c < fileColumns; ++c) {
      // The range is checked on the 64-bit value before the cast to T, so nothing is silently
      // truncated: a move cost of 256 is refused, not stored as 0.
      if (!InRange(v[c], low, high)) return Fail(error, where, rangeMessage);
      rows[r][c] = T(v[c]);
    }
  }
  // The table changes only after every row passed.
  std::memcpy(table, rows, sizeof rows);
  return true;
}
}  // namespace

// Each cost must fit an unsigned byte.
bool ParseMoveCosts(const char* file, std::string_view text, std::string* error) {
  return ParseGrid(file, text, kMoveCostColumns, 0, UINT8_MAX, "a cost outside 0..255",
                   gMoveCostTable, error);
}

// Each modifier must fit a signed byte.
bool ParseModifiers(const char* file, std::string_view text, std::string* error) {
  return ParseGrid(file, text, kModifierFileColumns, INT8_MIN, INT8_MAX,
                   "a value outside -128..127", gModifierTable, error);
}

// Reads the four tables already loaded, so it can run only after both unit tables and both
// building tables are parsed; row i of a native table must carry the same key as row i of the
// European one.
bool CheckNativeRowOrder(std::string* error) {
  char buffer[128];
  for (int32_t i = 0; i < kUnitTypeRows; ++i) {
    const UnitType& a = gUnitTypes[kEuropeanTable][i];
    const UnitType& b = gUnitTypes[kNativeTable][i];
    if (a.unitClass != b.unitClass || a.level != b.level) {
      std::snprintf(buffer, sizeof buffer, "%s row %d: class and level differ from %s",
                    kNativeUnitFile, i + 1, kEuropeanUnitFile);
      if (error) *error = buffer;
      return false;
    }
  }
  for (int32_t i = 0; i < kBuildingTypeRows; ++i) {
    const BuildingType& a = gBuildingTypeTables[kEuropeanTable][i];
    const BuildingType& b = gBuildingTypeTables[kNativeTable][i];
    if (a.type != b.type || a.level != b.level) {
      std::snprintf(buffer, sizeof buffer, "%s row %d: type and level differ from %s",
                    kNativeBuildingFile, i + 1, kEuropeanBuildingFile);
      if (error) *error = buffer;
      return false;
    }
  }
  return true;
}

bool ReadRulesFile(const char* file, std::string* text, std::string* error) {
  // Opened as a required file; the null check still covers a stream that could not be opened.
  Stream* s = StreamOpen(file, "rb", StreamBufferSize, RequiredFile);
  if (!s) return Fail(error, std::string(file), ": cannot be opened");
  const int32_t size = s->size;
  // A negative or over-limit size is refused before any memory is reserved for it.
  if (size < 0 || size > kMaxRulesFileSize) {
    StreamClose(s);
    return Fail(error, std::string(file), ": too large for a rules file");
  }
  // Replaces whatever the string held, since LoadRulesTables reuses one string for every file; an
  // empty file gives empty text.
  text->assign(size_t(size), '\0');
  if (size > 0) StreamRead(s, text->data(), size, file);
  StreamClose(s);
  return true;
}

// The order of steps matters: the native building step also runs CheckNativeRowOrder, which reads
// both unit tables and the European building table, all filled by earlier steps.
void LoadRulesTables() {
  struct Step {
    const char* file;
    bool (*parse)(const char* file, std::string_view text, std::string* error);
  };
  // The lambdas capture nothing, so each converts to the plain function pointer a Step holds while
  // binding the table index for the shared parsers.
  const Step steps[] = {
      {kEuropeanUnitFile,
       [](const char* f, std::string_view t, std::string* e) { return ParseUnitTypes(f, t, kEuropeanTable, e); }},
      {kNativeUnitFile,
       [](const char* f, std::string_view t, std::string* e) { return ParseUnitTypes(f, t, kNativeTable, e); }},
      {kEuropeanBuildingFile,
       [](const char* f, std::string_view t, std::string* e) {
         return ParseBuildingTypes(f, t, kEuropeanTable, e);
       }},
      {kNativeBuildingFile,
       [](const char* f, std::string_view t, std::string* e) {
         return ParseBuildingTypes(f, t, kNativeTable, e) && CheckNativeRowOrder(e);
       }},
      {kSiteTemplateFile, ParseSiteTemplates},
      {kMoveCostFile, ParseMoveCosts},
      {kModifierFile, ParseModifiers},
  };
  // One text and one error string serve every step; error is written only when a step fails.
  std::string text, error;
  for (const Step& step : steps) {
    // Parsing runs only when the read succeeded; either failure goes to FatalError with the
    // message that names the file.
    if (!ReadRulesFile(step.file, &text, &error) || !step.parse(step.file, text, &error))
      FatalError(kFatalBadRulesFile, (error + "\n").c_str());
  }
}
