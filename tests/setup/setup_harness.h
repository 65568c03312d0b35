// Running the setup program in process: a scripted terminal, screen snapshots and goldens.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "install/setup/cfile.h"
#include "install/setup/services.h"
#include "install/setup/setup.h"
#include "install/setup/window.h"
#include "platform/clock.h"
#include "platform/dpmi.h"
#include "platform/ports.h"
#include "platform/soundkit.h"
#include "platform/terminal.h"
#include "platform/vga.h"
#include "tests/support/harness.h"

namespace setup_test {

// The emulated machine's controls that the setup tests turn: refused locks and DOS blocks, the
// sound kit's devices, lists, failures and capture, the codec's mode, a clock that moves at
// every reading and the DOS root of the start-up files. A guard starts them from their
// defaults and puts them back when it goes, so that no test finds what another one set.
class MachineControls {
 public:
  MachineControls() { Reset(); }
  ~MachineControls() { Reset(); }
  MachineControls(const MachineControls&) = delete;
  MachineControls& operator=(const MachineControls&) = delete;

 private:
  static void Reset() {
    DpmiSetAllocFails(false);
    DpmiSetLockResult(0);
    SosTestReset();
    SosCaptureOutput(false);
    PortSetCodecMode(0);
    ClockSetStepOnRead(0);
    unsetenv("U5DOSROOT");
  }
};

// A terminal whose keys come from a script: each wait for input takes the next step. A step
// either hands over bytes (one key) or runs a check at that moment. When the script is used
// up, the program gets no more keys; after a long quiet it is ended (code 99) so that a
// wrong script cannot hang the test.
class ScriptSource : public TerminalSource {
 public:
  struct Step {
    std::string bytes;
    std::function<void()> check;
    std::function<bool()> until;  // the script waits (no keys) until this holds
  };
  int columns = 80;
  int rows = 25;
  std::vector<Step> steps;
  size_t next = 0;
  int quiet = 0;

  void Size(int* c, int* r) override {
    *c = columns;
    *r = rows;
  }
  std::string Next() override {
    for (;;) {
      while (next < steps.size() && steps[next].check) steps[next++].check();
      if (next < steps.size() && steps[next].until) {
        if (!steps[next].until()) {
          if (++quiet > 200000) std::_Exit(98);
          return {};
        }
        ++next;
        continue;
      }
      break;
    }
    if (next < steps.size()) return steps[next++].bytes;
    if (++quiet > 20000) std::_Exit(99);
    return {};
  }
  ScriptSource& Key(const std::string& bytes) {
    steps.push_back({bytes, nullptr, nullptr});
    return *this;
  }
  // A lone Esc: the key and enough quiet for the decoder to tell it from a sequence.
  ScriptSource& Esc() {
    Key("\x1b");
    for (int i = 0; i < 4; ++i) Key("");
    return *this;
  }
  ScriptSource& Up() { return Key("\x1b[A"); }
  ScriptSource& Down() { return Key("\x1b[B"); }
  ScriptSource& Enter() { return Key("\r"); }
  ScriptSource& Check(std::function<void()> f) {
    steps.push_back({"", std::move(f), nullptr});
    return *this;
  }
  // Gives no keys until `f` holds (for waits of unknown length, such as a sound playing).
  ScriptSource& Until(std::function<bool()> f) {
    steps.push_back({"", nullptr, std::move(f)});
    return *this;
  }
};

inline const uint16_t* Cells() {
  return reinterpret_cast<const uint16_t*>(DpmiFirstMegabyte() + kVgaTextAddress);
}
inline uint8_t Char(int x, int y) { return uint8_t(Cells()[y * 80 + x]); }
inline uint8_t Attr(int x, int y) { return uint8_t(Cells()[y * 80 + x] >> 8); }

// The screen as text: 25 rows of characters (UTF-8), a blank line, 25 rows of attributes
// (two hexadecimal digits a cell).
inline std::string ScreenDump() {
  std::string out;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) out += Cp437ToUtf8(Char(x, y));
    out += "\n";
  }
  out += "\n";
  char hex[3];
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      std::snprintf(hex, sizeof hex, "%02x", Attr(x, y));
      out += hex;
    }
    out += "\n";
  }
  return out;
}
// Row y as UTF-8 text.
inline std::string Row(int y) {
  std::string out;
  for (int x = 0; x < 80; ++x) out += Cp437ToUtf8(Char(x, y));
  return out;
}
inline std::string ScreenText() {
  std::string out;
  for (int y = 0; y < 25; ++y) out += Row(y) + "\n";
  return out;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}
inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Adds one line to a log file (checks in the program's child process leave their findings so).
inline void AppendLine(const std::string& path, const std::string& line) {
  std::ofstream f(path, std::ios::binary | std::ios::app);
  f << line << "\n";
}
// The lines of a log file.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares with tests/setup/golden/<name>; TARVELON_UPDATE_GOLDEN=1 rewrites the golden.
inline void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = SourceDir() + "/tests/setup/golden/" + name;
  if (const char* u = std::getenv("TARVELON_UPDATE_GOLDEN"); u && std::string(u) == "1")
    WriteFile(path, actual);
  EXPECT_EQ(actual, ReadFile(path)) << "golden " << path;
}

// A scratch directory as the current one, where the setup program's file layer starts as at
// the start of a run: the archive's index is read anew at the first lookup.
class SetupFiles : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    setup::cfile_init();
  }
};

// A scratch directory that holds what the program needs, on the test clock, with a scripted
// terminal. RunSetup runs the program with the scratch directory as its own.
class SetupProgram : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    // The text screen starts blank, as on a fresh machine, whatever an earlier test left on it.
    std::fill_n(reinterpret_cast<uint16_t*>(DpmiFirstMegabyte() + kVgaTextAddress), 80 * 25,
                uint16_t(0));
    WriteFile("HMIDET.386", "det");
    WriteFile("HMIDRV.386", "drv");
    WriteFile("testdigi.raw", std::string(64, '\0'));
    TerminalSetSource(&script);
  }
  // What a test started in this process ends as the program's end handlers would: the
  // window library, the keyboard handler and the terminal.
  void TearDown() override {
    setup::wdeinit();
    setup::key_close();
    TerminalRestore();
    TerminalSetSource(nullptr);
    ScratchDirTest::TearDown();
  }
  int RunSetup() {
    std::string program = dir_ + "/setup";
    std::vector<char> path(program.begin(), program.end());
    path.push_back(0);
    char* argv[] = {path.data(), nullptr};
    return setup::SetupMain(1, argv);
  }
  // Keeps the screen at this moment in a file of the scratch directory (the program runs in
  // a child process; the test reads the file afterwards).
  std::function<void()> Snapshot(const std::string& name) {
    std::string path = dir_ + "/" + name;
    return [path] { WriteFile(path, ScreenDump()); };
  }
  std::string Snap(const std::string& name) { return ReadFile(dir_ + "/" + name); }
  MachineControls machine_;
  ScriptSource script;
};

}  // namespace setup_test
