// The strategic planner: the root of a computer seat's plans. At the start of the game it has
// the first settlers landed, brings their carrier home and sends an expedition to found the
// first colony; from then on, pass by pass, it starts daughter colonies, scout voyages, garrison
// musters, counter-attacks, raids, invasions and naval attacks, and it answers where a new
// colony should go from the landing sites it has recorded.
//
// Children by role: 0 the first landing, 1 the explorer request, 2 the carrier request (later
// the carrier's held order), 3 the carrier's journey home, 4 the first expedition or founding,
// 6 a daughter colony, 7 scout voyages, 8 raids and invasions, 10 counter-attacks, 11 naval
// attacks, 13 garrison musters.
#include "ai/strategic_planner.h"

#include <algorithm>
#include <vector>

#include "ai/colony_sites.h"
#include "ai/founding_goals.h"
#include "ai/goal_classes.h"
#include "ai/planning.h"
#include "ai/raid_goals.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/travel.h"
#include "engine/random.h"
#include "model/colony.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/type_tables.h"
#include "rules/diplomacy.h"

namespace {

// Roles of the planner's children.
enum PlannerRole : int32_t {
  kRoleLanding = 0,
  kRoleExplorer = 1,
  kRoleCarrier = 2,
  kRoleCarrierHome = 3,
  kRoleFounding = 4,
  kRoleDaughter = 6,
  kRoleScoutVoyage = 7,
  // Ship raids, colony raids and invasions all share role 8, so the lookups by role and home treat
  // them alike.
  kRoleOffence = 8,
  kRoleCounter = 10,
  kRoleNaval = 11,
  kRoleGarrison = 13,
};

// Site slot states.
constexpr int16_t kSiteSmallLand = 2;  // found by a voyage, under 300 cells
// State 0 marks a free slot: RecordSite fills the first one and FindKnownSite skips them.
constexpr int16_t kSiteCandidate = 3;  // own units stand there, or large land found by a voyage
constexpr int16_t kSiteSettled = 4;    // an own colony or the first landing

// The player features the planner reads.
constexpr uint8_t kFeatureNoAttacks = 3;
constexpr uint8_t kFeatureWideRaids = 7;
constexpr uint8_t kFeatureSparesNatives = 8;
// With this feature ChooseSite starts its best rating at 0, so a rated candidate slot outranks the
// first search around the asked cell.
constexpr uint8_t kFeatureKnownSitesFirst = 10;

// On pass 1 of this turn Think founds a colony with the first own ship that carries a settler.
constexpr int32_t kFoundingTurn = 5;
// ChooseSite's first search uses this as its minimum, and a result is returned only when its
// rating exceeds it.
constexpr int32_t kSiteMinimum = 33;
// LandMassSize stops counting here; a voyage's land of at least 300 cells becomes a candidate
// site.
constexpr int32_t kLargeLandLimit = 300;
// Counts own colonies plus foreign colonies not owned by native villages.
constexpr int32_t kMaxColoniesOnMap = 24;
constexpr int32_t kDaughterScore = 40;
constexpr int32_t kMaxScoutVoyages = 2;
// Think runs the defence and offence planning on passes 1 through 4.
constexpr int32_t kLastOffencePass = 4;
constexpr int32_t kGarrisonStrength = 15;
// Troop sizes for the four muster classes of a garrison.
constexpr int16_t kGarrisonSizes[4] = {3, 3, 2, 0};
constexpr int32_t kCounterRange = 20;
// A counter-attack needs the enemy within 20 and the colony's strength above enemy plus 10: colony
// 40 against enemy 29 attacks (39 < 40), against 30 it does not.
constexpr int32_t kCounterMargin = 10;
constexpr int32_t kNavalRange = 22;
// Used when the first colony reaching the minimum level has exactly that level, and for a native
// federation.
constexpr int32_t kUnlimitedRange = 10000;
// Natives may be raided within 30, or not at all when the seat spares natives.
constexpr int32_t kNativeRange = 30;
// A non-native seat captures only at distances from 10 to 59; nearer or farther targets are
// attacked without capture.
constexpr int32_t kCaptureFar = 60;
constexpr int32_t kCaptureNear = 9;

int32_t Seat() { return GetStrategicRecord().player; }
bool NativeSeat() { return IsNativeComputerPlayer(&GetStrategicRecord()); }
// The feature counts as held when FindPlayerFeature returns an index of 0 or more.
bool HasFeature(uint8_t key) { return FindPlayerFeature(Seat(), key) >= 0; }

bool IsColony(const AiNode* node) {
  return node && node->thing && node->thing->kind == kKindColony;
}

// The action kind of the unit node's current goal; 0 when it has none.
int32_t CurrentAction(AiNode* node) {
  // Non-unit nodes, and units whose current goal is not a UnitGoal, both report kActNone.
  if (!IsKindOf(node, &kUnitNodeTag)) return kActNone;
  const auto* goal = dynamic_cast<const UnitGoal*>(static_cast<AiUnitNode*>(node)->currentGoal);
  return goal ? goal->action : kActNone;
}

// The three explore actions count as busy-but-free: exploring carriers may still hand their ship
// to a raid or start a naval attack.
bool IsExploring(int32_t action) {
  return action == kActExploreDiscover || action == kActExploreSettle ||
         action == kActExploreAround;
}

// The own top-level nodes, taken before planning adds or moves any.
std::vector<AiNode*> OwnTopLevel() {
  // Loops over this copy do not follow nextSibling links that planning may change.
  std::vector<AiNode*> out;
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) out.push_back(n);
  return out;
}

// Direct children only; removed children are not counted.
int32_t CountChildren(const AiGoal* goal, int32_t role) {
  int32_t n = 0;
  for (AiGoal* c = goal->FirstChild(); c; c = c->Next())
    if (c->role == role && c->status != kGoalRemoved) ++n;
  return n;
}

// Null for goals that are not UnitGoals, so callers check it before use.
AiNode* UnitOf(const AiGoal* goal) {
  const auto* g = dynamic_cast<const UnitGoal*>(goal);
  return g ? g->unit : nullptr;
}

// A hostile unit within reach of a colony's counter-attack: a soldier or ship of a seat at
// odds with us that the colony outweighs.
int32_t CounterTargetFilter(AiNode* node, void* arg) {
  const int32_t unitClass = UnitClassOfNode(node);
  // Only classes numbered from infantry to ship qualify.
  if (unitClass < kClassInfantry || unitClass > kClassShip) return 0;
  const int32_t relation = RelationLevelOfNode(node);
  // Relation levels of 4 and above, and -1, do not count as hostile.
  if (relation >= 4 || relation == -1) return 0;
  // The colony must hold at least four fifths of the enemy's strength, in integer division: enemy
  // 24 needs 19, enemy 25 needs 20.
  return TotalStrength(static_cast<AiNode*>(arg)) >= TotalStrength(node) * 4 / 5 ? 1 : 0;
}

// A carrier of a seat at odds with us.
int32_t NavalTargetFilter(AiNode* node, void*) {
  if (UnitClassOfNode(node) != kClassLeader) return 0;
  const int32_t relation = RelationLevelOfNode(node);
  return relation < 4 && relation != -1 ? 1 : 0;
}

// Depth first over the goal and its subtree: the first goal for which the test holds.
template <class Test>
AiGoal* FindInTree(AiGoal* goal, const Test& test) {
  // Pre-order: a goal is tested before its children, and the search stops at the first match.
  if (test(goal)) return goal;
  for (AiGoal* c = goal->FirstChild(); c; c = c->Next())
    if (AiGoal* found = FindInTree(c, test)) return found;
  return nullptr;
}

template <class Test>
AiGoal* FindInForest(const Test& test) {
  // Roots are searched in list order, so the planner's tree comes before the standing requests.
  for (ListNode* n = RootGoals().head; n; n = n->next)
    if (AiGoal* found = FindInTree(reinterpret_cast<AiGoal*>(n->value), test)) return found;
  return nullptr;
}

// A new carrier request and first landing.
void AttachLandingPair(StrategicPlanner* planner) {
  // The carrier request is attached before the landing, so it comes first among the planner's
  // children.
  AttachChild(planner, new CommitRequest(kRoleCarrier, kClassLeader, kScopeAnywhere, nullptr, 0));
  AttachChild(planner, new LandingGoal(kRoleLanding));
}

// The cell of the best site reachable by sea from the home cell.
PackedCell BestSiteByHome(PackedCell home) {
  PackedCell cell = NoCell;
  FindBestColonySite(Seat(), &cell, home, 0, 1);
  return cell;
}

// One slot per land mass of the own colonies (settled) and units other than carriers
// (candidates).
void PlanFromMap(StrategicPlanner* planner) {
  // Visited marks are cleared first so that each land mass is recorded once; colonies are recorded
  // before units, so a land mass holding both is recorded as settled.
  ClearVisitedCells();
  const std::vector<AiNode*> nodes = OwnTopLevel();
  auto record = [&](AiNode* n, int16_t state) {
    const PackedCell cell = NodeCell(n);
    if (cell == NoCell || IsVisited(VisitedCells, PackedX(cell), PackedY(cell))) return;
    MarkLandMass(cell);
    // The slot holds seen land near the coastal water of the node's cell, not the node's own cell.
    RecordSite(planner, FindSeenLandNear(FindCoastalWater(cell)), state);
  };
  for (AiNode* n : nodes)
    if (IsColony(n)) record(n, kSiteSettled);
  for (AiNode* n : nodes) {
    const int32_t unitClass = UnitClassOfNode(n);
    // Nodes with a negative class are skipped, and so are carriers.
    if (unitClass >= 0 && unitClass != kClassLeader) record(n, kSiteCandidate);
  }
}

// Daughter colonies, scout voyages from the first colony, and raids by idle ships.
int32_t PlanExpansion(StrategicPlanner* planner, const std::vector<AiNode*>& own, bool native) {
  int32_t changed = 0;
  int32_t colonies = 0;
  for (AiNode* n : own)
    if (IsColony(n)) ++colonies;
  int32_t onMap = colonies;
  for (AiNode* n = ForeignRootNode()->firstChild; n; n = n->nextSibling)
    if (IsColony(n) && n->thing->owner != kNativeVillageOwner) ++onMap;
  // At least 1 player avoids division by zero; the colony cap is 21 divided by the player count,
  // but no less than 5: 3 players give 7, 5 players give 5.
  const int32_t players = std::max(GetPlayerCount(), 1);
  const int32_t limit = std::max(5, 21 / players);
  const int32_t daughterLevel = native ? 2 : 4;
  const Thing* first = FindFirstColony(Seat());

  for (AiNode* n : own) {
    if (!IsColony(n)) continue;
    // FindChildGoal is checked on every colony, so at most one daughter colony is alive at a time;
    // the counts are not updated after attaching.
    if (!FindChildGoal(planner, kRoleDaughter) && onMap < kMaxColoniesOnMap && colonies < limit &&
        n->score > kDaughterScore && n->Level() >= daughterLevel) {
      AttachChild(planner, new DaughterColonyGoal(kRoleDaughter, n));
      changed = 1;
    }
    // Scout voyages start only from the first colony, with at most two non-removed voyages at a
    // time.
    if (first && n->thing == first && CountChildren(planner, kRoleScoutVoyage) < kMaxScoutVoyages) {
      if (ScoutVoyageGoal* voyage = StartScoutVoyage(n, kRoleScoutVoyage)) {
        AttachChild(planner, voyage);
        changed = 1;
      }
    }
  }
  for (AiNode* n : own) {
    const int32_t unitClass = UnitClassOfNode(n);
    const int32_t action = CurrentAction(n);
    // An exploring carrier whose first child is a ship lends that ship to a raid; a ship on the
    // map with no current goal raids by itself.
    if (unitClass == kClassLeader && IsExploring(action) &&
        UnitClassOfNode(n->firstChild) == kClassShip)
      AttachChild(planner, new RaidGoal(kRoleOffence, n->firstChild));
    else if (unitClass == kClassShip && action == kActNone)
      AttachChild(planner, new RaidGoal(kRoleOffence, n));
  }
  return changed;
}

// Garrisons, counter-attacks, the offence and naval attacks.
int32_t PlanDefenceAndOffence(StrategicPlanner* planner, const std::vector<AiNode*>& own,
                              bool native) {
  int32_t changed = 0;
  const int32_t minimumLevel = native ? 2 : 4;
  // One ship load at the minimum colony level; raids above it become invasions or are cut down to
  // it.
  const int32_t load = TroopShipLoad(minimumLevel);
  int32_t greatest = 0;
  // The loop stops at the first colony reaching the minimum level: levels 3, 4, 6 with minimum 4
  // give 4, but 3, 6, 4 give 6.
  for (AiNode* n : own) {
    if (greatest >= minimumLevel) break;
    if (IsColony(n)) greatest = std::max(greatest, n->Level());
  }
  int32_t nativeRange = HasFeature(kFeatureSparesNatives) ? 0 : kNativeRange;

  for (AiNode* n : own) {
    if (!IsColony(n)) continue;
    // A colony gets a garrison when it is at most one level below the minimum, or has a strength
    // of 15 or more, and has no muster yet: at minimum 4, level 3 qualifies.
    if ((n->Level() >= minimumLevel - 1 || TotalStrength(n) >= kGarrisonStrength) &&
        !HasMusterAt(planner, n)) {
      AttachChild(planner, new MusterGoal(kRoleGarrison, kGarrisonSizes, n, n->Level()));
      changed = 1;
    }
  }

  // A seat that may not attack skips both counter-attacks and offence; naval attacks depend only
  // on the no-attacks feature.
  const bool mayAttack = SeatMayAttack();
  if (mayAttack) {
    for (AiNode* n : own) {
      // A colony with an offence, a counter-attack or a garrison sited at it does not
      // counter-attack.
      if (!IsColony(n) || HasRaidOrMusterFrom(planner, n)) continue;
      AiNode* enemy = NearestNode(n, ForeignRootNode(), &kUnitNodeTag, CounterTargetFilter, n);
      if (!enemy || NodeDistance(n, enemy) >= kCounterRange ||
          TotalStrength(enemy) + kCounterMargin >= TotalStrength(n) || FindRaidOn(enemy))
        continue;
      if (AiGoal* raid = FindChildWithHome(planner, kRoleOffence, n))
        SetGoalStatus(raid, kGoalEnded);
      const int32_t strength = TotalStrength(enemy);
      int32_t level = 0;
      // A counter-attack is attached when a free ship holds the enemy's strength, or ShipNeed
      // names the smallest ship level that would.
      if (ShipNeed(n, strength, &level) || level != 0) {
        AttachChild(planner, new RaidGoal(kRoleCounter, strength, enemy, n, 0, level));
        changed = 1;
      }
    }

    const int32_t offenceLevel = native ? 2 : 3;
    const bool federation = native && HasFeature(kFeatureNativeFederation);
    for (AiNode* n : own) {
      if (!IsColony(n)) continue;
      int32_t range = kUnlimitedRange;
      if (greatest != minimumLevel)
        range = n->Level() * 10 + (HasFeature(kFeatureWideRaids) ? 25 : 0) + 30;
      // This also widens the native range for every later colony in this loop.
      if (federation) range = nativeRange = kUnlimitedRange;
      // The colony needs no offence, counter-attack or sited garrison of its own, yet HasMusterAt
      // must find a muster, which leaves a siteless muster whose unit stands inside the colony.
      if (HasRaidOrMusterFrom(planner, n) ||
          (n->Level() < offenceLevel && TotalStrength(n) <= kGarrisonStrength) ||
          !HasMusterAt(planner, n))
        continue;
      AiNode* target = PickRaidTarget(n, range, nativeRange);
      if (!target) continue;
      const int32_t distance = NodeDistance(n, target);
      int32_t strength =
          TotalStrength(target) * 6 / 5 + int32_t(RandomRange(&gMainRandom, 3));
      // A target without a thing is treated as a native village.
      const int32_t owner = target->thing ? target->thing->owner : kNativeVillageOwner;
      int32_t capture = 0;
      // A native seat captures only native villages, and only as a federation.
      if (native)
        capture = federation && owner == kNativeVillageOwner ? 1 : 0;
      else
        capture = PlayerNation(owner) == kNativeNation || distance >= kCaptureFar ||
                          distance <= kCaptureNear || owner == kNativeVillageOwner
                      ? 0
                      : 1;
      // At a colony of exactly the minimum level, a draw below strength + load is clamped to the
      // range from load to strength. For example, strength 30 and load 12: a draw of 35 keeps 30
      // and starts an invasion, while a draw of 8 gives 12 and a raid. At other levels the troop
      // is cut to one load.
      if (strength > load) {
        if (n->Level() == minimumLevel) {
          const int32_t drawn = int32_t(RandomRange(&gMainRandom, uint32_t(strength + load)));
          strength = std::max(std::min(strength, drawn), load);
          if (strength > load) {
            AttachChild(planner, new InvasionGoal(kRoleOffence, strength, target, n, capture));
            changed = 1;
          }
        } else {
          strength = load;
        }
      }
      // Reached by cut or clamped troops; an invasion's troop stays above the load and skips this.
      if (strength <= load) {
        int32_t level = 0;
        if (ShipNeed(n, strength, &level) || level != 0) {
          AttachChild(planner, new RaidGoal(kRoleOffence, strength, target, n, capture, level));
          changed = 1;
        }
      }
    }
  }

  if (!HasFeature(kFeatureNoAttacks)) {
    for (AiNode* k : own) {
      // Only carriers raid at sea, and those of level 1 do not.
      if (UnitClassOfNode(k) != kClassLeader || k->Level() == 1) continue;
      const int32_t action = CurrentAction(k);
      // The carrier must be idle or exploring and not already attacking.
      if ((action != kActNone && !IsExploring(action)) || FindAttackBy(k)) continue;
      AiNode* enemy = NearestNode(k, ForeignRootNode(), &kUnitNodeTag, NavalTargetFilter, nullptr);
      // Enemies already targeted by a raid anywhere in the forest, or 22 or more cells away, are
      // left alone.
      if (!enemy || FindRaidOn(enemy) || NodeDistance(k, enemy) >= kNavalRange) continue;
      AttachChild(planner, new AttackGoal(kRoleNaval, k, enemy, 0, kNavalRange));
      changed = 1;
    }
  }
  return changed;
}

}  // namespace

StrategicPlanner::StrategicPlanner() = default;

StrategicPlanner::StrategicPlanner(int32_t role, int32_t ownPriority) : AiGoal(role) {
  int32_t colonies = 0;
  bool settler = false, loadedCarrier = false, loadedShip = false;
  // Counts colonies and notes whether settlers stand free, ride a carrier or ride a ship.
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) {
    if (IsColony(n)) ++colonies;
    const int32_t unitClass = UnitClassOfNode(n);
    if (unitClass == kClassSettler) settler = true;
    if (unitClass == kClassLeader && n->HasUnitClass(kClassSettler)) loadedCarrier = true;
    if (unitClass == kClassShip && n->HasUnitClass(kClassSettler)) loadedShip = true;
  }
  // After the first turn the site slots are rebuilt from the map; on turn 1 a landing pair is
  // attached when no settler stands free or rides a ship.
  if (GetTurnNumber() > 1)
    PlanFromMap(this);
  else if (!settler && !loadedShip)
    AttachLandingPair(this);
  // A seat with no colony but settlers anywhere gets a landing pair here too.
  if (colonies == 0 && (settler || loadedShip || loadedCarrier)) AttachLandingPair(this);
  // The priority is set after the children are attached.
  priority = ownPriority;
}

void StrategicPlanner::OnChildStatus(AiGoal* child, int32_t newStatus) {
  if (newStatus == kGoalEnded) {
    switch (child->role) {
      // An ended carrier request is revived so that it keeps looking for a carrier.
      case kRoleCarrier:
        SetGoalStatus(child, kGoalActive);
        break;
      // A carrier whose journey home ended gets a new carrier request.
      case kRoleCarrierHome:
        AttachChild(this,
                    new CommitRequest(kRoleCarrier, kClassLeader, kScopeAnywhere, nullptr, 0));
        break;
      case kRoleFounding:
        // An ended founding is replaced by one without a unit, aimed at the best site reachable by
        // sea from home.
        AttachChild(this, new FoundColonyGoal(kRoleFounding, nullptr, BestSiteByHome(homeCell)));
        break;
      default:
        break;
    }
    return;
  }
  if (newStatus != kGoalAchieved) return;
  switch (child->role) {
    case kRoleLanding: {
      const auto* landing = dynamic_cast<const LandingGoal*>(child);
      // A child that is not a LandingGoal leaves homeCell as it was.
      if (landing) homeCell = PackCell(landing->landingCell[0], landing->landingCell[1]);
      RecordSite(this, homeCell, kSiteSettled);
      AttachChild(this, new OrderRequest(kRoleExplorer, kClassExplorer, kActExploreSettle,
                                         nullptr, 0));
      // A carrier already handed over sails home and unloads there. Without one the landing's
      // own carrier has set the settlers ashore at home already: the expedition starts now.
      AiGoal* carrier = FindChildGoal(this, kRoleCarrier);
      if (carrier && carrier->status == kGoalHeld)
        SetGoalStatus(carrier, kGoalAchieved);
      else if (!FindChildGoal(this, kRoleFounding))
        AttachChild(this, new ExpeditionGoal(kRoleFounding, homeCell, 1));
      break;
    }
    case kRoleCarrier:
      // A zero x means home is not known yet: the carrier is held until the landing is achieved,
      // and that achievement brings it back here to sail home.
      if (PackedX(homeCell) != 0)
        AttachChild(this, new TravelGoal(kRoleCarrierHome, UnitOf(child), homeCell));
      else
        SetGoalStatus(child, kGoalHeld);
      break;
    // The explorer request is revived so that exploring goes on.
    case kRoleExplorer:
      SetGoalStatus(child, kGoalActive);
      break;
    case kRoleCarrierHome:
      // The carrier's load goes ashore on seen land near home before the expedition starts.
      if (AiNode* carrier = UnitOf(child)) MoveChildrenOut(carrier, FindSeenLandNear(homeCell));
      AttachChild(this, new ExpeditionGoal(kRoleFounding, homeCell, 1));
      break;
    case kRoleScoutVoyage: {
      auto* voyage = dynamic_cast<ScoutVoyageGoal*>(child);
      if (!voyage) break;
      const PackedCell land = voyage->cell;
      // Land reachable from a recorded site is not recorded again.
      if (FindKnownSite(this, land) >= 0) {
        SetGoalStatus(child, kGoalActive);  // known land: sail on
        break;
      }
      int16_t state = kSiteSmallLand;
      // Large land keeps the voyage achieved and puts its unit ashore; small land is recorded and
      // the voyage sails on.
      if (LandMassSize(PackedX(land), PackedY(land), kLargeLandLimit, 0) >= kLargeLandLimit) {
        state = kSiteCandidate;
        if (voyage->unit) MoveOutOfContainer(voyage->unit, land);
      } else {
        SetGoalStatus(child, kGoalActive);
      }
      RecordSite(this, land, state);
      break;
    }
    case kRoleGarrison:
      SetGoalStatus(child, kGoalHeld);  // the troop stays in its ship
      break;
    default:
      break;
  }
}

int32_t StrategicPlanner::AcceptsUnit(UnitRequest* request, AiNode* unit) {
  // The carrier request takes only units carrying a settler; every other request takes any unit.
  if (request && request->role == kRoleCarrier) return unit && unit->HasUnitClass(kClassSettler);
  return 1;
}

PackedCell StrategicPlanner::ChooseSite(PackedCell cell) {
  const int32_t seat = Seat();
  PackedCell firstCell = NoCell;
  const int32_t firstRating = FindBestColonySite(seat, &firstCell, cell, kSiteMinimum, 0);
  // For example, a first rating of 50 and a candidate rated 40 give the first cell, or the
  // candidate cell with the known-sites-first feature.
  int32_t best = HasFeature(kFeatureKnownSitesFirst) ? 0 : firstRating;
  PackedCell bestCell = firstCell;
  for (const SiteSlot& slot : slots) {
    if (slot.state != kSiteCandidate) continue;
    PackedCell found = NoCell;
    const int32_t rating = FindBestColonySite(seat, &found, slot.cell, 0, 0);
    if (rating > best) {
      best = rating;
      bestCell = found;
    }
  }
  // When no rating exceeds 33, the first search is used again, and NoCell is returned if it is no
  // better.
  if (best <= kSiteMinimum) {
    best = firstRating;
    bestCell = firstCell;
  }
  return best > kSiteMinimum ? bestCell : NoCell;
}

int32_t StrategicPlanner::Think(int32_t pass) {
  // The base pass runs first, and the own nodes are taken before anything below attaches goals.
  int32_t result = AiGoal::Think(pass);
  const std::vector<AiNode*> own = OwnTopLevel();

  // In the fifth turn a ship carrying a settler founds a colony at once.
  if (pass == 1 && GetTurnNumber() == kFoundingTurn) {
    // The first ship carrying a settler replaces the carrier request and founds a colony;
    // returning 1 skips the rest of the pass.
    for (AiNode* n : OwnShipsOnMap()) {
      if (!n->HasUnitClass(kClassSettler)) continue;
      if (AiGoal* carrier = FindChildGoal(this, kRoleCarrier))
        SetGoalStatus(carrier, kGoalRemoved);
      AttachChild(this, new FoundColonyGoal(kRoleFounding, n, BestSiteByHome(homeCell)));
      return 1;
    }
  }

  const bool native = NativeSeat();
  // Expansion runs on pass 1 only; any planning that attached a goal sets the result to 1.
  if (pass == 1) result |= PlanExpansion(this, own, native);
  if (pass >= 1 && pass <= kLastOffencePass) result |= PlanDefenceAndOffence(this, own, native);
  return result;
}

// ---- helpers ----

int32_t RecordSite(StrategicPlanner* planner, PackedCell cell, int16_t state) {
  // Fills the first free slot with no duplicate check; -1 when all slots are taken.
  for (int32_t i = 0; i < kSiteSlots; ++i) {
    if (planner->slots[i].state != 0) continue;
    planner->slots[i].cell = cell;
    planner->slots[i].state = state;
    return i;
  }
  return -1;
}

int32_t FindKnownSite(StrategicPlanner* planner, PackedCell cell) {
  for (int32_t i = 0; i < kSiteSlots; ++i)
    if (planner->slots[i].state != 0 && IsUnreachableOverLand(cell, planner->slots[i].cell) == 0)
      return i;
  return -1;
}

int32_t HasRaidOrMusterFrom(StrategicPlanner* planner, AiNode* colony) {
  for (AiGoal* c = planner->FirstChild(); c; c = c->Next()) {
    if (c->status == kGoalRemoved) continue;
    // Raids, invasions and counter-attacks match by home; garrisons match by site.
    if (c->role == kRoleOffence || c->role == kRoleCounter) {
      const auto* raid = dynamic_cast<const TargetGoal*>(c);
      if (raid && raid->home == colony) return 1;
    } else if (c->role == kRoleGarrison) {
      const auto* muster = dynamic_cast<const MusterGoal*>(c);
      if (muster && muster->site == colony) return 1;
    }
  }
  return 0;
}

int32_t HasMusterAt(StrategicPlanner* planner, AiNode* colony) {
  for (AiGoal* c = planner->FirstChild(); c; c = c->Next()) {
    if (c->role != kRoleGarrison || c->status == kGoalRemoved) continue;
    const auto* muster = dynamic_cast<const MusterGoal*>(c);
    if (!muster) continue;
    if (muster->site == colony) return 1;
    // A siteless muster counts for the colony that holds its unit's thing.
    if (!muster->site && muster->unit && muster->unit->thing && colony &&
        muster->unit->thing->container == colony->thingId)
      return 1;
  }
  return 0;
}

AiGoal* FindChildWithHome(StrategicPlanner* planner, int32_t role, AiNode* node) {
  for (AiGoal* c = planner->FirstChild(); c; c = c->Next()) {
    // A role of -1 matches any role.
    if (c->status == kGoalRemoved || (role != -1 && c->role != role)) continue;
    const auto* goal = dynamic_cast<const TargetGoal*>(c);
    if (goal && goal->home == node) return c;
  }
  return nullptr;
}

RaidGoal* FindRaidOn(AiNode* node) {
  // Searches every root tree, so a raid attached by any goal counts.
  return static_cast<RaidGoal*>(FindInForest([node](AiGoal* g) {
    return g->GetType() == 16 && static_cast<RaidGoal*>(g)->target == node;
  }));
}

AttackGoal* FindAttackBy(AiNode* node) {
  // Searches every root tree, so an attack by the carrier under any goal counts.
  return static_cast<AttackGoal*>(FindInForest([node](AiGoal* g) {
    return g->GetType() == 17 && static_cast<AttackGoal*>(g)->unit == node;
  }));
}
