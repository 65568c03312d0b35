// Serial ports and a phone line for in-process modem tests: the four ports on in-memory
// cables of their own (each port's far end alone, until the modem emulator takes its place),
// the emulators' phone directory in the test's scratch directory, no fixed modem number and
// no emulator knobs left from before.
#pragma once
#include <stdlib.h>

#include <string>

#include "platform/serial_modem.h"
#include "platform/serial_port.h"
#include "tests/support/kept_environment.h"

inline void UseModemTestLines(const std::string& scratchDir, const std::string& cablePrefix) {
  ResetSerialMemoryPairs();
  ResetHayesKnobs();
  ::setenv("U5MODEM", (scratchDir + "/phone").c_str(), 1);
  ::unsetenv("U5MODEMNUMBER");
  for (int p = 1; p <= 4; ++p)
    ::setenv(("U5COM" + std::to_string(p)).c_str(), ("mem:" + cablePrefix + std::to_string(p)).c_str(), 1);
}

// The process's serial lines as a test found them, put back when it ends: a fixture that sets
// ports, cables, wire faults, modem knobs or the IPX loopback folder by hand holds one. The
// in-memory cables (with their faults) and the emulators' knobs it made are forgotten, and the
// variables that name the ports, the phone directory, the modem's number and the IPX folder are
// as before.
class KeptSerialLines {
 public:
  ~KeptSerialLines() {
    ResetSerialMemoryPairs();
    ResetHayesKnobs();
  }

 private:
  KeptEnvironment environment_{{"U5COM1", "U5COM2", "U5COM3", "U5COM4", "U5MODEM", "U5MODEMNUMBER", "U5IPX"}};
};
