// One seat plays at a time, so the driver's state is one set of module globals. Every clock
// here (the pass number, the every-tenth-call stuck check, the stuck count) is reset at the
// start of each computer turn, so every machine that plays the turn reaches the same
// decisions whatever it played before.
#include "ai/ai_driver.h"

#include <cstring>
#include <vector>

#include "ai/ai_messages.h"
#include "ai/ai_state.h"
#include "ai/ai_stream.h"
#include "ai/colony_planning.h"
#include "ai/diplomacy_ai.h"
#include "ai/goal_stream.h"
#include "ai/host.h"
#include "ai/planning.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "dialogs/turn_menu.h"
#include "engine/byte_order.h"
#include "flow/game_list.h"
#include "flow/turn_process.h"
#include "model/command_queue.h"
#include "model/host.h"
#include "model/map_regions.h"
#include "model/players.h"
#include "model/unit.h"
#include "platform/keyboard.h"

namespace {
int32_t gTurnState = kAiIdle;
int32_t gPassNumber = 0;
int32_t gMoveCheckCount = 0;
const AiNode* gWatchedNode = nullptr;
PackedCell gWatchedCell = NoCell;
int32_t gStuckCount = 0;

const AiDriverSteps kRealSteps = {RunPlanningPass, RunColonyStep, AiUnitsSettled};

// The first unit node on the map or in a colony's top level that has a goal and is moving.
AiNode* FirstMovingUnit() {
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) {
    if (!IsKindOf(n, &kUnitNodeTag) || !static_cast<AiUnitNode*>(n)->currentGoal) continue;
    if (IsUnitNodeMoving(n)) return n;
  }
  return nullptr;
}

// The state's end: the seat's state goes out, its goals and trees go, and a "Sys." seat on the
// map screen ends its turn (unless Alt is held or two machines' saves disagree). During turn
// processing the processing hands the seat in itself; a computer seat's turn load clears the
// model's processing flag, so the processing's own state is asked too.
void FinishTurn(int32_t seat) {
  SendAiStateMessage(seat);
  AiHooks().NoteAiTurnEnd(seat);
  EndAiTurnCleanup(seat);
  gTurnState = kAiIdle;
  if (Host().GetProcessState() != 0 || GetProcessState() != 0) return;
  const PlayerRecord* player = FindPlayer(Host().GetCurrentPlayer());
  if (!player || !IsSysSeatName(player->name)) return;
  if ((KbdShiftFlags() & kShiftAlt) || GameConflictOpen()) return;
  EndPlayerTurn(0);
}
}  // namespace

void ConstructAiGlobals() {
  RegisterAiMessageBuilder();
  ReleaseAiNodeTrees();
  ResetStrategicRecord(&GetStrategicRecord());
}

void InitAi() { ClearAiState(); }

void SendAiStateMessage(int32_t seat) {
  if (!Host().IsComputerPlayer(seat)) return;
  RemoveCommandsOfKind(kAiStateKind);
  std::vector<uint8_t> record(kAiStateCommandSize, 0);
  SetCommandHeader(record.data(), kAiStateKind, seat);
  AiStream s = OpenAiStream(record.data() + kAiStateHeaderSize, kAiStateMaxLength, kAiStreamVersion);
  StreamPutShort(&s, kAiStreamVersion);
  WriteStrategicRecord(&GetStrategicRecord(), &s);
  while (SaveGoals(&s) != 0) {
  }
  const uint32_t length = s.count > uint32_t(kAiStateMaxLength) ? kAiStateMaxLength : s.count;
  PutLe32(record.data() + kAiStateLengthOffset, length);
  QueueCommandFirst(record.data());
}

int32_t DecodeAiState(const AiStateBlock* block) {
  if (!block) return 0;
  int32_t limit = block->length < 0 ? 0 : block->length;
  if (limit > kAiStateMaxLength) limit = kAiStateMaxLength;
  // The stream never writes, so the block's bytes are only read.
  AiStream s = OpenAiStream(const_cast<uint8_t*>(block->data), uint32_t(limit), 0);
  s.version = StreamGetShort(&s);
  StrategicRecord& record = GetStrategicRecord();
  ReadStrategicRecord(&record, &s);
  LoadGoals(&s);
  if (DiplomacyFlagSeat() == record.player) {
    UpdateAttitudes(&record);
    ClearDiplomacyFlag();
  }
  return int32_t(s.count);
}

void LoadAiStateForPlayer(int32_t seat) {
  // Goals first: they point into the node trees.
  DestroyRootGoals();
  ReleaseAiNodeTrees();
  if (Host().IsComputerPlayer(seat)) {
    StrategicRecord& record = GetStrategicRecord();
    ResetStrategicRecord(&record);
    record.player = seat;
    RebuildAiNodeTrees(seat, 0);
    DecodeAiState(GetAiStateBlock(seat));
  }
  ClearDiplomacyFlag();
}

void StartAiTurn(int32_t seat) {
  AiHooks().NoteAiTurnStart(seat);
  gPassNumber = 0;
  gStuckCount = 0;
  gMoveCheckCount = 0;
  gWatchedNode = nullptr;
  BeginRegionMemo();
  CreateRootGoals();
  gTurnState = kAiPlanning;
}

void StepAiTurn(int32_t seat) { StepAiTurnWith(seat, kRealSteps); }

void StepAiTurnWith(int32_t seat, const AiDriverSteps& steps) {
  AiHooks().NoteAiTurnStep(seat);
  if (!Host().IsComputerPlayer(seat)) return;
  switch (gTurnState) {
    case kAiIdle:
      return;
    case kAiPlanning: {
      if (!steps.unitsSettled()) return;
      if (gPassNumber == 0) UpdateStrengthRings();
      const int32_t before = gPassNumber++;
      if (before >= kAiLastPass || steps.planningPass(gPassNumber) == 0) gTurnState = kAiColonyStep;
      return;
    }
    case kAiColonyStep:
      steps.colonyStep();
      gTurnState = kAiFinishing;
      return;
    default:
      FinishTurn(seat);
      return;
  }
}

void EndAiTurnCleanup(int32_t /*seat*/) {
  DestroyRootGoals();
  ReleaseAiNodeTrees();
  EndRegionMemo();
  gTurnState = kAiIdle;
}

bool AiUnitsSettled() {
  AiNode* node = FirstMovingUnit();
  if (!node) return true;
  if (gMoveCheckCount++ % kAiMoveCheckEvery != 0) return false;
  const PackedCell cell = NodeCell(node);
  if (node == gWatchedNode) {
    if (cell == gWatchedCell) ++gStuckCount;
    else gWatchedCell = cell;
  } else {
    gWatchedNode = node;
    gWatchedCell = cell;
    gStuckCount = 0;
  }
  if (gStuckCount <= kAiStuckLimit) return false;
  AiHooks().NoteStuckUnit();
  if (gPassNumber > kAiStuckMovesPass && node->thing && node->thing->kind == kKindUnit)
    static_cast<Unit*>(node->thing)->movesLeft = 0;
  return true;
}

int32_t AiTurnState() { return gTurnState; }
int32_t AiPassNumber() { return gPassNumber; }
int32_t AiStuckCount() { return gStuckCount; }
