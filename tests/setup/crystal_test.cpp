// The Crystal Lake search: the codec driver's line in the DOS start-up files and its settings
// in the driver's "*.ini" files, all under the directory that U5DOSROOT names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "install/setup/detect.h"
#include "platform/dos_files.h"
#include "tests/setup/setup_harness.h"

using namespace setup;
using setup_test::WriteFile;

namespace {

// Points U5DOSROOT at a "root" directory inside the scratch one, so DOS paths such as "c:\cs\"
// resolve under it. TearDown clears the variable so no later test meets it.
class CrystalLake : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    mkdir("root", 0755);
    setenv("U5DOSROOT", (dir_ + "/root").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("U5DOSROOT");
    ScratchDirTest::TearDown();
  }
  void Put(const std::string& path, const std::string& text) { WriteFile("root/" + path, text); }
};

// The expected result is the driver's directory ending in a backslash, or "" when no line counts.
// It is lowercase when the line names a drive, and "C:" is added when it names none.
TEST_F(CrystalLake, DriverLineInTheStartUpFiles) {
  struct Case {
    const char* name;
    const char* config;    // null: no c:/config.sys
    const char* autoexec;  // null: no c:/autoexec.bat
    const char* dir;
  };
  const Case cases[] = {
      {"device line", "FILES=30\r\nDEVICE=C:\\CS\\CSACMOD.EXE /X\r\n", nullptr, "c:\\cs\\"},
      {"behind REM", "REM DEVICE=C:\\CS\\CSACMOD.EXE\n", nullptr, ""},
      {"behind blanks and rem", "   rem device=c:\\cs\\csacmod.exe\n", nullptr, ""},
      {"behind a colon", ":DEVICE=C:\\CS\\CSACMOD.EXE\n", nullptr, ""},
      {"no backslash, then a good line", "DEVICE=CSACMOD.EXE\nDEVICEHIGH=D:\\SND\\CSACMOD.EXE\n",
       nullptr, "d:\\snd\\"},
      {"no drive letter", "device=\\audio\\csacmod.exe\n", nullptr, "C:\\audio\\"},
      {"after a blank", "LH C:\\CS\\CSACMOD.COM\n", nullptr, "c:\\cs\\"},
      {"autoexec when config has none", "FILES=30\n", "C:\\CRYSTAL\\CSACMOD /I\n", "c:\\crystal\\"},
      {"autoexec not read without config", nullptr, "C:\\CRYSTAL\\CSACMOD /I\n", ""},
      {"config first", "DEVICE=C:\\A\\CSACMOD.EXE\n", "C:\\B\\CSACMOD\n", "c:\\a\\"},
  };
  // Lines behind REM, blanks plus rem, or a leading colon are skipped, and so is a path with no
  // backslash. AUTOEXEC.BAT is searched only when CONFIG.SYS exists but has no driver line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both start-up files are removed before each case, so one case's file cannot answer the next.
    std::remove((dir_ + "/root/CONFIG.SYS").c_str());
    std::remove((dir_ + "/root/AUTOEXEC.BAT").c_str());
    if (c.config) Put("CONFIG.SYS", c.config);
    if (c.autoexec) Put("AUTOEXEC.BAT", c.autoexec);
    EXPECT_EQ(have_crystal_driver(), c.dir);
  }
}

// Finding the driver yields card 0xE200, even with the file named in lowercase. With no settings
// file the port, IRQ and DMA are 0x530, 9 and 1. A [wss] section's Port, IRQ and PDRQ replace
// them, with PDRQ as the DMA.
TEST_F(CrystalLake, FoundDriverGivesTheCardAndDefaults) {
  Put("config.sys", "DEVICE=C:\\CS\\CSACMOD.EXE\n");
  int port = 0, irq = 0, dma = 0;
  EXPECT_EQ(find_other_cards(&port, &irq, &dma), 0xE200);
  EXPECT_EQ(port, 0x530);
  EXPECT_EQ(irq, 9);
  EXPECT_EQ(dma, 1);
  mkdir("root/cs", 0755);
  Put("cs/CWDAUDIO.INI", "[wss]\nPort=0x534\nIRQ=11\nPDRQ=3\n");
  EXPECT_EQ(find_other_cards(&port, &irq, &dma), 0xE200);
  EXPECT_EQ(port, 0x534);
  EXPECT_EQ(irq, 11);
  EXPECT_EQ(dma, 3);
}

// OUTSIDE.INI lies beside the root with port 0x999 and IRQ 5, so any read of it would show. Every
// driver path with "..", even "CS\..\CS", which lands back inside, is expected to read no settings
// and give the 0x530 default.
TEST_F(CrystalLake, PathsThatClimbAboveTheRootReadNothingThere) {
  // Settings files beside the root and inside it: only the inside ones may ever be read.
  WriteFile("OUTSIDE.INI", "[wss]\nPort=0x999\nIRQ=5\nPDRQ=0\n");
  mkdir("root/cs", 0755);
  Put("cs/INSIDE.INI", "[wss]\nPort=0x534\n");
  struct Case {
    const char* name;
    const char* config;
    int port;
  };
  const Case cases[] = {
      {"driver in the root's parent", "DEVICE=C:\\..\\CSACMOD.SYS\n", 0x530},
      {"up and back down", "DEVICE=C:\\CS\\..\\..\\CSACMOD.SYS\n", 0x530},
      {"up inside the root", "DEVICE=C:\\CS\\..\\CS\\CSACMOD.SYS\n", 0x530},
      {"plain folder inside", "DEVICE=C:\\CS\\CSACMOD.SYS\n", 0x534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("CONFIG.SYS", c.config);
    int port = 0, irq = 0, dma = 0;
    EXPECT_EQ(find_other_cards(&port, &irq, &dma), 0xE200);
    EXPECT_EQ(port, c.port);
    EXPECT_NE(irq, 5);
  }
  // For a name that climbs above the root, DosMachinePath gives "" and DosMachineList gives
  // nothing.
  EXPECT_EQ(DosMachinePath("c:\\..\\OUTSIDE.INI"), "");
  EXPECT_EQ(DosMachinePath("c:\\cs\\..\\..\\outside.ini"), "");
  EXPECT_TRUE(DosMachineList("c:\\..\\", "*.ini").empty());
  EXPECT_NE(DosMachinePath("c:\\cs\\inside.ini"), "");
}

// With no start-up file, and then with one but no U5DOSROOT, the search gives 0 and leaves the
// outputs untouched at -5.
TEST_F(CrystalLake, NoRootOrNoConfigGivesNothing) {
  int port = -5, irq = -5, dma = -5;
  EXPECT_EQ(find_other_cards(&port, &irq, &dma), 0);
  Put("config.sys", "DEVICE=C:\\CS\\CSACMOD.EXE\n");
  unsetenv("U5DOSROOT");
  EXPECT_EQ(find_other_cards(&port, &irq, &dma), 0);
  EXPECT_EQ(port, -5);
}

// Section and key match in any case, values are not trimmed, a key followed by blanks does not
// match, and ";" starts a comment. Every ".ini" file in the directory is searched, in name order
// regardless of case.
TEST_F(CrystalLake, IniValues) {
  mkdir("root/CS", 0755);
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;
    const char* section;
    const char* key;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"any case", {{"a.ini", "[Wss]\nport=0x604\n"}}, "WSS", "PORT", "0x604"},
      {"no blanks trimmed", {{"a.ini", "[WSS]\nPORT = 0x604\nIRQ= 7\n"}}, "WSS", "IRQ", " 7"},
      {"key with blanks does not match", {{"a.ini", "[WSS]\nPORT = 0x604\n"}}, "WSS", "PORT", "dflt"},
      {"comment cut", {{"a.ini", "[WSS]\n;PORT=1\nPORT=0x530;the usual\n"}}, "WSS", "PORT", "0x530"},
      {"other section", {{"a.ini", "[SB]\nPORT=0x220\n[WSS]\nIRQ=5\n"}}, "WSS", "PORT", "dflt"},
      {"found in a second file", {{"a.ini", "[MPU]\nPORT=0x330\n"}, {"b.ini", "[WSS]\nPORT=0xE80\n"}},
       "WSS", "PORT", "0xE80"},
      {"a later header ends the file", {{"a.ini", "[WSS]\nIRQ=5\n[SB]\nPORT=0x220\n"}}, "WSS", "PORT",
       "dflt"},
      {"the open section goes on into the next file",
       {{"a.ini", "[WSS]\nIRQ=5\n[SB]\n"}, {"b.ini", "PORT=0x608\n[OTHER]\n"}}, "WSS", "PORT", "0x608"},
      {"sorted name order", {{"B.ini", "[WSS]\nPORT=0x2\n"}, {"a.INI", "[WSS]\nPORT=0x1\n"}}, "WSS",
       "PORT", "0x1"},
      {"only ini files", {{"a.txt", "[WSS]\nPORT=0x9\n"}}, "WSS", "PORT", "dflt"},
      {"CR LF lines", {{"a.ini", "[WSS]\r\nPORT=0x530\r\n"}}, "WSS", "PORT", "0x530"},
  };
  // A header after the wanted section stops the search in that file. The section still stays open
  // into the next file, so b.ini's headerless PORT=0x608 counts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the CS directory, so every file name any case uses is removed first.
    for (const char* f : {"a.ini", "b.ini", "B.ini", "a.INI", "a.txt"})
      std::remove((dir_ + "/root/CS/" + f).c_str());
    for (const auto& [name, text] : c.files) Put(std::string("CS/") + name, text);
    // "dflt" comes back whenever no matching key is found.
    EXPECT_STREQ(INI_find_value("c:\\cs\\", c.section, c.key, "dflt"), c.value);
  }
}

// Each part of a name matches the name on disk in any case, and "/" works like "\". Only drive c:
// maps to the root, and a directory gives "". DosMachineList keeps the directory as given and the
// file's own case.
TEST_F(CrystalLake, DosNamesFindFilesWithoutRegardToCase) {
  mkdir("root/Sub", 0755);
  Put("Sub/File.TXT", "x");
  EXPECT_EQ(DosMachinePath("C:\\SUB\\FILE.TXT"), dir_ + "/root/Sub/File.TXT");
  EXPECT_EQ(DosMachinePath("c:/sub/file.txt"), dir_ + "/root/Sub/File.TXT");
  EXPECT_EQ(DosMachinePath("d:/sub/file.txt"), "");
  EXPECT_EQ(DosMachinePath("c:/sub"), "");  // a directory is no file
  EXPECT_EQ(DosMachineList("c:\\sub\\", "*.txt"), std::vector<std::string>{"c:\\sub\\File.TXT"});
}

}  // namespace
