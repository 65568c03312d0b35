// The three language files as written in data/: what the generator does not already refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/strings.h"
#include "tests/support/harness.h"
#include "tests/support/string_sources.h"

namespace {

const char* const kFiles[] = {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"};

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
  const auto english = ReadStringSource(kFiles[0]);
  ASSERT_GT(english.size(), 1000u);
  for (const char* file : {kFiles[1], kFiles[2]}) {
    const auto other = ReadStringSource(file);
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
    for (const auto& [id, text] : ReadStringSource(file)) {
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
  for (const char* file : kFiles) EXPECT_EQ(ReadStringSource(file)["MSCF"], "Sys. %s") << file;
}

// The unit list's third filter box lists the units of class 0 ('Aula', the leaders): its
// label "MC55" names them, in the plural where the language has one.
TEST(StringFiles, TheUnitListsLeaderBoxIsLabelledWithTheLeaders) {
  for (const char* file : kFiles) {
    const auto table = ReadStringSource(file);
    const std::string leader = table.at("Aula"), label = table.at("MC55");
    EXPECT_EQ(label.substr(0, leader.size()), leader) << file << ": \"" << label << "\"";
  }
}

// A nation has one name: the labels ("NS01" + nation: set-up lists, status panel, scores) and
// the names set in sentences ("SWN0" + nation: newspaper, combat, meeting room, game list) name
// the same nations, the latter with the article a sentence needs. Nation 8 is only named inside
// the occupying garrison's title.
TEST(StringFiles, NationLabelsAndNationNamesInSentencesAgree) {
  const struct {
    const char* file;
    std::vector<std::string> articles;
  } languages[] = {{"ENGLISH.STR", {"the "}},
                   {"FRENCH.STR", {"les ", "la ", "le ", "l'"}},
                   {"GERMAN.STR", {"die ", "der ", "das "}}};
  for (const auto& language : languages) {
    const auto table = ReadStringSource(language.file);
    // The id base + offset, as the code composes it (the last character counts up).
    auto text = [&](const std::string& base, int offset) {
      const std::string key = base.substr(0, 3) + char(base[3] + offset);
      auto it = table.find(key);
      return it == table.end() ? "<" + key + ">" : it->second;
    };
    std::vector<std::string> labels;
    for (int nation = 0; nation <= 8; ++nation) {
      SCOPED_TRACE(std::string(language.file) + " nation " + std::to_string(nation));
      const std::string label = text("NS01", nation);
      EXPECT_FALSE(label.empty());
      EXPECT_EQ(std::find(labels.begin(), labels.end(), label), labels.end()) << "two nations named " << label;
      labels.push_back(label);
      std::string name = text("SWN0", nation);
      if (nation == 8) {
        EXPECT_NE(name.find(label), std::string::npos) << name;
        continue;
      }
      for (const std::string& article : language.articles)
        if (name.compare(0, article.size(), article) == 0) name.erase(0, article.size());
      EXPECT_EQ(name, label);
    }
  }
}

}  // namespace

// The continent has the name the title screen gives the game, the same in every language: the
// newspaper's title carries it, and no text, fact or closing line falls back on a generic "new
// world" or "new land".
TEST(StringFiles, TheContinentIsMarvendalInEveryLanguage) {
  const struct {
    const char* strings;
    const char* facts;
    std::vector<std::string> generic;
  } languages[] = {{"ENGLISH.STR", "FACTENG.STR", {"new world", "the new land"}},
                   {"FRENCH.STR", "FACTFRE.STR", {"nouveau monde", "nouveau-monde", "terre nouvelle"}},
                   {"GERMAN.STR", "FACTGER.STR", {"neue welt", "neuen welt", "neue-welt", "neue land", "neuen land"}}};
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
  };
  for (const auto& language : languages) {
    EXPECT_NE(ReadStringSource(language.strings)["NWC0"].find("Marvendal"), std::string::npos)
        << language.strings;
    std::ifstream facts(SourceDir() + "/data/" + language.facts, std::ios::binary);
    std::stringstream all;
    all << facts.rdbuf();
    std::vector<std::pair<std::string, std::string>> texts = {{language.facts, lower(all.str())}};
    for (const auto& [id, text] : ReadStringSource(language.strings)) texts.push_back({id, lower(text)});
    for (const auto& [where, text] : texts)
      for (const std::string& word : language.generic)
        EXPECT_EQ(text.find(word), std::string::npos) << language.strings << " " << where << ": " << word;
  }
}

// The discovery articles name the explorer's nation by its adjective ("NW40" + nation), so the
// adjective stands with a noun it fits: before "explorer" in English, after the feminine
// "expédition" in French (the French adjectives are feminine). German names the country.
TEST(StringFiles, TheDiscoveryArticlesUseTheNationsAdjectiveWithANoun) {
  const auto english = ReadStringSource("ENGLISH.STR");
  std::string line = english.at("MSG1");
  line.replace(line.find("%[National]s"), 12, english.at("NW44"));
  EXPECT_NE(line.find("the Seravian explorer"), std::string::npos) << line;
  const auto french = ReadStringSource("FRENCH.STR");
  for (const char* id : {"MSG1", "MSG4"})
    EXPECT_NE(french.at(id).find("exp\xE9" "dition %[National]s"), std::string::npos) << id << ": " << french.at(id);
}
