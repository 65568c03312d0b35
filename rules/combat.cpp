// Every walk goes through the thing list in list order, so every machine agrees. Texts kept in
// battle records and messages are language-neutral (rules/text_refs.h).
#include "rules/combat.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/message_lists.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/battle_resolution.h"
#include "rules/diplomacy.h"
#include "rules/host.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/text_refs.h"
#include "rules/unit_movement.h"

namespace {
// Byte offsets of the attack command's target id, range base and attack kind fields. The
// attacker's offset is defined with the other command constants.
constexpr int32_t kTargetOffset = 8;
constexpr int32_t kRangeOffset = 12;
constexpr int32_t kKindOffset = 16;
constexpr int32_t kRevealIdOffset = 4;
// A non-unit attacker reaches at most 7 cells. A unit reaches movesLeft / 20 + 500 world units;
// for example, 2000 moves give 600.
constexpr int32_t kMaxCellReach = 7;
constexpr int32_t kRangeDivisor = 20;
constexpr int32_t kRangeFloor = 500;

// Encounter state is shared through GetAttackContext, and StartEncounter replaces it as a whole.
AttackContext gContext{nullptr, kNoThing, kNoThing, 0, 0};
constexpr int32_t kNationFavours = 5;   // the nation that may capture and federate villages
// Taken from an attacker's combat term in each leader duel when its player has the colony-levels
// feature. The candidate cap bounds how many things one loss spread draws from.
constexpr int32_t kWarScorePenalty = 25;
constexpr int32_t kMaxLossCandidates = 100;
constexpr int32_t kSiteModeShip = 3;
constexpr int32_t kMsgOutOfRange = 5021;
constexpr uint32_t kNationAdjective = MakeStringId("Scna");
constexpr uint32_t kNationName = MakeStringId("SWN0");
// Messages of a leader duel, to X's owner and to Y's owner, by Y's state (row) and X's state
// (column), both indexed by the state: killed, captured, unharmed, wounded.
constexpr int32_t kDuelMessages[4][4][2] = {
    {{5033, 5033}, {5034, 5031}, {5029, 5030}, {5029, 5030}},
    {{5031, 5034}, {5035, 5035}, {5029, 5030}, {5029, 5030}},
    {{5036, 5029}, {5036, 5029}, {5032, 5038}, {5039, 5038}},
    {{5036, 5040}, {5036, 5037}, {5032, 5039}, {5039, 5039}},
};

bool HasFeature(int32_t player, uint8_t key) { return FindPlayerFeature(player, key) >= 0; }
bool IsLeader(Thing* t) { return IsUnit(t) && t->GetType() == kClassLeader; }
bool IsShip(Thing* t) { return IsUnit(t) && t->GetType() == kClassShip; }
// Resolves an id to its outermost holder, so attacking a unit inside something targets the holder.
// Returns null for an unknown id.
Thing* Outermost(ThingId id) {
  Thing* t = LookupThing(id);
  return t ? LookupThing(t->GetOutermostId()) : nullptr;
}
int32_t NationOf(const Thing* t) { return PlayerNation(t->owner); }

// No-op when the caller gave no buffer. Otherwise the text is cut to kIssueTextSize.
void WriteRefusal(char* text, StringId id) {
  if (text) std::snprintf(text, kIssueTextSize, "%s", ModelString(id));
}

// A unit leaves the fight: no longer engaged, no order.
void Release(Thing* t) {
  // Clears the engaged bit and the order, so a battle that is not fought leaves the unit free to
  // act.
  if (!IsUnit(t)) return;
  static_cast<Unit*>(t)->unitFlags &= uint8_t(~kUnitEngaged);
  t->SetOrder(kOrderNone);
}

// A thing's name as shared texts carry it: the plain name of a colony, leader or ship, a
// reference to the type name of any other unit (whose name is its type's, in each language).
std::string ThingName(Thing* t) {
  // Other units are shared as a reference built from a base id plus the unit's type, so each
  // machine shows it in its own language.
  if (IsUnit(t) && !IsLeader(t) && !IsShip(t)) return TextRefOf(MakeStringId("Aula") + uint32_t(t->GetType()));
  return t->GetName() ? t->GetName() : "";
}
// A side's name in a message: its own for a leader or ship, else the blank text.
std::string MessageName(Thing* t) {
  const int32_t cls = t->GetType();
  return cls == kClassLeader || cls == kClassShip ? ThingName(t)
                                                  : std::string(ModelString(MakeStringId("blnk")));
}

std::string NationAdjective(int32_t nation) { return TextRefOf(kNationAdjective + uint32_t(nation)); }
std::string NationName(int32_t nation) { return TextRefOf(kNationName + uint32_t(nation)); }

// Name and title of a side (side A when attacker is true).
void NameSide(BattleSide* side, Thing* t, bool attacker, int32_t otherPlayer, int32_t nation) {
  std::string name, title;
  const std::string own = ThingName(t);
  // otherPlayer is the opposing side's player. An attacking native colony is named by whether that
  // player has the federation feature.
  if (IsColony(t) && t->owner == kNativeOwner) {
    if (attacker) {
      name = HasFeature(otherPlayer, kFeatureNativeFederation) ? TextRef("ATHB") : TextRef("ATHA");
      title = own + " " + name;
    } else {
      name = own;
      title = TextRef("ATJ1", {own});
    }
  } else if (IsColony(t)) {
    name = TextRef("ATD1", {own});
    title = TextRef("KMBB", {name, NationAdjective(nation)});
  } else if (IsShip(t)) {
    name = attacker ? TextRef("ATD1", {own}) : TextRef("ATHD", {own});
    title = TextRef("AT22", {name, NationName(nation)});
  } else {
    name = TextRef("ATD1", {own});
    title = TextRef("KMBC", {name, NationAdjective(nation)});
  }
  FitText(name, side->name, kBattleNameSize);
  FitText(title, side->title, kBattleTitleSize);
}

// The nation's favoured class raises the first-skill level and the second-skill level of it.
void ApplyFavour(uint8_t* levels, int32_t nation) {
  // Nation 0 favours index 2, nations 2 and 5 index 1, nation 4 index 0, and any other nation
  // nothing.
  int32_t i = -1;
  if (nation == 0) i = 2;
  if (nation == 2 || nation == 5) i = 1;
  if (nation == 4) i = 0;
  if (i < 0) return;
  ++levels[i];
  ++levels[i + 3];
}

void SetSideLevels(BattleSide* side, Thing* t, int32_t player, int32_t nation, bool attacker) {
  // Players that are no seat, such as natives and the mother country, leave the levels untouched.
  if (!IsSeat(player)) return;
  const PlayerEconomy* e = GetPlayerEconomy(player);
  for (int32_t i = 0; i < 3; ++i) side->levels[i] = e->skillLevel[i];
  if (attacker) ApplyFavour(side->levels, nation);
  for (int32_t i = 3; i < 6; ++i) side->levels[i] = e->skillLevel[i];
  ApplyFavour(side->levels, nation);
  // Ships also fill level 6 (attribute 3 plus the owner's ship site bonus) and level 7 (the ship
  // level). Both use 0 for attribute and ship level when the thing is no Ship.
  if (IsShip(t)) {
    Ship* s = dynamic_cast<Ship*>(t);
    side->levels[6] = uint8_t((s ? s->attributes[3] : 0) + SiteBonusType30(t->owner, kSiteModeShip));
    side->levels[7] = uint8_t(s ? s->shipLevel : 0);
  }
}

void SetSideOwner(BattleSide* side, const Thing* t) {
  // Natives get a fixed nation and colour. A non-native owner that is no seat gets colour 0.
  if (t->owner == kNativeOwner) {
    side->nation = kNativeSideNation;
    side->colour = kNativeSideColour;
  } else {
    side->nation = uint8_t(PlayerNation(t->owner));
    side->colour = IsSeat(t->owner) ? GetSeatColours()[t->owner] : 0;
  }
  side->player = t->owner;
}

// A leader or its target and the troops inside are set free when the duel ends.
void FreeContents(Thing* holder, bool ordersToo, bool shipsOnly) {
  // Applies to units of the holder's owner whose outermost holder is this thing. Moves are
  // restored to full. Orders are cleared only when ordersToo is set, and with shipsOnly only on
  // ships.
  const ThingId id = holder->GetId();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!IsUnit(t) || t->owner != holder->owner || t->GetOutermostId() != id) continue;
    Unit* u = static_cast<Unit*>(t);
    u->unitFlags &= uint8_t(~kUnitEngaged);
    u->movesLeft = u->GetMoveAllowance();
    if (ordersToo && (!shipsOnly || u->unitClass == kClassShip)) u->SetOrder(kOrderNone);
  }
}

Combatant DuelSide(Thing* t) {
  Combatant c;
  c.player = t->owner;
  c.level = t->GetLevel();
  // A unit's strength is its level less its damage; a non-unit fights at full level.
  c.strength = c.level - (IsUnit(t) ? static_cast<Unit*>(t)->damage : 0);
  c.infantry = t->SumLevelsOfClass(kClassInfantry);
  c.cavalry = t->SumLevelsOfClass(kClassCavalry);
  c.artillery = t->SumLevelsOfClass(kClassArtillery);
  return c;
}

// Destroys everything inside the thing, repeatedly, until nothing is left.
void DestroyContents(ThingId id) {
  // The scan restarts after each destruction because Destroy can change the thing list. It stops
  // when a full pass finds nothing inside.
  for (bool found = true; found;) {
    found = false;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry e = ThingListAt(i);
      if (e.thing && e.id != id && e.thing->GetOutermostId() == id) {
        e.thing->Destroy();
        // A thing still registered after Destroy is unregistered and freed here.
        if (FindThing(e.id) == e.thing) {  // a class without its own removal
          UnregisterThing(e.id);
          DestroyThingObject(e.thing, kDestroyFreeSlot);
        }
        found = true;
        break;
      }
    }
  }
}

void ApplyDuelEffect(Thing* t, const Combatant& c, int32_t newOwner) {
  const ThingId id = t->GetId();
  // A killed side is destroyed. A captured one loses everything inside, passes to the winner and
  // is revealed to them. A wounded unit's damage becomes level minus current strength. Every side
  // that survives spreads its troop losses among its contents.
  switch (c.state) {
    case kCombatantKilled:
      t->Destroy();
      break;
    case kCombatantCaptured:
      DestroyContents(id);
      t->owner = uint8_t(newOwner);
      RevealThingTo(newOwner, t);
      break;
    case kCombatantWounded:
      if (IsUnit(t)) static_cast<Unit*>(t)->damage = uint8_t(t->GetLevel() - c.current);
      SpreadLossesInContainer(id, c.troopLosses);
      break;
    default:
      SpreadLossesInContainer(id, c.troopLosses);
      break;
  }
}

}  // namespace

// Natives and the mother country are shared as language-neutral references, and seats by their
// name (empty when none).
std::string SharedPlayerName(int32_t player) {
  if (player == kNativeOwner) return TextRef("NNNM");
  if (player == kMotherCountryOwner) return TextRef("MCNM");
  const char* name = GetPlayerName(player);
  return name ? name : "";
}

int32_t IssueAttack(Model* /*model*/, int32_t phase, char* text, int32_t player, int32_t attackKind,
                    int32_t attackerId, int32_t targetId) {
  Thing* a = Outermost(attackerId);
  Thing* t = Outermost(targetId);
  // In the turn update the attack is queued without checks. The stored range base is the unit's
  // moves left, or a fixed base for villages and other things, and CreateBattle turns it into a
  // range later.
  if (phase == kPhaseTurnUpdate) {
    if (!a || !t) return 0;
    uint8_t record[kAttackCommandSize] = {};
    SetCommandHeader(record, kCmdAttack, player);
    PutLe32(record + kAttackerOffset, uint32_t(a->GetId()));
    PutLe32(record + kTargetOffset, uint32_t(t->GetId()));
    const int32_t base = IsUnit(a) ? static_cast<Unit*>(a)->movesLeft
                         : AsVillage(a) ? kVillageRangeBase : kOtherRangeBase;
    PutLe32(record + kRangeOffset, uint32_t(base));
    PutLe32(record + kKindOffset, uint32_t(attackKind));
    QueueCommand(record);
    return 0;
  }
  if (!a || !t) return 0;
  // Writes the refusal text and returns 1. A return of 0 means the attack is accepted.
  auto refuse = [&](const char (&id)[5]) {
    WriteRefusal(text, MakeStringId(id));
    return 1;
  };
  if (IsLeader(t) && !IsLeader(a)) return refuse("ATD3");
  if (IsUnit(a)) {
    Unit* u = static_cast<Unit*>(a);
    if (u->GetOrder() == 1 || u->GetOrder() == 2 || (u->unitFlags & kUnitEngaged)) return refuse("ATD4");
  }
  // For capture, native targets need a nation-5 attacker, and nation-5 targets need a nation-5
  // attacker. A nation-5 attacker cannot capture other seats. The target must be a colony, and a
  // village also needs the attacker's federation feature and must not already be federated.
  if (attackKind == kAttackCapture) {
    const bool aFavoured = NationOf(a) == kNationFavours;
    if (t->owner == kNativeOwner && !aFavoured) return refuse("ATHE");
    if (t->owner != kNativeOwner && NationOf(t) == kNationFavours && !aFavoured) return refuse("ATHF");
    if (t->owner != kNativeOwner && NationOf(t) != kNationFavours && aFavoured) return refuse("ATHE");
    if (!IsColony(t)) return refuse("ATD5");
    if (Village* v = AsVillage(t)) {
      if (!HasFeature(a->owner, kFeatureNativeFederation)) return refuse("ATD5");
      if (v->villageFlags & kVillageFederated) return refuse("ATHH");
    }
  }
  const int32_t distance = a->DistanceTo(t);
  // For example, a unit with 0 moves left still reaches 500 world units.
  const bool outOfRange = IsUnit(a) ? distance > static_cast<Unit*>(a)->movesLeft / kRangeDivisor + kRangeFloor
                                    : distance / kWorldUnitsPerCell > kMaxCellReach;
  if (outOfRange) return refuse("ATD6");
  // Together with the check at 479, leaders fight only leaders.
  if (IsLeader(a) && !IsLeader(t)) return refuse("ATHG");
  return 0;
}

int32_t OnAttack(int32_t phase, uint8_t* record) {
  Thing* a = LookupThing(GetLeS32(record + kAttackerOffset));
  Thing* t = LookupThing(GetLeS32(record + kTargetOffset));
  if (!a || !t) return 0;
  const int32_t seat = CommandPlayerOf(record);
  Village* raider = AsVillage(a);
  // The sender must own the attacker, unless a village is raiding something of the sender's.
  if (a->owner != seat && !(raider && t->owner == seat)) return 0;
  if (IsSeat(t->owner)) RevealThingTo(t->owner, a);
  // Both sides are engaged and lose their moves in every phase; the rest runs only in the turn
  // update.
  for (Thing* x : {a, t})
    if (IsUnit(x)) {
      static_cast<Unit*>(x)->unitFlags |= kUnitEngaged;
      static_cast<Unit*>(x)->movesLeft = 0;
    }
  if (phase != kPhaseTurnUpdate) return 1;
  // A village raiding a federated seat doubles its warriors once, capped at 255 (200 becomes 255).
  // The flag blocks a second doubling.
  if (raider && IsSeat(t->owner) && HasFeature(t->owner, kFeatureNativeFederation) &&
      !(raider->villageFlags & kVillageRegrowTwo)) {
    auto twice = [](uint8_t v) { return uint8_t(std::min(255, 2 * v)); };
    raider->fullWarriors = twice(raider->fullWarriors);
    raider->warriorsA = twice(raider->warriorsA);
    raider->warriorsB = twice(raider->warriorsB);
    raider->villageFlags |= kVillageRegrowTwo;
  }
  if (IsSeat(a->owner)) {
    const int32_t slot = FindPlayerFeature(a->owner, kFeatureColonyLevels);
    if (slot >= 0)
      GetPlayerEconomy(a->owner)->featureValue[slot] -= a->SumLevelsOfClass(kClassInfantry) +
                                                        a->SumLevelsOfClass(kClassCavalry) +
                                                        a->SumLevelsOfClass(kClassArtillery);
  }
  // A leader attack is fought at once as a duel; any other attack becomes a pending battle record.
  if (IsLeader(a))
    FightUnitBattle(record);
  else
    CreateBattle(record);
  return 1;
}

int32_t CreateBattle(const uint8_t* record) {
  Thing* x = LookupThing(GetLeS32(record + kAttackerOffset));
  Thing* y = LookupThing(GetLeS32(record + kTargetOffset));
  if (!x || !y) return 0;
  const int32_t attackKind = GetLeS32(record + kKindOffset);
  // For example, a stored base of 4000 gives a range of 700. A target inside a holder is always
  // out of range, because its distance is forced to range + 1.
  const int64_t range = int64_t(GetLeS32(record + kRangeOffset)) / kRangeDivisor + kRangeFloor;
  const int64_t distance = y->container != kNoThing ? range + 1 : x->DistanceTo(y);
  if (distance > range) {
    Release(x);
    Release(y);
    PostSeatMessage(x->owner, kMsgOutOfRange, {x->GetType(), y->GetType()},
                    {MessageName(x), SharedPlayerName(x->owner), MessageName(y),
                     SharedPlayerName(y->owner)});
    return 0;
  }
  BattleRecord b{};
  SetSideOwner(&b.a, x);
  SetSideOwner(&b.b, y);
  Colony* targetColony = IsColony(y) ? static_cast<Colony*>(y) : nullptr;
  const bool occupied = targetColony && (targetColony->colonyFlags & kColonyRaided);
  // A raided colony is defended by the mother country side, which also keeps the battle out of
  // diplomacy below.
  if (occupied) b.b.player = kSideMotherCountry;
  NameSide(&b.a, x, true, b.b.player, b.a.nation);
  NameSide(&b.b, y, false, b.a.player, b.b.nation);
  if (occupied && y->owner == x->owner)
    FitText(TextRef("SWN8", {NationName(PlayerNation(x->owner))}), b.b.title, kBattleTitleSize);
  SetSideLevels(&b.a, x, x->owner, b.a.nation, true);
  SetSideLevels(&b.b, y, y->owner, b.b.nation, false);
  b.status = int32_t(kBattlePending);
  // This draws from the shared generator before the same-player return, so every machine must
  // create battles in the same order.
  b.battlefield = int32_t(RandomRange(&gMainRandom, 3));
  // Kind 1 only for an assault on a colony; every other battle is kind 0.
  b.battleKind = attackKind == kAttackAssault && IsColony(y) ? 1 : 0;
  b.a.attackKind = uint8_t(attackKind);
  b.a.thingId = x->GetId();
  b.b.thingId = y->GetId();
  // Two sides of one player record no battle but still report success.
  if (b.a.player == b.b.player) return 1;
  // Only battles between two seats, with neither side native nor mother country, lead to a
  // diplomatic proposal.
  if (b.a.nation != kNativeSideNation && b.b.nation != kNativeSideNation &&
      b.a.player != kSideMotherCountry && b.b.player != kSideMotherCountry)
    DipProposalFor(b.a.player, b.b.player);
  AddBattle(b);
  return 1;
}

int32_t FightUnitBattle(const uint8_t* record) {
  Thing* x = LookupThing(GetLeS32(record + kAttackerOffset));
  Thing* y = LookupThing(GetLeS32(record + kTargetOffset));
  // Contents are freed before the owner check, so even a rejected duel releases troops. The
  // attacker's troops lose all orders; the target's troops lose only ships' orders.
  if (x) FreeContents(x, true, false);
  if (y) FreeContents(y, true, true);
  if (!x || !y || x->owner == y->owner) return 0;
  Release(x);
  Release(y);
  Combatant cx = DuelSide(x), cy = DuelSide(y);
  if (HasFeature(x->owner, kFeatureColonyLevels)) GetPlayerEconomy(x->owner)->combatTerm -= kWarScorePenalty;
  const int32_t kind = GetLeS32(record + kKindOffset);
  // The attacker's plan is 1 for capture, 0 for assault and 2 otherwise. The defender's plan is
  // left to the odds.
  cx.plan = kind == kAttackCapture ? 1 : kind == kAttackAssault ? 0 : 2;
  cy.plan = kPlanChosenByOdds;
  ResolveBattle(&cx, &cy);

  const int32_t xNation = NationOf(x), yNation = NationOf(y);
  // Sides are ordered by initiative, and the first side wins when cx.result is 1.
  const bool xFirst = cx.initiative == 1;
  const Combatant& first = xFirst ? cx : cy;
  const Combatant& second = xFirst ? cy : cx;
  const int32_t firstNation = xFirst ? xNation : yNation, secondNation = xFirst ? yNation : xNation;
  const bool firstWins = cx.result == 1;
  const Combatant& winner = firstWins ? first : second;
  const Combatant& loser = firstWins ? second : first;
  const int32_t winNation = firstWins ? firstNation : secondNation;
  const int32_t loseNation = firstWins ? secondNation : firstNation;
  const std::vector<int32_t> ints = {xNation, cx.level, yNation, cy.level, (cx.level + cy.level) % 3,
                                     firstNation, first.plan, secondNation, second.plan,
                                     cx.outcomeKind, winNation, loser.state, loseNation, winner.state};
  const std::vector<std::string> texts = {ThingName(x), ThingName(y)};
  // The states are masked to 0..3 so they index the message table.
  const int32_t* ids = kDuelMessages[cy.state & 3][cx.state & 3];
  // Owners are copied before the effects run, because a capture changes an owner.
  const int32_t xOwner = x->owner, yOwner = y->owner;
  PostSeatMessage(xOwner, ids[0], ints, texts);
  PostSeatMessage(yOwner, ids[1], ints, texts);
  const ThingId yId = y->GetId();
  ApplyDuelEffect(x, cx, yOwner);
  // X's effect can destroy things, so y is looked up again by id before its own effect applies.
  if (Thing* still = LookupThing(yId)) ApplyDuelEffect(still, cy, xOwner);
  return 1;
}

int32_t SpreadLossesInContainer(int32_t containerId, int32_t n) {
  std::vector<ThingId> candidates;
  Thing* last = nullptr;
  // Gathers at most 100 things inside the container, skipping ships and the container itself. The
  // last one gathered sets the cap.
  for (int32_t i = 0; i < GetThingCount() && int32_t(candidates.size()) < kMaxLossCandidates; ++i) {
    const ThingListEntry& e = ThingListAt(i);
    // The container itself takes no losses: picking it would end the whole force.
    if (!e.thing || e.id == containerId || e.thing->GetType() == kClassShip ||
        e.thing->GetOutermostId() != containerId)
      continue;
    candidates.push_back(e.id);
    last = e.thing;
  }
  if (!last) return 0;
  // Caps the losses at that thing's remaining strength plus one. For example, level 3 with damage
  // 1 allows 3.
  const int32_t cap = last->GetLevel() + 1 - (IsUnit(last) ? static_cast<Unit*>(last)->damage : 0);
  n = std::min(n, cap);
  while (n > 0 && !candidates.empty()) {
    // A military unit takes one damage per loss and is destroyed when its damage reaches level + 1
    // (level 2 at damage 3). Any other thing picked is destroyed without using up a loss.
    const size_t pick = NextRandom(&gMainRandom) % uint32_t(candidates.size());
    Thing* t = LookupThing(candidates[pick]);
    if (t && t->IsMilitaryUnit()) {
      Unit* u = static_cast<Unit*>(t);
      ++u->damage;
      --n;
      if (u->damage < u->level + 1) continue;
    }
    if (t) t->Destroy();
    // Drop the picked one and whatever went with it, keeping the order.
    std::erase_if(candidates, [](ThingId id) { return !LookupThing(id); });
  }
  return 0;
}

int32_t IssueBattleResult(Model* /*model*/, int32_t /*phase*/, char* /*text*/, int32_t player, int32_t key) {
  // Finds the first battle whose side-A army field equals key, then queues the header plus a full
  // copy of that record from a static buffer. No match queues nothing.
  for (int32_t i = 0; i < kBattleSlots; ++i) {
    const uint8_t* b = GetBattleRecord(i);
    if (GetLeS32(b + kBattleSideAOffset + kSideArmyOffset) != key) continue;
    static uint8_t record[kBattleResultCommandSize];
    std::memset(record, 0, sizeof(record));
    SetCommandHeader(record, kCmdBattleResult, player);
    std::memcpy(record + kCommandHeaderSize, b, kBattleRecordSize);
    QueueCommand(record);
    return 0;
  }
  return 0;
}

int32_t OnBattleResult(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }

int32_t IssueRevealThing(Model* /*model*/, int32_t player, int32_t thingId) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  // The command is not queued again when a reveal of the same thing is already queued, whichever
  // player queued it.
  if (*used > 0)
    for (uint8_t* r = buffer; r; r = NextCommand(r))
      if (CommandKindOf(r) == kCmdRevealThing && GetLeS32(r + kRevealIdOffset) == thingId) return 0;
  uint8_t record[kRevealCommandSize] = {};
  SetCommandHeader(record, kCmdRevealThing, player);
  PutLe32(record + kRevealIdOffset, uint32_t(thingId));
  return QueueCommand(record);
}

int32_t OnRevealThing(int32_t /*phase*/, uint8_t* record) {
  Thing* t = LookupThing(GetLeS32(record + kRevealIdOffset));
  if (!t) return 0;
  // The thing is revealed to the player who sent the command.
  RevealThingTo(CommandPlayerOf(record), t);
  return 1;
}

AttackContext& GetAttackContext() { return gContext; }

void StartEncounter(ThingId unitId, ThingId placeId) {
  auto* unit = dynamic_cast<Unit*>(LookupThing(unitId));
  if (!unit) return;
  StopUnit(unit);
  Host().RequestNextUnitCheck();
  // The unit is stopped and pays the encounter's move cost, floored at 0. The context is then
  // reset before the reveal and the window use it.
  unit->movesLeft = std::max(0, unit->movesLeft - kEncounterMovePoints);
  GetAttackContext() = AttackContext{nullptr, unitId, placeId, 0, 0};
  IssueRevealThing(nullptr, unit->owner, placeId);
  RulesHooks().OpenEncounterWindow(unitId, placeId);
}

void RevealThingTo(int32_t player, Thing* thing) {
  if (!thing) return;
  // Only for human players is village territory marked. After that only colonies and buildings go
  // on: a building at their cell is revealed over its whole footprint, unless its origin cell is
  // already seen.
  if (!Host().IsComputerPlayer(player)) MarkVillageTerritory(thing);
  if (thing->kind != kKindColony && thing->kind != kKindBuilding) return;
  const int32_t cx = WorldInt(thing->x) / kWorldUnitsPerCell, cy = WorldInt(thing->y) / kWorldUnitsPerCell;
  Building* b = FindBuildingAtCell(cx, cy);
  if (!b) return;
  const int32_t bx = WorldInt(b->x) / kWorldUnitsPerCell, by = WorldInt(b->y) / kWorldUnitsPerCell;
  if (IsCellSeen(player, bx, by) > 0) return;
  int32_t w = 0, h = 0;
  BuildingFootprint(b->GetType(), &w, &h);
  for (int32_t dy = 0; dy < h; ++dy)
    for (int32_t dx = 0; dx < w; ++dx) SetCellSeen(player, bx + dx, by + dy);
  Host().RefreshRevealedBuilding(b->GetId(), bx, by, w, h);
  RulesHooks().RefreshMapMarkers();
}

void DescribeBattleSide(BattleSide* side, Thing* thing, bool attacker, int32_t otherPlayer) {
  // The owner is set first because naming and levels read side->nation.
  SetSideOwner(side, thing);
  NameSide(side, thing, attacker, otherPlayer, side->nation);
  SetSideLevels(side, thing, thing->owner, side->nation, attacker);
}
