// Start-up runs the rows of the subsystem table in order and stops at the first required row
// that fails; shutdown runs every row's shutdown, last first, whether or not it started.
// FatalError runs that shutdown once and exits; a fatal error inside it exits at once.
#include "engine/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/frame_step.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "platform/backend.h"
#include "platform/dpmi.h"

// Build stamp shown in the banner.
#ifndef TARVELON_BUILD_DATE
#define TARVELON_BUILD_DATE __DATE__
#endif

int32_t gTextMode = 1;
std::atomic<int32_t> gQuitFlag{0};
int32_t gFatalFlag = 0;
std::string gProgramPath;
uint8_t* gLowMemBase = nullptr;
char gBanner[80];

namespace {
// A table set by SetSubsystemTable; while null, the program's rows from the host run.
const SubsystemEntry* gTable = nullptr;
int gTableCount = 0;
std::string* gConsoleSink = nullptr;
// The row "Screen": rows before it announce themselves while the text mode lasts.
const char kScreenRowName[] = "Screen";
constexpr uintptr_t kLockPiece = 4096;

// The rows that run: those set by SetSubsystemTable, else the program's own.
const SubsystemEntry* Rows(int* count) {
  if (gTable) {
    *count = gTableCount;
    return gTable;
  }
  return EngineHooks().StartupRows(count);
}
}  // namespace

void ConsolePrintf(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (gConsoleSink) {
    gConsoleSink->append(buf);
  } else {
    std::fputs(buf, stdout);
    std::fflush(stdout);
  }
}

void SetConsoleSink(std::string* sink) { gConsoleSink = sink; }

void SetSubsystemTable(const SubsystemEntry* table, int count) {
  gTable = table;
  gTableCount = table ? count : 0;
}

int ScanArgument(const char* arg) {
  CheckNoGovOption(arg);
  return 0;
}

int CallHandler(int (*routine)()) { return routine(); }

int VmTestInit() { return 0; }
int VmTestShutdown() { return 0; }

// Linker-provided bounds of the program's code and static data.
extern "C" char __executable_start, etext, __data_start, end;

namespace {
// Locks [from, to) in pieces of at most 4 KB; returns the first failing result or 0.
int LockRange(uintptr_t from, uintptr_t to) {
  for (uintptr_t p = from; p < to; p += kLockPiece) {
    uintptr_t n = to - p < kLockPiece ? to - p : kLockPiece;
    int r = LockRegion(reinterpret_cast<void*>(p), uint32_t(n));
    if (r != 0) return r;
  }
  return 0;
}
}  // namespace

void LockProgram() {
  int r = LockRange(reinterpret_cast<uintptr_t>(&__executable_start),
                    reinterpret_cast<uintptr_t>(&etext));
  if (r == 0)
    r = LockRange(reinterpret_cast<uintptr_t>(&__data_start), reinterpret_cast<uintptr_t>(&end));
  if (r != 0) {
    ConsolePrintf("\nY4lock failed (1), result=%d\n", r);
    std::fflush(stdout);
    _exit(-1);
  }
}

int Init(int argc, char** argv) {
  gLowMemBase = DpmiFirstMegabyte();
  gProgramPath = argc > 0 && argv[0] ? argv[0] : "";
  // The time base starts again at the debug row: the frame governor starts with it, and only
  // this start's arguments turn it off.
  ResetFrameStep();
  for (int i = 1; i < argc; ++i) ScanArgument(argv[i]);
  snprintf(gBanner, sizeof gBanner, "Marvendal PC version %s\n", TARVELON_BUILD_DATE);
  ConsolePrintf("%s", gBanner);
  LockProgram();
  // A request to quit belongs to the run that got it: a program started again after a quit
  // (or a signal) runs until its own.
  gQuitFlag = 0;
  PlatformInstallQuitSignals(&gQuitFlag);

  int count = 0;
  const SubsystemEntry* rows = Rows(&count);
  int screenRow = count;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(rows[i].name, kScreenRowName) == 0) screenRow = std::min(screenRow, i);
  for (int i = 0; i < count; ++i) {
    const SubsystemEntry& row = rows[i];
    if (gTextMode && i < screenRow) ConsolePrintf("%s Init ... ", row.name);
    int r = row.init();
    if (r != 0) {
      if (gTextMode) {
        ConsolePrintf("Failed\n");
        if (row.message) ConsolePrintf("\n\n%s\n\n", row.message);
      }
      if (row.required) return r;
      continue;
    }
    if (gTextMode) ConsolePrintf("OK\n");
  }
  MouseReset();
  return 0;
}

int Shutdown() {
  int count = 0;
  const SubsystemEntry* rows = Rows(&count);
  for (int i = count - 1; i >= 0; --i) rows[i].shutdown();
  return 0;
}

int RunFrame() {
  GameFrame();
  return gQuitFlag.load();
}

void FatalError(int code, const char* text) {
  if (!gFatalFlag) {
    gFatalFlag = 1;
    Shutdown();
    ConsolePrintf("ERROR %d:%s\n", code, text ? text : "");
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

int GameMain(int argc, char** argv) {
  int status = 0;
  if (Init(argc, argv) == 0) {
    while (RunFrame() == 0) {
    }
  } else {
    status = 1;
  }
  Shutdown();
  return status;
}
