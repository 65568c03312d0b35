#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/dpmi.h"
#include "platform/keyboard.h"

namespace {
// Everything in the key buffer as (character, scan code) pairs.
std::vector<std::pair<int, int>> Drain() {
  std::vector<std::pair<int, int>> keys;
  while (KbdHit()) {
    int c = KbdGetch();
    keys.push_back({c, c == 0 ? KbdGetch() : -1});
  }
  return keys;
}

constexpr uint8_t kScanY = 0x15;  // the key a US layout calls Y, a German one Z
constexpr uint8_t kScanE = 0x12;
constexpr uint8_t kScanQ = 0x10;

class KeyboardText : public ::testing::Test {
 protected:
  void SetUp() override { KbdFlush(); }
};

TEST_F(KeyboardText, TypedCharactersFollowTheLayoutsTextNotTheKeysPlace) {
  // A German layout: the key in the US Y place types "z".
  KbdKeyDown(kScanY, 0, false);
  KbdTextInput("z");
  KbdEndOfEvents();
  // A French or dead-key layout: the text of one key press is an accented letter.
  KbdKeyDown(kScanE, 0, false);
  KbdTextInput("\xC3\xA9");  // é in UTF-8
  KbdEndOfEvents();
  // A character ISO 8859-1 lacks, and a stray control character, are dropped.
  KbdKeyDown(kScanE, 0, false);
  KbdTextInput("\xE2\x82\xAC\x01");
  KbdEndOfEvents();
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, int>>{{'z', -1}, {0xE9, -1}}));
}

TEST_F(KeyboardText, KeysWithoutCharactersAndCtrlOrAltCombinationsGoInAtOnce) {
  KbdKeyDown(kScanLeft, 0, false);
  KbdKeyDown(0x1C, 0, false);  // Enter
  KbdKeyDown(kScanQ, kShiftAlt, false);
  KbdTextInput("q");  // a window system that sends text for Alt+Q too: not typed
  KbdKeyDown(kScanQ, kShiftCtrl, false);
  KbdEndOfEvents();
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, int>>{{0, kScanLeft}, {13, -1}, {0, kScanQ}, {17, -1}}));
}

TEST_F(KeyboardText, AnAltGrCharacterReplacesItsCombinationAndAKeyWithoutTextTypesNothing) {
  KbdKeyDown(kScanQ, kShiftAlt | kShiftCtrl, true);
  KbdTextInput("@");
  KbdEndOfEvents();
  KbdKeyDown(kScanQ, kShiftAlt, true);  // no text came: the combination goes in
  KbdEndOfEvents();
  KbdKeyDown(0x1A, 0, false);  // a dead key: its text comes with the next key
  KbdEndOfEvents();
  EXPECT_EQ(Drain(), (std::vector<std::pair<int, int>>{{'@', -1}, {0, kScanQ}}));
}

TEST_F(KeyboardText, MalformedTextNeverTypesAControlCharacter) {
  uint32_t seed = 14;
  for (int round = 0; round < 500; ++round) {
    std::string text;
    int n = 1 + int(seed % 12);
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += char(1 + (seed >> 16) % 255);
    }
    KbdKeyDown(kScanE, 0, false);
    KbdTextInput(text.c_str());
    KbdEndOfEvents();
    for (auto [c, scan] : Drain()) {
      EXPECT_GE(c, 32) << round;
      EXPECT_NE(c, 127) << round;
      EXPECT_EQ(scan, -1) << round;
    }
  }
}

}  // namespace
