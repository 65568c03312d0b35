// The mother countries and the nations: attitude, demands and their payment, anger,
// independence and commonwealth, the nations' wandering sympathy and the natural level between
// two nations, and commands 25 and 26.
#include <cstring>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/message_lists.h"
#include "model/model_state.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/battle_records.h"
#include "rules/diplomacy.h"

namespace {
// One mother record per seat index; DipRelation returns gMothers[a] for the pair (a, player
// count).
MotherCountryRelation gMothers[kDipSeats];
// Each nation's sympathy value in 0..100 and the amount it moves each turn; the distance between
// two values sets their natural level.
NationValue gNations[kNationCount];

// Distance thresholds for DipNationRelationLevel, scanned in order: 80 or more gives level 0, from
// 63 below 80 gives 1, and so on; a distance below 3 stops at the last entry, giving 8.
constexpr double kThresholds[9] = {80.0, 63.0, 48.0, 35.0, 24.0, 15.0, 8.0, 3.0, -10.0};
// Saturate keeps sums inside the int16_t range.
constexpr int16_t kMaxAmount = 32767;
constexpr int32_t kAttitudeTop = 90;
constexpr int32_t kMaxDemandRate = 25;
// Feature keys in a player's economy slots: 13 marks the commonwealth grant, and a slot holding 11
// stops the grant.
constexpr uint8_t kFeatureCommonwealth = 13;
constexpr uint8_t kFeatureNoGrant = 11;
constexpr int32_t kCommonwealthFeatureValue = 500;
constexpr int32_t kMsgDemand = 3004;
constexpr int32_t kMsgMotherLevel = 3015;
constexpr int32_t kMsgIndependence = 3019;
constexpr int32_t kNewsIndependence = 100302;
constexpr int32_t kNewsNationsFall = 100001;
constexpr int32_t kNewsNationsRise = 100002;
constexpr int32_t kNewsNationsBest = 100003;

// Example: 30000 + 5000 saturates to 32767, -40000 to -32768.
int16_t Saturate(int32_t v) {
  if (v > kMaxAmount) return kMaxAmount;
  if (v < -kMaxAmount - 1) return int16_t(-kMaxAmount - 1);
  return int16_t(v);
}

int32_t Difficulty() { return LiveSettings().difficulty; }

// A colony without a store counts as holding none of any good.
int32_t StockOf(Colony* colony, int32_t good) {
  return colony->GetStore() ? colony->GetStock(good) : 0;
}
}  // namespace

MotherCountryRelation* MotherRecordAt(int32_t seat) { return &gMothers[seat]; }

// Always uses the mother-country id series by passing the player count as the player.
StringId MotherCountryRelation::RelationLevelText() const {
  return DipLevelNameFor(GetPlayerCount(), level);
}

// A non-seat yields null here and 0 from the readers below.
MotherCountryRelation* DipMotherRelation(int32_t player) {
  return IsSeat(player) ? &gMothers[player] : nullptr;
}
int32_t DipMotherAttitude(int32_t player) {
  return IsSeat(player) ? gMothers[player].attitude : 0;
}
int32_t DipMotherState(int32_t player) { return IsSeat(player) ? gMothers[player].state : 0; }
int32_t DipMotherFlag(int32_t player) { return IsSeat(player) ? gMothers[player].flagWord : 0; }
std::vector<DemandItem>* DipDemandList(int32_t player) {
  return IsSeat(player) ? &gMothers[player].demands : nullptr;
}
void DipSetMotherFlag(int32_t player, int32_t value) {
  if (IsSeat(player)) gMothers[player].flagWord = int16_t(value);
}
bool DipIsIndependent(int32_t player) { return DipMotherState(player) == kMotherIndependent; }
int32_t MotherRelationLevel(int32_t seat) { return IsSeat(seat) ? gMothers[seat].level : 0; }
NationValue* DipNationValues() { return gNations; }

// Breaking away needs all three: level below 3, anger above 60 and still a colony. Example: level
// 2 with anger 61 gives 1; anger 60 gives 0.
int32_t DipCanBreakWithMother(int32_t player) {
  if (!IsSeat(player)) return 0;
  const MotherCountryRelation& m = gMothers[player];
  return m.level < 3 && m.anger > 60 && m.state == kMotherColony ? 1 : 0;
}

// Compares addresses, so only the seven elements of gMothers match.
int32_t FindMotherRecordIndex(const RelationRecord* r) {
  for (int32_t i = 0; i < kDipSeats; ++i)
    if (r == &gMothers[i]) return i;
  return -1;
}

// Level and regard are set after ClearRelationRecord, which resets level to -1 and regard to 0.
void ClearMotherRelation(MotherCountryRelation* m) {
  ClearRelationRecord(m);
  m->attitude = kAttitudeTop;
  m->demands.clear();
  m->demandRate = 5;
  m->flagWord = 1;
  m->state = kMotherColony;
  m->anger = 0;
  m->level = m->prevLevel = kTopLevel;
  m->regard = 90;
}

// Also drops the treaty and missions; the base fields are cleared once by each call.
void ResetMotherRelation(MotherCountryRelation* m) {
  ResetRelationRecord(m);
  ClearMotherRelation(m);
}

// Independence: level drops to 4 with the old level kept as previous, attitude falls to 50 and all
// demands are cancelled.
void MotherEnterState1(MotherCountryRelation* m) {
  m->state = kMotherIndependent;
  m->prevLevel = m->level;
  m->level = 4;
  m->stamp = 0;
  m->attitude = 50;
  m->demands.clear();
}

// Commonwealth leaves the level unchanged; outstanding demands are cut to a fifth by integer
// division, so 7 becomes 1 and 4 becomes 0, which DipMergeDemands later erases.
void MotherEnterState2(MotherCountryRelation* m) {
  m->state = kMotherCommonwealth;
  m->stamp = 0;
  m->attitude = 70;
  m->flagWord = 1;
  for (DemandItem& d : m->demands) d.amount = int16_t(d.amount / 5);
}

// Every other seat the player has contact with is set to level 4 in both directions with reason 0;
// for a seat not run by the computer, its records toward all other seats are marked inactive,
// contact or not.
void DipSetMotherState1(int32_t player) {
  if (!IsSeat(player)) return;
  MotherEnterState1(&gMothers[player]);
  const bool computer = Host().IsComputerPlayer(player) != 0;
  for (int32_t i = 0; i < GetPlayerCount(); ++i) {
    if (i == player || !DipIsRelationPair(player, i)) continue;
    if (DipHasContact(player, i)) {
      DipSetLevel(DipRelation(player, i), 4, 0);
      DipSetLevel(DipRelation(i, player), 4, 0);
    }
    if (!computer) DipRelation(player, i)->active = 0;
  }
}

// Also clears the seat's colony raid flags and grants the commonwealth feature in the first empty
// slot; the scan stops without a grant as soon as a slot holds key 11 before an empty one.
void DipSetMotherState2(int32_t player) {
  if (!IsSeat(player)) return;
  MotherEnterState2(&gMothers[player]);
  ClearColonyRaidFlags(player);
  PlayerEconomy* e = GetPlayerEconomy(player);
  for (int32_t slot = 0; slot < kFeatureSlots; ++slot) {
    if (e->featureKey[slot] == kFeatureNoGrant) return;
    if (e->featureKey[slot] == 0) {
      e->featureKey[slot] = kFeatureCommonwealth;
      e->featureValue[slot] = kCommonwealthFeatureValue;
      return;
    }
  }
}

// Example: level 5 gives 65; level 8 gives 95, capped at 90.
void SetMotherAttitudeFromLevel(MotherCountryRelation* m) {
  const int32_t a = m->level * 10 + 15;
  m->attitude = int16_t(a < kAttitudeTop ? a : kAttitudeTop);
}

// The limit grows with difficulty: at difficulty 2 it is 120, and a commonwealth breaks at 60
// percent of it, that is anger above 72.
void DipAddAnger(int32_t player, int32_t amount, int32_t /*unused*/) {
  if (!IsSeat(player)) return;
  MotherCountryRelation& m = gMothers[player];
  m.anger = Saturate(m.anger + amount);
  // An independent seat only grows angrier; it cannot break away twice.
  if (m.state == kMotherIndependent) return;
  const int32_t limit = 100 + 10 * Difficulty();
  if (m.anger > limit || (m.state == kMotherCommonwealth && m.anger > limit * 60 / 100)) {
    DipSetMotherState1(player);
    PostSeatMessage(player, kMsgIndependence, {});
    PostNewsItem(kNewsIndependence, {player});
  }
}

// Scans the thing list in its order and returns the first colony the seat owns, null when it has
// none.
Colony* FindFirstColony(int32_t player) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t->kind == kKindColony && t->owner == player) return static_cast<Colony*>(t);
  }
  return nullptr;
}

// No colonies or no population means no demand. Example: rate 10 over 300 people gives 7; a human
// at difficulty 4 owes 7*140/100 = 9, and as a commonwealth 9/5 = 1. The floor of 5 applies before
// those scalings, so the result can end below 5.
void DipNewDemand(int32_t player, int32_t rate) {
  if (!IsSeat(player)) return;
  int32_t sum = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t->kind == kKindColony && t->owner == player) sum += t->GetTotalPopulation();
  }
  if (sum == 0) return;
  int32_t amount = rate * sum / 400;
  if (amount < 5) amount = 5;
  if (!Host().IsComputerPlayer(player)) amount = amount * ((Difficulty() - 2) * 20 + 100) / 100;
  MotherCountryRelation& m = gMothers[player];
  if (m.state == kMotherCommonwealth) amount /= 5;
  const int16_t owed = Saturate(amount);
  // The new demand is always for good 0 and is announced before it is queued.
  PostSeatMessage(player, kMsgDemand, {owed, 0});
  m.demands.push_back({0, owed});
}

// Drops settled (zero) demands; when more than 10 remain, the oldest are folded into the oldest
// survivor. Example: 12 demands lose the first two, whose amounts are added to the third, now
// first.
void DipMergeDemands(MotherCountryRelation* m) {
  std::vector<DemandItem>& list = m->demands;
  std::erase_if(list, [](const DemandItem& d) { return d.amount == 0; });
  if (int32_t(list.size()) <= kMaxDemands) return;
  int32_t sum = 0;
  while (int32_t(list.size()) > kMaxDemands) {
    sum += list.front().amount;
    list.erase(list.begin());
  }
  list.front().amount = Saturate(list.front().amount + sum);
}

void DipMotherLevelStep(MotherCountryRelation* m) {
  // The target blends level and attitude: level 6 with attitude 30 gives (120+30)/30 = 5. Rises
  // are limited to one level per call, while falls jump to the target; level 8 with attitude 0
  // drops straight to 5.
  int32_t target = (m->level * 20 + m->attitude) / 30;
  if (target < 0) target = 0;
  if (target > kTopLevel) target = kTopLevel;
  if (m->level < target) target = m->level + 1;
  if (target == m->level) return;
  DipSetLevel(m, target, 0);
  const int32_t player = FindMotherRecordIndex(m);
  // The message is posted only for a record found among the seven mothers.
  if (player >= 0) PostSeatMessage(player, kMsgMotherLevel, {GetPlayerCount(), target});
}

// Out-of-range nations get the middle level 4. Example: values 70 and 20 differ by 50, below 63
// but at least 48, giving level 2.
int32_t DipNationRelationLevel(int32_t nationA, int32_t nationB) {
  if (nationA < 0 || nationA >= kNationCount || nationB < 0 || nationB >= kNationCount) return 4;
  double d = gNations[nationA].value - gNations[nationB].value;
  if (d < 0.0) d = -d;
  for (int32_t i = 0; i < 9; ++i)
    if (d >= kThresholds[i]) return i;
  return kTopLevel;
}

// Lowers the mother's attitude when the seat's level toward b differs from the nations' natural
// level and the record carries a nonzero reason. Example: natural 6, level 2, step 5 lowers
// attitude by 20; with the rules flag the step is 2 and the gap 3, lowering it by 6.
int32_t DipDriftToNation(MotherCountryRelation* m, int32_t a, int32_t b) {
  if (DipIsIndependent(a) || DipIsIndependent(b) || !DipHasContact(a, b)) return 0;
  const int32_t natural = DipNationRelationLevel(PlayerNation(b), PlayerNation(a));
  int32_t step = m->state == kMotherCommonwealth ? 2 : 5;
  const bool rules = DipRulesFlag() != 0;
  if (rules) step /= 2;
  int32_t result = 0;
  const RelationRecord* r = DipRelation(a, b);
  if (r->level != natural && r->reason != 0) {
    int32_t d = natural - r->level;
    if (d < 0) d = -d;
    if (rules && d > 0) --d;
    m->attitude = int16_t(m->attitude - step * d);
    result = 1;
  }
  // Attitude is clamped to 0..90 on every call, even when nothing changed.
  if (m->attitude < 0) m->attitude = 0;
  if (m->attitude > kAttitudeTop) m->attitude = kAttitudeTop;
  return result;
}

// Maps the draw linearly, so a draw of 0 gives low and 32767 would give high.
double RandomBetween(double low, double high) {
  const uint32_t r = RandomRange(&gMainRandom, 32767);
  return low + (double)r * (high - low) / 32767.0;
}

// Resets all seven mother records, draws each nation's value in 0..100 and a drift of 0.5..2, then
// puts native-nation and independent seats into independence and commonwealth seats into
// commonwealth.
void DipInitMothers() {
  for (MotherCountryRelation& m : gMothers) ResetMotherRelation(&m);
  for (NationValue& n : gNations) {
    n.value = RandomBetween(0.0, 100.0);
    n.drift = RandomBetween(0.5, 2.0);
    // One random bit picks the drift's sign.
    if (NextRandom(&gMainRandom) & 1) n.drift = -n.drift;
  }
  for (int32_t seat = 0; seat < GetPlayerCount(); ++seat) {
    const PlayerRecord* p = FindPlayer(seat);
    if (!p) continue;
    if (p->nation == kNativeNationIndex || p->independence == kMotherIndependent)
      DipSetMotherState1(seat);
    else if (p->independence == kMotherCommonwealth)
      DipSetMotherState2(seat);
  }
}

// Mode 2 pays, any other mode only checks. Goods come from the first colony; only a computer seat
// in mode 2 draws the rest from its other colonies. Example: amount 30, first colony 20, a
// computer's second colony 15: the first gives 20, the second 10, result 1; in mode 1 the same
// case gives 0.
int32_t PayGoodsFromColonies(int32_t mode, char* text, int32_t player, int32_t good,
                             int32_t amount, int32_t* stock) {
  Colony* first = FindFirstColony(player);
  // A seat without a colony can neither pay nor be refunded.
  if (!first) return 0;
  if (amount < 0) {  // a refund: what an order took goes back to the first colony
    if (mode == 2) AddToColonyStore(first, good, -amount);
    return 1;
  }
  const int32_t have = StockOf(first, good);
  int32_t take = have < amount ? have : amount;
  if (take < 0) take = 0;  // a store in debt gives nothing (it must not receive)
  if (mode == 2) AddToColonyStore(first, good, -take);
  int32_t rest = amount - take;
  if (mode == 2 && rest > 0 && Host().IsComputerPlayer(player)) {
    for (int32_t i = 0; i < GetThingCount() && rest > 0; ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t == first || t->kind != kKindColony || t->owner != player) continue;
      auto* c = static_cast<Colony*>(t);
      const int32_t s = StockOf(c, good);
      const int32_t give = s < rest ? s : rest;
      if (give <= 0) continue;
      AddToColonyStore(c, good, -give);
      rest -= give;
    }
  }
  // The refusal text is written whenever something remains, in either mode.
  if (text && rest > 0) std::strcpy(text, ModelString(MakeStringId("DPIF")));
  // stock receives the first colony's holding from before any payment.
  if (stock) *stock = have;
  return rest <= 0 ? 1 : 0;
}

// Merges each mother's demands, then, nation by nation, updates attitude, level and demands of
// each non-independent seat, then moves the nation values and posts news for changed pairs; seats
// are visited grouped by nation, so the demand draws come in nation order.
void DipUpdateTurn() {
  const int32_t count = GetPlayerCount();
  for (int32_t seat = 0; seat < count && seat < kDipSeats; ++seat) DipMergeDemands(&gMothers[seat]);
  for (int32_t n = 0; n < kNationCount; ++n) {
    for (int32_t seat = 0; seat < count && seat < kDipSeats; ++seat) {
      MotherCountryRelation& m = gMothers[seat];
      if (PlayerNation(seat) != n || m.state == kMotherIndependent) continue;
      bool touched = false;
      if (!m.demands.empty()) {
        // Unpaid demands cost 4 attitude, floored at 0; a seat with neither demands nor any drift
        // toward another seat gains 10, up to 90.
        m.attitude = int16_t(m.attitude - 4 > 0 ? m.attitude - 4 : 0);
        touched = true;
      }
      for (int32_t k = 0; k < count; ++k)
        if (k != seat && DipDriftToNation(&m, seat, k)) touched = true;
      if (!touched) m.attitude = int16_t(m.attitude + 10 < kAttitudeTop ? m.attitude + 10 : kAttitudeTop);
      DipMotherLevelStep(&m);
      const int32_t turn = GetTurnCounter();
      // Demands come every third turn up to turn 50, every second up to 100, then every turn.
      // Example: turn 60 uses period 2, so even turns raise a demand.
      const int32_t period = turn > 100 ? 1 : turn > 50 ? 2 : 3;
      if (turn % period == 0) {
        // The draw is made before DipNewDemand; only its low bit is used, raising the rate by 0 or
        // 1, up to 25.
        const uint32_t r = RandomRange(&gMainRandom, 100) + 1;
        DipNewDemand(seat, m.demandRate);
        if (m.demandRate < kMaxDemandRate) m.demandRate = int16_t(m.demandRate + (r & 1));
      }
    }
  }
  // Levels between nations are recorded before the values move, for pairs i < j only.
  int32_t before[kNationCount][kNationCount] = {};
  for (int32_t i = 0; i < kNationCount; ++i)
    for (int32_t j = i + 1; j < kNationCount; ++j) before[i][j] = DipNationRelationLevel(i, j);
  for (NationValue& v : gNations) {
    // A value that leaves 0..100 is pinned to the edge and its drift reversed, so it bounces back.
    v.value += v.drift;
    if (v.value < 0.0) {
      v.value = 0.0;
      v.drift = -v.drift;
    } else if (v.value > 100.0) {
      v.value = 100.0;
      v.drift = -v.drift;
    }
  }
  // News is posted only for pairs of nations that some seat plays.
  bool present[kNationCount] = {};
  for (int32_t seat = 0; seat < count; ++seat) {
    const int32_t n = PlayerNation(seat);
    if (n >= 0 && n < kNationCount) present[n] = true;
  }
  for (int32_t i = 0; i < kNationCount; ++i)
    for (int32_t j = i + 1; j < kNationCount; ++j) {
      if (!present[i] || !present[j]) continue;
      const int32_t old = before[i][j];
      const int32_t now = DipNationRelationLevel(i, j);
      // Crossing from 1 or below to above 1 is a rise and the reverse a fall; reaching 8 from
      // below is news too, so one pair can post two items in a turn.
      if (old <= 1 && now > 1) PostNewsItem(kNewsNationsRise, {i, j, now});
      if (old > 1 && now <= 1) PostNewsItem(kNewsNationsFall, {i, j});
      if (old < 8 && now >= 8) PostNewsItem(kNewsNationsBest, {i, j});
    }
}

// Saved form.
int32_t WriteMotherRelation(const MotherCountryRelation& m, DipWriter& w) {
  const int32_t start = w.count();
  WriteRelationRecord(m, w);
  w.S16(m.attitude);
  w.S16(m.state);
  w.S16(m.demandRate);
  w.S16(m.flagWord);
  w.S16(m.anger);
  w.U16(uint16_t(m.demands.size()));
  for (const DemandItem& d : m.demands) {
    w.S16(d.good);
    w.S16(d.amount);
  }
  return w.count() - start;
}

bool ReadMotherRelation(MotherCountryRelation* m, DipReader& in) {
  ResetMotherRelation(m);
  // Mother records are always read as version 12, so the base form carries no extra bytes.
  if (!ReadRelationRecord(m, in, kRelationsVersion)) return false;
  uint16_t count = 0;
  if (!in.S16(&m->attitude) || !in.S16(&m->state) || !in.S16(&m->demandRate) ||
      !in.S16(&m->flagWord) || !in.S16(&m->anger) || !in.U16(&count))
    return false;
  // Each demand takes 4 bytes; a count larger than what remains is refused before resizing.
  if (int32_t(count) * 4 > in.left()) return false;
  m->demands.resize(count);
  for (DemandItem& d : m->demands)
    if (!in.S16(&d.good) || !in.S16(&d.amount)) return false;
  return true;
}

// Commands.
int32_t IssuePayDemand(int32_t player, int32_t index, int32_t amount) {
  // Command 25: the index at byte 4 and the amount at byte 6, each a little-endian i16.
  uint8_t record[8] = {};
  SetCommandHeader(record, kCmdPayDemand, player);
  PutLe16(record + 4, uint16_t(int16_t(index)));
  PutLe16(record + 6, uint16_t(int16_t(amount)));
  return QueueCommand(record);
}

int32_t IssueSetMotherFlag(int32_t player, int32_t value) {
  // Command 26 is 9 bytes with the value at byte 8; bytes 4 to 7 stay zero.
  uint8_t record[9] = {};
  SetCommandHeader(record, kCmdSetMotherFlag, player);
  record[8] = uint8_t(value);
  return QueueCommand(record);
}

// The amount is capped at what the demand still owes. The apply phase pays goods from the
// colonies; any other phase lowers the demand's amount instead. Example: owed 10 and sent 15, the
// apply phase pays 10, while another phase drops the demand to 0.
int32_t OnPayDemand(int32_t phase, uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  const int32_t index = GetLeS16(record + 4);
  int32_t amount = GetLeS16(record + 6);
  if (!IsSeat(player) || index < 0 || amount <= 0) return 0;
  std::vector<DemandItem>& list = gMothers[player].demands;
  if (index >= int32_t(list.size())) return 0;
  DemandItem& d = list[size_t(index)];
  if (amount > d.amount) amount = d.amount;  // never pay or credit beyond what is owed
  if (amount <= 0) return 0;
  if (phase == kPhaseApply)
    PayGoodsFromColonies(2, nullptr, player, d.good, amount);
  else
    d.amount = int16_t(d.amount - amount);
  return 1;
}

// Any phase; byte 8 replaces the flag word.
int32_t OnSetMotherFlag(int32_t /*phase*/, uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  if (!IsSeat(player)) return 0;
  gMothers[player].flagWord = record[8];
  return 1;
}
