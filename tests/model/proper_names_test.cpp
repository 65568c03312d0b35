// Proper names that the model copies from the string tables into the shared game (default
// unit and ship names, the tutorial leader, the tribes) must be the same bytes in every
// language, or machines running different languages would save different games.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/harness.h"
#include "tests/support/string_sources.h"

namespace {
}  // namespace

TEST(ProperNames, AreTheSameBytesInEveryLanguage) {
  auto english = ReadStringSource("ENGLISH.STR");
  auto french = ReadStringSource("FRENCH.STR");
  auto german = ReadStringSource("GERMAN.STR");
  std::vector<std::string> ids = {"CM01", "CM02", "LNSN"};
  for (char c = 'A'; c <= 'U'; ++c) ids.push_back(std::string("NTN") + c);
  // The name families of the random name picker: first id and count.
  const std::vector<std::pair<std::string, int>> families = {
      {"DCNA", 26}, {"FCNA", 26}, {"ECNA", 26}, {"SCNA", 26}, {"PCNA", 26}, {"nCNA", 10},
      {"NMNA", 15}, {"SMNA", 10}, {"EMNA", 19}, {"FMNA", 14}, {"HMNA", 10}, {"PMNA", 10},
      {"NRNA", 26}, {"SRNA", 12}, {"ERNA", 18}, {"FRNA", 17}, {"HRNA", 9},  {"PRNA", 11},
      {"NRaA", 13}, {"SRgA", 8},  {"ERgA", 9},  {"FRaA", 10}, {"HRaA", 4},  {"PRgA", 9},
      {"NReA", 12}, {"SReA", 17}, {"EReA", 12}, {"FReA", 13}, {"HReA", 13}, {"PReA", 14},
      {"NLNA", 17}, {"SLNA", 17}, {"ELNA", 11}, {"FLNA", 10}, {"HLNA", 5},  {"PLNA", 5},
      {"NSNA", 26}, {"SSNA", 12}, {"ESNA", 19}, {"FSNA", 12}, {"HSNA", 11}, {"PSNA", 12}};
  std::map<std::string, std::string> owner;  // name -> the id that holds it; the tribes first
  for (char c = 'A'; c <= 'U'; ++c) owner.emplace(english[std::string("NTN") + c], std::string("NTN") + c);
  for (const auto& [first, count] : families)
    for (int i = 0; i < count; ++i) {
      const std::string id = first.substr(0, 3) + char(first[3] + i);
      ids.push_back(id);
      const std::string& name = english[id];
      EXPECT_LE(name.size(), 29u) << id;
      for (char c : name) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)) || c == ' ' || c == '\'') << id;
      auto [it, fresh] = owner.emplace(name, id);
      EXPECT_TRUE(fresh) << name << " is both " << it->second << " and " << id;
    }
  for (const std::string& id : ids) {
    ASSERT_TRUE(english.count(id)) << id;
    EXPECT_FALSE(english[id].empty()) << id;
    EXPECT_EQ(french[id], english[id]) << id;
    EXPECT_EQ(german[id], english[id]) << id;
  }
}
