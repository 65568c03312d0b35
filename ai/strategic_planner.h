// The strategic planner's helpers: its list of known landing sites and the searches of the goal
// trees it makes before planning (the class itself is in ai/goal_classes.h).
#pragma once
#include <cstdint>

#include "ai/world_model.h"

class AiGoal;
class AiNode;
class AttackGoal;
class RaidGoal;
class StrategicPlanner;

// The first free slot takes the cell and state; its index, or -1 when all are used.
int32_t RecordSite(StrategicPlanner* planner, PackedCell cell, int16_t state);
// The first used slot reachable over land from the cell; -1 when none.
int32_t FindKnownSite(StrategicPlanner* planner, PackedCell cell);
// 1 when a raid or counter-attack has the colony as home or a garrison muster has it as site.
int32_t HasRaidOrMusterFrom(StrategicPlanner* planner, AiNode* colony);
// 1 when a garrison muster has the colony as site or, once complete, its ship sits in it.
int32_t HasMusterAt(StrategicPlanner* planner, AiNode* colony);
// The first child of the role (-1: any) whose home is the node; null when none.
AiGoal* FindChildWithHome(StrategicPlanner* planner, int32_t role, AiNode* node);
// Over all root goals: the raid aiming at the node, the attack made by the node; null when none.
RaidGoal* FindRaidOn(AiNode* node);
AttackGoal* FindAttackBy(AiNode* node);
