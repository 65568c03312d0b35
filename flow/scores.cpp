#include "flow/scores.h"

#include "flow/game_flow_placeholder.h"

int32_t GetPlayerScore(int32_t) { return 0; }
int32_t DrawScoreSheet(Window*, int32_t, int32_t, int32_t, Rect*) { return 0; }
int32_t DrawScoreRanking(Window*, int32_t, int32_t, int32_t) { return -1; }
int32_t CheckGameEnd() { return 0; }
int32_t OnScoreButton(Button*, int32_t) {
  ++FlowCalls().scores;
  return 0;
}
Window* ShowScoreWindow(int32_t) { return nullptr; }
