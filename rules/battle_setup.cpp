// The thing list is walked in its own order, restored from the saved game, and every draw
// comes from the main generator, so every machine draws up the same armies.
#include "rules/battle_setup.h"

#include <algorithm>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/colony.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/battle_results.h"
#include "rules/map_sites.h"
#include "rules/native_attacks.h"

namespace {
// Builds both armies of a battle record from the live things, deciding first whether the battle
// can be fought at all. SetupBattle cancels the record when either side is invalid, then fills the
// attacker and the defender. Each side is filled one of three ways: troops of the mother country,
// a native village's warriors, or the owner's units in the thing plus native allies. After that it
// sets both initial strengths through CountArmy. The helpers share BattleSide's armyCount as the
// append cursor, so the fill order decides which units get in when the army is full.
constexpr int32_t kLastEntry = kBattleArmyEntries - 1;
constexpr int32_t kSiteModeActions = 1;
constexpr int32_t kSiteModeShip = 3;
constexpr int32_t kAllySiteValue = 3;
constexpr int32_t kMaxDefenceCount = 9;
constexpr int32_t kNoShipCapacity = 5;
// Turn thresholds of the eras: the era is the number of thresholds reached, so turn 75 passes 20,
// 40 and 70 and gives era 3.
constexpr int32_t kEraTurns[] = {20, 40, 70, 100, 150};
constexpr int32_t kNationLendingSkills = 5;

bool HasFeature(int32_t player, uint8_t key) { return FindPlayerFeature(player, key) >= 0; }
bool IsShip(Thing* t) { return IsUnit(t) && t->GetType() == kClassShip; }
bool IsRaided(Thing* t) { return IsColony(t) && (static_cast<Colony*>(t)->colonyFlags & kColonyRaided); }
uint32_t Draw() { return NextRandom(&gMainRandom); }

// An append beyond 39 entries overwrites the 40th.
void Append(BattleSide& s, const ArmyEntry& e) {
  // The index is clamped to the last entry and the count stops there, so writes never go past the
  // array.
  const int32_t i = std::min<int32_t>(s.armyCount, kLastEntry);
  s.army[i] = e;
  if (s.armyCount < kLastEntry) ++s.armyCount;
}

ArmyEntry UnitEntry(Thing* t) {
  Unit* u = static_cast<Unit*>(t);
  // Strength is stored as level plus one; PickArmySlot subtracts the one again to compare levels.
  return {u->GetId(), u->unitClass, int8_t(u->level + 1), int8_t(u->damage)};
}

int32_t ExtraActions(Thing* t, int32_t fallback) {
  // A ship adds its first attribute plus the owner's site bonus; any other thing gets the caller's
  // fallback.
  if (Ship* s = IsShip(t) ? dynamic_cast<Ship*>(t) : nullptr)
    return s->attributes[0] + SiteBonusType30(t->owner, kSiteModeActions);
  return fallback;
}

int32_t NativeExtraActions() {
  const int32_t difficulty = LiveSettings().difficulty;
  // Difficulty 0 to 2 gives 1 action, 3 gives 2, 4 gives 3.
  return 1 + (difficulty > 2 ? difficulty - 2 : 0);
}

// Every military unit of the thing's owner inside the thing (the thing itself included).
void AppendUnitsOf(BattleSide& s, Thing* holder) {
  const ThingId id = holder->GetId();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    // Matching on the outermost id takes units carried anywhere inside the holder, not only those
    // directly in it.
    if (IsUnit(t) && t->owner == holder->owner && t->GetOutermostId() == id && t->IsMilitaryUnit())
      Append(s, UnitEntry(t));
  }
}

void AppendAllies(BattleSide& s, int32_t count) {
  const bool federation = HasFeature(s.player, kFeatureNativeFederation);
  const int32_t sites = CountSitesType28(s.player, kAllySiteValue);
  for (int32_t i = 0; i < count; ++i) {
    int32_t strength = 2;
    uint8_t cls = kArmyAllyBit | kClassInfantry;
    if (federation) {
      // With the federation feature each ally has an even chance of strength 3 and a one-in-three
      // chance of being cavalry.
      if ((Draw() & 1) == 0) strength = 3;
      if (Draw() % 3 == 0) cls = kArmyAllyBit | kClassCavalry;
    }
    // Ally sites add sites plus one, capped at 6: strength 2 with 2 sites gives 5.
    if (sites > 0) strength += sites + 1;
    Append(s, {-1, cls, int8_t(std::min(strength, 6)), 0});
  }
}

// Raiders of the mother country: count entries of strength 4, the class drawn by the odds.
void FillCrownTroops(BattleSide& s, int32_t count, int32_t artilleryBelow, int32_t cavalryBelow) {
  s.armyCount = uint8_t(std::clamp(count, 0, int32_t(kBattleArmyEntries)));
  for (int32_t i = 0; i < s.armyCount; ++i) {
    const uint32_t r = GameRandom(__FILE__, __LINE__) % 100;
    // With odds 20 and 50, 20% artillery, 30% cavalry and 50% infantry.
    const uint8_t cls = r < uint32_t(artilleryBelow) ? kClassArtillery
                        : r < uint32_t(cavalryBelow) ? kClassCavalry : kClassInfantry;
    s.army[i] = {-1, cls, 4, 0};
  }
}

// 1 or 2, or 2 or 3 when doubled, on one random bit.
int8_t WarriorStrength(bool doubled) { return int8_t((doubled ? 2 : 1) + (Draw() & 1)); }

bool InvalidByOtherRecords(const BattleRecord& b) {
  for (int32_t i = 0; i < kBattleSlots; ++i) {
    const uint8_t* r = GetBattleRecord(i);
    // True when some record shows this attacker already beaten, as the defender of an A win or the
    // attacker of a B win.
    const uint32_t status = GetLe32(r + kBattleStateOffset);
    if (status == kBattleAWon && GetLeS32(r + kBattleDefenderOffset) == b.a.thingId) return true;
    if (status == kBattleBWon && GetLeS32(r + kBattleAttackerOffset) == b.a.thingId) return true;
  }
  return false;
}

bool InArmy(const BattleSide& s, ThingId id) {
  for (int32_t i = 0; i < s.armyCount; ++i)
    if (s.army[i].unitId == id) return true;
  return false;
}

void FillColonyDefence(BattleSide& s, Colony* colony) {
  // The defence counts are capped at 9 in the colony itself, not only for this battle.
  for (uint8_t& d : colony->defence) d = uint8_t(std::min<int32_t>(d, kMaxDefenceCount));
  const ArmyEntry militia[4] = {{-1, kClassInfantry, 1, 0}, {-1, kClassInfantry, 2, 0},
                                {-1, kClassArtillery, 1, 0}, {-1, kClassArtillery, 2, 0}};
  for (int32_t k = 0; k < Colony::kDefenceValues; ++k)
    for (int32_t n = 0; n < colony->defence[k]; ++n) Append(s, militia[k]);
  const int32_t militiaCount = s.armyCount;
  Ship* ship = FindStrongestShipWith(colony);
  s.extraActions = uint8_t(ship ? ship->attributes[0] + SiteBonusType30(colony->owner, kSiteModeActions) : 0);
  const int32_t capacity = ship ? ship->GetMaxContents() : kNoShipCapacity;
  // Up to militia plus one and a half times the ship's capacity; without a ship, capacity 5 allows
  // militia plus 7.
  const int32_t limit = militiaCount + capacity * 150 / 100;
  const ThingId id = colony->GetId(), shipId = ship ? ship->GetId() : kNoThing;
  // Pass 1 takes units aboard the strongest ship. Pass 2 takes units inside the colony whose
  // container is a ship. Pass 3 takes the rest of the colony, so earlier passes get the free slots
  // first.
  for (int32_t pass = 1; pass <= 3; ++pass)
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (!IsUnit(t) || t->owner != colony->owner) continue;
      if (pass == 1 && (!ship || t->container != shipId)) continue;
      if (pass >= 2 && t->GetOutermostId() != id) continue;
      if (pass == 2 && !IsShip(LookupThing(t->container))) continue;
      if (InArmy(s, t->GetId()) || !t->IsMilitaryUnit()) continue;
      // An index at or past the count means append; a lower index replaces a weaker entry; -1
      // means no room.
      const int32_t slot = PickArmySlot(s, limit, t);
      if (slot < 0) continue;
      if (slot >= s.armyCount) {
        Append(s, UnitEntry(t));
      } else {
        s.army[slot] = UnitEntry(t);
      }
    }
}

// Infantry entries first, then cavalry. A war party takes no cavalry at all when the two make
// 40 or more; a defending village fills up to 40.
void FillNativeSide(BattleSide& s, int32_t infantry, int32_t cavalry, bool doubled, bool warParty) {
  int32_t i = 0;
  for (; i < infantry && i < kBattleArmyEntries; ++i) s.army[i] = {-1, kClassInfantry, WarriorStrength(doubled), 0};
  // For a war party of 40 or more warriors the whole army is infantry; a village defence goes on
  // to fill cavalry up to 40.
  if (!warParty || infantry + cavalry < kBattleArmyEntries)
    for (; i < infantry + cavalry && i < kBattleArmyEntries; ++i)
      s.army[i] = {-1, kClassCavalry, WarriorStrength(doubled), 0};
  s.armyCount = uint8_t(i);
  s.extraActions = uint8_t(NativeExtraActions());
}
}  // namespace

int32_t GetShipStrength(Ship* ship) { return ship ? ship->attributes[0] : 0; }

Ship* FindStrongestShipWith(Thing* thing) {
  if (!thing) return nullptr;
  const ThingId id = thing->GetId();
  Ship* best = nullptr;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!IsShip(t) || t->owner != thing->owner || t->GetOutermostId() != id) continue;
    Ship* s = dynamic_cast<Ship*>(t);
    if (s && (!best || GetShipStrength(s) > GetShipStrength(best))) best = s;
  }
  return best;
}

// Returns the append slot while under the limit. Otherwise it returns the same-class entry this
// unit beats, by more remaining level (level minus damage) or equal remaining at a lower level.
// Among those it picks the one with least damage, and gives -1 when none is beaten.
int32_t PickArmySlot(const BattleSide& side, int32_t limit, Thing* unit) {
  if (side.armyCount < limit) return side.armyCount;
  Unit* u = static_cast<Unit*>(unit);
  const int32_t cls = u->unitClass & 0x7f;
  const int32_t left = u->level - u->damage;
  int32_t best = -1;
  for (int32_t i = 0; i < side.armyCount && i < kBattleArmyEntries; ++i) {
    const ArmyEntry& e = side.army[i];
    // Entries without a unit, such as militia and allies, are never replaced.
    if (e.unitId == kNoThing || (e.unitClass & 0x7f) != cls) continue;
    const int32_t level = e.strength - 1, entryLeft = level - e.damage;
    if (!(left > entryLeft || (left == entryLeft && u->level < level))) continue;
    if (best < 0 || e.damage < side.army[best].damage) best = i;
  }
  return best;
}

void SetEraLevels(BattleSide& side, Thing* village) {
  const int32_t turn = GetTurnCounter();
  int32_t era = 0;
  while (era < 5 && turn >= kEraTurns[era]) ++era;
  Village* v = AsVillage(village);
  if (v && (v->villageFlags & kVillageFederated)) {
    int32_t lender = -1;
    // The last seat of lending nation 5 wins. Without one, the function returns before touching
    // any level, the era slots 6 and 7 included.
    for (int32_t seat = 0; seat < kSeatCount; ++seat)
      if (FindPlayer(seat) && PlayerNation(seat) == kNationLendingSkills) lender = seat;
    if (lender < 0) return;
    const PlayerEconomy* e = GetPlayerEconomy(lender);
    for (int32_t i = 0; i < 6; ++i) side.levels[i] = e->skillLevel[i];
  } else {
    for (int32_t i = 0; i < 6; ++i) side.levels[i] = uint8_t(era);
  }
  side.levels[6] = uint8_t(era);
  // Slot 7 gets half the era, rounded down: era 5 gives 2.
  side.levels[7] = uint8_t(era / 2);
}

int32_t CountNativeAllies(int32_t sideFlag, const BattleRecord& b) {
  const BattleSide& side = sideFlag ? b.a : b.b;
  const int32_t own = side.player, other = sideFlag ? b.b.player : b.a.player;
  Thing* t = LookupThing(side.thingId);
  if (!t) return 0;
  // At most 6 allies with the federation feature, else 4.
  const int32_t cap = HasFeature(own, kFeatureNativeFederation) ? 6 : 4;
  int32_t reach = 1;
  if (IsShip(t)) {
    Ship* s = dynamic_cast<Ship*>(t);
    const int32_t sum = (s ? s->attributes[3] : 0) + SiteBonusType30(t->owner, kSiteModeShip);
    // An attacking ship reaches sum*6+3 cells, a defending one (sum+1)*3: a sum of 2 gives 15
    // against 9.
    reach = sideFlag ? sum * 6 + 3 : (sum + 1) * 3;
  } else if (IsColony(t)) {
    reach = t->MaxBuildingDist() * 6;
  }
  const int32_t sites = CountSitesType28(t->owner, kAllySiteValue);
  if (sites > 0) reach += 50 * sites;
  int32_t sum = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Village* v = AsVillage(ThingListAt(i).thing);
    // The defending village itself never sends allies to its attacker.
    if (!v || (sideFlag && v->GetId() == b.b.thingId)) continue;
    if (t->DistanceTo(v) / kWorldUnitsPerCell > reach) continue;
    if (IsCellSeen(t->owner, CellOf(v->x), CellOf(v->y)) <= 0) continue;
    // A player outside the seat range counts as attitude 100.
    const int32_t a = own < kSeatCount && own >= 0 ? v->attitude[own] : 100;
    const int32_t o = other < kSeatCount && other >= 0 ? v->attitude[other] : 100;
    const bool strong = a >= 121 && o <= 119, weak = a >= 101 && o <= 59;
    // Both conditions give divisor 1, only strong gives 3, only weak gives 2, and neither gives
    // none. A federated village under the federation feature turns divisor 3 or none into 2.
    int32_t divisor = strong && weak ? 1 : strong ? 3 : weak ? 2 : 0;
    if (HasFeature(own, kFeatureNativeFederation) && (v->villageFlags & kVillageFederated) && divisor != 1 &&
        divisor != 2)
      divisor = 2;
    // A village adds the smaller of its two warrior counts divided by the divisor, in integer
    // division.
    if (divisor) sum += std::min(v->warriorsA, v->warriorsB) / divisor;
  }
  return std::min(cap, sum);
}

void SetupBattle(BattleRecord& b) {
  b.a.initialStrength = b.b.initialStrength = 0;
  Thing* a = LookupThing(b.a.thingId);
  Thing* t = LookupThing(b.b.thingId);
  // Only the mother country may attack without a thing.
  bool invalid = !a && b.a.player != kSideMotherCountry;
  if (!t) {
    b.status = int32_t(kBattleCancelled);
    return;
  }
  // A raided colony is defended by the mother country, so the record's defender must be that side.
  const int32_t effective = IsRaided(t) ? kSideMotherCountry : t->owner;
  if (b.b.player != effective) invalid = true;
  if (InvalidByOtherRecords(b)) invalid = true;
  if (a && a->owner == t->owner && !IsRaided(t)) invalid = true;
  if (invalid) {
    b.status = int32_t(kBattleCancelled);
    return;
  }

  if (!a) {
    FillCrownTroops(b.a, b.a.armyCount, 20, 50);
  } else if (a->owner == kNativeOwner) {
    Village* v = AsVillage(a);
    if (!v) return;
    SetEraLevels(b.a, v);
    // A war party takes 40% of each warrior count: 12 and 7 give 4 and 2. Against a colony below
    // level 2 it is cut by random 0 to 2 steps until at most 5 remain.
    int32_t infantry = v->warriorsA * 40 / 100, cavalry = v->warriorsB * 40 / 100;
    if (IsColony(t) && t->GetLevel() < 2)
      while (infantry + cavalry > 5) {
        if (infantry > 2) infantry -= int32_t(Draw() % 3);
        if (cavalry > 2) cavalry -= int32_t(Draw() % 3);
      }
    const bool doubled = HasFeature(t->owner, kFeatureNativeFederation) || (v->villageFlags & kVillageRegrowTwo);
    FillNativeSide(b.a, infantry, cavalry, doubled, true);
  } else {
    AppendUnitsOf(b.a, a);
    AppendAllies(b.a, CountNativeAllies(1, b));
    b.a.extraActions = uint8_t(ExtraActions(a, 0));
  }

  if (IsRaided(t) && b.b.player == kSideMotherCountry) {
    // Half the raid strength in troops, 30% artillery, 30% cavalry and 40% infantry, with every
    // level at 2.
    FillCrownTroops(b.b, RaidStrength(t) / 2, 30, 60);
    for (int32_t i = 0; i < 8; ++i) b.b.levels[i] = 2;
  } else if (!IsRaided(t)) {
    b.b.armyCount = 0;
    if (t->owner == kNativeOwner) {
      Village* v = AsVillage(t);
      if (!v) return;
      SetEraLevels(b.b, v);
      FillNativeSide(b.b, v->warriorsA, v->warriorsB, v->villageFlags & kVillageRegrowTwo, false);
    } else if (IsColony(t)) {
      FillColonyDefence(b.b, static_cast<Colony*>(t));
    } else {
      AppendUnitsOf(b.b, t);
      b.b.extraActions = uint8_t(ExtraActions(t, SiteBonusType30(t->owner, kSiteModeActions)));
    }
    // Allies are added after the defender's own army, so they only fill what room is left.
    AppendAllies(b.b, CountNativeAllies(0, b));
  }

  // The side flag 1 counts the attacker and 0 the defender, as in CountArmy's other callers.
  b.a.initialStrength = CountArmy(1, b);
  b.b.initialStrength = CountArmy(0, b);
  const int32_t cls = t->GetType();
  // A defenceless explorer, settler or empty ship gives the attacker the win without a fight.
  if (b.b.initialStrength == 0 && IsUnit(t) &&
      (cls == kClassExplorer || cls == kClassSettler || (cls == kClassShip && t->CountUnits() < 1)))
    b.status = int32_t(kBattleAWon);
}
