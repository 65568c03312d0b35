// A seat's total score, which the score sheet of the game flow computes. Until it is built the
// score is kept here, 0 unless set.
#pragma once
#include <cstdint>

int32_t GetPlayerScore(int32_t seat);
void SetPlayerScore(int32_t seat, int32_t score);
