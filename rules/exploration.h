// Exploring: the cells a seat's units see, with what they find there.
#pragma once
#include <cstdint>

// The handler of command kind 8 (CmdExplore), acting in phase 1:
//   +0 kind 8, +1 player (the seat that sees), +2 stamp, +4 cell x, +5 cell y  (6 bytes)
// Marks the 3 x 3 cells around (x, y) whose coordinates lie in 2..253 as seen by the player,
// counting land cells that no seat had seen, discovering sites and revealing the whole
// footprint of a building found there. A player that is not a seat 0..6 is ignored.
int32_t OnExplore(int32_t phase, uint8_t* record);
