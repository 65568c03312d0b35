// Texts that tell a player how to do something, as written in data/, checked against what the
// game does: the map opens a colony's page on a double click of its town hall, the status
// panel's Options button opens a window of the settings it names, and the readme joins a
// network game the way the set-up menu does.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/string_sources.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(uint8_t(c)));
  return s;
}

// Every text that tells the player to click a colony's town hall asks for a double click: a
// single click selects the building, a double click opens its page.
TEST(GuidanceTexts, AClickOnTheTownHallIsADoubleClickInEveryText) {
  struct Language {
    const char* file;
    const char* click;    // the words of the click, in lower case
    const char* hall;     // the town hall, within the four words after them
    const char* double_;  // what stands right before the click when it is double
  };
  const Language languages[] = {
      {"ENGLISH.STR", "click ", "town hall", "double-"},
      {"FRENCH.STR", "cliquez sur ", "tel de ville", "double-"},  // h\xf4tel
      {"GERMAN.STR", "klicken sie auf ", "rathaus", "doppel"},
  };
  for (const Language& l : languages) {
    int found = 0;
    for (const auto& [id, text] : ReadStringSource(l.file)) {
      const std::string lower = Lower(text), click = l.click, twice = l.double_;
      for (size_t at = lower.find(click); at != std::string::npos; at = lower.find(click, at + 1)) {
        size_t end = at + click.size();
        for (int word = 0; word < 4 && end != std::string::npos; ++word) end = lower.find(' ', end + 1);
        if (lower.substr(at, end == std::string::npos ? std::string::npos : end - at).find(l.hall) == std::string::npos)
          continue;
        ++found;
        EXPECT_TRUE(at >= twice.size() && lower.compare(at - twice.size(), twice.size(), twice) == 0)
            << l.file << " " << id << ": \"" << text << "\"";
      }
    }
    EXPECT_GE(found, 4) << l.file;  // the tutorial, the founding advice, its hint and a tip
  }
}

// The status panel's Options button and the window it opens describe the same settings: none
// that the window lacks.
TEST(GuidanceTexts, TheOptionsAdviceNamesTheSettingsTheWindowHas) {
  struct Language {
    const char* file;
    std::vector<const char*> has, lacks;
  };
  const Language languages[] = {
      {"ENGLISH.STR", {"sound", "animations", "Network"}, {"music", "scroll"}},
      {"FRENCH.STR", {"son", "animations", "R\xe9seau"}, {"musique", "d\xe9" "filement"}},
      {"GERMAN.STR", {"Ton", "Animationen", "Netzwerk"}, {"Musik", "Bildlauf"}},
  };
  for (const Language& l : languages) {
    const auto table = ReadStringSource(l.file);
    for (const char* id : {"B332", "B237"}) {  // the button, the window
      const std::string text = table.at(id);
      for (const char* word : l.has) EXPECT_NE(text.find(word), std::string::npos) << l.file << " " << id << ": " << word;
      for (const char* word : l.lacks) EXPECT_EQ(text.find(word), std::string::npos) << l.file << " " << id << ": " << word;
    }
  }
}

// The readme of each language joins a network game through the set-up menu's network column
// ("Network Play", then "Join Game") after the network is opened in the options, with the labels
// the game shows in that language, and does not send the player to Quick Battle's meeting room.
TEST(GuidanceTexts, TheReadmeJoinsANetworkGameAsTheSetupMenuDoes) {
  struct Language {
    const char* readme;
    const char* strings;
  };
  const Language languages[] = {
      {"readme_en.txt", "ENGLISH.STR"}, {"readme_fr.txt", "FRENCH.STR"}, {"readme_de.txt", "GERMAN.STR"}};
  auto utf8 = [](const std::string& latin1) {
    std::string out;
    for (char c : latin1) {
      const uint8_t b = uint8_t(c);
      if (b < 0x80) {
        out += c;
      } else {
        out += char(0xC0 | (b >> 6));
        out += char(0x80 | (b & 0x3F));
      }
    }
    return out;
  };
  for (const Language& l : languages) {
    SCOPED_TRACE(l.readme);
    std::ifstream in(SourceDir() + "/data/readme/" + l.readme, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string readme = all.str();
    ASSERT_GT(readme.size(), 1000u);
    const auto table = ReadStringSource(l.strings);
    auto path = [&](std::vector<const char*> ids) {
      std::string p;
      for (const char* id : ids) p += (p.empty() ? "\"" : ", \"") + utf8(table.at(id)) + "\"";
      return p;
    };
    for (const std::string& step : {path({"SWM1", "SWM2"}), path({"SWM1", "SWM4"}), path({"STW1", "oPt5", "ENTb"})})
      EXPECT_NE(readme.find(step), std::string::npos) << step;
    EXPECT_EQ(Lower(readme).find(Lower(utf8(table.at("SCBe")))), std::string::npos);
  }
}

}  // namespace
