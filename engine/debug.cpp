// The "Debug" row. The channel itself comes with the file layer; the row already starts the
// time base from 0, which the rest of start-up relies on.
#include "engine/debug.h"

#include "engine/timebase.h"

int DebugInit() {
  SetTime(0);
  return 0;
}

int DebugShutdown() { return 0; }
