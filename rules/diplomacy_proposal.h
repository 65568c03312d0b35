// The seat's own quick treaty proposal to its mother country, as the queue holds it this turn.
#pragma once
#include <cstdint>

// 1 when the queue holds a command 19 of the seat, from the seat to its mother country (the
// player count as the other side); else 0.
int32_t DipFindOwnProposal(int32_t player);
