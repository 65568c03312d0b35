/*
 * Tests the data library layer: DataLibraryInit loads the MVD*.wad libraries from the data
 * directory or the current one, and VXFOpen hands out numbered handles that read a loose file or a
 * library entry through DataRead, DataSeek, DataTell and DataSize. The DataDirTest fixture points
 * U5DATA at a scratch data directory and shuts the libraries down after each test. Cases cover
 * lookup order, entry bounds, damaged libraries, the data path, FindFile and the fatal errors 300
 * and 301 that end the process.
 */
#include "engine/datalib.h"

#include <unistd.h>

#include "engine/startup.h"
#include "tests/engine/data_fixture.h"

namespace {
// A library with one entry holding the given bytes.
WadWriter LibraryWith(const std::string& name, const std::string& bytes) {
  WadWriter w;
  w.Add(name, bytes);
  return w;
}

// Two entries back to back, so a read that strays out of one lands in the other.
WadWriter TwoEntries() {
  WadWriter w;
  w.Add("FIRST.DAT", "0123456789");
  w.Add("NEXT.DAT", "abcdef");
  return w;
}
}  // namespace

using DataLibrary = DataDirTest;

TEST_F(DataLibrary, LooseFilesWinOverLibrariesWhichServeOnlyRb) {
  struct Case {
    bool looseHere, looseInData;
    const char* mode;
    const char* expected;
  } cases[] = {
      {true, true, "rb", "here"},     {false, true, "rb", "data"},  {true, false, "rb", "here"},
      {false, false, "rb", "library"}, {false, false, "RB", "library"},
      {false, false, "r+b", "<none>"},
  };
  // The library is loaded once while the loose files change per case, so loose files are looked
  // for at each open.
  WriteWad(dataDir_ + "MVD1.wad", LibraryWith("ENGLISH.STR", "library"));
  ASSERT_EQ(DataLibraryInit(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.looseHere ? " here" : "") + (c.looseInData ? " data" : ""));
    ::unlink("ENGLISH.STR");
    ::unlink((dataDir_ + "english.str").c_str());
    if (c.looseHere) WriteText("ENGLISH.STR", "here");
    if (c.looseInData) WriteText(dataDir_ + "english.str", "data");  // found without regard to case
    EXPECT_EQ(ReadThroughHandle("ENGLISH.STR", c.mode), c.expected);
  }
}

TEST_F(DataLibrary, WritingModesNeverOpenALibraryEntry) {
  WriteWad(dataDir_ + "MVD1.wad", LibraryWith("RULES.DAT", "library"));
  ASSERT_EQ(DataLibraryInit(), 0);
  for (const char* mode : {"wb", "wt"}) {
    int h = VXFOpen("RULES.DAT", mode, 1);
    ASSERT_NE(h, 0);
    // A writing mode makes a new, empty loose file here even though the library holds the name.
    EXPECT_EQ(DataSize(h), 0) << mode;  // a new loose file, not the entry
    DataClose(h);
  }
  EXPECT_TRUE(PathExists("RULES.DAT"));
}

TEST_F(DataLibrary, LibrariesLoadInSortedOrderAndTheFirstHoldingANameWins) {
  // Written in reverse order, so the directory's own order would give the wrong answer.
  WriteWad(dataDir_ + "MVDZ.wad", LibraryWith("X.DAT", "from Z"));
  WriteWad(dataDir_ + "mvdb.wad", LibraryWith("X.DAT", "from b"));
  WriteWad(dataDir_ + "MVDA.wad", LibraryWith("Y.DAT", "only A"));
  ASSERT_EQ(DataLibraryInit(), 0);
  EXPECT_EQ(DataLibraryCount(), 3);
  // Libraries load in name order without regard to case, MVDA, mvdb, MVDZ, so X.DAT comes from
  // mvdb, the first holding it.
  EXPECT_EQ(ReadThroughHandle("x.dat"), "from b");
  EXPECT_EQ(ReadThroughHandle("Y.DAT"), "only A");
}

TEST_F(DataLibrary, LibrariesInTheCurrentDirectoryReplaceTheDataDirectorys) {
  WriteWad(dataDir_ + "MVD1.wad", LibraryWith("A.DAT", "data dir"));
  WriteWad("MVD2.wad", LibraryWith("A.DAT", "current dir"));
  ASSERT_EQ(DataLibraryInit(), 0);
  // Once a library turns up in the current directory, the data directory's are not loaded at all.
  EXPECT_EQ(DataLibraryCount(), 1);
  EXPECT_EQ(ReadThroughHandle("A.DAT"), "current dir");
}

TEST_F(DataLibrary, AtMostEightLibrariesAreKept) {
  for (char c = 'A'; c <= 'J'; ++c) WriteWad(dataDir_ + "MVD" + c + ".wad", LibraryWith(std::string(1, c) + ".DAT", "x"));
  std::string console;
  SetConsoleSink(&console);
  EXPECT_EQ(DataLibraryInit(), 0);
  SetConsoleSink(nullptr);
  EXPECT_EQ(DataLibraryCount(), kMaxDataLibraries);
  EXPECT_EQ(ReadThroughHandle("H.DAT"), "x");
  EXPECT_EQ(ReadThroughHandle("I.DAT"), "<none>");
  EXPECT_NE(console.find("ignored"), std::string::npos);
}

TEST_F(DataLibrary, NoLibraryFailsTheRow) {
  std::string console;
  SetConsoleSink(&console);
  EXPECT_EQ(DataLibraryInit(), 1);
  SetConsoleSink(nullptr);
  // With no library at all, Init returns 1 and prints only the data path line.
  EXPECT_EQ(console, "DataPath is " + dataDir_ + "  ... ");
}

TEST_F(DataLibrary, EntryReadsAreClippedToTheEntry) {
  WriteWad(dataDir_ + "MVD1.wad", TwoEntries());
  ASSERT_EQ(DataLibraryInit(), 0);
  int h = VXFOpen("FIRST.DAT", "rb", 0);
  char buf[16] = {};
  EXPECT_EQ(DataRead(buf, 4, h, nullptr), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  DataSeek(h, 8);
  // FIRST.DAT is 10 bytes, so from position 8 a 5-byte read gets the 2 left, never NEXT.DAT's
  // bytes after it.
  EXPECT_EQ(DataRead(buf, 5, h, nullptr), 2);  // only the bytes left, never the next entry's
  EXPECT_EQ(std::string(buf, 2), "89");
  EXPECT_EQ(DataTell(h), 10);
  // At the end a read returns 0 without ending the process, even with a debug name.
  EXPECT_EQ(DataRead(buf, 5, h, "MustNotStop"), 0);  // at the end: nothing, and no failure
  EXPECT_EQ(DataRead(buf, 0, h, "MustNotStop"), 0);
  DataClose(h);
}

TEST_F(DataLibrary, APositionBeforeAnEntryReadsNothingOfItsNeighbours) {
  WriteWad(dataDir_ + "MVD1.wad", TwoEntries());
  ASSERT_EQ(DataLibraryInit(), 0);
  int h = VXFOpen("NEXT.DAT", "rb", 0);
  char buf[8] = {};
  DataSeek(h, -4);
  // A negative position reads nothing rather than the last bytes of FIRST.DAT before it.
  EXPECT_EQ(DataRead(buf, 8, h, nullptr), 0);  // not "6789ab"
  EXPECT_STREQ(buf, "");
  // In the child, stdout goes to stderr so the message can be matched; with a debug name the empty
  // read is fatal 301, and the exit status keeps only its low 8 bits.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        DataRead(buf, 8, h, "Y4Reader");
      },
      ::testing::ExitedWithCode(301 & 0xFF), "ERROR 301:Y4Reader");
  DataSeek(h, 0);
  EXPECT_EQ(DataRead(buf, 8, h, nullptr), 6);
  DataClose(h);
}

// Each library is damaged in one way; it must be refused without reading outside it, and a
// sound library beside it still serves.
TEST_F(DataLibrary, DamagedLibrariesAreSkipped) {
  auto good = LibraryWith("GOOD.DAT", "fine").Build();
  // Writes d little-endian into the first four bytes of a copy of the library.
  auto withDirSize = [](std::vector<uint8_t> b, uint32_t d) {
    b[0] = uint8_t(d), b[1] = uint8_t(d >> 8), b[2] = uint8_t(d >> 16), b[3] = uint8_t(d >> 24);
    return b;
  };
  auto entry = LibraryWith("ENTRY.DAT", "0123456789").Build();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"shorter than its header", {3, 0, 0}},
      {"directory past the end of the file", withDirSize(entry, 5000)},
      {"entry bytes past the end of the file", [&] { auto b = entry; b[9] = 0xFF; return b; }()},
      {"name without its terminator", [&] { auto b = entry; b[b.size() - 11] = 'X'; return withDirSize(b, 8 + 9); }()},
      {"more entries than the directory holds", [&] { auto b = entry; b[4] = 2; return b; }()},
      {"entries but no directory", {0, 0, 0, 0, 1}},
  };
  // Each damaged library alone leaves none loaded and prints "skipped"; then a sound MVD2.wad
  // beside it loads and serves GOOD.DAT, while ENTRY.DAT from the damaged one stays unfound.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(dataDir_ + "MVD1.wad", std::string(c.bytes.begin(), c.bytes.end()));
    ::unlink((dataDir_ + "MVD2.wad").c_str());
    std::string console;
    SetConsoleSink(&console);
    EXPECT_EQ(DataLibraryInit(), 1);
    SetConsoleSink(nullptr);
    EXPECT_NE(console.find("skipped"), std::string::npos);
    DataLibraryShutdown();

    WriteText(dataDir_ + "MVD2.wad", std::string(good.begin(), good.end()));
    SetConsoleSink(&console);
    EXPECT_EQ(DataLibraryInit(), 0);
    SetConsoleSink(nullptr);
    EXPECT_EQ(DataLibraryCount(), 1);
    EXPECT_EQ(ReadThroughHandle("GOOD.DAT"), "fine");
    EXPECT_EQ(ReadThroughHandle("ENTRY.DAT"), "<none>");
    DataLibraryShutdown();
  }
}

TEST(DataPathTest, ComesFromU5DataTrimmedOrTheProgramsDirectory) {
  struct Case {
    const char* u5data;  // null: not set
    const char* program;
    const char* expected;
  } cases[] = {
      {"  /games/tarvelon", "", "/games/tarvelon/"},
      {"/games/tarvelon/ \t", "", "/games/tarvelon/"},
      {"c:\\games\\tv", "", "c:/games/tv/"},
      {nullptr, "/opt/tv/tarvelon", "/opt/tv/"},
      {nullptr, "tarvelon", "./"},
  };
  std::string console;
  SetConsoleSink(&console);
  for (const Case& c : cases) {
    if (c.u5data)
      ::setenv("U5DATA", c.u5data, 1);
    else
      ::unsetenv("U5DATA");
    gProgramPath = c.program;
    // Run only to set DataPath; its result is not checked.
    DataLibraryInit();
    EXPECT_EQ(DataPath, c.expected);
    DataLibraryShutdown();
  }
  SetConsoleSink(nullptr);
  ::unsetenv("U5DATA");
}

TEST_F(DataLibrary, FindFileWalksTheMatchesThenStartsOver) {
  WriteText("b.gu5", "");
  WriteText("A.GU5", "");
  WriteText("other.txt", "");
  ::mkdir("dir.gu5", 0755);  // not a normal file
  char name[64];
  // FindFile gives the matching normal files one per call, sorted without regard to case, skips
  // the directory, returns nonzero when they run out and then starts again; a pattern with no
  // match returns 1.
  EXPECT_EQ(FindFile("*.GU5", name), 0);
  EXPECT_STREQ(name, "A.GU5");
  EXPECT_EQ(FindFile("*.GU5", name), 0);
  EXPECT_STREQ(name, "b.gu5");
  EXPECT_NE(FindFile("*.GU5", name), 0);
  EXPECT_EQ(FindFile("*.GU5", name), 0);
  EXPECT_STREQ(name, "A.GU5");
  EXPECT_EQ(FindFile("data/*.none", name), 1);
}

TEST_F(DataLibrary, ALooseFileWithoutAFreeHandleIsClosedAgain) {
  WriteWad(dataDir_ + "MVD1.wad", LibraryWith("E.DAT", "e"));
  WriteText("LOOSE.DAT", "x");
  ASSERT_EQ(DataLibraryInit(), 0);
  // Takes kDataHandleCount - 1 handles with library entries, which the next open shows is all
  // there are; the loose file then gets no handle, and the unchanged descriptor count shows it was
  // closed again.
  for (int i = 1; i < kDataHandleCount; ++i) ASSERT_NE(VXFOpen("E.DAT", "rb", 1), 0);
  int before = OpenDescriptorCount();
  EXPECT_EQ(VXFOpen("LOOSE.DAT", "rb", 1), 0);
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(DataLibrary, AnUnknownModeGivesNoHandleEvenWhenRequired) {
  // No library exists, so Init returns 1; "rt" gives no handle even with the last argument 0,
  // instead of the fatal error a missing file brings.
  ASSERT_EQ(DataLibraryInit(), 1);
  EXPECT_EQ(VXFOpen("ANY.DAT", "rt", 0), 0);
}

TEST_F(DataLibrary, AMissingRequiredFileIsFatal300) {
  DataLibraryInit();
  // With the last argument 0 the file is required, so a missing one ends the process with code 300
  // and this message.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        VXFOpen("NOPE.DAT", "rb", 0);
      },
      ::testing::ExitedWithCode(300 & 0xFF), "VXFOpen Failure \\(0\\) on file NOPE.DAT No such file");
}

TEST_F(DataLibrary, AShortReadWithADebugNameIsFatal301) {
  WriteText("SHORT.DAT", "abc");
  DataLibraryInit();
  int h = VXFOpen("SHORT.DAT", "rb", 0);
  char buf[8];
  // SHORT.DAT has only 3 bytes, so an 8-byte read with a debug name is fatal 301.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        DataRead(buf, 8, h, "Y4DataLibH");
      },
      ::testing::ExitedWithCode(301 & 0xFF), "ERROR 301:Y4DataLibH");
  DataSeek(h, 0);  // the child shared the file's position
  EXPECT_EQ(DataRead(buf, 8, h, nullptr), 3);  // without a name the read is just short
}
