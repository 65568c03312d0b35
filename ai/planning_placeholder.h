// Stand-in for the planning pass until it exists: no pass changes anything, so the driver goes
// on to the colony step after the first.
#pragma once
#include <cstdint>

// One planning pass over the goal forest (pass 1..31); nonzero when something changed.
int32_t RunPlanningPass(int32_t pass);
