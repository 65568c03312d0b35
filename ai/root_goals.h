// The forest of the seat being played and the request list of the planning pass.
//
// RootGoals owns the root goals (destroying the forest destroys every root with its subtree).
// The request list holds pointers to requests that belong to their goal trees; its four arrays
// count, per unit class 0..6, the free units, the demand of the non-fixed requests and the
// fixed requests that found no unit.
#pragma once
#include <cstdint>

#include "engine/list.h"
#include "model/type_tables.h"

constexpr int32_t kPlannerPriority = 85;
constexpr int32_t kStandingPriority = 15;

struct RequestList {
  NodeList list;
  int32_t available[kUnitClassCount] = {};
  int32_t demand[kUnitClassCount] = {};
  int32_t unmetFixedCount[kUnitClassCount] = {};
  int32_t unmetFixedPriority[kUnitClassCount] = {};
};

// The root goals, in order; each node's value is an AiGoal*.
NodeList& RootGoals();
RequestList& GetRequestList();

// When RootGoals is empty: appends a strategic planner (priority 85) and a standing-requests
// root (priority 15). 1 when the list is now non-empty.
int32_t CreateRootGoals();
// Appends the goal at the end of RootGoals, which then owns it.
void AppendRootGoal(class AiGoal* goal);
// A new standing-requests root (priority 15) with its six requests. The standing requests are
// never saved: a seat's loaded forest gets a new one.
class AiGoal* NewStandingRequestsRoot();
// Destroys every root with its subtree and empties RootGoals. Runs before the node trees are
// released, so no unit order outlives its unit node.
void DestroyRootGoals();
