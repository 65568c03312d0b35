/*
 * Reports the least raiders' army size, 6, for every colony, whatever the colony.
 */
#include "rules/native_raids_placeholder.h"

int32_t RaidStrength(Thing* /*colony*/) { return 6; }
