/*
 * Ship upgrade spending that never spends points and always reports 0.
 */
#include "ai/colony_trade_placeholder.h"

int32_t spendShipUpgradePoints(Ship*) { return 0; }
