// Benchmark set-up that runs the program itself: its start-up table (without the network,
// sound and player rows) on the headless backend with the generated game directory, in a
// scratch working directory, the frame governor off. Shift is held at start-up, so the
// program starts on the set-up menu.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/startup_table.h"
#include "engine/startup.h"
#include "platform/keyboard.h"

// Starts the program on first call; later calls do nothing.
inline void StartProgramOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  ::setenv("U5BACKEND", "headless", 1);
  ::setenv("U5DATA", TARVELON_GAME_DIR, 1);
  char dir[] = "/tmp/tvbenchXXXXXX";
  if (!::mkdtemp(dir) || ::chdir(dir) != 0) std::abort();
  static std::vector<SubsystemEntry> rows;
  for (const SubsystemEntry& row : kSubsystemTable)
    if (std::strcmp(row.name, "Network") != 0 && std::strcmp(row.name, "Sound") != 0 &&
        std::strcmp(row.name, "Players") != 0)
      rows.push_back(row);
  SetSubsystemTable(rows.data(), int(rows.size()));
  static std::string console;
  SetConsoleSink(&console);
  KbdSetShiftFlags(kShiftRight);
  char program[] = "tarvelon";
  char* argv[] = {program, nullptr};
  if (Init(1, argv) != 0) std::abort();
  KbdSetShiftFlags(0);
  gGovernorOff = 1;
}
