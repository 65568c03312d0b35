// The channel is chosen once at start-up. The serial port is only remembered: nothing is ever
// sent, so no port set-up is needed here. The monochrome screen lives in the emulated first
// megabyte: the visible page at 0xB0000 and, 4 KB further on, a history of 350 lines of 80
// characters, which SaveMonoScreen dumps starting 25 lines after the top line.
#include "engine/debug.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/dos_name.h"
#include "engine/handle_file.h"
#include "engine/startup.h"
#include "engine/stream.h"
#include "engine/timebase.h"
#include "platform/dpmi.h"

namespace {
const char kDebugVariable[] = "VXDEBUG";
const char kMonoHeader[] = "----------- MONO SCREEN DUMP ----------\n";
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kNormalAttribute = 7;
constexpr mode_t kDirectoryMode = 0755;

struct SerialPortName {
  const char* name;
  uint16_t base;
};
constexpr SerialPortName kSerialPorts[] = {{"COM1", 0x3F8}, {"COM2", 0x2F8}, {"COM3", 0x2E8}};

int32_t gKind = kDebugNone;
uint16_t gSerialBase = 0;
int gLogFd = 0;  // 0 or less: no log
int32_t gMonoWriteLine = 0;
int32_t gMonoTopLine = 0;

uint8_t* MonoMemory() {
  uint8_t* low = gLowMemBase ? gLowMemBase : DpmiFirstMegabyte();
  return low + kMonoTextAddress;
}

uint8_t* MonoHistory() { return MonoMemory() + kMonoHistoryOffset; }

// A line number wrapped into the history, negative ones included.
int32_t HistoryLine(int32_t line) { return (line % kMonoHistoryLines + kMonoHistoryLines) % kMonoHistoryLines; }

void OpenLog() { gLogFd = FileOpen(kDebugLogName, kFileWrite); }

void CloseLog() {
  if (gLogFd > 0) FileClose(gLogFd);
  gLogFd = 0;
}

// Blanks the history and the visible page, which then shows the (blank) history from line 0.
void ClearMonoScreen() {
  uint8_t* screen = MonoMemory();
  uint8_t* history = MonoHistory();
  for (int i = 0; i < kMonoHistoryClear; ++i) history[i] = kBlank;
  for (int i = 0; i < kMonoScreenCells; ++i) {
    screen[i * 2] = kBlank;
    screen[i * 2 + 1] = kNormalAttribute;
  }
  gMonoWriteLine = 0;
  gMonoTopLine = 0;
}
}  // namespace

int DebugInit() {
  const char* value = std::getenv(kDebugVariable);
  gKind = kDebugNone;
  gSerialBase = 0;
  gLogFd = 0;
  if (!value || strcasecmp(value, "FILE") == 0) {
    gKind = kDebugLogFile;
    OpenLog();
  } else if (strcasecmp(value, "MONO") == 0) {
    gKind = kDebugMono;
    OpenLog();
    ClearMonoScreen();
  } else if (strcasecmp(value, "NONE") == 0) {
    gKind = kDebugNone;
  } else {
    for (const SerialPortName& port : kSerialPorts)
      if (strcasecmp(value, port.name) == 0) {
        gKind = kDebugSerial;
        gSerialBase = port.base;
      }
    if (gKind != kDebugSerial) {
      ConsolePrintf("Bogus VXDEBUG: %s\n", value);
      return 1;
    }
  }
  SetTime(0);
  return 0;
}

int DebugShutdown() {
  CloseLog();
  gKind = kDebugNone;
  gSerialBase = 0;
  return 0;
}

int SaveDebugLog(const char* directory) {
  if (gKind != kDebugLogFile) return 0;
  CloseLog();
  std::string realDirectory = DosResolve(directory);
  ::mkdir(realDirectory.c_str(), kDirectoryMode);  // it may exist already
  if (FileExists(kDebugLogName)) {
    std::string target = realDirectory + "/" + kDebugLogName;
    FileCopy(kDebugLogName, target.c_str());
  }
  OpenLog();
  return 0;
}

int SaveMonoScreen(int x) {
  if (gKind != kDebugMono) return x;
  Stream* s = StreamOpen(kMonoDumpName, "wt", 0, 1);
  if (!s) return 1;
  StreamWrite(s, kMonoHeader, int32_t(sizeof kMonoHeader - 1), NoDebugName);
  const uint8_t* history = MonoHistory();
  for (int i = 0; i < kMonoHistoryLines; ++i) {
    const uint8_t* line = history + ((gMonoTopLine + kMonoRows + i) % kMonoHistoryLines) * kMonoColumns;
    int n = kMonoColumns;
    while (n > 0 && line[n - 1] <= kBlank) --n;
    if (n == 0) continue;
    StreamWrite(s, line, n, NoDebugName);
    StreamWrite(s, "\n", 1, NoDebugName);
  }
  StreamClose(s);
  return 0;
}

void DebugWriteLine(const char* line) {
  if (!line || (gKind != kDebugLogFile && gKind != kDebugMono)) return;
  int32_t n = int32_t(std::strlen(line));
  if (gLogFd > 0) {
    FileWrite(gLogFd, line, n);
    FileWrite(gLogFd, "\n", 1);
  }
  if (gKind != kDebugMono) return;
  uint8_t* row = MonoHistory() + HistoryLine(gMonoWriteLine) * kMonoColumns;
  for (int i = 0; i < kMonoColumns; ++i) row[i] = i < n && i < kMonoColumns - 1 ? uint8_t(line[i]) : kBlank;
  gMonoWriteLine = HistoryLine(gMonoWriteLine + 1);
}

int32_t DebugChannel() { return gKind; }
uint16_t DebugSerialBase() { return gSerialBase; }

void SetMonoHistoryLines(int32_t writeLine, int32_t topLine) {
  gMonoWriteLine = HistoryLine(writeLine);
  gMonoTopLine = HistoryLine(topLine);
}
