// The rules files: seven text files read once at model start that fill the type tables
// (model/type_tables.h). All share one line form:
//   - a line whose first non-blank character is '#', and a blank line, is a comment;
//   - unit and building rows: a name up to the first '.', of which at most 29 characters are
//     kept, then the row's numbers on the same line, signed decimals separated by blanks;
//   - movement costs, modifiers and site templates: the numbers only.
//
//   adt_su.dat, adt_nu.dat   35 unit rows: class level gold metal goods wood crops population
//                            building allowance moveclass capacity load contents
//   adt_sb.dat, adt_nb.dat   60 building rows: type level 5 costs 5 outputs 5 upkeeps housing
//                            jobs 4 further values width height
//   adt_dis.dat              up to 31 rows of 7 numbers, ended by a row whose first is -1
//   adt_m.dat                4 lines of 18 costs 0..255
//   adt_mod.dat              12 lines of 8 modifiers -128..127
//
// A file that breaks its form or the tables' rules is refused with a message naming the file
// and the row; the start-up load turns that into a fatal error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The fatal error code of a refused rules file.
constexpr int kFatalBadRulesFile = 303;

// The file names, in their load order.
constexpr const char* kEuropeanUnitFile = "adt_su.dat";
constexpr const char* kNativeUnitFile = "adt_nu.dat";
constexpr const char* kEuropeanBuildingFile = "adt_sb.dat";
constexpr const char* kNativeBuildingFile = "adt_nb.dat";
constexpr const char* kSiteTemplateFile = "adt_dis.dat";
constexpr const char* kMoveCostFile = "adt_m.dat";
constexpr const char* kModifierFile = "adt_mod.dat";

// The longest number part of a row line, after the name's period.
constexpr int32_t kUnitLineLength = 160;
constexpr int32_t kBuildingLineLength = 260;
constexpr int32_t kUnitRowNumbers = 14;
constexpr int32_t kBuildingRowNumbers = 25;
// A rules file larger than this is refused.
constexpr int32_t kMaxRulesFileSize = 1 << 20;

// Each parser reads the text of one file into a table (0..1 for the unit and building
// tables) and returns true, or false with the reason in *error ("adt_su.dat row 4: ...").
bool ParseUnitTypes(const char* file, std::string_view text, int32_t table, std::string* error);
bool ParseBuildingTypes(const char* file, std::string_view text, int32_t table,
                        std::string* error);
bool ParseSiteTemplates(const char* file, std::string_view text, std::string* error);
bool ParseMoveCosts(const char* file, std::string_view text, std::string* error);
bool ParseModifiers(const char* file, std::string_view text, std::string* error);
// The native tables must list their keys in the European tables' order.
bool CheckNativeRowOrder(std::string* error);

// Reads a whole rules file through the data-library streams; a missing file is fatal there.
// False (with *error) when the file is larger than kMaxRulesFileSize.
bool ReadRulesFile(const char* file, std::string* text, std::string* error);

// Loads the seven files in their order and checks the tables; a refused file is fatal error
// kFatalBadRulesFile with the reason.
void LoadRulesTables();
