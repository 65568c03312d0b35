// The tactical battle's model: the state of the one battle being fought (two sides, at most
// 60 pieces on a field of 14 positions), the legality questions the combat screen and the
// battle AI ask, and the placements, moves and undo that the battle actions carry out.
//
// The field: 0 is side 0's home line, 1..12 a grid of four rows of three (row 1 next to 0),
// 13 side 1's home line, 255 off the field. Side 0 attacks towards 13, side 1 towards 0.
//
// Every function works on the current state, normally the one live state; the battle AI's
// search swaps a copy in (SetCurrentBattleState). The state holds no pointer, so a copy is a
// plain memcpy. The selection of pieces lives beside the state and is never copied.
#pragma once
#include <cstdint>
#include <type_traits>

constexpr int32_t kBattlePieces = 60;
constexpr int32_t kBattlePositions = 14;
constexpr int32_t kHomeLine0 = 0;
constexpr int32_t kHomeLine1 = 13;
constexpr uint8_t kOffField = 255;
constexpr int32_t kUndoEntries = 30;
constexpr uint8_t kUndoMarker = 255;
constexpr int32_t kGridRoom = 6;
constexpr int32_t kHomeLineSlots = 24;

enum BattleClass : uint8_t { kFoot = 0, kMounted = 1, kArtillery = 2 };

// Side states, as the side panels show them.
enum SideState : int32_t {
  kSideIdle = 0,
  kSideSelected = 2,
  kSideMoved = 3,
  kSideAttacked = 4,
  kSideWithdrawn = 5,
};

struct BattlePiece {
  int8_t side;        // 0 or 1; -1 a free record
  uint8_t index;
  uint8_t cls;        // BattleClass
  uint8_t ally;       // a warrior from an allied village
  uint8_t initial;    // strength when the battle was loaded
  uint8_t strength;   // 0 = dead
  uint8_t position;   // 0..13, 255 off the field
  uint8_t slot;       // drawing slot within the position
  uint8_t moves;      // moves left this turn
  uint8_t hit;        // the strength dropped; the screen clears it
  uint8_t entry;      // army entry in the side's record
  uint8_t mark;       // direction 1..4 of the last attack or pursuit
  uint8_t panic;      // morale loss gathered in the current attack
  uint8_t routed;
  uint8_t removed;    // a dead piece cleared off the field
  uint8_t planned;    // low half: the position it strikes from; high half: a second one
  uint8_t bonus;      // attack bonus of the current plan
  uint8_t shots;
};

struct UndoEntry {
  uint8_t piece;
  uint8_t position;
  uint8_t moves;
};

struct BattleState {
  BattlePiece pieces[kBattlePieces];
  int32_t turn;              // bit 0 is the side to move
  int32_t withdrawn[2];
  int32_t actionsPerTurn[2];
  int32_t homeCapacity[2];   // drawing slots of positions 0 and 13
  int32_t actionsLeft[2];
  int32_t sideState[2];
  int8_t sideValues[2][10];
  int32_t result;
  int32_t kind;
  int32_t moved;
  UndoEntry undo[kUndoEntries];
  int32_t undoCount;
};
static_assert(std::is_trivially_copyable_v<BattleState>, "the search copies the state whole");
static_assert(std::is_standard_layout_v<BattleState>, "the state is one flat record");

// The current state; the live one unless a search copy has been swapped in.
BattleState* CurrentBattleState();
BattleState* LiveBattleState();
bool LiveStateIsCurrent();
// Swaps a copy in (null swaps the live state back).
void SetCurrentBattleState(BattleState* state);

// Geometry, all pure.
int32_t IsHomeLine(int32_t p);
int32_t PositionColumn(int32_t p);
int32_t RowCentre(int32_t p);
int32_t IsMiddleRow(int32_t p);
int32_t OtherSide(int32_t side);
int32_t HomeLineOf(int32_t side);
int32_t InReach(int32_t a, int32_t b, int32_t range);
// 1 towards a higher column, 2 a lower one, 3 towards position 13, 4 towards 0; 0 not in line.
int32_t DirectionCode(int32_t from, int32_t to);
int32_t FacesEnemy(int32_t side, int32_t p);
int32_t ClassSize(int32_t cls);
int32_t ClassMoves(int32_t cls);

// Queries.
BattlePiece* GetBattlePiece(int32_t i);
int32_t BattleTurn();
int32_t SideToMove();
int32_t BattleResult();
int32_t ActionsLeft();
int32_t BattleKind();
int32_t UndoCount();
int32_t SideAtPosition(int32_t p);
int32_t PositionLoad(int32_t p);
int32_t HomeLineCapacity(int32_t p);
int32_t SideValue(int32_t side, int32_t i);
void SetSideValue(int32_t side, int32_t i, int32_t v);
int32_t SideCanMove(int32_t side);
int32_t SideHasStrength(int32_t side);
int32_t IsPieceSelected(int32_t i);
int32_t CountSelected();
// 0 or a refusal code (see the .cpp); `side` is the side the question is asked for.
int32_t CanMovePiece(int32_t piece, int32_t target, int32_t side);
int32_t CanAttackPosition(int32_t piece, int32_t target, int32_t side);
int32_t CanSelectedMove(int32_t p);
int32_t CanSelectedAttack(int32_t p);

// Changes (the battle actions call these; everyone else goes through BattleAction).
void ResetBattleState(int32_t extraA, int32_t extraB);
int32_t AddBattlePiece(int32_t side, int32_t entry, int32_t cls, int32_t current, int32_t initial,
                       int32_t position, int32_t ally);
void SetBattleKind(int32_t kind);
int32_t AssignSlot(int32_t position, int32_t cls, int32_t depth);
void PlacePiece(int32_t piece, int32_t p);
void SetPieceStrength(int32_t piece, int32_t n);
void MarkPiece(int32_t piece, int32_t m);
void SetBattleResult(int32_t flags);
int32_t MovePiece(int32_t piece, int32_t target);
int32_t MoveSelected(int32_t target);
void UndoMoves();
void PushUndo(int32_t piece, int32_t p, int32_t moves);
void ClearUndo();
void ToggleSelected(int32_t i);
void ClearSelection();
void StartBattleTurn();

// Refused arguments and inner inconsistencies, counted (they are never fatal).
int32_t BattleFaults();
void CountBattleFault();
