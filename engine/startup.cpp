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

#include "app/frame.h"
#include "engine/datalib.h"
#include "engine/debug.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "engine/objects.h"
#include "engine/screen.h"
#include "engine/sprite_file.h"
#include "engine/strings.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/options.h"
#include "media/sound.h"
#include "platform/backend.h"
#include "platform/dpmi.h"

// Build stamp shown in the banner.
#ifndef TARVELON_BUILD_DATE
#define TARVELON_BUILD_DATE __DATE__
#endif

const SubsystemEntry kSubsystemTable[kSubsystemCount] = {
    {"Debug", 1, DebugInit, DebugShutdown, nullptr},
    {"Memory", 1, MemoryInit, MemoryShutdown, nullptr},
    {"Options", 0, OptionsInit, OptionsShutdown, nullptr},
    {"Data Library", 1, DataLibraryInit, DataLibraryShutdown, "Data files not found\n"},
    {"Network", 1, NetworkInit, NetClose, nullptr},
    {"Mouse", 1, MouseInit, MouseShutdown, "You need a Mouse\n"},
    {"Sound", 0, SndInit, SndShutdown, nullptr},
    {"Strings", 1, StringsInit, StringsShutdown, nullptr},
    {"Players", 1, PlayersInit, PlayersShutdown, nullptr},
    {"Sprites", 1, SpritesInitEntry, SpritesShutdown, nullptr},
    {"VM Test", 1, VmTestInit, VmTestShutdown, nullptr},
    {"Objects", 1, ObjectsInit, ObjectsShutdown, nullptr},
    {"Font", 1, FontInit, FontShutdown, nullptr},
    {"Screen", 1, ScreenInit, ScreenShutdown, "You need a VESA compatable SVGA display\n"},
    {"Game", 1, GameInit, GameShutdown, nullptr},
};

int32_t gTextMode = 1;
std::atomic<int32_t> gQuitFlag{0};
int32_t gFatalFlag = 0;
std::string gProgramPath;
uint8_t* gLowMemBase = nullptr;
char gBanner[80];

namespace {
const SubsystemEntry* gTable = kSubsystemTable;
int gTableCount = kSubsystemCount;
std::string* gConsoleSink = nullptr;
// The row "Screen": rows before it announce themselves while the text mode lasts.
const char kScreenRowName[] = "Screen";
constexpr uintptr_t kLockPiece = 4096;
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
  gTable = table ? table : kSubsystemTable;
  gTableCount = table ? count : kSubsystemCount;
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
  for (int i = 1; i < argc; ++i) ScanArgument(argv[i]);
  snprintf(gBanner, sizeof gBanner, "Marvendal PC version %s\n", TARVELON_BUILD_DATE);
  ConsolePrintf("%s", gBanner);
  LockProgram();
  PlatformInstallQuitSignals(&gQuitFlag);

  int screenRow = gTableCount;
  for (int i = 0; i < gTableCount; ++i)
    if (std::strcmp(gTable[i].name, kScreenRowName) == 0) screenRow = std::min(screenRow, i);
  for (int i = 0; i < gTableCount; ++i) {
    const SubsystemEntry& row = gTable[i];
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
  for (int i = gTableCount - 1; i >= 0; --i) gTable[i].shutdown();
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
