/*
 * Plans nothing: RunColonyStep has an empty body.
 */
#include "ai/colony_step_placeholder.h"

void RunColonyStep() {}
