// The three language files as written in data/: what the generator does not already refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/strings.h"
#include "tests/support/harness.h"

namespace {

const char* const kFiles[] = {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"};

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

// The conversions of a text as the composition sees them: which argument each takes (a name,
// an explicit number, or its place among the conversions) and whether it prints a text.
std::vector<std::string> Conversions(const std::string& text) {
  std::vector<std::string> out;
  int place = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    std::string key = "#" + std::to_string(place);
    if (j < text.size() && text[j] == '[') {
      const size_t close = text.find(']', j);
      if (close == std::string::npos) break;
      key = text.substr(j + 1, close - j - 1);
      j = close + 1;
    }
    while (j < text.size() && std::string("diuxXocs").find(text[j]) == std::string::npos) ++j;
    if (j >= text.size()) break;
    out.push_back(key + (text[j] == 's' ? ":text" : ":number"));
    ++place;
    i = j;
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(StringFiles, EveryIdTakesTheSameArgumentsInEveryLanguage) {
  const auto english = ReadTable(kFiles[0]);
  ASSERT_GT(english.size(), 1000u);
  for (const char* file : {kFiles[1], kFiles[2]}) {
    const auto other = ReadTable(file);
    for (const auto& [id, text] : english) {
      auto it = other.find(id);
      if (it == other.end()) continue;  // the generator refuses a missing id
      EXPECT_EQ(Conversions(it->second), Conversions(text)) << file << " " << id << ": \""
                                                            << it->second << "\" / \"" << text << "\"";
    }
  }
}

TEST(StringFiles, NoCharacterTurnsIntoAStarAndEachFileFitsThePool) {
  for (const char* file : kFiles) {
    int64_t pool = 1;
    for (const auto& [id, text] : ReadTable(file)) {
      pool += int64_t(text.size()) + 1;
      for (char c : text) {
        const uint8_t code = uint8_t(c);
        if (code > 126) {
          EXPECT_NE(IsoToFontChar(code), '*') << file << " " << id << " code " << int(code);
        }
      }
    }
    EXPECT_LE(pool, kStringPoolSize - kStringPoolSize / 10) << file;
  }
}

// Taking a seat back from the computer removes five characters, whichever language composed
// the name.
TEST(StringFiles, TheComputerSeatsNameIsSysAndOneBlankBeforeTheName) {
  for (const char* file : kFiles) EXPECT_EQ(ReadTable(file)["MSCF"], "Sys. %s") << file;
}

}  // namespace
