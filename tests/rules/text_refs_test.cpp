// Shared texts with string references: built, cut and resolved in each language.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/strings.h"
#include "model/model_text.h"
#include "rules/text_refs.h"
#include "tests/model/unit_fixture.h"

namespace {
class TextRefsTest : public UnitModelTest {
 protected:
  static void UseLanguage(int32_t language) {
    StringsShutdown();
    TextLanguage = language;
    StringsInit();
  }
};

TEST_F(TextRefsTest, ReferencesAreMarkedIdsWithTheirArguments) {
  EXPECT_EQ(TextRef("ATHA"), "\x01" "ATHA\x03");
  EXPECT_EQ(TextRef("ATD1", {"Eastwatch"}), "\x01" "ATD1\x02" "Eastwatch\x03");
  EXPECT_EQ(TextRefOf(MakeStringId("Scna") + 2), "\x01" "Scnc\x03");
  EXPECT_EQ(TextRef("AT22", {"a", TextRef("SWN3")}), "\x01" "AT22\x02" "a\x02\x01SWN3\x03\x03");
}

// A text that is one whole reference gives back its id and its arguments as stored, nested
// references whole; any other text is refused.
TEST_F(TextRefsTest, AWholeReferenceReadsBackAsItsIdAndArguments) {
  uint32_t id = 0;
  std::vector<std::string> args;
  ASSERT_TRUE(ReadTextRef(TextRef("AT22", {"a", TextRef("SWN3", {"b"})}), &id, &args));
  EXPECT_EQ(id, MakeStringId("AT22"));
  EXPECT_EQ(args, (std::vector<std::string>{"a", TextRef("SWN3", {"b"})}));
  ASSERT_TRUE(ReadTextRef(TextRef("ATHA"), &id, &args));
  EXPECT_EQ(id, MakeStringId("ATHA"));
  EXPECT_TRUE(args.empty());
  // An id's bytes may be any bytes, the markers' among them.
  ASSERT_TRUE(ReadTextRef(TextRefOf(0x41020342u, {"c"}), &id, &args));
  EXPECT_EQ(id, 0x41020342u);
  EXPECT_EQ(args, (std::vector<std::string>{"c"}));
  const std::string refused[] = {"Eastwatch",
                                 "Ree" + TextRef("ATHA"),
                                 TextRef("ATHA") + " x",
                                 TextRef("ATHA") + TextRef("ATHB"),
                                 TextRef("ATD1", {"xy"}).substr(0, 8),
                                 std::string("\x01" "ATD1\x02" "x")};
  for (const std::string& text : refused) EXPECT_FALSE(ReadTextRef(text, &id, &args)) << text;
}

TEST_F(TextRefsTest, CuttingTakesPlainCharactersFromTheEndOnly) {
  struct Case {
    std::string text;
    int32_t size;
    std::string expected;
  };
  const std::string ref = TextRef("ATD1", {"Abcdefghij"});  // 6 + 10 + 1 bytes
  const Case cases[] = {
      {"plain", 6, "plain"},
      {"plain text", 6, "plain"},
      {ref, 18, ref},
      {ref, 12, TextRef("ATD1", {"Abcd"})},
      {"Reedmoor " + TextRef("ATHA"), 10, "Ree" + TextRef("ATHA")},  // the space goes first
      {TextRef("SWN8", {TextRef("SWN0")}), 5, ""},  // markers alone would not fit
  };
  for (const Case& c : cases) {
    char field[64];
    std::memset(field, 'x', sizeof field);
    FitText(c.text, field, c.size);
    EXPECT_EQ(std::string(field), c.expected) << c.size;
    EXPECT_EQ(field[c.size - 1], 0);
  }
}

TEST_F(TextRefsTest, APlainTextComesBackUnchanged) {
  const std::string plain = "Eastwatch \x02 odd \x03 bytes";
  EXPECT_EQ(ResolveText(plain), plain);
  char out[8];
  ResolveText("Eastwatch", out, sizeof out);
  EXPECT_EQ(std::string(out), "Eastwat");
}

TEST_F(TextRefsTest, EveryFormResolvesInEachLanguage) {
  const std::string name = TextRef("ATD1", {"Eastwatch"});
  const std::string forms[] = {
      TextRef("KMBB", {name, TextRefOf(MakeStringId("Scna") + 3)}),
      TextRef("KMBC", {TextRef("ATD1", {"Edric Hale"}), TextRefOf(MakeStringId("Scna") + 0)}),
      TextRef("AT22", {TextRef("ATHD", {"Grey Gull"}), TextRefOf(MakeStringId("SWN0") + 2)}),
      TextRef("ATJ1", {"Reedmoor"}),
      "Reedmoor " + TextRef("ATHA"),
      "Reedmoor " + TextRef("ATHB"),
      TextRef("SWN8", {TextRefOf(MakeStringId("SWN0") + 4)}),
      TextRef("NNNM"),
      TextRef("MCNM"),
  };
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    UseLanguage(language);
    for (const std::string& form : forms) {
      const std::string text = ResolveText(form);
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find_first_of("\x01\x02\x03"), std::string::npos) << text;
      EXPECT_EQ(text.find(kStringNotFound), std::string::npos) << language << " " << text;
    }
    // The adjective nested inside 'KMBB' comes through the named variables.
    const std::string colony = ResolveText(forms[0]);
    EXPECT_NE(colony.find("Eastwatch"), std::string::npos) << colony;
    EXPECT_NE(colony.find(ModelString(MakeStringId("Scna") + 3)), std::string::npos) << colony;
    const std::string ship = ResolveText(forms[2]);
    EXPECT_NE(ship.find("Grey Gull"), std::string::npos);
    EXPECT_NE(ship.find(ModelString(MakeStringId("SWN0") + 2)), std::string::npos);
  }
}

// Stored texts come from game files: damaged references (unclosed, cut ids, stray markers,
// unknown ids) resolve without reading past the text.
TEST_F(TextRefsTest, DamagedReferencesResolveSafely) {
  std::mt19937 rng(1919);
  const char alphabet[] = {'\x01', '\x02', '\x03', 'A', 'T', 'H', 'D', '1', 'S', 'c', 'n', 'a', '%', 's', ' '};
  for (int32_t round = 0; round < 2000; ++round) {
    std::string stored;
    const size_t length = rng() % 40;
    for (size_t i = 0; i < length; ++i) stored += alphabet[rng() % sizeof alphabet];
    char out[64];
    std::memset(out, 'x', sizeof out);
    ResolveText(stored.c_str(), out, 32);
    EXPECT_LT(std::strlen(out), 32u) << round;
    char field[30];
    FitText(stored, field, sizeof field);
    EXPECT_LT(std::strlen(field), sizeof field);
  }
}

// The nations' names and adjectives are named by number, so the coverage test cannot see them.
TEST_F(TextRefsTest, EveryNationHasANameAndAnAdjectiveInEachLanguage) {
  std::string blank;
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    UseLanguage(language);
    for (uint32_t nation = 0; nation <= 8; ++nation) {
      EXPECT_STRNE(ModelString(MakeStringId("SWN0") + nation), kStringNotFound) << nation;
      EXPECT_STRNE(ModelString(MakeStringId("Scna") + nation), kStringNotFound) << nation;
    }
    const std::string b = ModelString(MakeStringId("blnk"));
    if (language == kLanguageEnglish) blank = b;
    EXPECT_EQ(b, blank);  // the same bytes in every language
  }
}
}  // namespace
