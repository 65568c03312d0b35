// Every decision draws from the main generator in a fixed order over the thing list, so every
// machine that replays the end of a seat's turn queues the same commands. The raid's army size
// is computed in exact integers (weights x 10, the attack factor x 100) so no floating point
// reaches the shared game.
#include "rules/native_attacks.h"

#include <algorithm>
#include <vector>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/message_lists.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/battle_records.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"
#include "rules/diplomacy_proposal.h"
#include "rules/text_refs.h"

namespace {
// Where command 30 keeps the colony id, right after the 4-byte head.
constexpr int32_t kColonyIdOffset = 4;
// A colony's reach in cells is its furthest building distance times 6. A village must stand closer
// than a random number of cells below that reach.
constexpr int32_t kVillageReachPerLevel = 6;
// Each attitude draw falls in 0..139, so a village whose attitude toward the seat is 140 or more
// never attacks.
constexpr uint32_t kAttitudeDraw = 140;
// The mother country raids only a seat whose relation level with it is below 3.
constexpr int32_t kRaidRelationLevel = 3;
constexpr int32_t kMaxAttitude = 200;
constexpr int32_t kHostileBelow = 100;
constexpr int32_t kFriendlyFrom = 120;
constexpr int32_t kDoublingBelow = 60;
// Raiders get 4 extra actions, and each of their 8 level entries is set to 2.
constexpr int32_t kRaidersExtraActions = 4;
constexpr uint8_t kRaidersLevel = 2;
constexpr int32_t kRaidersLevels = 8;
// A colony level or difficulty factor outside 1..4 counts as 3.
constexpr int32_t kDefaultFactor = 3;
// Relation weights x 10 for levels 0, 1 and 2; other levels weigh nothing.
constexpr int64_t kRelationWeight10[3] = {11, 9, 5};
// The message for a change from band (row) to band (column); 0 for no change.
constexpr int32_t kBandMessage[3][3] = {{0, 5025, 5028}, {5024, 0, 5027}, {5023, 5026, 0}};

bool IsSeat(int32_t player) { return player >= 0 && player < kSeatCount; }
bool IsColony(const Thing* t) { return t && t->kind == kKindColony; }
// Non-null only for a colony owned by the natives whose object really is a Village.
Village* AsVillage(Thing* t) {
  return IsColony(t) && t->owner == kNativeOwner ? dynamic_cast<Village*>(t) : nullptr;
}
bool HasFederation(int32_t player) { return FindPlayerFeature(player, kFeatureNativeFederation) >= 0; }
// Doubles a warrior count but caps it at 255 so the byte cannot wrap: 200 gives 255, not 144.
uint8_t Twice(uint8_t v) { return uint8_t(std::min(255, 2 * int32_t(v))); }
// For example, 99 gives band 0, 100 gives band 1 and 120 gives band 2.
int32_t Band(int32_t attitude) {
  return attitude < kHostileBelow ? 0 : attitude < kFriendlyFrom ? 1 : 2;
}
int32_t InRangeOr3(int32_t v) { return v >= 1 && v <= 4 ? v : kDefaultFactor; }
int32_t BuildingSum(Colony* c) {
  int32_t sums[Colony::kBuildingTypeCount];
  c->GetAllBuildingLevels(sums);
  int32_t total = 0;
  for (int32_t v : sums) total += v;
  return total;
}
// The seat's colonies in thing-list order.
std::vector<Colony*> ColoniesOf(int32_t player) {
  std::vector<Colony*> out;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (IsColony(t) && t->owner == player) out.push_back(static_cast<Colony*>(t));
  }
  return out;
}
}  // namespace

void DecideNativeAttack(int32_t seat) {
  if (!IsSeat(seat)) return;
  std::vector<Colony*> colonies;
  for (Colony* c : ColoniesOf(seat))
    if (!(c->colonyFlags & kColonyRaided)) colonies.push_back(c);
  if (colonies.empty()) return;
  // The draws come in a fixed order: first the colony pick, then the level draw, then for each
  // full-strength village a distance draw and, if it is near enough, two attitude draws. Replays
  // stay in step only while this order holds.
  Colony* colony = colonies[NextRandom(&gMainRandom) % uint32_t(colonies.size())];
  // A federation seat needs no level and spends no draw here. Any other seat needs level 1..4 at
  // random, so a colony below the drawn level escapes this turn.
  const int32_t need = HasFederation(seat) ? 0 : 1 + int32_t(NextRandom(&gMainRandom) & 3);
  if (colony->GetLevel() < need) return;
  // For example, a furthest building distance of 3 gives a reach of 18 cells. A negative distance
  // counts as 0.
  const uint32_t reach = uint32_t(std::max(0, colony->MaxBuildingDist() * kVillageReachPerLevel));
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Village* v = AsVillage(ThingListAt(i).thing);
    // Only a village whose two warrior counts add up to its full number sends a war party.
    if (!v || v->warriorsA + v->warriorsB != v->fullWarriors) continue;
    const uint32_t draw = NextRandom(&gMainRandom);
    const int64_t r = reach ? draw % reach : 0;
    if (v->DistanceTo(colony) / kWorldUnitsPerCell >= r) continue;
    const uint32_t a = NextRandom(&gMainRandom) % kAttitudeDraw;
    const uint32_t b = NextRandom(&gMainRandom) % kAttitudeDraw;
    // The attitude must be below both draws. At 70 each draw exceeds it with chance 69/140, so
    // both do about a quarter of the time. The first village to pass queues the assault and ends
    // the search.
    if (v->attitude[seat] < a && v->attitude[seat] < b) {
      IssueAttack(nullptr, kPhaseTurnUpdate, nullptr, seat, kAttackAssault, v->GetId(), colony->GetId());
      return;
    }
  }
}

void DecideNativeAttack() { DecideNativeAttack(Host().GetCurrentPlayer()); }

void DecideMotherRaid(int32_t seat) {
  if (!IsSeat(seat) || DipMotherState(seat) == 1 || DipFindOwnProposal(seat) ||
      MotherRelationLevel(seat) >= kRaidRelationLevel)
    return;
  // Each colony takes as many slots as its level, in thing-list order, up to 30 slots in all. n
  // keeps counting past 30 while filled stops there.
  ThingId slots[kRaidSlots];
  int32_t filled = 0, n = 0;
  for (Colony* c : ColoniesOf(seat)) {
    const int32_t level = c->GetLevel();
    for (int32_t k = 0; k < level && filled < kRaidSlots; ++k) slots[filled++] = c->GetId();
    n += level;
  }
  // One draw picks a slot. With colonies of levels 2 and 3 the slots are A,A,B,B,B, so n is 5 and
  // a raid follows with chance 5/30. From 30 levels on, every draw finds a colony.
  const int32_t r = int32_t(NextRandom(&gMainRandom) % kRaidSlots);
  if (r >= n || r >= filled) return;
  Thing* target = LookupThing(slots[r]);
  // An already raided colony is spared, but the draw has still been spent.
  if (!IsColony(target) || (static_cast<Colony*>(target)->colonyFlags & kColonyRaided)) return;
  IssueMotherRaid(nullptr, kPhaseTurnUpdate, nullptr, seat, slots[r]);
}

void DecideMotherRaid() { DecideMotherRaid(Host().GetCurrentPlayer()); }

int32_t IssueMotherRaid(Model* /*model*/, int32_t /*phase*/, char* /*text*/, int32_t player,
                        int32_t colonyId) {
  // Always reports 1. The model, phase and text are not used.
  uint8_t record[kMotherRaidCommandSize] = {};
  SetCommandHeader(record, kCmdMotherRaid, player);
  PutLe32(record + kColonyIdOffset, uint32_t(colonyId));
  QueueCommand(record);
  return 1;
}

int32_t OnMotherRaid(int32_t phase, uint8_t* record) {
  // Acts only in the turn update. The record's colony must still exist, be owned by the record's
  // seat, and that owner must be a seat. Otherwise 0 and no battle.
  if (phase != kPhaseTurnUpdate) return 0;
  Thing* t = LookupThing(GetLeS32(record + kColonyIdOffset));
  if (!IsColony(t) || t->owner != CommandPlayerOf(record) || !IsSeat(t->owner)) return 0;
  Colony* colony = static_cast<Colony*>(t);
  CreateRaidBattle(colony, RaidStrength(colony));
  return 1;
}

int32_t RaidStrength(Thing* thing) {
  if (!IsColony(thing)) return kMinRaidStrength;
  Colony* colony = static_cast<Colony*>(thing);
  const int32_t owner = colony->owner;
  // own is this colony's building levels and all is the sum over every colony of its owner.
  int64_t own = BuildingSum(colony), all = 0;
  for (Colony* c : ColoniesOf(owner)) all += BuildingSum(c);
  // A colony without buildings counts as the seat's whole holding. These guards keep the division
  // below from ever dividing by zero.
  if (own == 0) own = all = 1;
  if (all == 0) all = own;
  const int64_t level = InRangeOr3(colony->GetLevel());
  const int64_t diff = InRangeOr3(LiveSettings().difficulty + 1);
  int64_t weights = 0;
  // Each other existing player adds 11, 9 or 5 tenths for relation level 0, 1 or 2. The attack
  // factor is then 100 times (m² + m + 10), where m is 4 minus the weights.
  for (int32_t q = 0; q < kSeatCount; ++q) {
    if (q == owner || !FindPlayer(q)) continue;
    const int32_t l = RelationLevel(owner, q);
    if (l >= 0 && l <= 2) weights += kRelationWeight10[l];
  }
  const int64_t m10 = 40 - weights;
  const int64_t a100 = m10 * m10 + 10 * m10 + 1000;
  // Worked example with no other players: m10=40, a100=3000. With own=all=10, level 2 and
  // difficulty 1 (diff 2): 3000·(300+1000)·4 / 1,000,000 = 15.
  const int64_t s = a100 * (15 * level * all + 100 * own) * (2 * diff) / (100000 * all);
  return int32_t(std::max<int64_t>(s, kMinRaidStrength));
}

void CreateRaidBattle(Colony* colony, int32_t size) {
  BattleRecord b{};
  // The defenders come from the colony, with as many extra actions as its level. The raiders share
  // its nation and colour but have no thing behind them.
  DescribeBattleSide(&b.b, colony, false, kSideMotherCountry);
  b.b.thingId = colony->GetId();
  b.b.extraActions = uint8_t(colony->GetLevel());
  b.a.player = kSideMotherCountry;
  b.a.nation = b.b.nation;
  b.a.colour = b.b.colour;
  b.a.thingId = kNoThing;
  b.a.extraActions = kRaidersExtraActions;
  FitText(TextRef("MCNM"), b.a.name, kBattleNameSize);
  FitText(TextRef("ATD7"), b.a.title, kBattleTitleSize);
  // The size is clamped to 0..kBattleArmyEntries so it fits the army count byte.
  b.a.armyCount = uint8_t(std::clamp(size, 0, int32_t(kBattleArmyEntries)));
  for (int32_t i = 0; i < kRaidersLevels; ++i) b.a.levels[i] = kRaidersLevel;
  b.status = int32_t(kBattlePending);
  // The battlefield is drawn from the main generator, so every machine that replays this makes the
  // same battle.
  b.battlefield = int32_t(RandomRange(&gMainRandom, 3));
  AddBattle(b);
}

void ChangeNativeAttitude(int32_t cellX, int32_t cellY, int32_t player, int32_t change,
                          int32_t radius, Village* only) {
  if (!IsSeat(player)) return;
  const bool federation = HasFederation(player);
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Village* v = AsVillage(ThingListAt(i).thing);
    if (!v || (only && v != only)) continue;
    // A federated village is touched only when the player has the native federation feature.
    if ((v->villageFlags & kVillageFederated) && !federation) continue;
    const int32_t d = IntDistance(int64_t(v->CellX()) - cellX, int64_t(v->CellY()) - cellY);
    if (d > radius) continue;
    // The change falls off linearly with distance. Change 20 over radius 10 gives 10 at distance 5
    // and 0 at distance 10. With radius 0 only a village at distance 0 changes, and it gets the
    // full amount.
    const int32_t delta = radius > 0 ? change - change * d / radius : change;
    const int32_t old = v->attitude[player];
    // Attitude stays within 0..200.
    const int32_t now = std::clamp(old + delta, 0, kMaxAttitude);
    v->attitude[player] = uint8_t(now);
    // The regrow flag makes the doubling happen once per village. Later drops below 60 leave the
    // counts alone.
    if (now < kDoublingBelow && federation && !(v->villageFlags & kVillageRegrowTwo)) {
      v->fullWarriors = Twice(v->fullWarriors);
      v->warriorsA = Twice(v->warriorsA);
      v->warriorsB = Twice(v->warriorsB);
      v->villageFlags |= kVillageRegrowTwo;
    }
    const int32_t from = Band(old), to = Band(now);
    // A message goes out only when the band changes. For example, 105 falling to 95 moves band 1
    // to 0 and posts 5024.
    if (from != to) PostSeatMessage(player, kBandMessage[from][to], {from, to, v->GetId()});
  }
}

int32_t FindHostileColony(Thing* unit, int32_t cellX, int32_t cellY) {
  // A computer seat's unit is never stopped. For anyone else, the first hostile colony in
  // thing-list order is returned.
  if (!unit || Host().IsComputerPlayer(unit->owner)) return kNoThing;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (IsColony(t) && t->owner != unit->owner && t->IsHostileTo(unit, cellX, cellY)) return t->GetId();
  }
  return kNoThing;
}
