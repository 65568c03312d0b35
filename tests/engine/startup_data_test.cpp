// The start-up rows of the file layer run against the generated game directory.
#include <cstring>

#include "engine/debug.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "tests/engine/data_fixture.h"
#include "tests/support/kept_environment.h"

namespace {
const SubsystemEntry kRows[] = {
    {"Debug", 1, DebugInit, DebugShutdown, nullptr},
    {"Memory", 1, MemoryInit, MemoryShutdown, nullptr},
    {"Options", 0, OptionsInit, OptionsShutdown, nullptr},
    {"Data Library", 1, DataLibraryInit, DataLibraryShutdown, "Data files not found\n"},
    {"Strings", 1, StringsInit, StringsShutdown, nullptr},
};
}  // namespace

// The start-up's rows read the data folder U5DATA names and the debug channel VXDEBUG asks for:
// each test puts them back as it found them.
class StartupData : public ScratchDirTest {
  KeptEnvironment kept_{{"U5DATA", "VXDEBUG"}};
};

TEST_F(StartupData, TheRowsGetPastStringsWithTheGeneratedData) {
  UseTestClock();
  ::setenv("U5DATA", GameDir().c_str(), 1);
  ::unsetenv("VXDEBUG");
  SetSubsystemTable(kRows, 5);
  std::string console;
  SetConsoleSink(&console);
  char program[] = "tarvelon";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(Init(1, argv), 0) << console;
  EXPECT_NE(console.find("Options Init ... Failed\n"), std::string::npos);  // no tarvelon.cfg yet
  EXPECT_NE(console.find("Data Library Init ... DataPath is " + GameDir() + "/  ... OK\n"), std::string::npos);
  EXPECT_NE(console.find("Strings Init ... OK\n"), std::string::npos);
  EXPECT_STREQ(GetString(MakeStringId("CO00")), "Gold");
  Shutdown();
  SetConsoleSink(nullptr);
  SetSubsystemTable(nullptr, 0);
  EXPECT_TRUE(PathExists("u5.dbg"));
  EXPECT_TRUE(PathExists(kOptionsFileName));  // written at shutdown since it was missing
}

TEST_F(StartupData, AMissingDataDirectoryStopsStartUp) {
  UseTestClock();
  ::setenv("U5DATA", (dir_ + "/nowhere").c_str(), 1);
  SetSubsystemTable(kRows, 5);
  std::string console;
  SetConsoleSink(&console);
  char program[] = "tarvelon";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(GameMain(1, argv), 1);
  SetConsoleSink(nullptr);
  SetSubsystemTable(nullptr, 0);
  EXPECT_NE(console.find("Failed\n\n\nData files not found\n\n\n"), std::string::npos);
  EXPECT_EQ(console.find("Strings Init"), std::string::npos);
}
