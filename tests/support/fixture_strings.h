// A small string table for dialog tests: the texts a test gives, and for every other id the
// id itself, so a composed text says which strings made it. Installed for the test's scope.
// Also a fact file written from groups, loaded in place of the game's.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/strings.h"

class FixtureStringTable : public StringTable {
 public:
  const char* Get(StringId id) override {
    auto it = texts_.find(id);
    if (it != texts_.end()) return it->second.c_str();
    std::string text;
    for (int i = 3; i >= 0; --i) text += char(id >> (8 * i) & 0xFF);
    return texts_.emplace(id, text).first->second.c_str();
  }
  void Set(const char (&id)[5], const std::string& text) { texts_[MakeStringId(id)] = text; }

 private:
  std::map<StringId, std::string> texts_;
};

class FixtureStrings {
 public:
  explicit FixtureStrings(std::initializer_list<std::pair<const char*, std::string>> texts = {}) {
    for (const auto& [id, text] : texts) {
      char key[5] = {id[0], id[1], id[2], id[3], 0};
      table_.Set(key, text);
    }
    SetStringTableOverride(&table_);
  }
  ~FixtureStrings() { SetStringTableOverride(nullptr); }
  FixtureStringTable& Table() { return table_; }

 private:
  FixtureStringTable table_;
};

// Writes the groups (id, lines) as a fact file and loads it.
inline void LoadFixtureFacts(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                             const char* path = "fixture_facts.str") {
  std::FILE* f = std::fopen(path, "wb");
  std::fputs("fixture facts\r\n", f);
  for (const auto& [id, lines] : groups) {
    std::fprintf(f, "~~%s\r\n", id.c_str());
    for (const std::string& l : lines) std::fprintf(f, "%s\r\n", l.c_str());
  }
  std::fclose(f);
  LoadFactFile(path);
}
