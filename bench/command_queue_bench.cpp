// The queue with 5,000 unit-state records (33 bytes each, 165,000 bytes, more than half the
// buffer): the sort by seat that runs before every replay, and the removal of every unit state
// followed by queueing them again, as a seat's hand-over does.
#include <benchmark/benchmark.h>

#include "model/command_queue.h"
#include "model/command_table.h"

namespace {
constexpr int32_t kRecords = 5000;
constexpr int32_t kUnitStateSize = 33;

void QueueUnitStates() {
  uint8_t record[kUnitStateSize] = {};
  for (int32_t i = 0; i < kRecords; ++i) {
    SetCommandHeader(record, kCmdUnitState, (i * 5) % 7);
    PutLe32(record + 4, uint32_t(i));
    QueueCommand(record);
  }
}

void BM_SortCommands(benchmark::State& state) {
  CommandQueueInit();
  QueueUnitStates();
  for (auto _ : state) SortCommands();
  CommandQueueShutdown();
}
BENCHMARK(BM_SortCommands);

void BM_RemoveAndReissueUnitStates(benchmark::State& state) {
  CommandQueueInit();
  QueueUnitStates();
  for (auto _ : state) {
    RemoveCommandsOfKind(kCmdUnitState);
    QueueUnitStates();
  }
  CommandQueueShutdown();
}
BENCHMARK(BM_RemoveAndReissueUnitStates);
}  // namespace
