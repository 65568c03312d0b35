// The goals that found colonies: one settler taken to a site (by ship when one is at hand), the
// expedition that prepares the first founding after a landing, the daughter colony that a grown
// colony sends out with a troop, and the two small goals only the goal factory builds.
#include "ai/founding_goals.h"

#include "ai/colony_sites.h"
#include "ai/goal_classes.h"
#include "ai/planning.h"
#include "ai/raid_goals.h"
#include "ai/strategic_record.h"
#include "ai/travel.h"
#include "ai/world_model.h"
#include "model/model_state.h"
#include "model/type_tables.h"

namespace {

// An expedition founds only where the best site rates above this.
constexpr int32_t kExpeditionSiteScore = 35;
// The expedition's state (its counter): 0 working, 2 ready to choose a site.
constexpr int32_t kExpeditionWorking = 0;
constexpr int32_t kExpeditionChoosing = 2;
// A daughter colony's settler on foot founds only where a site rates at least this, as the
// planner's chosen sites do.
constexpr int32_t kSiteOnFoot = 34;
// The watch's counter while no foreign colony is known.
constexpr int32_t kWatchWaiting = 2;

int32_t Seat() { return GetStrategicRecord().player; }

AiNode* TargetOfGoal(const AiGoal* goal) {
  const auto* g = dynamic_cast<const UnitGoal*>(goal);
  return g ? g->target : nullptr;
}

bool IsInsideSomething(const AiNode* node) { return node->parent && node->parent->thing; }

int32_t IsFreeShipNode(AiNode* node, void*) { return IsShipNode(node) && IsUnitNodeFree(node); }

// A ship's journey to a site: a ship cannot enter the land cell, and a land route means nothing
// to it, so it sails straight to the coastal water nearest the site (a journey planned for the
// site cell itself would be refused at once). Without seen coastal water it is a journey to the
// cell, which fails and so ends the goal that asked for it.
AiGoal* SailToSite(int32_t role, AiNode* ship, PackedCell site) {
  const PackedCell water = FindCoastalWater(site);
  if (water == NoCell) return new TravelGoal(role, ship, site);
  return new UnitOrder(role, ship, kActMoveTo, water);
}

// The first settler among the node's passengers; null when none.
AiNode* FirstSettlerIn(AiNode* node) {
  for (AiNode* c = node->firstChild; c; c = c->nextSibling)
    if (UnitClassOfNode(c) == kClassSettler) return c;
  return nullptr;
}

}  // namespace

// ---- founding ----

FoundColonyGoal::FoundColonyGoal(int32_t role, AiNode* settler, PackedCell site)
    : AiGoal(role), siteCell(site) {
  if (settler)
    AssignSettler(this, settler);
  else
    AttachChild(this, new CommitRequest(1, kClassSettler, kScopeAnywhere, nullptr, 0));
}

void AssignSettler(FoundColonyGoal* goal, AiNode* node) {
  if (!node) {
    SetGoalStatus(goal, kGoalEnded);
    return;
  }
  // A ship already carries the settler: it sails to the site.
  if (IsShipNode(node)) {
    AttachChild(goal, SailToSite(3, node, goal->siteCell));
    return;
  }
  if (IsInsideSomething(node)) {
    AiNode* container = node->parent;
    if (IsShipNode(container)) {
      MoveOutOfContainer(container, NoCell);
      AttachChild(goal, SailToSite(3, container, goal->siteCell));
      return;
    }
    MoveOutOfContainer(node, NoCell);
  }
  // A site on the settler's own land is walked to; a ship carries it only across the water.
  AiNode* ship = IsUnreachableOverLand(NodeCell(node), goal->siteCell) == 0
                     ? nullptr
                     : NearestShipOnMap(node, IsShipNode);
  if (ship)
    AttachChild(goal, new TravelGoal(2, node, ship, kActJoin));
  else
    AttachChild(goal, new TravelGoal(3, node, goal->siteCell));
}

void FoundColonyGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    // After the founding only the ship's return can fail: the colony stands.
    SetGoalStatus(this, child->role == 5 ? kGoalAchieved : kGoalEnded);
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (child->role) {
    case 1:
      AssignSettler(this, UnitOfGoal(child));
      break;
    case 2: {
      // The settler boarded: its ship sails to the site.
      AiNode* ship = TargetOfGoal(child);
      if (!ship) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      MoveOutOfContainer(ship, NoCell);
      AttachChild(this, SailToSite(3, ship, siteCell));
      break;
    }
    case 3: {
      AiNode* traveller = UnitOfGoal(child);
      AiNode* founder = traveller;
      if (traveller && UnitClassOfNode(traveller) != kClassSettler) {
        // The ship arrived: its first settler goes ashore at the site.
        founder = FirstSettlerIn(traveller);
        if (founder) MoveOutOfContainer(founder, siteCell);
      }
      if (AiGoal* travel = FindChildGoal(this, 3)) MarkRemoved(this, travel);
      if (!founder) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      settler = founder;
      colony = FoundColonyForAi(founder, NodeCell(founder));
      if (!colony) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      if (traveller != founder)
        AttachChild(this, new UnitOrder(5, traveller, kActJoin, colony));
      else
        SetGoalStatus(this, kGoalAchieved);
      break;
    }
    case 5:
      SetGoalStatus(this, kGoalAchieved);
      break;
    default:
      break;
  }
}

// ---- expedition ----

ExpeditionGoal::ExpeditionGoal(int32_t role, PackedCell cell, int32_t settlerWanted)
    : CountGoal(role), colonyCell(cell) {
  if (settlerWanted) {
    AttachChild(this, new CommitRequest(3, kClassSettler, kScopeAnywhere, nullptr, 0));
    startTurn = uint16_t(GetTurnCounter());
  } else {
    AttachChild(this, new LandingGoal(1));
  }
}

void ExpeditionGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    // A failed boarding leaves the settler to walk; anything else ends the expedition.
    if (child->role == 4)
      counter = kExpeditionChoosing;
    else
      SetGoalStatus(this, kGoalEnded);
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (child->role) {
    case 1:
      AttachChild(this, new OrderRequest(2, kClassExplorer, kActExploreSettle, nullptr, 0));
      AttachChild(this, new CommitRequest(3, kClassSettler, kScopeAnywhere, nullptr, 0));
      startTurn = uint16_t(GetTurnCounter());
      break;
    case 3: {
      settler = UnitOfGoal(child);
      AiNode* ship =
          settler ? NearestShipOnMap(settler, IsFreeShipNode) : nullptr;
      if (ship)
        AttachChild(this, new TravelGoal(4, settler, ship, kActJoin));
      else
        counter = kExpeditionChoosing;
      break;
    }
    case 4:
      settler = TargetOfGoal(child);
      counter = kExpeditionChoosing;
      break;
    case 5: {
      const auto* founding = dynamic_cast<const FoundColonyGoal*>(child);
      result = founding ? founding->colony : nullptr;
      SetGoalStatus(this, kGoalAchieved);
      break;
    }
    default:
      break;
  }
}

int32_t ExpeditionGoal::Think(int32_t pass) {
  int32_t changed = AiGoal::Think(pass);
  if (pass != 1 || counter != kExpeditionChoosing) return changed;
  PackedCell site = NoCell;
  if (FindBestColonySite(Seat(), &site, colonyCell, 0, 1) <= kExpeditionSiteScore) return changed;
  counter = kExpeditionWorking;
  AttachChild(this, new FoundColonyGoal(5, settler, site));
  // The empty ships follow to the site.
  for (AiNode* n : OwnShipsOnMap())
    if (!n->HasUnitClass(kClassSettler))
      AttachChild(this, SailToSite(-1, n, site));
  return 1;
}

// ---- daughter colony ----

DaughterColonyGoal::DaughterColonyGoal(int32_t role, AiNode* mother) : SiteGoal(role, mother) {
  // A colony that no ship can leave sends its settler on foot, without a troop.
  if (mother && !ColonyLaunchesShips(mother->thing)) {
    AttachChild(this, new CommitRequest(3, kClassSettler, kScopeSite, mother, 0));
    return;
  }
  const bool native = IsNativeComputerPlayer(&GetStrategicRecord());
  const int16_t sizes[4] = {3, int16_t(native ? 3 : 2), int16_t(native ? 0 : 1), 1};
  AttachChild(this, new MusterGoal(3, sizes, mother, 0));
}

void DaughterColonyGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded || (child->role == 5 && newStatus == kGoalAchieved))
    SetGoalStatus(this, kGoalEnded);
  if (newStatus != kGoalAchieved) return;
  if (child->role != 3) {
    // A returned ship ended the goal above; it is reported Achieved after that.
    SetGoalStatus(this, kGoalAchieved);
    return;
  }
  // The troop is aboard: the ship leaves the mother colony for a site the planner chooses. A
  // settler leaving on foot takes the best site on its own land first.
  AiNode* leaving = UnitOfGoal(child);
  if (!leaving) {
    SetGoalStatus(this, kGoalEnded);
    return;
  }
  MoveOutOfContainer(leaving, NoCell);
  PackedCell chosen = NoCell;
  if (UnitClassOfNode(leaving) == kClassSettler &&
      FindBestColonySiteOverLand(Seat(), &chosen, NodeCell(leaving), kSiteOnFoot) < kSiteOnFoot)
    chosen = NoCell;
  if (PackedX(chosen) < 1) chosen = ChooseSite(NodeCell(site));
  if (PackedX(chosen) < 1)
    AttachChild(this, new UnitOrder(5, leaving, kActJoin, site));
  else
    AttachChild(this, new FoundColonyGoal(4, leaving, chosen));
}

// ---- built by the goal factory only ----

void ForeignColonyWatchGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    SetGoalStatus(this, kGoalEnded);
  } else if (newStatus == kGoalAchieved) {
    if (child->role == 0)
      counter = kWatchWaiting;
    else if (child->role == 1)
      SetGoalStatus(this, kGoalAchieved);
  }
}

int32_t ForeignColonyWatchGoal::Think(int32_t pass) {
  int32_t changed = AiGoal::Think(pass);
  if (counter != kWatchWaiting) return changed;
  for (AiNode* n = ForeignRootNode()->firstChild; n; n = n->nextSibling)
    if (IsKindOf(n, &kColonyNodeTag)) {
      counter = 0;
      return 1;
    }
  return changed;
}

void ExploreFollowUpGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded)
    SetGoalStatus(this, kGoalEnded);
  else if (newStatus == kGoalAchieved && child->role == 1)
    AttachChild(this, new OrderRequest(2, kClassExplorer, kActExploreDiscover, nullptr, 0));
}
