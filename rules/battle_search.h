// The battle AI's search on the combat screen: from its second turn on, a computer side that
// cannot attack at once plays up to ten trial turns on a copy of the battle state, each
// followed by a simulated reply of the enemy and its own next attacks, records the actions
// of each trial, scores it and replays the best trial on the live state, one move or attack
// per call. The copy is swapped in through SetCurrentBattleState, so every battle function
// works on it unchanged; nothing is sent to the partner while the copy is current.
//
// Modes: 0 idle, 1 an own trial turn (recorded), 2 the enemy's reply, 3 the own next turn
// (scored), 4 the replay of the best trial.
#pragma once
#include <cstdint>

enum SearchModeValue : int32_t {
  kSearchIdle = 0,
  kSearchTrial = 1,
  kSearchReply = 2,
  kSearchScoring = 3,
  kSearchReplay = 4,
};

constexpr int32_t kSearchCandidates = 10;
constexpr int32_t kScoreTrialWins = 20000;
constexpr int32_t kScoreReplyEnds = -9999;
constexpr int32_t kScoreScoringEnds = 10000;

struct RecordedAction {
  int32_t kind;
  int32_t a;
  int32_t b;
};

void InitBattleSearch();
void ShutdownBattleSearch();

void StartSearch(int32_t side);
void EndSearch();
// Overwrites the copy with the live state (the next trial starts from the same position).
void RestoreCopy();
// While a search runs, make the copy or the live state current.
void UseCopy();
void UseLiveState();
void SwitchToLive();
// Setting mode 4 selects the best candidate and puts the replay cursor on its first action.
void SetSearchMode(int32_t mode);
int32_t SearchMode();
void RecordAction(int32_t kind, int32_t a, int32_t b);
void NextCandidate();
void SetCandidateScore(int32_t score);
int32_t CandidatesFull();
void ResetSearchTotal();
void AddSearchTotal(int32_t v);
int32_t SearchTotal();
void SelectBestCandidate();
// Performs the recorded actions at the cursor up to and including the next move or attack.
void ReplayBestStep();
int32_t ReplayFinished();
// The hook BattleAction calls first for every action.
void RecordBattleAction(int32_t kind, int32_t a, int32_t b);

// The search's part of a decision for `side` (b: whether it could attack at the start of the
// decision). 1 when the decision ends here.
int32_t SearchBookkeeping(int32_t side, int32_t canAttack, int32_t replayAllowed);
// One decision of the battle AI (`decide`) wrapped in the search; returns the decision's result.
using BattleDecision = int32_t (*)(int32_t replayAllowed);
int32_t RecordedBattleTurn(int32_t replayAllowed, BattleDecision decide);

// Inspection for tests: the candidates made, their scores and recorded actions, the chosen one.
int32_t SearchCandidateCount();
int32_t SearchCandidateScore(int32_t i);
int32_t SearchCandidateActions(int32_t i, const RecordedAction** actions);
int32_t ChosenCandidate();
struct BattleState;
BattleState* SearchCopy();
