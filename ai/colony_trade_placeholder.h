// Ship upgrades of a computer-run seat. Until the colony planning spends them, a ship's upgrade
// points stay unspent and nothing is posted.
#pragma once
#include <cstdint>

class Ship;

// 1 when it posted new attributes for the ship; here always 0.
int32_t spendShipUpgradePoints(Ship* ship);
