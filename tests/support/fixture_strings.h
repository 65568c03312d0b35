// String tables for dialog tests, loaded the way the game loads its own: the entries are written
// as the English string file in the working directory (a loose file there comes before the
// libraries) and read by StringsInit; the game's table comes back at the end of the scope.
// Also a fact file written from groups, loaded in place of the game's.
#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/stream.h"
#include "engine/strings.h"

using StringEntries = std::vector<std::pair<std::string, std::string>>;

// The string file as the game opens it (a loose file or a library entry).
inline std::string GameStringFileBytes(const char* file) {
  std::string bytes;
  Stream* s = StreamOpen(file, "rb", StreamBufferSize, 0);
  bytes.resize(size_t(s->size));
  if (!bytes.empty()) StreamRead(s, bytes.data(), int32_t(bytes.size()), file);
  StreamClose(s);
  return bytes;
}

// A string file's entries (id, text before its escapes) in file order, by the loader's rules:
// lines end at CR (line feeds between lines skipped), the first line shorter than an id ends
// the table, the first definition of an id wins.
inline StringEntries StringFileEntries(const std::string& bytes) {
  StringEntries entries;
  std::set<std::string> seen;
  size_t at = 0;
  while (at < bytes.size()) {
    while (at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    size_t end = bytes.find('\r', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    at = end;
    if (line.size() < 4) break;
    if (seen.insert(line.substr(0, 4)).second) entries.emplace_back(line.substr(0, 4), line.substr(4));
  }
  return entries;
}

// The entries as the string table for the scope; afterwards the language, the game's table and
// its fact file are back.
class ScopedStringFile {
 public:
  explicit ScopedStringFile(const StringEntries& entries) : language_(TextLanguage) { Load(entries); }
  ~ScopedStringFile() {
    std::remove(kFile);
    TextLanguage = language_;
    StringsInit();
  }
  ScopedStringFile(const ScopedStringFile&) = delete;
  ScopedStringFile& operator=(const ScopedStringFile&) = delete;
  // Replaces the table by the entries.
  void Load(const StringEntries& entries) {
    std::FILE* f = std::fopen(kFile, "wb");
    for (const auto& [id, text] : entries) std::fprintf(f, "%s%s\r\n", id.c_str(), text.c_str());
    std::fclose(f);
    TextLanguage = kLanguageEnglish;
    StringsInit();
  }

 private:
  static constexpr char kFile[] = "ENGLISH.STR";
  int32_t language_;
};

// A game string file of any language as the table for the scope.
class GameStrings {
 public:
  explicit GameStrings(const char* file) : scope_(StringFileEntries(GameStringFileBytes(file))) {}

 private:
  ScopedStringFile scope_;
};

// The texts a test gives, and every other id of the game's English file as its own name, so a
// composed text says which strings made it.
class FixtureStrings {
 public:
  explicit FixtureStrings(std::initializer_list<std::pair<const char*, std::string>> texts = {}) {
    for (const auto& [id, text] : texts) texts_.emplace_back(std::string(id, 4), text);
    for (const auto& entry : StringFileEntries(GameStringFileBytes("ENGLISH.STR")))
      names_.emplace_back(entry.first, entry.first);
    scope_.emplace(Entries());
  }
  // Gives id this text from now on.
  void Set(const char (&id)[5], const std::string& text) {
    texts_.insert(texts_.begin(), {std::string(id, 4), text});
    scope_->Load(Entries());
  }

 private:
  // The first definition wins: the test's texts, latest first, then the names.
  StringEntries Entries() const {
    StringEntries entries = texts_;
    entries.insert(entries.end(), names_.begin(), names_.end());
    return entries;
  }
  StringEntries texts_;
  StringEntries names_;
  std::optional<ScopedStringFile> scope_;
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
