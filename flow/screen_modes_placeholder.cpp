/*
 * Counts each enter and leave call of modes 1 to 3 in one shared ModeCallCounts; the operations do
 * nothing else.
 */
#include "flow/screen_modes_placeholder.h"

namespace {
ModeCallCounts gCalls{};
}  // namespace

ModeCallCounts& FlowModeCalls() { return gCalls; }

void IntroEnter() { ++gCalls.enter[1]; }
void IntroLeave() { ++gCalls.leave[1]; }
void StartupEnter(int32_t /*argument*/) { ++gCalls.enter[2]; }
void StartupLeave() { ++gCalls.leave[2]; }
void ExitEnter() { ++gCalls.enter[3]; }
void ExitLeave() { ++gCalls.leave[3]; }
