// The battle model. Pieces are visited in index order everywhere, so anything that picks "the
// first" piece is the same on every machine. Refusal codes of CanMovePiece: 1 no such piece,
// 2 enemy-held or own position, 3 out of reach, 4 no moves left, 5 the enemy's home line,
// 6 full. Of CanAttackPosition: 1 no such piece, 3 a mounted piece finds nowhere to strike
// from, 4 no moves left, 7 no actions left, 8 no enemy there, 9 out of reach, 10 a home line,
// 11 the piece stands on a home line.
#include "rules/battle_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rules/battle_rules.h"

namespace {

// Every accessor reads the state gCurrent points at through S(); SetCurrentBattleState swaps it,
// and null restores gLive.
BattleState gLive;
BattleState* gCurrent = &gLive;
// One bit per piece index, kept outside BattleState, so switching states keeps the selection.
// ResetBattleState, StartBattleTurn, MoveSelected and ClearSelection clear it.
uint64_t gSelection = 0;
int32_t gFaults = 0;

// Indexed by class: class 1 moves twice and takes two slots, and classes out of range get 1 of
// each.
constexpr int32_t kClassMoves[3] = {1, 2, 1};
constexpr int32_t kClassSizes[3] = {1, 2, 2};
constexpr uint8_t kParkedSlot = 100;  // blocks nothing while a position is re-slotted

BattleState& S() { return *gCurrent; }

bool ValidPosition(int32_t p) { return p >= 0 && p < kBattlePositions; }

// Unused pieces carry side -1. A used piece at strength 0 is dead and blocks nothing, and it stays
// in place until ClearDeadAt takes it off.
bool Used(const BattlePiece& piece) { return piece.side == 0 || piece.side == 1; }
bool Live(const BattlePiece& piece) { return Used(piece) && piece.strength > 0; }

// The position one row back for a piece of `side`, or in front of it (sign -1).
int32_t RowStep(int32_t side) { return side == 0 ? 3 : -3; }

// Whether slot s at position p is taken for an entering piece of the given size.
bool SlotTaken(int32_t p, int32_t s, int32_t size) {
  // Size-2 pieces sit on even slots and cover the next one. So slot s is taken by a piece on s, by
  // a size-2 piece on s - 1 when s is odd, or, for a size-2 entrant, by a piece on s + 1.
  for (const BattlePiece& q : S().pieces) {
    if (!Live(q) || q.position != p) continue;
    if (q.slot == s) return true;
    if ((s & 1) && ClassSize(q.cls) == 2 && q.slot == s - 1) return true;
    if (size == 2 && q.slot == s + 1) return true;
  }
  return false;
}

// Parking all pieces first keeps their old slots from blocking. They are then reslotted in index
// order at depth 1, so this never recurses further.
void ReslotPosition(int32_t p) {
  for (BattlePiece& q : S().pieces)
    if (Live(q) && q.position == p) q.slot = kParkedSlot;
  for (BattlePiece& q : S().pieces)
    if (Live(q) && q.position == p) q.slot = static_cast<uint8_t>(AssignSlot(p, q.cls, 1));
}

void ClearDeadAt(int32_t p) {
  for (BattlePiece& q : S().pieces) {
    if (Used(q) && q.position == p && q.strength == 0) {
      q.removed = 1;
      q.position = kOffField;
    }
  }
}

// Whether some position i (from `first` to `last`) lies in reach 1 of both and the piece
// may move there.
bool HasStepBetween(int32_t piece, int32_t from, int32_t target, int32_t side, int32_t first,
                    int32_t last) {
  // The middle position must be adjacent to both ends and be a legal move by itself.
  for (int32_t i = first; i <= last; ++i)
    if (InReach(i, from, 1) && InReach(i, target, 1) && CanMovePiece(piece, i, side) == 0)
      return true;
  return false;
}

}  // namespace

BattleState* CurrentBattleState() { return gCurrent; }
BattleState* LiveBattleState() { return &gLive; }
bool LiveStateIsCurrent() { return gCurrent == &gLive; }
void SetCurrentBattleState(BattleState* state) { gCurrent = state ? state : &gLive; }

int32_t BattleFaults() { return gFaults; }
void CountBattleFault() { ++gFaults; }

int32_t IsHomeLine(int32_t p) { return p == kHomeLine0 || p == kHomeLine1; }
// Grid positions go three per row: position 5 is in column 4 % 3 + 1 = 2, with row centre 3 * (4 /
// 3) + 2 = 5. A home line is its own column and centre.
int32_t PositionColumn(int32_t p) { return IsHomeLine(p) ? p : (p - 1) % 3 + 1; }
int32_t RowCentre(int32_t p) { return IsHomeLine(p) ? p : 3 * ((p - 1) / 3) + 2; }
int32_t IsMiddleRow(int32_t p) { return p >= 4 && p <= 9; }
int32_t OtherSide(int32_t side) { return 1 - side; }
int32_t HomeLineOf(int32_t side) { return side == 0 ? kHomeLine0 : kHomeLine1; }

// Reach is straight only: rows apart along a column, or columns apart along a row. Diagonals and
// equal positions are out. Positions 2 and 8 share column 2 with centres 2 and 8, so reach 2 holds
// and reach 1 does not.
int32_t InReach(int32_t a, int32_t b, int32_t range) {
  if (a == b) return 0;
  if (a > b) std::swap(a, b);
  if (a < 0 || b > kHomeLine1) return 0;
  if (a == kHomeLine0) return b < 4;
  if (b == kHomeLine1) return a > 9;
  int32_t distance;
  if (PositionColumn(a) == PositionColumn(b))
    distance = (RowCentre(a) - RowCentre(b)) / 3;
  else if (RowCentre(a) == RowCentre(b))
    distance = PositionColumn(a) - PositionColumn(b);
  else
    return 0;
  return std::abs(distance) <= range;
}

int32_t DirectionCode(int32_t from, int32_t to) {
  if (from == to) return 0;
  if (from == kHomeLine0) return 3;
  if (from == kHomeLine1 || to == kHomeLine0) return 4;
  if (to == kHomeLine1) return 3;
  if (PositionColumn(from) == PositionColumn(to)) return RowCentre(to) < RowCentre(from) ? 4 : 3;
  if (RowCentre(from) == RowCentre(to)) return PositionColumn(to) < PositionColumn(from) ? 2 : 1;
  return 0;
}

// The front is one row ahead in the side's direction, clamped to the position range: for side 0 at
// position 5 it is 8.
int32_t FacesEnemy(int32_t side, int32_t p) {
  if (IsHomeLine(p)) return 0;
  const int32_t front = std::clamp(p + RowStep(side), 0, kHomeLine1);
  if (IsHomeLine(front)) return 0;
  return SideAtPosition(front) == OtherSide(side);
}

int32_t ClassSize(int32_t cls) { return cls >= 0 && cls < 3 ? kClassSizes[cls] : 1; }
int32_t ClassMoves(int32_t cls) { return cls >= 0 && cls < 3 ? kClassMoves[cls] : 1; }

BattlePiece* GetBattlePiece(int32_t i) {
  return i >= 0 && i < kBattlePieces ? &S().pieces[i] : nullptr;
}
int32_t BattleTurn() { return S().turn; }
// The side is the turn's parity: turn 0 after a reset is side 0, and each StartBattleTurn passes
// the move on.
int32_t SideToMove() { return S().turn & 1; }
int32_t BattleResult() { return S().result; }
int32_t ActionsLeft() { return S().actionsLeft[SideToMove()]; }
int32_t BattleKind() { return S().kind; }
int32_t UndoCount() { return S().undoCount; }

// The first live piece in index order decides; an empty position gives -1.
int32_t SideAtPosition(int32_t p) {
  for (const BattlePiece& q : S().pieces)
    if (Live(q) && q.position == p) return q.side;
  return -1;
}

int32_t PositionLoad(int32_t p) {
  int32_t load = 0;
  for (const BattlePiece& q : S().pieces)
    if (Live(q) && q.position == p) load += ClassSize(q.cls);
  return load;
}

int32_t HomeLineCapacity(int32_t p) { return S().homeCapacity[p == kHomeLine1 ? 1 : 0]; }

// Ten values per side; SetSideValue stores them as int8, so larger values are truncated.
int32_t SideValue(int32_t side, int32_t i) {
  if (side < 0 || side > 1 || i < 0 || i > 9) return 0;
  return S().sideValues[side][i];
}

void SetSideValue(int32_t side, int32_t i, int32_t v) {
  if (side < 0 || side > 1 || i < 0 || i > 9) return CountBattleFault();
  S().sideValues[side][i] = static_cast<int8_t>(v);
}

int32_t SideCanMove(int32_t side) {
  for (const BattlePiece& q : S().pieces)
    if (Live(q) && q.side == side && q.moves > 0) return 1;
  return 0;
}

int32_t SideHasStrength(int32_t side) {
  for (const BattlePiece& q : S().pieces)
    if (Live(q) && q.side == side) return 1;
  return 0;
}

int32_t IsPieceSelected(int32_t i) {
  return i >= 0 && i < kBattlePieces ? static_cast<int32_t>((gSelection >> i) & 1) : 0;
}

int32_t CountSelected() {
  int32_t n = 0;
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (IsPieceSelected(i) && Used(S().pieces[i])) ++n;
  return n;
}

// Checks run in this order, so a piece that is both out of reach and out of moves reports 3. Moves
// left count only when side is the side to move.
int32_t CanMovePiece(int32_t piece, int32_t target, int32_t side) {
  const BattlePiece* q = GetBattlePiece(piece);
  if (!q || !Live(*q)) return 1;
  const int32_t enemy = OtherSide(q->side);
  if (SideAtPosition(target) == enemy || target == q->position) return 2;
  const bool toMove = side == SideToMove();
  if (!InReach(target, q->position, 1)) {
    // Beyond reach 1 only a mounted piece may go, and only through a legal middle position; it
    // needs 2 moves when its side is to move.
    if (!(q->cls == kMounted && (!toMove || q->moves >= 2))) return 3;
    if (!HasStepBetween(piece, q->position, target, side, 0, kHomeLine1)) return 3;
  } else if (FacesEnemy(q->side, q->position) && FacesEnemy(q->side, target)) {
    // An adjacent move is refused when both the piece's position and the target face the enemy.
    return 3;
  }
  if (toMove && q->moves == 0) return 4;
  if (target == HomeLineOf(enemy)) return 5;
  if (IsMiddleRow(target) && q->cls == kArtillery) return 3;
  // Home lines take any load here; a grid position accepts the piece while its load plus the
  // piece's size stays within kGridRoom.
  if (IsHomeLine(target) || PositionLoad(target) + ClassSize(q->cls) < kGridRoom + 1) return 0;
  return 6;
}

int32_t CanAttackPosition(int32_t piece, int32_t target, int32_t side) {
  const BattlePiece* q = GetBattlePiece(piece);
  // Dead pieces pass this check and get 1 only after the action, enemy and reach checks.
  if (!q || !Used(*q)) return 1;
  const bool toMove = side == SideToMove();
  if (toMove && (side < 0 || side > 1 || S().actionsLeft[side] == 0)) return 7;
  if (SideAtPosition(target) != OtherSide(q->side)) return 8;
  if (!InReach(target, q->position, 1)) {
    // Foot pieces strike only adjacent positions. Mounted ones need 2 moves when their side is to
    // move, plus a legal middle position among 1 to 12. Other classes reach 3, and artillery
    // strikes along its own column only.
    if (q->cls == kFoot || (q->cls == kMounted && toMove && q->moves < 2)) return 9;
    if (q->cls == kMounted) {
      if (!HasStepBetween(piece, q->position, target, side, 1, 12)) return 3;
    } else if (!InReach(target, q->position, 3)) {
      return 9;
    }
  }
  if (q->cls == kArtillery && PositionColumn(target) != PositionColumn(q->position)) return 9;
  if (q->strength == 0) return 1;
  if (toMove && q->moves == 0) return 4;
  if (IsHomeLine(target)) return 10;
  if (IsHomeLine(q->position)) return 11;
  return 0;
}

int32_t CanSelectedMove(int32_t p) {
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (IsPieceSelected(i) && CanMovePiece(i, p, SideToMove()) == 0) return 1;
  return 0;
}

int32_t CanSelectedAttack(int32_t p) {
  for (int32_t i = 0; i < kBattlePieces; ++i)
    if (IsPieceSelected(i) && CanAttackPosition(i, p, SideToMove()) == 0) return 1;
  return 0;
}

void ResetBattleState(int32_t extraA, int32_t extraB) {
  BattleState& s = S();
  // Clears the current state, not necessarily the live one. Pieces keep fixed indices and start
  // unused and off the field, and each side gets 3 actions plus its extra.
  std::memset(&s, 0, sizeof s);
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    s.pieces[i].side = -1;
    s.pieces[i].index = static_cast<uint8_t>(i);
    s.pieces[i].position = kOffField;
  }
  s.actionsPerTurn[0] = extraA + 3;
  s.actionsPerTurn[1] = extraB + 3;
  s.homeCapacity[0] = s.homeCapacity[1] = kHomeLineSlots;
  s.actionsLeft[0] = s.actionsPerTurn[0];
  s.actionsLeft[1] = s.actionsPerTurn[1];
  gSelection = 0;
}

int32_t AddBattlePiece(int32_t side, int32_t entry, int32_t cls, int32_t current, int32_t initial,
                       int32_t position, int32_t ally) {
  if (side < 0 || side > 1 || !ValidPosition(position)) {
    CountBattleFault();
    return -1;
  }
  // The first unused piece in index order is reused with its index kept; -1 and a fault when all
  // are used.
  for (BattlePiece& q : S().pieces) {
    if (Used(q)) continue;
    const uint8_t index = q.index;
    q = BattlePiece{};
    q.index = index;
    q.side = static_cast<int8_t>(side);
    q.cls = static_cast<uint8_t>(cls);
    q.initial = static_cast<uint8_t>(initial);
    q.strength = static_cast<uint8_t>(current);
    q.ally = static_cast<uint8_t>(ally);
    // Kept off the field while its slot is chosen, the piece cannot block itself.
    q.position = kOffField;
    q.slot = static_cast<uint8_t>(AssignSlot(position, cls, 0));
    q.position = static_cast<uint8_t>(position);
    q.entry = static_cast<uint8_t>(entry);
    q.moves = static_cast<uint8_t>(ClassMoves(cls));
    return index;
  }
  CountBattleFault();
  return -1;
}

void SetBattleKind(int32_t kind) { S().kind = kind; }

// At depth 0 a position may be reslotted once and retried at depth 1. A shortfall at depth 1
// counts a fault and falls back to slot 0 or the stored capacity.
int32_t AssignSlot(int32_t position, int32_t cls, int32_t depth) {
  if (!ValidPosition(position)) {
    CountBattleFault();
    return 0;
  }
  int32_t slots = kGridRoom;
  if (IsHomeLine(position)) {
    // Home line capacity is the load plus 3 rounded down to even, and at least kHomeLineSlots:
    // load 4 gives 6, load 5 gives 8.
    slots = std::max(kHomeLineSlots, (PositionLoad(position) + 3) & ~1);
    int32_t& stored = S().homeCapacity[position == kHomeLine1 ? 1 : 0];
    if (slots != stored) {
      if (depth == 0) {
        stored = slots;
        ReslotPosition(position);
        return AssignSlot(position, cls, 1);
      }
      CountBattleFault();
      slots = stored;
    }
  }
  const int32_t size = ClassSize(cls);
  for (int32_t s = 0; s < slots; s += size)
    if (!SlotTaken(position, s, size)) return s;
  if (depth == 0) {
    ReslotPosition(position);
    return AssignSlot(position, cls, 1);
  }
  CountBattleFault();
  return 0;
}

void PlacePiece(int32_t piece, int32_t p) {
  BattlePiece* q = GetBattlePiece(piece);
  if (!q || !(ValidPosition(p) || p == -1 || p == kOffField)) return CountBattleFault();
  // -1 and kOffField both mean off the field; leaving the field keeps the old slot value.
  const int32_t target = p == -1 ? kOffField : p;
  if (target == q->position) return;
  if (ValidPosition(target)) {
    ClearDeadAt(target);
    // The slot is chosen while the piece still stands at its old position, after dead pieces at
    // the target are taken off.
    q->slot = static_cast<uint8_t>(AssignSlot(target, q->cls, 0));
  }
  q->position = static_cast<uint8_t>(target);
}

void SetPieceStrength(int32_t piece, int32_t n) {
  BattlePiece* q = GetBattlePiece(piece);
  if (!q || n < 0 || n > 255) return CountBattleFault();
  // Any drop sets the hit flag; nothing here clears it.
  if (n < q->strength) q->hit = 1;
  q->strength = static_cast<uint8_t>(n);
}

void MarkPiece(int32_t piece, int32_t m) {
  BattlePiece* q = GetBattlePiece(piece);
  if (!q) return CountBattleFault();
  q->mark = static_cast<uint8_t>(m);
}

void SetBattleResult(int32_t flags) { S().result = flags; }

int32_t MovePiece(int32_t piece, int32_t target) {
  const int32_t code = CanMovePiece(piece, target, SideToMove());
  if (code != 0) return code;
  BattlePiece& q = S().pieces[piece];
  PushUndo(piece, q.position, q.moves);
  // Adjacent moves cost 1 and two-position mounted moves cost 2, floored at 0. The placing itself
  // goes through BattleAction, after the undo entry is pushed.
  const int32_t cost = InReach(target, q.position, 1) ? 1 : 2;
  q.moves = static_cast<uint8_t>(std::max(0, q.moves - cost));
  BattleAction(kActPlace, piece, target);
  return 0;
}

int32_t MoveSelected(int32_t target) {
  int32_t last = 0;
  // Pieces move in index order, so earlier moves can fill the target and later ones get 6. The
  // last refusal code, or 0, is returned, and the selection is cleared regardless.
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    if (!IsPieceSelected(i) || S().pieces[i].strength == 0) continue;
    const int32_t code = MovePiece(i, target);
    if (code != 0) last = code;
  }
  ClearSelection();
  return last;
}

void PushUndo(int32_t piece, int32_t p, int32_t moves) {
  BattleState& s = S();
  // A marker right after another marker is dropped, and a full buffer shifts out its oldest entry.
  if (piece == kUndoMarker && s.undoCount > 0 && s.undo[s.undoCount - 1].piece == kUndoMarker)
    return;
  if (s.undoCount == kUndoEntries) {
    std::memmove(&s.undo[0], &s.undo[1], sizeof(UndoEntry) * (kUndoEntries - 1));
    --s.undoCount;
  }
  s.undo[s.undoCount++] = UndoEntry{static_cast<uint8_t>(piece), static_cast<uint8_t>(p),
                                    static_cast<uint8_t>(moves)};
}

// Pops back to and including the latest marker, restoring positions and moves but not spent
// actions.
void UndoMoves() {
  while (S().undoCount > 0) {
    const UndoEntry e = S().undo[--S().undoCount];
    if (e.piece == kUndoMarker) break;
    BattleAction(kActPlace, e.piece, e.position);
    if (BattlePiece* q = GetBattlePiece(e.piece)) q->moves = e.moves;
  }
}

void ClearUndo() { S().undoCount = 0; }

void ToggleSelected(int32_t i) {
  const BattlePiece* q = GetBattlePiece(i);
  if (!q || q->side != SideToMove() || q->strength == 0) return;
  gSelection ^= uint64_t{1} << i;
}

void ClearSelection() { gSelection = 0; }

void StartBattleTurn() {
  BattleState& s = S();
  ++s.turn;
  const int32_t mover = SideToMove();
  for (BattlePiece& q : s.pieces) {
    if (!Used(q)) continue;
    // Used pieces with strength regain their class's moves, and pieces of the side not to move
    // lose the routed flag; both sides' actions refill.
    if (q.strength > 0) q.moves = static_cast<uint8_t>(ClassMoves(q.cls));
    if (q.side != mover) q.routed = 0;
  }
  ClearSelection();
  s.actionsLeft[0] = s.actionsPerTurn[0];
  s.actionsLeft[1] = s.actionsPerTurn[1];
}
