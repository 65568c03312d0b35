// The enter and leave operations of the screen modes built in flow/: 1 the logos and
// introduction, 2 the start-up and set-up screens, 3 the exit screen. Each issue that builds a
// mode replaces its pair; until then entering a mode installs no callbacks. The calls are
// counted so the mode switch can be checked.
#pragma once
#include <cstdint>

void IntroEnter();
void IntroLeave();
void StartupEnter(int32_t argument);
void StartupLeave();
void ExitEnter();
void ExitLeave();

// How often each enter (index = mode) and leave operation ran, for the tests.
struct ModeCallCounts {
  int32_t enter[6];
  int32_t leave[6];
};
ModeCallCounts& FlowModeCalls();
