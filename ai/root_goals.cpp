// The one forest and the one request list; the computer player plays one seat at a time.
#include "ai/root_goals.h"

#include "ai/goal_classes.h"

namespace {
NodeList gRootGoals;
RequestList gRequestList;
}  // namespace

NodeList& RootGoals() { return gRootGoals; }
RequestList& GetRequestList() { return gRequestList; }

int32_t CreateRootGoals() {
  if (!gRootGoals.head) {
    // The planner surveys the seat as it is built: the first landing, or the map.
    AppendRootGoal(new StrategicPlanner(0, kPlannerPriority));
    AppendRootGoal(NewStandingRequestsRoot());
  }
  return gRootGoals.head != nullptr;
}

void AppendRootGoal(AiGoal* goal) { ListPushBack(&gRootGoals, reinterpret_cast<intptr_t>(goal)); }

AiGoal* NewStandingRequestsRoot() { return new StandingRequests(kStandingPriority); }

void DestroyRootGoals() {
  // The request list points into the goal trees that go now.
  ListFreeAll(&gRequestList.list);
  for (ListNode* n = gRootGoals.head; n; n = n->next) delete reinterpret_cast<AiGoal*>(n->value);
  ListFreeAll(&gRootGoals);
}
