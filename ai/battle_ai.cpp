// The battle AI. Its view of the field (the position map) is rebuilt from the current state
// at every decision; what it carries between decisions, the shuffled piece list and the
// remembered target, holds piece indexes and positions only, never pointers into a state, and
// is emptied when a battle is loaded or ended. Attack values are integers: (bonus + 3) x
// shots summed over the attackers, against 36 x the target's strength.
#include "ai/battle_ai.h"

#include <algorithm>
#include <iterator>

#include "ai/host.h"
#include "engine/random.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"
#include "rules/battle_search.h"

namespace {

// Side 0 never gives up when the battle record's b.player equals this number (see
// BattleAiShouldGiveUp).
constexpr int32_t kNativesPlayer = 10;
// BattleAiDecide runs at most this many passes over the shuffled list per call; passes from 50 on
// are the late ones that try the enemy centre's flanks and accept moves onto empty positions.
constexpr int32_t kPasses = 75;
constexpr int32_t kPassesWithoutAttack = 50;  // the loop starts here when nothing can be attacked
constexpr int32_t kTargetTries = 15;
// ConsiderAttack stops adding attackers once their summed (bonus + 3) x shots exceeds this times
// the target's strength.
constexpr int32_t kAttackValueFactor = 36;    // 1.8 x 20
// ScriptedBattleTurn substitutes when a draw against this range falls below 100 x own movable
// pieces / live enemies; for example, 2 movers against 4 enemies gives 50.
constexpr int32_t kSubstitutionRange = 400;

int32_t gMap[kBattlePositions] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// The shuffled piece indexes, gCount of them; gCursor is the entry NextPieceToAct returned last,
// and gRemembered is a target position kept between decisions, 0 for none.
int32_t gList[kShuffledListSize];
int32_t gCount = 0;
int32_t gCursor = 0;
int32_t gRemembered = 0;

// Every random choice goes through the shared main generator, so the number and order of Draw
// calls shape every later result.
int32_t Draw(int32_t n) { return static_cast<int32_t>(RandomRange(&gMainRandom, static_cast<uint32_t>(n))); }
// A piece counts only on side 0 or 1 with strength left; every scan below filters with this.
bool Live(const BattlePiece& q) { return (q.side == 0 || q.side == 1) && q.strength > 0; }
bool LiveIndex(int32_t i) {
  const BattlePiece* q = GetBattlePiece(i);
  return q && Live(*q);
}
// Positions 1..12 form the grid; SideAtMap and StrengthAt give -1 and 0 outside it.
bool IsGrid(int32_t p) { return p >= 1 && p <= 12; }
// Side 0's front centre is 2 and it advances +3 per row; side 1 mirrors this from 11 with -3, so
// each side's front centre is the other's enemy centre.
int32_t FrontCentre(int32_t side) { return side == 0 ? 2 : 11; }
int32_t EnemyCentre(int32_t side) { return side == 0 ? 11 : 2; }
int32_t RowStep(int32_t side) { return side == 0 ? 3 : -3; }
int32_t SideActions(int32_t side) {
  // Actions left only exist for sides 0 and 1; any other side reads 0.
  return side == 0 || side == 1 ? CurrentBattleState()->actionsLeft[side] : 0;
}
void Select(int32_t piece, int32_t on) { BattleAction(kActSelectPiece, piece, on); }

// The shuffled list's insertion: the entry at a random place moves to the end and the piece
// takes its place; then a random entry is swapped with the last.
void InsertShuffled(int32_t piece) {
  // A full list counts a fault and leaves the piece out. Otherwise, with gCount 2 and j drawn as
  // 1, slot 2 takes slot 1's piece, the new piece goes to slot 1, and a second draw over three
  // entries swaps some slot with the last.
  if (gCount >= kShuffledListSize) return CountBattleFault();
  const int32_t j = Draw(gCount);
  gList[gCount] = gList[j];
  gList[j] = piece;
  ++gCount;
  const int32_t k = Draw(gCount);
  std::swap(gList[k], gList[gCount - 1]);
}

// Whether some home-line piece of `side` with moves left may still enter its front row.
bool HomeLineCanEnter(int32_t side) {
  const int32_t home = HomeLineOf(side), f = FrontCentre(side);
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (!Live(q) || q.side != side || q.position != home || q.moves == 0) continue;
    for (int32_t v = f - 1; v <= f + 1; ++v)
      if (CanMovePiece(i, v, side) == 0) return true;
  }
  return false;
}

bool MayEnterFrontRow(int32_t piece, int32_t side) {
  const int32_t f = FrontCentre(side);
  for (int32_t v = f - 1; v <= f + 1; ++v)
    if (CanMovePiece(piece, v, side) == 0) return true;
  return false;
}

// The first home-line piece of `side` with moves left that `want` accepts, or -1.
template <typename Want>
int32_t FirstOnHomeLine(int32_t side, Want want) {
  const int32_t home = HomeLineOf(side);
  // The lowest index wins, so the order of pieces in the store settles ties.
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (Live(q) && q.side == side && q.position == home && q.moves > 0 && want(q)) return i;
  }
  return -1;
}

int32_t EnemyWithinThreeRows(int32_t side, int32_t p) {
  // Looks 1 to 3 rows ahead of p in the side's direction; for side 0 at 2 that is 5, 8 and 11, and
  // any position off the grid reads -1 and never matches.
  for (int32_t k = 1; k <= 3; ++k)
    if (SideAtMap(p + k * RowStep(side)) == OtherSide(side)) return 1;
  return 0;
}

// Tries the three front-row positions from the given start, each that the piece may enter.
int32_t TryFrontRow(int32_t piece, int32_t side, int32_t start) {
  const int32_t f = FrontCentre(side);
  for (int32_t k = 0; k < 3; ++k) {
    // Front-row positions are visited cyclically from start: start 2 tries f+1, then f-1, then f.
    const int32_t v = f - 1 + (start + k) % 3;
    if (CanMovePiece(piece, v, side) == 0 && TryPieceAt(piece, v) == 0) return 1;
  }
  return 0;
}

}  // namespace

int32_t RememberedTarget() { return gRemembered; }
void SetRememberedTarget(int32_t p) { gRemembered = p; }
int32_t ShuffledCount() { return gCount; }
int32_t ShuffledPiece(int32_t i) { return i >= 0 && i < gCount ? gList[i] : -1; }

void ResetBattleAI() {
  // An unfinished search is ended and set idle first; then the list, cursor, remembered target and
  // position map are emptied.
  if (SearchMode() != kSearchIdle) {
    EndSearch();
    SetSearchMode(kSearchIdle);
  }
  gCount = gCursor = 0;
  gRemembered = 0;
  std::fill(std::begin(gMap), std::end(gMap), -1);
}

int32_t BattleStrengthRatio(int32_t side, int32_t* ownPercent, int32_t* otherPercent, int32_t* ratio) {
  // Any piece not on `side` counts as the other side. The percentages are of initial strength and
  // the ratio is own per 100 other, each 0 when its divisor is 0; for example, own 30 of 60
  // against other 20 of 40 gives 50, 50 and 150.
  int32_t own = 0, ownInitial = 0, other = 0, otherInitial = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (q.side == side) {
      own += q.strength;
      ownInitial += q.initial;
    } else {
      other += q.strength;
      otherInitial += q.initial;
    }
  }
  *ownPercent = ownInitial ? 100 * own / ownInitial : 0;
  *otherPercent = otherInitial ? 100 * other / otherInitial : 0;
  *ratio = other ? 100 * own / other : 0;
  return *ratio;
}

int32_t BattleAiShouldGiveUp(int32_t side) {
  int32_t ownPercent, otherPercent, ratio;
  BattleStrengthRatio(side, &ownPercent, &otherPercent, &ratio);
  int32_t enemyStrength = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (GetBattlePiece(i)->side == OtherSide(side)) enemyStrength += GetBattlePiece(i)->strength;
  // With no enemy strength on the field the side never gives up.
  if (enemyStrength == 0) return 0;
  const BattleRecord* record = CurrentBattleRecord();
  const Thing* thing = record ? FindThing(record->b.thingId) : nullptr;
  const bool colony = thing && thing->kind == kKindColony;
  // Side 0 holds on against kNativesPlayer or at a colony. Side 1 in a battle of kind 1 at a
  // colony gives up at or below the colony ratio, and every other case gives up strictly below
  // kGiveUpRatio.
  if (side == 0 && record && (record->b.player == kNativesPlayer || colony)) return 0;
  if (side == 1 && record && record->battleKind == 1 && colony) return ratio <= kColonyGiveUpRatio;
  return ratio < kGiveUpRatio;
}

int32_t BattleAIRun() {
  const int32_t side = SideToMove();
  // Neither side has a piece left (a record without fighters): nobody can give up or win, so
  // the battle ends here instead of passing turns for ever.
  if (!SideHasStrength(0) && !SideHasStrength(1)) {
    BattleAction(kActResult, kSide0Gone | kSide1Gone, 0);
    return 1;
  }
  if (BattleAiShouldGiveUp(side)) {
    BattleAction(kActGiveUp, side, 0);
    return 1;
  }
  // An auto battle places pieces by script in one step and returns 0; otherwise the decision runs
  // through a recorded turn with BattleAiDecide.
  if (AiHooks().IsAutoBattle()) {
    ScriptedBattleTurn();
    return 0;
  }
  return RecordedBattleTurn(1, BattleAiDecide);
}

int32_t BattleAIRunPending() {
  // Nothing runs without a record, after a result, or while the search is idle or replaying;
  // otherwise one recorded turn runs with argument 0.
  if (!CurrentBattleRecord() || LiveBattleState()->result != 0) return 0;
  const int32_t mode = SearchMode();
  if (mode == kSearchIdle || mode == kSearchReplay) return 0;
  RecordedBattleTurn(0, BattleAiDecide);
  return 1;
}

void ScriptedBattleTurn() {
  const int32_t s = SideToMove(), enemy = OtherSide(s);
  // The shuffled list is rebuilt here from enemy pieces only, while ShufflePieces lists the moving
  // side's own pieces.
  gCount = gCursor = 0;
  int32_t strongest[3] = {-1, -1, -1};
  int32_t ownWithMoves = 0, liveEnemies = 0, lastOwn = -1;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    BattlePiece& q = *GetBattlePiece(i);
    if (q.side != 0 && q.side != 1) continue;
    // Dead pieces go to their home line without being deselected; live ones are deselected and
    // also sent to the home line before any placement.
    if (q.strength == 0) {
      q.position = static_cast<uint8_t>(HomeLineOf(q.side));
      continue;
    }
    Select(i, 0);
    q.position = static_cast<uint8_t>(HomeLineOf(q.side));
    if (q.side == enemy) {
      InsertShuffled(i);
      ++liveEnemies;
      continue;
    }
    lastOwn = i;
    if (q.moves == 0) continue;
    ++ownWithMoves;
    // Classes below 3 index strongest directly; any other class shares kFoot's slot. Only a
    // strictly stronger piece replaces the one already held there, so ties keep the lower index.
    const int32_t c = q.cls < 3 ? int32_t(q.cls) : int32_t(kFoot);
    if (strongest[c] < 0 || q.strength > GetBattlePiece(strongest[c])->strength) strongest[c] = i;
  }
  if (liveEnemies == 0) {
    BattleAction(kActEndTurn, s, 0);
    return;
  }
  // At least one enemy is live here, so the division is defined.
  const bool substitute = Draw(kSubstitutionRange) < 100 * ownWithMoves / liveEnemies;
  const int32_t target = s == 0 ? 8 : 5;
  auto put = [](int32_t piece, int32_t p, int32_t slot) {
    BattlePiece& q = *GetBattlePiece(piece);
    q.position = static_cast<uint8_t>(p);
    q.slot = static_cast<uint8_t>(slot);
  };
  // Up to three enemies stack on the attack target (8 for side 0, 5 for side 1) at slots 0, 2 and
  // 4, a fourth goes to EnemyCentre(s), and the last own piece in index order goes to 3 or 10.
  for (int32_t k = 0; k < std::min(gCount, 3); ++k) put(gList[k], target, 2 * k);
  if (gCount >= 4) put(gList[3], s == 0 ? 11 : 2, 0);
  if (lastOwn >= 0) put(lastOwn, s == 0 ? 3 : 10, 1);
  if (strongest[kFoot] >= 0) {
    put(strongest[kFoot], substitute ? (s == 0 ? 9 : 4) : (s == 0 ? 5 : 8), 1);
    Select(strongest[kFoot], 1);
  }
  if (strongest[kMounted] >= 0) {
    const bool moved = substitute && strongest[kFoot] < 0;
    put(strongest[kMounted], moved ? (s == 0 ? 6 : 9) : (s == 0 ? 2 : 11), 3);
    Select(strongest[kMounted], 1);
  }
  if (strongest[kArtillery] >= 0) {
    put(strongest[kArtillery], s == 0 ? 2 : 11, 5);
    Select(strongest[kArtillery], 1);
  }
  // With no actions or no own piece with moves the scripted turn ends; otherwise side s attacks
  // the target position.
  if (SideActions(s) == 0 || ownWithMoves == 0) {
    BattleAction(kActEndTurn, s, 0);
    return;
  }
  BattleAction(kActAttack, target, s);
}

void BuildPositionMap() {
  // Positions 1..kHomeLine1 are written, so home-line pieces are recorded too; where pieces of
  // both sides share a position, the higher index's side wins.
  std::fill(std::begin(gMap), std::end(gMap), -1);
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (Live(q) && q.position >= 1 && q.position <= kHomeLine1) gMap[q.position] = q.side;
  }
}

int32_t SideAtMap(int32_t p) { return IsGrid(p) ? gMap[p] : -1; }

void ShufflePieces(int32_t side) {
  gCount = gCursor = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (Live(q) && q.side == side) InsertShuffled(i);
  }
}

void CompactPieceList() {
  // Drops dead and off-field entries and keeps the order of the rest. Each dropped entry before
  // the cursor pulls the cursor back one, and the cursor is then clamped into 0..n-1. For example,
  // [a,b,c,d] with cursor 3 and b dead gives [a,c,d] with cursor 2, still on d.
  int32_t n = 0, cursor = gCursor;
  for (int32_t k = 0; k < gCount; ++k) {
    if (LiveIndex(gList[k]) && GetBattlePiece(gList[k])->position != kOffField) {
      gList[n++] = gList[k];
    } else if (k < gCursor) {
      --cursor;
    }
  }
  gCount = n;
  gCursor = n == 0 ? 0 : std::clamp(cursor, 0, n - 1);
}

int32_t IsAloneAtPosition(int32_t piece) {
  const BattlePiece* p = GetBattlePiece(piece);
  if (!p) return 0;
  // Returns 1 when no other live piece of the same side shares the position; the piece's own
  // liveness is not checked, and a bad index gives 0.
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (i != piece && Live(q) && q.side == p->side && q.position == p->position) return 0;
  }
  return 1;
}

int32_t CountOwnLive(int32_t side) {
  int32_t n = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (Live(*GetBattlePiece(i)) && GetBattlePiece(i)->side == side) ++n;
  return n;
}

int32_t CountEnemyLive(int32_t side) { return CountOwnLive(OtherSide(side)); }

namespace {
int32_t CountClassAt(int32_t p, int32_t cls) {
  int32_t n = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (Live(q) && q.position == p && q.cls == cls) ++n;
  }
  return n;
}
int32_t HomeLineOnly(int32_t side, int32_t cls) {
  // Returns 1 when every live home-line piece of the side is of class cls, which includes an empty
  // home line.
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (Live(q) && q.side == side && q.position == HomeLineOf(side) && q.cls != cls) return 0;
  }
  return 1;
}
}  // namespace

int32_t HasTwoArtilleryAt(int32_t p) { return CountClassAt(p, kArtillery) >= 2; }
int32_t HasTwoMountedAt(int32_t p) { return CountClassAt(p, kMounted) >= 2; }
int32_t HomeLineOnlyArtillery(int32_t side) { return HomeLineOnly(side, kArtillery); }
int32_t HomeLineOnlyMounted(int32_t side) { return HomeLineOnly(side, kMounted); }

int32_t StrengthAtAny(int32_t p) {
  int32_t n = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (Live(q) && q.position == p) n += q.strength;
  }
  return n;
}

int32_t StrengthAt(int32_t p) { return IsGrid(p) ? StrengthAtAny(p) : 0; }

namespace {
// The grid neighbours of p in the order the side looks at them (forward first), without wrapping
// between columns 1 and 3; unused entries are 0.
void Neighbours(int32_t side, int32_t p, int32_t out[4]) {
  // Side 0 looks at p+3, p+1, p-1, p-3 and side 1 at p-3, p-1, p+1, p+3. A neighbour off the grid
  // or across the edge column becomes 0, and all four are 0 when p itself is off the grid.
  const int32_t column = PositionColumn(p);
  const int32_t forward = p + RowStep(side), back = p - RowStep(side);
  const int32_t right = column != 3 ? p + 1 : 0, left = column != 1 ? p - 1 : 0;
  const int32_t order0[4] = {forward, right, left, back};
  const int32_t order1[4] = {forward, left, right, back};
  const int32_t* order = side == 0 ? order0 : order1;
  for (int32_t k = 0; k < 4; ++k) out[k] = IsGrid(p) && IsGrid(order[k]) ? order[k] : 0;
}
}  // namespace

// Returns the first enemy-held neighbour in the side's look order, or 0.
int32_t AdjacentEnemyPosition(int32_t side, int32_t p) {
  int32_t n[4];
  Neighbours(side, p, n);
  for (const int32_t v : n)
    if (v != 0 && SideAtMap(v) == OtherSide(side)) return v;
  return 0;
}

int32_t CountAdjacentEnemies(int32_t side, int32_t p) {
  int32_t n[4], count = 0;
  Neighbours(side, p, n);
  for (const int32_t v : n)
    if (v != 0 && SideAtMap(v) == OtherSide(side)) ++count;
  return count;
}

int32_t AdjacentEnemyStrength(int32_t side, int32_t p) {
  int32_t n[4], sum = 0;
  Neighbours(side, p, n);
  for (const int32_t v : n)
    if (v != 0 && SideAtMap(v) == OtherSide(side)) sum += StrengthAt(v);
  return sum;
}

int32_t CanAttackAnything(int32_t side) {
  // Returns 1 as soon as a live own piece with moves may attack an enemy-held grid position; it is
  // never 1 while the side has no actions left.
  if (SideActions(side) == 0) return 0;
  for (int32_t p = 1; p <= 12; ++p) {
    if (SideAtMap(p) != OtherSide(side)) continue;
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      const BattlePiece& q = *GetBattlePiece(i);
      if (Live(q) && q.side == side && q.moves > 0 && CanAttackPosition(i, p, side) == 0) return 1;
    }
  }
  return 0;
}

namespace {
// Steps 1 and 2 of weighing an attack: the side's pieces that may attack `target`, selected
// and ordered by ChooseAttackers; returns how many were chosen.
int32_t ChooseFor(int32_t target, int32_t* list, int32_t* count) {
  // The side is selected first, then each eligible piece. list and count hold every eligible
  // piece, while the return tells how many entries at the front of list ChooseAttackers kept, and
  // callers use only those.
  const int32_t side = SideToMove();
  BattleAction(kActSelectSide, side, 0);
  *count = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (!Live(q) || q.side != side || CanAttackPosition(i, target, side) != 0) continue;
    Select(i, 1);
    list[(*count)++] = i;
  }
  if (*count == 0) return 0;
  return ChooseAttackers(list, *count, SideActions(side), target, side);
}
}  // namespace

// Adds attackers in chosen order until their value exceeds the threshold; a later attacker with
// bonus 0 stops the walk before it counts. For example, target strength 2 gives 72, and attackers
// with (bonus 2, shots 10) then (bonus 1, shots 8) reach 50 and then 82, so two stay selected and
// the target is remembered. Without a stop, all chosen attackers stay selected, the memory clears
// and the result is 0; -1 means no attacker.
int32_t ConsiderAttack(int32_t target) {
  int32_t list[kBattlePieces], count = 0;
  const int32_t chosen = ChooseFor(target, list, &count);
  const int32_t threshold = kAttackValueFactor * StrengthAtAny(target);
  int32_t value = 0;
  int32_t stop = chosen;
  bool stopped = false;
  for (int32_t k = 0; k < chosen && !stopped; ++k) {
    const BattlePiece& q = *GetBattlePiece(list[k]);
    if (k > 0 && q.bonus == 0) {
      stop = k;
      stopped = true;
      break;
    }
    value += (q.bonus + 3) * q.shots;
    if (value > threshold) {
      stop = k + 1;
      stopped = true;
    }
  }
  for (int32_t k = stop; k < chosen; ++k) Select(list[k], 0);
  gRemembered = stopped ? target : 0;
  if (chosen == 0) return -1;
  return stopped ? 1 : 0;
}

// Sums every chosen attacker with no threshold, then deselects them all so scoring leaves no
// selection; in scoring search mode the value also feeds the search total.
int32_t ScoreAttackOption(int32_t target) {
  int32_t list[kBattlePieces], count = 0;
  const int32_t chosen = ChooseFor(target, list, &count);
  int32_t value = 0;
  for (int32_t k = 0; k < chosen; ++k) {
    const BattlePiece& q = *GetBattlePiece(list[k]);
    value += (q.bonus + 3) * q.shots;
  }
  for (int32_t k = 0; k < chosen; ++k) Select(list[k], 0);
  if (SearchMode() == kSearchScoring) AddSearchTotal(value);
  return value;
}

int32_t BestAttack(int32_t side) {
  // The first enemy-held position is taken even at value 0, and later ones replace it only when
  // strictly higher, so ties go to the lowest position. A best value of 0 or less means no attack;
  // otherwise ConsiderAttack reselects attackers before the attack action.
  int32_t best = 0, bestValue = 0;
  for (int32_t p = 1; p <= 12; ++p) {
    if (SideAtMap(p) != OtherSide(side)) continue;
    const int32_t value = ScoreAttackOption(p);
    if (best == 0 || value > bestValue) {
      best = p;
      bestValue = value;
    }
  }
  if (best == 0 || bestValue <= 0) return 0;
  ConsiderAttack(best);
  BattleAction(kActAttack, best, side);
  return 1;
}

int32_t ChargeFrontRows(int32_t side) {
  // First the unheld own front centre is filled, unless the battle is one piece against one:
  // pieces out of contact are tried first, then any. Failing that, every able piece moves onto the
  // enemy centre when the enemy does not hold it.
  const int32_t f = FrontCentre(side), e = EnemyCentre(side);
  auto selectAll = [&](int32_t target, bool apart) {
    int32_t n = 0;
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      const BattlePiece& q = *GetBattlePiece(i);
      if (!Live(q) || q.side != side) continue;
      if (apart && AdjacentEnemyPosition(side, q.position) != 0) continue;
      if (CanMovePiece(i, target, side) != 0) continue;
      Select(i, 1);
      ++n;
    }
    return n;
  };
  BattleAction(kActSelectSide, side, 0);
  if (SideAtMap(f) != side && (CountOwnLive(side) > 1 || CountEnemyLive(side) > 1)) {
    if (selectAll(f, true) > 0 || selectAll(f, false) > 0) {
      BattleAction(kActMove, f, side);
      return 1;
    }
  }
  if (SideAtMap(e) != OtherSide(side) && selectAll(e, false) > 0) {
    BattleAction(kActMove, e, side);
    return 1;
  }
  return 0;
}

int32_t NextPieceToAct(int32_t side) {
  // While a home-line piece can still enter the front row, home-line pieces come first. Artillery
  // goes first unless all three front positions hold two artillery. Mounted pieces able to enter
  // come next, unless all three hold two mounted and a non-mounted piece waits. Then any home-line
  // piece with moves.
  if (CountOwnLive(side) == 0) return -1;
  if (HomeLineCanEnter(side)) {
    const int32_t f = FrontCentre(side);
    bool artilleryFull = true, mountedFull = true;
    for (int32_t v = f - 1; v <= f + 1; ++v) {
      artilleryFull = artilleryFull && HasTwoArtilleryAt(v);
      mountedFull = mountedFull && HasTwoMountedAt(v);
    }
    if (!artilleryFull) {
      const int32_t p = FirstOnHomeLine(side, [](const BattlePiece& q) { return q.cls == kArtillery; });
      if (p >= 0) return p;
    }
    const bool othersWait = FirstOnHomeLine(side, [](const BattlePiece& q) { return q.cls != kMounted; }) >= 0;
    if (!(mountedFull && othersWait)) {
      const int32_t p = FirstOnHomeLine(
          side, [&](const BattlePiece& q) { return q.cls == kMounted && MayEnterFrontRow(q.index, side); });
      if (p >= 0) return p;
    }
    const int32_t p = FirstOnHomeLine(side, [](const BattlePiece&) { return true; });
    if (p >= 0) return p;
  }
  if (gCount == 0) return -1;
  // The cursor advances before the read, so with more than one entry the first call after
  // ShufflePieces returns entry 1 and entry 0 comes last.
  gCursor = (gCursor + 1) % gCount;
  return gList[gCursor];
}

int32_t TryPieceAt(int32_t piece, int32_t target) {
  // Returns 0 when it issued an attack or move, 1 when the piece stays; several refusals also
  // change the piece's moves.
  BattlePiece* p = GetBattlePiece(piece);
  if (!p || !Live(*p)) return 1;
  const int32_t side = p->side, enemy = OtherSide(side);
  const int32_t f = FrontCentre(side), e = EnemyCentre(side);
  const int32_t own = CountOwnLive(side), enemies = CountEnemyLive(side);
  // An enemy-held target is only ever attacked. The memory clears first so ConsiderAttack can set
  // it afresh, and a target with no possible attacker gives 1.
  if (SideAtMap(target) == enemy) {
    if (SideActions(side) > 0 && CanAttackPosition(piece, target, side) == 0) {
      gRemembered = 0;
      if (ConsiderAttack(target) != -1) {
        BattleAction(kActAttack, target, side);
        return 0;
      }
    }
    return 1;
  }
  if (CanMovePiece(piece, target, side) != 0) return 1;
  // A piece already on the enemy centre is held there: its moves drop to 0 and it does not act.
  if (p->position == e) {
    p->moves = 0;
    return 1;
  }
  // The sole own piece on the front centre stays, unless each side has at most one piece.
  if (p->position == f && (own > 1 || enemies > 1) && IsAloneAtPosition(piece)) return 1;
  if (p->cls == kArtillery) {
    // Artillery enters a position already holding two artillery only when the home line holds
    // nothing but artillery, and never a position next to three or more enemies.
    if (!(HomeLineOnlyArtillery(side) || !HasTwoArtilleryAt(target))) return 1;
    if (CountAdjacentEnemies(side, target) >= 3) return 1;
  }
  // A piece in contact that would step out of contact, other than onto the front centre, stays.
  // The exception is a mounted piece with no actions left, the target within reach 1, at least 3
  // strength staying behind, and adjacent enemy strength below three times that; for example, a
  // surplus of 4 allows up to 11. Its moves are then set to 1.
  if (AdjacentEnemyPosition(side, p->position) != 0 && AdjacentEnemyPosition(side, target) == 0 &&
      target != f) {
    const int32_t surplus = StrengthAtAny(p->position) - p->strength;
    const bool breakOut = p->cls == kMounted && SideActions(side) == 0 && InReach(target, p->position, 1) &&
                          surplus >= 3 && AdjacentEnemyStrength(side, p->position) < 3 * surplus;
    if (!breakOut) return 1;
    p->moves = 1;
  }
  // A non-artillery piece on the front centre loses its moves when an enemy holds f±1 or f±3,
  // unless its side has at most one piece and the enemy at most one.
  if (p->cls != kArtillery && p->position == f && !(own <= 1 && enemies < 2)) {
    for (const int32_t v : {f + 1, f - 1, f + 3, f - 3}) {
      if (SideAtMap(v) == enemy) {
        p->moves = 0;
        return 1;
      }
    }
  }
  // Moving into contact from anywhere but the front centre takes along every other own piece with
  // moves that is out of contact, not on the enemy centre, and not the sole holder of the front
  // centre.
  if (AdjacentEnemyPosition(side, target) != 0 && p->position != f) {
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      const BattlePiece& q = *GetBattlePiece(i);
      if (!Live(q) || q.side != side || q.moves == 0 || q.position == e) continue;
      if (q.position == f && IsAloneAtPosition(i)) continue;
      if (AdjacentEnemyPosition(side, q.position) != 0) continue;
      Select(i, 1);
    }
  }
  Select(piece, 1);
  BattleAction(kActMove, target, side);
  return 0;
}

int32_t GridPositionForDraw(int32_t n) {
  // n is taken modulo 13, made non-negative, and used to pick from the sequence; residues 0 and 1
  // both give position 1.
  static constexpr int32_t kSequence[13] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  return kSequence[((n % 13) + 13) % 13];
}

int32_t RandomGridPosition() { return GridPositionForDraw(Draw(32) + 20); }

// The enemy centre is tried first, then random grid positions up to 15 tries in all. An enemy-held
// position counts only if the piece may attack it, any other only when mayMove is set and the
// piece may move there. After all tries fail, a random position returns unchecked.
int32_t ChooseTarget(int32_t piece, int32_t mayMove) {
  const BattlePiece* p = GetBattlePiece(piece);
  if (!p) return 0;
  const int32_t side = p->side;
  int32_t v = EnemyCentre(side);
  for (int32_t tries = 0; tries < kTargetTries; ++tries) {
    if (tries > 0) v = RandomGridPosition();
    if (SideAtMap(v) == OtherSide(side)) {
      if (CanAttackPosition(piece, v, side) == 0) return v;
    } else if (mayMove && CanMovePiece(piece, v, side) == 0) {
      return v;
    }
  }
  return RandomGridPosition();
}

// From the home line, takes the first front-row position with an enemy within three rows ahead
// that the piece may enter, else 0. On the grid, a piece with an enemy in range stays; otherwise
// edge columns shift inward and the middle column checks right, then left, for an enemy in range.
int32_t ArtilleryTarget(int32_t piece) {
  const BattlePiece* p = GetBattlePiece(piece);
  if (!p) return 0;
  const int32_t side = p->side, pos = p->position;
  if (IsHomeLine(pos)) {
    const int32_t f = FrontCentre(side);
    for (int32_t v = f - 1; v <= f + 1; ++v)
      if (EnemyWithinThreeRows(side, v) && CanMovePiece(piece, v, side) == 0) return v;
    return 0;
  }
  if (!IsGrid(pos) || EnemyWithinThreeRows(side, pos)) return 0;
  switch (PositionColumn(pos)) {
    case 3: return pos - 1;
    case 1: return pos + 1;
    default:
      if (EnemyWithinThreeRows(side, pos + 1)) return pos + 1;
      if (EnemyWithinThreeRows(side, pos - 1)) return pos - 1;
      return 0;
  }
}

int32_t FallbackMoves(int32_t side) {
  // Every home-line piece with moves tries the front row from a random start, and several may act.
  // Then the first grid piece that steps one row ahead ends the call with 1; otherwise the result
  // is 1 only if a home-line piece acted.
  int32_t acted = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (!Live(q) || q.side != side || q.moves == 0 || !IsHomeLine(q.position)) continue;
    if (TryFrontRow(i, side, Draw(4) % 3)) acted = 1;
  }
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (!Live(q) || q.side != side || q.moves == 0 || !IsGrid(q.position)) continue;
    const int32_t ahead = q.position + RowStep(side);
    if (CanMovePiece(i, ahead, side) == 0 && TryPieceAt(i, ahead) == 0) return 1;
  }
  return acted;
}

int32_t BattleAiDecide(int32_t replayAllowed) {
  int32_t s = SideToMove();
  const int32_t b = CanAttackAnything(s);
  // From turn 2 on the search bookkeeping may settle the decision itself; the side to move is read
  // again after it.
  if (BattleTurn() >= 2) {
    if (SearchBookkeeping(s, b, replayAllowed)) return 0;
    s = SideToMove();
  }
  const int32_t enemy = OtherSide(s);
  const int32_t F = FrontCentre(s), E = EnemyCentre(s), step = RowStep(s);
  BuildPositionMap();
  // The order of attempts is charge (turn 2 on), remembered target, up to 75 piece passes, then
  // fallback moves; the call returns as soon as a step issues an action.
  if (BattleTurn() >= 2 && ChargeFrontRows(s)) return 0;
  if (gRemembered != 0) {
    const int32_t target = gRemembered;
    if (ConsiderAttack(target) != -1) {
      BattleAction(kActAttack, target, s);
      return 0;
    }
  }
  // These four are read once before the passes: f right of the front centre, g left, l one row
  // ahead, m the centre itself.
  const int32_t f = SideAtMap(F + 1), g = SideAtMap(F - 1), l = SideAtMap(F + step), m = SideAtMap(F);
  ShufflePieces(s);
  // With no attack possible the loop starts at pass 50, so every pass is a late one.
  for (int32_t i = b ? 0 : kPassesWithoutAttack; i < kPasses; ++i) {
    CompactPieceList();
    if (gCount == 0) {
      gRemembered = 0;
      BattleAction(kActEndTurn, s, 0);
      return 0;
    }
    const int32_t p = NextPieceToAct(s);
    if (p < 0 || GetBattlePiece(p)->moves == 0) continue;
    BattlePiece& q = *GetBattlePiece(p);
    const int32_t pos = q.position;
    const bool artillery = q.cls == kArtillery;
    // A non-artillery piece beside the enemy centre, or one row before it, tries to take it.
    if (!artillery && (pos == E + 1 || pos == E - 1 || pos == E - step) && TryPieceAt(p, E) == 0) return 0;
    // Pieces beside or just ahead of an own front centre the side does not hold try to fill it,
    // unless each side has at most one piece.
    if (m != s && (pos == F + 1 || pos == F - 1 || pos == F + step) &&
        (CountOwnLive(s) > 1 || CountEnemyLive(s) >= 2) && TryPieceAt(p, F) == 0)
      return 0;
    // When the enemy holds the position ahead of the front centre, the pieces around that position
    // try it.
    if (l == enemy && (pos == F + step + 1 || pos == F + step - 1 || pos == F || pos == F + 2 * step) &&
        TryPieceAt(p, F + step) == 0)
      return 0;
    if (!artillery && (f == enemy || g == enemy)) {
      if (f == enemy && TryPieceAt(p, F + 1) == 0) return 0;
      if (g == enemy && TryPieceAt(p, F - 1) == 0) return 0;
      if (TryPieceAt(p, F) == 0) return 0;
    }
    if (artillery) {
      const int32_t v = ArtilleryTarget(p);
      if (v != 0 && TryPieceAt(p, v) == 0) return 0;
    }
    int32_t v = 0;
    bool advance = false;
    // A coin flip picks a random target. A target one row back is replaced by an adjacent enemy
    // when attacks are possible; otherwise, when that target is out of contact, it is replaced by
    // one row forward unless Draw(8) gives 0. Mounted pieces with no actions left are exempt from
    // both replacements.
    if (Draw(2) == 1) {
      advance = true;
      v = ChooseTarget(p, i < kPassesWithoutAttack);
      if (v == pos - step && !(q.cls == kMounted && SideActions(s) == 0)) {
        const int32_t beside = AdjacentEnemyPosition(s, pos);
        if (b && beside != 0)
          v = beside;
        else if (AdjacentEnemyPosition(s, v) == 0 && Draw(8) != 0)
          v = pos + step;
      }
    } else if (const int32_t nearF = AdjacentEnemyPosition(s, F); nearF != 0) {
      v = nearF;
    } else if (IsHomeLine(pos)) {
      const int32_t start = Draw(3);
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t c = F - 1 + (start + k) % 3;
        if (CanMovePiece(p, c, s) == 0) {
          v = c;
          Select(p, 1);
          break;
        }
      }
    } else {
      v = pos + step;
      advance = true;
    }
    if (!IsGrid(v)) continue;
    // From turn 2 and before pass 50, only targets held by the enemy go on.
    if (!(BattleTurn() < 2 || i >= kPassesWithoutAttack) && SideAtMap(v) != enemy) continue;
    // Late passes try the enemy centre's flanks first.
    if (i >= kPassesWithoutAttack && !artillery) {
      if (TryPieceAt(p, E + 1) == 0) return 0;
      if (TryPieceAt(p, E - 1) == 0) return 0;
    }
    // An advancing piece first gives the best attack a chance while actions remain.
    if (advance && SideActions(s) > 0 && BestAttack(s)) return 0;
    if (TryPieceAt(p, v) == 0) return 0;
    // A piece that failed loses its moves when Draw(16) gives 0, so the passes can run out of
    // movable pieces.
    if (Draw(16) == 0) q.moves = 0;
  }
  BuildPositionMap();
  // When no fallback move acts, the memory clears and the turn ends.
  if (!FallbackMoves(s)) {
    gRemembered = 0;
    BattleAction(kActEndTurn, s, 0);
  }
  return 0;
}
