// The readme viewer: the entries it makes of a file, and the viewer run from the main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "install/setup/readme.h"
#include "install/setup/setup.h"
#include "tests/setup/setup_harness.h"

using namespace setup;
using namespace setup_test;
using ::testing::ExitedWithCode;

namespace {

// Each test runs in its own scratch directory as the current one, so the relative names written
// below ("f.txt", "readme.txt") land there.
class ReadmeLines : public ScratchDirTest {};

// Entries are at most 79 characters: a 100-character line becomes 79 + 21. Each line break ends an
// entry, so a final break leaves one empty entry and an empty file gives a single empty entry. A
// line of exactly 79 fills an entry, so its break adds an empty one before the final one ({79, 0,
// 0}). CR is dropped only before LF; a lone CR stays as a character, so "a\rb" is 3 long.
TEST_F(ReadmeLines, EntriesOfAFile) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<size_t> sizes;  // of the entries
  };
  const std::vector<Case> cases = {
      {"long line", std::string(100, 'x'), {79, 21}},
      {"final line break", "ab\ncd\n", {2, 2, 0}},
      {"empty file", "", {0}},
      {"exactly 79 then a break", std::string(79, 'y') + "\n", {79, 0, 0}},
      {"CR LF", "one\r\ntwo\r\n", {3, 3, 0}},
      {"lone CR stays", "a\rb\n", {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("f.txt", c.bytes);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadViewerLines("f.txt", &lines));
    std::vector<size_t> sizes;
    for (const std::string& l : lines) {
      sizes.push_back(l.size());
      // No entry may keep the line break itself.
      EXPECT_EQ(l.find('\n'), std::string::npos);
    }
    EXPECT_EQ(sizes, c.sizes);
  }
  // The sizes alone cannot tell a dropped CR from a dropped letter, so the CR LF case is checked
  // by content too.
  WriteFile("f.txt", "one\r\ntwo\r\n");
  std::vector<std::string> lines;
  // The return value is not checked here because the table above already read this same file.
  ReadViewerLines("f.txt", &lines);
  EXPECT_EQ(lines[1], "two");
}

TEST_F(ReadmeLines, LongFileKeepsFiveThousandEntries) {
  std::string text;
  for (int i = 0; i < 5001; ++i) text += "line " + std::to_string(i) + "\n";
  WriteFile("f.txt", text);
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadViewerLines("f.txt", &lines));
  ASSERT_EQ(lines.size(), 5000u);
  EXPECT_EQ(lines.back(), "line 4999");
  // A missing file reports false; the vector from the last read is reused, so only the return
  // value is checked.
  EXPECT_FALSE(ReadViewerLines("missing.txt", &lines));
}

// The viewer from the main menu ("View README file").
class Viewer : public SetupProgram {
 protected:
  // Checks run in the program's child process, so findings go to a log file that the test reads
  // after the child ends.
  void Log(const std::string& line) { AppendLine(dir_ + "/log", line); }
  // Logs the top text line, the percentage on the bottom border and the help line.
  std::function<void()> State() {
    // The text's first row sits at screen row 1 from column 1, the percentage on row 22 at columns
    // 70 to 75, the help text on row 24.
    return [this] {
      auto row = [](int y, int x0, int n) {
        std::string out;
        for (int x = x0; x < x0 + n; ++x) out += char(Char(x, y));
        return out;
      };
      std::string top = row(1, 1, 20), border = row(22, 70, 6), help = row(24, 0, 80);
      auto trim = [](std::string s) {
        // Strips blanks and the 0xCD bytes drawn around the percentage; an all-blank row gives an
        // empty string.
        size_t a = s.find_first_not_of(" \xCD"), b = s.find_last_not_of(" \xCD");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
      };
      Log(trim(top) + "|" + trim(border) + "|" + trim(help));
    };
  }
  // The program runs inside a death test, which must end with code 0; the log is read back in the
  // parent.
  std::vector<std::string> Run() {
    EXPECT_EXIT(std::exit(RunSetup()), ExitedWithCode(0), "");
    return ReadLines(dir_ + "/log");
  }
  // Three Downs from the first menu entry reach the fourth, the viewer's entry; Enter opens it.
  ScriptSource& Open() { return script.Down().Down().Down().Enter(); }
  // Each character is its own script step, as if typed one key at a time.
  void Type(const std::string& text) {
    for (char c : text) script.Key(std::string(1, c));
  }
};

// Three entries fit on one page, so Down and PgDn (ESC [ 6 ~) change nothing and the help line
// offers only Esc.
TEST_F(Viewer, ShortFileShowsOnlyEscAndIgnoresTheArrows) {
  WriteFile("readme.txt", "first\nsecond\nthird\n");
  // The first Esc closes the viewer and the third check sees the menu; the second Esc ends the
  // program.
  Open().Check(State()).Down().Key("\x1b[6~").Check(State()).Esc().Check(State()).Esc();
  std::vector<std::string> log = Run();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "first|100%|ESC to quit");
  EXPECT_EQ(log[1], log[0]);
  EXPECT_EQ(log[2].find("first"), std::string::npos);  // back at the menu
}

// 200 entries with no final break, so no empty entry is added. A page shows 21 entries and the
// percentage is (top + 21) * 100 / 200, truncated: top 0 gives 10%, 158 gives 89%, 21 gives 21%,
// 20 gives 20% and 18 gives 19%. End puts entry 179 on top (179 + 21 = 200), and Down there stays
// put.
TEST_F(Viewer, PagingAndPercentage) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "entry " + std::to_string(i) + (i < 199 ? "\n" : "");
  WriteFile("readme.txt", text);
  Open().Check(State());
  script.Key("\x1b[F").Check(State()).Down().Check(State());            // End, Down
  script.Key("\x1b[5~").Check(State()).Key("\x1b[H").Check(State());    // PgUp, Home
  script.Key("\x1b[6~").Check(State()).Up().Check(State()).Up().Up().Check(State());
  script.Esc().Esc();
  const std::string help = "Cursor keys to move, / to search, ESC to quit";
  EXPECT_EQ(Run(), (std::vector<std::string>{
                       "entry 0|10%|" + help, "entry 179|100%|" + help,
                       "entry 179|100%|" + help, "entry 158|89%|" + help,
                       "entry 0|10%|" + help, "entry 21|21%|" + help, "entry 20|20%|" + help,
                       "entry 18|19%|" + help}));
}

TEST_F(Viewer, Search) {
  std::string text = "The Alpha line on top\n";
  for (int i = 1; i < 60; ++i) {
    if (i == 10) text += "an alpha in lower case\n";
    else if (i == 20) text += "ALPHA again\n";
    else if (i == 55) text += "zebra near the end\n";
    else text += "filler " + std::to_string(i) + "\n";
  }
  WriteFile("readme.txt", text);
  Open();
  script.Key("/");
  Type("ALPHA");
  script.Enter().Check(State());               // a capital search finds mixed case
  // An empty search text reuses the previous one and searches on from the line below the top.
  script.Key("/").Enter().Check(State());      // the same text again: the next match
  // The search from "ALPHA again" finds nothing further: a box says so, Enter closes it, and the
  // view is unchanged.
  script.Key("/").Enter()                       // no further match below the top line
      .Check([this] { Log(ScreenText().find("String not found.") != std::string::npos ? "nf" : "?"); })
      .Enter().Check(State());
  script.Key("/");
  Type("zebra");
  script.Enter().Check(State());               // a match on the last page shows that page
  // Esc while typing discards the search text and leaves the view where it was.
  script.Key("/").Key("q").Esc().Check(State()); // Esc cancels
  script.Esc().Esc();
  const std::string help = "Cursor keys to move, / to search, ESC to quit";
  EXPECT_EQ(Run(), (std::vector<std::string>{
                       "an alpha in lower ca|50%|" + help, "ALPHA again|67%|" + help, "nf",
                       "ALPHA again|67%|" + help, "filler 40|100%|" + help,
                       "filler 40|100%|" + help}));
}

// A search text pasted in one burst, more keys than the keyboard buffer holds (every capital
// comes with its Shift): each key still arrives, the Enter after them too.
TEST_F(Viewer, PastedSearchTextArrivesWhole) {
  std::string text;
  for (int i = 0; i < 60; ++i)
    text += i == 30 ? "6. Network, modem and e-mail games\n" : "filler " + std::to_string(i) + "\n";
  WriteFile("readme.txt", text);
  Open();
  script.Key("/").Key("AND E-MAIL GAMES\r").Check(State()).Esc().Esc();
  std::vector<std::string> log = Run();
  ASSERT_EQ(log.size(), 1u);
  // 20 characters of the top line plus the separator.
  EXPECT_EQ(log[0].substr(0, 21), "6. Network, modem an|");
}

// The search starts below the top line, so a text found only in the top line is reported as not
// found and the view stays.
TEST_F(Viewer, MatchOnlyInTheTopLineIsNotFound) {
  // One text line followed by 40 empty lines.
  WriteFile("readme.txt", "unique word here\n" + std::string(40, '\n'));
  Open();
  script.Key("/");
  Type("unique");
  script.Enter()
      .Check([this] { Log(ScreenText().find("String not found.") != std::string::npos ? "nf" : "?"); })
      .Enter().Check(State()).Esc().Esc();
  std::vector<std::string> log = Run();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "nf");
  EXPECT_EQ(log[1].substr(0, 17), "unique word here|");
}

// With no readme.txt, Enter on the viewer's entry leaves the menu on screen, and the single Esc
// ends the unchanged program.
TEST_F(Viewer, MissingFileDoesNothing) {
  Open().Check([this] {
    Log(ScreenText().find("ESC to quit") != std::string::npos ? "viewer" : "menu");
  }).Esc();
  EXPECT_EQ(Run(), std::vector<std::string>{"menu"});
}

}  // namespace
