// The queue is one buffer with a count of used bytes; every change is a block move within it.
// The sort stages the records in a second buffer of the same size, so any queue the buffer can
// hold can be sorted. RunCommands walks by offset and keeps the offset of the next record to
// run; every removal before that offset and every insertion at the front moves it, so a
// handler may change the queue while it runs.
#include "model/command_queue.h"

#include "engine/guarded.h"
#include "engine/memory.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/model_state.h"

namespace {
constexpr int32_t kNoSeat = -1;
constexpr int32_t kSortedSeats = 7;  // seats 0..6 sort first, in seat order

uint8_t* gQueue = nullptr;
uint8_t* gStaging = nullptr;
int32_t gUsed = 0;
bool gRunning = false;
int32_t gRunNext = 0;  // while running: offset of the next record to run

// The record's offset in the used part, or -1 when it does not start there.
int32_t OffsetInQueue(const uint8_t* record) {
  if (!gQueue) return -1;
  const uintptr_t start = reinterpret_cast<uintptr_t>(gQueue);
  const uintptr_t address = reinterpret_cast<uintptr_t>(record);
  if (address < start || address - start >= uintptr_t(gUsed)) return -1;
  return int32_t(address - start);
}

// The size of the record at an offset when it lies wholly in the used part, else 0. A kind-33
// record's length word is read only when its header lies in the used part, so a damaged queue
// never makes a walk read past the buffer.
int32_t SizeAt(int32_t offset) {
  const int32_t left = gUsed - offset;
  if (CommandKindOf(gQueue + offset) == kAiStateKind && left < kAiStateHeaderSize) return 0;
  const int32_t size = GetCommandSize(gQueue + offset);
  return (size > 0 && size <= left) ? size : 0;
}

void NoteRemoved(int32_t offset, int32_t size) {
  if (gRunning && offset < gRunNext) gRunNext -= size;
}

void StampRecord(uint8_t* record) {
  PutLe16(record + kCommandStampOffset, uint16_t(GetTurnCounter()));
}

// The size the record may take in the queue, or the refusal.
int32_t CheckRoom(const uint8_t* record, int32_t* size) {
  *size = GetCommandSize(record);
  if (*size <= 0) return kQueueBadRecord;
  if (!gQueue || int64_t(gUsed) + *size >= kCommandQueueBytes) return kQueueFull;
  return kQueued;
}

int32_t SortGroupOf(const uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  return (player >= 0 && player < kSortedSeats) ? player : kSortedSeats;
}
}  // namespace

void CommandQueueInit() {
  if (!gQueue) gQueue = static_cast<uint8_t*>(MemAlloc(kCommandQueueBytes, 0));
  if (!gStaging) gStaging = static_cast<uint8_t*>(MemAlloc(kCommandQueueBytes, 0));
  gUsed = 0;
}

void CommandQueueShutdown() {
  MemFree(gStaging);
  MemFree(gQueue);
  gStaging = nullptr;
  gQueue = nullptr;
  gUsed = 0;
}

int32_t GetCommandSize(const uint8_t* record) {
  const CommandKindEntry* entry = GetCommandKindEntry(CommandKindOf(record));
  if (!entry) return 0;
  if (entry->kind != kAiStateKind) return entry->size;
  const int32_t length = GetLeS32(record + kAiStateLengthOffset);
  if (length < 0 || length > kAiStateMaxLength) return 0;
  return length + kAiStateHeaderSize;
}

int32_t QueueCommand(uint8_t* record) {
  StampRecord(record);
  // Records of any seat are taken while no seat plays (turn processing, new-game creation).
  const int32_t playing = Host().GetPlayingSeat();
  if (playing != kNoSeat && CommandPlayerOf(record) != playing) return kQueueOtherSeat;
  int32_t size = 0;
  const int32_t room = CheckRoom(record, &size);
  if (room != kQueued) return room;
  uint8_t* copy = gQueue + gUsed;
  CheckedCopy(copy, record, size, __FILE__, __LINE__);
  gUsed += size;
  RunCommandHandler(kPhaseApply, copy);
  return kQueued;
}

int32_t QueueCommandFirst(uint8_t* record) {
  StampRecord(record);
  int32_t size = 0;
  const int32_t room = CheckRoom(record, &size);
  if (room != kQueued) return room;
  CheckedMove(gQueue + size, gQueue, gUsed, __FILE__, __LINE__);
  CheckedCopy(gQueue, record, size, __FILE__, __LINE__);
  gUsed += size;
  if (gRunning) gRunNext += size;
  RunCommandHandler(kPhaseApply, gQueue);
  return kQueued;
}

int32_t RemoveCommand(uint8_t* record) {
  const int32_t offset = OffsetInQueue(record);
  if (offset < 0) return 1;
  const int32_t size = SizeAt(offset);
  if (size == 0) return 1;
  CheckedMove(record, record + size, gUsed - offset - size, __FILE__, __LINE__);
  gUsed -= size;
  NoteRemoved(offset, size);
  return 0;
}

int32_t RemoveCommandsOfKind(uint8_t kind) {
  int32_t read = 0, write = 0;
  const int32_t runNext = gRunNext;
  while (read < gUsed) {
    const int32_t size = SizeAt(read);
    if (size == 0) break;
    if (CommandKindOf(gQueue + read) == kind) {
      if (gRunning && read < runNext) gRunNext -= size;
    } else {
      if (write != read) CheckedMove(gQueue + write, gQueue + read, size, __FILE__, __LINE__);
      write += size;
    }
    read += size;
  }
  // Bytes no walk can reach stay behind the kept records.
  CheckedMove(gQueue + write, gQueue + read, gUsed - read, __FILE__, __LINE__);
  gUsed = write + (gUsed - read);
  return 0;
}

uint8_t* NextCommand(uint8_t* record) {
  const int32_t offset = OffsetInQueue(record);
  if (offset < 0) return nullptr;
  const int32_t size = SizeAt(offset);
  if (size == 0 || offset + size >= gUsed) return nullptr;
  return record + size;
}

void ClearCommandQueue() {
  if (gQueue) CheckedFill(gQueue, 0, kCommandQueueBytes, __FILE__, __LINE__);
  gUsed = 0;
}

void GetCommandBuffer(uint8_t** buffer, int32_t** used) {
  *buffer = gQueue;
  *used = &gUsed;
}

int32_t GetCommandQueueUsed() { return gUsed; }

void SortCommands() {
  if (gUsed == 0) return;
  int32_t staged = 0;
  int32_t walked = 0;
  for (int32_t group = 0; group <= kSortedSeats; ++group) {
    int32_t read = 0;
    while (read < gUsed) {
      const int32_t size = SizeAt(read);
      if (size == 0) break;
      if (SortGroupOf(gQueue + read) == group) {
        CheckedCopy(gStaging + staged, gQueue + read, size, __FILE__, __LINE__);
        staged += size;
      }
      read += size;
    }
    walked = read;
  }
  CheckedCopy(gStaging + staged, gQueue + walked, gUsed - walked, __FILE__, __LINE__);
  CheckedCopy(gQueue, gStaging, gUsed, __FILE__, __LINE__);
}

void RunCommands(int32_t phase) {
  SortCommands();
  const bool wasRunning = gRunning;
  const int32_t outerNext = gRunNext;
  gRunning = true;
  int32_t offset = 0;
  while (offset < gUsed) {
    const int32_t size = SizeAt(offset);
    if (size == 0) break;
    gRunNext = offset + size;
    RunCommandHandler(phase, gQueue + offset);
    offset = gRunNext;
  }
  gRunning = wasRunning;
  gRunNext = outerNext;
}

int32_t RunCommandHandler(int32_t phase, uint8_t* record) {
  const CommandKindEntry* entry = GetCommandKindEntry(CommandKindOf(record));
  if (!entry) return -1;
  return entry->handler(phase, record);
}
