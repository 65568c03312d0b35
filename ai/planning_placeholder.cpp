/*
 * Every pass answers 0, so planning never reports a change.
 */
#include "ai/planning_placeholder.h"

int32_t RunPlanningPass(int32_t /*pass*/) { return 0; }
