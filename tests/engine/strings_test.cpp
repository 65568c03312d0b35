/*
 * Tests the string layer: loading id-keyed texts from .STR files, translating characters for the
 * font, grouping digits by text language, the fixed-size id index, fact files grouped under "~~"
 * headers, and a scan checking that every id named in the sources exists in each language file.
 * Most tests write a file into the fixture's data directory, load it into a fresh StringTable and
 * look texts up by id. GeneratedStrings instead points U5DATA at the generated game directory.
 */
#include "engine/strings.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/startup.h"
#include "tests/engine/data_fixture.h"

namespace {
// The id of a four-character text known only at run time.
StringId IdOf(const std::string& s) {
  // Packs the four bytes with the first one highest, so "GMS1" gives 0x474D5331, as MakeStringId
  // does for a literal. Each byte is cast to uint8_t first so bytes above 127 do not sign-extend
  // over the higher bytes.
  return StringId(uint8_t(s[0])) << 24 | StringId(uint8_t(s[1])) << 16 | StringId(uint8_t(s[2])) << 8 |
         StringId(uint8_t(s[3]));
}
}  // namespace

class StringsTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    std::string console;
    SetConsoleSink(&console);
    DataLibraryInit();  // no library here; the handles serve loose files
    SetConsoleSink(nullptr);
  }
  // Releases whatever a test loaded so the next test starts without a string table, which
  // MissingIdsAndAMissingTable relies on.
  void TearDown() override {
    StringsShutdown();
    DataDirTest::TearDown();
  }
};

TEST_F(StringsTest, LoaderRules) {
  struct Case {
    const char* what;
    std::string file;
    std::map<std::string, std::string> expected;  // "-" for absent
  } cases[] = {
      {"text right after the id", "GMS1Hello\r\n", {{"GMS1", "Hello"}}},
      {"a blank after the id belongs to the text", "GMS1 Hello\r\n", {{"GMS1", " Hello"}}},
      {"id alone", "GMS1\r\nGMS2x\r\n", {{"GMS1", ""}, {"GMS2", "x"}}},
      {"first definition wins", "GMS1first\r\nGMS1second\r\n", {{"GMS1", "first"}}},
      {"short line ends the table", "AAAAone\r\nab\r\nBBBBtwo\r\n", {{"AAAA", "one"}, {"BBBB", "-"}}},
      {"blank lines are skipped", "AAAAone\r\n\r\n\n\r\r\nBBBBtwo\r\n", {{"AAAA", "one"}, {"BBBB", "two"}}},
      {"escape", "AAAAline\\nbreak \\t\\\r\n", {{"AAAA", "line\nbreak \\t\\"}}},
      {"translation", "AAAAcaf\xe9 \xa3\x7f\xf0\r\n", {{"AAAA", "caf\x8e \xa3\x0f*"}}},
      {"last line without CR", "AAAAx\r\nBBBBend", {{"AAAA", "x"}, {"BBBB", "end"}}},
      {"a lone line feed does not end a line", "AAAAa\nBBBBb\r\n", {{"AAAA", "a\nBBBBb"}, {"BBBB", "-"}}},
      {"empty file", "", {{"AAAA", "-"}}},
      {"escapes that shorten a line below its id leave no text", "A\\n\\n\r\n", {{std::string("A\n\n\0", 4), ""}}},
  };
  // Each case rewrites TEST.STR and loads it into a new table. Load returns 0 every time, even for
  // an empty file or a table cut short.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(dataDir_ + "TEST.STR", c.file);
    StringTable table;
    EXPECT_EQ(table.Load("TEST.STR"), 0);
    for (const auto& [id, text] : c.expected) {
      StringId key = IdOf(id);
      EXPECT_STREQ(table.Get(key), text == "-" ? kStringNotFound : text.c_str()) << id;
    }
  }
}

TEST(StringChars, IsoToFontTable) {
  struct Case {
    uint8_t iso, font;
  } cases[] = {{233, 142}, {240, '*'}, {163, 163}, {127, 15}, {'A', 'A'}, {223, 167},
               {209, 132}, {215, '*'}, {255, '*'}, {128, '*'}, {192, 203}, {252, 159}};
  for (const Case& c : cases) EXPECT_EQ(IsoToFontChar(c.iso), c.font) << int(c.iso);
  int accented = 0;
  // Counts the upper-half bytes that do not map to '*', leaving out 163, which maps to itself.
  for (int c = 128; c < 256; ++c) accented += IsoToFontChar(uint8_t(c)) != '*' && c != 163;
  EXPECT_EQ(accented, 53);  // exactly the shared accented letters
}

// Digits are grouped in threes as each language writes them: a comma in English, a point in
// German (whose comma is the decimal point), the fonts' no-break space (Mac OS Roman 0xCA) in
// French, so that no line breaks inside a number.
TEST(StringChars, GroupedNumbersFollowTheTextLanguage) {
  struct Case {
    int32_t language;
    int64_t value;
    const char* grouped;
  } cases[] = {
      {kLanguageEnglish, 0, "0"},          {kLanguageEnglish, 999, "999"},
      {kLanguageEnglish, 2190, "2,190"},   {kLanguageEnglish, -1234567, "-1,234,567"},
      {kLanguageFrench, 999, "999"},       {kLanguageFrench, 2190, "2\xca" "190"},
      {kLanguageFrench, 100000, "100\xca" "000"}, {kLanguageFrench, 1234567, "1\xca" "234\xca" "567"},
      {kLanguageGerman, 1610, "1.610"},    {kLanguageGerman, -1000, "-1.000"},
      {kLanguageGerman, INT64_MIN, "-9.223.372.036.854.775.808"},
  };
  const int32_t before = TextLanguage;
  // GroupedNumber takes the language from the global TextLanguage, not from an argument. The
  // INT64_MIN case, whose magnitude exceeds INT64_MAX, must still print all nineteen digits.
  for (const Case& c : cases) {
    TextLanguage = c.language;
    EXPECT_EQ(GroupedNumber(c.value), c.grouped) << c.language << " " << c.value;
  }
  TextLanguage = before;
}

TEST_F(StringsTest, IdsSpellFourCharacters) {
  EXPECT_EQ(MakeStringId("GMS1"), 0x474D5331u);
  WriteText(dataDir_ + "TEST.STR", "CO00Gold\r\nCO01Metal\r\n");
  StringTable table;
  table.Load("TEST.STR");
  // Adding 1 to the id for "CO00" gives the id for "CO01", since the last character is the lowest
  // byte.
  EXPECT_STREQ(table.Get(MakeStringId("CO00") + 1), "Metal");
  char small[4];
  // A size of 4 leaves room for three characters and the terminator.
  table.Copy(MakeStringId("CO01"), sizeof small, small);
  EXPECT_STREQ(small, "Met");
}

TEST_F(StringsTest, LinesAcrossTheLoadWindowAllArrive) {
  std::string file;
  // Every seventh line gets two extra blank lines. About 21 bytes per line over 3000 lines gives a
  // file of over 60000 bytes, far more than one load window, so lines fall across window edges.
  for (int i = 0; i < 3000; ++i) {
    char line[64];
    snprintf(line, sizeof line, "%04dtext number %d%s\r\n", i, i, i % 7 ? "" : "\r\n\r\n");
    file += line;
  }
  WriteText(dataDir_ + "MANY.STR", file);
  StringTable table;
  table.Load("MANY.STR");
  for (int i = 0; i < 3000; i += 37) {
    char id[5], text[32];
    snprintf(id, sizeof id, "%04d", i);
    snprintf(text, sizeof text, "text number %d", i);
    ASSERT_STREQ(table.Get(IdOf(id)), text) << i;
  }
}

TEST_F(StringsTest, ALineLongerThanTheWindowIsCut) {
  // A 20000-byte text cannot fit in one window. The test only bounds the cut length, then checks
  // that the following line still loads whole.
  std::string file = "LONG" + std::string(20000, 'x') + "\r\nNEXTafter\r\n";
  WriteText(dataDir_ + "LONG.STR", file);
  StringTable table;
  table.Load("LONG.STR");
  size_t n = std::strlen(table.Get(MakeStringId("LONG")));
  EXPECT_GT(n, 1800u);
  EXPECT_LE(n, size_t(kStringWindowSize - 4));
  EXPECT_STREQ(table.Get(MakeStringId("NEXT")), "after");
}

TEST_F(StringsTest, AFullIndexStopsInsertingAndLoadingEnds) {
  std::string file;
  // Each id spells i in base 26 with four letters, so the 16394 ids are distinct: 0 gives AAAA and
  // 27 gives AABB.
  for (int i = 0; i < 16384 + 10; ++i) {
    char line[16];
    snprintf(line, sizeof line, "%c%c%c%cv\r\n", 'A' + i / 17576 % 26, 'A' + i / 676 % 26, 'A' + i / 26 % 26,
             'A' + i % 26);
    file += line;
  }
  WriteText(dataDir_ + "FULL.STR", file);
  std::string console;
  SetConsoleSink(&console);
  StringTable table;
  table.Load("FULL.STR");
  SetConsoleSink(nullptr);
  EXPECT_NE(console.find("full"), std::string::npos);
  EXPECT_STREQ(table.Get(MakeStringId("AAAA")), "v");
  EXPECT_STREQ(table.Get(MakeStringId("ZZZZ")), kStringNotFound);  // a search still ends
}

TEST_F(StringsTest, AFullPoolDropsTheRest) {
  std::string file;
  // 300 texts of 999 bytes overflow the pool. The test expects id 0268 to still be stored whole
  // and id 0299 to be dropped.
  std::string text(999, 't');
  for (int i = 0; i < 300; ++i) {
    char id[16];
    snprintf(id, sizeof id, "%04d", i);
    file += id + text + "\r\n";
  }
  WriteText(dataDir_ + "POOL.STR", file);
  StringTable table;
  table.Load("POOL.STR");
  EXPECT_EQ(std::strlen(table.Get(MakeStringId("0000"))), 999u);
  EXPECT_EQ(std::strlen(table.Get(MakeStringId("0268"))), 999u);
  EXPECT_STREQ(table.Get(MakeStringId("0299")), kStringNotFound);
}

TEST(StringIndexTest, NeverFillsItsLastEntry) {
  // An index made for 3 reports a capacity of 4 but keeps one entry empty, so a fourth new key is
  // refused. A key already present can still be updated, and Find returns 0 for any key it lacks.
  StringIndex index(3);
  EXPECT_EQ(index.Capacity(), 4);
  EXPECT_TRUE(index.Insert(1, 10));
  EXPECT_TRUE(index.Insert(2, 20));
  EXPECT_TRUE(index.Insert(3, 30));
  EXPECT_FALSE(index.Insert(4, 40));
  EXPECT_TRUE(index.Insert(2, 21));  // an existing key still takes a new value
  EXPECT_EQ(index.Find(2), 21u);
  EXPECT_EQ(index.Find(4), 0u);
  EXPECT_EQ(index.Find(99), 0u);
}

TEST_F(StringsTest, MissingIdsAndAMissingTable) {
  EXPECT_STREQ(GetString(MakeStringId("GMS1")), kStringNotFound);
}

TEST_F(StringsTest, FactGroups) {
  WriteText(dataDir_ + "FACTS.STR",
            "before any header\r\n"
            "~~FINE\r\nline one\r\nline two\r\n"
            "~~FIN\r\n"  // too short for a header: a line of FINE
            "~~FIND\r\nalpha\\nbeta caf\xe9\r\n"
            "~~FINE\r\nafter the repeat\r\n~~MORE\r\nx\r\n");
  LoadFactFile("FACTS.STR");
  // FINE's three lines are "line one", "line two" and "~~FIN". The line before the first header
  // joins no group.
  EXPECT_EQ(FactCount(MakeStringId("FINE")), 3);
  EXPECT_EQ(FactCount(MakeStringId("FIND")), 1);
  EXPECT_EQ(FactCount(MakeStringId("MORE")), 0);  // loading stopped at the repeated header
  char buf[kFactLineMax + 1];
  EXPECT_EQ(GetFact(buf, MakeStringId("FINE"), 1), 1);
  EXPECT_STREQ(buf, "line two");
  EXPECT_EQ(GetFact(buf, MakeStringId("FINE"), 2), 1);
  EXPECT_STREQ(buf, "~~FIN");
  EXPECT_EQ(GetFact(buf, MakeStringId("FIND"), 0), 1);
  EXPECT_STREQ(buf, "alpha\nbeta caf\x8e");
  // Index 3 is past FINE's last line, so GetFact returns 0 and empties buf. An unknown id also
  // returns 0 but leaves buf as it was.
  EXPECT_EQ(GetFact(buf, MakeStringId("FINE"), 3), 0);
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "untouched");
  EXPECT_EQ(GetFact(buf, MakeStringId("NONE"), 0), 0);
  EXPECT_STREQ(buf, "untouched");
}

TEST_F(StringsTest, FactLinesAreCutAtTheLimitAndTheLastNeedsNoLineEnd) {
  WriteText(dataDir_ + "FACTS.STR", "~~LONG\r\n" + std::string(3000, 'y') + "\r\n~~LAST\r\nfinal");
  LoadFactFile("FACTS.STR");
  char buf[kFactLineMax + 1];
  EXPECT_EQ(GetFact(buf, MakeStringId("LONG"), 0), 1);
  EXPECT_EQ(std::strlen(buf), size_t(kFactLineMax));
  EXPECT_EQ(GetFact(buf, MakeStringId("LAST"), 0), 1);
  EXPECT_STREQ(buf, "final");  // no line feed to strip: nothing is lost
}

TEST_F(StringsTest, AMissingStringFileIsFatal300) {
  // With no .STR file in this directory, StringsInit ends the program with code 300, seen as its
  // low byte, and names ENGLISH.STR.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        StringsInit();
      },
      ::testing::ExitedWithCode(300 & 0xFF), "ENGLISH.STR");
}

// The generated game directory serves as the data directory. The text language a test picks
// is put back afterwards.
class GeneratedStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    language_ = TextLanguage;
    ::setenv("U5DATA", GameDir().c_str(), 1);
    std::string console;
    SetConsoleSink(&console);
    ASSERT_EQ(DataLibraryInit(), 0);
    SetConsoleSink(nullptr);
  }
  void TearDown() override {
    DataLibraryShutdown();
    ::unsetenv("U5DATA");
    TextLanguage = language_;
  }

 private:
  int32_t language_ = 0;
};

// Every language loads, and its words arrive translated.
TEST_F(GeneratedStrings, EveryLanguageLoadsFromTheGameDirectory) {
  // Indexed by the language constant, so English, French and German must be 0, 1 and 2.
  const char* metal[] = {"Metal", "M\x8etal", "Metall"};
  for (int language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    TextLanguage = language;
    EXPECT_EQ(StringsInit(), 0);
    EXPECT_STREQ(GetString(MakeStringId("CO01")), metal[language]);
    StringsShutdown();
  }
}

// Every string id the program's code names must have a text in every language, or the player
// sees "STRING NOT FOUND". Ids are gathered from MakeStringId("XXXX") and from the helpers
// that take an id as a four-character text.
TEST_F(GeneratedStrings, EveryIdTheCodeNamesHasATextInEveryLanguage) {
  namespace fs = std::filesystem;
  const char* const helpers[] = {"MakeStringId", "StringIdOf", "ColonyText", "Refused", "DialogText", "ComposeDialogText"};
  std::set<std::string> ids;
  for (const char* folder : {"engine", "model", "rules", "flow", "mapview", "dialogs", "ai", "media"}) {
    fs::path root = fs::path(SourceDir()) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::string code = ReadText(entry.path().string());
      for (const std::string helper : helpers) {
        const std::string call = helper + "(\"";
        // A call counts only when no letter, digit or underscore comes before the helper's name,
        // so a longer name that merely ends with it is skipped. The four characters are taken only
        // when a closing quote follows them.
        for (size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
          bool wordStart = at == 0 || !(std::isalnum(uint8_t(code[at - 1])) || code[at - 1] == '_');
          size_t id = at + call.size();
          if (wordStart && id + 4 < code.size() && code[id + 4] == '"') ids.insert(code.substr(id, 4));
        }
      }
    }
  }
  ASSERT_FALSE(ids.empty());
  const char* files[] = {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"};
  for (const char* file : files) {
    StringTable table;
    table.Load(file);
    for (const std::string& id : ids) EXPECT_STRNE(table.Get(IdOf(id)), kStringNotFound) << file << " lacks " << id;
  }
}
