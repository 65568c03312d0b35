// The turn of a computer-run seat and its state between turns.
//
// A computer seat's turn: LoadAiStateForPlayer (the world model is rebuilt and the seat's
// block decoded) -> StartAiTurn -> StepAiTurn once per unit pass: planning passes, each only
// once the seat's ordered units have settled, at most 31 of them; the colony step; then the
// state leaves as command 33 at the front of the queue, goals and node trees are released, and
// a seat whose name begins "Sys." ends its own turn on the map screen.
//
// Command 33: kind (1), seat (1), turn stamp (2), data length (u32, at most 7,500), then the
// data: an AI stream of version (u16), the strategic record and the goal section
// (ai/strategic_record.h, ai/goal_stream.h).
#pragma once
#include <cstdint>

struct AiStateBlock;

// Driver states.
constexpr int32_t kAiIdle = 0;
constexpr int32_t kAiPlanning = 2;
constexpr int32_t kAiColonyStep = 11;
constexpr int32_t kAiFinishing = 12;
constexpr int32_t kAiStreamVersion = 2;
constexpr int32_t kAiLastPass = 31;
// From this pass on a unit found stuck loses its movement points.
constexpr int32_t kAiStuckMovesPass = 10;
// The stuck test looks at a moving unit on every this-many-th call.
constexpr int32_t kAiMoveCheckEvery = 10;
// A unit on the same cell at more checks than this counts as stuck.
constexpr int32_t kAiStuckLimit = 5;
constexpr int32_t kAiStateCommandSize = 7512;

// At program start: registers the remarks' message builder, empties both node trees and resets
// the strategic record.
void ConstructAiGlobals();
// At game creation: empties the seven blocks and resets the strategic record.
void InitAi();

// The seat's state as command 33 at the front of the queue (any earlier command 33 goes);
// queuing fills the seat's own block. Nothing for a seat that is not computer-run.
void SendAiStateMessage(int32_t seat);
// Reads the block into the strategic record and RootGoals, never past the block's length;
// runs the attitude update when the diplomacy flag names the record's player. Returns the
// stream's count.
int32_t DecodeAiState(const AiStateBlock* block);
// At every seat's turn load: releases any goals and node trees left, and for a computer seat
// makes it the computer player, rebuilds its node trees and decodes its block. The diplomacy
// flag is clear afterwards.
void LoadAiStateForPlayer(int32_t seat);
// Clears the pass number and the stuck detector, makes sure the root goals exist, and starts
// planning.
void StartAiTurn(int32_t seat);
// One step of the seat's turn; nothing while the seat is not computer-run.
void StepAiTurn(int32_t seat);
// Destroys the root goals and releases both node trees whenever any exist; the driver idles.
void EndAiTurnCleanup(int32_t seat);
// Whether planning may go on: no unit node with a goal is moving, or the first moving one
// counts as stuck.
bool AiUnitsSettled();

// The driver's state (0 idle: the computer seat is done) and the pass last started.
int32_t AiTurnState();
int32_t AiPassNumber();
int32_t AiStuckCount();

// The steps of the driver's planning state: a planning pass (0 when planning is done), the
// colony step, and whether the seat's units have settled.
struct AiDriverSteps {
  int32_t (*planningPass)(int32_t pass);
  void (*colonyStep)();
  bool (*unitsSettled)();
};
// StepAiTurn with the given steps in place of its own (RunPlanningPass, RunColonyStep,
// AiUnitsSettled).
void StepAiTurnWith(int32_t seat, const AiDriverSteps& steps);
