// The computer player's colony planning: each turn a computer seat plans each of its colonies
// (what to build, upgrade and clear, which units to order, what to trade and which agreements
// to answer), and at the start of a person's turn the colonies the person left to the computer
// are planned the same way. One decision per call: the caller calls planColony with steps
// 1, 2, 3, ... until it answers 0.
#pragma once
#include <cstdint>

#include "ai/colony_plan.h"

class AiNode;
class Colony;

// The development thresholds (row 0 other nations, row 1 nation 5) and the commodity shares of
// the development stages.
extern const int32_t kDevelopmentThresholds[2][12];
extern const int32_t kCommodityShares[kDevelopmentStages][kCommodityCount];
extern const int32_t kRequestOrder[7];

// 1 when it acted (call again with step + 1), 0 when the colony is done. requests and
// requestLevels are per unit class (null for a person's automatic colony).
int32_t planColony(char* text, Colony* colony, AiNode* largest, AiNode* self, int32_t* requests,
                   int32_t (*requestLevels)[kRequestLevels], int32_t step);
// Sets up the plan of the colony and analyses it as step 1 does, without acting; the plan
// stays until EndColonyPlan.
void BeginColonyPlan(Colony* colony);
void EndColonyPlan();
// Empties the text, then plans the colony to the end. 1.
int32_t RunColonyAiSteps(char* text, Colony* colony);
// The colony step of the computer player's turn: plans every own colony (those below level 2
// first), answers the agreements waiting for it and, with a strong economy, proposes the quick
// treaty to its mother country.
void RunColonyStep();

// Per unit class, the fixed requests of kind 3 and scope 3 that name the colony's node, with
// the minimum levels of the first five (pass 1 counts class 1 only).
void CountColonyRequests(AiNode* colonyNode, int32_t pass, int32_t requests[kUnitClassCount],
                         int32_t levels[kUnitClassCount][kRequestLevels]);
// The strength above which the quick treaty is proposed: 50 x (difficulty + 1).
int32_t QuickTreatyLimit(int32_t difficulty);
// The summed total output of the last colony step.
int32_t LastColonyStepOutput();
// The colony that agreements answered after the colony step name.
void SetLastPlannedColony(ThingId id);
