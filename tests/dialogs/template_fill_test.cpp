// The reports that name a side of a battle, and the newspaper's discoveries and battles, filled
// with every name the game puts there in each language: no article after a preposition that
// would have to merge with it or change its case ("de les", "von der"), no singular verb after
// a plural side ("the Valdorians has"), no sentence that starts with a small letter.
#include <gtest/gtest.h>

#include <map>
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

// ISO 8859-1 bytes: \xe0 a grave.
const Language kLanguages[] = {
    {"ENGLISH.STR", {}, {" has ", " is ", " was "}},
    {"FRENCH.STR", {"de ", "De ", "\xe0 ", "en "}, {" a ", " est ", " s'est "}},
    {"GERMAN.STR",
     {"von ", "zwischen ", "aus ", "mit ", "zu ", "bei ", "nach ", "Freude von "},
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
    {"NWAI", {"colony"}, "SWN0", 7},
};

// The template with each variable of `names` set to `value` and the others to a plain name;
// `at` receives where each value was put.
std::string Fill(std::string text, const std::vector<const char*>& names, const std::string& value,
                 std::vector<size_t>* at = nullptr) {
  for (size_t pos = text.find("%["); pos != std::string::npos; pos = text.find("%[", pos)) {
    const size_t close = text.find("]s", pos);
    const std::string name = text.substr(pos + 2, close - pos - 2);
    bool chosen = false;
    for (const char* n : names) chosen |= name == n;
    const std::string by = chosen ? value : "Ardwick";
    text.replace(pos, close + 2 - pos, by);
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
        EXPECT_FALSE(filled.empty() || (!capitalised && filled[0] >= 'a' && filled[0] <= 'z'));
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
