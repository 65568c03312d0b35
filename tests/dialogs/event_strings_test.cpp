// The string families that the event reports reach by adding a number to an id ('Scnq' +
// nation, 'Aula' + class, 'ATG4' + level and the like): every member a report can name has a
// text in each of the three tables, and the texts name only the variables the view sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/strings.h"
#include "tests/support/harness.h"

namespace {

// The ids and texts of a string table file of data/.
std::map<StringId, std::string> ReadTable(const char* name) {
  std::map<StringId, std::string> out;
  std::FILE* f = std::fopen((SourceDir() + "/data/" + name).c_str(), "rb");
  if (!f) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.size() < 4) continue;
    const StringId id = StringId(uint8_t(s[0])) << 24 | StringId(uint8_t(s[1])) << 16 |
                        StringId(uint8_t(s[2])) << 8 | StringId(uint8_t(s[3]));
    out[id] = s.substr(4);
  }
  std::fclose(f);
  return out;
}

struct Family {
  const char* base;
  int32_t count;
};
// Nations 0..8 (each nation family), unit classes 0..6, the levels a leader can have (0..5), the skill texts, plans,
// outcome kinds, side states, relation categories and the titles of the twelve fight messages.
constexpr Family kFamilies[] = {
    {"Scnq", 9}, {"Scna", 9}, {"ScnA", 9}, {"ScnJ", 9}, {"Aula", 7}, {"ATG4", 6}, {"ATG1", 3}, {"ATGa", 3}, {"ATGd", 3},
    {"ATGg", 4}, {"ATGk", 4}, {"RL01", 3}, {"NRHA", 12},
};

TEST(EventStrings, EveryFamilyMemberHasATextInEachLanguage) {
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    const auto table = ReadTable(file);
    ASSERT_FALSE(table.empty()) << file;
    for (const Family& f : kFamilies) {
      const StringId base = StringId(uint8_t(f.base[0])) << 24 | StringId(uint8_t(f.base[1])) << 16 |
                            StringId(uint8_t(f.base[2])) << 8 | StringId(uint8_t(f.base[3]));
      for (int32_t n = 0; n < f.count; ++n)
        EXPECT_TRUE(table.count(base + StringId(n))) << file << " " << f.base << "+" << n;
    }
  }
}

// The report bodies use exactly the variables the view fills; a misspelt one would show
// nothing in one language only.
TEST(EventStrings, BodiesNameTheirVariablesInEveryLanguage) {
  struct Body {
    const char* id;
    std::vector<const char*> variables;
  };
  const Body bodies[] = {
      {"at14", {"AttackingPlayer", "DefendingPlayer"}},
      {"ATFn", {"Gold", "Metals", "Goods", "Wood", "Crops", "Buildings", "LeaderName"}},
      {"ATFo", {"Gold", "Metals", "Goods", "Wood", "Crops", "Buildings", "LeaderName"}},
      {"ATFj", {"LeaderName", "Points", "Rep"}},
      {"ATFl", {"LeaderName", "Points", "Rep"}},
      {"ATFs", {"LeaderName", "Points", "Rep"}},
      {"ATFt", {"LeaderName", "Points", "Rep"}},
      {"ATF7", {"TribeName", "OldRelation", "NewRelation"}},
      {"atC8", {"AttackingUnit", "AttackingPlayer", "DefendingUnit", "DefendingPlayer"}},
      {"ATF1", {"attackerLeaderName", "defenderLeaderName"}},
      {"at81", {"DefUnitType", "DefPeople"}},
      {"ATGo", {"aggressorCountry", "aggressorShipType", "aggressorShipName", "victimCountry",
                "victimShipType", "victimShipName", "skillDesc", "attackerCountry", "attackerPlan",
                "defenderCountry", "defenderPlan", "attackerAction", "winnerCountry", "loserOutcome",
                "loserCountry", "winnerOutcome"}},
  };
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    const auto table = ReadTable(file);
    for (const Body& b : bodies) {
      const StringId id = StringId(uint8_t(b.id[0])) << 24 | StringId(uint8_t(b.id[1])) << 16 |
                          StringId(uint8_t(b.id[2])) << 8 | StringId(uint8_t(b.id[3]));
      ASSERT_TRUE(table.count(id)) << file << " " << b.id;
      for (const char* v : b.variables)
        EXPECT_NE(table.at(id).find(std::string("%[") + v + "]"), std::string::npos) << file << " " << b.id << " " << v;
    }
  }
}

}  // namespace
