// Stand-in for the fighting goals' behaviour until it is built: the goals do nothing of their
// own and no target or ship is ever found.
#include "ai/goal_classes.h"
#include "ai/raid_goals.h"

// Gives the raid, attack, muster, escort, scout-voyage and invasion goals constructors that only
// store role, unit, target, home or site and a few flags. Their child-status, think and unit-offer
// methods pass straight to the AiGoal base, or to RaidGoal for invasions. The helper functions do
// nothing or report nothing found: no target, no valid target, no ship, no capacity and no voyage.
// So in the strategic planner no counter-attack, raid, invasion or scout voyage is attached
// through these helpers. The planner still attaches the ship-only raids, whose Think defers to the
// base.
RaidGoal::RaidGoal(int32_t role, int32_t /*strength*/, AiNode* target, AiNode* home,
                   int32_t captureFlag, int32_t /*minimumShipLevel*/)
    : TargetGoal(role, target, home) {
  this->captureFlag = captureFlag;
}
// The ship-only form leaves target and home null, so HasRaidOrMusterFrom and FindChildWithHome
// never match it against a colony.
RaidGoal::RaidGoal(int32_t role, AiNode* /*ship*/) : TargetGoal(role, nullptr, nullptr) {}
void RaidGoal::OnChildStatus(AiGoal* child, int32_t status) { AiGoal::OnChildStatus(child, status); }
int32_t RaidGoal::Think(int32_t pass) { return AiGoal::Think(pass); }
AttackGoal::AttackGoal(int32_t role, AiNode* unit, AiNode* target, int32_t captureFlag,
                       int32_t maximumRange) {
  this->role = role;
  this->unit = unit;
  this->target = target;
  // The order starts as a move-to; capture flag and range are narrowed to 16-bit fields, so a
  // range above 32767 does not fit.
  action = kActMoveTo;
  attackKindFlag = static_cast<int16_t>(captureFlag);
  this->maximumRange = static_cast<int16_t>(maximumRange);
}
void AttackGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
int32_t AttackGoal::Think(int32_t pass) { return AiGoal::Think(pass); }
MusterGoal::MusterGoal(int32_t role, const int16_t sizes[4], AiNode* site, int32_t /*level*/) {
  this->role = role;
  action = kActCommitted;
  this->site = site;
  for (int i = 0; i < 4; ++i) troopSizes[i] = sizes[i];
}
MusterGoal::MusterGoal(int32_t role, const int16_t sizes[4], AiNode* site, AiNode* /*ship*/)
    : MusterGoal(role, sizes, site, 0) {}
void MusterGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
int32_t MusterGoal::AcceptsUnit(UnitRequest* request, AiNode* unit) {
  return AiGoal::AcceptsUnit(request, unit);
}
void EscortGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
void ScoutVoyageGoal::OnChildStatus(AiGoal* child, int32_t status) {
  AiGoal::OnChildStatus(child, status);
}
int32_t ScoutVoyageGoal::Think(int32_t pass) { return AiGoal::Think(pass); }
InvasionGoal::InvasionGoal(int32_t role, int32_t /*total*/, AiNode* target, AiNode* home,
                           int32_t captureFlag)
    : RaidGoal(role, 0, target, home, captureFlag, 0) {}
void InvasionGoal::OnChildStatus(AiGoal* child, int32_t status) {
  RaidGoal::OnChildStatus(child, status);
}
void StartMuster(MusterGoal* /*muster*/) {}
void RetargetRaid(RaidGoal* /*raid*/, AiNode* /*unit*/) {}
void PlanInvasion(InvasionGoal* /*invasion*/, int32_t /*total*/, AiNode* /*home*/) {}
AiNode* PickRaidTarget(AiNode* /*unit*/, int32_t /*dmax*/, int32_t /*nmax*/) { return nullptr; }
int32_t TargetStillValid(AiNode* /*target*/) { return 0; }
int32_t ShipNeed(AiNode* /*colony*/, int32_t /*strength*/, int32_t* levelOut) {
  // Writing 0 here matters: the planner attaches a counter-attack or raid only when the result or
  // the level is non-zero, so none is attached.
  if (levelOut != nullptr) *levelOut = 0;
  return 0;
}
int32_t TroopShipLoad(int32_t /*level*/) { return 0; }
AiNode* BestShipIn(AiNode* /*colony*/, int32_t /*freeOnly*/) { return nullptr; }
ScoutVoyageGoal* StartScoutVoyage(AiNode* /*colony*/, int32_t /*role*/) { return nullptr; }
