// The standing requests keep the seat's units busy from the first turn: carriers and scouts
// explore, idle soldiers and settlers join the nearest own ship. They never finish.
#include "ai/goal_classes.h"
#include "model/type_tables.h"

namespace {
struct StandingRequest {
  int32_t role;
  int32_t unitClass;
  int32_t action;
};
constexpr StandingRequest kStanding[] = {
    {1, kClassLeader, kActExploreDiscover}, {2, kClassExplorer, kActExploreDiscover},
    {4, kClassInfantry, kActJoin},          {4, kClassCavalry, kActJoin},
    {4, kClassArtillery, kActJoin},         {4, kClassSettler, kActJoin},
};
}  // namespace

StandingRequests::StandingRequests(int32_t ownPriority) {
  for (const StandingRequest& s : kStanding)
    AttachChild(this, new OrderRequest(s.role, s.unitClass, s.action, nullptr, 0));
  priority = ownPriority;
}

void StandingRequests::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded || newStatus == kGoalAchieved) child->status = kGoalActive;
}

int32_t StandingRequests::AcceptsUnit(UnitRequest*, AiNode* unit) {
  return unit && unit->parent == OwnRootNode() ? 1 : 0;
}
