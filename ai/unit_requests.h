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
// retarget count: a "Move to" there, or its own action again); 1 when one was found, else the
// unit stops for this turn, the order ends and the answer is 0.
int32_t RetargetExplorer(UnitOrder* order);
// The game reports that the unit finished its game order: the order is cleared and the unit
// order ends. 1.
int32_t CompleteUnitOrder(UnitOrder* order);
