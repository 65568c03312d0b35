// The game-command queue: one flat buffer of records lying back to back. Every change to the
// shared game travels as a command; its handler runs in phase 1 when it is queued (so the
// issuing machine sees the effect at once) and again when turn processing replays the queue,
// and in phase 2 in the end-of-turn update. Records of kinds 10, 32, 33 and 34 go to the front.
//
// Walking: start at the buffer's start while the used count is not 0 and call NextCommand
// until it gives null. A pointer into the queue stays valid until the next change of it.
#pragma once
#include <cstdint>

#include "model/command_record.h"

constexpr int32_t kCommandQueueBytes = 300000;

// Results of QueueCommand and QueueCommandFirst.
constexpr int32_t kQueued = 0;
constexpr int32_t kQueueFull = 1;         // the record would fill the buffer
constexpr int32_t kQueueOtherSeat = 2;    // another seat's record while a seat plays
constexpr int32_t kQueueBadRecord = 3;    // a kind outside the table or a size it cannot have

// Makes the zero-filled buffer and its sorting area; CommandQueueShutdown frees them.
void CommandQueueInit();
void CommandQueueShutdown();

// Stamps the caller's record with the turn counter and appends a copy, then runs its handler
// in phase 1 on the copy. While a seat plays, a record of another player is refused; a record
// whose size would bring the used bytes to 300,000 is refused.
int32_t QueueCommand(uint8_t* record);
// The same at the front of the queue, without the seat test.
int32_t QueueCommandFirst(uint8_t* record);
// Removes a record that lies in the queue: 0, or 1 (nothing changes) for a pointer outside the
// used part.
int32_t RemoveCommand(uint8_t* record);
// Removes every record of the kind, keeping the others in their order. Returns 0.
int32_t RemoveCommandsOfKind(uint8_t kind);
// The record behind this one, or null at the end of the used part or after a record of no
// size.
uint8_t* NextCommand(uint8_t* record);
// The record's total size: kind 33 its length + 8, other kinds the table's size; 0 for a kind
// outside the table or a kind-33 length outside 0..7500.
int32_t GetCommandSize(const uint8_t* record);
// Zero-fills the buffer and empties the queue.
void ClearCommandQueue();
// The buffer and the address of its used count, for the turn files. Records added through
// them must have been validated (ValidateCommandBlock).
void GetCommandBuffer(uint8_t** buffer, int32_t** used);
int32_t GetCommandQueueUsed();

// Stable sort by player: the records of seat 0, then seat 1, ... seat 6, then every other
// player's in queue order.
void SortCommands();
// Sorts, then runs every record's handler in queue order. Handlers may remove records from the
// queue while it runs; every record still queued runs once.
void RunCommands(int32_t phase);
// The handler of the record's kind with the phase; -1 for a kind outside the table.
int32_t RunCommandHandler(int32_t phase, uint8_t* record);
