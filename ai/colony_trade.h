// The computer player's ship upgrades and its answers to the agreements proposed to it, used
// beyond the colony planner (the world model spends a ship's points when it finds the ship;
// the goals estimate a troop ship's capacity). The planner's other trade decisions are in
// ai/colony_plan.h.
#pragma once
#include <cstdint>

class Ship;

// Spends the ship's upgrade points, raising the attribute of the smallest weighted value
// (first x 5, capacity x 2, movement x 30, fourth x 30; the first of equals) at a price of 5,
// 2, 3 and 2 points, until the points left do not pay for it. An attribute is never raised
// past 255; one at 255 is passed over. 1 when it spent points and posted the new attributes.
int32_t spendShipUpgradePoints(Ship* ship);
// The capacity that the same rule reaches from (first a0, capacity a1, 0, 0) with the points.
int32_t planShipUpgrade(int32_t capacity, int32_t first, int32_t points);
// Declines every agreement still waiting for the computer player's answer, for the last
// planned colony, telling the proposer with remark 39008 (a tribute demand) or 39001.
void answerAgreementsAI();
