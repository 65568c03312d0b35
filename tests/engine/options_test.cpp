/*
 * Tests the options store, which OptionsInit reads from a text file of key and value lines and
 * OptionsShutdown writes back only when something changed. Each test runs in a scratch directory,
 * and WriteFile and ReadFile move the exact bytes. kDefaultsFile is the file expected when none
 * existed: CRLF lines in a fixed order, with string values in quotes. GetOption and
 * GetOptionString read numeric and string options by id, and SetOption and SetOptionString change
 * them under range rules checked below.
 */
#include "engine/options.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/frame.h"
#include "engine/strings.h"
#include "tests/support/harness.h"

namespace {
// Binary mode keeps CR and LF bytes exactly as given.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char kDefaultsFile[] =
    "DigiDeviceID=-1\r\nDigiPort=-1\r\nDigiIrq=-1\r\nDigiDma=-1\r\nStereoReverse=0\r\nLanguage=0\r\n"
    "EnhanceVideo=1\r\nSound=4\r\nAnimations=1\r\nEnd Turn Prompt=1\r\nBlood=0\r\n"
    "Paper During Process=0\r\nFinalZoom=1\r\nAutoMap=0\r\nPort=-1\r\nIRQ=-1\r\nBaud=115200\r\n"
    "PhonNumber=\"\"\r\nInitString=\"X4V1E1 S0=0 S7=66\"\r\n";
}  // namespace

// Each test runs in its own directory and ends with the store shut down (its file written
// there) and the text language it found, so no change is left for a later shutdown to write.
class Options : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    // OptionsInit may change TextLanguage, so the value found at the start is restored in
    // TearDown.
    language_ = TextLanguage;
  }
  void TearDown() override {
    // Writes any pending change into the scratch directory before it goes away.
    OptionsShutdown();
    TextLanguage = language_;
    ScratchDirTest::TearDown();
  }

 private:
  int32_t language_ = 0;
};

// Each line is written as the whole file. 0x220 reads as 544, and text that is not a number gives
// -1. Sound accepts 0 to 4, Port 0 to 3 and IRQ 3 to 15; a value outside these falls back. Of the
// Baud values, 9600 and 2400 are kept, while 2399 and 1234 become 115200. A string value counts
// only in quotes, and an unclosed quote keeps the default.
TEST_F(Options, ParseTable) {
  struct Case {
    const char* line;
    int id;
    int32_t expected;  // for 17 and 18 see text
    const char* text;
  } cases[] = {
      {"DigiPort=0x220", kOptDigiPort, 544, nullptr},
      {"DigiPort=220", kOptDigiPort, 220, nullptr},
      {"DigiPort=-5", kOptDigiPort, -5, nullptr},
      {"DigiPort=abc", kOptDigiPort, -1, nullptr},
      {"DigiPort 0x1F", kOptDigiPort, 31, nullptr},  // any one separator character
      {"DigiPort=0xffffffff", kOptDigiPort, -1, nullptr},  // 32-bit hexadecimal, stored signed
      {"DigiDeviceID=0xe018", kOptDigiDeviceId, 57368, nullptr},
      {"sound=2", kOptSound, 4, nullptr},             // keys are compared with regard to case
      {"Sound=2", kOptSound, 2, nullptr},
      {"Sound=9", kOptSound, 4, nullptr},             // out of range: the default
      {"Sound=0", kOptSound, 0, nullptr},             // the lowest and highest accepted
      {"Sound=-1", kOptSound, 4, nullptr},
      {"Sound=5", kOptSound, 4, nullptr},
      {"Port=3", kOptPort, 3, nullptr},
      {"Port=0", kOptPort, 0, nullptr},
      {"Port=4", kOptPort, -1, nullptr},
      {"Port=-2", kOptPort, -1, nullptr},
      {"Port=7", kOptPort, -1, nullptr},
      {"IRQ=2", kOptIrq, -1, nullptr},
      {"IRQ=3", kOptIrq, 3, nullptr},
      {"IRQ=15", kOptIrq, 15, nullptr},
      {"IRQ=16", kOptIrq, -1, nullptr},
      {"Baud=9600", kOptBaud, 9600, nullptr},
      {"Baud=2400", kOptBaud, 2400, nullptr},
      {"Baud=2399", kOptBaud, 115200, nullptr},
      {"Baud=1234", kOptBaud, 115200, nullptr},
      {"PhonNumber=555", kOptPhonNumber, 0, ""},      // no quotes: ignored
      {"PhonNumber=\"555-12\"", kOptPhonNumber, 0, "555-12"},
      {"InitString=\"\"", kOptInitString, 0, ""},
      {"InitString=\"ATZ", kOptInitString, 0, "X4V1E1 S0=0 S7=66"},
      {"Paper During Process=1", kOptPaperDuringProcess, 1, nullptr},
      {"End Turn Prompt=0\tx", kOptEndTurnPrompt, 0, nullptr},  // a tab does not end a line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile(kOptionsFileName, std::string(c.line) + "\r\n");
    EXPECT_EQ(OptionsInit(), 0);
    if (c.text)
      EXPECT_STREQ(GetOptionString(c.id), c.text);
    else
      EXPECT_EQ(GetOption(c.id), c.expected);
    // Reading alone never counts as a change, even when a value fell back to its default.
    EXPECT_EQ(OptionsChanged(), 0);
  }
}

// 1012 '#' bytes and a newline make 1013, "DigiIrq=" brings the total to 1021 and "12" to 1023, so
// the read stops inside the number and the Sound line beyond it is never seen.
TEST_F(Options, OnlyTheFirst1023BytesAreRead) {
  std::string file = std::string(1012, '#') + "\n" + "DigiIrq=12345";  // cut after "DigiIrq=12"
  ASSERT_GT(file.size(), 1023u);
  WriteFile(kOptionsFileName, file + "\r\nSound=1\r\n");
  OptionsInit();
  EXPECT_EQ(GetOption(kOptDigiIrq), 12);
  EXPECT_EQ(GetOption(kOptSound), 4);
}

TEST_F(Options, ALongQuotedValueIsCutTo119) {
  WriteFile(kOptionsFileName, "PhonNumber=\"" + std::string(300, '7') + "\"\r\n");
  OptionsInit();
  // A 300-character quoted value is kept as its first 119 characters, and SetOptionString cuts to
  // the same length.
  EXPECT_EQ(std::string(GetOptionString(kOptPhonNumber)), std::string(119, '7'));
  SetOptionString(kOptInitString, std::string(500, 'A').c_str());
  EXPECT_EQ(std::string(GetOptionString(kOptInitString)).size(), 119u);
}

// Blood=1 survives only in the case that also sets EnhanceVideo=317; the others read it as 0.
// Language 1 gives French and 2 gives German, while 5, or no line at all, gives English.
TEST_F(Options, BloodLanguageAndEnhanceVideo) {
  struct Case {
    const char* file;
    int32_t blood;
    int32_t language;
  } cases[] = {
      {"Blood=1\r\n", 0, kLanguageEnglish},
      {"Blood=1\r\nEnhanceVideo=317\r\nLanguage=2\r\n", 1, kLanguageEnglish},
      {"Blood=1\r\nLanguage=2\r\n", 0, kLanguageGerman},
      {"Language=1\r\n", 0, kLanguageFrench},
      {"Language=5\r\n", 0, kLanguageEnglish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(kOptionsFileName, c.file);
    // Set to an unused value, so each case shows what OptionsInit itself assigns.
    TextLanguage = 9;
    OptionsInit();
    EXPECT_EQ(GetOption(kOptBlood), c.blood);
    EXPECT_EQ(TextLanguage, c.language);
    EXPECT_EQ(OptionsChanged(), 0);  // Blood forced off is not a change
  }
}

TEST_F(Options, AMissingFileIsWrittenWithTheDefaults) {
  TextLanguage = kLanguageGerman;
  // A missing file makes OptionsInit return 1 and marks the store changed, so the defaults are
  // written at shutdown.
  EXPECT_EQ(OptionsInit(), 1);
  EXPECT_EQ(TextLanguage, kLanguageGerman);  // left as it was
  EXPECT_EQ(OptionsChanged(), 1);
  OptionsShutdown();
  EXPECT_EQ(ReadFile(kOptionsFileName), kDefaultsFile);
  // The temporary name reads back as empty after the write.
  EXPECT_EQ(ReadFile("tarvelon.tmp"), "");
}

TEST_F(Options, AnUnchangedFileIsNotRewrittenAndAChangedOneIsInDecimal) {
  // An LF-only line, a hexadecimal value and an unknown line, all of which survive untouched when
  // nothing changes.
  const std::string file = "DigiPort=0x220\nSound=2\r\nsomething else\r\n";
  WriteFile(kOptionsFileName, file);
  OptionsInit();
  SetOption(kOptSound, 2);  // the same value: no change
  OptionsShutdown();
  EXPECT_EQ(ReadFile(kOptionsFileName), file);

  OptionsInit();
  SetOption(kOptAutoMap, 1);
  OptionsShutdown();
  std::string written = ReadFile(kOptionsFileName);
  // After a real change the file is rewritten in the default layout: decimal values, CRLF endings
  // and the fixed key order, so Animations follows Sound.
  EXPECT_NE(written.find("DigiPort=544\r\n"), std::string::npos);
  EXPECT_NE(written.find("Sound=2\r\nAnimations=1\r\n"), std::string::npos);
  EXPECT_NE(written.find("AutoMap=1\r\n"), std::string::npos);
}

TEST_F(Options, AShutdownWritesTheChangesOnce) {
  OptionsInit();
  SetOption(kOptAutoMap, 1);
  OptionsShutdown();
  ASSERT_NE(ReadFile(kOptionsFileName).find("AutoMap=1\r\n"), std::string::npos);
  // Writing the file clears the changed flag.
  EXPECT_EQ(OptionsChanged(), 0);
  // A second shutdown without a new start (a fatal error's) finds nothing to write.
  std::remove(kOptionsFileName);
  OptionsShutdown();
  EXPECT_EQ(ReadFile(kOptionsFileName), "");
}

TEST_F(Options, SetAndGetRules) {
  OptionsInit();
  // A string id, a negative id or an id past the last all return 0 from SetOption and change
  // nothing; GetOptionString on a numeric option gives null.
  EXPECT_EQ(SetOption(kOptPhonNumber, 5), 0);
  EXPECT_EQ(SetOption(-1, 5), 0);
  EXPECT_EQ(SetOption(kOptionCount, 5), 0);
  EXPECT_EQ(GetOption(kOptPhonNumber), 0);
  EXPECT_EQ(GetOption(kOptionCount), 0);
  EXPECT_EQ(GetOptionString(kOptSound), nullptr);
  EXPECT_EQ(SetOptionString(kOptSound, "x"), 0);
  // SetOption returns the value it stored.
  EXPECT_EQ(SetOption(kOptBaud, 2400), 2400);
  EXPECT_EQ(GetOption(kOptBaud), 2400);

  // On the map screen without the animation sprites, "Animations" cannot be switched on.
  gGameMode.mode = 4;
  EXPECT_EQ(SetOption(kOptAnimations, 1), 0);
  EXPECT_EQ(GetOption(kOptAnimations), 0);
  gGameMode.mode = 2;
  EXPECT_EQ(SetOption(kOptAnimations, 1), 1);
  // Mode 0 is restored so later tests are not affected.
  gGameMode.mode = 0;
}
