// The debug channel: the "Debug" row of the start-up table. `VXDEBUG` (any case) chooses it:
// unset or "FILE" the log file "u5.dbg", "COM1".."COM3" a serial port (accepted; nothing is
// ever sent), "MONO" the log file and the monochrome text screen, "NONE" nothing; any other
// value stops start-up. The game writes nothing to the channel: what remains is the empty log,
// its copy when two machines disagree about a game, and the monochrome screen's dump.
#pragma once
#include <cstdint>

enum DebugChannelKind : int32_t {
  kDebugNone = 0,
  kDebugSerial = 1,
  kDebugLogFile = 2,
  kDebugMono = 3,
};

constexpr char kDebugLogName[] = "u5.dbg";
constexpr char kMonoDumpName[] = "MONO.SAV";
constexpr uint32_t kMonoTextAddress = 0xB0000;  // the adapter's text memory in the first MB
constexpr int kMonoColumns = 80;
constexpr int kMonoRows = 25;
constexpr int kMonoScreenCells = 2048;          // the visible page, 2-byte cells
constexpr uint32_t kMonoHistoryOffset = 4096;   // from the text memory's start
constexpr int kMonoHistoryLines = 350;
constexpr int kMonoHistoryClear = 28672;        // bytes blanked from the history's start

// 0, or 1 after printing "Bogus VXDEBUG: %s\n" for an unknown value. Starts the time base at 0.
int DebugInit();
// Closes the log; channel none.
int DebugShutdown();
// With the log file as channel (not MONO): closes the log, creates the directory, copies the
// log into it and starts the log again empty. Returns 0.
int SaveDebugLog(const char* directory);
// With the monochrome screen as channel: writes its history to "MONO.SAV" and returns 0, or 1
// when that fails; otherwise returns x unchanged.
int SaveMonoScreen(int x);

int32_t DebugChannel();
// The serial port's base address (0 unless the channel is a serial port).
uint16_t DebugSerialBase();
// Writes one line to the channel: the log file (FILE and MONO) and the monochrome history
// (MONO), cut at 79 characters there; nothing on the other channels.
void DebugWriteLine(const char* line);

// The monochrome screen's history lines: the line written next and the top line shown.
void SetMonoHistoryLines(int32_t writeLine, int32_t topLine);
