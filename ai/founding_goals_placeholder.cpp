// Stand-in for the founding goals' behaviour until it is built: the goals do nothing of their
// own.
#include "ai/founding_goals.h"
#include "ai/goal_classes.h"

// Only records the role, the site and the settler. No settler is requested and no journey starts.
FoundColonyGoal::FoundColonyGoal(int32_t role, AiNode* settler, PackedCell site)
    : AiGoal(role), siteCell(site), settler(settler) {}
// Every child status is passed to the base handling, so a finished child starts no further step.
void FoundColonyGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
// settlerWanted is ignored: neither a settler request nor a landing is attached.
ExpeditionGoal::ExpeditionGoal(int32_t role, PackedCell cell, int32_t /*settlerWanted*/)
    : CountGoal(role), colonyCell(cell) {}
void ExpeditionGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
// Thinks like any goal; no site is ever chosen.
int32_t ExpeditionGoal::Think(int32_t pass) { return AiGoal::Think(pass); }
DaughterColonyGoal::DaughterColonyGoal(int32_t role, AiNode* mother) : SiteGoal(role, mother) {}
void DaughterColonyGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
void ForeignColonyWatchGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
int32_t ForeignColonyWatchGoal::Think(int32_t pass) { return AiGoal::Think(pass); }
void ExploreFollowUpGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
// Starts no journey and leaves the goal's status unchanged.
void AssignSettler(FoundColonyGoal* /*goal*/, AiNode* /*node*/) {}
