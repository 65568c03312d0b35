// The credits over the generated data on the headless backend: the file chosen, its lines,
// headings and gaps, and how the lines rise.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/intro.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/pool.h"
#include "engine/strings.h"
#include "platform/keyboard.h"
#include "tests/engine/game_data_fixture.h"

namespace {

class CreditsFixture : public GameDataScreenFixture {
 protected:
  void SetUp() override {
    GameDataScreenFixture::SetUp();
    PoolInit();
    ASSERT_EQ(ObjectsInit(), 0);
    language_ = TextLanguage;
  }
  void TearDown() override {
    TextLanguage = language_;
    KbdSetShiftFlags(0);
    ObjectsShutdown();
    PoolShutdown();
    GameDataScreenFixture::TearDown();
  }
  int32_t language_ = kLanguageEnglish;
};

class CreditsTest : public CreditsFixture {
 protected:
  static void Write(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  struct Line {
    std::string text;
    int y, style, colour;
    bool operator==(const Line&) const = default;
  };
  static std::vector<Line> Lines() {
    std::vector<Line> out;
    for (int i = 0; i < kObjectCount; ++i) {
      DisplayObject* o = ObjectAt(i);
      if (!o || !o->inUse || o->destroyed) continue;
      const DrawPrim* p = ObjectPrims(o);
      out.push_back({PrimTextOf(p), o->y, p->text.style, p->text.colour});
    }
    return out;
  }
};

TEST_F(CreditsTest, LinesHeadingsGapsAndLineEnds) {
  TextLanguage = kLanguageFrench;
  Write("credFor.txt", "*Head\r\nOne\n\rTwo\r\n\r\nThree\n\nFour\rFive");
  EXPECT_EQ(LoadCredits(), 0);
  const std::vector<Line> expected = {
      {"Head", 500, 4 | 8, 224}, {"One", 525, 38 | 8, 96},   {"Two", 550, 46, 96},
      {"Three", 600, 46, 96},    {"Four", 650, 46, 96},      {"Five", 675, 46, 96},
  };
  EXPECT_EQ(Lines(), expected);
}

// The files are ISO 8859-1; the fonts hold the accented letters at their Mac OS Roman codes.
TEST_F(CreditsTest, AccentedLettersReachTheFontsCodes) {
  TextLanguage = kLanguageFrench;
  Write("credFor.txt", "*Cr\xe9" "ation\r\nFranz\xf6sisch, Stra\xdf" "e\r\n");
  LoadCredits();
  const std::vector<Line> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Cr\x8e" "ation");
  EXPECT_EQ(lines[1].text, "Franz\x9asisch, Stra\xa7" "e");
}

TEST_F(CreditsTest, TheFileIsCutAt5999Bytes) {
  TextLanguage = kLanguageFrench;
  // 5990 bytes of filler lines of 60 bytes, then a line that crosses the cut.
  std::string text;
  while (text.size() < 5990) text += std::string(58, '-') + "\r\n";
  text.resize(5990);
  text[5988] = '\r';
  text[5989] = '\n';
  const size_t lines = std::count(text.begin(), text.end(), '\n');
  text += "ABCDEFGHIJKLMNOP\r\n";
  Write("credFor.txt", text);
  LoadCredits();
  std::vector<Line> got = Lines();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().text, "ABCDEFGHI") << "9 bytes of the last line are read";
  EXPECT_EQ(got.back().y, int(500 + 25 * lines));
}

// The credits are read in the language the game's texts are shown in: "EnhanceVideo" 317
// makes them English as it makes the texts English.
TEST_F(CreditsTest, AnEnglishGameReadsTheEnglishFile) {
  Write("credEng.txt", "English\r\n");
  Write("credFor.txt", "Foreign\r\n");
  struct Case {
    int32_t language, enhanceVideo;
    const char* expected;
  };
  const Case cases[] = {
      {kLanguageEnglish, 1, "English"}, {kLanguageEnglish, 317, "English"},
      {kLanguageFrench, 1, "Foreign"},  {kLanguageGerman, 1, "Foreign"},
      {kLanguageGerman, 0, "Foreign"},
  };
  for (const Case& c : cases) {
    TextLanguage = c.language;
    SetOption(kOptEnhanceVideo, c.enhanceVideo);
    for (int i = 0; i < kObjectCount; ++i)
      if (ObjectAt(i)->inUse) DestroyObject(ObjectAt(i));
    RunObjectProcesses();
    LoadCredits();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].text, c.expected) << c.language << " " << c.enhanceVideo;
  }
}

// Object positions are 16-bit: lines that would lie beyond them are not added.
TEST_F(CreditsTest, BlankLinesPastThe16BitRangeAddNothing) {
  TextLanguage = kLanguageFrench;
  std::string text = "First\r\n";
  while (text.size() < 5980) text += "\n";
  text += "Last\r\n";
  Write("credFor.txt", text);
  LoadCredits();
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0].text, "First");
}

TEST_F(CreditsTest, TheShippedFilesBothGiveHeadingsAndLines) {
  for (int32_t value : {kLanguageEnglish, kLanguageFrench}) {
    TextLanguage = value;
    for (int i = 0; i < kObjectCount; ++i)
      if (ObjectAt(i)->inUse) DestroyObject(ObjectAt(i));
    RunObjectProcesses();
    EXPECT_EQ(LoadCredits(), 0);
    const std::vector<Line> lines = Lines();
    ASSERT_GT(lines.size(), 5u) << value;
    EXPECT_EQ(lines[0].text, "MARVENDAL");
    EXPECT_EQ(lines[0].colour, 224) << "a heading";
  }
}

TEST_F(CreditsTest, LinesRiseTwoPixelsOr22WithShiftAndGoAboveMinus20) {
  DisplayObject* o = AddCreditLine("x", 0, 38, 96);
  ASSERT_NE(o, nullptr);
  RunObjectProcesses();
  EXPECT_EQ(o->y, -2);
  KbdSetShiftFlags(kShiftRight);
  RunObjectProcesses();
  KbdSetShiftFlags(0);
  EXPECT_EQ(o->y, -24);
  EXPECT_EQ(o->x, 320);
  RunObjectProcesses();  // takes the destroy message it sent itself
  RunObjectProcesses();
  EXPECT_FALSE(o->inUse && !o->destroyed);
}

}  // namespace
