// The phase machine of turn processing and the two ends of a seat's turn. Both ends rebuild
// the model from files: the turn file resets the model to its game record and queues its
// commands, the game file brings back the state saved after the previous turn. Every
// machine reseeds the main generator from the battle seed chain before each battle and at the
// end, so how many numbers a battle drew never changes what follows.
#include "flow/turn_process.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/compose.h"
#include "engine/cursor.h"
#include "engine/debug.h"
#include "engine/frame_step.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "flow/battle_phase.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/host.h"
#include "flow/new_game.h"
#include "flow/node_status.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "model/command_queue.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/unit_commands.h"
#include "platform/bios.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/seat_turns.h"
#include "rules/turn_update.h"

namespace {
// Passed to FatalError whenever a game or turn file cannot be loaded or saved during processing.
constexpr int32_t kFatalGameFiles = 10;
// GetCurrentPlayer passes a stored seat through only within 0..10; any other seat reads as 0.
constexpr int32_t kLastOwner = 10;
// Size of the nation tally in ResolveSeatClashes; seats with a nation at or above 9 are neither
// counted nor moved.
constexpr int32_t kNations = 9;
constexpr uint8_t kTutorialScenario = 1;

// The stored playing seat, -1 for none; GetCurrentPlayer hides it while a turn is processed.
int32_t gSeat = -1;
// Set by EnterProcessing, cleared by CompleteTurn; while set, GetCurrentPlayer reports 0.
int32_t gProcessing = 0;
// The last result of processGameTurn; 0 means no process runs, so StartProcess takes a new one and
// ContinueProcess returns 1.
int32_t gState = 0;
// 0 idle, 1 new-game steps, 2 computer seats, 3 turn file, 4 game file and commands, 5 model turn,
// 6 battles, 7 finish.
int32_t gPhase = 0;
int32_t gStartTurn = 0;
// The computer seat being played, -1 while none is picked.
int32_t gComputerSeat = -1;
// The battle seed chain: drawn after the model turn, advanced once per battle, and reseeded from
// by CompleteTurn.
uint32_t gBattleSeed = 0;
uint32_t gStartTicks = 0;

// With no open game the save serial serves as the id.
uint32_t GameId() {
  const GameInfo* info = CurrentGame();
  return info ? info->gameId : GetSaveSerial();
}

void SetStatus(StringId id) { ProcessStatusText() = GetString(id); }

void EnterProcessing() {
  gProcessing = 1;
  SetCurrentPlayer(-1);
}

std::vector<uint8_t> CopyQueue() {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  return std::vector<uint8_t>(buffer, buffer + *used);
}

// Puts the bytes back as the whole queue.
void ReplaceQueue(const std::vector<uint8_t>& commands) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!commands.empty()) std::memcpy(buffer, commands.data(), commands.size());
  *used = int32_t(commands.size());
}

// The caller must make sure the bytes fit; SubmitTurn checks the total against kCommandQueueBytes
// first.
void AppendQueue(const std::vector<uint8_t>& commands) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!commands.empty()) std::memcpy(buffer + *used, commands.data(), commands.size());
  *used += int32_t(commands.size());
}

// A refused hand-in: the seat's commands are the queue again and its turn is rebuilt from the
// saved game, as before the hand-in.
int32_t RefuseSubmit(int32_t seat, const std::vector<uint8_t>& commands, const char* why) {
  char line[96];
  std::snprintf(line, sizeof(line), "SubmitTurn: seat %d refused (%s)", seat, why);
  DebugWriteLine(line);
  // The record resets the model first; the saved game is then loaded over it.
  if (GameInfo* info = CurrentGame()) ApplyGameInfo(info, 1);
  LoadGame();
  ReplaceQueue(commands);
  SetCurrentPlayer(seat);
  StartModelTurn(seat);
  return 1;
}

// The first computer seat of the game that has not handed in, or -1.
int32_t NextComputerSeat() {
  const GameInfo* info = CurrentGame();
  if (!info) return -1;
  // Bounded by both the record's seat count and the record's seat array.
  for (int32_t i = 0; i < info->seatCount && i < kGameInfoSeats; ++i)
    if (info->seats[i].type == kSeatComputer && info->seats[i].turnStatus != kTurnHandedIn) return i;
  return -1;
}

// Reseeding from the battle seed and drawing once leaves every machine's generator alike. Returns
// 0, which processGameTurn passes on, so gState becomes 0 and the process ends. A failed save is
// fatal.
int32_t CompleteTurn() {
  SeedRandom(&gMainRandom, gBattleSeed);
  NextRandom(&gMainRandom);
  CheckAgreements(GetAgreementList());
  if (!IsScenarioEditMode()) {
    // Turn started at 4 becomes 5; the scenario editor keeps its turn.
    SetTurnCounter(gStartTurn + 1);
    SetTurnNumber(GetTurnCounter());
  }
  if (SaveGame() != 0) FatalError(kFatalGameFiles, "Failed saving Game\n");
  EndTurnBookkeeping();
  // The open game's record follows the model, so the next turn starts from the new one.
  if (GameInfo* info = CurrentGame()) BuildGameInfoRecord(info);
  gProcessing = 0;
  gPhase = 0;
  return 0;
}

// Two stages per seat: one call picks and loads the next unfinished computer seat, later calls
// play it until PlayComputerTurnStep returns 0, which marks it handed in. With no seat left it
// moves to phase 3. Always returns 1.
int32_t StepComputerSeats() {
  if (GetOption(kOptPaperDuringProcess)) FlowHooks().OpenYearNews();
  if (gComputerSeat < 0) {
    const int32_t seat = NextComputerSeat();
    if (seat < 0) {
      gPhase = 3;
      return 1;
    }
    gComputerSeat = seat;
    ProcessPlayerTurn(seat);
    char text[160];
    // CurrentGame is non-null here, since NextComputerSeat found a seat only in an open game.
    xsprintf(text, GetString(MakeStringId("GMSA")), CurrentGame()->seats[seat].name, seat);
    ProcessStatusText() = text;
    return 1;
  }
  if (PlayComputerTurnStep(gComputerSeat) == 0) {
    if (GameInfo* info = CurrentGame()) info->seats[gComputerSeat].turnStatus = kTurnHandedIn;
    gComputerSeat = -1;
  }
  return 1;
}

// Returns 1 while the net battle phase is not ready or after starting one pending battle, -1 once
// none is pending.
int32_t StepBattles() {
  if (NetBattlePhase() == 0) return 1;
  for (int32_t i = 0; i < kBattleSlots; ++i) {
    if (GetBattleState(i) != kBattlePending) continue;
    SetStatus(MakeStringId("GMS0"));
    // Seed S starts the battle's draws from S and the next battle from S's first draw, whatever
    // the battle itself draws.
    SeedRandom(&gMainRandom, gBattleSeed);
    gBattleSeed = NextRandom(&gMainRandom);
    StartNetBattle(i);
    return 1;
  }
  // Every battle of the turn is over: old records would be saved and take the next turn's slots.
  ClearBattleRecords();
  gPhase = 7;
  return -1;
}
}  // namespace

void SetCurrentPlayer(int32_t seat) { gSeat = seat; }
int32_t GetStoredPlayer() { return gSeat; }
// Seats outside 0..10 and every call while processing read as 0.
int32_t GetCurrentPlayer() { return !gProcessing && gSeat >= 0 && gSeat <= kLastOwner ? gSeat : 0; }
int32_t IsProcessingTurn() { return gProcessing; }

// Reads the turn file (model reset to its record), then sets the seat and filter turn before
// filtering, since the predicates read both. The game file is loaded only when the read succeeded;
// on any failure the stored seat is cleared and 1 returned.
int32_t LoadPlayerTurn(int32_t seat) {
  gProcessing = 0;
  gTurnLoading = 1;
  const int32_t read = ReadTurnFile(GameId(), 0);
  SetCurrentPlayer(seat);
  SetFilterTurn(GetTurnNumber());
  FilterCommandQueue(IsOtherThanSeatTurn);
  const int32_t loaded = read == 0 ? LoadGame() : 1;
  if (read != 0 || loaded != 0) {
    SetCurrentPlayer(-1);
    gTurnLoading = 0;
    return 1;
  }
  StartModelTurn(seat);
  FlowHooks().LoadAiStateForPlayer(seat);
  gTurnLoading = 0;
  return 0;
}

int32_t SubmitTurn(int32_t final) {
  const int32_t seat = GetStoredPlayer();
  FlowHooks().EndAiTurnCleanup(seat);
  ReissuePlayerState(seat);
  if (LiveSettings().scenario == kTutorialScenario) IssueAdviceFlags(seat);
  // Refused before anything changes: the queue and model stay as they are.
  if (GetCommandQueueUsed() >= kMaxTurnCommandBytes) {
    DebugWriteLine("SubmitTurn: the turn's commands fill a whole block");
    return 1;
  }
  const std::vector<uint8_t> commands = CopyQueue();
  // The reread resets the model to the file's record and replaces the queue with every seat's
  // stored commands.
  if (ReadTurnFile(GameId(), 0) != 0) return RefuseSubmit(seat, commands, "turn file");
  SetFilterTurn(GetTurnNumber());
  // Drops what IsSeatCommandOfTurn accepts before the copied commands are added.
  FilterCommandQueue(IsSeatCommandOfTurn);
  // Summed in 64 bits so a large queue cannot wrap the test.
  if (int64_t(GetCommandQueueUsed()) + int64_t(commands.size()) > kCommandQueueBytes)
    return RefuseSubmit(seat, commands, "queue full");
  AppendQueue(commands);
  if (PlayerRecord* record = FindPlayer(seat)) {
    if (final) record->turnStatus = kTurnHandedIn;
    record->mapZoom = Host().GetMapZoomLevel();
    int32_t x = 0, y = 0;
    Host().GetMapViewCentre(&x, &y);
    // The view centre is kept in 16 bits.
    record->viewX = int16_t(x);
    record->viewY = int16_t(y);
  }
  if (WriteTurnFile() != 0) return RefuseSubmit(seat, commands, "turn file not written");
  if (GameInfo* info = CurrentGame()) BuildGameInfoRecord(info);
  BroadcastCurrentGame();
  // The queue holds the seat's own commands again, as before the call.
  ReplaceQueue(commands);
  return 0;
}

// Counts each nation among the seats, then, while a nation is used more than once, moves its last
// seat to the lowest unused nation. Example: nations 2,2,2 become 2,1,0. Stops for a nation when
// none is free.
void ResolveSeatClashes(GameInfo* info) {
  int32_t uses[kNations] = {};
  const int32_t seats = info->seatCount < kGameInfoSeats ? info->seatCount : kGameInfoSeats;
  for (int32_t i = 0; i < seats; ++i)
    if (info->seats[i].nation < kNations) ++uses[info->seats[i].nation];
  for (int32_t nation = 0; nation < kNations; ++nation) {
    while (uses[nation] > 1) {
      int32_t free = 0;
      while (free < kNations && uses[free] != 0) ++free;
      if (free == kNations) break;
      int32_t last = seats - 1;
      while (info->seats[last].nation != nation) --last;
      info->seats[last].nation = uint8_t(free);
      --uses[nation];
      ++uses[free];
    }
  }
}

// Ignored, returning 0, while a process runs or without a record. At turn 0 clashes are resolved
// before the record is applied, and a missing turn file is written.
int32_t StartProcess(GameInfo* info, int32_t /*argument*/) {
  Checkpoint("start Process 1");
  if (gState != 0 || !info) return 0;
  gStartTicks = BiosTickCounterNow();
  SetStatus(MakeStringId("GMS1"));
  if (info->turn == 0) {
    ResolveSeatClashes(info);
    ApplyGameInfo(info, 1);
    if (!TurnFileExists()) {
      // In the scenario editor the game is saved before its turn file is written.
      if (IsScenarioEditMode()) SaveGame();
      WriteTurnFile();
    }
  } else {
    ApplyGameInfo(info, 1);
  }
  gState = processGameTurn(1);
  // processGameTurn(1) returns 1, so busy is set.
  if (gState != 0 && gState != kProcessWaiting) SetBusy(1);
  Checkpoint("start Process 2");
  return gState;
}

int32_t ContinueProcess() {
  Checkpoint("continue Process 1");
  if (gState == 0) return 1;
  // Busy is cleared while this node's battle has started, otherwise set unless waiting on the news
  // window.
  if (GetMyNodeState() == kNodeBattleStarted)
    SetBusy(0);
  else if (gState != kProcessWaiting)
    SetBusy(1);
  Checkpoint("Processing1");
  gState = processGameTurn(0);
  Checkpoint("Processing2");
  Checkpoint("continue Process 2");
  return gState;
}

int32_t GetProcessState() { return gState; }

// The start call picks the first phase and returns 1. Later calls run one phase step each and
// return 1 to go on, kProcessWaiting while news is open, or 0 from CompleteTurn once done.
int32_t processGameTurn(int32_t start) {
  if (start) {
    gStartTurn = GetTurnNumber();
    gComputerSeat = -1;
    if (gStartTurn == 0) {
      ResetNewGameSteps();
      ClearPerGameState();
      // A turn-0 game with a saved scenario starts from it and goes straight to the model turn.
      if (SavedScenarioId() != 0) {
        StartFromScenario();
        gPhase = 5;
      } else {
        gPhase = 1;
      }
    } else {
      gPhase = 2;
    }
    return 1;
  }
  Checkpoint("processGameTurn 2");
  switch (gPhase) {
    case 1:
      // Nonzero means more new-game steps remain; the scenario editor then ends without a model
      // turn.
      if (InitNewGameStep()) return 1;
      if (IsScenarioEditMode()) return CompleteTurn();
      gPhase = 5;
      return 1;
    case 2:
      return StepComputerSeats();
    case 3:
      EnterProcessing();
      ClearPerGameState();
      if (ReadTurnFile(GameId(), 0) != 0) FatalError(kFatalGameFiles, "Failed loading Game Info\n");
      if (const GameInfo* info = CurrentGame()) SetFilterTurn(info->turn);
      // Keeps only commands of the record's turn, by removing those IsNotOfTurn accepts.
      FilterCommandQueue(IsNotOfTurn);
      gPhase = 4;
      [[fallthrough]];
    case 4:
      EnterProcessing();
      SetStatus(MakeStringId("GMS8"));
      // The saved game is loaded over the reset model before the queued commands run.
      if (LoadGame() != 0) FatalError(kFatalGameFiles, "Failed loading Game\n");
      FlowHooks().ClearTurnMessages();
      ClearSiteCellFlags();
      RunCommands(1);
      gPhase = 5;
      return 1;
    case 5:
      EnterProcessing();
      SetStatus(MakeStringId("GMS9"));
      ProcessModelTurn();
      FlowHooks().UpdateNewsState();
      gPhase = 6;
      gBattleSeed = NextRandom(&gMainRandom);
      return 1;
    case 6:
      // Once StepBattles reports -1 the finish runs in the same call.
      if (StepBattles() > 0) return 1;
      [[fallthrough]];
    case 7:
      gPhase = 7;
      SetStatus(MakeStringId("dscp"));
      SetBusy(0);
      // The phase stays 7, so a later call retries the finish.
      if (FlowHooks().IsNewsWindowOpen()) return kProcessWaiting;
      return CompleteTurn();
    default:
      // Phase 0, as after ResetTurnProcess, completes at once.
      return CompleteTurn();
  }
}

void ProcessPlayerTurn(int32_t seat) {
  if (LoadPlayerTurn(seat) != 0) FatalError(kFatalGameFiles, "Failed loading Game Info\n");
  FlowHooks().StartAiTurn(seat);
}

// Steps units until the seat's play stops or the tick counter moves, so one call lasts about a
// tick. Returns 1 while play remains; otherwise hands the turn in and returns 0.
int32_t PlayComputerTurnStep(int32_t seat) {
  // Once the game is over no unit moves any more, so the seat's play cannot go on: its turn
  // ends as it stands.
  if (!IsGameOver()) {
    const uint32_t ticks = BiosTickCounterNow();
    do {
      FlowHooks().MapStepUnits(0);
    } while (FlowHooks().AiTurnState() != 0 && BiosTickCounterNow() == ticks);
    if (FlowHooks().AiTurnState() != 0) return 1;
    CheckPlayerRespawn(seat);
  }
  // A refused hand-in still counts as handed in on every machine; the log tells.
  if (SubmitTurn(1) != 0) DebugWriteLine("PlayComputerTurnStep: the computer seat's turn was refused");
  return 0;
}

int32_t ProcessPhase() { return gPhase; }
int32_t ComputerSeatInPlay() { return gComputerSeat; }
uint32_t BattleSeed() { return gBattleSeed; }
uint32_t ProcessStartTicks() { return gStartTicks; }
// The battle seed, start turn and start ticks are kept.
void ResetTurnProcess() {
  gState = 0;
  gPhase = 0;
  gProcessing = 0;
  gComputerSeat = -1;
  gSeat = -1;
}

void ClearPerGameState() {
  FlowHooks().ClearAllMessages();
  ClearSiteCellFlags();
  ResetPlayerTimes();
}
