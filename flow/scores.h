// The players' scores, the end of a game and the score windows. A score is built from the
// player's economy record: four rows of value and percentage, the turn-time term, the naming
// bonuses and the features held. Integer arithmetic only: the score decides the game's end on
// every machine alike.
#pragma once
#include <cstdint>

#include "engine/surface.h"

struct Window;
struct Button;

// The total score of a player (0 for one that does not exist).
int32_t GetPlayerScore(int32_t player);
// Draws the sheet of a player at (x, y) of the window (nothing without a window) and returns
// the total; the sheet's rectangle goes to area when it is not null.
int32_t DrawScoreSheet(Window* window, int32_t player, int32_t x, int32_t y, Rect* area);
// Ranks the players by score (equal scores by index) and, unless countOnly, draws one line
// each; the index of the leader, -1 when there is no player.
int32_t DrawScoreRanking(Window* window, int32_t x, int32_t y, int32_t countOnly);
// 1 when the turn limit or the winning score is passed (the game phase becomes 1), else 0.
int32_t CheckGameEnd();
// The score button: the final score window once the game is over, else the playing seat's
// sheet in a small window.
int32_t OnScoreButton(Button* button = nullptr, int32_t user = 0);
// The score window of all players (its window id kScoreWindowId); with final the game is over.
constexpr int32_t kScoreWindowId = 31058;
Window* ShowScoreWindow(int32_t final);
