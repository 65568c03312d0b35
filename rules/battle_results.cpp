// Every walk goes through the thing list in list order and every draw comes from the main
// generator, so every machine applies a battle alike. Texts put into reports are language
// neutral (rules/text_refs.h): the views resolve them.
#include "rules/battle_results.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/random.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/commodity_lot.h"
#include "model/message_lists.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/battle_setup.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"
#include "rules/map_sites.h"
#include "rules/native_attacks.h"
#include "rules/shipments.h"
#include "rules/text_refs.h"
#include "rules/unit_movement.h"

namespace {
// Villages within this many cells of an attacked village share the attitude change.
constexpr int32_t kAttitudeRadius = 40;
constexpr int32_t kFederationBonus = 50;
constexpr uint8_t kFederatedAttitude = 40;
constexpr uint8_t kFederatorAttitude = 190;
constexpr int32_t kMaxLoot = 1000;
constexpr int32_t kGoldStep = 10;
constexpr int32_t kMilitiaPeople = 10;
constexpr int32_t kSiteModeShip = 3;
constexpr int32_t kNationNatives = 5;
constexpr uint8_t kFeatureFreeSlot = 0;
constexpr uint8_t kFeatureReplaceable = 13;
constexpr uint8_t kOutcomeBit = 0x01;
constexpr uint8_t kClassMask = 0x7f;
// Per-nation texts are found by adding the nation number to these base ids.
constexpr uint32_t kNationAdjectiveId = MakeStringId("Scna");
constexpr uint32_t kNationSideId = MakeStringId("Scnq");

bool IsShip(Thing* t) { return IsUnit(t) && t->GetType() == kClassShip; }
// Twice saturates at 255, and Less below stops at 0, so byte counters never wrap.
uint8_t Twice(uint8_t v) { return uint8_t(std::min(255, 2 * int32_t(v))); }
uint8_t Less(uint8_t v, int32_t n) { return uint8_t(std::max(0, int32_t(v) - n)); }

// An empty slot or a refused image gives a record with status free, which ApplyBattle's status
// check turns away.
BattleRecord Load(int32_t index) {
  BattleRecord b{};
  const uint8_t* image = GetBattleRecord(index);
  if (!image || !UnpackBattle(image, &b)) b.status = int32_t(kBattleFree);
  return b;
}

// A nonzero flag means side A, as in CountArmy. The result is the strength that side lost since it
// was loaded.
int32_t Losses(const BattleRecord& b, int32_t sideFlag) {
  return (sideFlag ? b.a.initialStrength : b.b.initialStrength) - CountArmy(sideFlag, b);
}
// Counts the entries whose net strength is below 1, that is, the fighters who fell.
int32_t DeadEntries(const BattleSide& s) {
  int32_t n = 0;
  for (int32_t i = 0; i < s.armyCount && i < kBattleArmyEntries; ++i)
    if (s.army[i].strength - s.army[i].damage < 1) ++n;
  return n;
}

// Removes a thing from the world, whatever its class.
void DestroyThing(Thing* t) {
  // Destroy may already have removed the thing. It is unregistered and its object freed only when
  // the id still finds this same object.
  const ThingId id = t->GetId();
  t->Destroy();
  if (FindThing(id) == t) {
    UnregisterThing(id);
    DestroyThingObject(t, kDestroyFreeSlot);
  }
}

// Destroys the owner's things whose outermost container is the holder, repeatedly until none
// is left (units only when unitsOnly).
void DestroyContents(ThingId holder, int32_t owner, bool unitsOnly) {
  // After each removal the scan restarts at index 0, because destroying a thing can change the
  // list. The loop ends when a full pass finds nothing, and the holder itself is never destroyed
  // here.
  for (bool found = true; found;) {
    found = false;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (!t || t->GetId() == holder || t->owner != owner || t->GetOutermostId() != holder) continue;
      if (unitsOnly && !IsUnit(t)) continue;
      DestroyThing(t);
      found = true;
      break;
    }
  }
}

// The owner's units standing directly in the colony are put onto the map beside it.
void MoveUnitsOut(Thing* colony, int32_t owner) {
  const ThingId id = colony->GetId();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    // Only the owner's units whose direct container is the colony are moved out; units inside
    // those units stay with them.
    if (!IsUnit(t) || t->owner != owner || t->container != id) continue;
    t->SetContainer(kNoThing);
    NudgeToFreeSpot(t);
  }
}

// Everything of the old owner inside the thing passes to the new owner, who sees it.
void PassContents(Thing* holder, int32_t from, int32_t to) {
  const ThingId id = holder->GetId();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    // A `from` of -1 passes things of every owner; otherwise only the old owner's things change
    // hands.
    if (!t || t == holder || (from >= 0 && t->owner != from) || t->GetOutermostId() != id) continue;
    t->owner = uint8_t(to);
    RevealThingTo(to, t);
  }
}

// Clears the engaged flag, restores the full move allowance and drops any order; a thing that is
// not a unit is left alone.
void FreeUnit(Thing* t) {
  if (!IsUnit(t)) return;
  Unit* u = static_cast<Unit*>(t);
  u->unitFlags &= uint8_t(~kUnitEngaged);
  u->movesLeft = u->GetMoveAllowance();
  u->SetOrder(kOrderNone);
}

// The player's units whose outermost container is the side's thing leave the fight.
void FreeSide(const BattleSide& side) {
  // Unlike FreeUnit, this keeps orders for every class except ships. A side whose thing is gone
  // frees nothing.
  Thing* holder = LookupThing(side.thingId);
  if (!holder) return;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!IsUnit(t) || t->owner != side.player || t->GetOutermostId() != side.thingId) continue;
    Unit* u = static_cast<Unit*>(t);
    u->unitFlags &= uint8_t(~kUnitEngaged);
    u->movesLeft = u->GetMoveAllowance();
    if (u->unitClass == kClassShip) u->SetOrder(kOrderNone);
  }
}

// Experience is always added. The level is adjusted only when asked and the ship is still
// registered.
void LearnAsShip(Thing* ship, bool won, int32_t experience, int32_t enemy, int32_t own,
                 bool adjust = true) {
  if (!ship) return;
  ship->AddCombatExperience(won ? 1 : 0, experience);
  if (adjust && LookupThing(ship->GetId()) == ship) ship->AdjustShipLevel(won ? 1 : 0, enemy, own);
}

// The seat's mother country has turned on it: no more occupations, and the seat is marked,
// once, in the first feature slot that is free or holds the replaceable key.
void MotherBreak(int32_t player) {
  // Raid flags are cleared, with their message, on every call for a seat in mother state 1. The
  // feature is written only once, and not at all if every slot holds some other key.
  if (!IsSeat(player) || DipMotherState(player) != 1) return;
  ClearColonyRaidFlags(player, kMsgLiberatedAfterBattle);
  if (FindPlayerFeature(player, kFeatureMotherBreak) >= 0) return;
  PlayerEconomy* e = GetPlayerEconomy(player);
  for (int32_t slot = 0; slot < kFeatureSlots; ++slot)
    if (e->featureKey[slot] == kFeatureFreeSlot || e->featureKey[slot] == kFeatureReplaceable) {
      e->featureKey[slot] = kFeatureMotherBreak;
      e->featureValue[slot] = kMotherBreakValue;
      return;
    }
}

// Adds 50 to the federator's feature value each time it is called. The warriors are doubled only
// once, guarded by the regrow flag. Every attitude becomes 40, then the federator's becomes 190.
void Federate(Village* v, int32_t player) {
  v->villageFlags |= kVillageFederated;
  const int32_t slot = FindPlayerFeature(player, kFeatureNativeFederation);
  if (slot >= 0) GetPlayerEconomy(player)->featureValue[slot] += kFederationBonus;
  if (!(v->villageFlags & kVillageRegrowTwo)) {
    v->fullWarriors = Twice(v->fullWarriors);
    v->warriorsA = Twice(v->warriorsA);
    v->warriorsB = Twice(v->warriorsB);
    v->villageFlags |= kVillageRegrowTwo;
  }
  for (uint8_t& a : v->attitude) a = kFederatedAttitude;
  v->attitude[player] = kFederatorAttitude;
}

// A colony's militia: the entry's defence count (1 or 2 for infantry, 3 or 4 for artillery).
int32_t MilitiaIndex(const ArmyEntry& e, int32_t strength) {
  // Example: artillery of strength 2 gives 2 + 2 - 1 = 3, and infantry of strength 1 gives 0. Any
  // other class or strength gives -1.
  const int32_t cls = e.unitClass & kClassMask;
  if (cls != kClassInfantry && cls != kClassArtillery) return -1;
  if (strength != 1 && strength != 2) return -1;
  return (cls == kClassArtillery ? 2 : 0) + strength - 1;
}

// Name fields need not end in a terminator, so the length is capped at the 30-byte field.
std::string SideText(const char (&field)[kBattleNameSize]) {
  return std::string(field, strnlen(field, kBattleNameSize));
}

// The name a loot report gives the attacker: its own for a leader or ship, else blank.
std::string LootName(Thing* t) {
  if (IsCarrierClass(t->GetType())) return t->GetName() ? t->GetName() : "";
  return TextRef("blnk");
}
}  // namespace

// Entries past armyCount are ignored. An entry whose damage exceeds its strength lowers the sum.
int32_t CountArmy(int32_t sideFlag, const BattleRecord& battle) {
  const BattleSide& s = sideFlag ? battle.a : battle.b;
  int32_t sum = 0;
  for (int32_t i = 0; i < s.armyCount && i < kBattleArmyEntries; ++i)
    sum += s.army[i].strength - s.army[i].damage;
  return sum;
}

// Each seat gains the strength the opposing side lost. For example, if side B had 12 and ends with
// 7, side A's seat gains 5.
void TransferBattlePoints(const BattleRecord& b) {
  if (IsSeat(b.a.player)) GetPlayerEconomy(b.a.player)->combatTerm += Losses(b, 0);
  if (IsSeat(b.b.player)) GetPlayerEconomy(b.b.player)->combatTerm += Losses(b, 1);
}

// Natives are named after their thing when it has a name. A seat in mother state 1 is named by its
// player name rather than its nation.
std::string GetSideName(int32_t player, Thing* thing) {
  if (player == kNativeOwner) {
    const char* name = thing ? thing->GetName() : nullptr;
    return name && *name ? TextRef("PVP1", {name}) : TextRef("Scnv");
  }
  if (player == kMotherCountryOwner) return TextRef("PVP0");
  if (IsSeat(player) && DipMotherState(player) == 1) {
    const char* name = GetPlayerName(player);
    return name ? name : "";
  }
  const int32_t nation = PlayerNation(player);
  return nation < 0 ? std::string() : TextRefOf(kNationSideId + uint32_t(nation));
}

std::string GetSideAdjective(int32_t player) {
  if (player == kNativeOwner) return TextRef("Scnf");
  if (player == kMotherCountryOwner) return TextRef("PVP0");
  const int32_t nation = PlayerNation(player);
  return nation < 0 ? std::string() : TextRefOf(kNationAdjectiveId + uint32_t(nation));
}

// Clears the flag on all of the player's colonies but counts only those that had it. Other message
// ids post nothing.
int32_t ClearColonyRaidFlags(int32_t player, int32_t messageId) {
  int32_t count = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!IsColony(t) || t->owner != player) continue;
    Colony* c = static_cast<Colony*>(t);
    if (c->colonyFlags & kColonyRaided) ++count;
    c->colonyFlags &= uint8_t(~kColonyRaided);
  }
  if (count > 0 && (messageId == kMsgRaidFlagsCleared || messageId == kMsgLiberatedAfterBattle))
    PostSeatMessage(player, messageId, {});
  return count;
}

// A native side's thing may be a building whose container is the village; losses then come out of
// the village's warrior counts. Returns 1 when no entry is left alive, including a side with no
// entries.
int32_t ApplySideLosses(const BattleSide& side) {
  Thing* holder = LookupThing(side.thingId);
  Village* village = nullptr;
  if (side.player == kNativeOwner && holder) {
    Thing* v = holder->kind == kKindBuilding ? LookupThing(holder->container) : holder;
    village = AsVillage(v);
  }
  Colony* colony = !village && IsColony(holder) ? static_cast<Colony*>(holder) : nullptr;
  bool alive = false;
  for (int32_t i = 0; i < side.armyCount && i < kBattleArmyEntries; ++i) {
    const ArmyEntry& e = side.army[i];
    const int32_t net = e.strength - e.damage;
    // Militia are colony fighters that are no game unit and not allied warriors.
    const bool militia = e.unitId == kNoThing && !(e.unitClass & kArmyAllyBit) && colony;
    if (net < 1) {
      if (village) {
        if ((e.unitClass & kClassMask) == kClassInfantry)
          village->warriorsA = Less(village->warriorsA, 1);
        else
          village->warriorsB = Less(village->warriorsB, 1);
      } else if (militia) {
        const int32_t k = MilitiaIndex(e, e.strength);
        if (k >= 0) {
          // A fallen militia entry costs the colony 10 people per strength point and one from its
          // defence count.
          colony->population = std::max(0, colony->population - kMilitiaPeople * e.strength);
          colony->defence[k] = Less(colony->defence[k], 1);
        }
      } else if (e.unitId != kNoThing) {
        if (Thing* u = LookupThing(e.unitId)) DestroyThing(u);
      }
      continue;
    }
    alive = true;
    if (village) continue;
    if (militia) {
      const int32_t k = MilitiaIndex(e, e.strength);
      // Militia of strength 2 that ended at 1 move down one defence count. For example, infantry
      // goes from defence[1] to defence[0], losing 10 people. Strength 2 always gives k of 1 or 3,
      // so k - 1 stays in range.
      if (e.strength == 2 && net == 1 && k >= 0) {
        colony->population = std::max(0, colony->population - kMilitiaPeople);
        colony->defence[k] = Less(colony->defence[k], 1);
        colony->defence[k - 1] = uint8_t(std::min(255, colony->defence[k - 1] + 1));
      }
    } else if (Unit* u = e.unitId != kNoThing ? FindUnit(e.unitId) : nullptr) {
      // The unit's damage is set from the entry, and only damage gained in this battle turns into
      // experience.
      const int32_t grown = e.damage - u->damage;
      u->damage = uint8_t(std::max<int32_t>(0, e.damage));
      if (grown > 0) u->AddCombatExperience(0, grown);
    }
  }
  return alive ? 0 : 1;
}

void ApplyAllyLosses(int32_t sideFlag, const BattleRecord& b) {
  const BattleSide& side = sideFlag ? b.a : b.b;
  const int32_t own = side.player, other = sideFlag ? b.b.player : b.a.player;
  Thing* t = LookupThing(side.thingId);
  if (!t) return;
  std::vector<const ArmyEntry*> allies;
  for (int32_t i = 0; i < side.armyCount && i < kBattleArmyEntries; ++i)
    if (side.army[i].unitClass & kArmyAllyBit) allies.push_back(&side.army[i]);
  if (allies.empty()) return;
  // Reach is in cells. Ships use (attribute 3 + site bonus + 1) * 3, colonies use 6 per building
  // distance, and any other thing uses 1. Each counted site adds 50.
  int32_t reach = 1;
  if (IsShip(t)) {
    Ship* s = dynamic_cast<Ship*>(t);
    reach = ((s ? s->attributes[3] : 0) + SiteBonusType30(t->owner, kSiteModeShip) + 1) * 3;
  } else if (IsColony(t)) {
    reach = t->MaxBuildingDist() * 6;
  }
  const int32_t sites = CountSitesType28(t->owner, 3);
  if (sites > 0) reach += 50 * sites;
  const bool federation = FindPlayerFeature(own, kFeatureNativeFederation) >= 0;
  size_t next = 0;
  // Villages are taken in list order, and each takes the next share of allied entries. Each entry
  // in a share is used up whether it fell or not; only a fallen one costs the village a warrior.
  for (int32_t i = 0; i < GetThingCount() && next < allies.size(); ++i) {
    Village* v = AsVillage(ThingListAt(i).thing);
    if (!v || t->DistanceTo(v) / kWorldUnitsPerCell > reach) continue;
    const int32_t a = IsSeat(own) ? v->attitude[own] : 100;
    const int32_t o = IsSeat(other) ? v->attitude[other] : 100;
    // A non-seat counts as attitude 100, which passes the strong test on its side but never the
    // weak one.
    const bool strong = a >= 121 && o <= 119, weak = a >= 101 && o <= 59;
    int32_t divisor = strong && weak ? 1 : strong ? 3 : weak ? 2 : 0;
    // With the federation feature, a federated village whose divisor is 0 or 3 uses 2 instead.
    if (federation && (v->villageFlags & kVillageFederated) && divisor != 1 && divisor != 2) divisor = 2;
    if (!divisor) continue;
    // Example: warriors 6 and 4 with divisor 3 give a share of 4 / 3 = 1 entry.
    const size_t share = size_t(std::min(v->warriorsA, v->warriorsB) / divisor);
    for (size_t k = 0; k < share && next < allies.size(); ++k, ++next) {
      const ArmyEntry& e = *allies[next];
      if (e.strength - e.damage >= 1) continue;
      if ((e.unitClass & kClassMask) == kClassInfantry)
        v->warriorsA = Less(v->warriorsA, 1);
      else
        v->warriorsB = Less(v->warriorsB, 1);
    }
  }
}

void ApplyBattleSpoils(int32_t index) {
  const BattleRecord b = Load(index);
  Thing* a = LookupThing(b.a.thingId);
  Thing* target = LookupThing(b.b.thingId);
  if (!a || !IsColony(target)) return;
  Colony* colony = static_cast<Colony*>(target);
  CommodityLot* store = ColonyStore(colony);
  int32_t loot[kCommodityCount] = {};
  const bool failed = b.status == int32_t(kBattleBWon);

  if (store) {
    // Gold counts one point per 10 coins, plus every unit of the commodities from kMetal up.
    int32_t value = store->amount[kGold] / kGoldStep;
    for (int32_t c = kMetal; c < kCommodityCount; ++c) value += store->amount[c];
    // After a failed assault, the budget is scaled by PercentCurve of the battle turns and lowered
    // by 1. It is then held within 0..1000.
    int32_t budget = failed ? value * PercentCurve(b.battleTurns) / 100 - 1 : value;
    budget = std::clamp(budget, 0, kMaxLoot);
    auto empty = [&] {
      for (int32_t c = 0; c < kCommodityCount; ++c)
        if (store->amount[c] > 0) return false;
      return true;
    };
    // Each budget point takes one unit of a randomly drawn commodity. Gold goes 10 at a time and
    // is not added to the loot. The loop ends early once the store is empty.
    while (budget > 0) {
      const int32_t c = int32_t(NextRandom(&gMainRandom) % kCommodityCount);
      if (store->amount[c] <= 0) {
        if (empty()) break;
        continue;
      }
      if (c == kGold)
        store->amount[c] = store->amount[c] <= kGoldStep ? 0 : store->amount[c] - kGoldStep;
      else {
        --store->amount[c];
        ++loot[c];
      }
      --budget;
    }
  }

  // Buildings are razed next: the budget is a sum of building levels on a win, or HalfMinusFive of
  // the turns on a failure.
  int32_t budget = 0;
  if (failed) {
    budget = HalfMinusFive(b.battleTurns);
  } else {
    for (int32_t type = 1; type < Colony::kBuildingTypeCount; ++type) budget += colony->GetBuildingLevels(type);
  }
  const int32_t owner = colony->owner;
  const int32_t surcharge = PlayerNation(owner) == kNationNatives ? 1 : 0;
  int32_t destroyed = 0;
  const ThingId colonyId = colony->GetId();
  while (budget > 0) {
    Building* nearest = nullptr;
    int32_t best = 0;
    // Repeatedly picks the owner's building in the colony nearest to the attacker. The city centre
    // is never picked, and ties keep the earlier one in list order.
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (!t || t->kind != kKindBuilding || t->container != colonyId || t->owner != owner ||
          t->GetType() == kCityCenterType)
        continue;
      const int32_t d = a->DistanceTo(t);
      if (!nearest || d < best) {
        nearest = static_cast<Building*>(t);
        best = d;
      }
    }
    if (!nearest) break;
    if (nearest->type == kDefenceType) {
      // Each defence level costs its level plus 1 for a native owner. Example: level 3 with budget
      // 4 drops to 2, leaving 1; the next step costs 2, goes negative and keeps level 2.
      while (nearest->level >= 1 && budget > 0) {
        budget -= nearest->level + surcharge;
        if (budget >= 0) --nearest->level;
      }
    } else {
      const int32_t n = std::min<int32_t>(budget, nearest->level);
      nearest->level = uint8_t(nearest->level - n);
      budget -= n;
    }
    // A building brought to level 0 adds three quarters of its level-0 cost per commodity to the
    // loot, truncated, and is destroyed.
    if (nearest->level == 0) {
      for (int32_t c = 0; c < kCommodityCount; ++c)
        loot[c] += BuildingTypeCost(owner, nearest->type, 0, c) * 3 / 4;
      ++destroyed;
      DestroyThing(nearest);
    }
  }
  // A won assault on a colony not owned by the natives adds one to the destroyed count.
  if (b.status == int32_t(kBattleAWon) && owner != kNativeOwner) ++destroyed;

  int32_t total = destroyed;
  for (int32_t v : loot) total += v;
  // Nothing is reported when no loot was taken and nothing was destroyed.
  if (total <= 0) return;
  PostSeatMessage(a->owner, kMsgLoot,
                  {26, loot[0], loot[1], loot[2], loot[3], loot[4], destroyed, a->GetType()},
                  {LootName(a)});
  PostSeatMessage(owner, kMsgLoot, {27, loot[0], loot[1], loot[2], loot[3], loot[4], destroyed},
                  {colony->GetName()});
  // Loot is shipped only for a seat attacker that has a colony of its own; otherwise it is only
  // reported.
  if (IsSeat(a->owner) && a->FindNearestOwnColony())
    for (int32_t c = 0; c < kCommodityCount; ++c)
      if (loot[c] > 0) ShipToNearestColony(a->owner, c, loot[c], CellOf(a->x), CellOf(a->y));
}

void WriteBattleReport(int32_t index) {
  const BattleRecord b = Load(index);
  Thing* a = LookupThing(b.a.thingId);
  Thing* t = LookupThing(b.b.thingId);
  const int32_t pA = b.a.player, pB = b.b.player;
  const bool colony = IsColony(t);
  const int32_t kind = b.a.attackKind;
  // Every decided battle goes to the news; a cancelled one only to the two seats, with the message
  // chosen by whether each thing still exists.
  if (b.status != int32_t(kBattleCancelled))
    PostNewsItem(kNewsBattle, {pA, pB, b.status, colony ? 1 : 0, kind, b.a.outcomeFlags & kOutcomeBit},
             {colony ? std::string(t->GetName()) : TextRef("blnk")});
  if (b.status == int32_t(kBattleCancelled)) {
    const std::vector<std::string> texts = {GetSideName(pA, a), GetSideName(pB, t)};
    const std::vector<int32_t> ints = {pA, b.b.thingId};
    if (IsSeat(pA)) PostSeatMessage(pA, a ? 5013 : 5014, ints, texts);
    if (IsSeat(pB)) PostSeatMessage(pB, t ? 5015 : 5016, ints, texts);
    FreeUnit(a);
    FreeUnit(t);
    return;
  }
  // Only the two decided outcomes reach the report codes below.
  if (b.status != int32_t(kBattleAWon) && b.status != int32_t(kBattleBWon)) return;

  int32_t toB = 0, toA = 0, idB = 5002, idA = 5001;
  if (b.status == int32_t(kBattleAWon)) {
    const bool bit = b.b.outcomeFlags & kOutcomeBit;
    // Capture is row 0 or 1, anything else row 2 or 3, and the defender's outcome bit picks the
    // even row. Example: an assault on a colony with the bit clear is row 3, giving 14 and 16.
    const int32_t row = (kind == 1 ? 0 : 2) + (bit ? 0 : 1);
    static constexpr int32_t kToB[4][2] = {{2, 3}, {6, 7}, {10, 11}, {14, 15}};
    static constexpr int32_t kToA[3][2] = {{4, 5}, {8, 9}, {12, 13}};
    toB = kToB[row][colony ? 0 : 1];
    toA = row < 3 ? kToA[row][colony ? 0 : 1] : colony ? 16 : IsShip(t) ? 17 : 33;
  } else {
    const bool bit = b.a.outcomeFlags & kOutcomeBit;
    // When B wins, A's outcome bit and whether the target is a colony pick a code from 18..25.
    toB = bit ? (colony ? 18 : 19) : (colony ? 22 : 23);
    toA = bit ? (colony ? 20 : 21) : (colony ? 24 : 25);
    idB = 5001;
    idA = 5002;
  }
  auto text1 = [&](int32_t c) {
    // Codes 16 and 20 against the natives use a fixed text in place of side B's name.
    return (c == 16 || c == 20) && pB == kNativeOwner ? TextRef("PVP2") : SideText(b.b.name);
  };
  auto post = [&](int32_t player, int32_t id, int32_t c, const std::string& enemy) {
    PostSeatMessage(player, id, {c}, {text1(c), enemy});
  };
  const std::string nameA = GetSideName(pA, a);
  // Code 33 names the defender by its adjective rather than its side name.
  const std::string nameB = toA == 33 ? GetSideAdjective(pB) : GetSideName(pB, t);
  // The loser's message is always posted before the winner's.
  if (b.status == int32_t(kBattleAWon)) {
    post(pB, idB, toB, nameA);
    post(pA, idA, toA, nameB);
  } else {
    post(pA, idA, toA, nameB);
    post(pB, idB, toB, nameA);
  }
}

void ApplyEuropeanBattle(int32_t index) {
  const BattleRecord b = Load(index);
  // The report is written and both sides freed before anything else, so a cancelled battle or a
  // vanished thing still gets them.
  WriteBattleReport(index);
  FreeSide(b.a);
  FreeSide(b.b);
  Thing* a = LookupThing(b.a.thingId);
  Thing* t = LookupThing(b.b.thingId);
  if (b.status == int32_t(kBattleCancelled) || !a || !t) return;
  const int32_t pA = b.a.player, pB = b.b.player;
  const ThingId aId = b.a.thingId, tId = b.b.thingId;
  const int32_t kind = b.a.attackKind;
  TransferBattlePoints(b);
  // Spoils are taken before losses are applied, while the colony and its buildings are still
  // whole.
  if (kind == kAttackAssault) ApplyBattleSpoils(index);

  ApplyAllyLosses(1, b);
  // A native attacker is never destroyed here, even when wiped out.
  const bool deadA = ApplySideLosses(b.a) && pA != kNativeOwner;
  if (deadA && b.status == int32_t(kBattleBWon) && LookupThing(aId)) {
    DestroyContents(aId, pA, false);
    if (Thing* still = LookupThing(aId)) DestroyThing(still);
  }
  ApplyAllyLosses(0, b);
  const bool deadB = ApplySideLosses(b.b);
  if (deadB && b.status == int32_t(kBattleAWon) && LookupThing(tId))
    DestroyContents(tId, pB, kind != kAttackAssault);

  if (Village* v = AsVillage(LookupThing(tId)); v && IsSeat(pA)) {
    const int32_t att = v->attitude[pA];
    // Example: attitude 110 gives -75 to villages within the radius, then a further -7. The
    // village itself is passed only below 120.
    const int32_t change = att < 50 ? -30 : att < 100 ? -50 : att < 120 ? -75 : -100;
    ChangeNativeAttitude(v->CellX(), v->CellY(), pA, change, kAttitudeRadius, att < 120 ? v : nullptr);
    ChangeNativeAttitude(v->CellX(), v->CellY(), pA, change / 10, kAttitudeRadius, nullptr);
  }

  if (b.status == int32_t(kBattleAWon)) {
    Thing* target = LookupThing(tId);
    if (kind == kAttackCapture && target) {
      if (Village* v = AsVillage(target)) {
        if (IsSeat(pA) && FindPlayerFeature(pA, kFeatureNativeFederation) >= 0) Federate(v, pA);
      } else if (IsColony(target) && IsSeat(pA)) {
        // B's units are moved out before the owner changes, so PassContents hands over only what
        // is still inside.
        MoveUnitsOut(target, pB);
        target->owner = uint8_t(pA);
        PassContents(target, pB, pA);
      }
    } else if (kind == kAttackAssault && target) {
      if (IsColony(target)) {
        // B's units are moved onto the map first, so only what still lies inside dies with the
        // colony.
        MoveUnitsOut(target, pB);
        DestroyContents(tId, pB, false);
        DestroyThing(target);
      } else if (deadB) {
        DestroyThing(target);
      }
    }
  }

  // lossA is side A's lost strength and lossB side B's. Each ship learns from the enemy's losses
  // plus half its own.
  const int32_t lossA = Losses(b, 1), lossB = Losses(b, 0);
  if (Thing* still = LookupThing(aId); IsUnit(still)) {
    FreeUnit(still);
    if (IsShip(still)) {
      // After an assault, the attacker's ship level changes only when A's outcome bit is set and
      // PercentCurve of the turns is 0.
      const bool adjust = kind != kAttackAssault ||
                          ((b.a.outcomeFlags & kOutcomeBit) && PercentCurve(b.battleTurns) == 0);
      LearnAsShip(still, b.status == int32_t(kBattleAWon), lossB + lossA / 2, b.b.initialStrength,
                  b.a.initialStrength, adjust);
    }
  }
  if (Thing* still = LookupThing(tId)) {
    Thing* ship = nullptr;
    if (IsUnit(still)) {
      FreeUnit(still);
      if (IsShip(still)) ship = still;
    } else if (IsColony(still)) {
      // A colony defender lends the experience to the strongest ship it holds.
      ship = FindStrongestShipWith(still);
    }
    LearnAsShip(ship, b.status == int32_t(kBattleBWon), lossA + lossB / 2, b.a.initialStrength,
                b.b.initialStrength);
  }
}

void ApplyMotherBattle(int32_t index) {
  const BattleRecord b = Load(index);
  FreeSide(b.a);
  FreeSide(b.b);
  if (b.status == int32_t(kBattleCancelled)) return;
  TransferBattlePoints(b);
  const int32_t lossA = Losses(b, 1), lossB = Losses(b, 0);
  // Side A is the mother country. There is no WriteBattleReport here; each branch posts its own
  // message to the defender.
  if (b.a.player == kSideMotherCountry) {
    const int32_t pB = b.b.player;
    Thing* t = LookupThing(b.b.thingId);
    if (b.status == int32_t(kBattleAWon)) {
      PostSeatMessage(pB, 5002, {1}, {SideText(b.b.name), SharedPlayerName(pB)});
      const bool dead = ApplySideLosses(b.b);
      // A wiped-out defender loses only the units inside. Otherwise its units are moved onto the
      // map, and a colony is marked raided either way.
      if (t && dead) {
        DestroyContents(b.b.thingId, pB, true);
      } else if (t) {
        MoveUnitsOut(t, pB);
      }
      if (IsColony(t)) static_cast<Colony*>(t)->colonyFlags |= kColonyRaided;
    } else {
      ApplySideLosses(b.b);
      PostSeatMessage(pB, 5001, {31}, {SideText(b.b.name)});
    }
    if (Thing* still = LookupThing(b.b.thingId))
      LearnAsShip(FindStrongestShipWith(still), b.status == int32_t(kBattleBWon), lossB + lossA / 2,
                  b.b.initialStrength, b.a.initialStrength);
    // Anger grows with the strength lost by the mother country's side and the fighters it lost.
    if (IsSeat(pB)) DipAddAnger(pB, lossA, DeadEntries(b.a));
    MotherBreak(pB);
    return;
  }

  // The mother country defends an occupied colony: side A tries to liberate it.
  const int32_t pA = b.a.player;
  const ThingId aId = b.a.thingId;
  if (b.status == int32_t(kBattleAWon)) {
    PostSeatMessage(pA, 5001, {32}, {SideText(b.a.name), SideText(b.b.name)});
    // A liberated colony loses its raided flag, and everything inside, of any owner, passes to
    // side A.
    if (Thing* t = LookupThing(b.b.thingId); IsColony(t) && IsSeat(pA)) {
      static_cast<Colony*>(t)->colonyFlags &= uint8_t(~kColonyRaided);
      PassContents(t, -1, pA);
      t->owner = uint8_t(pA);
    }
  }
  int32_t damage = 0;
  for (int32_t i = 0; i < b.b.armyCount && i < kBattleArmyEntries; ++i) damage += b.b.army[i].damage;
  // The anger counts B's lost strength plus all its entries' damage, so wounds count again on top
  // of the losses.
  if (IsSeat(pA)) DipAddAnger(pA, lossB + damage, DeadEntries(b.b));
  MotherBreak(pA);
  // A wiped-out side A is destroyed with its contents whatever the outcome; a surviving ship
  // learns instead.
  if (ApplySideLosses(b.a)) {
    if (LookupThing(aId)) {
      DestroyContents(aId, pA, false);
      if (Thing* still = LookupThing(aId)) DestroyThing(still);
    }
  } else if (Thing* still = LookupThing(aId); IsShip(still)) {
    LearnAsShip(still, b.status == int32_t(kBattleAWon), lossB + lossA / 2, b.b.initialStrength,
                b.a.initialStrength);
  }
}

// Runs before the battle is applied: it lists seat-owned units inside either side's thing or named
// in an army, each id once.
std::vector<UnitAtStake> UnitsAtStake(const BattleRecord& b) {
  std::vector<UnitAtStake> units;
  auto add = [&](Thing* t) {
    if (!IsUnit(t) || !IsSeat(t->owner)) return;
    for (const UnitAtStake& u : units)
      if (u.id == t->GetId()) return;
    units.push_back({t->GetId(), t->owner, t->GetType()});
  };
  for (const BattleSide* side : {&b.a, &b.b}) {
    if (side->thingId != kNoThing && LookupThing(side->thingId))
      for (int32_t i = 0; i < GetThingCount(); ++i)
        if (Thing* t = ThingListAt(i).thing; IsUnit(t) && t->GetOutermostId() == side->thingId) add(t);
    for (int32_t i = 0; i < side->armyCount && i < kBattleArmyEntries; ++i)
      if (side->army[i].unitId != kNoThing) add(LookupThing(side->army[i].unitId));
  }
  return units;
}

void ReportLostUnits(const std::vector<UnitAtStake>& units) {
  int32_t lost[kPlayerSeats][kUnitClassCount] = {};
  for (const UnitAtStake& u : units) {
    Thing* t = LookupThing(u.id);
    // A unit counts as lost when it no longer exists or has a different owner. Entries with an
    // owner or class out of range are skipped.
    if (t && t->owner == u.owner) continue;
    if (u.owner >= 0 && u.owner < kPlayerSeats && u.unitClass >= 0 && u.unitClass < kUnitClassCount)
      ++lost[u.owner][u.unitClass];
  }
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    std::vector<int32_t> ints;
    for (int32_t cls = 0; cls < kUnitClassCount; ++cls)
      if (lost[seat][cls] > 0) ints.insert(ints.end(), {cls, lost[seat][cls]});
    if (!ints.empty()) PostSeatMessage(seat, kMsgUnitsLost, ints);
  }
}

int32_t ApplyBattle(Model* /*model*/, int32_t index) {
  const BattleRecord b = Load(index);
  // Only statuses 4..7 are applied; a free or pending slot does nothing. The function always
  // returns 0.
  if (b.status < int32_t(kBattleAWon) || b.status > int32_t(kBattleCancelled)) return 0;
  const std::vector<UnitAtStake> atStake = UnitsAtStake(b);
  // A battle goes to the mother-country rules when either side is the mother country.
  if (b.a.player == kSideMotherCountry || b.b.player == kSideMotherCountry)
    ApplyMotherBattle(index);
  else
    ApplyEuropeanBattle(index);
  ReportLostUnits(atStake);
  return 0;
}
