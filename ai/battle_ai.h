// The battle AI: plays a side of the tactical battle whose control is the computer, one
// decision per call, through the same battle actions a person's clicks give. Auto battles
// (two computer sides, no screen) follow a fixed scripted pattern that every machine fights
// identically; on the combat screen the AI plays a heuristic turn, searched from its second
// turn on (rules/battle_search.h). Every number is drawn from the main generator.
#pragma once
#include <cstdint>

constexpr int32_t kGiveUpRatio = 30;
constexpr int32_t kColonyGiveUpRatio = 20;
constexpr int32_t kShuffledListSize = 60;

// One decision for the side to move: 1 when it gave up, else the decision's result.
int32_t BattleAIRun();
// One step of a running search (modes 1 to 3) without replaying; 1 when it ran.
int32_t BattleAIRunPending();
// Ends a running search and forgets the remembered target and the shuffled list, so nothing
// of one battle reaches the next.
void ResetBattleAI();

int32_t BattleAiShouldGiveUp(int32_t side);
// The strength ratio of `side` against all other records (0 when the other side has no
// strength); the percentages against the initial strengths.
int32_t BattleStrengthRatio(int32_t side, int32_t* ownPercent, int32_t* otherPercent, int32_t* ratio);

void ScriptedBattleTurn();
int32_t BattleAiDecide(int32_t replayAllowed);
int32_t ChargeFrontRows(int32_t side);
int32_t NextPieceToAct(int32_t side);
int32_t TryPieceAt(int32_t piece, int32_t target);
int32_t ChooseTarget(int32_t piece, int32_t mayMove);
int32_t RandomGridPosition();
// Entry n (from 0) of the endless sequence 1, 1, 2, 3, ..., 12, 1, 1, 2, ...
int32_t GridPositionForDraw(int32_t n);
int32_t ArtilleryTarget(int32_t piece);
int32_t FallbackMoves(int32_t side);
int32_t CanAttackAnything(int32_t side);
// 1 when the count stopped early (the target is remembered), 0 when every chosen attacker
// counts, -1 when nobody may attack.
int32_t ConsiderAttack(int32_t target);
// The sum of (bonus + 3) x shots over the attackers ChooseAttackers picks.
int32_t ScoreAttackOption(int32_t target);
int32_t BestAttack(int32_t side);

// The AI's view of the field and its carried state.
void BuildPositionMap();
int32_t SideAtMap(int32_t p);
void ShufflePieces(int32_t side);
void CompactPieceList();
int32_t ShuffledCount();
int32_t ShuffledPiece(int32_t i);
int32_t RememberedTarget();
void SetRememberedTarget(int32_t p);

// Small queries over the current state and the position map.
int32_t IsAloneAtPosition(int32_t piece);
int32_t CountOwnLive(int32_t side);
int32_t CountEnemyLive(int32_t side);
int32_t HasTwoArtilleryAt(int32_t p);
int32_t HasTwoMountedAt(int32_t p);
int32_t HomeLineOnlyArtillery(int32_t side);
int32_t HomeLineOnlyMounted(int32_t side);
int32_t StrengthAt(int32_t p);
int32_t StrengthAtAny(int32_t p);
int32_t AdjacentEnemyPosition(int32_t side, int32_t p);
int32_t CountAdjacentEnemies(int32_t side, int32_t p);
int32_t AdjacentEnemyStrength(int32_t side, int32_t p);

