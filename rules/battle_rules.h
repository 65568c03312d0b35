// The tactical battle's rules and its actions. Every change to a running battle is a battle
// action: a kind 0..10 with two integer arguments, performed by BattleAction. The acting
// machine runs the deciding kinds (select, move, attack, undo, give up), which draw from the
// main generator and turn their outcome into the plain kinds (result, end turn, place,
// strength, mark); those also travel to the partner machine as network message 14, so the
// partner only replays effects and never draws for the other side.
//
// Message 14's payload (BattleActionMsg), 12 bytes:
//   +0 i32 LE kind | +4 i32 LE a | +8 i32 LE b
#pragma once
#include <cstdint>

enum BattleActionKind : int32_t {
  kActResult = 0,      // a = result flags
  kActEndTurn = 1,
  kActSelectPiece = 2, // a = piece, b = 1 select / 0 deselect
  kActSelectSide = 3,  // a = side, b = 1 / 0
  kActMove = 4,        // a = target position, b = acting side
  kActUndo = 5,
  kActAttack = 6,      // a = target position, b = acting side
  kActGiveUp = 7,      // a = side
  kActPlace = 8,       // a = piece, b = position (-1 off the field)
  kActStrength = 9,    // a = piece, b = new strength
  kActMark = 10,       // a = piece, b = direction code
};

// Result flags.
constexpr int32_t kSide0Wins = 0x01;
constexpr int32_t kSide1Wins = 0x02;
constexpr int32_t kSide0Gone = 0x04;
constexpr int32_t kSide1Gone = 0x08;
constexpr int32_t kSide0Withdrew = 0x10;
constexpr int32_t kSide1Withdrew = 0x20;

constexpr uint32_t kBattleActionMessage = 14;
constexpr int32_t kBattleActionMsgSize = 12;

struct BattleActionMsg {
  int32_t kind;
  int32_t a;
  int32_t b;
};
void PackBattleActionMsg(const BattleActionMsg& msg, uint8_t* out);
BattleActionMsg UnpackBattleActionMsg(const uint8_t* in);

int32_t ActionTravels(int32_t kind);
int32_t ActionIsRecorded(int32_t kind);

// The one entry for every change: the search hook and the host's note of the action, then the
// travelling kinds to the side nodes 1..98 (only while the live state is current), then
// ApplyBattleAction. Returns 0.
int32_t BattleAction(int32_t kind, int32_t a, int32_t b);
void ApplyBattleAction(int32_t kind, int32_t a, int32_t b);

// Message 14's handler. Applies the action only while a battle is loaded on the combat
// screen, from one of the record's two side nodes, with exactly 12 bytes, a travelling kind
// and arguments in range; anything else is ignored.
void ComNetMessage(int32_t node, const uint8_t* data, int32_t length);

void SelectPiece(int32_t piece, int32_t on);
void SelectSide(int32_t side, int32_t on);
void MoveAction(int32_t target, int32_t side);
void AttackAction(int32_t target, int32_t side);
void EndBattleTurn();
void GiveUpBattle(int32_t side);

// The group attack of the side to move against `target`, and its parts.
void AttackPosition(int32_t target);
int32_t ChooseAttackers(int32_t* candidates, int32_t count, int32_t limit, int32_t target,
                        int32_t side);
int32_t ChooseApproaches(const int32_t* pieces, int32_t n, int32_t target);
int32_t ScoreAttackPlan(const int32_t* pieces, int32_t n, int32_t target);
void ResolveAttack(int32_t piece, int32_t target, int32_t bonus, int32_t shots);
void RoutTest();
void WithdrawSide(int32_t side, int32_t penalty);
void PursuitShot(int32_t side, int32_t penalty, int32_t pursuerClass);
// The result flags once the battle is decided, 0 while it goes on.
int32_t TestBattleEnd();

// The panic a surviving piece gains when hit, by its initial and its new strength.
int32_t PanicFor(int32_t initial, int32_t now);
