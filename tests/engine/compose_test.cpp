/*
 * Tests ComposeText and xsprintf, a printf-like composer that reads its arguments from a
 * ComposeArg array and also fills %[Name] conversions from named variables set beforehand with
 * SetNamedInt or SetNamedPointer. The table test goes through the helper Compose, which sets the
 * named variables and then composes into a 256-byte buffer. The other tests call xsprintf directly
 * to check how long named variables last, how output is cut to the buffer, and the limits of
 * twenty conversions and twenty names. Named variables are shared state between calls, so the
 * order of calls within a test matters.
 */
#include "engine/compose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// One named variable to set before composing; a non-null text makes it a pointer variable and
// value is then ignored.
struct Named {
  std::string name;
  int32_t value;
  const char* text;  // null: an integer variable
};

ComposeArg I(int32_t v) { return MakeComposeArg(v); }
ComposeArg P(const char* p) { return MakeComposeArg(p); }

// Sets the named variables in order, so a later entry with the same name wins, then composes into
// 256 bytes; no result can pass 255 characters, which is why the long cases expect exactly 255.
std::string Compose(const std::string& format, const std::vector<Named>& named, const std::vector<ComposeArg>& args) {
  for (const Named& n : named) {
    if (n.text)
      SetNamedPointer(n.name.c_str(), n.text);
    else
      SetNamedInt(n.name.c_str(), n.value);
  }
  char buf[256];
  ComposeText(buf, sizeof buf, format.c_str(), args.data(), int(args.size()));
  return buf;
}
}  // namespace

TEST(Compose, Table) {
  const std::string name31(31, 'N'), name32(32, 'N');
  // For example, "positions count named conversions" gives "Anna has 2" because the named %s still
  // uses up argument position 0, so %d reads position 1, the 2.
  struct Case {
    const char* what;
    std::string format;
    std::vector<Named> named;
    std::vector<ComposeArg> args;
    // A 2000-character format is refused with "NULLed" while 1999 characters compose and are cut
    // to 255; huge widths and precisions stop at the buffer instead of padding two billion
    // characters.
    std::string expected;
  } cases[] = {
      {"percent pair", "%d%%", {}, {I(7)}, "7%"},
      {"named integer", "%[Gold]d gold", {{"Gold", 150, nullptr}}, {}, "150 gold"},
      {"unset variable", "%[Gold]d gold", {}, {}, "0 gold"},
      {"numbered repeats an argument", "%s and %[0]s", {}, {P("A")}, "A and A"},
      {"numbered reorders", "%[1]s %[0]s", {}, {P("Anna"), P("Bert")}, "Bert Anna"},
      {"positions count named conversions", "%[PlayerName]s has %d", {{"PlayerName", 0, "Anna"}}, {I(1), I(2)},
       "Anna has 2"},
      {"names keep their case", "%[PLAYERNAME]s", {{"playername", 0, "Anna"}}, {}, "(null)"},
      {"names in two cases are two variables", "%[Gold]d %[GOLD]d",
       {{"Gold", 1, nullptr}, {"GOLD", 2, nullptr}}, {}, "1 2"},
      {"same name twice keeps the later value", "%[Gold]d", {{"Gold", 1, nullptr}, {"Gold", 2, nullptr}}, {}, "2"},
      {"too long a format", std::string(2000, 'a'), {}, {}, "NULLed"},
      {"just short enough", std::string(1999, 'a'), {}, {}, std::string(255, 'a')},
      {"a 32-character bracket is no name", "%[" + name32 + "]s!", {}, {P("A")}, "[" + name32 + "]A!"},
      {"a 31-character name is a name", "%[" + name31 + "]d", {{name31, 9, nullptr}}, {}, "9"},
      {"a 32-character name is not stored", "%[" + name31 + "]d", {{name32, 9, nullptr}}, {}, "0"},
      {"unset variable as text", "<%[Nobody]s>", {}, {}, "<(null)>"},
      {"text over an integer", "<%s>", {}, {I(5)}, "<>"},
      {"integer over a text", "<%d>", {}, {P("five")}, "<0>"},
      {"missing arguments", "<%s|%d|%[7]s>", {}, {P("one")}, "<one|0|>"},
      {"flags, width, precision", "%08lX|%-4d|%+d|%5.2s|%c|%u|%x", {},
       {I(int32_t(0xBEEF)), I(7), I(3), P("abc"), I('Z'), I(-1), I(255)}, "0000BEEF|7   |+3|   ab|Z|4294967295|ff"},
      {"file names", "SCREEN%02d.LBM backup.%d", {}, {I(3), I(12)}, "SCREEN03.LBM backup.12"},
      {"unknown conversion kept, still counted", "%f %d", {}, {I(1), I(2)}, "%f 2"},
      {"trailing percent", "100%", {}, {}, "100%"},
      {"a huge width fills the buffer at once", "%2000000000d", {}, {I(7)}, std::string(255, ' ')},
      {"a huge precision fills the buffer at once", "%.2000000000d", {}, {I(-7)}, "-" + std::string(254, '0')},
      {"a huge left-aligned width", "%-2000000000d|", {}, {I(7)}, "7" + std::string(254, ' ')},
      {"a huge width of a text", "%2000000000.1s", {}, {P("abc")}, std::string(255, ' ')},
      {"a huge precision of a text", "%.2000000000s", {}, {P("abc")}, "abc"},
      {"a width past the largest count", "<%99999999999999999999999d", {}, {I(7)}, "<" + std::string(254, ' ')},
      {"a width that exactly fills the buffer", "%255d", {}, {I(7)}, std::string(254, ' ') + "7"},
      {"a width one short of the buffer", "%254d|", {}, {I(7)}, std::string(253, ' ') + "7|"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compose(c.format, c.named, c.args), c.expected) << c.what;
}

// A composition that is carried out uses up the named variables even when their conversion never
// reaches the output, while a refused format leaves them set for the next call.
TEST(Compose, NamedVariablesLastForOneCallUnlessTheFormatIsTooLong) {
  char buf[64];
  SetNamedInt("Gold", 150);
  xsprintf(buf, "%[Gold]d gold");
  EXPECT_STREQ(buf, "150 gold");
  xsprintf(buf, "%[Gold]d gold");
  EXPECT_STREQ(buf, "0 gold");
  SetNamedInt("Gold", 5);
  xsprintf(buf, std::string(2000, 'a').c_str());
  EXPECT_STREQ(buf, "NULLed");
  // A format that was refused used nothing up: the next composition still sees the variable.
  xsprintf(buf, "%[Gold]d");
  EXPECT_STREQ(buf, "5");
  xsprintf(buf, "%[Gold]d");
  EXPECT_STREQ(buf, "0");
  SetNamedInt("Gold", 6);
  // 1999 letters plus the 8-character conversion make 2007, over the limit, so nothing is composed
  // and Gold survives.
  xsprintf(buf, (std::string(1999, 'a') + "%[Gold]d").c_str());  // 2,007 characters
  EXPECT_STREQ(buf, "NULLed");
  xsprintf(buf, "%[Gold]d");
  EXPECT_STREQ(buf, "6");
  SetNamedInt("Gold", 7);
  // 1991 plus 8 is 1999, short enough; the letters alone overflow the 64-byte buffer, so only 63
  // of them show, yet Gold is used up.
  xsprintf(buf, (std::string(1991, 'a') + "%[Gold]d").c_str());  // 1,999 characters: composed
  EXPECT_STREQ(buf, std::string(63, 'a').c_str());
  xsprintf(buf, "%[Gold]d");
  EXPECT_STREQ(buf, "0");
}

TEST(Compose, OutputIsCutToTheBuffer) {
  char small[8];
  std::memset(small, '#', sizeof small);
  // The result counts the characters written, 7 for an 8-byte buffer, not the length the whole
  // text would have had.
  int n = xsprintf(small, "%s and more", "a long name");
  EXPECT_STREQ(small, "a long ");
  EXPECT_EQ(n, 7);
  char tiny[4];
  // Zero padding is cut like any output: the 4-byte buffer keeps three of the eight characters.
  xsprintf(tiny, "%08d", 5);
  EXPECT_STREQ(tiny, "000");
  char one[1];
  xsprintf(one, "abc");
  EXPECT_STREQ(one, "");
  // With an explicit size of 0 not even a terminator is written, so tiny still holds the earlier
  // "000".
  xsprintf(static_cast<char*>(tiny), 0, "abc");  // no room at all: nothing written
  EXPECT_STREQ(tiny, "000");
}

TEST(Compose, MoreThanTwentyConversionsPrintZero) {
  std::string format;
  for (int i = 0; i < 22; ++i) format += "%d,";
  char buf[256];
  // Twenty-two values are passed but only the first twenty are read; the last two %d print 0, as a
  // missing argument does.
  xsprintf(buf, format.c_str(), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21);
  EXPECT_STREQ(buf, "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,0,0,");
}

TEST(Compose, TwentyNamesAtMost) {
  // Twenty-one names v0 to v20 holding 1 to 21; v19, the twentieth, keeps its 20, while v20 finds
  // no room and reads as unset, 0.
  for (int i = 0; i < 21; ++i) SetNamedInt(("v" + std::to_string(i)).c_str(), i + 1);
  char buf[64];
  xsprintf(buf, "%[v19]d %[v20]d");
  EXPECT_STREQ(buf, "20 0");
}
