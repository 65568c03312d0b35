// The battle search recorder. The candidates and their actions are held in vectors; the copy
// of the battle state is one block of the engine's allocator, made when a search starts and
// freed when it ends (or at shutdown).
#include "rules/battle_search.h"

#include <cstring>
#include <vector>

#include "engine/memory.h"
#include "rules/battle_model.h"
#include "rules/battle_rules.h"

namespace {

constexpr int32_t kSearchMemTag = 38;

struct SearchCandidate {
  int32_t score = 0;
  std::vector<RecordedAction> actions;
};

int32_t gMode = kSearchIdle;
int32_t gSide = 0;
BattleState* gCopy = nullptr;
std::vector<SearchCandidate> gCandidates;
int32_t gCurrent = -1;
int32_t gMadeAfterFirst = 0;
int32_t gTotal = 0;
int32_t gChosen = -1;
size_t gCursor = 0;
bool gReplayedThisCall = false;

void FreeCopy() {
  if (gCopy) MemFree(gCopy);
  gCopy = nullptr;
}

// The next trial after a trial that ended the battle: a fresh candidate, or the replay once
// the list is full.
void NextTrial() {
  if (!CandidatesFull()) {
    NextCandidate();
    SetSearchMode(kSearchTrial);
  } else {
    SetSearchMode(kSearchReplay);
  }
  RestoreCopy();
}

// One replay step on the live state; the last one ends the live turn (unless the replayed
// actions already decided the battle) and the search.
void ReplayOnLive() {
  gReplayedThisCall = true;
  SwitchToLive();
  ReplayBestStep();
  if (!ReplayFinished()) return;
  if (BattleResult() == 0) BattleAction(kActEndTurn, SideToMove(), 0);
  SetSearchMode(kSearchIdle);
  EndSearch();
}

}  // namespace

void InitBattleSearch() {
  gCandidates.clear();
  gCurrent = -1;
  gMode = kSearchIdle;
  gMadeAfterFirst = 0;
  gTotal = 0;
  gChosen = -1;
  gCursor = 0;
}

void ShutdownBattleSearch() {
  gCandidates.clear();
  gCandidates.shrink_to_fit();
  if (gCopy) SetCurrentBattleState(nullptr);
  FreeCopy();
  gCurrent = -1;
  gMode = kSearchIdle;
  gMadeAfterFirst = 0;
  gChosen = -1;
  gCursor = 0;
}

void StartSearch(int32_t side) {
  gSide = side;
  FreeCopy();
  gCopy = static_cast<BattleState*>(MemAlloc(static_cast<int32_t>(sizeof(BattleState)), kSearchMemTag));
  std::memcpy(gCopy, LiveBattleState(), sizeof(BattleState));
  SetCurrentBattleState(gCopy);
  gCandidates.assign(1, SearchCandidate{});
  gCurrent = 0;
  gMadeAfterFirst = 0;
  gChosen = -1;
  gCursor = 0;
}

void EndSearch() {
  gCandidates.clear();
  gCurrent = -1;
  gMadeAfterFirst = 0;
  gChosen = -1;
  gCursor = 0;
  SetCurrentBattleState(nullptr);
  FreeCopy();
}

void RestoreCopy() {
  if (gCopy) std::memcpy(gCopy, LiveBattleState(), sizeof(BattleState));
}

void UseCopy() {
  if (gMode != kSearchIdle && gCopy) SetCurrentBattleState(gCopy);
}

void UseLiveState() {
  if (gMode != kSearchIdle) SetCurrentBattleState(nullptr);
}

void SwitchToLive() { SetCurrentBattleState(nullptr); }

void SetSearchMode(int32_t mode) {
  gMode = mode;
  if (mode == kSearchReplay) SelectBestCandidate();
}

int32_t SearchMode() { return gMode; }

void RecordAction(int32_t kind, int32_t a, int32_t b) {
  if (gCurrent < 0) return;
  gCandidates[static_cast<size_t>(gCurrent)].actions.push_back(RecordedAction{kind, a, b});
}

void NextCandidate() {
  gCandidates.push_back(SearchCandidate{});
  gCurrent = static_cast<int32_t>(gCandidates.size()) - 1;
  ++gMadeAfterFirst;
}

void SetCandidateScore(int32_t score) {
  if (gCurrent >= 0) gCandidates[static_cast<size_t>(gCurrent)].score = score;
}

int32_t CandidatesFull() { return gMadeAfterFirst >= kSearchCandidates - 1; }
void ResetSearchTotal() { gTotal = 0; }
void AddSearchTotal(int32_t v) { gTotal += v; }
int32_t SearchTotal() { return gTotal; }

void SelectBestCandidate() {
  int32_t best = kScoreReplyEnds;
  gChosen = -1;
  for (size_t i = 0; i < gCandidates.size(); ++i) {
    if (gCandidates[i].score >= best) {
      best = gCandidates[i].score;
      gChosen = static_cast<int32_t>(i);
    }
  }
  gCursor = 0;
}

void ReplayBestStep() {
  if (gChosen < 0) return;
  const std::vector<RecordedAction>& actions = gCandidates[static_cast<size_t>(gChosen)].actions;
  while (gCursor < actions.size()) {
    const RecordedAction action = actions[gCursor++];
    BattleAction(action.kind, action.a, action.b);
    if (action.kind == kActMove || action.kind == kActAttack) break;
  }
}

int32_t ReplayFinished() {
  return gChosen < 0 || gCursor >= gCandidates[static_cast<size_t>(gChosen)].actions.size();
}

void RecordBattleAction(int32_t kind, int32_t a, int32_t b) {
  if (kind == kActEndTurn) {
    if (gMode == kSearchTrial) {
      gMode = kSearchReply;
    } else if (gMode == kSearchReply) {
      gMode = kSearchScoring;
      gTotal = 0;
    }
  }
  if (gMode == kSearchTrial && ActionIsRecorded(kind)) RecordAction(kind, a, b);
}

int32_t SearchBookkeeping(int32_t side, int32_t canAttack, int32_t replayAllowed) {
  if (gMode == kSearchIdle && canAttack == 0 && SideCanMove(side)) {
    SetSearchMode(kSearchTrial);
    StartSearch(side);
  }
  if (gMode == kSearchReply && (canAttack == 0 || !SideCanMove(SideToMove())))
    BattleAction(kActEndTurn, SideToMove(), 0);
  // The own following turn is scored once it can attack no more, or once it has ended (so a
  // trial never runs on into further simulated turns).
  if (gMode == kSearchScoring && (canAttack == 0 || SideToMove() != gSide)) {
    SetCandidateScore(gTotal);
    if (!CandidatesFull()) {
      NextCandidate();
      RestoreCopy();
      SetSearchMode(kSearchTrial);
      return 1;
    }
    SetSearchMode(kSearchReplay);
    RestoreCopy();
  }
  if (gMode == kSearchReplay) {
    if (replayAllowed) ReplayOnLive();
    return 1;
  }
  return 0;
}

int32_t RecordedBattleTurn(int32_t replayAllowed, BattleDecision decide) {
  gReplayedThisCall = false;
  UseCopy();
  const int32_t result = decide(replayAllowed);
  // A trial decides the battle on the copy as the frame does on the live state.
  if (gMode >= kSearchTrial && gMode <= kSearchScoring && !LiveStateIsCurrent()) TestBattleEnd();
  if (gMode == kSearchTrial && BattleResult() != 0) {
    SetCandidateScore(kScoreTrialWins);
    SetSearchMode(kSearchReplay);
    RestoreCopy();
  } else if (gMode == kSearchReply && BattleResult() != 0) {
    SetCandidateScore(kScoreReplyEnds);
    NextTrial();
  } else if (gMode == kSearchScoring && BattleResult() != 0) {
    SetCandidateScore(gTotal + kScoreScoringEnds);
    NextTrial();
  }
  if (gMode == kSearchReplay && replayAllowed && !gReplayedThisCall) ReplayOnLive();
  UseLiveState();
  return result;
}

int32_t SearchCandidateCount() { return static_cast<int32_t>(gCandidates.size()); }
int32_t SearchCandidateScore(int32_t i) {
  return i >= 0 && i < SearchCandidateCount() ? gCandidates[static_cast<size_t>(i)].score : 0;
}
int32_t SearchCandidateActions(int32_t i, const RecordedAction** actions) {
  if (i < 0 || i >= SearchCandidateCount()) return 0;
  *actions = gCandidates[static_cast<size_t>(i)].actions.data();
  return static_cast<int32_t>(gCandidates[static_cast<size_t>(i)].actions.size());
}
int32_t ChosenCandidate() { return gChosen; }
BattleState* SearchCopy() { return gCopy; }
