// Checks that run for a seat: the choice of start positions for a new game and the advisor's
// per-turn checks. The tutorial's and the federation's turn checks are rules
// (rules/seat_turns.h).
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

// Whether the seat owns a colony of at least the level (any level for 0 or less), and a unit of
// the class.
bool OwnsColony(int32_t seat, int32_t minimumLevel);
bool OwnsUnitOfClass(int32_t seat, int32_t unitClass);

// The tutorial's step the seat has reached, as the topic of its report: 149 landed, 150 more
// than two places named, 151 a colony founded, 152 a colony of level 2 or more.
int32_t TutorialStep(int32_t seat);

// The advisor's checks for a human playing seat at the start of its turn: shows the advice
// that fits the scenario's progress. 1 when it showed a text.
int32_t LocalPlayerTurnChecks();
// Set while a text must be shown even if seen; the advisor clears it when it shows one.
extern int32_t gForcedAdvice;
