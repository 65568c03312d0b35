#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/harness.h"

namespace {

// The ids of a string file (the first four characters of each line).
std::set<std::string> IdsOf(const std::string& file) {
  std::ifstream in(SourceDir() + "/data/" + file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::set<std::string> ids;
  std::string line;
  while (std::getline(all, line))
    if (line.size() > 4) ids.insert(line.substr(0, 4));
  return ids;
}

// The families the rules reach by adding to a first id: each member has a text in every
// language.
TEST(DiplomacyStrings, EveryFamilyMemberHasATextInEveryLanguage) {
  struct Family {
    const char* first;
    int32_t count;
  };
  const Family families[] = {{"DPL0", 10}, {"DPM0", 10}, {"SpY0", 4}, {"SPy0", 2}, {"SPY0", 9},
                             {"BU0a", 11}, {"Aula", 7},  {"CO00", 5}, {"SWN0", 9}};
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    const std::set<std::string> ids = IdsOf(file);
    ASSERT_GT(ids.size(), 100u) << file;
    for (const Family& f : families)
      for (int32_t n = 0; n < f.count; ++n) {
        std::string id = f.first;
        id[3] = char(id[3] + n);
        EXPECT_TRUE(ids.count(id)) << file << " lacks " << id;
      }
  }
}

}  // namespace
