// The reports that name a side of a battle, the diplomacy messages that name a leader's people,
// and the newspaper's discoveries and battles, filled with every name the game puts there in
// each language: no article after a preposition that would have to merge with it or change its
// case ("de les", "von der"), no singular verb after a plural side ("the Valdorians has"), no
// sentence that starts with a small letter. And every text of each language as written: French
// sets a space before "?", "!", ":" and ";", English and German none; no English text gives a
// leader a gender; the French and German texts name the nations as their own tables do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/string_sources.h"

namespace {

struct Language {
  const char* file;
  // Text that a fill must never stand right after, and the singular verbs that must not follow
  // a fill that stands as a subject (a side may be many: "the Valdorians").
  std::vector<std::string> badBefore, badAfter;
};

// ISO 8859-1 bytes: \xe0 a grave, \xc0 its capital.
const Language kLanguages[] = {
    {"ENGLISH.STR", {}, {" has ", " is ", " was "}},
    {"FRENCH.STR", {"de ", "De ", "\xe0 ", "\xc0 ", "en "}, {" a ", " est ", " s'est "}},
    {"GERMAN.STR",
     {"von ", "Von ", "zwischen ", "aus ", "mit ", "zu ", "bei ", "nach ", "Freude von "},
     {" hat ", " ist ", " wurde ", " gab ", " ergab "}},
};

// Every side name a battle report can carry: the nations' peoples, the Crown, a village's
// warriors and the village itself; and the courts and nations the newspaper names.
std::vector<std::string> SideNames(const std::map<std::string, std::string>& t) {
  std::vector<std::string> out;
  for (const char* id : {"Scnq", "Scnr", "Scns", "Scnt", "Scnu", "Scnv", "Scnw", "Scnx", "Scny", "PVP0", "PVP2"})
    out.push_back(t.at(id));
  std::string warriors = t.at("PVP1");
  warriors.replace(warriors.find("%s"), 2, "Belunai");
  out.push_back(warriors);
  return out;
}
std::vector<std::string> Family(const std::map<std::string, std::string>& t, const char* base, int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string id = base;
    id[3] = char(id[3] + i);
    out.push_back(t.at(id));
  }
  return out;
}

struct Template {
  const char* id;
  std::vector<const char*> fills;  // the variables that take the names
  const char* family;              // "" for the side names, else the first of a family
  int count;                       // the family's members
  bool title = false;              // a title, which may open with a name's small letter
};
const Template kTemplates[] = {
    {"at14", {"AttackingPlayer", "DefendingPlayer"}, "", 0}, {"at15", {"AttackingPlayer", "DefendingPlayer"}, "", 0},
    {"atC8", {"AttackingPlayer", "DefendingPlayer"}, "", 0}, {"at31", {"DefendingPlayer"}, "", 0},
    {"at35", {"DefendingPlayer"}, "", 0},  {"at47", {"DefendingPlayer"}, "", 0},  {"at50", {"DefendingPlayer"}, "", 0},
    {"at61", {"DefendingPlayer"}, "", 0},  {"at65", {"DefendingPlayer"}, "", 0},  {"at77", {"DefendingPlayer"}, "", 0},
    {"at80", {"DefendingPlayer"}, "", 0},  {"at83", {"AttackingPlayer"}, "", 0},  {"at87", {"AttackingPlayer"}, "", 0},
    {"at99", {"AttackingPlayer"}, "", 0},  {"atA3", {"AttackingPlayer"}, "", 0},  {"at19", {"DefendingPlayer"}, "", 0},
    {"at23", {"AttackingPlayer"}, "", 0},  {"at27", {"AttackingPlayer"}, "", 0},  {"at39", {"AttackingPlayer"}, "", 0},
    {"at43", {"AttackingPlayer"}, "", 0},  {"at53", {"AttackingPlayer"}, "", 0},  {"at57", {"AttackingPlayer"}, "", 0},
    {"at69", {"AttackingPlayer"}, "", 0},  {"at73", {"AttackingPlayer"}, "", 0},  {"at91", {"DefendingPlayer"}, "", 0},
    {"at95", {"DefendingPlayer"}, "", 0},  {"atA7", {"DefendingPlayer"}, "", 0},  {"atB0", {"DefendingPlayer"}, "", 0},
    {"MSG1", {"Capital"}, "NW50", 6},   {"MSG4", {"Capital"}, "NW50", 6},   {"NWA6", {"winner", "loser"}, "SWN0", 7},
    {"NW20", {"Mom1", "Mom2"}, "SWN0", 7}, {"NW21", {"Mom1", "Mom2"}, "SWN0", 7}, {"NW22", {"Mom1", "Mom2"}, "SWN0", 7},
    {"NW25", {"Mom1", "Mom2"}, "SWN0", 7}, {"NW26", {"Mom1", "Mom2"}, "SWN0", 7}, {"NW27", {"Mom1", "Mom2"}, "SWN0", 7},
    {"NW30", {"Mom1", "Mom2"}, "SWN0", 7}, {"NW31", {"Mom1", "Mom2"}, "SWN0", 7}, {"NW32", {"Mom1", "Mom2"}, "SWN0", 7},
    {"NWAE", {"colony"}, "SWN0", 7},      {"NWAG", {"colony"}, "SWN0", 7},      {"NWAH", {"colony"}, "SWN0", 7},
    {"NWAI", {"colony"}, "SWN0", 7},      {"XX03", {"mother"}, "SWN0", 7},      {"XX04", {"mother"}, "SWN0", 7},
    {"AT22", {"%s"}, "SWN0", 7, true},    {"SWN8", {"%s"}, "SWN0", 7},
    {"DM00", {"TheirPeople", "TheirCountry"}, "DMP0", 9}, {"DM01", {"TheirPeople", "TheirCountry"}, "DMP0", 9},
    {"DP12", {"TheirPeople", "TheirCountry"}, "DMP0", 9}, {"at81", {"DefPeople", "DefNationality"}, "DMP0", 9},
    {"DM03", {"%s"}, "SWN0", 7},          {"DM09", {"%s"}, "SWN0", 7},
    {"DD28", {"%s"}, "SWN0", 7},          {"DD29", {"%s"}, "SWN0", 7},
};

// The template with each variable of `names` set to `value` and the others to a plain name
// ("%s" among the names stands for the template's unnamed "%s" places); `at` receives where each
// value was put.
std::string Fill(std::string text, const std::vector<const char*>& names, const std::string& value,
                 std::vector<size_t>* at = nullptr) {
  for (size_t pos = text.find('%'); pos != std::string::npos; pos = text.find('%', pos)) {
    std::string name;
    size_t end = pos + 2;
    if (text.compare(pos, 2, "%[") == 0) {
      const size_t close = text.find(']', pos);
      if (close == std::string::npos || text.compare(close, 2, "]s") != 0) {  // a number: left as written
        ++pos;
        continue;
      }
      name = text.substr(pos + 2, close - pos - 2);
      end = close + 2;
    } else if (text.compare(pos, 2, "%s") == 0) {
      name = "%s";
    } else {
      ++pos;
      continue;
    }
    bool chosen = false;
    for (const char* n : names) chosen |= name == n;
    const std::string by = chosen ? value : "Ardwick";
    text.replace(pos, end - pos, by);
    if (chosen && at) at->push_back(pos);
    pos += by.size();
  }
  return text;
}

// A fill that opens a sentence or a clause stands as its subject.
bool OpensAClause(const std::string& text, size_t at) {
  if (at == 0) return true;
  for (const char* before : {". ", ": ", "; ", ", ", " and ", " et ", " und "}) {
    const size_t n = std::string(before).size();
    if (at >= n && text.compare(at - n, n, before) == 0) return true;
  }
  return false;
}

TEST(TemplateFill, NoNameMeetsAWrongArticleOrVerbInAnyLanguage) {
  for (const Language& lang : kLanguages) {
    const auto table = ReadStringSource(lang.file);
    ASSERT_FALSE(table.empty()) << lang.file;
    for (const Template& t : kTemplates) {
      const std::string& text = table.at(t.id);
      const std::vector<std::string> values =
          *t.family ? Family(table, t.family, t.count) : SideNames(table);
      for (const std::string& value : values) {
        std::vector<size_t> places;
        const std::string filled = Fill(text, t.fills, value, &places);
        SCOPED_TRACE(std::string(lang.file) + " " + t.id + ": " + filled);
        // The newspaper's relation lines are set in capitals when shown; the others as written.
        const bool capitalised = std::string(t.id).rfind("NW2", 0) == 0 || std::string(t.id).rfind("NW3", 0) == 0;
        EXPECT_FALSE(filled.empty() || (!capitalised && !t.title && filled[0] >= 'a' && filled[0] <= 'z'));
        for (size_t at : places) {
          for (const std::string& bad : lang.badBefore)
            EXPECT_FALSE(at >= bad.size() && filled.compare(at - bad.size(), bad.size(), bad) == 0) << bad;
          if (!OpensAClause(filled, at)) continue;
          for (const std::string& bad : lang.badAfter)
            EXPECT_NE(filled.compare(at + value.size(), bad.size(), bad), 0) << bad;
        }
      }
    }
  }
}

// A nation's name in a sentence stands as a part of it, never set aside in brackets ("des
// troupes (Valdorie)"): the name's sentence form carries what the sentence needs.
TEST(TemplateFill, NoNationsNameStandsInBrackets) {
  for (const Language& lang : kLanguages) {
    const auto table = ReadStringSource(lang.file);
    for (const Template& t : kTemplates) {
      if (std::string(t.family) != "SWN0") continue;
      for (const std::string& value : Family(table, t.family, t.count)) {
        std::vector<size_t> places;
        const std::string filled = Fill(table.at(t.id), t.fills, value, &places);
        for (size_t at : places)
          EXPECT_FALSE(at > 0 && filled[at - 1] == '(' && filled.compare(at + value.size(), 1, ")") == 0)
              << lang.file << " " << t.id << ": " << filled;
      }
    }
  }
}

// A nation's sentence form is the name as a sentence reads it, article and all: the form that
// opens the nation's headline ("The Tamari Lands lead Marvendal", French "La Valdorie ..."), so
// that a report filled with it names the nation as the headline beside it does.
TEST(TemplateFill, EachNationsSentenceFormOpensItsHeadline) {
  for (const Language& lang : kLanguages) {
    const auto table = ReadStringSource(lang.file);
    for (int nation = 0; nation < 6; ++nation) {
      std::string form = table.at("SWN" + std::to_string(nation));
      const std::string headline = table.at("NWH" + std::to_string(nation + 1));
      form[0] = char(std::toupper(static_cast<unsigned char>(form[0])));
      EXPECT_EQ(headline.rfind(form + " ", 0), 0u) << lang.file << ": " << headline << " opens with " << form;
    }
  }
  // French names every nation with its article, the ones no headline names too.
  const auto french = ReadStringSource("FRENCH.STR");
  for (int nation = 0; nation < 8; ++nation) {
    const std::string form = french.at("SWN" + std::to_string(nation));
    bool article = form.rfind("l'", 0) == 0;
    for (const char* a : {"le ", "la ", "les "}) article |= form.rfind(a, 0) == 0;
    EXPECT_TRUE(article) << form;
  }
}

// Every text of a language: the string table's, the facts file's (the lines of its groups) and
// the lines of its readme and FAQ (UTF-8: a no-break space ends in the byte \xa0 as in ISO
// 8859-1), each line named by its file and number.
std::vector<std::pair<std::string, std::string>> AllTexts(const char* strings, const char* facts,
                                                          const char* suffix) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [id, text] : ReadStringSource(strings)) out.push_back({id, text});
  std::ifstream in(SourceDir() + "/data/" + facts, std::ios::binary);
  std::string line, group;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("~~", 0) == 0)
      group = line.substr(2);
    else if (!group.empty() && !line.empty())
      out.push_back({group, line});
  }
  for (const std::string name : {"readme_", "faq_"}) {
    const std::string file = "readme/" + name + suffix + ".txt";
    std::ifstream doc(SourceDir() + "/data/" + file, std::ios::binary);
    EXPECT_TRUE(doc.good()) << file;
    for (int32_t number = 1; std::getline(doc, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) out.push_back({file + ":" + std::to_string(number), line});
    }
  }
  return out;
}
const struct {
  const char *strings, *facts, *suffix;
} kAllFiles[] = {{"ENGLISH.STR", "FACTENG.STR", "en"}, {"FRENCH.STR", "FACTFRE.STR", "fr"},
                 {"GERMAN.STR", "FACTGER.STR", "de"}};

// The words of a text, split at every byte that is neither an ASCII letter nor a non-ASCII byte.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words(1);
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80)) {
      words.back() += c;
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// Whether a German word starts with a capital: an ASCII one, an ISO 8859-1 one (\xc0 to \xde)
// or its UTF-8 form (\xc3 then \x80 to \x9e), as the string tables and the readme write them.
bool StartsCapitalised(const std::string& text, size_t at) {
  if (at >= text.size()) return false;
  const auto c = static_cast<unsigned char>(text[at]);
  if (c == 0xc3 && at + 1 < text.size()) return static_cast<unsigned char>(text[at + 1]) <= 0x9e;
  return std::isupper(c) || (c >= 0xc0 && c <= 0xde && c != 0xd7);
}

// The letters of the word starting at `at` (ASCII letters and every non-ASCII byte).
std::string WordAt(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && (std::isalpha(static_cast<unsigned char>(text[end])) || (text[end] & 0x80))) ++end;
  return text.substr(at, end - at);
}

// The verb forms of the second person plural that differ from the third person singular's, in
// ISO 8859-1 (the string tables) and in UTF-8 (the readme): a text that speaks to the player as
// "Sie" has none of them.
std::vector<std::string> SecondPersonPluralVerbs() {
  std::vector<std::string> out = {"habt",   "seid",    "wart",    "werdet",  "wollt",   "sollt",
                                  "wisst",  "hattet",  "wolltet", "solltet", "konntet", "musstet",
                                  "gebt",   "nehmt",   "seht",    "lasst",   "haltet",  "helft",
                                  "sprecht", "trefft", "werft",   "lest",    "esst",    "vergesst"};
  // With an umlaut: \xf6 o, \xfc u, \xe4 a.
  for (const std::string latin1 : {"k\xf6nnt", "m\xfcsst", "d\xfcrft", "m\xf6gt", "w\xfcrdet", "k\xf6nntet",
                                    "m\xfcsstet", "h\xe4ttet", "w\xe4ret", "w\xe4rt"}) {
    out.push_back(latin1);
    std::string utf8;
    for (char c : latin1) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80) {
        utf8 += c;
      } else {
        utf8 += char(0xc0 | (b >> 6));
        utf8 += char(0x80 | (b & 0x3f));
      }
    }
    out.push_back(utf8);
  }
  return out;
}

// Whether a German text addresses the player as "Ihr", the second person plural. The capitalised
// "Ihr" is otherwise the polite possessive ("Ihr Land") or, opening a sentence, "her" or "their"
// ("Ihr Heer zieht ab"): a noun follows it, capitalised as every German noun, directly or after
// an adjective of the strong ending "-es" or "-er" ("Ihr neues Schiff"), or a fill that names
// one. The pronoun stands before a verb ("was Ihr verlangt", "Wenn Ihr aber wollt": "aber" ends
// as an adjective but is none) or a word such as "selbst", or ends its clause ("Ihr,"); and a
// clause whose verb is of the second person plural speaks to "Ihr" whatever follows the word
// ("Wenn Ihr Frieden wollt").
bool AddressesThePlayerAsIhr(const std::string& text) {
  static const std::vector<std::string> verbs = SecondPersonPluralVerbs();
  // Words of the ending "-er" or "-es" that are no adjectives.
  static const std::vector<std::string> notAdjectives = {"aber",  "oder",   "wieder", "immer", "weder",
                                                         "daher", "leider", "eher",   "bisher", "weiter",
                                                         "sp\xe4ter", "sp\xc3\xa4ter", "fr\xfcher",
                                                         "fr\xc3\xbcher", "alles", "jeder", "jedes",
                                                         "dieser", "dieses", "des"};
  for (size_t at = text.find("Ihr"); at != std::string::npos; at = text.find("Ihr", at + 1)) {
    const bool wordStarts = at == 0 || WordAt(text, at - 1).empty();
    if (!wordStarts || WordAt(text, at) != "Ihr") continue;
    const size_t before = text.find_last_of(",.;:!?", at);
    const size_t clauseStart = before == std::string::npos ? 0 : before + 1;
    const size_t clauseEnd = std::min(text.find_first_of(",.;:!?", at), text.size());
    for (std::string word : Words(text.substr(clauseStart, clauseEnd - clauseStart))) {
      word[0] = char(std::tolower(static_cast<unsigned char>(word[0])));  // "Habt Ihr ..."
      if (std::find(verbs.begin(), verbs.end(), word) != verbs.end()) return true;
    }
    size_t next = at + 3;
    if (next >= text.size() || text[next] != ' ') return true;  // the clause ends with it
    ++next;
    if (text[next] == '%' || StartsCapitalised(text, next)) continue;  // a noun follows
    const std::string word = WordAt(text, next);
    const bool strongEnding = word.size() > 2 && (word.compare(word.size() - 2, 2, "es") == 0 ||
                                                  word.compare(word.size() - 2, 2, "er") == 0);
    const bool adjective =
        strongEnding && std::find(notAdjectives.begin(), notAdjectives.end(), word) == notAdjectives.end();
    const size_t after = next + word.size() + 1;
    const bool nounAfter = after < text.size() && text[after - 1] == ' ' &&
                           (text[after] == '%' || StartsCapitalised(text, after));
    if (!(adjective && nounAfter)) return true;
  }
  return false;
}

TEST(TemplateFill, TheAddressIhrIsToldFromThePossessive) {
  const std::pair<const char*, bool> cases[] = {
      {"Unsere Kolonie kann nicht liefern, was Ihr verlangt.", true},
      {"Planung: Ihr selbst", true},
      {"Ihr habt gewonnen.", true},
      {"Wenn Ihr wollt, Herr", true},
      {"Danke, Ihr!", true},
      {"Was wollt Ihr", true},
      {"Wenn Ihr aber wollt", true},
      {"Wenn Ihr aber Frieden wollt, Herr", true},
      {"Wenn Ihr sp\xe4ter Gold sendet", true},
      {"Wenn Ihr Frieden wollt, Herr", true},
      {"Ihr seid zu sp\xe4t.", true},
      {"Ihr k\xf6nnt Gold senden.", true},
      {"Ihr k\xc3\xb6nnt Gold senden.", true},
      {"Seid Ihr bereit?", true},
      {"Habt Ihr Gold, Herr?", true},
      {"Behalten Sie Ihr Gold im Auge.", false},
      {"Ihr Heer zieht sich zur\xfc" "ck.", false},
      {"Ihr \xdc" "berblick", false},
      {"Ihr \xc3\x9c" "berblick", false},
      {"Sie sehen Ihr neues Schiff.", false},
      {"Ihr alter Freund", false},
      {"Ihr %s steht bereit.", false},
      {"Ihr Gold reicht nicht, wenn Sie wollen.", false},
      {"Ihre Spione und Ihren Platz", false},
      {"Mit ihr zieht der Rat.", false},
  };
  for (const auto& [text, address] : cases) EXPECT_EQ(AddressesThePlayerAsIhr(text), address) << text;
}

// "?", "!", ":" and ";" stand after a space in French and right after the word in English and
// German; a colon between digits or before a format or a path ("%d:%02d", "://") is no
// punctuation.
TEST(TemplateFill, EachLanguageSetsItsSpaceBeforeTwoPartPunctuation) {
  for (const auto& lang : kAllFiles) {
    const bool spaced = std::string(lang.suffix) == "fr";
    const auto texts = AllTexts(lang.strings, lang.facts, lang.suffix);
    ASSERT_GT(texts.size(), 100u) << lang.strings;
    for (const auto& [id, text] : texts)
      for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '?' && c != '!' && c != ':' && c != ';') continue;
        const char next = i + 1 < text.size() ? text[i + 1] : ' ';
        if (c == ':' && (std::isdigit(static_cast<unsigned char>(next)) || next == '%' || next == '/' || next == '"')) continue;
        const bool space = text[i - 1] == ' ' || text[i - 1] == '\xa0';
        EXPECT_EQ(space, spaced) << lang.strings << " " << id << ": \"" << text.substr(0, i + 1) << "\"";
      }
  }
}

// Any player's leader may be anyone: the English texts name a leader without "he", "his" or "her".
TEST(TemplateFill, NoEnglishTextGivesALeaderAGender) {
  const std::vector<std::string> gendered = {"he", "him", "his", "himself", "she", "her", "hers", "herself"};
  for (const auto& [id, text] : AllTexts("ENGLISH.STR", "FACTENG.STR", "en")) {
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
      const char c = i < text.size() ? text[i] : ' ';
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += char(std::tolower(static_cast<unsigned char>(c)));
        continue;
      }
      for (const std::string& g : gendered) EXPECT_NE(word, g) << id << ": " << text;
      word.clear();
    }
  }
}

// Each language speaks to the player in one form and has one word for a game's turn: German
// addresses the player as "Sie" (never "Ihr", "Euch", "Euer": the plural's words and verb forms,
// and the capitalised "Ihr" wherever it is no possessive) and calls a turn "Zug", keeping
// "Runde" for a battle's round; French says "vous", never "tu".
TEST(TemplateFill, EachLanguageHasOneFormOfAddressAndOneWordForATurn) {
  const auto english = ReadStringSource("ENGLISH.STR");
  std::vector<std::string> germanOther = {"Euch", "Euer", "Eure", "Euren", "Eurem", "Eurer", "Eures",
                                          "euch", "euer", "eure"};
  for (std::string verb : SecondPersonPluralVerbs()) {
    germanOther.push_back(verb);
    if (verb == "werft" || verb == "wart") continue;  // "Werft", "Wart": nouns
    verb[0] = char(std::toupper(static_cast<unsigned char>(verb[0])));  // opening a sentence
    germanOther.push_back(verb);
  }
  // The texts of the scenario templates in the language: the lines of each of its blocks.
  auto addTemplateBlocks = [](const char* language, auto* texts) {
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/data/scenarios")) {
      std::ifstream in(entry.path(), std::ios::binary);
      bool inBlock = false;
      for (std::string line; std::getline(in, line);) {
        if (line.find("Language:") != std::string::npos) inBlock = line.find(language) != std::string::npos;
        else if (line.find_first_not_of(" \r") == std::string::npos) inBlock = false;
        else if (inBlock) texts->push_back({entry.path().filename().string(), line});
      }
    }
  };
  auto german = AllTexts("GERMAN.STR", "FACTGER.STR", "de");
  addTemplateBlocks("German", &german);
  // "Zug" is masculine: a relative clause right after a turn's number ("Zug %d, den ...") takes
  // "der", "den" or "dem", never the feminine or neuter pronoun.
  const std::regex turnThenWrongPronoun(R"(\bZug( %d| \d+), (die|das)\b)");
  for (const auto& [id, text] : german) {
    EXPECT_FALSE(AddressesThePlayerAsIhr(text)) << id << " says \"Ihr\" for \"Sie\": " << text;
    EXPECT_FALSE(std::regex_search(text, turnThenWrongPronoun)) << id << " refers back to \"Zug\" as feminine: " << text;
    for (const std::string& word : Words(text)) {
      for (const std::string& other : germanOther) EXPECT_NE(word, other) << id << ": " << text;
      // A word on "Runde" names a round of a battle, and only where the English text does.
      if (word.rfind("Runde", 0) != 0 && word.rfind("runde", 0) != 0) continue;
      const auto en = english.find(id);
      EXPECT_TRUE(en != english.end() && en->second.find("round") != std::string::npos)
          << id << " says \"" << word << "\" for a turn: " << text;
    }
  }
  auto french = AllTexts("FRENCH.STR", "FACTFRE.STR", "fr");
  addTemplateBlocks("French", &french);
  for (const auto& [id, text] : french)
    for (const std::string& word : Words(text))
      for (const char* other : {"tu", "Tu", "toi", "ton", "Ton", "ta", "Ta", "tes", "Tes"})
        EXPECT_NE(word, other) << id << ": " << text;
}

// A French or German text names a nation as the language's own table does ("Valdorien", not the
// English "Valdoria"), wherever it differs from the English name.
TEST(TemplateFill, EachLanguageNamesTheNationsAsItsOwnTable) {
  const auto english = ReadStringSource("ENGLISH.STR");
  for (const auto& [strings, facts, suffix] : {kAllFiles[1], kAllFiles[2]}) {
    const auto own = ReadStringSource(strings);
    const auto texts = AllTexts(strings, facts, suffix);
    for (int32_t nation = 0; nation < 7; ++nation) {
      const std::string id = "SWN" + std::to_string(nation);
      std::string name = english.at(id);
      if (name.rfind("the ", 0) == 0) name = name.substr(4);
      if (own.at(id).find(name) != std::string::npos) continue;
      for (const auto& [tid, text] : texts)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
          const size_t end = at + name.size();
          const bool wordEnds = end >= text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
          EXPECT_FALSE(wordEnds) << strings << " " << tid << " names " << name << " where the table reads "
                                 << own.at(id) << ": " << text;
        }
    }
  }
}

// The newspaper's headline of the leading nation names it as the nation's own name reads, capitals
// and all ("The Tamari Lands lead Marvendal"), in every language.
TEST(TemplateFill, TheLeadingNationsHeadlineNamesItAsItsName) {
  for (const auto& lang : kAllFiles) {
    const auto table = ReadStringSource(lang.strings);
    for (char nation = '1'; nation <= '6'; ++nation) {
      const std::string name = table.at(std::string("NS0") + nation), headline = table.at(std::string("NWH") + nation);
      EXPECT_NE(headline.find(name), std::string::npos) << lang.strings << ": " << headline << " names " << name;
    }
  }
}

// The mended sentences as a player reads them.
TEST(TemplateFill, TheMendedSentencesReadAsWritten) {
  struct Case {
    const char* file;
    const char* id;
    std::vector<const char*> fills;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"FRENCH.STR", "atA7", {"DefendingPlayer"}, "les guerriers de Belunai",
       "Notre assaut sur Ardwick (les guerriers de Belunai) a \xe9t\xe9 repouss\xe9."},
      {"GERMAN.STR", "MSG1", {"Capital"}, "der Hof von Corvenne",
       "Ardwick, Entdecker aus Ardwick, hat einen Ort (Ardwick) Ardwick getauft; der Hof von Corvenne freut sich.  "},
      {"ENGLISH.STR", "at69", {"AttackingPlayer"}, "the Valdorians", "Ardwick has been stormed by the Valdorians."},
      {"ENGLISH.STR", "MSG4", {"DiscoveryKind"}, "copper shore",
       "The Ardwick expedition of Ardwick has claimed the copper shore it found; Ardwick rejoices.  "},
      {"FRENCH.STR", "DM01", {"TheirPeople"}, "des Ostr\xe9liens",
       "Ardwick, \xe0 la t\xeate des Ostr\xe9liens, a d\xe9" "couvert vos terres pr\xe8s de Ardwick. Relation : Ardwick (%[NumRel]d)."},
      {"GERMAN.STR", "DM01", {"TheirPeople"}, "der Ostreler",
       "Ardwick, an der Spitze der Ostreler, hat Ihr Land bei Ardwick entdeckt. Die Beziehungen: Ardwick (%[NumRel]d)."},
      {"GERMAN.STR", "NWH1", {}, "", "Valdorien f\xfchrt Marvendal an"},
      {"FRENCH.STR", "MC32", {}, "", "Ou laissez-la tranquille."},
      {"FRENCH.STR", "NWAI", {"colony"}, "le Hastmark",
       "Des autochtones ont attaqu\xe9 des troupes envoy\xe9" "es par le Hastmark.  "},
      {"GERMAN.STR", "NWAE", {"colony"}, "die Tamari-Lande",
       "Ureinwohner haben Siedler angegriffen, die f\xfcr die Tamari-Lande siedeln.  "},
  };
  for (const Case& c : cases) {
    const auto table = ReadStringSource(c.file);
    EXPECT_EQ(Fill(table.at(c.id), c.fills, c.value), c.expected) << c.file << " " << c.id;
  }
}

// A site of a placed kind carries its kind as its name: the claim names it once.
TEST(TemplateFill, AClaimedSiteIsNamedOnlyByItsKind) {
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    const auto table = ReadStringSource(file);
    EXPECT_EQ(table.at("MSG4").find("%[DiscoveryName]"), std::string::npos) << file;
    EXPECT_NE(table.at("MSG4").find("%[DiscoveryKind]"), std::string::npos) << file;
  }
}

}  // namespace
