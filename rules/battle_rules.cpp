// The battle rules. A group attack chooses its attackers greedily (ChooseAttackers), tries
// every combination of the mounted pieces' two approach positions (ChooseApproaches), scores
// each plan with its combined-arms and flank bonuses (ScoreAttackPlan) and then resolves the
// chosen attackers' shots. Every number is drawn from the main generator in a fixed order
// (per shot the victim, then the hit roll; the rout rolls in index order; the pursuit shots),
// with integer arithmetic only, so an auto battle ends the same on every machine.
#include "rules/battle_rules.h"

#include <algorithm>

#include "engine/frame_step.h"
#include "engine/random.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_search.h"
#include "rules/host.h"

namespace {

// Target weight by attacker class (row) and the class of a piece at the target.
constexpr int32_t kTargetWeight[3][3] = {{4, 1, 2}, {2, 4, 1}, {2, 2, 4}};
// Weight of a withdrawing piece for the pursuers, by its class.
constexpr int32_t kPursuitWeight[3] = {2, 1, 4};
// Panic by initial strength 2..6 (row) and new strength 1..5; 0 where the table is empty.
constexpr int32_t kPanic[5][5] = {
    {30, 0, 0, 0, 0}, {49, 16, 0, 0, 0}, {61, 30, 11, 0, 0}, {69, 41, 21, 9, 0}, {74, 49, 30, 16, 8}};
// Combined-arms bonuses: kArmsTriple for a piece in a set with one attacker of each class,
// kArmsPair for one in a two-class pair.
constexpr int32_t kArmsTriple = 4;
constexpr int32_t kArmsPair = 2;
constexpr int32_t kFlank[3] = {12, 8, 4};  // groups striking from four, three, two directions
// Added when a mounted attacker's moves is 1 or it strikes from an approach other than its own
// position.
constexpr int32_t kMountedCharge = 6;
constexpr int32_t kHitLimit = 6;           // d + m at or above it misses
// Added to m for side 0's shots when BattleKind() is 1; a larger m makes a hit harder.
constexpr int32_t kAssaultHandicap = 2;
constexpr int32_t kNodeFirst = 1;
constexpr int32_t kNodeLast = 98;
constexpr int32_t kMaxMark = 4;
constexpr int32_t kMaxResult = 0x3F;

int32_t Cls(int32_t cls) { return cls >= 0 && cls < 3 ? cls : kFoot; }
// Subtracted from m, so artillery firing on artillery needs a roll 2 lower to hit.
int32_t ClassModifier(int32_t attacker, int32_t victim) {
  return attacker == kArtillery && victim == kArtillery ? -2 : 0;
}
// Home lines are rows 0 and 5; grid positions run three to a row, e.g. position 7 is row (7-1)/3+1
// = 3.
int32_t Row(int32_t p) { return p == kHomeLine0 ? 0 : p == kHomeLine1 ? 5 : (p - 1) / 3 + 1; }
bool Used(const BattlePiece& q) { return q.side == 0 || q.side == 1; }
// Every random number comes through here, so the order of calls fixes the outcome.
int32_t Draw(int32_t n) { return static_cast<int32_t>(RandomRange(&gMainRandom, static_cast<uint32_t>(n))); }

// Picks the piece whose weighted strength covers r, walking `side`'s records (or those at
// position `at`) in index order.
template <typename Weight>
int32_t PickVictim(int32_t r, Weight weight) {
  // Subtracts weights from r in index order and returns the first index that takes r below zero:
  // weights 3, 0, 5 with r = 4 pick index 2. Gives -1 if r reaches the sum.
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    r -= weight(*GetBattlePiece(i));
    if (r < 0) return i;
  }
  return -1;
}

// Sends a travelling action to the battle's side nodes.
void SendBattleAction(int32_t kind, int32_t a, int32_t b) {
  // Nothing is sent without a current record, and each side node outside kNodeFirst..kNodeLast is
  // skipped.
  const BattleRecord* record = CurrentBattleRecord();
  if (!record) return;
  uint8_t payload[kBattleActionMsgSize];
  PackBattleActionMsg(BattleActionMsg{kind, a, b}, payload);
  for (const uint32_t node : {record->a.node, record->b.node})
    if (node >= kNodeFirst && node <= kNodeLast)
      RulesHooks().SendBattleMessage(static_cast<int32_t>(node), kBattleActionMessage, payload,
                                     kBattleActionMsgSize);
}

bool UsedPieceIndex(int32_t i) {
  const BattlePiece* q = GetBattlePiece(i);
  return q && Used(*q);
}

// Whether a received action may be applied (kinds and ranges the partner can send).
bool ReceivedActionValid(const BattleActionMsg& m) {
  // Only the five travelling kinds pass. A placement may go off the field (-1 or kOffField) or to
  // any position, and a strength may not exceed the piece's initial strength.
  switch (m.kind) {
    case kActResult: return m.a >= 0 && m.a <= kMaxResult;
    case kActEndTurn: return true;
    case kActPlace:
      return UsedPieceIndex(m.a) &&
             (m.b == -1 || (m.b >= 0 && m.b < kBattlePositions) || m.b == kOffField);
    case kActStrength:
      return UsedPieceIndex(m.a) && m.b >= 0 && m.b <= GetBattlePiece(m.a)->initial;
    case kActMark: return UsedPieceIndex(m.a) && m.b >= 0 && m.b <= kMaxMark;
    default: return false;
  }
}

// Direction group of a piece attacking from `from`: codes 4 and 0 count as one.
int32_t DirectionGroup(int32_t from, int32_t target) {
  // Codes 1..4 become groups 0..3 and code 0 becomes 3, e.g. code 2 is group 1.
  const int32_t code = DirectionCode(from, target);
  return code == 0 ? 3 : code - 1;
}

// Puts the two halves of each two-approach piece in the order combination c asks for.
void ApplyCombination(const int32_t* pieces, int32_t n, uint32_t c) {
  // A plan above 15 holds two approaches, one per nibble. Bit j of c, counting only such pieces in
  // list order, puts the higher one in the low nibble: 0x75 stays 0x75 (approach 5) or becomes
  // 0x57 (approach 7).
  int32_t j = 0;
  for (int32_t k = 0; k < n; ++k) {
    BattlePiece& q = *GetBattlePiece(pieces[k]);
    if (q.planned <= 15) continue;
    int32_t lo = q.planned & 15, hi = q.planned >> 4;
    if (lo > hi) std::swap(lo, hi);
    if ((c >> j) & 1) std::swap(lo, hi);
    q.planned = static_cast<uint8_t>(hi << 4 | lo);
    ++j;
  }
}

// Moves a mounted attacker onto its approach position (the low half of its plan).
void AdvanceToApproach(BattlePiece& q) {
  // An illegal move only counts a fault; the placement still goes out.
  const int32_t approach = q.planned & 15;
  if (CanMovePiece(q.index, approach, SideToMove()) != 0) CountBattleFault();
  BattleAction(kActPlace, q.index, approach);
  q.planned = 0;
  q.moves = 1;
}

}  // namespace

// Writes three little-endian 32-bit words (kind, a, b), 12 bytes in all; -1 packs as four 0xFF
// bytes and unpacks back to -1.
void PackBattleActionMsg(const BattleActionMsg& msg, uint8_t* out) {
  const int32_t v[3] = {msg.kind, msg.a, msg.b};
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(static_cast<uint32_t>(v[i]) >> (8 * k));
}

BattleActionMsg UnpackBattleActionMsg(const uint8_t* in) {
  int32_t v[3];
  for (int32_t i = 0; i < 3; ++i) {
    uint32_t u = 0;
    for (int32_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(in[4 * i + k]) << (8 * k);
    v[i] = static_cast<int32_t>(u);
  }
  return BattleActionMsg{v[0], v[1], v[2]};
}

// Only these kinds go to the partner; selection, moves, undo, attacks and giving up are never sent
// themselves.
int32_t ActionTravels(int32_t kind) {
  return kind == kActResult || kind == kActEndTurn || kind == kActPlace || kind == kActStrength ||
         kind == kActMark;
}
int32_t ActionIsRecorded(int32_t kind) { return kind >= kActEndTurn && kind <= kActGiveUp; }

int32_t BattleAction(int32_t kind, int32_t a, int32_t b) {
  // Each action is recorded and noted first, sent only while the live state is current, and
  // applied locally last.
  RecordBattleAction(kind, a, b);
  RulesHooks().NoteBattleAction(kind, a, b);
  if (ActionTravels(kind) && LiveStateIsCurrent()) SendBattleAction(kind, a, b);
  ApplyBattleAction(kind, a, b);
  return 0;
}

void ApplyBattleAction(int32_t kind, int32_t a, int32_t b) {
  switch (kind) {
    case kActResult: SetBattleResult(a); break;
    case kActEndTurn: EndBattleTurn(); break;
    case kActSelectPiece: SelectPiece(a, b); break;
    case kActSelectSide: SelectSide(a, b); break;
    case kActMove: MoveAction(a, b); break;
    case kActUndo: UndoMoves(); break;
    case kActAttack: AttackAction(a, b); break;
    case kActGiveUp: GiveUpBattle(a); break;
    case kActPlace: PlacePiece(a, b); break;
    case kActStrength: SetPieceStrength(a, b); break;
    case kActMark: MarkPiece(a, b); break;
    default: CountBattleFault(); break;
  }
}

void ComNetMessage(int32_t node, const uint8_t* data, int32_t length) {
  const BattleRecord* record = CurrentBattleRecord();
  // A message is dropped unless the game is in mode 5, it comes from one of the current record's
  // side nodes in range, it is exactly one packed action long, and ReceivedActionValid accepts it.
  const bool fromSide = record && node >= kNodeFirst && node <= kNodeLast &&
                        (static_cast<uint32_t>(node) == record->a.node ||
                         static_cast<uint32_t>(node) == record->b.node);
  if (GetGameMode() != 5 || !fromSide || !data || length != kBattleActionMsgSize) return;
  const BattleActionMsg msg = UnpackBattleActionMsg(data);
  if (!ReceivedActionValid(msg)) return;
  ApplyBattleAction(msg.kind, msg.a, msg.b);
  // Attacks do not travel, only their marks: a mark on a piece of the side to move is one of
  // the partner's attacks, and counts against its actions here as it did on its machine.
  const BattlePiece* q = msg.kind == kActMark ? GetBattlePiece(msg.a) : nullptr;
  if (q && q->side == SideToMove()) {
    BattleState& s = *CurrentBattleState();
    s.actionsLeft[q->side] = std::max(0, s.actionsLeft[q->side] - 1);
    RulesHooks().RedrawBattle();
  }
}

void SelectPiece(int32_t piece, int32_t on) {
  const BattlePiece* q = GetBattlePiece(piece);
  // Unused, dead or moveless pieces cannot be selected; toggling only on a mismatch makes a
  // repeated request do nothing.
  if (!q || !Used(*q) || q->strength == 0 || q->moves == 0) return;
  if ((on != 0) != (IsPieceSelected(piece) != 0)) ToggleSelected(piece);
  CurrentBattleState()->sideState[q->side] = CountSelected() > 0 ? kSideSelected : kSideIdle;
}

void SelectSide(int32_t side, int32_t on) {
  if (side != SideToMove()) return;
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (GetBattlePiece(i)->side == side) SelectPiece(i, on);
}

void MoveAction(int32_t target, int32_t side) {
  PushUndo(kUndoMarker, kUndoMarker, kUndoMarker);
  if (CountSelected() == 0) return;
  if (side == 0 || side == 1) CurrentBattleState()->sideState[side] = kSideMoved;
  MoveSelected(target);
  ClearSelection();
  CurrentBattleState()->moved = 1;
}

void AttackAction(int32_t target, int32_t side) {
  ClearUndo();
  if (CountSelected() == 0) return;
  if (side == 0 || side == 1) CurrentBattleState()->sideState[side] = kSideAttacked;
  AttackPosition(target);
  ClearSelection();
  RulesHooks().RedrawBattle();
  CurrentBattleState()->moved = 1;
}

void EndBattleTurn() {
  ClearUndo();
  StartBattleTurn();
  if (LiveStateIsCurrent()) RulesHooks().RefreshBattleControls();
}

void AttackPosition(int32_t target) {
  BattleState& s = *CurrentBattleState();
  const int32_t side = SideToMove();
  // Panic is cleared on every piece so that RoutTest sees only this attack's hits.
  for (BattlePiece& q : s.pieces) q.panic = 0;
  int32_t list[kBattlePieces];
  int32_t count = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    if (!IsPieceSelected(i) || s.pieces[i].strength == 0) continue;
    if (CanAttackPosition(i, target, side) != 0)
      ToggleSelected(i);
    else
      list[count++] = i;
  }
  if (count == 0) return;
  // ChooseAttackers moves its n picks to the front of list, with their plans, bonus and shots
  // already set.
  const int32_t n = ChooseAttackers(list, count, ActionsLeft(), target, side);
  for (int32_t k = 0; k < n; ++k) {
    BattlePiece& q = s.pieces[list[k]];
    const int32_t code = CanAttackPosition(q.index, target, side);
    // Code 0 fires at once. Code 8 only keeps the chosen approach and moves a mounted piece onto
    // it. Every pick is then marked, loses its moves and costs an action.
    if (code == 0) {
      ResolveAttack(q.index, target, q.bonus, q.shots);
    } else if (code == 8) {
      q.planned &= 15;
      if (q.cls == kMounted && q.planned != 0 && q.planned != q.position) AdvanceToApproach(q);
    }
    BattleAction(kActMark, q.index, DirectionCode(q.position, target));
    q.moves = 0;
    s.actionsLeft[side] = std::max(0, s.actionsLeft[side] - 1);
  }
  RoutTest();
  ClearSelection();
}

int32_t ChooseAttackers(int32_t* candidates, int32_t count, int32_t limit, int32_t target,
                        int32_t side) {
  // A plan is the piece's own position. For a mounted piece that has moves 2 and is out of reach,
  // it is instead every legal grid position next to both the piece and the target, four bits each,
  // or 0 if there are none.
  for (int32_t k = 0; k < count; ++k) {
    BattlePiece& q = *GetBattlePiece(candidates[k]);
    q.planned = q.position;
    if (q.cls != kMounted || InReach(q.position, target, 1) || q.moves != 2) continue;
    q.planned = 0;
    for (int32_t i = 1; i <= 12; ++i)
      if (InReach(i, q.position, 1) && InReach(i, target, 1) && CanMovePiece(q.index, i, side) == 0)
        q.planned = static_cast<uint8_t>(q.planned * 16 + i);
  }
  // Greedy choice: each step adds the remaining piece whose trial scores highest, the earlier one
  // on ties. It stops at the limit or when the score stops rising; steps scoring 40, 55, 55 choose
  // two pieces.
  limit = std::min(limit, count);
  int32_t chosen[kBattlePieces], remaining[kBattlePieces], trial[kBattlePieces];
  int32_t nChosen = 0, nRemaining = count;
  std::copy(candidates, candidates + count, remaining);
  int32_t best = 0;
  for (int32_t step = 0; step < limit; ++step) {
    std::copy(chosen, chosen + nChosen, trial);
    int32_t winner = -1, winnerScore = 0;
    for (int32_t r = 0; r < nRemaining; ++r) {
      trial[nChosen] = remaining[r];
      const int32_t score = ChooseApproaches(trial, nChosen + 1, target);
      if (winner < 0 || score > winnerScore) {
        winner = r;
        winnerScore = score;
      }
    }
    if (winner < 0 || best >= winnerScore) break;
    best = winnerScore;
    chosen[nChosen++] = remaining[winner];
    remaining[winner] = remaining[--nRemaining];
  }
  std::copy(chosen, chosen + nChosen, candidates);
  std::copy(remaining, remaining + nRemaining, candidates + nChosen);
  return nChosen;
}

int32_t ChooseApproaches(const int32_t* pieces, int32_t n, int32_t target) {
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i)
    if (GetBattlePiece(pieces[i])->planned > 15) ++k;
  int32_t bestScore = -1;
  uint32_t bestCombination = 0;
  for (uint32_t c = 0; c < (1u << k); ++c) {
    ApplyCombination(pieces, n, c);
    bool overfilled = false;
    // A combination scores 0 if, at any grid position, the present load plus the size of every
    // piece entering it from elsewhere exceeds kGridRoom.
    for (int32_t g = 1; g <= 12 && !overfilled; ++g) {
      int32_t load = PositionLoad(g);
      for (int32_t i = 0; i < n; ++i) {
        const BattlePiece& q = *GetBattlePiece(pieces[i]);
        if ((q.planned & 15) == g && g != q.position) load += ClassSize(q.cls);
      }
      overfilled = load > kGridRoom;
    }
    const int32_t score = overfilled ? 0 : ScoreAttackPlan(pieces, n, target);
    // Earlier combinations win ties. Combination c = 0 always runs, so the result is at least 0.
    // The best combination is written back to the plans.
    if (score > bestScore) {
      bestScore = score;
      bestCombination = c;
    }
  }
  ApplyCombination(pieces, n, bestCombination);
  return bestScore;
}

int32_t ScoreAttackPlan(const int32_t* pieces, int32_t n, int32_t target) {
  // Non-artillery attackers shoot twice per strength unless the target holds a living
  // non-artillery piece; artillery always shoots once per strength.
  int32_t multiplier = 2;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (Used(q) && q.strength > 0 && q.position == target && q.cls != kArtillery) multiplier = 1;
  }
  int32_t perClass[3] = {};
  int32_t perDirection[4] = {};
  for (int32_t i = 0; i < n; ++i) {
    const BattlePiece& q = *GetBattlePiece(pieces[i]);
    if (q.routed) continue;
    ++perClass[Cls(q.cls)];
    ++perDirection[DirectionGroup(q.planned & 15, target)];
  }
  // A class gets triples places, plus pairs places beyond them. Counts 2, 2, 1 give triples 1 and
  // pairs 2, so each class gets one triple place and the first two classes one pair place each.
  const int32_t triples = std::min({perClass[0], perClass[1], perClass[2]});
  const int32_t pairs = std::max({std::min(perClass[0], perClass[1]), std::min(perClass[0], perClass[2]),
                                  std::min(perClass[1], perClass[2])});
  int32_t triplePlaces[3], pairPlaces[3];
  for (int32_t c = 0; c < 3; ++c) {
    triplePlaces[c] = triples;
    pairPlaces[c] = std::min(pairs, perClass[c]) - triples;
  }
  // Flank groups: four directions, then three, then two.
  int32_t groups[3];
  int32_t left[4];
  bool removed[4] = {};
  std::copy(perDirection, perDirection + 4, left);
  // Each level takes the direction with the fewest attackers left and subtracts that count from
  // the other directions: counts 3, 1, 2, 0 give groups 0, 1, 1.
  for (int32_t level = 0; level < 3; ++level) {
    int32_t least = -1;
    for (int32_t d = 0; d < 4; ++d)
      if (!removed[d] && (least < 0 || left[d] < left[least])) least = d;
    groups[level] = left[least];
    removed[least] = true;
    for (int32_t d = 0; d < 4; ++d)
      if (!removed[d]) left[d] -= groups[level];
  }
  int32_t flankPlaces[3][4];
  // With those groups, the first attacker from the direction holding 3 gets kFlank[1], the second
  // gets kFlank[2], and the third gets none.
  for (int32_t level = 0; level < 3; ++level)
    for (int32_t d = 0; d < 4; ++d) flankPlaces[level][d] = std::min(perDirection[d], groups[level]);

  int32_t score = 0;
  for (int32_t i = 0; i < n; ++i) {
    BattlePiece& q = *GetBattlePiece(pieces[i]);
    const int32_t c = Cls(q.cls);
    const int32_t approach = q.planned & 15;
    int32_t arms = 0, flank = 0;
    // Routed pieces get no arms, flank or charge bonus and are left out of the counts, but they
    // still shoot and add to the score.
    if (!q.routed) {
      if (triplePlaces[c] > 0) {
        --triplePlaces[c];
        arms = kArmsTriple;
      } else if (pairPlaces[c] > 0) {
        --pairPlaces[c];
        arms = kArmsPair;
      }
      const int32_t d = DirectionGroup(approach, target);
      for (int32_t level = 0; level < 3; ++level) {
        if (flankPlaces[level][d] > 0) {
          --flankPlaces[level][d];
          flank = kFlank[level];
          break;
        }
      }
    }
    int32_t bonus = arms + flank;
    if (q.cls == kMounted && !q.routed && (q.moves == 1 || approach != q.position)) bonus += kMountedCharge;
    if (q.cls == kArtillery) {
      const int32_t rows = std::abs(Row(target) - Row(approach));
      if (rows == 1) bonus += 6;
      if (rows == 2) bonus += 2;
    }
    // A foot piece of strength 3 with multiplier 2 and bonus 4 gets 6 shots and adds 6 * (4 + 6) =
    // 60; stored shots are capped at 255.
    const int32_t shots = q.strength * (q.cls == kArtillery ? 1 : multiplier);
    q.bonus = static_cast<uint8_t>(bonus);
    q.shots = static_cast<uint8_t>(std::min(shots, 255));
    score += shots * (bonus + 6);
  }
  return score;
}

int32_t PanicFor(int32_t initial, int32_t now) {
  // Initial strength above 6 reads as 6 and new strength above 5 as 5; initial below 2 or new
  // below 1 gives 0. Initial 4 falling to 2 gives 30.
  const int32_t row = std::min(initial, 6) - 2;
  const int32_t column = std::min(now, 5) - 1;
  if (row < 0 || column < 0) return 0;
  return kPanic[row][column];
}

void ResolveAttack(int32_t piece, int32_t target, int32_t bonus, int32_t shots) {
  // An attack that is illegal from here counts a fault and fires nothing.
  if (CanAttackPosition(piece, target, SideToMove()) != 0) return CountBattleFault();
  BattlePiece& attacker = *GetBattlePiece(piece);
  // A mounted piece out of reach first moves to the low half of its plan; without one it counts a
  // fault but still fires.
  if (attacker.cls == kMounted && !InReach(target, attacker.position, 1)) {
    attacker.planned &= 15;
    if (attacker.planned == 0)
      CountBattleFault();
    else
      AdvanceToApproach(attacker);
  }
  const int32_t ac = Cls(attacker.cls);
  const int32_t handicap = BattleKind() == 1 && attacker.side == 0 ? kAssaultHandicap : 0;
  for (int32_t shot = 0; shot < shots; ++shot) {
    // Weights are recomputed every shot as strengths fall, and the attack stops once the target
    // has no strength left.
    auto weight = [&](const BattlePiece& q) {
      return q.position == target ? q.strength * kTargetWeight[ac][Cls(q.cls)] : 0;
    };
    int32_t total = 0;
    for (int32_t i = 0; i < kBattlePieces; ++i) total += weight(*GetBattlePiece(i));
    if (total == 0) return;
    const int32_t v = PickVictim(Draw(total), weight);
    const int32_t d = Draw(40);
    BattlePiece& victim = *GetBattlePiece(v);
    const int32_t vc = Cls(victim.cls);
    // m is clamped to -32..4. With no handicap, attacker value 3, victim value 1, bonus 10 and no
    // modifier: m = -6 + 1 - 10 = -15, so any d below 21 hits.
    const int32_t m = std::clamp(handicap - 2 * SideValue(attacker.side, ac) +
                                     SideValue(victim.side, vc + 3) - bonus - ClassModifier(ac, vc),
                                 -32, 4);
    RulesHooks().NoteBattleShot(v, d, d + m < kHitLimit);
    if (d + m >= kHitLimit) continue;
    // A hit costs one strength. A survivor adds panic, capped at 255; a piece brought to 0 gets
    // none.
    const int32_t now = victim.strength - 1;
    BattleAction(kActStrength, v, now);
    if (now != 0) victim.panic = static_cast<uint8_t>(std::min(255, victim.panic + PanicFor(victim.initial, now)));
  }
}

void RoutTest() {
  const int32_t mover = SideToMove();
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    BattlePiece& q = *GetBattlePiece(i);
    // One draw per living panicked piece, in index order. The piece routs when its panic exceeds
    // the draw plus 5 × its side's value 6, minus 5 × the other side's value 7.
    if (!Used(q) || q.panic == 0 || q.strength == 0) continue;
    const int32_t roll = Draw(100) + 5 * SideValue(q.side, 6) - 5 * SideValue(OtherSide(q.side), 7);
    if (q.panic <= roll) continue;
    q.routed = 1;
    // A routed piece falls back three positions toward its own side, clamped to 0..kHomeLine1
    // (side 0 goes from 7 to 4). Its moves rise by one only for the move check, and a blocked
    // retreat costs one strength instead.
    const int32_t back = std::clamp(q.position + (q.side == 0 ? -3 : 3), 0, kHomeLine1);
    const uint8_t moves = q.moves;
    q.moves = static_cast<uint8_t>(moves + 1);
    if (CanMovePiece(i, back, mover) == 0)
      BattleAction(kActPlace, i, back);
    else
      BattleAction(kActStrength, i, q.strength - 1);
    q.moves = moves;
  }
}

void WithdrawSide(int32_t side, int32_t penalty) {
  // A side without strength is left as it is and is not marked withdrawn.
  if (side < 0 || side > 1) return CountBattleFault();
  if (!SideHasStrength(side)) return;
  BattleState& s = *CurrentBattleState();
  s.withdrawn[side] = 1;
  const int32_t pursuers = OtherSide(side);
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = s.pieces[i];
    if (q.side != pursuers || q.strength == 0) continue;
    // Mounted and artillery pieces always pursue, others only where FacesEnemy holds. Each fires
    // once per strength, artillery with penalty -2.
    if (q.cls != kMounted && q.cls != kArtillery && !FacesEnemy(pursuers, q.position)) continue;
    BattleAction(kActMark, i, side == 1 ? 3 : 4);
    const int32_t shots = q.strength;
    for (int32_t k = 0; k < shots; ++k) PursuitShot(side, q.cls == kArtillery ? -2 : penalty, q.cls);
  }
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (s.pieces[i].side == side && s.pieces[i].strength > 0) BattleAction(kActPlace, i, -1);
  s.sideState[side] = kSideWithdrawn;
}

void PursuitShot(int32_t side, int32_t penalty, int32_t pursuerClass) {
  auto weight = [&](const BattlePiece& q) {
    return q.side == side ? q.strength * kPursuitWeight[Cls(q.cls)] : 0;
  };
  int32_t total = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i) total += weight(*GetBattlePiece(i));
  if (total == 0) return;
  const int32_t v = PickVictim(Draw(total), weight);
  const int32_t d = Draw(40);
  const BattlePiece& victim = *GetBattlePiece(v);
  // Nothing is clamped here: a larger penalty or pursuer value makes a hit easier, and a larger
  // victim value makes it harder.
  if (d - penalty - 2 * SideValue(OtherSide(side), Cls(pursuerClass)) +
          SideValue(side, Cls(victim.cls) + 3) < kHitLimit)
    BattleAction(kActStrength, v, victim.strength - 1);
}

void GiveUpBattle(int32_t side) {
  BattleState& s = *CurrentBattleState();
  // Setting the withdrawn state here keeps it even when WithdrawSide returns early for a side
  // without strength.
  if (s.result != 0 || side < 0 || side > 1) return CountBattleFault();
  s.sideState[side] = kSideWithdrawn;
  s.withdrawn[side] = 1;
  WithdrawSide(side, 0);
  ClearSelection();
  RulesHooks().RedrawBattle();
  BattleAction(kActResult, side == 1 ? kSide1Withdrew | kSide0Wins : kSide0Withdrew | kSide1Wins, 0);
}

int32_t TestBattleEnd() {
  BattleState& s = *CurrentBattleState();
  // Nothing is checked before the first move or attack, and a result once set is returned as it
  // stands.
  if (s.moved == 0 || s.result != 0) return s.result;
  int32_t flags = kSide0Wins | kSide1Wins;
  // A side holding any grid position 1..12 cancels the other side's win, so a side wins when its
  // opponent holds none.
  for (int32_t g = 1; g <= 12; ++g) {
    const int32_t side = SideAtPosition(g);
    if (side == 0) flags &= ~kSide1Wins;
    if (side == 1) flags &= ~kSide0Wins;
  }
  // When both sides still hold positions, side 1 on position 2 or side 0 on position 11 still
  // wins.
  if (flags == 0) {
    if (SideAtPosition(2) == 1) flags |= kSide1Wins;
    if (SideAtPosition(11) == 0) flags |= kSide0Wins;
  }
  if (flags != 0) {
    if (!SideHasStrength(0)) flags |= kSide0Gone;
    if (!SideHasStrength(1)) flags |= kSide1Gone;
    if (s.withdrawn[0]) flags |= kSide0Withdrew;
    if (s.withdrawn[1]) flags |= kSide1Withdrew;
    if (s.turn < 2) flags &= ~kSide0Wins;
    if (s.turn < 1) flags &= ~kSide1Wins;
  }
  if (flags == 0) return 0;
  s.result = flags;
  // With exactly one win bit set, the loser withdraws under pursuit with penalty 2; with both set,
  // neither side withdraws.
  if ((flags & 3) == kSide0Wins) WithdrawSide(1, 2);
  if ((flags & 3) == kSide1Wins) WithdrawSide(0, 2);
  BattleAction(kActResult, s.result, 0);
  return s.result;
}
