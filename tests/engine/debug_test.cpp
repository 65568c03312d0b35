/*
 * Tests how the VXDEBUG environment variable picks the debug channel, and what each channel then
 * does with the log file, the log copy, written lines and the monochrome text screen. InitWith
 * sets or removes the variable and catches console output in a string only while DebugInit runs.
 * It then hands back DebugInit's result. TearDown shuts the debug layer down and removes the
 * variable, so each test starts with VXDEBUG unset. Tests that try several modes call
 * DebugShutdown between them, because each DebugInit expects a shut-down layer.
 */
#include "engine/debug.h"

#include <cstring>

#include "engine/startup.h"
#include "engine/timebase.h"
#include "platform/dpmi.h"
#include "tests/engine/data_fixture.h"

class DebugTest : public DataDirTest {
 protected:
  void TearDown() override {
    // Tests that already called DebugShutdown reach this second call as well.
    DebugShutdown();
    ::unsetenv("VXDEBUG");
    DataDirTest::TearDown();
  }
  // A null value removes the variable rather than setting it to an empty one. Without a console
  // argument, the output goes to a local string and is thrown away.
  static int InitWith(const char* value, std::string* console = nullptr) {
    if (value)
      ::setenv("VXDEBUG", value, 1);
    else
      ::unsetenv("VXDEBUG");
    std::string sink;
    SetConsoleSink(console ? console : &sink);
    int r = DebugInit();
    // Taken off again before returning, because the local sink dies when this function returns.
    SetConsoleSink(nullptr);
    return r;
  }
};

// A missing variable means file logging. Case does not matter ("mono", "com1"). COM1 to COM3 give
// their usual port bases. COM4 and unknown words return 1 and leave the channel at None with no
// log.
TEST_F(DebugTest, VxDebugTable) {
  struct Case {
    const char* value;
    int result;
    int32_t channel;
    bool log;
    uint16_t port;
  } cases[] = {
      {nullptr, 0, kDebugLogFile, true, 0}, {"FILE", 0, kDebugLogFile, true, 0},
      {"mono", 0, kDebugMono, true, 0},     {"NONE", 0, kDebugNone, false, 0},
      {"COM2", 0, kDebugSerial, false, 0x2F8}, {"com1", 0, kDebugSerial, false, 0x3F8},
      {"COM3", 0, kDebugSerial, false, 0x2E8}, {"COM4", 1, kDebugNone, false, 0},
      {"garbage", 1, kDebugNone, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    ::unlink(kDebugLogName);
    std::string console;
    EXPECT_EQ(InitWith(c.value, &console), c.result);
    EXPECT_EQ(DebugChannel(), c.channel);
    EXPECT_EQ(DebugSerialBase(), c.port);
    EXPECT_EQ(PathExists(kDebugLogName), c.log);
    if (c.result) {
      // A refused value is echoed to the console exactly as it was given.
      EXPECT_EQ(console, std::string("Bogus VXDEBUG: ") + c.value + "\n");
    }
    DebugShutdown();
    if (c.log) {
      // Init and shutdown alone leave the created log empty.
      EXPECT_EQ(ReadText(kDebugLogName), "");
    }
  }
}

TEST_F(DebugTest, TheTimeBaseStartsAtZero) {
  // The test clock already reads 5,003,000 ms when DebugInit runs, yet Now() is 0 afterwards. So
  // init makes the current clock reading the zero of the time base.
  UseTestClock(5'000'000'000ull);
  AdvanceClockMs(3000);
  ASSERT_EQ(InitWith("NONE"), 0);
  EXPECT_EQ(Now(), 0u);
}

TEST_F(DebugTest, TheLogIsCopiedOnlyInFileMode) {
  for (const char* mode : {"FILE", "MONO", "NONE"}) {
    SCOPED_TRACE(mode);
    std::string dir = std::string("CRC_") + mode;
    ASSERT_EQ(InitWith(mode), 0);
    EXPECT_EQ(SaveDebugLog(dir.c_str()), 0);
    bool copied = PathExists(dir + "/" + kDebugLogName);
    EXPECT_EQ(copied, std::string(mode) == "FILE");
    if (copied) {
      // After copying the log, the layer has a log in the working directory again, ready for
      // further lines.
      EXPECT_TRUE(PathExists(kDebugLogName));  // started again
    }
    DebugShutdown();
  }
}

TEST_F(DebugTest, MonoScreenDump) {
  DataLibraryInit();
  ASSERT_EQ(InitWith("NONE"), 0);
  // With no monochrome screen, the call writes no file and returns the value it was given.
  EXPECT_EQ(SaveMonoScreen(7), 7);
  EXPECT_FALSE(PathExists(kMonoDumpName));
  DebugShutdown();

  ASSERT_EQ(InitWith("MONO"), 0);
  const std::string header = "----------- MONO SCREEN DUMP ----------\n";
  EXPECT_EQ(SaveMonoScreen(7), 0);
  EXPECT_EQ(ReadText(kMonoDumpName), header);

  // History lines come out right-trimmed, starting 25 lines after the top line, wrapping.
  uint8_t* history = DpmiFirstMegabyte() + kMonoTextAddress + kMonoHistoryOffset;
  std::memcpy(history + 349 * kMonoColumns, "last line   ", 12);
  std::memcpy(history + 0 * kMonoColumns, "first line", 10);
  std::memcpy(history + 30 * kMonoColumns, "line thirty", 11);
  SetMonoHistoryLines(0, 10);  // the dump starts at line 35
  EXPECT_EQ(SaveMonoScreen(7), 0);
  EXPECT_EQ(ReadText(kMonoDumpName), header + "last line\nfirst line\nline thirty\n");
  // The second value lowered by kMonoHistoryLines names the same start, so it is taken modulo the
  // ring length.
  SetMonoHistoryLines(-1, 10 - kMonoHistoryLines);  // the same lines, counted from below
  EXPECT_EQ(SaveMonoScreen(7), 0);
  EXPECT_EQ(ReadText(kMonoDumpName), header + "last line\nfirst line\nline thirty\n");
}

TEST_F(DebugTest, TheLogGoesIntoTheDirectoryWhateverItsCase) {
  ::mkdir("crc", 0755);
  ASSERT_EQ(InitWith("FILE"), 0);
  EXPECT_EQ(SaveDebugLog("CRC"), 0);
  EXPECT_TRUE(PathExists(std::string("crc/") + kDebugLogName));
  // The existing lower-case directory is found, and no upper-case one is created beside it.
  EXPECT_FALSE(PathExists("CRC"));
}

TEST_F(DebugTest, MonoClearsTheScreen) {
  uint8_t* screen = DpmiFirstMegabyte() + kMonoTextAddress;
  std::memset(screen, 'x', 4096);
  ASSERT_EQ(InitWith("MONO"), 0);
  EXPECT_EQ(screen[0], ' ');
  EXPECT_EQ(screen[1], 7);
  // Each cell is two bytes, a character and an attribute; after init the last attribute byte is 7
  // too, so the whole screen was cleared.
  EXPECT_EQ(screen[2 * kMonoScreenCells - 1], 7);
}

// A line goes to the log on FILE and MONO, and into the monochrome history on MONO only.
TEST_F(DebugTest, LinesGoToTheLogAndTheMonochromeHistory) {
  DataLibraryInit();
  ASSERT_EQ(InitWith("NONE"), 0);
  DebugWriteLine("nowhere");
  DebugShutdown();

  ASSERT_EQ(InitWith("FILE"), 0);
  DebugWriteLine("one");
  DebugWriteLine("two");
  DebugShutdown();
  EXPECT_EQ(ReadText(kDebugLogName), "one\ntwo\n");

  ASSERT_EQ(InitWith("MONO"), 0);
  // The next line lands on row 349, and the line after it wraps round to row 0.
  SetMonoHistoryLines(349, 0);
  const std::string longLine(100, 'x');
  DebugWriteLine("wrapped");
  DebugWriteLine(longLine.c_str());
  const uint8_t* history = DpmiFirstMegabyte() + kMonoTextAddress + kMonoHistoryOffset;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(history + 349 * kMonoColumns), 7), "wrapped");
  // The 100-character line fills only 79 columns of its row and leaves a blank in the last one,
  // while the log at the end keeps the whole line.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(history), kMonoColumns), std::string(79, 'x') + " ");
  DebugShutdown();
  EXPECT_EQ(ReadText(kDebugLogName), "wrapped\n" + longLine + "\n");
}
