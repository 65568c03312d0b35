// Checks that run for a seat: the choice of start positions for a new game and the tutorial's
// and advisor's per-turn checks.
#pragma once
#include <cstdint>

// Attempts at start positions shared by all seats before distances stop counting.
constexpr int32_t kStartSearchBudget = 5000;
constexpr int32_t kStartDistance = 50;         // cells to an earlier European start
constexpr int32_t kNativeStartDistance = 75;   // cells to an earlier native start

// Walks from an edge cell (x, y) in a direction 0..7 (N, NE, E, SE, S, SW, W, NW) across the
// water to a coast. When the coast lies on the seat's side of the map, (x, y) becomes the
// last water cell and the result is 1 if highland lies behind the coast, else 0; otherwise
// the result is 0 and (x, y) stay.
int32_t FindCoastalStart(int32_t* x, int32_t* y, int32_t direction, int32_t native);
// Gives every registered seat a start position (world units, the centre of a water cell by
// a coast), drawing from the main random generator: European seats from the east and south
// edges, native seats from the west and north.
void SearchStartArea();

// The tutorial's checks for a seat, run when its commands are applied and at the end of its
// turn: a seat that has named sites but holds no colony and no settlers gets a new fleet at
// its start (and a computer seat its scenario ships). Other scenarios place their ships.
void CheckPlayerRespawn(int32_t player);
// The end-of-turn form for the tutorial's human seat: a named fleet carrying settlers with a
// lot of 100 gold, 40 wood and 10 crops.
void ResupplyTutorialPlayer(int32_t player);
// In the tutorial, once the human seat has reached its last step, shows it the surroundings of
// the computer seat's colonies (once).
void RevealRivalColonies();
// A native seat under contract joins the federation (feature 12) and the villages' attitudes
// toward it fall around federated villages and its own colonies.
void UpdateNativeFederation(int32_t player);

// The advisor's checks for a human playing seat at the start of its turn: shows the advice
// that fits the scenario's progress. 1 when it showed a text.
int32_t LocalPlayerTurnChecks();
// Set while a text must be shown even if seen; the advisor clears it when it shows one.
extern int32_t gForcedAdvice;
