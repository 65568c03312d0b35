// The goal classes' constructors and the unit orders' hold on their unit nodes.
#include "ai/goal_classes.h"

// Returns null for a null goal or for one not derived from UnitGoal, so callers check before using
// the node.
AiNode* UnitOfGoal(const AiGoal* goal) {
  const auto* g = dynamic_cast<const UnitGoal*>(goal);
  return g ? g->unit : nullptr;
}

UnitGoal::UnitGoal(int32_t role, AiNode* unit, int32_t action, AiNode* target)
    : AiGoal(role), unit(unit), action(action), target(target) {
  // The target's cell is read once here and is not followed later. Without a target, cell keeps
  // its default 0.
  if (target) cell = NodeCell(target);
}

UnitGoal::UnitGoal(int32_t role, AiNode* unit, int32_t action, PackedCell cell)
    : AiGoal(role), unit(unit), action(action), cell(cell) {}

void SiteGoal::SiteLost() { SetGoalStatus(this, kGoalEnded); }
// Unlike the base, which ends the goal, a daughter colony goes on Active without its mother
// colony.
void DaughterColonyGoal::SiteLost() { SetGoalStatus(this, kGoalActive); }

UnitRequest::UnitRequest(int32_t role, int32_t kind, int32_t unitClass, int16_t scope,
                         AiNode* site, int32_t minimumLevel)
    : AiGoal(role), kind(kind), unitClass(unitClass), minimumLevel(minimumLevel), scope(scope),
      site(site) {
  status = kGoalActive;
}

ClassRequest::ClassRequest(int32_t role, int32_t unitClass, int32_t minimumLevel)
    : UnitRequest(role, kRequestKind, unitClass, kScopeAnywhere, nullptr, minimumLevel) {}

OrderRequest::OrderRequest(int32_t role, int32_t unitClass, int32_t action, AiNode* target,
                           int32_t minimumLevel)
    : ClassRequest(role, unitClass, minimumLevel), action(action), target(target) {}

CommitRequest::CommitRequest(int32_t role, int32_t unitClass, int16_t scope, AiNode* site,
                             int32_t minimumLevel)
    : OrderRequest(role, unitClass, kActCommitted, nullptr, minimumLevel) {
  // OrderRequest's chain passes kScopeAnywhere and no site, so both are overwritten here after the
  // base constructors ran.
  this->scope = scope;
  this->site = site;
}

UnitOrder::UnitOrder(int32_t role, AiNode* unit, int32_t action, AiNode* target)
    : UnitGoal(role, unit, action, target) {
  status = kGoalActive;
  // Takes the node's current-goal link from any earlier goal without telling that goal.
  ClaimUnit(unit);
}

UnitOrder::UnitOrder(int32_t role, AiNode* unit, int32_t action, PackedCell cell)
    : UnitGoal(role, unit, action, cell) {
  status = kGoalActive;
  ClaimUnit(unit);
}

// Clears the link only if no later order has claimed the unit since.
UnitOrder::~UnitOrder() { ReleaseUnit(unit); }

void UnitOrder::ClaimUnit(AiNode* node) {
  // Only unit nodes carry a current goal; any other node is passed over.
  if (IsKindOf(node, &kUnitNodeTag)) static_cast<AiUnitNode*>(node)->currentGoal = this;
}

void UnitOrder::ReleaseUnit(AiNode* node) {
  if (!IsKindOf(node, &kUnitNodeTag)) return;
  auto* n = static_cast<AiUnitNode*>(node);
  if (n->currentGoal == this) n->currentGoal = nullptr;
}

MusterGoal::~MusterGoal() {
  // Clears each passenger link that still points at the muster. The ship's link is cleared
  // afterwards by the UnitOrder destructor.
  for (AiNode* p : passengers) ReleaseUnit(p);
}

int32_t MusterGoal::PassengerCount() const {
  // Counts up to the first empty slot, so passengers must stay packed at the front: 0 if slot 0 is
  // empty, 24 if all are used.
  int32_t n = 0;
  while (n < kMusterPassengers && passengers[n]) ++n;
  return n;
}
