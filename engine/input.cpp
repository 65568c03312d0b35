// The "Mouse" row and the input step; input arrives with the screen.
#include "engine/input.h"

#include "platform/soundkit.h"

int MouseInit() { return 0; }
int MouseShutdown() { return 0; }
void MouseReset() {}

int InputFrame() {
  SosTimerPump();
  return 0;
}
