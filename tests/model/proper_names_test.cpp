// Proper names that the model copies from the string tables into the shared game (default
// unit and ship names, the tutorial leader, the tribes) must be the same bytes in every
// language, or machines running different languages would save different games.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/harness.h"

namespace {
std::map<std::string, std::string> ReadTable(const std::string& name) {
  std::ifstream in(SourceDir() + "/data/" + name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::map<std::string, std::string> table;
  std::string line;
  std::istringstream lines(all.str());
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 4) table[line.substr(0, 4)] = line.substr(4);
  }
  return table;
}
}  // namespace

TEST(ProperNames, AreTheSameBytesInEveryLanguage) {
  auto english = ReadTable("ENGLISH.STR");
  auto french = ReadTable("FRENCH.STR");
  auto german = ReadTable("GERMAN.STR");
  std::vector<std::string> ids = {"CM01", "CM02", "LNSN"};
  for (char c = 'A'; c <= 'U'; ++c) ids.push_back(std::string("NTN") + c);
  for (const std::string& id : ids) {
    ASSERT_TRUE(english.count(id)) << id;
    EXPECT_FALSE(english[id].empty()) << id;
    EXPECT_EQ(french[id], english[id]) << id;
    EXPECT_EQ(german[id], english[id]) << id;
  }
}
