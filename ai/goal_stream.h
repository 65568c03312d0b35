// The goal section of a computer player's saved state, after the strategic record.
//
// Goal section: root count - 1 (u16), then the first root's tree when there was a root.
// Goal tree, depth first: the goal's record, its child count (u16, Removed children
// included), then each child's tree in chain order.
// Goal record: type (u8), role, status, priority (i32 each), then the fields of the class:
//   CountGoal   counter i32
//   UnitGoal    unit ref, action i32, target ref, cell i32
//   SiteGoal    site ref
//   TargetGoal  home ref (own), target ref (foreign)
//   UnitRequest kind i32, unit class i32, minimum level i32, scope i16, site ref
//   OrderRequest  the UnitRequest part, action i32, reserved halves 2 x i16, target ref
//   2 ClassRequest, 3 OrderRequest, 4 CommitRequest: their request part
//   5 UnitOrder, 6 TravelGoal: UnitGoal   7 CoastSearchGoal: UnitGoal + search side i32
//   8 LandingGoal, 13 ExploreFollowUpGoal, 14 StandingRequests: nothing
//   9 FoundColonyGoal: site cell i32
//   10 ExpeditionGoal: CountGoal + start turn u16 + colony cell i32 + settler ref
//   11 DaughterColonyGoal: SiteGoal   12 ForeignColonyWatchGoal: CountGoal
//   15 StrategicPlanner: home cell i32 + 20 x (cell i32, state i16)
//   16 RaidGoal: TargetGoal + capture flag i32   23 InvasionGoal: RaidGoal + strength i32
//   17 AttackGoal: UnitGoal + attack turn i16 + attack kind flag i16
//   19 MusterGoal: UnitGoal + site ref + troop sizes 4 x i16 + passenger count i16 + refs
//   20 EscortGoal: TargetGoal   21 ScoutVoyageGoal: UnitGoal + phase i16
//   24 SeaTransferGoal: UnitGoal + pickup cell i32 + landing cell i32
// A node reference is the node's thing id (i32), -1 for none.
#pragma once
#include <cstdint>

#include "ai/ai_stream.h"
#include "ai/goal_tree.h"

class AiNode;

// What a stored node reference reads back as: a node, none, or an id that names no node any
// more (lost; the node is then null).
struct NodeRef {
  AiNode* node = nullptr;
  bool lost = false;
};

// Where a reference is looked up.
constexpr int32_t kScopeOwnTree = 0;
constexpr int32_t kScopeForeignTree = 1;
constexpr int32_t kScopeBothTrees = 2;

// Trees deeper than this are not read: the goal at the limit reads as no goal.
constexpr int32_t kMaxGoalDepth = 500;

void StreamPutNode(AiStream* stream, const AiNode* node);
NodeRef StreamGetOwnNode(AiStream* stream);
NodeRef StreamGetNode(AiStream* stream, int32_t scope);

// The fields of the goal's class after the head (AiGoal::Save and AiGoal::Load call them).
// Loading applies the rules for lost references and out-of-range values.
void SaveGoalFields(AiGoal* goal, AiStream* stream);
void LoadGoalFields(AiGoal* goal, AiStream* stream);

// Writes the goal section of RootGoals; always 0.
int32_t SaveGoals(AiStream* stream);
// Reads the goal section and appends the roots read to RootGoals; a single root read gets a
// fresh standing-requests root beside it.
void LoadGoals(AiStream* stream);
// Writes the goal's tree; a tree that does not fit is cut at a goal boundary and zeroed from
// the cut goal's start.
void SaveGoalTree(AiGoal* goal, AiStream* stream);
// The tree at the stream's cursor, or null (no room, an unknown type, too deep).
AiGoal* LoadGoalTree(AiStream* stream, int32_t depth = 0);
// The class's empty goal for the types 2..17, 19, 20, 21, 23 and 24; null for any other.
AiGoal* CreateGoalOfType(uint8_t type);
