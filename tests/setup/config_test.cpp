// "tarvelon.cfg" as the setup program reads and writes it, and as the game reads what the
// setup program wrote (and the other way round).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/options.h"
#include "install/setup/config.h"
#include "install/setup/services.h"
#include "install/setup/setup.h"
#include "media/sound.h"
#include "tests/setup/setup_harness.h"

using namespace setup;
using setup_test::ReadFile;
using setup_test::WriteFile;

namespace {

// Puts the setup module's globals back to the no-card state that ExpectInitialSettings checks:
// card 0, port, IRQ and DMA -1 for unset, channels not reversed, CleverNum 317 and Language 0. The
// globals outlive each test, so each case that reuses them starts here.
void ResetSettings() {
  DigiNum = 0;
  PortNum = IrqNum = DmaNum = -1;
  Config_channels_reversed = 0;
  CleverNum = 317;
  Language = 0;
}

class ConfigFile : public ScratchDirTest {
 protected:
  // The module as at the start of a run: its reader found no file in the empty directory, so
  // no other lines of an earlier file are kept for the writer.
  void SetUp() override {
    ScratchDirTest::SetUp();
    ResetSettings();
    ReadConfigFile();
  }
};

TEST_F(ConfigFile, WriterWithoutAFileGivesSevenLines) {
  // A second read that still finds no file keeps no lines, so the write below holds only the seven
  // setting lines.
  ReadConfigFile();
  DigiNum = 0xE018;
  PortNum = 0x220;
  IrqNum = 5;
  DmaNum = 1;
  WriteConfigFile();
  // The card ID and port are written as lowercase hex with "0x", and the IRQ and DMA in decimal.
  // The key order is fixed and every line ends in CR LF.
  EXPECT_EQ(ReadFile("tarvelon.cfg"),
            "EnhanceVideo=317\r\nDigiDeviceID=0xe018\r\nDigiPort=0x220\r\nDigiIrq=5\r\n"
            "DigiDma=1\r\nStereoReverse=0\r\nLanguage=0\r\n");
  ResetSettings();
  WriteConfigFile();
  // An unset port of -1 comes out as the 32-bit hex 0xffffffff, while the IRQ and DMA keep a
  // decimal -1. Card 0 is written as "0x0".
  EXPECT_EQ(ReadFile("tarvelon.cfg"),
            "EnhanceVideo=317\r\nDigiDeviceID=0x0\r\nDigiPort=0xffffffff\r\nDigiIrq=-1\r\n"
            "DigiDma=-1\r\nStereoReverse=0\r\nLanguage=0\r\n");
  struct stat st;
  // stat fails, so a write that succeeds leaves no "tarvelon.tmp" behind.
  EXPECT_NE(stat("tarvelon.tmp", &st), 0);
}

// Each case starts from reset settings, writes the file as given and reads it. For example, "game
// file, decimal" gives 57368 = 0xE018 and 544 = 0x220, so decimal and 0x values both read. A card
// of -1 reads as 0, and "DigiIrq=" with no digits gives 0 rather than keeping -1. A key inside a
// quoted value, or one without "=", counts for nothing.
TEST_F(ConfigFile, ReaderTable) {
  struct Case {
    const char* name;
    std::string file;
    int32_t digi;
    int16_t port, irq, dma;
    uint8_t reversed;
    int32_t clever;
  } cases[] = {
      {"setup file", "EnhanceVideo=317\r\nDigiDeviceID=0xe018\r\nDigiPort=0x220\r\nDigiIrq=5\r\n"
                     "DigiDma=1\r\nStereoReverse=1\r\nLanguage=0\r\n",
       0xE018, 0x220, 5, 1, 1, 317},
      {"game file, decimal", "DigiDeviceID=57368\r\nDigiPort=544\r\nDigiIrq=7\r\nDigiDma=3\r\n",
       0xE018, 0x220, 7, 3, 0, 317},
      {"no card from the game", "DigiDeviceID=-1\r\nDigiPort=-1\r\n", 0, -1, -1, -1, 0, 317},
      {"unset port", "DigiPort=0xffffffff\n", 0, -1, -1, -1, 0, 317},
      {"leading blanks", "   DigiIrq=9\n\t DigiDma=5\n", 0, -1, 9, 5, 0, 317},
      {"key without value", "DigiIrq\nDigiDma 3\nDigiPort=0x240\n", 0, 0x240, -1, -1, 0, 317},
      {"no digits", "DigiIrq=\nDigiDeviceID=0xzz\n", 0, -1, 0, -1, 0, 317},
      {"unknown keys and quoted texts", "Sound=2\nPhonNumber=\"DigiIrq=4\"\nEnhanceVideo=1\n", 0,
       -1, -1, -1, 0, 1},
      {"value ends at the next =", "DigiIrq=3=4\n", 0, -1, 3, -1, 0, 317},
      {"79-character pieces",
       std::string("Junk=") + std::string(74, 'x') + "DigiIrq=11\r\nDigiDma=" +
           std::string(70, '0') + "6\n",
       0, -1, 11, 6, 0, 317},
      {"no final line feed", "DigiDma=2", 0, -1, -1, 2, 0, 317},
      {"empty", "", 0, -1, -1, -1, 0, 317},
  };
  // The "79-character pieces" case expects text past a line's 79th character to be read as if a
  // new line began there: "Junk=" and 74 x's fill 79 characters, then DigiIrq=11 counts.
  // "DigiDma=", 70 zeros and "6" make exactly 79 characters and read as 6.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSettings();
    WriteFile("tarvelon.cfg", c.file);
    ReadConfigFile();
    EXPECT_EQ(DigiNum, c.digi);
    EXPECT_EQ(PortNum, c.port);
    EXPECT_EQ(IrqNum, c.irq);
    EXPECT_EQ(DmaNum, c.dma);
    EXPECT_EQ(Config_channels_reversed, c.reversed);
    EXPECT_EQ(CleverNum, c.clever);
  }
}

// Whatever a Language line holds, the read leaves Language at 0, even when it was 1 before.
TEST_F(ConfigFile, LanguageLineSetsTheLanguageToEnglish) {
  WriteFile("tarvelon.cfg", "Language=2\r\n");
  Language = 1;
  ReadConfigFile();
  EXPECT_EQ(Language, 0);
}

// The settings of a program that has read no file.
void ExpectInitialSettings() {
  EXPECT_EQ(DigiNum, 0);
  EXPECT_EQ(PortNum, -1);
  EXPECT_EQ(IrqNum, -1);
  EXPECT_EQ(DmaNum, -1);
  EXPECT_EQ(Config_channels_reversed, 0);
  EXPECT_EQ(CleverNum, 317);
}

TEST_F(ConfigFile, MissingFileKeepsTheInitialSettings) {
  ReadConfigFile();
  ExpectInitialSettings();
}

// A read starts from the initial settings: what an earlier run in this process set or read
// does not count, neither the settings nor the other lines of an earlier file.
TEST_F(ConfigFile, AReadStartsFromTheInitialSettings) {
  // Blood=1 is a line the writer would otherwise keep after its seven. The file is removed at
  // once, so the second read meets no file.
  WriteFile("tarvelon.cfg", "Blood=1\r\nDigiIrq=7\r\n");
  ReadConfigFile();
  std::remove("tarvelon.cfg");
  DigiNum = 0xE018;
  PortNum = 0x220;
  IrqNum = 5;
  DmaNum = 1;
  Config_channels_reversed = 1;
  CleverNum = 1;
  // This read finds no file, yet every global set just above returns to its initial value.
  ReadConfigFile();
  ExpectInitialSettings();
  WriteConfigFile();
  // There is no Blood=1 line: the second read dropped the first file's kept lines.
  EXPECT_EQ(ReadFile("tarvelon.cfg"),
            "EnhanceVideo=317\r\nDigiDeviceID=0x0\r\nDigiPort=0xffffffff\r\nDigiIrq=-1\r\n"
            "DigiDma=-1\r\nStereoReverse=0\r\nLanguage=0\r\n");
}

// Three fixed seeds give repeatable noise. Each of the 3000 steps advances a linear congruential
// generator and adds either a raw byte from its top bits (when bits 16 up are 0 mod 4) or one of
// the 13 tokens. Whatever was read, the written file must still start with EnhanceVideo=.
TEST_F(ConfigFile, RandomFilesReadWithoutHarm) {
  for (uint32_t seed : {7u, 48u, 1234u}) {
    uint32_t x = seed;
    std::string file;
    const char* pieces[] = {"DigiDeviceID=", "DigiPort=", "DigiIrq", "=", "0x", "-", "\r", "\n",
                            "Language=", " ", "9", "f", "EnhanceVideo="};
    for (int i = 0; i < 3000; ++i) {
      x = x * 1103515245u + 12345u;
      if ((x >> 16) % 4 == 0)
        file += char(x >> 24);
      else
        file += pieces[(x >> 16) % 13];
    }
    WriteFile("tarvelon.cfg", file);
    ReadConfigFile();
    WriteConfigFile();
    std::string written = ReadFile("tarvelon.cfg");
    EXPECT_EQ(written.rfind("EnhanceVideo=", 0), 0u) << seed;
  }
}

// Setup's output goes through the game's own reader. OptionsInit returns 0 once a file exists, and
// it reads 0xe018 and 0x220 as numbers and the decimal -1 IRQ as -1.
TEST_F(ConfigFile, GameReadsWhatSetupWrote) {
  DigiNum = 0xE018;
  PortNum = 0x220;
  IrqNum = -1;
  DmaNum = 1;
  WriteConfigFile();
  ASSERT_EQ(OptionsInit(), 0);
  EXPECT_EQ(GetOption(kOptDigiDeviceId), 0xE018);
  EXPECT_EQ(GetOption(kOptDigiPort), 0x220);
  EXPECT_EQ(GetOption(kOptDigiIrq), -1);
  EXPECT_EQ(GetOption(kOptDigiDma), 1);
  EXPECT_EQ(GetOption(kOptLanguage), 0);
  EXPECT_EQ(GetOption(kOptEnhanceVideo), 317);
  // The other twelve keep their defaults.
  EXPECT_EQ(GetOption(kOptSound), 4);
  EXPECT_EQ(GetOption(kOptAnimations), 1);
  EXPECT_EQ(GetOption(kOptEndTurnPrompt), 1);
  EXPECT_EQ(GetOption(kOptBlood), 0);
  EXPECT_EQ(GetOption(kOptPaperDuringProcess), 0);
  EXPECT_EQ(GetOption(kOptFinalZoom), 1);
  EXPECT_EQ(GetOption(kOptAutoMap), 0);
  EXPECT_EQ(GetOption(kOptPort), -1);
  EXPECT_EQ(GetOption(kOptIrq), -1);
  EXPECT_EQ(GetOption(kOptBaud), 115200);
  EXPECT_STREQ(GetOptionString(kOptPhonNumber), "");
  EXPECT_STREQ(GetOptionString(kOptInitString), "X4V1E1 S0=0 S7=66");

  ResetSettings();
  WriteConfigFile();  // no card: the port 0xffffffff reads as -1
  ASSERT_EQ(OptionsInit(), 0);
  EXPECT_EQ(GetOption(kOptDigiDeviceId), 0);
  EXPECT_EQ(GetOption(kOptDigiPort), -1);
}

// The sound layer reads the same file into unsigned 32-bit fields. A port, IRQ or DMA of -1 is
// therefore expected as 0xFFFFFFFF, and stereo reverse is compared only as set or not.
TEST_F(ConfigFile, SoundLayerReadsWhatSetupWrote) {
  struct Case {
    int32_t card;
    int16_t port, irq, dma;
    uint8_t reversed;
  };
  for (const Case& c : {Case{0xE018, 0x220, 5, 5, 0}, Case{0xE00C, 0x530, -1, 1, 1},
                        Case{0, -1, -1, -1, 0}}) {
    DigiNum = c.card;
    PortNum = c.port;
    IrqNum = c.irq;
    DmaNum = c.dma;
    Config_channels_reversed = c.reversed;
    WriteConfigFile();
    ASSERT_EQ(SndReadConfig("tarvelon.cfg"), 0);
    EXPECT_EQ(SndCaps.wDeviceID, uint32_t(c.card));
    EXPECT_EQ(SndHardware.wPort, uint32_t(int32_t(c.port)));
    EXPECT_EQ(SndHardware.wIRQ, uint32_t(int32_t(c.irq)));
    EXPECT_EQ(SndHardware.wDMA, uint32_t(int32_t(c.dma)));
    EXPECT_EQ(SndStereoReverse != 0, c.reversed != 0);
  }
}

// The game writes first. With no file OptionsInit returns 1, and OptionsShutdown saves the card
// and port in decimal, with a 119-digit quoted phone number among its other keys.
TEST_F(ConfigFile, SetupKeepsWhatTheGameWrote) {
  std::string phone(119, '5');
  ASSERT_EQ(OptionsInit(), 1);  // no file yet
  SetOption(kOptDigiDeviceId, 0xE018);
  SetOption(kOptDigiPort, 0x220);
  SetOption(kOptLanguage, 2);
  SetOption(kOptAnimations, 0);
  SetOptionString(kOptPhonNumber, phone.c_str());
  OptionsShutdown();
  std::string game = ReadFile("tarvelon.cfg");
  ASSERT_NE(game.find("DigiDeviceID=57368\r\nDigiPort=544\r\n"), std::string::npos);
  ASSERT_NE(game.find("Language=2\r\n"), std::string::npos);

  ReadConfigFile();
  EXPECT_EQ(DigiNum, 0xE018);
  EXPECT_EQ(PortNum, 0x220);
  Config_channels_reversed = 1;
  WriteConfigFile();
  std::string written = ReadFile("tarvelon.cfg");
  // Setup's seven lines come first, in hex. StereoReverse=1 comes from the change above, while
  // EnhanceVideo=1 and Language=2 match the game's file.
  EXPECT_EQ(written.rfind("EnhanceVideo=1\r\nDigiDeviceID=0xe018\r\nDigiPort=0x220\r\n"
                          "DigiIrq=-1\r\nDigiDma=-1\r\nStereoReverse=1\r\nLanguage=2\r\n",
                          0),
            0u)
      << written;
  // Every line of the game's other keys, whole and in order.
  std::string others;
  // Splits the game's file at each CR LF and keeps, in order, only the lines whose key before "="
  // is none of the seven that setup writes.
  size_t pos = 0;
  while (pos < game.size()) {
    size_t end = game.find("\r\n", pos);
    std::string line = game.substr(pos, end - pos);
    pos = end + 2;
    std::string key = line.substr(0, line.find('='));
    if (key != "DigiDeviceID" && key != "DigiPort" && key != "DigiIrq" && key != "DigiDma" &&
        key != "StereoReverse" && key != "Language" && key != "EnhanceVideo")
      others += line + "\r\n";
  }
  EXPECT_EQ(others.size() > 0, true);
  EXPECT_NE(others.find("PhonNumber=\"" + phone + "\"\r\n"), std::string::npos);
  // Those lines must form the written file's whole tail: none dropped, reordered or cut, the long
  // phone line included.
  EXPECT_EQ(written.substr(written.size() - others.size()), others);

  // And the game reads it back: card, port, language and the long number survive.
  ASSERT_EQ(OptionsInit(), 0);
  EXPECT_EQ(GetOption(kOptDigiDeviceId), 0xE018);
  EXPECT_EQ(GetOption(kOptDigiPort), 0x220);
  EXPECT_EQ(GetOption(kOptLanguage), 2);
  EXPECT_EQ(GetOption(kOptStereoReverse), 1);
  EXPECT_EQ(GetOption(kOptAnimations), 0);
  EXPECT_STREQ(GetOptionString(kOptPhonNumber), phone.c_str());
}

class ConfigSave : public setup_test::SetupProgram {};

// A directory named "tarvelon.tmp" blocks the temporary file. The writer must then show its error
// box and leave "tarvelon.cfg" as it was.
TEST_F(ConfigSave, UnwritableSaveShowsItsBoxAndKeepsTheFile) {
  const std::string old = "DigiDeviceID=0xe000\r\nBlood=1\r\n";
  WriteFile("tarvelon.cfg", old);
  ASSERT_EQ(mkdir("tarvelon.tmp", 0755), 0);
  std::string error;
  ASSERT_TRUE(TerminalOpen(&error));
  key_init();
  winit();
  ReadConfigFile();
  DigiNum = 0xE018;
  std::string box;
  // The Check records the screen while the box is up, and Enter then answers it.
  script.Check([&] { box = setup_test::ScreenText(); }).Enter();
  WriteConfigFile();
  EXPECT_NE(box.find("Unable to open TARVELON.CFG for writing."), std::string::npos) << box;
  EXPECT_NE(box.find("Check attributes on file and try again."), std::string::npos);
  EXPECT_EQ(ReadFile("tarvelon.cfg"), old);
  struct stat st;
  EXPECT_EQ(stat("tarvelon.tmp", &st), 0);  // the directory is not the program's to remove
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
