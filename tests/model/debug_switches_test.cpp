/*
 * These tests cover debug switches that are turned on by typing code words one key at a time. The
 * table is built from a list of words, where a null entry gives its switch no code. Typing a whole
 * word turns its switch on for good. A wrong letter restarts the match from that letter. In the
 * cases shown, a switch reads as on only in a game of type 3, and on screen 9 only while the host
 * reports a human seat as playing. SetUp opens that type-3 game on screen 0 with reset players and
 * installs the host, and TearDown removes the host and closes the game.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/debug_switches.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/players.h"
#include "tests/support/open_game.h"

namespace {
// Index 4 has no word, so switch 4 can never turn on. Index 5's code is "aa".
const char* const kWords[] = {"abc", "ccd", "zz{", "abcdefg", nullptr, "aa"};

class PlayingSeatHost : public ModelHost {
 public:
  // The playing seat comes from seat, which the in-force test sets case by case. -1 means no seat
  // plays.
  int32_t GetCurrentPlayer() override { return seat; }
  int32_t seat = -1;
};

class DebugSwitchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    codes_ = MakeDebugCodeTable(kWords, 6);
    list_.codes = &codes_;
    OpenGameOfType(3);
    SetCurrentSetupScreen(0);
    ResetPlayers();
    SetModelHost(&host_);
  }
  void TearDown() override {
    SetModelHost(nullptr);
    CloseOpenGame();
  }
  void Type(const std::string& keys) {
    for (char c : keys) FeedDebugKey(&list_, uint8_t(c));
  }
  int32_t On(int index) { return IsDebugSwitchOn(&list_, index); }

  DebugCodeTable codes_;
  DebugSwitches list_{};
  PlayingSeatHost host_;
};

TEST_F(DebugSwitchesTest, TypingACodeTurnsItsSwitchOnForGood) {
  Type("xxab");
  EXPECT_EQ(On(0), 0);
  Type("c");
  EXPECT_NE(On(0), 0);
  Type("qqqq");
  EXPECT_NE(On(0), 0);
  EXPECT_EQ(On(1), 0);
  Type("abcdefg");  // a seven-letter code reaches the top bit of the state byte
  EXPECT_NE(On(3), 0);
  Type("zz{");
  EXPECT_NE(On(2), 0);
  EXPECT_EQ(On(4), 0);  // no code
}

// "cccd" stays off: the third 'c' breaks "cc"+"d" but only restarts at one letter matched, so the
// following 'd' cannot complete the code. "ccccd" ends with "ccd" and turns it on.
TEST_F(DebugSwitchesTest, AWrongLetterRestartsTheMatchAtThatLetter) {
  struct Case {
    const char* keys;
    int index;
    bool on;
  } cases[] = {
      {"aabc", 0, true},   // the second 'a' breaks "ab" and starts it anew
      {"abxbc", 0, false},
      {"cccd", 1, false},  // the third 'c' restarts at one letter matched, not two
      {"ccccd", 1, true},
      {"ccxd", 1, false},
      {"abab", 0, false},
  };
  for (const Case& c : cases) {
    DebugSwitches fresh{};
    // The list is replaced with a fresh one on each pass, since a switch once on stays on and
    // would carry over to the next case.
    list_ = fresh;
    list_.codes = &codes_;
    Type(c.keys);
    EXPECT_EQ(On(c.index) != 0, c.on) << c.keys;
  }
}

TEST_F(DebugSwitchesTest, CharactersOutsideTheLettersCountAsA) {
  Type("A1");
  EXPECT_NE(On(5), 0);
}

TEST_F(DebugSwitchesTest, InForceOnlyInLocalGamesAndForAHumanPlayingSeat) {
  Type("abc");
  struct Case {
    int32_t gameType;
    int32_t screen;
    int32_t playing;
    bool on;
  } cases[] = {
      {3, 0, -1, true}, {4, 0, -1, false}, {5, 0, -1, false}, {2, 0, -1, false},
      {3, 9, 0, true},  // a human seat plays on the map screen
      {3, 9, 1, false}, // a computer seat plays
      {3, 9, -1, false},
  };
  // A human at seat 0 and a computer at seat 1 are registered so that the host's playing seat
  // decides the map-screen cases.
  PlayerRecord human{}, computer{};
  human.id = 0;
  human.type = kPlayerHuman;
  computer.id = 1;
  computer.type = kPlayerComputer;
  RegisterPlayer(&human);
  RegisterPlayer(&computer);
  for (const Case& c : cases) {
    OpenGameOfType(c.gameType);
    SetCurrentSetupScreen(c.screen);
    host_.seat = c.playing;
    EXPECT_EQ(On(0) != 0, c.on) << c.gameType << " " << c.screen << " " << c.playing;
  }
  // Indices outside the switch range read as off.
  EXPECT_EQ(On(-1), 0);
  EXPECT_EQ(On(10), 0);
}

// A value left in the list before any key is typed does not survive the first key.
TEST_F(DebugSwitchesTest, TheFirstKeyClearsTheList) {
  list_.value[7] = 5;
  Type("q");
  EXPECT_EQ(On(7), 0);
}

// For switches 0 to 7, the program's table must hold at least four letter bits across all columns
// and some accept bit above bit 0. Switches 8 and 9 hold no letter bits at all.
TEST(ProgramDebugCodesTest, SwitchesZeroToSevenHaveCodesAndEightNineNone) {
  const DebugCodeTable& codes = ProgramDebugCodes();
  for (int i = 0; i < kDebugSwitchCount; ++i) {
    int letters = 0;
    for (int c = 0; c < kDebugCodeColumns; ++c)
      for (int k = 0; k < kDebugMaxCodeLength; ++k) letters += (codes.mask[i][c] >> k) & 1;
    const int accept = codes.mask[i][kDebugAcceptColumn] >> 1;
    if (i < 8) {
      EXPECT_GE(letters, 4) << i;
      EXPECT_NE(accept, 0) << i;
    } else {
      EXPECT_EQ(letters, 0) << i;
    }
  }
}
}  // namespace
