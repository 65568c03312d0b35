// The diplomacy turn (scores, first contact, treaties, drift, spy missions, then the mother
// countries and nations), a new game's reset, and the "DIPn", "MOTH" and "DIPL" chunk bodies.
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/message_lists.h"
#include "model/players.h"
#include "model/save_stream.h"
#include "model/thing_store.h"
#include "rules/diplomacy.h"
#include "rules/espionage.h"
#include "rules/host.h"
#include "rules/place_names.h"

// Raw access to the stored record for an ordered seat pair; the reset, the chunk writer and the
// commits below go through it rather than DipRelation.
RelationRecord* RelationAt(int32_t a, int32_t b);  // rules/diplomacy.cpp

namespace {
// Indexed by relation level, and only after ValidLevel passes: a relation at level 0 costs 15 a
// turn, one at level 8 earns 10.
constexpr int32_t kPerTurnScore[9] = {-15, -10, -5, -3, 0, 3, 5, 8, 10};
// Indexed by the size of a fall minus one, with falls capped at 8: a fall of 1 costs 20, a fall of
// 3 costs 90, and a fall of 10 is capped to 8 and costs 440.
constexpr int32_t kFallScore[8] = {-20, -50, -90, -140, -200, -270, -350, -440};
// Paid per level gained, so a rise from 2 to 5 earns 30.
constexpr int32_t kRiseScore = 10;
// The regard both sides get at first contact when their nations match; seats of different nations
// get kOtherNationRegard instead.
constexpr int32_t kSameNationRegard = 90;
constexpr int32_t kOtherNationRegard = 50;
// First contact with an independent seat sets both directions straight to this level instead of
// drifting.
constexpr int32_t kIndependentLevel = 4;
constexpr int32_t kCommonwealthLevel = 6;
constexpr int32_t kMsgFirstContact = 3014;
constexpr int32_t kMsgDrift = 3016;
constexpr int32_t kMsgCommonwealth = 3020;
constexpr int32_t kMsgMotherHostile = 3021;
constexpr int32_t kNewsCommonwealth = 100303;

// Keeps the level inside kPerTurnScore before it is used as an index.
bool ValidLevel(int32_t level) { return level >= 0 && level <= kTopLevel; }

// Seats without an economy record are skipped.
void AddDiplomacyScore(int32_t player, int32_t amount) {
  if (PlayerEconomy* e = GetPlayerEconomy(player)) e->diplomacyTerm += amount;
}

// The first building of i or j standing on a cell the other one has seen.
Thing* FindContactBuilding(int32_t i, int32_t j, int32_t* reporter) {
  if (!gMapCells) return nullptr;
  for (int32_t n = 0; n < GetThingCount(); ++n) {
    Thing* t = ThingListAt(n).thing;
    if (t->kind != kKindBuilding || (t->owner != i && t->owner != j)) continue;
    const int32_t other = t->owner == i ? j : i;
    const int32_t cx = WorldInt(t->x) / kWorldUnitsPerCell;
    const int32_t cy = WorldInt(t->y) / kWorldUnitsPerCell;
    // A world position maps to a cell by integer division by kWorldUnitsPerCell. A count above
    // zero means the other seat has seen that cell.
    if (IsCellSeen(other, cx, cy) > 0) {
      *reporter = other;
      return t;
    }
  }
  return nullptr;
}

// Applies a treaty that takes effect; true when it counts as applied between two seats.
bool ApplyTreaty(int32_t i, int32_t j, bool toMother, RelationRecord* p, RelationRecord* q,
                 int32_t sideP, int32_t sideQ, int32_t level, bool restore, bool agreed) {
  const bool rules = DipRulesFlag() != 0;
  if (restore) {
    // The restore proposal gives both sides their active flags back and changes no level.
    if (!DipIsIndependent(sideP)) p->active = 1;
    if (q && !DipIsIndependent(sideQ)) q->active = 1;
    // A restore counts as applied only between seats; toward the mother it reports false, so the
    // drift step can still run for the seat pair.
    return !toMother;
  }
  const int32_t old = p->level;
  if (rules) p->active = 0;
  DipSetLevel(p, level, 1);
  if (toMother) {
    MotherCountryRelation* mother = DipMotherRelation(i);
    if (mother->state == kMotherColony && level == kCommonwealthLevel) {
      DipSetMotherState2(i);
      PostSeatMessage(i, kMsgCommonwealth, {});
      PostNewsItem(kNewsCommonwealth, {i});
    }
    if (level == 1) PostSeatMessage(i, kMsgMotherHostile, {});
    // The mother's flag word is raised once, when a non-independent seat climbs from below 3 to
    // above 3.
    if (!DipIsIndependent(i) && old < 3 && mother->flagWord == 0 && level > 3)
      mother->flagWord = 1;
    SetMotherAttitudeFromLevel(mother);
    return false;
  }
  // Both seats are scored with p's old level. ScoreLevelChange ignores seats that are not
  // independent.
  ScoreLevelChange(i, old, level);
  ScoreLevelChange(j, old, level);
  if (rules) q->active = 0;
  // p's reason is always set to 1, while q's is set to 1 only when the treaty was agreed rather
  // than one-sided.
  DipSetLevel(q, level, agreed ? 1 : 0);
  return true;
}

// The index advances only when a mission is kept, so erasing a finished one does not skip the
// mission that slides into its place.
void StepMissions(RelationRecord* r) {
  for (size_t n = 0; n < r->missions.size();) {
    if (StepSpyMission(&r->missions[n]))
      ++n;
    else
      r->missions.erase(r->missions.begin() + std::ptrdiff_t(n));
  }
}
}  // namespace

int32_t DipRulesFlag() { return LiveSettings().flags & 1; }

// Resets all kDipSeats by kDipSeats records, the diagonal included, plus each mother relation, the
// spare record and every nation value.
void DipResetRelations() {
  for (int32_t a = 0; a < kDipSeats; ++a) {
    for (int32_t b = 0; b < kDipSeats; ++b) ResetRelationRecord(RelationAt(a, b));
    ResetMotherRelation(DipMotherRelation(a));
  }
  ResetRelationRecord(DipSpareRelation());
  for (int32_t n = 0; n < kNationCount; ++n) DipNationValues()[n] = {0.0, 0.0};
}

void DipNewGame() {
  // The reset must come first, because DipInitMothers then sets the mother relations over the
  // cleared ones.
  DipResetRelations();
  DipInitMothers();
}

// Nothing is scored for a seat toward itself, or for a missing or out seat. A pair of seats scores
// only when both are independent and in contact; toward the mother, only a non-independent seat
// scores.
void ScoreRelation(int32_t a, int32_t b, const RelationRecord* r) {
  const PlayerRecord* p = FindPlayer(a);
  if (a == b || !p || p->type == kPlayerOut) return;
  const bool toMother = b == GetPlayerCount();
  if (!toMother && DipIsIndependent(a) && DipIsIndependent(b) && r->level != kNoContact) {
    if (ValidLevel(r->level)) AddDiplomacyScore(a, kPerTurnScore[r->level]);
  } else if (!DipIsIndependent(a) && toMother) {
    if (ValidLevel(r->level)) AddDiplomacyScore(a, kPerTurnScore[r->level]);
  }
}

// Only independent seats score level changes; an unchanged level scores nothing.
void ScoreLevelChange(int32_t player, int32_t oldLevel, int32_t newLevel) {
  if (!DipIsIndependent(player)) return;
  if (newLevel > oldLevel) {
    AddDiplomacyScore(player, kRiseScore * (newLevel - oldLevel));
  } else if (newLevel < oldLevel) {
    int32_t fall = oldLevel - newLevel;
    if (fall > 8) fall = 8;
    AddDiplomacyScore(player, kFallScore[fall - 1]);
  }
}

int32_t DipDriftRelation(int32_t a, int32_t b, int32_t firstContact) {
  RelationRecord* p = DipRelation(a, b);
  RelationRecord* q = DipRelation(b, a);
  const int32_t nationA = PlayerNation(a);
  const int32_t nationB = PlayerNation(b);
  // Seats of the same nation drift toward the top level; otherwise they drift toward their
  // nations' relation level.
  int32_t target = kTopLevel;
  int32_t regard = kSameNationRegard;
  if (nationA != nationB) {
    target = DipNationRelationLevel(nationA, nationB);
    regard = kOtherNationRegard;
  }
  // Already at the target: the reasons on both sides are cleared and the level is kept, and 0
  // tells the caller that nothing moved.
  if (p->level == target) {
    if (p->reason != 0) DipSetLevel(p, p->level, 0);
    if (q->reason != 0) DipSetLevel(q, q->level, 0);
    return 0;
  }
  // From no contact the level jumps straight to the target; otherwise it moves one step toward it.
  // For example, level 3 with target 6 becomes 4.
  if (p->level != kNoContact) target = p->level < target ? p->level + 1 : p->level - 1;
  if (firstContact) {
    p->regard = int16_t(regard);
    q->regard = int16_t(regard);
  }
  DipSetLevel(p, target, p->reason);
  // q takes p's new level whatever q held before, so the pair stays symmetric.
  DipSetLevel(q, target, q->reason);
  return 1;
}

void DipFirstContact(int32_t a, int32_t b, int32_t reporter, int32_t placeId) {
  if (DipIsIndependent(a) || DipIsIndependent(b)) {
    DipSetLevel(DipRelation(a, b), kIndependentLevel, 0);
    DipSetLevel(DipRelation(b, a), kIndependentLevel, 0);
  } else {
    // The relation is still at no contact here, so the drift lands directly on the nation target.
    DipDriftRelation(a, b, 1);
  }
  Thing* place = FindThing(placeId);
  // The contact place's name is empty when the thing can no longer be found.
  const std::string name = place ? place->GetName() : "";
  const int32_t level = DipRelation(a, b)->level;
  PostSeatMessage(a, kMsgFirstContact, {b, level, reporter}, {name});
  PostSeatMessage(b, kMsgFirstContact, {a, level, reporter}, {name});
}

// i runs over the seats up to the player count, capped at kDipSeats, and j also takes the value
// count, which stands for the mother country. Every ordered record is scored, but the pair work
// runs only for j > i, so each seat pair and each mother relation is handled once a turn.
void DipProcessTurn() {
  const int32_t count = GetPlayerCount();
  for (int32_t i = 0; i < count && i < kDipSeats; ++i) {
    for (int32_t j = 0; j <= count; ++j) {
      if (j == i) continue;
      RelationRecord* out = DipRelation(i, j);
      ScoreRelation(i, j, out);
      if (j > i) {
        const bool toMother = j == count;
        RelationRecord* dst = toMother ? nullptr : DipRelation(j, i);
        if (out->level == kNoContact && !toMother) {
          int32_t reporter = -1;
          if (Thing* b = FindContactBuilding(i, j, &reporter))
            DipFirstContact(i, j, reporter, b->container);
        }
        // This continue also skips StepMissions for a j > i record that still has no contact.
        if (out->level == kNoContact) continue;
        AgeRelation(out);
        if (dst) AgeRelation(dst);
        Treaty* r = DipExpireTreaty(out);
        Treaty* s = dst ? DipExpireTreaty(dst) : nullptr;
        RelationRecord* p = out;
        RelationRecord* q = dst;
        int32_t sideP = i;
        int32_t sideQ = j;
        // When only the reverse record has a treaty taking effect, the sides are swapped so that p
        // and sideP belong to the proposer. ApplyTreaty still receives i and j in their loop
        // order.
        if (!r && s) {
          r = s;
          s = nullptr;
          p = dst;
          q = out;
          sideP = j;
          sideQ = i;
        }
        bool applied = false;
        if (r) {
          StepTreatyAnswer(r);
          if (s) StepTreatyAnswer(s);
          const int32_t answer = r->answer;
          const int32_t state = r->state;
          const int32_t level = DipTreatyLevel(r);
          const bool restore = r->level == kRestoreLevel;
          if (s && DipTreatyLevel(s) != level) {
            // Conflicting proposals: the higher one is dropped.
            if (DipTreatyLevel(s) < level)
              out->treaty.reset();
            else
              dst->treaty.reset();
          }
          // A treaty applies only in two cases: a one-sided treaty with an open answer, or an
          // agreed treaty that has been answered. Any other combination leaves it pending.
          const bool oneSided = answer == kAnswerOpen && state == kTreatyOneSided;
          const bool agreed = answer == kAnswerAnswered && state == kTreatyAgreed;
          if (oneSided || agreed)
            applied = ApplyTreaty(i, j, toMother, p, q, sideP, sideQ, level, restore, agreed);
        }
        // Drift runs only between two non-independent seats, and only when no treaty applied this
        // turn. Each side's message carries the new level and 1 if it rose or 0 if it fell.
        if (!toMother && !DipIsIndependent(i) && !DipIsIndependent(j) && !applied) {
          const int32_t old = out->level;
          if (DipDriftRelation(i, j, 1)) {
            const int32_t now = out->level;
            const int32_t rose = now > old ? 1 : 0;
            PostSeatMessage(i, kMsgDrift, {j, now, rose});
            PostSeatMessage(j, kMsgDrift, {i, now, rose});
          }
        }
      }
      StepMissions(out);
    }
  }
  // Runs after every pair and mission has been stepped.
  DipUpdateTurn();
}

// Chunk bodies.
namespace {
// The value ReadingSectionLength gives when no section length is known.
constexpr int32_t kNoSection = -1;

// Each nation's value is written before its drift, the same order ReadMotherSet reads them in.
void WriteNations(DipWriter& w) {
  for (int32_t n = 0; n < kNationCount; ++n) {
    w.F64(DipNationValues()[n].value);
    w.F64(DipNationValues()[n].drift);
  }
}

// Returns only the bytes written by this body, measured from the counter at entry.
int32_t WriteMotherBody(DipWriter& w) {
  const int32_t start = w.count();
  WriteNations(w);
  for (int32_t seat = 0; seat < kDipSeats; ++seat) WriteMotherRelation(*DipMotherRelation(seat), w);
  return w.count() - start;
}

// A whole "DIPn" body, read into the caller's matrix.
struct RelationSet {
  // Diagonal entries stay default: they are never read or committed. Sets are heap-allocated with
  // make_unique.
  RelationRecord records[kDipSeats][kDipSeats];
};
struct MotherSet {
  NationValue nations[kNationCount];
  MotherCountryRelation mothers[kDipSeats];
};

// Reads in seat-major order with the diagonal skipped, matching the writer, and stops at the first
// record that fails.
bool ReadRelationSet(DipReader& in, int32_t version, RelationSet* set) {
  for (int32_t i = 0; i < kDipSeats; ++i)
    for (int32_t j = 0; j < kDipSeats; ++j)
      if (j != i && !ReadRelationRecord(&set->records[i][j], in, version)) return false;
  return true;
}

bool ReadMotherSet(DipReader& in, MotherSet* set) {
  for (NationValue& n : set->nations)
    if (!in.F64(&n.value) || !in.F64(&n.drift)) return false;
  for (MotherCountryRelation& m : set->mothers)
    if (!ReadMotherRelation(&m, in)) return false;
  return true;
}

// Runs only after a whole body has been read, so a failed read leaves the live relations as they
// were.
void Commit(RelationSet* set) {
  for (int32_t i = 0; i < kDipSeats; ++i)
    for (int32_t j = 0; j < kDipSeats; ++j)
      if (j != i) *RelationAt(i, j) = std::move(set->records[i][j]);
}

void Commit(MotherSet* set) {
  for (int32_t n = 0; n < kNationCount; ++n) DipNationValues()[n] = set->nations[n];
  for (int32_t seat = 0; seat < kDipSeats; ++seat)
    *DipMotherRelation(seat) = std::move(set->mothers[seat]);
}

// Every chunk reader passes 0 as the fallback.
int32_t SectionLengthOr(int32_t fallback) {
  const int32_t length = ReadingSectionLength();
  return length == kNoSection ? fallback : length;
}
}  // namespace

// The byte count includes the version word in front of the records.
int32_t DipWriteRelationsChunk(int32_t handle) {
  DipWriter w(handle);
  w.U16(uint16_t(kRelationsVersion));
  for (int32_t i = 0; i < kDipSeats; ++i)
    for (int32_t j = 0; j < kDipSeats; ++j)
      if (j != i) WriteRelationRecord(*RelationAt(i, j), w);
  return w.count();
}

// Unlike the relations chunk, this one carries no version word.
int32_t DipWriteMotherChunk(int32_t handle) {
  DipWriter w(handle);
  return WriteMotherBody(w);
}

// Returns -1 on a short version word or a bad record, without touching the live relations;
// otherwise it returns the bytes consumed.
int32_t DipReadRelationsBody(int32_t handle, int32_t length) {
  RulesHooks().RegisterMessageBuilders();
  DipReader in(handle, length);
  uint16_t version = 0;
  if (!in.U16(&version)) return -1;
  auto set = std::make_unique<RelationSet>();
  if (!ReadRelationSet(in, version, set.get())) return -1;
  Commit(set.get());
  return in.consumed();
}

int32_t DipReadMotherBody(int32_t handle, int32_t length) {
  DipReader in(handle, length);
  auto set = std::make_unique<MotherSet>();
  if (!ReadMotherSet(in, set.get())) return -1;
  Commit(set.get());
  return in.consumed();
}

// In the old layout the relations and the mothers share one version word. From version 4 on,
// message lists follow and are read by the hook within the bytes left.
int32_t DipReadOldBody(int32_t handle, int32_t length) {
  RulesHooks().RegisterMessageBuilders();
  DipReader in(handle, length);
  uint16_t version = 0;
  if (!in.U16(&version)) return -1;
  auto relations = std::make_unique<RelationSet>();
  auto mothers = std::make_unique<MotherSet>();
  if (!ReadRelationSet(in, version, relations.get()) || !ReadMotherSet(in, mothers.get()))
    return -1;
  if (version > 3) {
    const int32_t n = RulesHooks().ReadMessageListsWithin(handle, in.left());
    // A negative count, or one past the bytes left, fails the whole chunk before anything is
    // committed.
    if (n < 0 || n > in.left()) return -1;
    in.Consume(n);
  }
  Commit(relations.get());
  Commit(mothers.get());
  return in.consumed();
}

int32_t DipReadRelationsChunk(int32_t handle) {
  return DipReadRelationsBody(handle, SectionLengthOr(0));
}
int32_t DipReadMotherChunk(int32_t handle) { return DipReadMotherBody(handle, SectionLengthOr(0)); }
int32_t DipReadOldChunk(int32_t handle) { return DipReadOldBody(handle, SectionLengthOr(0)); }
