// Unit requests and unit orders: what a request does with a unit offered to it, and how an
// order starts its unit's action and watches it from pass to pass.
#pragma once
#include <cstdint>

class UnitOrder;

// Passes after this one end a move that is still under way.
constexpr int32_t kLastMovePass = 20;
// An explorer's target is chosen anew at most this often until its node is built again.
constexpr int32_t kRetargetMax = 5;

// Watches the order's action; nonzero when something changed. Reads the pass of the latest
// UnitOrder::Think.
int32_t CheckOrderProgress(UnitOrder* order);
// Sends an exploring unit toward an unexplored cell it can reach (by the parity of its node's
// retarget count: a "Move to" there, or its own action again); 1 when one was found. Else the
// answer is 0: an explorer on foot whose order belongs to a standing request of a root goal
// returns into the nearest own colony it can walk to (the order becomes its "Return home");
// any other unit, or one with no such colony, stops for this turn and the order ends.
int32_t RetargetExplorer(UnitOrder* order);
// The game reports that the unit finished its game order: the order is cleared and the unit
// order ends. 1.
int32_t CompleteUnitOrder(UnitOrder* order);
