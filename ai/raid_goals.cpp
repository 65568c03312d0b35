// Fighting goals. A muster gathers a troop inside a ship at a colony, one unit request per wanted
// unit; a raid (or an invasion, several musters at once) sends the loaded ship against a foreign
// colony or village, and an attack brings the ship next to it and issues the attack through the
// rules (command 15). After the battle the raid draws a new target or goes home. A scout voyage
// takes a scout along coasts in a carrier; an escort is a raid that travels instead of
// attacking.
//
// Everything here runs on every machine during turn processing, so it reads only shared state
// and draws only from the main generator (one draw per round of PickRaidTarget).
#include "ai/raid_goals.h"

#include <algorithm>

#include "ai/colony_trade.h"
#include "ai/goal_classes.h"
#include "ai/planning.h"
#include "ai/strategic_record.h"
#include "ai/travel.h"
#include "ai/world_model.h"
#include "engine/random.h"
#include "model/map_regions.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"

namespace {

// Candidates of one raid-target draw.
constexpr int32_t kMaxRaidCandidates = 50;
constexpr int32_t kMaxRaidScore = 32000;
// The draw takes a 16-bit range: the total of the scores is held below this.
constexpr int32_t kMaxRaidTotal = 64000;
constexpr int32_t kNeutralAttitude = 25;
constexpr int32_t kAttitudeBase = 75;
constexpr int32_t kRaidScoreScale = 250;
// Retargets look this far, and at natives only on the unit's own cell.
constexpr int32_t kRetargetDistance = 70;
// An attack is issued from closer than this.
constexpr int32_t kAttackDistance = 3;
// A unit target that moved further than this (squared cells) is given up.
constexpr int32_t kCarrierChaseSquared = 40 * 40;
constexpr int32_t kUnitChaseSquared = 30 * 30;
// Relation levels (RelationLevelOfNode): up to this one a target may always be attacked, above
// the second one never.
constexpr int32_t kOpenTargetLevel = 3;
constexpr int32_t kProtectedTargetLevel = 4;
// The mother-country relation level above which a seat that is still a colony may attack.
constexpr int32_t kMotherAttackLevel = 2;
// A seat holding this feature never attacks.
constexpr uint8_t kFeatureNoAttacks = 3;
// The ship a troop ship's capacity is planned from: capacity and first attribute.
constexpr int32_t kNativeShipCapacity = 8, kNativeShipFirst = 4, kNativePointsPerLevel = 16;
constexpr int32_t kShipCapacity = 5, kShipFirst = 3, kPointsPerLevel = 8;
constexpr int32_t kPointsPerSkill = 2;

// Muster roles.
constexpr int32_t kRoleShip = 1, kRoleTroop = 2, kRoleShipHome = 4;
// Raid roles.
constexpr int32_t kRoleMuster = 1, kRoleAttack = 2, kRoleHome = 3;
// Attack roles (those of a journey).
constexpr int32_t kRoleTransfer = 1, kRoleLandOrder = 2;
// Scout voyage roles.
constexpr int32_t kRoleScout = 1, kRoleCarrierOut = 2, kRoleLanding = 3, kRoleBoarding = 4,
                  kRoleExplore = 5;

int32_t Seat() { return GetStrategicRecord().player; }
bool IsNativeSeat() { return IsNativeComputerPlayer(&GetStrategicRecord()); }

void SetCurrentGoal(AiNode* node, AiGoal* goal) {
  if (AiUnitNode* n = AsUnitNode(node)) n->currentGoal = goal;
}

int32_t Capacity(const AiNode* node) { return node && node->thing ? node->thing->GetMaxContents() : 0; }

int32_t TroopTotal(const int16_t sizes[4]) {
  int32_t sum = 0;
  for (int32_t i = 0; i < 4; ++i) sum += sizes[i];
  return sum;
}

AiNode* NearestOwnColony(const AiNode* from) {
  return NearestNode(from, OwnRootNode(), &kColonyNodeTag, nullptr, nullptr);
}

// The sizes of one raid troop of the strength: half infantry, a third cavalry and the rest
// artillery; a native seat has no artillery and takes cavalry instead.
void RaidTroopSizes(int32_t strength, int16_t sizes[4]) {
  sizes[0] = int16_t(strength / 2);
  if (IsNativeSeat()) {
    sizes[1] = int16_t(strength - strength / 2);
    sizes[2] = 0;
  } else {
    sizes[1] = int16_t(strength / 3);
    sizes[2] = int16_t(strength - strength / 2 - strength / 3);
  }
  sizes[3] = 0;
}

// Takes the loaded ship of a finished muster out of its colony onto the map; null when the
// muster has no ship.
AiNode* TakeShipOut(AiGoal* musterGoal) {
  auto* muster = dynamic_cast<MusterGoal*>(musterGoal);
  AiNode* ship = muster ? muster->unit : nullptr;
  if (ship) MoveOutOfContainer(ship, NoCell);
  return ship;
}

// Sends the loaded ship of a finished muster against the goal's target. False when there is no
// target or no ship.
bool SendMusterOut(TargetGoal* goal, AiGoal* musterGoal, int32_t captureFlag) {
  if (!goal->target) return false;
  AiNode* ship = TakeShipOut(musterGoal);
  if (!ship) return false;
  AttachChild(goal, new AttackGoal(kRoleAttack, ship, goal->target, captureFlag, 0));
  return true;
}

// A muster's sizes: a native seat gives its artillery to infantry (half) and cavalry (the
// rest); then the troop is made to fit the passenger list.
void TakeTroopSizes(const int16_t sizes[4], int16_t out[4]) {
  for (int32_t i = 0; i < 4; ++i) out[i] = sizes[i];
  if (IsNativeSeat()) {
    out[0] = int16_t(out[0] + out[2] / 2);
    out[1] = int16_t(out[1] + out[2] - out[2] / 2);
    out[2] = 0;
  }
  LimitTroopSizes(out);
}

}  // namespace

// ---- troop sizes and ships ----

void LimitTroopSizes(int16_t sizes[4]) {
  int32_t sum = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (sizes[i] < 0) sizes[i] = 0;
    sum += sizes[i];
  }
  if (sum > kMusterPassengers)
    for (int32_t i = 0; i < 4; ++i) sizes[i] = int16_t(sizes[i] * kMusterPassengers / sum);
}

int32_t TroopShipLoad(int32_t level) {
  const PlayerEconomy* economy = GetPlayerEconomy(Seat());
  const int32_t skill = economy ? economy->skillLevel[kClassShip] : 0;
  if (IsNativeSeat())
    return planShipUpgrade(kNativeShipCapacity, kNativeShipFirst,
                           kPointsPerSkill * skill + kNativePointsPerLevel * level);
  return planShipUpgrade(kShipCapacity, kShipFirst, kPointsPerSkill * skill + kPointsPerLevel * level);
}

int32_t ShipNeed(AiNode* colony, int32_t strength, int32_t* levelOut) {
  if (levelOut) *levelOut = 0;
  if (!colony) return 0;
  for (AiNode* c = colony->firstChild; c; c = c->nextSibling)
    if (UnitClassOfNode(c) == kClassShip && IsUnitNodeFree(c) && Capacity(c) >= strength) return 1;
  const int32_t top = colony->Level();
  for (int32_t level = 1; level <= top; ++level)
    if (TroopShipLoad(level) >= strength) {
      if (levelOut) *levelOut = level;
      break;
    }
  return 0;
}

AiNode* BestShipIn(AiNode* colony, int32_t freeOnly) {
  if (!colony) return nullptr;
  AiNode* best = nullptr;
  int32_t bestCapacity = 0;
  for (AiNode* c = colony->firstChild; c; c = c->nextSibling) {
    const int32_t unitClass = UnitClassOfNode(c);
    if (unitClass != kClassShip && unitClass >= 0) continue;
    if (freeOnly && !IsUnitNodeFree(c)) continue;
    const int32_t capacity = Capacity(c);
    if (!best || capacity >= bestCapacity) {
      best = c;
      bestCapacity = capacity;
    }
  }
  return best;
}

// ---- targets ----

int32_t TargetStillValid(AiNode* target) {
  const int32_t level = RelationLevelOfNode(target);
  if (level > kProtectedTargetLevel) return 0;
  if (DipMotherState(Seat()) != kMotherIndependent && level > kOpenTargetLevel && !DipRulesFlag())
    return 0;
  return 1;
}

AiNode* PickRaidTarget(AiNode* unit, int32_t maximumDistance, int32_t maximumNativeDistance) {
  if (!unit) return nullptr;
  struct Candidate {
    AiNode* node;
    int32_t score;
  };
  Candidate candidates[kMaxRaidCandidates];
  int32_t count = 0;
  const int32_t seat = Seat();
  const bool independent = DipMotherState(seat) == kMotherIndependent;
  const bool rulesOpen = DipRulesFlag() != 0;
  const int64_t ownStrength = TotalStrength(unit);
  const StrategicRecord& record = GetStrategicRecord();
  for (AiNode* n = ForeignRootNode()->firstChild; n && count < kMaxRaidCandidates;
       n = n->nextSibling) {
    if (!NodeAlive(n) || n->thing->kind != kKindColony) continue;
    const int32_t d = NodeDistance(unit, n);
    const int32_t owner = n->thing->owner;
    if (owner == kNativeOwner && d > maximumNativeDistance) continue;
    if (d > maximumDistance) continue;
    const int32_t level = RelationLevelOfNode(n);
    if (!independent && level > kOpenTargetLevel && !rulesOpen) continue;
    if (level > kProtectedTargetLevel) continue;
    int64_t weight = kNeutralAttitude;
    if (owner < GetPlayerCount() && owner < kRecordSeats)
      weight = int64_t(record.hostility[owner]) - record.trust[owner] + kAttitudeBase;
    int64_t score = ownStrength * kRaidScoreScale / ((int64_t(d) + 1) * (TotalStrength(n) + 1));
    score = score * weight / kNeutralAttitude;
    if (score <= 0) continue;
    candidates[count++] = {n, int32_t(std::min<int64_t>(score, kMaxRaidScore))};
  }
  const PackedCell from = NodeCell(unit);
  for (;;) {
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += candidates[i].score;
    total = std::min(total, kMaxRaidTotal);
    if (total <= 0) return nullptr;
    int32_t r = int32_t(RandomRange(&gMainRandom, uint32_t(total)));
    int32_t pick = 0;
    for (int32_t i = 0; i < count; ++i) {
      r -= candidates[i].score;
      if (r < 0) {
        pick = i;
        break;
      }
    }
    Candidate& c = candidates[pick];
    c.score = 0;
    if (NodeAlive(c.node) && IsUnreachableOverLand(NodeCell(c.node), from) == 0) return c.node;
  }
}

// ---- musters ----

MusterGoal::MusterGoal(int32_t role, const int16_t sizes[4], AiNode* site, int32_t minimumShipLevel)
    : UnitOrder(role, nullptr, kActCommitted, static_cast<AiNode*>(nullptr)) {
  this->site = site;
  TakeTroopSizes(sizes, troopSizes);
  AttachChild(this, new CommitRequest(kRoleShip, kClassShip, site ? kScopeSite : kScopeAnywhere,
                                      site, minimumShipLevel));
}

MusterGoal::MusterGoal(int32_t role, const int16_t sizes[4], AiNode* site, AiNode* ship)
    : UnitOrder(role, nullptr, kActCommitted, static_cast<AiNode*>(nullptr)) {
  this->site = site;
  TakeTroopSizes(sizes, troopSizes);
  unit = ship;
  StartMuster(this);
}

void StartMuster(MusterGoal* muster) {
  AiNode* ship = muster->unit;
  if (!ship) return;
  UnloadAll(ship);
  SetCurrentGoal(ship, muster);
  const int16_t scope = muster->site ? kScopeSite : kScopeAnywhere;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t k = 0; k < muster->troopSizes[i]; ++k)
      AttachChild(muster, new CommitRequest(kRoleTroop, kMusterClasses[i], scope, muster->site, 0));
}

int32_t MusterGoal::AcceptsUnit(UnitRequest*, AiNode* node) {
  if (UnitClassOfNode(node) != kClassShip) return 1;
  return Capacity(node) >= TroopTotal(troopSizes) ? 1 : 0;
}

void MusterGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    AiNode* home = site;
    if (unit && !home) home = NearestOwnColony(unit);
    if (!unit || !unit->thing || unit->thing->container != kNoThing || !home) {
      SetGoalStatus(this, kGoalEnded);
      return;
    }
    AttachChild(this, new UnitOrder(kRoleShipHome, unit, kActJoin, home));
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (child->role) {
    case kRoleShip:
      unit = UnitOfGoal(child);
      StartMuster(this);
      break;
    case kRoleTroop: {
      AiNode* troop = UnitOfGoal(child);
      const int32_t count = PassengerCount();
      if (!unit || !troop || count == kMusterPassengers || !LoadIntoNode(unit, troop)) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      passengers[count] = troop;
      SetCurrentGoal(troop, this);
      break;
    }
    case kRoleShipHome:
      SetGoalStatus(this, kGoalEnded);
      return;
    default:
      return;
  }
  if (!unit || PassengerCount() != TroopTotal(troopSizes)) return;
  int32_t kept = 0;
  for (int32_t i = 0; i < kMusterPassengers; ++i)
    if (passengers[i] && passengers[i] != unit) passengers[kept++] = passengers[i];
  std::fill(passengers + kept, passengers + kMusterPassengers, nullptr);
  site = nullptr;
  SetGoalStatus(this, kGoalAchieved);
}

// ---- raids ----

RaidGoal::RaidGoal(int32_t role, int32_t strength, AiNode* target, AiNode* home,
                   int32_t captureFlag, int32_t minimumShipLevel)
    : TargetGoal(role, target, home), captureFlag(captureFlag) {
  if (target && target->thing && target->thing->owner == kNativeOwner &&
      !(IsNativeSeat() && FindPlayerFeature(Seat(), kFeatureNativeFederation) >= 0))
    this->captureFlag = 0;
  if (strength == 0) return;
  int16_t sizes[4];
  RaidTroopSizes(strength, sizes);
  AttachChild(this, new MusterGoal(kRoleMuster, sizes, home, minimumShipLevel));
}

RaidGoal::RaidGoal(int32_t role, AiNode* ship) : TargetGoal(role, nullptr, nullptr) {
  RetargetRaid(this, ship);
}

void RetargetRaid(RaidGoal* raid, AiNode* unit) {
  raid->home = unit ? NearestOwnColony(unit) : nullptr;
  AiNode* target = nullptr;
  if (unit && SeatMayAttack()) target = PickRaidTarget(unit, kRetargetDistance, 0);
  if (!target && !raid->home) {
    SetGoalStatus(raid, kGoalEnded);
    return;
  }
  // What the unit was doing is called off. Only its own goals: the other ships of an invasion
  // keep their attacks.
  for (AiGoal* c = raid->FirstChild(); c; c = c->Next())
    if (c->status != kGoalEnded && c->status != kGoalAchieved && UnitOfGoal(c) == unit)
      MarkRemoved(raid, c);
  if (!target || (raid->home && NodeDistance(unit, raid->home) < NodeDistance(unit, target))) {
    AttachChild(raid, new TravelGoal(kRoleHome, unit, raid->home, kActJoin));
    return;
  }
  raid->target = target;
  AttachChild(raid, new AttackGoal(kRoleAttack, unit, target, raid->captureFlag, 0));
}

void RaidGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    AiNode* u = UnitOfGoal(child);
    if (child->role == kRoleAttack && NodeAlive(u))
      RetargetRaid(this, u);
    else
      SetGoalStatus(this, kGoalEnded);
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (child->role) {
    case kRoleMuster:
      home = nullptr;
      if (!SendMusterOut(this, child, captureFlag)) SetGoalStatus(this, kGoalEnded);
      MarkRemoved(this, child);
      break;
    case kRoleAttack:
      RetargetRaid(this, UnitOfGoal(child));
      break;
    case kRoleHome:
      SetGoalStatus(this, kGoalAchieved);
      break;
    default:
      break;
  }
}

namespace {
// The children's Think, but only of those the goal had when the pass began: an attack that a
// retarget attaches and that ends at once (no way to its target) retargets again, and its
// successor waits for the next pass instead of looping within this one.
int32_t ThinkChildrenPresent(AiGoal* goal, int32_t pass) {
  AiGoal* last = nullptr;
  for (AiGoal* c = goal->FirstChild(); c; c = c->Next()) last = c;
  int32_t result = 0;
  for (AiGoal* c = goal->FirstChild(); c; c = c->Next()) {
    if (c->status != kGoalRemoved) result |= c->Think(pass);
    if (c == last) break;
  }
  return result;
}
}  // namespace

int32_t RaidGoal::Think(int32_t pass) {
  int32_t result = ThinkChildrenPresent(this, pass);
  if (IsFinished(status)) return result;
  if (!children) {
    SetGoalStatus(this, kGoalEnded);
    return 1;
  }
  if (pass != 1) return result;
  for (AiGoal* c = FirstChild(); c; c = c->Next()) {
    if (c->role != kRoleAttack || c->status == kGoalRemoved) continue;
    const auto* attack = dynamic_cast<const UnitGoal*>(c);
    const bool valid = NodeAlive(target) && attack && TargetStillValid(attack->target);
    if (valid) continue;
    MarkRemoved(this, c);
    RetargetRaid(this, UnitOfGoal(c));
    return 1;
  }
  return result;
}

// ---- invasions ----

InvasionGoal::InvasionGoal(int32_t role, int32_t total, AiNode* target, AiNode* home,
                           int32_t captureFlag)
    : RaidGoal(role, 0, target, home, captureFlag, 0) {
  totalStrength = total;
  PlanInvasion(this, total, home);
}

void PlanInvasion(InvasionGoal* invasion, int32_t totalStrength, AiNode* home) {
  if (!home) return;
  const int32_t load = TroopShipLoad(home->Level());
  if (load <= 0) return;
  int16_t sizes[4];
  RaidTroopSizes(load, sizes);
  bool useShip = true;
  for (int32_t left = totalStrength; left > 0; left -= load) {
    AiNode* ship = nullptr;
    if (useShip) {
      ship = BestShipIn(home, 1);
      if (ship && Capacity(ship) < load) ship = nullptr;
    }
    useShip = false;
    if (ship)
      AttachChild(invasion, new MusterGoal(kRoleMuster, sizes, home, ship));
    else
      AttachChild(invasion, new MusterGoal(kRoleMuster, sizes, home, home->Level()));
  }
}

void InvasionGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    AiNode* u = UnitOfGoal(child);
    if (child->role == kRoleAttack && NodeAlive(u)) RetargetRaid(this, u);
    // A muster that gave up takes no part: the others need not wait for it.
    if (child->role != kRoleMuster) return;
  } else if (newStatus != kGoalAchieved) {
    return;
  } else if (child->role != kRoleMuster) {
    RaidGoal::OnChildStatus(child, newStatus);
    return;
  } else {
    child->status = kGoalHeld;
  }
  bool any = false;
  for (AiGoal* c = FirstChild(); c; c = c->Next()) {
    if (c->role != kRoleMuster || IsFinished(c->status)) continue;
    if (c->status != kGoalHeld) return;
    any = true;
  }
  if (!any) return;
  for (AiGoal* c = FirstChild(); c; c = c->Next()) {
    if (c->role != kRoleMuster || c->status != kGoalHeld) continue;
    home = nullptr;
    if (!SendMusterOut(this, c, captureFlag)) {
      SetGoalStatus(this, kGoalEnded);
      return;
    }
    MarkRemoved(this, c);
  }
}

// ---- attacks ----

AttackGoal::AttackGoal(int32_t role, AiNode* unit, AiNode* target, int32_t captureFlag,
                       int32_t maximumRange)
    : TravelGoal(role, unit, target, kActMoveTo) {
  attackTurn = 0;
  attackKindFlag = int16_t(captureFlag);
  this->maximumRange = int16_t(maximumRange);
}

namespace {

bool CounterPassed(int16_t turn) { return int16_t(GetTurnCounter()) > turn; }

// The attack's verdict once its battle was fought.
void JudgeAttack(AttackGoal* goal) {
  SetGoalStatus(goal, NodeAlive(goal->unit) ? kGoalAchieved : kGoalEnded);
}

}  // namespace

void AttackGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus != kGoalEnded && newStatus != kGoalAchieved) return;
  if (child->role == kRoleTransfer) {
    AiNode* u = UnitOfGoal(child);
    if (!u) {
      SetGoalStatus(this, kGoalEnded);
      return;
    }
    AttachChild(this, new UnitOrder(kRoleLandOrder, u, action, cell));
    return;
  }
  if (newStatus == kGoalEnded) {
    SetGoalStatus(this, kGoalEnded);
    return;
  }
  if (child->role != kRoleLandOrder) {
    SetGoalStatus(this, kGoalAchieved);
    return;
  }
  if (attackTurn != 0 && CounterPassed(attackTurn)) JudgeAttack(this);
}

int32_t AttackGoal::Think(int32_t pass) {
  int32_t result = AiGoal::Think(pass);
  if (IsFinished(status)) return result;
  if (pass == 1) {
    bool gone = !NodeAlive(target) || target->thing->container != kNoThing;
    if (!gone && IsKindOf(target, &kUnitNodeTag) && NodeAlive(unit)) {
      const PackedCell a = NodeCell(unit), b = NodeCell(target);
      const int64_t dx = int16_t(PackedX(a) - PackedX(b)), dy = int16_t(PackedY(a) - PackedY(b));
      const int32_t limit =
          UnitClassOfNode(target) == kClassLeader ? kCarrierChaseSquared : kUnitChaseSquared;
      gone = dx * dx + dy * dy > limit;
    }
    if (gone) {
      SetGoalStatus(this, kGoalEnded);
      return 1;
    }
    if (attackTurn != 0 && CounterPassed(attackTurn)) {
      JudgeAttack(this);
      return 1;
    }
    // The journey is over without an attack: as a travel goal without legs, it ends. After an
    // attack the goal waits for the battle's turn to pass instead.
    if (!children && attackTurn == 0) {
      SetGoalStatus(this, kGoalEnded);
      return 1;
    }
  }
  AiGoal* order = FindChildGoal(this, kRoleLandOrder);
  if (!order || order->status == kGoalWaiting || !NodeAlive(unit) || !NodeAlive(target))
    return result;
  if (NodeDistance(unit, target) >= kAttackDistance) return result;
  const int32_t kind = attackKindFlag ? kAttackCapture : kAttackAssault;
  char text[kIssueTextSize] = {};
  if (IssueAttack(nullptr, 1, text, Seat(), kind, unit->thingId, target->thingId) != 0) {
    const Unit* u = UnitOfNode(unit);
    if (!u || u->movesLeft <= 0) order->status = kGoalWaiting;
    return result;
  }
  MarkRemoved(this, order);
  IssueAttack(nullptr, 2, text, Seat(), kind, unit->thingId, target->thingId);
  attackTurn = int16_t(GetTurnCounter());
  return 1;
}

// ---- escorts ----

void EscortGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    AiNode* u = UnitOfGoal(child);
    AiNode* colony = child->role == kRoleAttack && NodeAlive(u) ? NearestOwnColony(u) : nullptr;
    if (colony)
      AttachChild(this, new UnitOrder(kRoleHome, u, kActReturnHome, colony));
    else
      SetGoalStatus(this, kGoalEnded);
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (child->role) {
    case kRoleMuster: {
      home = nullptr;
      AiNode* ship = target ? TakeShipOut(child) : nullptr;
      if (!ship) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      AttachChild(this, new TravelGoal(kRoleAttack, ship, target, kActMoveTo));
      break;
    }
    case kRoleAttack:
      SetGoalStatus(this, kGoalAchieved);
      break;
    case kRoleHome:
      SetGoalStatus(this, kGoalEnded);
      break;
    default:
      break;
  }
}

// ---- scout voyages ----

ScoutVoyageGoal* StartScoutVoyage(AiNode* colony, int32_t role) {
  if (!colony) return nullptr;
  const PackedCell water = FindCoastalWater(NodeCell(colony));
  if (PackedX(water) <= 0) return nullptr;
  AiNode* carrier = FindIdleCarrier(water, 1, nullptr);
  if (!carrier) return nullptr;
  auto* voyage = new ScoutVoyageGoal;
  voyage->role = role;
  voyage->target = colony;
  voyage->cell = water;
  AttachChild(voyage, new UnitOrder(kRoleCarrierOut, carrier, kActMoveTo, water));
  return voyage;
}

void ScoutVoyageGoal::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    SetGoalStatus(this, kGoalEnded);
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (child->role) {
    case kRoleCarrierOut: {
      child->status = kGoalHeld;
      AiNode* mother = target;
      target = UnitOfGoal(child);
      AttachChild(this, new CommitRequest(kRoleScout, kClassExplorer, kScopeSite, mother, 0));
      break;
    }
    case kRoleScout: {
      child->status = kGoalHeld;
      unit = UnitOfGoal(child);
      if (AiUnitNode* n = AsUnitNode(unit))
        if (n->currentGoal) n->currentGoal->status = kGoalRemoved;
      const PackedCell land = FindSeenLandNear(cell);
      if (!unit || PackedX(land) <= 0) {
        SetGoalStatus(this, kGoalEnded);
        return;
      }
      MoveOutOfContainer(unit, NoCell);
      AttachChild(this, new UnitOrder(kRoleLanding, unit, kActMoveTo, land));
      break;
    }
    case kRoleLanding:
      AttachChild(this, new UnitOrder(kRoleBoarding, unit, kActJoin, target));
      break;
    case kRoleBoarding:
      if (AiUnitNode* n = AsUnitNode(target))
        if (n->currentGoal) n->currentGoal->status = kGoalRemoved;
      phase = 1;
      AttachChild(this, new UnitOrder(kRoleExplore, target, kActExploreDiscover,
                                      static_cast<AiNode*>(nullptr)));
      break;
    case kRoleExplore:
      // The order ends when the carrier has no movement left: it explores on from the next
      // turn. Set Active again at once, it would be issued and end again in every pass of
      // this one.
      child->status = kGoalWaiting;
      break;
    default:
      break;
  }
}

int32_t ScoutVoyageGoal::Think(int32_t pass) {
  int32_t result = AiGoal::Think(pass);
  if (phase == 0 && FirstChild() && FirstChild()->role == kRoleExplore) phase = 1;
  if (phase == 0 || status == kGoalWaiting || IsFinished(status)) return result;
  if (!unit || !target) {
    SetGoalStatus(this, kGoalEnded);
    return 1;
  }
  if (status == kGoalActive) {
    status = kGoalOrderIssued;
    result = 1;
  }
  const PackedCell land = FindSeenLandNear(NodeCell(target));
  if (land == NoCell) {
    phase = 2;
  } else if (phase == 2) {
    phase = 1;
    cell = land;
    SetGoalStatus(this, kGoalAchieved);
    return 1;
  }
  const Unit* carrier = UnitOfNode(target);
  if (!carrier || carrier->movesLeft <= 0) status = kGoalWaiting;
  return result;
}

bool SeatMayAttack() {
  const int32_t seat = Seat();
  if (FindPlayerFeature(seat, kFeatureNoAttacks) >= 0) return false;
  if (DipMotherState(seat) == kMotherIndependent) return true;
  const MotherCountryRelation* mother = DipMotherRelation(seat);
  return mother && RelationLevel(mother) > kMotherAttackLevel;
}
