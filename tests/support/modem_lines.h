// Serial ports and a phone line for in-process modem tests: the four ports on in-memory
// cables of their own (each port's far end alone, until the modem emulator takes its place),
// the emulators' phone directory in the test's scratch directory, no fixed modem number and
// no emulator knobs left from before.
#pragma once
#include <stdlib.h>

#include <string>

#include "platform/serial_modem.h"
#include "platform/serial_port.h"

inline void UseModemTestLines(const std::string& scratchDir, const std::string& cablePrefix) {
  ResetSerialMemoryPairs();
  ResetHayesKnobs();
  ::setenv("U5MODEM", (scratchDir + "/phone").c_str(), 1);
  ::unsetenv("U5MODEMNUMBER");
  for (int p = 1; p <= 4; ++p)
    ::setenv(("U5COM" + std::to_string(p)).c_str(), ("mem:" + cablePrefix + std::to_string(p)).c_str(), 1);
}
