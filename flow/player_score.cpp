/*
 * Keeps seven seat scores in a zero-initialised file-local array; seats outside 0..6 read as 0 and
 * writes to them are ignored.
 */
#include "flow/player_score.h"

namespace {
constexpr int32_t kScoreSeats = 7;
int32_t gScores[kScoreSeats];
}  // namespace

int32_t GetPlayerScore(int32_t seat) { return seat >= 0 && seat < kScoreSeats ? gScores[seat] : 0; }
void SetPlayerScore(int32_t seat, int32_t score) {
  if (seat >= 0 && seat < kScoreSeats) gScores[seat] = score;
}
