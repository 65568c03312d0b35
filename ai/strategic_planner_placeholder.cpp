// Stand-in for the strategic planner until it is built: an empty planner that plans nothing.
#include "ai/goal_classes.h"
#include "ai/strategic_planner.h"

StrategicPlanner::StrategicPlanner() = default;
StrategicPlanner::StrategicPlanner(int32_t role, int32_t priority) : AiGoal(role) {
  this->priority = priority;
}
void StrategicPlanner::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
int32_t StrategicPlanner::Think(int32_t pass) { return AiGoal::Think(pass); }
int32_t StrategicPlanner::AcceptsUnit(UnitRequest* request, AiNode* unit) {
  return AiGoal::AcceptsUnit(request, unit);
}
PackedCell StrategicPlanner::ChooseSite(PackedCell cell) { return AiGoal::ChooseSite(cell); }
int32_t RecordSite(StrategicPlanner* /*planner*/, PackedCell /*cell*/, int16_t /*state*/) {
  return -1;
}
int32_t FindKnownSite(StrategicPlanner* /*planner*/, PackedCell /*cell*/) { return -1; }
int32_t HasRaidOrMusterFrom(StrategicPlanner* /*planner*/, AiNode* /*colony*/) { return 0; }
int32_t HasMusterAt(StrategicPlanner* /*planner*/, AiNode* /*colony*/) { return 0; }
AiGoal* FindChildWithHome(StrategicPlanner* /*planner*/, int32_t /*role*/, AiNode* /*node*/) {
  return nullptr;
}
RaidGoal* FindRaidOn(AiNode* /*node*/) { return nullptr; }
AttackGoal* FindAttackBy(AiNode* /*node*/) { return nullptr; }
