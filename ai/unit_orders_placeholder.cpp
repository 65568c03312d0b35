/*
 * Answers 0 for any order without reading it, so no exploring unit gets a new target.
 */
#include "ai/unit_orders_placeholder.h"

int32_t RetargetExplorer(UnitOrder*) { return 0; }
