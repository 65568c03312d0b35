// Military training: every seat has seven skills, a first and a second for each of the unit
// classes 3 (infantry), 4 (artillery) and 5 (cavalry) and one for ships (class 6), each with a
// level and a store of points (PlayerEconomy::skillLevel and skillPoints, in that order:
// first skills 0..2, second skills 3..5, ship skill 6). Training buildings turn their colony's
// gold into points once per turn; points turn into levels against a threshold that grows with
// the level.
//
// The getters take the seat and the class: 3, 4 or 5 for the first and second skills, 6 for
// the ship skill; any other class gives 0.
#pragma once
#include <cstdint>

int32_t GetTrainingLevelA(int32_t player, int32_t unitClass);
int32_t GetTrainingPointsA(int32_t player, int32_t unitClass);
int32_t GetTrainingLevelB(int32_t player, int32_t unitClass);
int32_t GetTrainingPointsB(int32_t player, int32_t unitClass);
int32_t GetShipTrainingLevel(int32_t player, int32_t unitClass);
int32_t GetShipTrainingPoints(int32_t player, int32_t unitClass);

// The points that raise a skill to the level (0 for level 0 and below; the class plays no
// part). The second skill's thresholds are halved for a seat holding feature key 3.
int32_t TrainingThresholdA(int32_t player, int32_t unitClass, int32_t level);
int32_t TrainingThresholdB(int32_t player, int32_t unitClass, int32_t level);
int32_t ShipTrainingThreshold(int32_t player, int32_t unitClass, int32_t level);
// The threshold of the skill's next level.
int32_t NextTrainingThresholdA(int32_t player, int32_t unitClass);
int32_t NextTrainingThresholdB(int32_t player, int32_t unitClass);
int32_t NextShipTrainingThreshold(int32_t player, int32_t unitClass);

// The per-turn investment of every training building, in thing-list order.
void InvestInTraining();
