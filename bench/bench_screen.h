// Benchmark set-up: the headless screen, started once, with a scratch directory as the
// current directory for fixture files.
#pragma once
#include <unistd.h>

#include <cstdlib>

#include "engine/screen.h"
#include "engine/startup.h"
#include "platform/dpmi.h"

// Starts the screen on first call; later calls do nothing. False the first time it is called.
inline bool StartHeadlessScreen() {
  static bool started = false;
  if (started) return true;
  started = true;
  ::setenv("U5BACKEND", "headless", 1);
  char dir[] = "/tmp/tvbenchXXXXXX";
  if (!::mkdtemp(dir) || ::chdir(dir) != 0) std::abort();
  gLowMemBase = DpmiFirstMegabyte();
  if (ScreenInit() != 0) std::abort();
  return false;
}
