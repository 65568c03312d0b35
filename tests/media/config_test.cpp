// The sound layer's reader of "tarvelon.cfg": five keys, read from the character after the
// key, hexadecimal after "0x" or decimal; -1 for a missing key or one no line gives a readable
// value.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/options.h"
#include "tests/media/sound_fixture.h"

namespace {
struct Settings {
  int32_t id, port, irq, dma, reverse;
  bool operator==(const Settings&) const = default;
};

Settings Read(const std::string& text) {
  WriteText("snd.cfg", text);
  SndCaps.wDeviceID = 12345;
  EXPECT_EQ(SndReadConfig("snd.cfg"), 0);
  return {int32_t(SndCaps.wDeviceID), int32_t(SndHardware.wPort), int32_t(SndHardware.wIRQ),
          int32_t(SndHardware.wDMA), SndStereoReverse};
}

void PrintTo(const Settings& s, std::ostream* os) {
  *os << "{" << s.id << ", " << s.port << ", " << s.irq << ", " << s.dma << ", " << s.reverse << "}";
}
}  // namespace

using SoundConfig = ScratchDirTest;

TEST_F(SoundConfig, Lines) {
  struct Case {
    const char* text;
    Settings want;
  };
  const Case cases[] = {
      {"DigiDeviceID=0xE00C\n", {0xE00C, -1, -1, -1, -1}},
      {"DigiIrq=7\n", {-1, -1, 7, -1, -1}},
      {"DigiDma = 1\n", {-1, -1, -1, -1, -1}},  // the value is read from "= 1"
      {"DigiPort=0xffffffff\r\n", {-1, -1, -1, -1, -1}},
      {"DigiPort=0x220\r\nDigiDma=5\r\nStereoReverse=1\r\n", {-1, 0x220, -1, 5, 1}},
      {"StereoReverse=0\nSound=4\nDigiDma=1\nBlood=1\nDigiIrq=  5\nDigiDeviceID=57368\nDigiPort=-1\n",
       {57368, -1, 5, 1, 0}},
      {"digiirq=7\nDIGIDMA=1\n", {-1, -1, -1, -1, -1}},   // exact case
      {" DigiIrq=7\n", {-1, -1, -1, -1, -1}},             // not at the start of a line
      {"DigiIrq=x7\n", {-1, -1, -1, -1, -1}},
      {"DigiIrq=0x\n", {-1, -1, 0, -1, -1}},              // "0x" without digits reads the 0
      {"DigiIrq=7\tDigiDma=3\n", {-1, -1, 7, 3, -1}},     // a tab ends a line
      {"DigiIrq=7\x85" "DigiDma=3", {-1, -1, 7, 3, -1}},  // so does a byte from 80h
      {"DigiDma", {-1, -1, -1, -1, -1}},                  // the key is the last text
      {"DigiDma=", {-1, -1, -1, -1, -1}},
      {"DigiDma\n4\nDigiIrq=2", {-1, -1, 2, -1, -1}},     // no value on the key's line
      {"DigiIrq=9\nDigiIrq=10\n", {-1, -1, 10, -1, -1}},  // the last line wins
      // ...that reads: a later line without a readable value keeps the good one.
      {"DigiDeviceID=0xe018\r\nDigiPort=0x220\r\nDigiDeviceID=card\r\n",
       {0xE018, 0x220, -1, -1, -1}},
      {"DigiDeviceID=0xe018\r\nDigiDeviceID=\r\nDigiDeviceID", {0xE018, -1, -1, -1, -1}},
      {"", {-1, -1, -1, -1, -1}},
  };
  for (const Case& k : cases) EXPECT_EQ(Read(k.text), k.want) << k.text;
}

TEST_F(SoundConfig, MissingFileChangesNothing) {
  SndCaps.wDeviceID = 0;
  SndHardware = {1, 2, 3, 0};
  SndStereoReverse = 0;
  EXPECT_EQ(SndReadConfig("absent.cfg"), 1);
  EXPECT_EQ(SndCaps.wDeviceID, 0u);
  EXPECT_EQ(SndHardware.wPort, 1u);
  EXPECT_EQ(SndHardware.wIRQ, 2u);
  EXPECT_EQ(SndHardware.wDMA, 3u);
  EXPECT_EQ(SndStereoReverse, 0);
}

TEST_F(SoundConfig, OnlyTheFirst1023BytesCount) {
  std::string full = std::string(1000, '#') + "\n" + std::string(1023 - 1002 - 9, '#') + "\n";
  // A key whose line ends exactly at byte 1023 reads what is left of its value.
  std::string cut = full + "DigiDma=12";
  ASSERT_EQ(full.size() + 9, 1023u);
  EXPECT_EQ(Read(cut).dma, 1);
  std::string beyond = std::string(1023, '\n') + "DigiDma=3\n";
  EXPECT_EQ(Read(beyond).dma, -1);
}

TEST_F(SoundConfig, FileWrittenByTheOptionsRowReadsBack) {
  OptionsInit();  // no file: defaults
  SetOption(kOptDigiDeviceId, 0xE018);
  SetOption(kOptDigiPort, 0x220);
  SetOption(kOptDigiIrq, 5);
  SetOption(kOptDigiDma, 1);
  SetOption(kOptStereoReverse, 1);
  OptionsShutdown();  // writes decimal values with CR LF
  ASSERT_EQ(SndReadConfig(kOptionsFileName), 0);
  EXPECT_EQ(SndCaps.wDeviceID, 0xE018u);
  EXPECT_EQ(SndHardware.wPort, 0x220u);
  EXPECT_EQ(SndHardware.wIRQ, 5u);
  EXPECT_EQ(SndHardware.wDMA, 1u);
  EXPECT_EQ(SndStereoReverse, 1);
}

TEST_F(SoundConfig, RandomTextNeverReadsPastItsEnd) {
  std::mt19937 rng(45);
  const char* chunks[] = {"DigiDeviceID", "DigiPort", "DigiIrq", "DigiDma", "StereoReverse",
                          "=", "0x", "-", " ", "\r\n", "\t", "7", "ff", "\x90"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    int n = int(rng() % 40);
    for (int i = 0; i < n; ++i) text += chunks[rng() % (sizeof(chunks) / sizeof(chunks[0]))];
    if (rng() % 3 == 0) text.resize(rng() % 1400, 'D');
    Read(text);  // runs under the address sanitizer
  }
}
