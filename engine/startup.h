// The program's spine: the start-up that runs the program's table of subsystems, the main
// loop, shutdown in reverse order and the fatal-error exit.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct SubsystemEntry {
  const char* name;
  int32_t required;       // nonzero: a failing init stops start-up
  int (*init)();          // 0 = success
  int (*shutdown)();      // result ignored
  const char* message;    // printed when the init fails, or null
};

// Global state of the spine.
extern int32_t gTextMode;                // start-up messages are printed while set
extern std::atomic<int32_t> gQuitFlag;   // the main loop ends when nonzero
extern int32_t gFatalFlag;               // set by the first FatalError
extern std::string gProgramPath;         // argv[0], for the default data directory
extern uint8_t* gLowMemBase;             // where the first megabyte is seen
extern char gBanner[80];

int Init(int argc, char** argv);
int Shutdown();
int RunFrame();
[[noreturn]] void FatalError(int code, const char* text);
int ScanArgument(const char* arg);
void LockProgram();
int CallHandler(int (*routine)());
int VmTestInit();
int VmTestShutdown();

// The whole program: Init, the main loop, Shutdown. Returns the exit status: 0 after a normal
// quit, 1 when a required subsystem stopped start-up.
int GameMain(int argc, char** argv);

// Text console output (stdout). Tests may divert it into a string.
void ConsolePrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void SetConsoleSink(std::string* sink);

// Replaces the start-up table (tests); null restores the program's own, the rows the program
// installs through the engine's host (engine/host.h).
void SetSubsystemTable(const SubsystemEntry* table, int count);
