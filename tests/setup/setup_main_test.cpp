// The setup program run in process: its screens, its menus and its ends. The program ends
// through exit, so each run happens in a child process; what the test looks at (screens at
// given moments, the files, the screen and terminal output at the very end) is left in files
// of the scratch directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "install/setup/cfile.h"
#include "install/setup/config.h"
#include "install/setup/services.h"
#include "install/setup/setup.h"
#include "platform/ports.h"
#include "platform/soundkit.h"
#include "tests/setup/setup_harness.h"
#include "tools/writers/hog_writer.h"

using namespace setup;
using namespace setup_test;
using ::testing::ExitedWithCode;

namespace {

// The end handler takes no arguments, so the scratch directory is handed to it through this
// global, set before each run.
std::string gEndDir;
// Runs last at the program's end (registered before the program registers its own): keeps
// the final screen, the terminal output and the current directory.
void DumpAtEnd() {
  WriteFile(gEndDir + "/end.screen", ScreenDump());
  WriteFile(gEndDir + "/end.output", TerminalTestOutput());
  char cwd[4096];
  // A failing getcwd leaves the file empty.
  WriteFile(gEndDir + "/end.cwd", getcwd(cwd, sizeof cwd) ? cwd : "");
}

// The death tests match messages on standard error.
void ToStderr() { dup2(2, 1); }

class SetupMain : public SetupProgram {
 protected:
  // Called inside EXPECT_EXIT, so the handler is registered in the child process only, and the
  // child leaves its files in the scratch directory.
  int Run() {
    gEndDir = dir_;
    std::atexit(DumpAtEnd);
    return RunSetup();
  }
  bool Exists(const std::string& name) {
    struct stat st;
    return stat((dir_ + "/" + name).c_str(), &st) == 0;
  }
  // Row y of a snapshot's characters.
  static std::string SnapRow(const std::string& snap, int y) {
    // Skips y line breaks from the start; the character rows come first in a dump, so y counts
    // character rows.
    size_t pos = 0;
    for (int i = 0; i < y; ++i) pos = snap.find('\n', pos) + 1;
    return snap.substr(pos, snap.find('\n', pos) - pos);
  }
  // The attribute of cell (x, y) of a snapshot.
  static int SnapAttr(const std::string& snap, int x, int y) {
    // Attributes start after the blank line; each attribute row is 80 cells of two hex digits plus
    // its line break, 161 bytes. Cell (21, 5) lies 5 * 161 + 42 bytes in.
    size_t pos = snap.find("\n\n") + 2 + size_t(y) * 161 + size_t(x) * 2;
    return std::stoi(snap.substr(pos, 2), nullptr, 16);
  }
};

// Esc at the start, with nothing changed, ends the program at once; no config file is written.
TEST_F(SetupMain, StartScreenWithoutAConfigFile) {
  script.Check(Snapshot("start")).Esc();
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  ExpectGolden("start_screen.txt", Snap("start"));
  EXPECT_FALSE(Exists("tarvelon.cfg"));
}

TEST_F(SetupMain, StartScreenWithAConfigFile) {
  // A config file with CR LF lines; the start screen must show this card.
  WriteFile("tarvelon.cfg",
            "EnhanceVideo=317\r\nDigiDeviceID=0xe018\r\nDigiPort=0x220\r\nDigiIrq=5\r\n"
            "DigiDma=1\r\nStereoReverse=1\r\nLanguage=0\r\n");
  script.Check(Snapshot("start")).Esc();
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  ExpectGolden("start_screen_sb16.txt", Snap("start"));
}

// Main menu entries stand on rows 5 to 9. Down moves from row 5 to 6; two Ups go from 6 to 5 and
// wrap to 9. A hot key jumps to its entry, "t" to row 7 and "e" to row 9. At column 21 only the
// highlighted row has attribute 0x7F, all others 0x1F, and row 18 shows that entry's description.
TEST_F(SetupMain, MovingAndHotKeysMoveTheHighlightAndTheDescription) {
  script.Down().Check(Snapshot("down")).Up().Up().Check(Snapshot("wrapped"));
  script.Key("t").Check(Snapshot("t")).Key("e").Check(Snapshot("e")).Esc();
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  struct Case {
    const char* snap;
    int row;  // screen row of the highlighted entry
    const char* description;
  } cases[] = {
      {"down", 6, "Select the type of sound card to use for digital Sound."},
      {"wrapped", 9, "Exit the installation program."},
      {"t", 7, "Test the current digital sound card selection."},
      {"e", 9, "Exit the installation program."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snap);
    std::string s = Snap(c.snap);
    ASSERT_FALSE(s.empty());
    for (int row = 5; row <= 9; ++row)
      EXPECT_EQ(SnapAttr(s, 21, row), row == c.row ? 0x7F : 0x1F) << row;
    EXPECT_NE(SnapRow(s, 18).find(c.description), std::string::npos) << SnapRow(s, 18);
  }
}

// The highlight moves from row 5 to the test entry on row 7. Esc then asks the save question,
// because detection changed the settings, and Down, Enter answers "No".
TEST_F(SetupMain, AfterAutoDetectionWithACardTheHighlightIsOnTheTest) {
  // Auto Detect, Continue, Select: the kit's default device becomes the card.
  script.Enter().Enter().Enter().Check(Snapshot("after")).Esc().Down().Enter();  // not saved
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  std::string s = Snap("after");
  EXPECT_EQ(SnapAttr(s, 21, 7), 0x7F);
  EXPECT_EQ(SnapAttr(s, 21, 5), 0x1F);
  EXPECT_NE(SnapRow(s, 18).find("Test the current digital sound card selection."),
            std::string::npos);
  EXPECT_NE(SnapRow(s, 17).find("Description"), std::string::npos);  // shown again
}

TEST_F(SetupMain, EscWithUnchangedSettingsEndsAtOnce) {
  // If the program asked for one more key, this check would end the child with code 3; code 0
  // shows that it ended without asking.
  script.Esc().Check([] { std::_Exit(3); });
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  EXPECT_FALSE(Exists("tarvelon.cfg"));
  std::string end = ReadFile(dir_ + "/end.screen");
  EXPECT_EQ(SnapRow(end, 0).substr(0, 15), "Marvendal Setup");
  EXPECT_EQ(SnapRow(end, 6).substr(0, 25), "Type ./tarvelon to run Ma");
  // The terminal leaves the alternate screen and prints the closing rows as plain lines.
  std::string out = ReadFile(dir_ + "/end.output");
  // The last leave of the alternate screen; 8 is the length of that sequence.
  size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_EQ(out.substr(leave + 8, 17), "Marvendal Setup\r\n");
  EXPECT_NE(out.find("Type ./tarvelon to run Marvendal.\r\n", leave), std::string::npos);
}

TEST_F(SetupMain, SaveQuestion) {
  struct Case {
    const char* name;
    // Each answer adds its keys after the question and returns the exit code the run must give.
    int (*answer)(ScriptSource&);  // returns the expected exit code
    bool written;
  } cases[] = {
      {"yes", [](ScriptSource& s) { s.Enter(); return 0; }, true},
      {"no", [](ScriptSource& s) { s.Down().Enter(); return 0; }, false},
      {"esc from the main loop", [](ScriptSource& s) { s.Esc(); return 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file written by an earlier case would hide a "not written" result.
    std::remove("tarvelon.cfg");
    // The terminal source points at this member, so the script is replaced in place rather than by
    // a new object.
    script = ScriptSource();
    // Marking a change makes Esc ask the question instead of ending at once.
    script.Check([] { config_changed = 1; }).Esc().Check(Snapshot("question"));
    int code = c.answer(script);
    // Reached only if the program asks for a key after the answer; code 3 would then fail the
    // case.
    script.Check([] { std::_Exit(3); });
    EXPECT_EXIT(std::exit(Run()), ExitedWithCode(code), "");
    std::string q = Snap("question");
    EXPECT_NE(SnapRow(q, 13).find("Save changes?"), std::string::npos) << q;
    EXPECT_EQ(Exists("tarvelon.cfg"), c.written);
  }
}

// Asked through the Exit entry, Esc at the question goes back to the menu with Exit still
// highlighted. A second Esc from the menu asks again, and "No" ends the run without saving.
TEST_F(SetupMain, ExitThenEscReturnsToTheMenu) {
  script.Check([] { config_changed = 1; });
  script.Key("e").Enter().Check(Snapshot("question")).Esc().Check(Snapshot("back"));
  script.Esc().Down().Enter();  // Esc again: the question; "No"
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  EXPECT_NE(Snap("question").find("Save changes?"), std::string::npos);
  std::string back = Snap("back");
  EXPECT_EQ(back.find("Save changes?"), std::string::npos);
  EXPECT_EQ(SnapAttr(back, 21, 9), 0x7F);  // still on Exit
  EXPECT_FALSE(Exists("tarvelon.cfg"));
}

TEST_F(SetupMain, MissingDriverFilesEndBeforeAnyWindow) {
  // Both files are rewritten each time, since the previous pass removed one of them.
  for (const char* missing : {"HMIDET.386", "HMIDRV.386"}) {
    SCOPED_TRACE(missing);
    WriteFile("HMIDET.386", "det");
    WriteFile("HMIDRV.386", "drv");
    std::remove(missing);
    EXPECT_EXIT((ToStderr(), std::exit(Run())), ExitedWithCode(1),
                "^\nError: HMIDET.386 and/or HMIDRV.386 drivers are not present in current\n"
                "       directory.\n$");
    std::string end = ReadFile(dir_ + "/end.screen");
    // No ░ cell anywhere, so no window was drawn before the check ended the run.
    EXPECT_EQ(end.find("░"), std::string::npos);
    EXPECT_EQ(end.find("Marvendal"), std::string::npos);  // no closing screen either
    std::string out = ReadFile(dir_ + "/end.output");
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);  // the terminal was given back
  }
}

TEST_F(SetupMain, DriverFilesOnlyInTheArchivePassTheCheckButNotTheKit) {
  // The start's check takes archive members; the kit's detection wants the loose file.
  std::remove("HMIDET.386");
  std::remove("HMIDRV.386");
  HogWriter hog;
  hog.Add("HMIDET.386", {'d'});
  hog.Add("HMIDRV.386", {'d'});
  std::vector<uint8_t> bytes = hog.Build();
  WriteFile("TARVELON.HOG", std::string(bytes.begin(), bytes.end()));
  EXPECT_EXIT((ToStderr(), std::exit(Run())), ExitedWithCode(1),
              "^\nHMI Sound Driver: .*\n$");
}

// What an earlier run in the same process left does not count: its card and its change, and
// the archive's index that it read before the archive held the test sample.
TEST_F(SetupMain, ARunStartsFromTheInitialState) {
  // The child inherits these values from this process, so the run must set them back itself for
  // its start screen to match the golden screen of no card.
  DigiNum = 0xE018;
  PortNum = 0x220;
  IrqNum = DmaNum = 5;
  Config_channels_reversed = 1;
  config_changed = 1;
  std::remove("testdigi.raw");
  // This lookup reads the archive index while no archive exists; the run must read it again to
  // find the sample written next.
  EXPECT_EQ(file_exists("testdigi.raw"), 0);
  HogWriter hog;
  hog.Add("testdigi.raw", std::vector<uint8_t>(64, 0));
  std::vector<uint8_t> bytes = hog.Build();
  WriteFile("TARVELON.HOG", std::string(bytes.begin(), bytes.end()));
  // A matching golden screen also means no box about a missing sample.
  script.Check(Snapshot("start")).Esc().Check([] { std::_Exit(3); });
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  ExpectGolden("start_screen.txt", Snap("start"));
  EXPECT_FALSE(Exists("tarvelon.cfg"));
}

TEST_F(SetupMain, FailingDetectionStartEndsTheProgram) {
  // The sound kit's detection start fails with "driver not found", and the program reports it and
  // ends with code 1.
  SosTestFailCall(SosCall::DetectInit, kSosDriverNotFound);
  EXPECT_EXIT((ToStderr(), std::exit(Run())), ExitedWithCode(1),
              "^\nHMI Sound Driver: Driver Not Found\n$");
}

TEST_F(SetupMain, MissingTestSampleShowsItsBoxOnce) {
  std::remove("testdigi.raw");
  // The box comes before the menu, Enter closes it, and neither the first menu screen nor the one
  // after a move shows it again.
  script.Check(Snapshot("box")).Enter().Check(Snapshot("menu")).Down().Check(Snapshot("later"));
  script.Esc();
  EXPECT_EXIT(std::exit(Run()), ExitedWithCode(0), "");
  EXPECT_NE(Snap("box").find("Cannot load/find digital test sample."), std::string::npos);
  EXPECT_NE(Snap("box").find("Press a key to continue."), std::string::npos);
  EXPECT_EQ(Snap("menu").find("Cannot load"), std::string::npos);
  EXPECT_EQ(Snap("later").find("Cannot load"), std::string::npos);
  // Only the character half of the snapshot is compared with the golden file.
  EXPECT_EQ(Snap("menu").substr(0, Snap("menu").find("\n\n")),
            ReadFile(SourceDir() + "/tests/setup/golden/start_screen.txt")
                .substr(0, Snap("menu").find("\n\n")));
}

// The program refuses these terminals before any exit handler is needed, so it runs in this
// process and its standard error is captured directly.
TEST_F(SetupMain, SmallOrMissingTerminalIsRefused) {
  script.rows = 24;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunSetup(), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("at least 80 x 25; this one is 80 x 24"), std::string::npos) << err;
  TerminalSetSource(nullptr);  // the test's standard input is no terminal
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunSetup(), 1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("needs a terminal"), std::string::npos) << err;
}

// The driver files, the sample and a config file move to game/. The program, started as
// game/setup, works there: it reads that config, shows its card on row 5, writes its config there
// and returns to the scratch directory at the end.
TEST_F(SetupMain, WorksInItsOwnDirectoryAndGoesBack) {
  ASSERT_EQ(mkdir("game", 0755), 0);
  for (const char* f : {"HMIDET.386", "HMIDRV.386", "testdigi.raw"})
    ASSERT_EQ(std::rename(f, (std::string("game/") + f).c_str()), 0);
  WriteFile("game/tarvelon.cfg", "DigiDeviceID=0xe000\r\nDigiPort=0x240\r\n");
  script.Check([] { config_changed = 1; });
  script.Check(Snapshot("start")).Key("e").Enter().Enter();  // Exit, "Yes"
  gEndDir = dir_;
  // Its own runner, since the program path differs from the one RunSetup passes.
  auto run = [this] {
    std::atexit(DumpAtEnd);
    std::string program = dir_ + "/game/setup";
    char* argv[] = {program.data(), nullptr};
    std::exit(setup::SetupMain(1, argv));
  };
  EXPECT_EXIT(run(), ExitedWithCode(0), "");
  EXPECT_NE(SnapRow(Snap("start"), 5).find("Sound Blaster"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ + "/end.cwd"), dir_);
  EXPECT_NE(ReadFile("game/tarvelon.cfg").find("DigiDeviceID=0xe000\r\nDigiPort=0x240\r\n"),
            std::string::npos);
  EXPECT_FALSE(Exists("tarvelon.cfg"));
}

// ---- The dialog routines and the panel, on a screen of their own.

class Dialogs : public SetupProgram {
 protected:
  // The dialog routines are called directly in this process, so the script's checks run here and
  // can fill the test's locals.
  void SetUp() override {
    SetupProgram::SetUp();
    std::string error;
    ASSERT_TRUE(TerminalOpen(&error));
    key_init();
    winit();
  }
  // The box on the screen: the first top-left corner found and its size up to the corners.
  struct Box {
    int column = -1, row = -1, width = 0, height = 0;
  };
  // Looks for the CP437 corners 218 (top left), 191 (top right) and 192 (bottom left). With no
  // box, row and column stay -1 and the size 0.
  static Box FindBox() {
    Box b;
    for (int y = 0; y < 25 && b.row < 0; ++y)
      for (int x = 0; x < 80; ++x)
        if (Char(x, y) == 218) {
          b.column = x;
          b.row = y;
          break;
        }
    if (b.row < 0) return b;
    int x = b.column + 1;
    while (x < 80 && Char(x, b.row) != 191) ++x;
    int y = b.row + 1;
    while (y < 25 && Char(b.column, y) != 192) ++y;
    // Two shadow columns to the right and one shadow row below are counted in the size.
    b.width = x - b.column + 1 + 2;   // with the shadow
    b.height = y - b.row + 1 + 1;
    return b;
  }
};

// Enter returns 0. Esc returns 1 when escape is allowed; when it is not, the box still closes on
// Esc but returns 0. A "^" line is set to the left without its caret, a blank line " " is kept and
// an empty one dropped.
TEST_F(Dialogs, MessageBoxGeometry) {
  struct Case {
    const char* text;
    int column, row, width, height;
    int can_escape;
    const char* key;
    int result;
  } cases[] = {
      {"Hello", 36, 12, 11, 4, 1, "\r", 0},
      {"one\n\ntwo lines", 34, 11, 15, 5, 1, "\x1b", 1},  // the empty line is dropped
      {"^left\n \ncentred text", 33, 11, 18, 6, 0, "\x1b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Box box;
    std::string rows;
    script = ScriptSource();
    script.Check([&] {
      box = FindBox();
      rows = ScreenText();
    });
    if (c.key[0] == 0x1b)
      script.Esc();
    else
      script.Key(c.key);
    EXPECT_EQ(do_info_win(c.text, 15, 4, 1, 1, c.can_escape), c.result);
    EXPECT_EQ(box.column, c.column);
    EXPECT_EQ(box.row, c.row);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, c.height);
    if (std::string(c.text).rfind("^", 0) == 0) {
      // The caret line starts at the box's left edge, padded to the box's inner width.
      EXPECT_NE(rows.find("│left          │"), std::string::npos) << rows;
    }
  }
}

// The third case shows a clamp: row (25 - 14) / 2 = 5 with height 21 would reach row 26, so the
// box moves up to row 4, and its two entries stand on rows 21 and 22.
TEST_F(Dialogs, MenuBoxGeometry) {
  static const char* const items[] = {"Continue with Auto Detection", "Return to Main Menu"};
  struct Case {
    const char* title;
    const char* header;
    int column, row, width, height;
    int firstEntryRow;
  } cases[] = {
      // w = 28 + 2: column (80 - 30) / 2, row (25 - 0) / 2, width 34, height 0 + 2 + 3.
      {nullptr, nullptr, 25, 12, 34, 5, 13},
      {" Please Note! ", "^Auto detection of hardware may cause your computer\n^to lock up.\n \n",
       13, 11, 57, 10, 17},
      // Fourteen header lines: row (25 - 14) / 2 = 5 with height 21 would pass the bottom.
      {nullptr, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn", 25, 4, 34, 21, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "no header");
    Box box;
    std::string rows;
    int entryRow = -1;
    uint8_t belowLast = 0;
    script = ScriptSource();
    script.Check([&] {
      box = FindBox();
      rows = ScreenText();
      // The check runs before Down, so the highlighted row at column 40 is the first entry's.
      for (int y = 0; y < 25; ++y)
        if (Attr(40, y) == 0x7F) entryRow = y;
      // With two entries, two rows below the first one is the bottom border.
      belowLast = Char(box.column, entryRow + 2);
    });
    script.Down().Enter();
    EXPECT_EQ(do_menu(15, 1, c.title, c.header, 2, items, 1, -1), 1);
    EXPECT_EQ(box.column, c.column);
    EXPECT_EQ(box.row, c.row);
    EXPECT_EQ(box.width, c.width);
    EXPECT_EQ(box.height, c.height);
    EXPECT_EQ(entryRow, c.firstEntryRow);
    // The last entry stands right above the bottom border.
    EXPECT_EQ(belowLast, 192);
    if (c.title) {
      EXPECT_NE(rows.find("─ Please Note! ─"), std::string::npos) << rows;
    }
  }
}

// Esc returns -1 only when escape is allowed; otherwise Enter takes the given default entry.
TEST_F(Dialogs, MenuBoxEscAndDefault) {
  static const char* const items[] = {"Yes", "No"};
  script.Esc();
  EXPECT_EQ(do_menu(15, 4, nullptr, "Save changes?", 2, items, 1, -1), -1);
  script = ScriptSource();
  script.Esc().Enter();  // Esc is ignored without can_escape
  EXPECT_EQ(do_menu(15, 4, nullptr, "Save changes?", 2, items, 0, 1), 1);
  // Shift+Esc (code 101h) is no Esc: the menu goes on until Enter.
  script = ScriptSource();
  script.Check([] {
    // The scan bytes of Shift, Esc and their releases are raised on the port, as a keyboard would
    // send them; the empty steps give the program time to read them.
    for (uint8_t b : {0x2A, 0x01, 0x81, 0xAA}) PortRaiseKeyboardByte(b);
  });
  script.Key("").Key("").Enter();
  EXPECT_EQ(do_menu(15, 4, nullptr, "Save changes?", 2, items, 1, -1), 0);
  script = ScriptSource();
  // The hot key moves to "No" without choosing it; Enter does.
  script.Key("N").Enter();  // hot key, then Enter
  EXPECT_EQ(do_menu(15, 4, nullptr, "Save changes?", 2, items, 1, 0), 1);
}

// The panel writes into window 0, opened here at column 42, row 3, 36 by 10. The cells read are
// columns 43 to 74 of rows 5 and 7 to 10, trimmed. An unknown device id shows "Undefined" and
// stars; an IRQ of -1 shows as "*" while a DMA of -1 is printed as -1. "Channels reversed" takes
// row 9 and pushes the star note to row 10.
TEST_F(Dialogs, SoundCardPanel) {
  SysInfoWindow = 0;
  wnd[0] = wopen(42, 3, 36, 10, 15, 1, 1, 1);
  Num_windows = 1;
  display_window(wnd[0]);
  struct Case {
    const char* name;
    int32_t digi;
    int16_t port, irq, dma;
    uint8_t reversed;
    const char* card;
    const char* values;
    const char* row6;
    const char* row7;
  } cases[] = {
      {"no card", 0, 0x220, 5, 1, 0, "None", "*      *     *", "(* means value not required)", ""},
      {"sound blaster 16", 0xE018, 0x220, 5, 1, 0, "Sound Blaster 16/AWE32", "220    5     1", "", ""},
      {"no irq", 0xE00C, 0x530, -1, 0, 0, "Microsoft Sound System", "530    *     0",
       "(* means value not required)", ""},
      {"unknown id", 0x57368, 0x544, 7, 3, 0, "Undefined", "*      *     *",
       "(* means value not required)", ""},
      {"reversed", 0xE001, 0x240, 7, -1, 1, "Sound Blaster Pro", "240    7     -1",
       "(Channels reversed)", ""},
      {"reversed without card", 0, -1, -1, -1, 1, "None", "*      *     *", "(Channels reversed)",
       "(* means value not required)"},
  };
  auto inside = [](int y) {
    std::string r;
    for (int x = 43; x < 75; ++x) r += char(Char(x, y));
    size_t a = r.find_first_not_of(' '), b = r.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : r.substr(a, b - a + 1);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DigiNum = c.digi;
    PortNum = c.port;
    IrqNum = c.irq;
    DmaNum = c.dma;
    Config_channels_reversed = c.reversed;
    PrintSysInfo();
    EXPECT_EQ(inside(5), c.card);
    EXPECT_EQ(inside(7), "Port   IRQ   DMA");
    EXPECT_EQ(inside(8), c.values);
    EXPECT_EQ(inside(9), c.row6);
    EXPECT_EQ(inside(10), c.row7);
  }
  EXPECT_EQ(IsSupported(0xE018), 12);
  EXPECT_EQ(IsSupported(0xE200), 2);
  EXPECT_EQ(IsSupported(0x57368), 0);
  EXPECT_EQ(IsSupported(-1), 0);
  // The window globals are set back so that no later test finds this window.
  wclose(wnd[0]);
  wnd[0] = nullptr;
  Num_windows = 0;
}

}  // namespace

namespace {

// The file layer is started anew, so the archive copied in below is indexed at the first lookup.
class GeneratedFiles : public SetupFiles {};

TEST_F(GeneratedFiles, TestSampleIsHalfASecondChimeInTheArchive) {
  // The sample is an archive member only, read through the setup program's file layer.
  struct stat st;
  EXPECT_NE(stat((GameDir() + "/testdigi.raw").c_str(), &st), 0);
  // The file layer looks for the archive in the current directory.
  WriteFile("TARVELON.HOG", ReadFile(GameDir() + "/TARVELON.HOG"));
  CFILE* f = cfopen("testdigi.raw", "rb");
  ASSERT_NE(f, nullptr);
  std::string raw(size_t(cfilelength(f)), '\0');
  ASSERT_EQ(cfread(raw.data(), 1, int(raw.size()), f), int(raw.size()));
  cfclose(f);
  // 22050 / 2 samples of 2 bytes each, half a second.
  ASSERT_EQ(raw.size(), 22050u / 2 * 2);  // 16-bit mono at 22050 Hz
  int peak = 0, loudEarly = 0, loudLate = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    // Samples are little-endian and signed.
    int v = int16_t(uint16_t(uint8_t(raw[i]) | uint8_t(raw[i + 1]) << 8));
    peak = std::max(peak, std::abs(v));
    // The loudest sample of the first quarter must beat that of the last quarter.
    if (i < raw.size() / 4) loudEarly = std::max(loudEarly, std::abs(v));
    if (i > raw.size() * 3 / 4) loudLate = std::max(loudLate, std::abs(v));
  }
  EXPECT_GT(peak, 8000);
  EXPECT_LT(loudLate, loudEarly);  // it fades
  // The driver files lie loose and in the archive, the same bytes.
  for (const char* name : {"HMIDET.386", "HMIDRV.386"}) {
    std::string loose = ReadFile(GameDir() + "/" + name);
    EXPECT_FALSE(loose.empty());
    int length = 0;
    // The member is read through the returned handle for the returned length; the test closes the
    // handle itself.
    FILE* member = cfile_find_libfile(name, &length);
    ASSERT_NE(member, nullptr) << name;
    std::string bytes(size_t(length), '\0');
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), member), bytes.size());
    std::fclose(member);
    EXPECT_EQ(bytes, loose) << name;
  }
}

TEST_F(GeneratedFiles, ReadmeFilesAreCp437WithShortCrLfLines) {
  const char* const sources[] = {"readme_en.txt", "readme_fr.txt", "readme_de.txt",
                                 "faq_en.txt",    "faq_fr.txt",    "faq_de.txt"};
  const char* const outputs[] = {"readme.txt",   "readme.fre",   "readme.ger",
                                 "tarvelon.faq", "tarvelon.fre", "tarvelon.ger"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(outputs[i]);
    std::string out = ReadFile(GameDir() + "/" + outputs[i]);
    std::string src = ReadFile(SourceDir() + "/data/readme/" + sources[i]);
    ASSERT_GT(out.size(), 500u);
    // Every character had its place in the code page.
    EXPECT_EQ(std::count(out.begin(), out.end(), '?'), std::count(src.begin(), src.end(), '?'));
    size_t pos = 0, lines = 0;
    // Every line, the last included, must end in CR LF and hold at most 79 bytes, the width of one
    // viewer entry.
    while (pos < out.size()) {
      size_t end = out.find("\r\n", pos);
      ASSERT_NE(end, std::string::npos) << "line " << lines << " has no CR LF";
      std::string line = out.substr(pos, end - pos);
      EXPECT_LE(line.size(), 79u) << line;
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
      pos = end + 2;
      ++lines;
    }
  }
  // The French file holds its accents as code page 437 bytes: "é" is 82h.
  EXPECT_NE(ReadFile(GameDir() + "/readme.fre").find('\x82'), std::string::npos);
}

}  // namespace
